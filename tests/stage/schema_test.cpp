/*
 * Checks the parameter schema, which gives each editable field a label, a range, a default and a
 * storage code. GetParamInfo starts from a parameter index and record kind and lets values in the
 * record, such as movement type or page kind, change the answer; the Get...ParamAddr functions
 * turn the same index into a field address and a code, and SetParamValue writes by that code.
 * Single cases fix known overrides, and a sweep then walks the combinations looking for ranges and
 * defaults that contradict each other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "stage/schema.h"
#include "host/text/cp932.h"
#include "stage/sjis.h"

namespace {

// Runtime conversion through iconv, to check the compile-time tables against.
std::string Sj(const char* u8) { return host::text::Utf8ToCp932(u8); }

// Page 0 asks for a parameter of the character itself, a higher page for one of the action page
// `p`. The result starts zeroed because GetParamInfo writes nothing for an index or kind it does
// not know.
ParamInfo Chara(int a, int page, const CharaDef& c, const ActionPage* p = nullptr) {
    ParamInfo info{};
    GetParamInfo(&info, a, page, PARAM_KIND_CHARA, nullptr, &c, nullptr, p);
    return info;
}

TEST(StageSchema, LabelsAreCp932) {
    // Half-width katakana map onto A1..DF, ASCII passes through.
    EXPECT_EQ(std::string(stage::Sjis<8>("ｱ").c_str()), "\xB1");
    // First the iconv result is held against literal bytes, then it serves as the reference for
    // the table's label. The voiced mark is a byte of its own, so one voiced kana takes two: B8
    // DE.
    EXPECT_EQ(Sj("^ｸﾞﾗﾌｨｯｸ@"), "^\xB8\xDE\xD7\xCC\xA8\xAF\xB8@");
    EXPECT_STREQ(g_BlockParamInfo[0].szLabel, Sj("^ｸﾞﾗﾌｨｯｸ@").c_str());
}

TEST(StageSchema, MovementTypeZeroTurnsMovementParametersOff) {
    CharaDef c{};
    c.m_nKind = 2;
    c.m_nMoveType = 0;
    // Parameter 13 keeps its range of 0..4 while 14 to 19 collapse to 0..0, so a movement type can
    // still be chosen when movement is off.
    ParamInfo p13 = Chara(13, 0, c);
    EXPECT_EQ(p13.nMin, 0);
    EXPECT_EQ(p13.nMax, 4);
    for (int a = 14; a <= 19; ++a) {
        ParamInfo p = Chara(a, 0, c);
        EXPECT_EQ(p.nMin, 0) << a;
        EXPECT_EQ(p.nMax, 0) << a;
        // Switched off means an empty range, not a missing label: the text still comes from the
        // table.
        EXPECT_STREQ(p.szLabel, g_CharaParamInfo[a][1].szLabel);
    }
    c.m_nMoveType = 3; // ".., -1.., 3" for the range
    ParamInfo p16 = Chara(16, 0, c);
    EXPECT_EQ(p16.nMin, -1);
    EXPECT_EQ(p16.nMax, 10);
    EXPECT_EQ(p16.nDef, 3);
}

TEST(StageSchema, PlayerMaxSpeedFollowsInertia) {
    CharaDef c{};
    c.m_nKind = 1;
    // Inertia 1 and 2 both open the range to 0..20 with default 4; inertia 0, tried after the
    // loop, closes it.
    for (int inertia : {1, 2}) {
        c.m_nInertia = static_cast<int8_t>(inertia);
        ParamInfo p = Chara(22, 0, c);
        EXPECT_EQ(p.nMin, 0);
        EXPECT_EQ(p.nMax, 20);
        EXPECT_EQ(p.nDef, 4);
    }
    c.m_nInertia = 0;
    ParamInfo p = Chara(22, 0, c);
    EXPECT_EQ(p.nMax, 0);
}

TEST(StageSchema, FormationOverridesOnlyShotAndSummonPages) {
    CharaDef c{};
    c.m_nKind = 2;
    ActionPage page{};
    page.m_nKind = 1;
    page.m_nFormation = 2;
    // Parameter 18 takes its meaning from the formation: with page kind 1 and formation 2 it gets
    // its own label and 0..120. The same formation under page kind 2 has no effect, and the
    // general label returns with maximum 0.
    ParamInfo p = Chara(18, 1, c, &page);
    EXPECT_STREQ(p.szLabel, Sj("ｶｸﾄﾞ").c_str());
    EXPECT_EQ(p.nMin, 0);
    EXPECT_EQ(p.nMax, 120);
    EXPECT_EQ(p.nDef, 30);
    page.m_nKind = 2;
    p = Chara(18, 1, c, &page);
    EXPECT_STREQ(p.szLabel, Sj("Fｼﾞｮｳﾎｳ").c_str());
    EXPECT_EQ(p.nMax, 0);
}

TEST(StageSchema, KeyedPlayerAndItemPagesHaveNoTiming) {
    CharaDef c{};
    c.m_nKind = 1;
    ActionPage page{};
    page.m_nKind = 1;
    // Keys from 0 up leave parameter 1 with nothing to set, on a player's page and on an item's
    // page alike. The item call passes no records but the page, so the page alone must decide.
    for (int key : {0, 3, 8}) {
        page.m_nKey = static_cast<int8_t>(key);
        ParamInfo p = Chara(1, 1, c, &page);
        EXPECT_EQ(p.nMax, 0) << key;
        ParamInfo q{};
        GetParamInfo(&q, 1, 1, PARAM_KIND_ITEM, nullptr, nullptr, nullptr, &page);
        EXPECT_EQ(q.nMax, 0) << key;
    }
    // Negative keys bring the range 0..120 back.
    for (int key : {-1, -2}) {
        page.m_nKey = static_cast<int8_t>(key);
        ParamInfo p = Chara(1, 1, c, &page);
        EXPECT_EQ(p.nMin, 0);
        EXPECT_EQ(p.nMax, 120);
        EXPECT_EQ(p.nDef, 0);
    }
}

TEST(StageSchema, TeamOfShotPageKeptAndOfJumpPageOff) {
    CharaDef c{};
    c.m_nKind = 2;
    ActionPage page{};
    page.m_nKind = 1;
    ParamInfo p = Chara(5, 1, c, &page);
    EXPECT_EQ(p.nMin, -1);
    EXPECT_EQ(p.nMax, 7);
    EXPECT_EQ(p.nDef, -1);
    page.m_nKind = 2;
    p = Chara(5, 1, c, &page);
    EXPECT_EQ(p.nMin, 0);
    EXPECT_EQ(p.nMax, 0);
    EXPECT_EQ(p.nDef, 0);
}

TEST(StageSchema, OutOfRangeKindsAndIndexesLeaveTheOutputAlone) {
    ParamInfo info{};
    // Recognisable values, so that any write by the three calls below would show. Each call has
    // one thing out of bounds: the record kind, the character index, the block index.
    std::strcpy(info.szLabel, "keep");
    info.nMax = 77;
    GetParamInfo(&info, 0, 0, 5, nullptr, nullptr, nullptr, nullptr);
    GetParamInfo(&info, 23, 0, PARAM_KIND_CHARA, nullptr, nullptr, nullptr, nullptr);
    GetParamInfo(&info, 8, 0, PARAM_KIND_BLOCK, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(info.szLabel, "keep");
    EXPECT_EQ(info.nMax, 77);
    // Bytes that index the override tables are bounded there.
    CharaDef c{};
    c.m_nKind = 2;
    c.m_nMoveType = 99;
    ActionPage page{};
    page.m_nKind = 120;
    page.m_nFormation = -5;
    ParamInfo p = Chara(14, 0, c);
    // Movement type 99 does not count as type 0: parameter 14 stays open with maximum 20.
    EXPECT_EQ(p.nMax, 20);
    p = Chara(18, 1, c, &page);
    // Neither page kind 120 nor formation -5 selects an override, so the general label stays.
    EXPECT_STREQ(p.szLabel, Sj("Fｼﾞｮｳﾎｳ").c_str());
    BlockDef b{};
    b.m_nGimmick = 50;
    GetParamInfo(&p, 7, 0, PARAM_KIND_BLOCK, &b, nullptr, nullptr, nullptr);
    EXPECT_EQ(p.nMax, 0);
}

TEST(StageSchema, FieldMapsAndStorageCodes) {
    CharaDef c{};
    void* addr = &c;
    // Code 0 means there is no such parameter, and the address passed in must stay as it was.
    EXPECT_EQ(GetCharaParamAddr(&addr, &c, 23), 0);
    EXPECT_EQ(addr, &c);
    EXPECT_EQ(GetCharaParamAddr(&addr, &c, 0), PARAM_S8);
    EXPECT_EQ(addr, &c.m_nTeam);
    EXPECT_EQ(GetCharaParamAddr(&addr, &c, 8), PARAM_U8);
    EXPECT_EQ(addr, &c.m_nLife);
    ActionPage page{};
    // Parameter numbers follow the schema, not a first-to-last reading of the record: the page's
    // kind is number 23, not 0.
    EXPECT_EQ(GetActionParamAddr(&addr, &page, 23), PARAM_S8);
    EXPECT_EQ(addr, &page.m_nKind);
    EXPECT_EQ(GetActionParamAddr(&addr, &page, 8), PARAM_U8);
    EXPECT_EQ(addr, &page.m_nDamage);
    EXPECT_EQ(GetActionParamAddr(&addr, &page, 22), PARAM_S8);
    EXPECT_EQ(addr, &page.m_nMaxSpeed);
    ItemDef item;
    // Text has a code of its own. This item holds no text, and the address comes back null.
    EXPECT_EQ(GetItemParamAddr(&addr, &item, 21), PARAM_TEXT);
    EXPECT_EQ(addr, nullptr);
    EXPECT_EQ(GetItemParamAddr(&addr, &item, 13), PARAM_S8);
    EXPECT_EQ(addr, &item.m_nPlayerDamage);
    EXPECT_EQ(GetItemParamAddr(&addr, &item, 22), PARAM_S8);
    EXPECT_EQ(addr, &item.m_nSound);
    BlockDef b{};
    EXPECT_EQ(GetBlockParamAddr(&addr, &b, 6), PARAM_S8);
    EXPECT_EQ(addr, &b.m_nGimmick);
}

TEST(StageSchema, SetParamValueByCode) {
    int32_t word = 0x11111111;
    // Only two bytes may change: -3 is FFFD in 16 bits, so 11111111 becomes 1111FFFD and the upper
    // half keeps its 1111.
    EXPECT_EQ(SetParamValue(&word, -3, PARAM_S16), 1);
    EXPECT_EQ(static_cast<int16_t>(word & 0xFFFF), -3);
    EXPECT_EQ(word >> 16, 0x1111);
    EXPECT_EQ(SetParamValue(&word, -3, PARAM_S32), 1);
    EXPECT_EQ(word, -3);
    int8_t byte = 0;
    // 255 fits the byte as FF, which the signed variable would read as -1; hence the cast in the
    // check.
    EXPECT_EQ(SetParamValue(&byte, 255, PARAM_U8), 1);
    EXPECT_EQ(static_cast<uint8_t>(byte), 255);
    // A text cannot be set as a number: the call gives 0 and the byte keeps its 255.
    EXPECT_EQ(SetParamValue(&byte, 5, PARAM_TEXT), 0);
    EXPECT_EQ(static_cast<uint8_t>(byte), 255);
}

// Every reachable descriptor: min not above max (unsigned for code 1), and
// the default in range or the "unchanged" value. The picture numbers of
// blocks and items default to 0, "none", below their range of 1..51, and the
// message text is no number.
void CheckDescriptor(const ParamInfo& p, bool isUnsigned, bool zeroMeansNone, const std::string& where) {
    if (p.nMin == PARAM_MESSAGE && p.nMax == PARAM_MESSAGE) return;
    // Unsigned fields are compared after a cast to a byte, so a limit held as -1 counts as 255.
    // Compared as signed, such a maximum would seem to lie below its minimum.
    int mn = isUnsigned ? static_cast<uint8_t>(p.nMin) : p.nMin;
    int mx = isUnsigned ? static_cast<uint8_t>(p.nMax) : p.nMax;
    int df = isUnsigned ? static_cast<uint8_t>(p.nDef) : p.nDef;
    EXPECT_LE(mn, mx) << where;
    // Leaves after the min and max check but before the label check, so these descriptors may have
    // an empty label.
    if (p.nDef == PARAM_UNCHANGED || (zeroMeansNone && df == 0)) return;
    EXPECT_TRUE(df >= mn && df <= mx) << where << " def " << df << " in " << mn << ".." << mx;
    EXPECT_NE(p.szLabel[0], 0) << where;
}

TEST(StageSchema, SweepFindsEveryRangeAndDefaultConsistent) {
    for (int gimmick = 0; gimmick < 7; ++gimmick)
        for (int a = 0; a < BLOCK_PARAMS; ++a) {
            BlockDef b{};
            b.m_nGimmick = static_cast<int8_t>(gimmick);
            ParamInfo p{};
            GetParamInfo(&p, a, 0, PARAM_KIND_BLOCK, &b, nullptr, nullptr, nullptr);
            CheckDescriptor(p, false, a == 0, "block " + std::to_string(a));
        }
    for (int kind = 1; kind <= 2; ++kind)
        for (int move = 0; move < 12; ++move)
            for (int inertia = 0; inertia < 3; ++inertia)
                for (int a = 0; a < CHARA_PARAMS; ++a) {
                    CharaDef c{};
                    c.m_nKind = static_cast<int8_t>(kind);
                    c.m_nMoveType = static_cast<int8_t>(move);
                    c.m_nInertia = static_cast<int8_t>(inertia);
                    void* addr = nullptr;
                    // The storage code decides whether the limits are read as signed or unsigned,
                    // so it is fetched for the same index as the descriptor.
                    int code = GetCharaParamAddr(&addr, &c, a);
                    CheckDescriptor(Chara(a, 0, c), code == PARAM_U8, false,
                                    "chara " + std::to_string(a) + " move " + std::to_string(move));
                }
    for (int a = 0; a < ITEM_PARAMS; ++a) {
        ParamInfo p{};
        GetParamInfo(&p, a, 0, PARAM_KIND_ITEM, nullptr, nullptr, nullptr, nullptr);
        CheckDescriptor(p, false, a == 0, "item " + std::to_string(a));
    }
    for (int recKind : {PARAM_KIND_CHARA, PARAM_KIND_ITEM})
        for (int charaKind = 1; charaKind <= 2; ++charaKind)
            for (int kind = 0; kind < 14; ++kind)
                for (int form = 0; form < 6; ++form)
                    for (int key = -2; key <= 8; ++key)
                        for (int a = 0; a < ACTION_PARAMS; ++a) {
                            CharaDef c{};
                            c.m_nKind = static_cast<int8_t>(charaKind);
                            ActionPage page{};
                            page.m_nKind = static_cast<int8_t>(kind);
                            page.m_nFormation = static_cast<int8_t>(form);
                            // Keys -2 to 8 take in both the negative ones, which keep the timing
                            // range, and those that remove it. Per parameter this makes 2 * 2 * 14
                            // * 6 * 11 = 3696 combinations.
                            page.m_nKey = static_cast<int8_t>(key);
                            ParamInfo p{};
                            GetParamInfo(&p, a, 1, recKind, nullptr, &c, nullptr, &page);
                            void* addr = nullptr;
                            int code = GetActionParamAddr(&addr, &page, a);
                            CheckDescriptor(p, code == PARAM_U8, false,
                                            "page " + std::to_string(a) + " kind " + std::to_string(kind));
                        }
}

TEST(StageSchema, DefaultPagesAreZeroButTheOtherCharactersKey) {
    CharaDef c{};
    c.m_nKind = 2;
    ActionPage page;
    // Filled with 0x55 beforehand, so a field that SetDefaultPage skips reads 85 rather than
    // passing as zero.
    std::memset(&page, 0x55, sizeof page);
    SetDefaultPage(page, PARAM_KIND_CHARA, &c, nullptr);
    for (int a = 0; a < ACTION_PARAMS; ++a) {
        void* addr = nullptr;
        GetActionParamAddr(&addr, &page, a);
        // Index 24 is the key: -1 for a character of kind 2, while the player's is 0.
        EXPECT_EQ(*static_cast<int8_t*>(addr), a == 24 ? -1 : 0) << a;
    }
    c.m_nKind = 1;
    SetDefaultPage(page, PARAM_KIND_CHARA, &c, nullptr);
    // The page still holds -1 from the call before, so 0 proves that the key is written and not
    // merely left alone.
    EXPECT_EQ(page.m_nKey, 0);
    // The cached pages are the same defaults applied to a zero page.
    for (int kind : {1, 2}) {
        c.m_nKind = static_cast<int8_t>(kind);
        ActionPage zero{};
        SetDefaultPage(zero, PARAM_KIND_CHARA, &c, nullptr);
        // The second argument tells the player's page from the other characters' page; the two
        // differ in the key.
        EXPECT_EQ(std::memcmp(&zero, &DefaultZeroPage(PARAM_KIND_CHARA, kind == 1), sizeof zero), 0);
    }
}

} // namespace
