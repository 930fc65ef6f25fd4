/*
 * Describes the numbered parameters of blocks, characters, items and action pages: the label,
 * limits and default that apply now, and the byte that holds the value. GetParamInfo copies a base
 * row and lets override tables change parts of it according to other bytes of the same record. The
 * address functions turn the same number into a pointer and a storage code, which SetParamValue
 * takes to write. The default setters join both halves one parameter at a time, so a byte that
 * selects an override has to be written before the parameters that depend on it. Tables and byte
 * maps share one numbering and must change together.
 */
#include "stage/schema.h"

#include <cstring>

#include "stage/sjis.h"

namespace {

// In an override row, K leaves that field of the base row as it is.
constexpr int K = PARAM_KEEP;

// Builds a row at compile time. Limits are narrowed to int8_t, so a maximum of 255 is held as -1;
// the rows that use 255 are those whose address function returns PARAM_U8, and their limits have
// to be read as unsigned too.
consteval ParamInfo P(const char* label, int mn, int mx, int df) {
    ParamInfo p{};
    auto s = stage::Sjis<64>(label);
    for (int i = 0; i < 64; ++i) p.szLabel[i] = s.s[i];
    p.nMin = static_cast<int8_t>(mn);
    p.nMax = static_cast<int8_t>(mx);
    p.nDef = static_cast<int8_t>(df);
    return p;
}
// The empty label makes Override keep the label of the base row.
consteval ParamInfo O(int mn, int mx, int df) { return P("", mn, mx, df); }

// Pins both limits and the default to 0, so the parameter has no other value while the override
// applies.
constexpr ParamInfo OFF = O(0, 0, 0);
// Changes nothing when applied; it fills the table places where the base row holds.
constexpr ParamInfo KP = O(K, K, K);

} // namespace

// The row index is both the parameter number and the byte offset in BlockDef. Row 7 depends on the
// gimmick in row 6, and its limits here are only the starting point for the table below.
const ParamInfo g_BlockParamInfo[BLOCK_PARAMS] = {
    P("^ｸﾞﾗﾌｨｯｸ@", 1, 51, 0),
    P("ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 32, 0),
    P("^ﾀｲﾌﾟ@", 0, 2, 2),
    P("ﾑｺｳｾｲﾘｮｸ", -1, 7, -1),
    P("ﾄｳﾒｲ", 0, 1, 0),
    P("ﾋｮｳｼﾞ^ﾀｲﾌﾟ@", 0, 1, 0),
    P("^ｱｸｼｮﾝ@", 0, 6, 0),
    P("^ｱｸｼｮﾝ@ﾁ", 0, 0, 0),
};

// Block parameter 7 by gimmick (block byte 6).
const ParamInfo g_BlockActionParamInfo[7] = {
    OFF,
    P("^ｼﾞｬﾝﾌﾟ@ﾘｮｸ", 1, 20, 7),
    OFF,
    P("^ｽﾋﾟｰﾄﾞ@X", 2, 5, 2),
    P("^ｽﾋﾟｰﾄﾞ@/", 2, 5, 2),
    P("^ｽﾋﾟｰﾄﾞ@", 1, 20, 3),
    P("^ｽﾋﾟｰﾄﾞ@", 1, 20, 3),
};

// Character base page: column 0 the player start, column 1 other characters.
const ParamInfo g_CharaParamInfo[CHARA_PARAMS][2] = {
    {P("ｾｲﾘｮｸ", 0, 7, 1), P("ｾｲﾘｮｸ", 0, 7, 2)},
    {P("^ｸﾞﾗﾌｨｯｸ@", 1, 51, 1), P("^ｸﾞﾗﾌｨｯｸ@", 2, 51, 2)},
    {P("ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 0, 0), P("ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 32, 0)},
    {P("^ｸﾞﾙｰﾌﾟ@", 0, 0, 0), P("^ｸﾞﾙｰﾌﾟ@", 0, 126, 0)},
    {P("^ﾌﾞﾛｯｸ@ｶ", 0, 0, 0), P("^ﾌﾞﾛｯｸ@ｶ", 0, 1, 0)},
    {P("ｷｮﾀﾞｲｶ", 1, 10, 1), P("ｷｮﾀﾞｲｶ", 1, 10, 1)},
    {P("ﾄｳﾒｲ", 0, 1, 0), P("ﾄｳﾒｲ", 0, 2, 0)},
    {P("ﾋｮｳｼﾞ^ﾀｲﾌﾟ@", 0, 1, 0), P("ﾋｮｳｼﾞ^ﾀｲﾌﾟ@", 0, 1, 0)},
    {P("HP", 1, 255, 10), P("HP", 1, 255, 10)},
    {P("^ﾀﾞﾒｰｼﾞ@", 0, 255, 0), P("^ﾀﾞﾒｰｼﾞ@", 0, 255, 4)},
    {P("ｼｮｳｹﾞｷ", 0, 10, 0), P("ｼｮｳｹﾞｷ", 0, 10, 0)},
    {P("ﾅﾜﾊﾞﾘ", 0, 42, 0), P("ﾅﾜﾊﾞﾘ", -2, 42, 0)},
    {P("ｲﾄﾞｳ^ﾀｲﾌﾟ@", 0, 0, 0), P("ｲﾄﾞｳ^ﾀｲﾌﾟ@", 0, 11, 0)},
    {P("ﾋｺｳ", 0, 3, 0), P("ﾋｺｳ", 0, 4, 0)},
    {P("^ｽﾋﾟｰﾄﾞ@", 0, 20, 4), P("^ｽﾋﾟｰﾄﾞ@", -20, 20, 1)},
    {P("^ｻﾌﾞｽﾋﾟｰﾄﾞ@", 0, 0, 0), P("^ｻﾌﾞｽﾋﾟｰﾄﾞ@", -20, 20, 0)},
    {P("ｲﾄﾞｳﾊﾝｲ", 0, 0, 0), P("ｲﾄﾞｳﾊﾝｲ", 0, 10, 2)},
    {P("ﾌﾞﾝｼﾝｽｳ", 0, 0, 0), P("ﾌﾞﾝｼﾝｽｳ", 0, 20, 0)},
    {P("ﾌﾞﾝｼﾝｿｸﾄﾞ", 0, 0, 0), P("ﾌﾞﾝｼﾝｿｸﾄﾞ", -20, 20, 1)},
    {P("ﾌﾞﾝｼﾝﾊﾝｲ", 0, 0, 0), P("ﾌﾞﾝｼﾝﾊﾝｲ", 0, 10, 0)},
    {P("ｶﾝｾｲ^ﾀｲﾌﾟ@", 0, 2, 0), P("ｶﾝｾｲ^ﾀｲﾌﾟ", 0, 0, 0)},
    {P("ﾏｻﾂ", 0, 34, 3), P("ﾏｻﾂ", 0, 34, 3)},
    {P("^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, 4), P("^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 0, 0)},
};

// Player parameter 22 by inertia type (chara byte 21).
const ParamInfo g_PlayerInertiaParamInfo[3] = {OFF, KP, KP};

// Other characters' parameters 13-19 by movement type (chara byte 12).
const ParamInfo g_CharaMoveParamInfo[7][12] = {
    /* 13 */ {KP, OFF, KP, KP, KP, O(1, K, 1), O(1, K, 1), O(1, K, 1), O(1, K, 1), KP, KP, KP},
    /* 14 */ {OFF, KP, KP, KP, O(-1, 1, 1), KP, KP, O(-1, 1, 1), KP, KP, KP, KP},
    /* 15 */ {OFF, OFF, KP, KP, KP, KP, KP, KP, KP, OFF, OFF, O(K, K, 1)},
    /* 16 */ {OFF, OFF, OFF, O(-1, K, 3), KP, OFF, O(-1, K, 3), KP, KP, OFF, OFF, O(K, K, 4)},
    /* 17 */ {OFF, KP, KP, KP, KP, KP, KP, KP, KP, KP, KP, KP},
    /* 18 */ {OFF, KP, KP, KP, OFF, KP, KP, OFF, KP, KP, KP, KP},
    /* 19 */ {OFF, OFF, OFF, KP, O(K, K, 1), OFF, KP, O(K, K, 1), KP, OFF, OFF, KP},
};

// Parameter numbers part from byte order at row 13, and kItemBytes holds the link. Several
// defaults are -127, below the minimum of their own row; in m_nPlayerScale that value means
// unchanged, so clamping defaults to the limits would lose it.
const ParamInfo g_ItemParamInfo[ITEM_PARAMS] = {
    P("^ｸﾞﾗﾌｨｯｸ@", 1, 51, 0),
    P("ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 32, 0),
    P("ｼｭﾄｸ", 0, 2, 0),
    P("ﾄｳﾒｲ", 0, 1, 0),
    P("^ｽﾃｰｼﾞｸﾘｱ@", -1, 9, -1),
    P("^ｽｺｱ@", 0, 10, 0),
    P("^ﾌﾗｸﾞ@ﾉｿｳｻﾎｳ", 0, 2, 0),
    P("ｿｳｻｽﾙ^ﾌﾗｸﾞ@", 0, 32, 0),
    P("^ﾀｲﾑ@ﾍﾝｶ", -100, 100, 0),
    P("^ﾜｰﾌﾟ@ｻﾞﾋｮｳX", -1, 127, -1),
    P("^ﾜｰﾌﾟ@ｻﾞﾋｮｳY", -1, 127, -1),
    P("ｷｮﾀﾞｲｶ", 1, 10, -127),
    P("HPﾍﾝｶ(%)", -100, 100, 0),
    P("^ﾀﾞﾒｰｼﾞ@", 0, 127, -127),
    P("ｼｮｳｹﾞｷ", 0, 10, -127),
    P("ﾋｺｳ", 0, 3, -127),
    P("^ｽﾋﾟｰﾄﾞ@", 0, 20, -127),
    P("ｶﾝｾｲ^ﾀｲﾌﾟ@", 0, 2, -127),
    P("^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, -127),
    P("ﾖｺ^ｽｸﾛｰﾙ@", -120, 121, -127),
    P("ﾀﾃ^ｽｸﾛｰﾙ@", -120, 121, -127),
    P("^ﾒｯｾｰｼﾞ@", -126, -126, 0),
    P("ｺｳｶｵﾝ", 0, 16, 0),
};

// Action pages: column 0 the player start and items, column 1 other characters.
const ParamInfo g_ActionParamInfo[ACTION_PARAMS][2] = {
    {P("ﾅﾜﾊﾞﾘ", 0, 0, 0), P("ﾅﾜﾊﾞﾘ", -2, 42, 0)},
    {P("^ﾀｲﾐﾝｸﾞ@", 0, 120, 0), P("^ﾀｲﾐﾝｸﾞ@", 0, 120, 0)},
    {P("ｼﾖｳｶﾝｶｸ", 0, 120, 6), P("ｼﾖｳｶﾝｶｸ", 0, 120, 20)},
    {P("ｼﾖｳｼﾞｶﾝ", 1, 120, 1), P("ｼﾖｳｼﾞｶﾝ", 1, 120, 1)},
    {P("ｼｮｳﾋHP", 0, 255, 0), P("ｼｮｳﾋHP", 0, 255, 0)},
    {P("ｾｲﾘｮｸ", -1, 7, -1), P("ｾｲﾘｮｸ", -1, 7, -1)},
    {P("^ｸﾞﾗﾌｨｯｸ@", 0, 26, 0), P("^ｸﾞﾗﾌｨｯｸ@", 0, 26, 0)},
    {P("ｷｮﾀﾞｲｶ", 1, 10, 1), P("ｷｮﾀﾞｲｶ", 1, 10, 1)},
    {P("^ﾀﾞﾒｰｼﾞ@", 0, 255, 3), P("^ﾀﾞﾒｰｼﾞ@", 0, 255, 3)},
    {P("ｼｮｳｹﾞｷ", 0, 10, 0), P("ｼｮｳｹﾞｷ", 0, 10, 0)},
    {P("ｼｭﾄｸ^ｱｲﾃﾑ@", 0, 64, 0), P("ｼｭﾄｸ^ｱｲﾃﾑ@", 0, 64, 0)},
    {P("ｲﾄﾞｳ^ﾀｲﾌﾟ@", 0, 4, 0), P("ｲﾄﾞｳ^ﾀｲﾌﾟ@", 0, 4, 0)},
    {P("ｶﾝﾂｳ", 0, 3, 0), P("ｶﾝﾂｳ", 0, 3, 0)},
    {P("^ｷｬﾗ@ｶﾝﾂｳ", 0, 1, 0), P("^ｷｬﾗ@ｶﾝﾂｳ", 0, 1, 0)},
    {P("^ｽﾋﾟｰﾄﾞ@", -20, 20, 8), P("^ｽﾋﾟｰﾄﾞ@", -20, 20, 3)},
    {P("ﾋｷｮﾘ", 0, 80, 0), P("ﾋｷｮﾘ", 0, 80, 0)},
    {P("ｶｽﾞ", 1, 127, 1), P("ｶｽﾞ", 1, 127, 1)},
    {P("^ﾌｫｰﾒｰｼｮﾝ@", 0, 5, 0), P("^ﾌｫｰﾒｰｼｮﾝ@", 0, 5, 0)},
    {P("Fｼﾞｮｳﾎｳ", 0, 0, 0), P("Fｼﾞｮｳﾎｳ", 0, 0, 0)},
    {P("ﾑｷ", 0, 5, 0), P("ﾑｷ", 0, 5, 0)},
    {P("ﾌﾞﾝｼﾝｽｳ", 0, 20, 0), P("ﾌﾞﾝｼﾝｽｳ", 0, 20, 0)},
    {P("ﾌﾞﾝｼﾝｿｸﾄﾞ", 1, 20, 1), P("ﾌﾞﾝｼﾝｿｸﾄﾞ", 1, 20, 1)},
    {P("^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, 20), P("^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, 20)},
    {P("^ｱｸｼｮﾝ@", 0, 13, 0), P("^ｱｸｼｮﾝ@", 0, 10, 0)},
    {P("ｼﾖｳ^ｷｰ@", -2, 8, 0), P("ｼﾖｳ^ｷｰ@", -1, -1, -1)},
};

// A page triggered by a key, or with no key, has no timing.
const ParamInfo g_TimingFixedParamInfo = P("^ﾀｲﾐﾝｸﾞ@", 0, 0, 0);

// Page parameters 0-22 by action kind (page byte 0): 0 none, 1 shot, 2 jump,
// 3 summon character, 4 summon item, 5 move A, 6 move B, 7 accelerated move,
// 8 warp, 9 transparent, 10 turn, 11 sword, 12 movement keys off, 13 action keys off.
const ParamInfo g_ActionKindParamInfo[23][14] = {
    /* 0 */ {OFF, KP, KP, KP, KP, KP, KP, KP, KP, KP, KP, KP, KP, KP},
    /* 1 */ {OFF, KP, KP, KP, KP, KP, KP, KP, KP, O(K, K, 30), KP, KP, KP, KP},
    /* 2 */ {OFF, KP, O(K, K, 0), KP, KP, KP, KP, KP, KP, O(K, K, 60), KP, O(K, K, 6), O(K, K, 0), O(K, K, 0)},
    /* 3 */ {OFF, KP, P("^ｼﾞｬﾝﾌﾟ@ﾘｮｸ", 1, 20, 7), KP, KP, KP, KP, KP, P("ｲﾄﾞｳﾘｮｳ", K, K, K), O(K, K, 30), KP,
             O(4, 4, 4), O(K, K, 1), O(K, K, 1)},
    /* 4 */ {OFF, KP, KP, KP, KP, KP, KP, KP, KP, KP, KP, KP, KP, KP},
    /* 5 */ {OFF, O(-1, 7, K), OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, O(-1, 7, K), OFF, OFF},
    /* 6 */ {OFF, KP, OFF, P("ｼｮｳｶﾝ^ｷｬﾗ@", 2, 64, 2), P("ｼｮｳｶﾝ^ｱｲﾃﾑ@", 1, 64, 1), OFF, OFF, OFF, OFF, OFF, OFF,
             OFF, OFF, OFF},
    /* 7 */ {OFF, KP, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, KP, OFF, OFF},
    /* 8 */ {OFF, KP, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, O(K, K, 10), OFF, OFF},
    /* 9 */ {OFF, KP, OFF, OFF, OFF, P("ｲﾄﾞｳﾘｮｳ", 1, 20, 2), OFF, OFF, OFF, OFF, OFF, KP, OFF, OFF},
    /* 10 */ {OFF, KP, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, KP, OFF, OFF},
    /* 11 */ {OFF, KP, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF},
    /* 12 */ {OFF, KP, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF},
    /* 13 */ {OFF, KP, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF},
    /* 14 */ {OFF, KP, OFF, OFF, OFF, OFF, O(0, 20, 8), O(0, 20, 4), OFF, OFF, OFF, OFF, OFF, OFF},
    /* 15 */ {OFF, KP, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF},
    /* 16 */ {OFF, KP, OFF, KP, KP, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF},
    /* 17 */ {OFF, KP, OFF, KP, KP, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF},
    /* 18 */ {OFF, KP, OFF, KP, KP, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF},
    /* 19 */ {OFF, KP, OFF, KP, KP, KP, KP, KP, O(K, 11, K), OFF, OFF, OFF, OFF, OFF},
    /* 20 */ {OFF, KP, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF},
    /* 21 */ {OFF, KP, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF},
    /* 22 */ {OFF, OFF, OFF, OFF, OFF, OFF, OFF, KP, OFF, OFF, OFF, OFF, OFF, OFF},
};

// Page parameters 18 and 19 by formation (page byte 18), for kinds 1, 3 and 4.
const ParamInfo g_FormationParamInfo[2][6] = {
    {P("ｶﾝｶｸ", 0, 20, 0), P("ｶﾝｶｸ", 0, 20, 0), P("ｶｸﾄﾞ", 0, 120, 30), P("ﾚﾂﾉｶｽﾞ", 1, 7, 1), OFF,
     P("ｷｮﾘ", 0, 20, 10)},
    {KP, KP, KP, KP, KP, KP},
};

namespace {

// Lays an override over a base row field by field. For example, page parameter 2 of a player start
// has 0..120 with default 6; the row for action kind 9 is O(K, K, 60), so the label and limits
// stay and only the default becomes 60.
void Override(ParamInfo* info, const ParamInfo& o) {
    if (o.szLabel[0]) std::memcpy(info->szLabel, o.szLabel, sizeof info->szLabel);
    if (o.nMin != PARAM_KEEP) info->nMin = o.nMin;
    if (o.nMax != PARAM_KEEP) info->nMax = o.nMax;
    if (o.nDef != PARAM_KEEP) info->nDef = o.nDef;
}

// Column of the character tables: the player start, or any other character
// (an empty record included).
int CharaColumn(const CharaDef* c) { return c && c->m_nKind == 1 ? 0 : 1; }

// Applies the action kind first and the formation second, so the formation wins where both set a
// field. The number a is a parameter number, not a byte offset: parameter 18 lives in byte 19,
// while the formation that selects its row is byte 18. A shot (kind 1) with formation 2 thus gets
// 0..120 with default 30 for parameter 18. A kind or formation outside its table changes nothing.
void PageOverrides(ParamInfo* info, int a, const ActionPage* page) {
    if (!page) return;
    int kind = page->m_nKind;
    if (a >= 0 && a <= 22 && kind >= 0 && kind < 14) Override(info, g_ActionKindParamInfo[a][kind]);
    if ((kind == 1 || kind == 3 || kind == 4) && (a == 18 || a == 19)) {
        int f = page->m_nFormation;
        if (f >= 0 && f < 6) Override(info, g_FormationParamInfo[a - 18][f]);
    }
}

// Key 0 counts as well as keys 1 to 8; the negative keys keep an adjustable timing.
bool KeyFixesTiming(const ActionPage* page) { return page && page->m_nKey >= 0 && page->m_nKey <= 8; }

// Byte offset in CharaDef by parameter number. Bytes 0 and 2, the kind and the facing, are absent,
// so setting defaults through these numbers leaves both as they are.
constexpr int kCharaBytes[CHARA_PARAMS] = {24, 1, 3, 4, 5, 6, 7, 8, 9, 10, 26, 11,
                                           12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23};
// Byte offset in ItemDefData by parameter number. Entry 21 is -1 because the message text has no
// byte of its own; GetItemParamAddr has to branch off before it uses this entry.
constexpr int kItemBytes[ITEM_PARAMS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                         12, 26, 27, 13, 14, 28, 29, 15, 30, -1, 25};
// Byte offset in ActionPage by parameter number. The kind and the use key, bytes 0 and 1, come
// last as parameters 23 and 24, which is why SetDefaultPage needs an order of its own.
constexpr int kActionBytes[ACTION_PARAMS] = {2, 3, 4, 5, 6, 26, 10, 11, 12, 13, 27, 14, 15,
                                             28, 16, 29, 17, 18, 19, 20, 21, 22, 25, 0, 1};

} // namespace

// Fills info for parameter a. Page 0 means the base parameters, and any other page number means an
// action page, whose bytes come from action and not from the number. Null records are accepted and
// just skip the overrides that would read them. With a number out of range or an unknown kind,
// info stays untouched, so callers should initialize it first.
void GetParamInfo(ParamInfo* info, int a, int page, int kind, const BlockDef* block,
                  const CharaDef* chara, const ItemDef* item, const ActionPage* action) {
    if (!info || a < 0) return;
    if (kind == PARAM_KIND_BLOCK) {
        if (a >= BLOCK_PARAMS) return;
        *info = g_BlockParamInfo[a];
        // The gimmick is a signed byte from the record, so both ends are tested before it indexes
        // the seven rows.
        if (a == 7 && block && block->m_nGimmick >= 0 && block->m_nGimmick < 7)
            Override(info, g_BlockActionParamInfo[block->m_nGimmick]);
    } else if (kind == PARAM_KIND_CHARA) {
        int col = CharaColumn(chara);
        if (page == 0) {
            if (a >= CHARA_PARAMS) return;
            *info = g_CharaParamInfo[a][col];
            // Movement type overrides are for kind 2 only; an empty record shares column 1 but
            // keeps the plain base row. With movement type 0, parameter 14 changes from default 1
            // to a fixed 0.
            if (chara && chara->m_nKind == 2 && a >= 13 && a <= 19 && chara->m_nMoveType >= 0 &&
                chara->m_nMoveType < 12)
                Override(info, g_CharaMoveParamInfo[a - 13][chara->m_nMoveType]);
            // For a player start, inertia type 0 pins parameter 22 to 0, while types 1 and 2 keep
            // the base row's 0..20 with default 4.
            if (chara && chara->m_nKind == 1 && a == 22 && chara->m_nInertia >= 0 && chara->m_nInertia < 3)
                Override(info, g_PlayerInertiaParamInfo[chara->m_nInertia]);
        } else {
            if (a >= ACTION_PARAMS) return;
            *info = g_ActionParamInfo[a][col];
            PageOverrides(info, a, action);
            // This comes after PageOverrides because it replaces the whole row. With kind 9 the
            // timing default is first 30, but a use key from 0 to 8 then turns the row into 0..0
            // with default 0. Other characters are left out.
            if (a == 1 && chara && chara->m_nKind == 1 && KeyFixesTiming(action)) *info = g_TimingFixedParamInfo;
        }
    } else if (kind == PARAM_KIND_ITEM) {
        (void)item;
        if (page == 0) {
            if (a >= ITEM_PARAMS) return;
            *info = g_ItemParamInfo[a];
        } else {
            // Items share column 0 with the player start, and the key rule for timing applies to
            // them without a test of the owner.
            if (a >= ACTION_PARAMS) return;
            *info = g_ActionParamInfo[a][0];
            PageOverrides(info, a, action);
            if (a == 1 && KeyFixesTiming(action)) *info = g_TimingFixedParamInfo;
        }
    }
}

// Like the three functions after it, this leaves *addr untouched and returns 0 when the number is
// out of range or the record is null. Callers therefore start with a null pointer and test that
// before writing. The pointer leads into the record and is valid only as long as the record stays
// in place.
int GetBlockParamAddr(void** addr, BlockDef* block, int a) {
    if (a < 0 || a >= BLOCK_PARAMS || !block) return 0;
    *addr = reinterpret_cast<int8_t*>(block) + a;
    return PARAM_S8;
}

int GetCharaParamAddr(void** addr, CharaDef* chara, int a) {
    if (a < 0 || a >= CHARA_PARAMS || !chara) return 0;
    *addr = reinterpret_cast<int8_t*>(chara) + kCharaBytes[a];
    // Life and damage go up to 255 and need the unsigned code.
    return (a == 8 || a == 9) ? PARAM_U8 : PARAM_S8;
}

int GetItemParamAddr(void** addr, ItemDef* item, int a) {
    if (a < 0 || a >= ITEM_PARAMS || !item) return 0;
    // The address is the heap text itself. It is null when the item has none, although the code is
    // still PARAM_TEXT, and it becomes stale once the text is replaced or freed.
    if (a == ITEM_PARAM_TEXT) {
        *addr = item->m_Text.Get();
        return PARAM_TEXT;
    }
    *addr = reinterpret_cast<int8_t*>(static_cast<ItemDefData*>(item)) + kItemBytes[a];
    return PARAM_S8;
}

int GetActionParamAddr(void** addr, ActionPage* page, int a) {
    if (a < 0 || a >= ACTION_PARAMS || !page) return 0;
    *addr = reinterpret_cast<int8_t*>(page) + kActionBytes[a];
    // Life cost and damage are the two page values that run to 255.
    return (a == 4 || a == 8) ? PARAM_U8 : PARAM_S8;
}

// Writes value in the width the code names and returns 1, or returns 0 for a null address or
// another code such as text. Limits are not checked here. The copy goes through memcpy, so addr
// needs no alignment.
int SetParamValue(void* addr, int value, int code) {
    if (!addr) return 0;
    switch (code) {
    case PARAM_S8:
    case PARAM_U8: {
        // Signed and unsigned bytes share this path because the stored bits are the same: 255
        // becomes -1 here, and the byte 0xFF reads back as 255 through uint8_t.
        int8_t v = static_cast<int8_t>(value);
        std::memcpy(addr, &v, 1);
        return 1;
    }
    case PARAM_S16:
    case PARAM_U16: {
        // The value is cut to its low byte before it is widened with its sign, here and in the
        // 32-bit case, so 200 is stored as -56.
        int16_t v = static_cast<int16_t>(static_cast<int8_t>(value));
        std::memcpy(addr, &v, 2);
        return 1;
    }
    case PARAM_S32:
    case PARAM_U32: {
        int32_t v = static_cast<int8_t>(value);
        std::memcpy(addr, &v, 4);
        return 1;
    }
    default:
        return 0;
    }
}

// Resets each parameter of a page, whatever it held before. The kind becomes 0, and the table
// column for kind 0 then pins parameters 0 to 22 to 0. The use key becomes 0 for a player start or
// an item and -1 for other characters, so IsPageUsed is false for the result. Bytes 7-9, 23 and 24
// are not parameters and keep their values.
void SetDefaultPage(ActionPage& page, int kind, const CharaDef* chara, const ItemDef* item) {
    // Kind and use key first: the other defaults follow from them.
    static constexpr int kOrder[ACTION_PARAMS] = {23, 24, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    for (int a : kOrder) {
        ParamInfo info{};
        // The page being filled is passed back in, so each lookup sees the kind and key written in
        // the first two rounds. Page number 1 stands for any action page.
        GetParamInfo(&info, a, 1, kind, nullptr, chara, item, &page);
        void* addr = nullptr;
        int code = GetActionParamAddr(&addr, &page, a);
        if (addr) SetParamValue(addr, info.nDef, code);
    }
}

// Gives the default page for an owner type, built from zeroed pages so that the bytes outside the
// parameters are 0 too. The player and item pages come out all zero; the one for other characters
// differs only in its use key, -1. For an item, bPlayerColumn has no effect.
const ActionPage& DefaultZeroPage(int kind, bool bPlayerColumn) {
    struct Pages {
        ActionPage player{}, other{}, item{};
        Pages() {
            CharaDef p{}, o{};
            // The kind is the only character byte the page defaults read: 1 selects column 0, and
            // 2 selects column 1.
            p.m_nKind = 1;
            o.m_nKind = 2;
            ItemDef i;
            SetDefaultPage(player, PARAM_KIND_CHARA, &p, nullptr);
            SetDefaultPage(other, PARAM_KIND_CHARA, &o, nullptr);
            SetDefaultPage(item, PARAM_KIND_ITEM, nullptr, &i);
        }
    };
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid.
    static const Pages pages;
    if (kind == PARAM_KIND_ITEM) return pages.item;
    return bPlayerColumn ? pages.player : pages.other;
}

// Resets the parameters of the cells to their defaults. With bUsedOnly set, character and item
// records that are not in use keep all their bytes, but the block part is reset in either case.
// Character kind and facing survive, since they have no parameter number.
void SetDefaultParams(std::vector<StageCell>& cells, int bUsedOnly) {
    // Element 0 is left alone, and an empty vector passes through without any work.
    for (size_t i = 1; i < cells.size(); ++i) {
        StageCell& c = cells[i];
        // Ascending order matters: parameter 6 sets the gimmick to 0 before parameter 7 looks up
        // its row, which therefore gives 0 whatever gimmick the block had.
        for (int a = 0; a < BLOCK_PARAMS; ++a) {
            ParamInfo info{};
            GetParamInfo(&info, a, 0, PARAM_KIND_BLOCK, &c.m_Block, nullptr, nullptr, nullptr);
            void* addr = nullptr;
            int code = GetBlockParamAddr(&addr, &c.m_Block, a);
            if (addr) SetParamValue(addr, info.nDef, code);
        }
        // The test has to come before the loop, which overwrites the graphic with the default 1 or
        // 2. Without bUsedOnly, an empty record therefore ends up with graphic 2.
        if (!bUsedOnly || c.m_Chara.m_nGraphic != 0) {
            // Ascending order again: movement type (12) is written before 13-19 and inertia (20)
            // before 22. A player start thus ends with parameter 22 at 0, not at the base default
            // 4, because its inertia has just become 0.
            for (int a = 0; a < CHARA_PARAMS; ++a) {
                ParamInfo info{};
                GetParamInfo(&info, a, 0, PARAM_KIND_CHARA, nullptr, &c.m_Chara, nullptr, nullptr);
                void* addr = nullptr;
                int code = GetCharaParamAddr(&addr, &c.m_Chara, a);
                if (addr) SetParamValue(addr, info.nDef, code);
            }
            for (ActionPage& p : c.m_Chara.m_Pages) SetDefaultPage(p, PARAM_KIND_CHARA, &c.m_Chara, nullptr);
        }
        // The item number is tested once, before parameter 0 resets it to 0, so a used item still
        // gets its other defaults and its pages.
        if (!bUsedOnly || c.m_Item.m_nItemNo != 0) {
            for (int a = 0; a < ITEM_PARAMS; ++a) {
                // The text parameter's address is the message itself and not a field, so it is
                // passed over; the text and its length stay as they were.
                if (a == ITEM_PARAM_TEXT) continue;
                ParamInfo info{};
                GetParamInfo(&info, a, 0, PARAM_KIND_ITEM, nullptr, nullptr, &c.m_Item, nullptr);
                void* addr = nullptr;
                int code = GetItemParamAddr(&addr, &c.m_Item, a);
                if (addr) SetParamValue(addr, info.nDef, code);
            }
            for (ActionPage& p : c.m_Item.m_Pages) SetDefaultPage(p, PARAM_KIND_ITEM, nullptr, &c.m_Item);
        }
    }
}
