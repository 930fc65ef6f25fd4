// The parameter pages through the real program loop: the minus and plus
// buttons of the rows with their wrap and unchanged-value rules, the rows
// put back to their defaults when a row they depend on changes, the sound
// row, hovering, and a whole session of edits whose bytes are worked out by
// hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/shell_services.h"
#include "edit/edit_dialogs.h"
#include "host/ui/provider.h"
#include "play/play_scene.h"
#include "tests/edit/edit_fixture.h"

namespace {

using host::headless::MouseButton;

std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }
using Sounds = std::vector<int>;

using edittest::CellPt;
using edittest::PenPt;
using edittest::Pt;
// The minus or plus button of a parameter row (rows 23 and 24 sit above row 0).
Pt RowButton(int row, bool plus) {
    const int y = row == 23 ? 77 : row == 24 ? 93 : 109 + 16 * row;
    return {plus ? 508 : 492, y + 8};
}
constexpr Pt kKindButton = {336, 438};
constexpr Pt kNameButton = {460, 83};
constexpr Pt kPageNext = {628, 68};
constexpr Pt kNowhere = {400, 300}; // no button, no map, no palette

int8_t* Bytes(void* p) { return static_cast<int8_t*>(p); }
int8_t* Bytes(ItemDef& i) { return reinterpret_cast<int8_t*>(static_cast<ItemDefData*>(&i)); }

bool SameChara(const CharaDef& a, const CharaDef& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameItemData(const ItemDef& a, const ItemDef& b) {
    return std::memcmp(static_cast<const ItemDefData*>(&a), static_cast<const ItemDefData*>(&b), sizeof(ItemDefData)) == 0;
}

// The first byte that differs, for messages.
std::string FirstDiff(const void* a, const void* b, size_t n) {
    const auto* p = static_cast<const uint8_t*>(a);
    const auto* q = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(static_cast<int8_t>(p[i])) + " vs " +
                   std::to_string(static_cast<int8_t>(q[i]));
    return "same";
}

class EditParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2);
        g_sounds.clear();
        SetSoundObserver(RecordSound);
    }
    void TearDown() override { SetSoundObserver(nullptr); }

    ::testing::AssertionResult Click(Pt p, MouseButton b = MouseButton::Left) { return edittest::Click(run_, p.x, p.y, b); }
    Sounds ClickSounds(Pt p, MouseButton b = MouseButton::Left) {
        g_sounds.clear();
        EXPECT_TRUE(Click(p, b));
        return g_sounds;
    }
    EditScene& Ed() { return edittest::Editor(); }

    // The editor on the map screen of a kind with pen `pen`'s page open (a
    // right click on its palette square).
    void OpenPen(int kind, int pen) {
        ASSERT_TRUE(edittest::StartEditor(run_));
        ASSERT_TRUE(edittest::EnterMap(run_, kind));
        ASSERT_TRUE(Click(PenPt(pen), MouseButton::Right));
        ASSERT_EQ(Ed().m_nPageMode, PAGEMODE_PEN);
        ASSERT_EQ(Ed().m_nPen, pen);
    }
    // The open pen page shows the edit kind's page `page` (0 base, 1-12),
    // reached by the kind button and the next-page button.
    void Show(int kind, int page) {
        for (int i = 0; i < 3 && Ed().m_nState != kind; ++i) ASSERT_TRUE(Click(kKindButton));
        ASSERT_EQ(Ed().m_nState, kind);
        for (int i = 0; i < 13 && Ed().m_nActionPage != page; ++i) ASSERT_TRUE(Click(kPageNext));
        ASSERT_EQ(Ed().m_nActionPage, page);
        ASSERT_EQ(Ed().m_nPageMode, PAGEMODE_PEN);
    }

    GameFolder dir_;
    ShellRun run_;
};

// ---- the stepping rules -----------------------------------------------------

TEST_F(EditParamsTest, RowButtonsStepInsideTheRangeWithWrapAndUnchangedValue) {
    ASSERT_NO_FATAL_FAILURE(OpenPen(EDITSTATE_ITEMS, 3));
    StageCell& pen = g_PartsTable[3];
    // Pen 3's item has a shot page first: it keeps the base ranges.
    pen.m_Item.m_Pages[0].m_nKind = 1;
    pen.m_Item.m_Pages[0].m_nKey = -1;
    pen.m_Chara.m_nKind = 2;

    enum Rec { BLOCK, CHARA, ITEM, ITEM_PAGE };
    struct Case {
        const char* what;
        Rec rec;
        int row, byte;
        int from;
        bool plus;
        bool right; // a right click steps by 10
        int to;     // as the byte reads: signed, or 0-255 for an unsigned byte
        bool unsignedByte = false;
    };
    const Case cases[] = {
        // Item scale 1-10 with the unchanged value -127 after 10.
        {"scale - from 1", ITEM, 11, 11, 1, false, false, -127},
        {"scale - from U", ITEM, 11, 11, -127, false, false, 10},
        {"scale + from 10", ITEM, 11, 11, 10, true, false, -127},
        {"scale + from U", ITEM, 11, 11, -127, true, false, 1},
        // Horizontal scroll -120..121: U between -1 and 0.
        {"hscroll + from -1", ITEM, 19, 15, -1, true, false, -127},
        {"hscroll + from U", ITEM, 19, 15, -127, true, false, 0},
        {"hscroll - from 0", ITEM, 19, 15, 0, false, false, -127},
        {"hscroll - from U", ITEM, 19, 15, -127, false, false, -1},
        {"hscroll +10 from -5", ITEM, 19, 15, -5, true, true, -127},
        {"hscroll +10 from 115", ITEM, 19, 15, 115, true, true, 121},
        {"hscroll +10 from 121", ITEM, 19, 15, 121, true, true, -120},
        {"hscroll - from -120", ITEM, 19, 15, -120, false, false, 121},
        {"hscroll -10 from 5", ITEM, 19, 15, 5, false, true, -127},
        // Player damage 0..127 with U: a sum past the byte's end stops at max.
        {"damage +10 from 120", ITEM, 13, 26, 120, true, true, 127},
        {"damage + from 127", ITEM, 13, 26, 127, true, false, -127},
        {"damage + from U", ITEM, 13, 26, -127, true, false, 0},
        // Time change -100..100 without U.
        {"time +10 from 95", ITEM, 8, 8, 95, true, true, 100},
        {"time + from 100", ITEM, 8, 8, 100, true, false, -100},
        {"time - from -100", ITEM, 8, 8, -100, false, false, 100},
        {"time -10 from -95", ITEM, 8, 8, -95, false, true, -100},
        // Warp X -1..127: 120 + 10 overflows the signed byte and gives max.
        {"warp x +10 from 120", ITEM, 9, 9, 120, true, true, 127},
        {"warp x - from -1", ITEM, 9, 9, -1, false, false, 127},
        // A count 1..127 on the action page.
        {"count +10 from 120", ITEM_PAGE, 16, 17, 120, true, true, 127},
        {"count + from 127", ITEM_PAGE, 16, 17, 127, true, false, 1},
        {"count - from 1", ITEM_PAGE, 16, 17, 1, false, false, 127},
        // Life cost 0..255 of an action page: unsigned, modulo 256 then clamped.
        {"life cost +10 from 250", ITEM_PAGE, 4, 6, 250, true, true, 4, true},
        {"life cost -10 from 5", ITEM_PAGE, 4, 6, 5, false, true, 251, true},
        {"life cost - from 0", ITEM_PAGE, 4, 6, 0, false, false, 255, true},
        // Block pass team -1..7.
        {"pass team - from -1", BLOCK, 3, 3, -1, false, false, 7},
        {"pass team + from 7", BLOCK, 3, 3, 7, true, false, -1},
        {"pass team +10 from 3", BLOCK, 3, 3, 3, true, true, 7},
        // Character life 1..255 (unsigned byte).
        {"life - from 1", CHARA, 8, 9, 1, false, false, 255, true},
        {"life + from 255", CHARA, 8, 9, 255, true, false, 1, true},
        {"life -10 from 5", CHARA, 8, 9, 5, false, true, 251, true},
        {"life +10 from 250", CHARA, 8, 9, 250, true, true, 4, true},
        {"life -10 from 10", CHARA, 8, 9, 10, false, true, 1, true},
        {"life +10 from 100", CHARA, 8, 9, 100, true, true, 110, true},
        // Contact damage 0..255.
        {"contact damage - from 0", CHARA, 9, 10, 0, false, false, 255, true},
        {"contact damage + from 255", CHARA, 9, 10, 255, true, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int kind = c.rec == BLOCK ? EDITSTATE_BLOCKS : c.rec == CHARA ? EDITSTATE_CHARAS : EDITSTATE_ITEMS;
        ASSERT_NO_FATAL_FAILURE(Show(kind, c.rec == ITEM_PAGE ? 1 : 0));
        int8_t* rec = c.rec == BLOCK ? Bytes(&pen.m_Block)
                      : c.rec == CHARA ? Bytes(&pen.m_Chara)
                      : c.rec == ITEM ? Bytes(pen.m_Item)
                                      : Bytes(&pen.m_Item.m_Pages[0]);
        rec[c.byte] = static_cast<int8_t>(c.from);
        const StageCell before = pen;
        EXPECT_EQ(ClickSounds(RowButton(c.row, c.plus), c.right ? MouseButton::Right : MouseButton::Left),
                  Sounds{SOUND_DECIDE});
        const int got = c.unsignedByte ? static_cast<uint8_t>(rec[c.byte]) : rec[c.byte];
        EXPECT_EQ(got, c.to);
        // Nothing else changed, and the page stays open.
        rec[c.byte] = static_cast<int8_t>(c.from);
        EXPECT_EQ(std::memcmp(&before.m_Block, &pen.m_Block, sizeof(BlockDef)), 0);
        EXPECT_TRUE(SameChara(before.m_Chara, pen.m_Chara));
        EXPECT_TRUE(SameItemData(before.m_Item, pen.m_Item));
        EXPECT_EQ(Ed().m_nPageMode, PAGEMODE_PEN);
        EXPECT_EQ(Ed().m_nParamRow, c.row);
    }
}

// ---- rows put back to their defaults -----------------------------------------

TEST_F(EditParamsTest, ChangingARowPutsTheRowsItDescribesBackToTheirDefaults) {
    ASSERT_NO_FATAL_FAILURE(OpenPen(EDITSTATE_CHARAS, 2));
    ASSERT_EQ(g_PartsTable[1].m_Chara.m_nKind, 1);
    ASSERT_EQ(g_PartsTable[2].m_Chara.m_nKind, 2);
    enum Rec { BLOCK, CHARA, ITEM, CHARA_PAGE, ITEM_PAGE };
    using Bytes_ = std::vector<std::pair<int, int>>; // byte of the shown record, value
    struct Case {
        const char* what;
        int pen;
        Rec rec;
        int row;
        bool plus;
        Bytes_ before; // set first
        Bytes_ after;  // the bytes that change (the stepped one included)
    };
    // Every byte a reset may touch starts at 9 (or another odd value), so
    // that a default shows.
    const Case cases[] = {
        {"movement type 2 -> 3: rows 13-19 take type 3's defaults", 2, CHARA, 12, true,
         {{12, 2}, {13, 9}, {14, 9}, {15, 9}, {16, 9}, {17, 9}, {18, 9}, {19, 9}, {20, 9}, {21, 9}, {23, 9}},
         {{12, 3}, {13, 0}, {14, 1}, {15, 0}, {16, 3}, {18, 0}, {19, 1}, {20, 0}}},
        {"movement type 4 -> 5: flight from 1, range and clone range off", 2, CHARA, 12, true,
         {{12, 4}, {13, 9}, {14, 9}, {15, 9}, {16, 9}, {18, 9}, {19, 9}, {20, 9}},
         {{12, 5}, {13, 1}, {14, 1}, {15, 0}, {16, 0}, {18, 0}, {19, 1}, {20, 0}}},
        {"player inertia 0 -> 1: max speed 4", 1, CHARA, 20, true, {{21, 0}, {23, 9}}, {{21, 1}, {23, 4}}},
        {"player inertia 1 -> 0: max speed off", 1, CHARA, 20, false, {{21, 1}, {23, 9}}, {{21, 0}, {23, 0}}},
        {"block gimmick 0 -> 1: jump power 7", 4, BLOCK, 6, true, {{6, 0}, {7, 0}}, {{6, 1}, {7, 7}}},
        {"block gimmick 2 -> 3: speed 2", 4, BLOCK, 6, true, {{6, 2}, {7, 9}}, {{6, 3}, {7, 2}}},
        {"item page kind 0 -> 1 (shot): rows 0-22", 3, ITEM_PAGE, 23, true,
         {{0, 0}, {1, -1}, {2, 9},  {3, 9},  {4, 9},  {5, 9},  {6, 9},  {7, 9},  {8, 9},  {9, 9},  {10, 9},
          {11, 9}, {12, 9}, {13, 9}, {14, 9}, {15, 9}, {16, 9}, {17, 9}, {18, 2}, {19, 9}, {20, 9}, {21, 9},
          {22, 9}, {23, 9}, {24, 9}, {25, 9}, {26, 9}, {27, 9}, {28, 9}, {29, 9}},
         {{0, 1},  {2, 0},  {3, 0},  {4, 6},  {5, 1},  {6, 0},  {10, 0}, {11, 1}, {12, 3}, {13, 0}, {14, 0}, {15, 0},
          {16, 8}, {17, 1}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 1}, {25, 0}, {26, -1}, {27, 0}, {28, 0}, {29, 0}}},
        {"character page kind 0 -> 1: the other characters' defaults", 2, CHARA_PAGE, 23, true,
         {{0, 0}, {1, -1}, {2, 9},  {3, 9},  {4, 9},  {5, 9},  {6, 9},  {10, 9}, {11, 9}, {12, 9}, {13, 9},
          {14, 9}, {15, 9}, {16, 9}, {17, 9}, {18, 9}, {19, 9}, {20, 9}, {21, 9}, {22, 9}, {25, 9}, {26, 9},
          {27, 9}, {28, 9}, {29, 9}},
         {{0, 1},  {2, 0},  {3, 0},  {4, 20}, {5, 1},  {6, 0},  {10, 0}, {11, 1}, {12, 3}, {13, 0}, {14, 0}, {15, 0},
          {16, 3}, {17, 1}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 1}, {25, 0}, {26, -1}, {27, 0}, {28, 0}, {29, 0}}},
        {"use key of the player start: timing reset", 1, CHARA_PAGE, 24, true, {{0, 1}, {1, -2}, {3, 50}},
         {{1, -1}, {3, 0}}},
        {"use key of a character of kind 2: timing kept", 2, CHARA_PAGE, 24, true, {{0, 1}, {1, -1}, {3, 50}}, {}},
        {"use key of an item: timing reset", 3, ITEM_PAGE, 24, true, {{0, 1}, {1, -2}, {3, 50}}, {{1, -1}, {3, 0}}},
        {"formation 1 -> 2 of a shot: angle 30, direction 0", 3, ITEM_PAGE, 17, true,
         {{0, 1}, {18, 1}, {19, 5}, {20, 4}}, {{18, 2}, {19, 30}, {20, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // To the pen, then to the part and page.
        Ed().m_nPen = c.pen;
        StageCell& pen = g_PartsTable[c.pen];
        Ed().m_pPageBlock = &pen.m_Block;
        Ed().m_pPageChara = &pen.m_Chara;
        Ed().m_pPageItem = &pen.m_Item;
        const int kind = c.rec == BLOCK ? EDITSTATE_BLOCKS
                         : c.rec == CHARA || c.rec == CHARA_PAGE ? EDITSTATE_CHARAS
                                                                 : EDITSTATE_ITEMS;
        const bool page = c.rec == CHARA_PAGE || c.rec == ITEM_PAGE;
        ASSERT_NO_FATAL_FAILURE(Show(kind, page ? 1 : 0));
        int8_t* rec = c.rec == BLOCK        ? Bytes(&pen.m_Block)
                      : c.rec == CHARA      ? Bytes(&pen.m_Chara)
                      : c.rec == ITEM       ? Bytes(pen.m_Item)
                      : c.rec == CHARA_PAGE ? Bytes(&pen.m_Chara.m_Pages[0])
                                            : Bytes(&pen.m_Item.m_Pages[0]);
        for (auto [b, v] : c.before) rec[b] = static_cast<int8_t>(v);
        StageCell expect = pen;
        int8_t* exp = c.rec == BLOCK        ? Bytes(&expect.m_Block)
                      : c.rec == CHARA      ? Bytes(&expect.m_Chara)
                      : c.rec == ITEM       ? Bytes(expect.m_Item)
                      : c.rec == CHARA_PAGE ? Bytes(&expect.m_Chara.m_Pages[0])
                                            : Bytes(&expect.m_Item.m_Pages[0]);
        for (auto [b, v] : c.after) exp[b] = static_cast<int8_t>(v);
        EXPECT_EQ(ClickSounds(RowButton(c.row, c.plus)), Sounds{SOUND_DECIDE});
        EXPECT_EQ(std::memcmp(&expect.m_Block, &pen.m_Block, sizeof(BlockDef)), 0)
            << FirstDiff(&pen.m_Block, &expect.m_Block, sizeof(BlockDef));
        EXPECT_TRUE(SameChara(expect.m_Chara, pen.m_Chara)) << FirstDiff(&pen.m_Chara, &expect.m_Chara, sizeof(CharaDef));
        EXPECT_TRUE(SameItemData(expect.m_Item, pen.m_Item))
            << FirstDiff(Bytes(pen.m_Item), Bytes(expect.m_Item), sizeof(ItemDefData));
    }
}

// ---- the sound row, other rows, hovering ----------------------------------------

TEST_F(EditParamsTest, TheSoundRowPreviewsTheChosenSoundAndHoveringChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenPen(EDITSTATE_ITEMS, 3));
    ItemDef& item = g_PartsTable[3].m_Item;
    item.m_nSound = 0;
    // Sound codes 0-16 preview the item sound table; 0 is the cursor sound.
    EXPECT_EQ(ClickSounds(RowButton(22, true)), Sounds{g_ItemSoundTable[1]});
    EXPECT_EQ(item.m_nSound, 1);
    EXPECT_EQ(g_ItemSoundTable[1], SOUND_CLEAR);
    EXPECT_EQ(ClickSounds(RowButton(22, true), MouseButton::Right), Sounds{g_ItemSoundTable[11]});
    EXPECT_EQ(item.m_nSound, 11);
    EXPECT_EQ(ClickSounds(RowButton(22, true), MouseButton::Right), Sounds{g_ItemSoundTable[16]});
    EXPECT_EQ(item.m_nSound, 16);
    EXPECT_EQ(ClickSounds(RowButton(22, true)), Sounds{SOUND_CURSOR}) << "16 + 1 wraps to 0";
    EXPECT_EQ(item.m_nSound, 0);
    EXPECT_EQ(ClickSounds(RowButton(22, false)), Sounds{g_ItemSoundTable[16]});
    // Any other row: the decide sound.
    EXPECT_EQ(ClickSounds(RowButton(5, true)), Sounds{SOUND_DECIDE});

    // Hovering over the buttons of rows 5, 0 and (on an action page) 23 and
    // 24 only tells the row.
    const StageCell before = g_PartsTable[3];
    auto hover = [&](Pt p) {
        g_sounds.clear();
        const uint64_t f = edittest::MoveMouse(run_, p.x, p.y);
        EXPECT_TRUE(run_.RunTo(f + 2));
        EXPECT_TRUE(g_sounds.empty());
        return Ed().m_nParamRow;
    };
    EXPECT_EQ(hover(RowButton(5, true)), 5);
    EXPECT_EQ(hover(RowButton(0, false)), 0);
    ASSERT_NO_FATAL_FAILURE(Show(EDITSTATE_ITEMS, 1));
    const StageCell onPage = g_PartsTable[3];
    EXPECT_EQ(hover(RowButton(23, false)), 23);
    EXPECT_EQ(hover(RowButton(24, true)), 24);
    EXPECT_EQ(hover({500, 125}), 1);
    EXPECT_TRUE(SameItemData(before.m_Item, g_PartsTable[3].m_Item));
    EXPECT_TRUE(SameItemData(onPage.m_Item, g_PartsTable[3].m_Item));
    EXPECT_EQ(Ed().m_nPageMode, PAGEMODE_PEN);
}

// ---- a whole session -------------------------------------------------------------

TEST_F(EditParamsTest, ASessionOnPenTwoStoresTheBytesWorkedOutByHand) {
    ASSERT_NO_FATAL_FAILURE(OpenPen(EDITSTATE_CHARAS, 2));
    StageCell& pen = g_PartsTable[2];
    // A known start: life 10, movement type 0, block 2, a blank first page.
    pen.m_Chara.m_nLife = 10;
    pen.m_Chara.m_nMoveType = 0;
    pen.m_Block.m_nBlockNo = 2;
    std::memset(&pen.m_Chara.m_Pages[0], 0, sizeof(ActionPage));
    pen.m_Chara.m_Pages[0].m_nKey = -1;
    FreeItemText(pen.m_Item);
    pen.m_Item.m_bPause = 0;
    StageCell expect = pen;
    NameTable namesBefore;
    std::memcpy(namesBefore, g_szBlockNames, sizeof namesBefore);

    // Life 30: two right clicks on plus.
    ASSERT_TRUE(Click(RowButton(8, true), MouseButton::Right));
    ASSERT_TRUE(Click(RowButton(8, true), MouseButton::Right));
    expect.m_Chara.m_nLife = 30;
    // Movement type 3; rows 13-19 (bytes 13-16, 18-20) take its defaults.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Click(RowButton(12, true)));
    CharaDef& c = expect.m_Chara;
    c.m_nMoveType = 3;
    c.m_nFlight = 0;
    c.m_nSpeed = 1;
    c.m_nSubSpeed = 0;
    c.m_nMoveRange = 3;
    c.m_nCloneCount = 0;
    c.m_nCloneSpeed = 1;
    c.m_nCloneRange = 0;
    // Action page 1 becomes a shot: its rows 0-22 take the shot defaults of
    // other characters.
    ASSERT_TRUE(Click(kPageNext));
    ASSERT_EQ(edittest::Editor().m_nActionPage, 1);
    ASSERT_TRUE(Click(RowButton(23, true)));
    ActionPage& p = c.m_Pages[0];
    p.m_nKind = 1;
    p.m_nTerritory = 0;
    p.m_nTiming = 0;
    p.m_nInterval = 20;
    p.m_nUseTime = 1;
    p.m_nLifeCost = 0;
    p.m_nTeam = -1;
    p.m_nGraphic = 0;
    p.m_nScale = 1;
    p.m_nDamage = 3;
    p.m_nImpact = 0;
    p.m_nItem = 0;
    p.m_nMoveType = 0;
    p.m_nPierceBlock = 0;
    p.m_nPierceChara = 0;
    p.m_nSpeed = 3;
    p.m_nDistance = 0;
    p.m_nCount = 1;
    p.m_nFormation = 0;
    p.m_nFormValue = 0;
    p.m_nDirection = 0;
    p.m_nCloneCount = 0;
    p.m_nCloneSpeed = 1;
    p.m_nMaxSpeed = 0;

    // Blocks: the page stays on pen 2; its block number 2 -> 5, then the name
    // of block 5 is typed.
    ASSERT_TRUE(Click(kKindButton));
    ASSERT_TRUE(Click(kKindButton));
    ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_BLOCKS);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Click(RowButton(0, true)));
    expect.m_Block.m_nBlockNo = 5;
    const std::string name = "ブロック五";
    run_.Script().AnswerText(name);
    host::ui::ClearAskedDialogs();
    EXPECT_EQ(ClickSounds(kNameButton), Sounds{SOUND_DECIDE});
    ASSERT_EQ(host::ui::AskedDialogs().size(), 1u);
    EXPECT_EQ(host::ui::AskedDialogs()[0].resourceId, 111);
    std::memset(namesBefore[5], 0, NAME_SIZE);
    std::memcpy(namesBefore[5], Cp932(name.c_str()).c_str(), Cp932(name.c_str()).size());
    EXPECT_EQ(std::memcmp(namesBefore, g_szBlockNames, sizeof namesBefore), 0);

    // Items: the message row opens the dialog; its text and pause flag are kept.
    ASSERT_TRUE(Click(kKindButton));
    ASSERT_TRUE(Click(kKindButton));
    ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_ITEMS);
    const std::string message = "宝箱を見つけた！\r\nBonus 100";
    run_.Script().AnswerText(message, true);
    host::ui::ClearAskedDialogs();
    EXPECT_EQ(ClickSounds(RowButton(21, false), MouseButton::Right), Sounds{SOUND_DECIDE});
    ASSERT_EQ(host::ui::AskedDialogs().size(), 1u);
    EXPECT_EQ(host::ui::AskedDialogs()[0].resourceId, 112);
    const std::string cp = Cp932(message.c_str());
    ASSERT_NE(pen.m_Item.m_Text.Get(), nullptr);
    EXPECT_EQ(pen.m_Item.m_Text.Size(), static_cast<int>(cp.size()) + 1);
    EXPECT_EQ(std::string(pen.m_Item.m_Text.Get()), cp);
    expect.m_Item.m_nTextLen = static_cast<int32_t>(cp.size()) + 1;
    expect.m_Item.m_bPause = 1;

    EXPECT_TRUE(SameChara(expect.m_Chara, pen.m_Chara)) << FirstDiff(&pen.m_Chara, &expect.m_Chara, sizeof(CharaDef));
    EXPECT_EQ(std::memcmp(&expect.m_Block, &pen.m_Block, sizeof(BlockDef)), 0);
    EXPECT_TRUE(SameItemData(expect.m_Item, pen.m_Item))
        << FirstDiff(Bytes(pen.m_Item), Bytes(expect.m_Item), sizeof(ItemDefData));

    // Pen 2's character placed with the brush, then its cell's page opened
    // by a double right-click and its life raised by one.
    ASSERT_TRUE(Click(kNowhere));
    ASSERT_EQ(edittest::Editor().m_nPageMode, PAGEMODE_PALETTE);
    ASSERT_TRUE(Click(kKindButton));
    ASSERT_TRUE(Click(kKindButton));
    ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_CHARAS);
    ASSERT_TRUE(Click(PenPt(2)));
    const Pt cell = CellPt(6, 5);
    {
        const uint64_t f = edittest::MoveMouse(run_, cell.x, cell.y);
        run_.Script().MouseDown(f + 1, MouseButton::Left);
        run_.Script().MouseMove(f + 2, cell.x, cell.y);
        run_.Script().MouseUp(f + 3, MouseButton::Left);
        ASSERT_TRUE(run_.RunTo(f + 4));
    }
    CharaDef& placed = g_StageCells.at(5 * static_cast<size_t>(g_StageHeader.m_nWidth) + 6).m_Chara;
    CharaDef placedExpect = expect.m_Chara;
    placedExpect.m_nKind = 2;
    placedExpect.m_nFacing = 0;
    ASSERT_TRUE(SameChara(placedExpect, placed)) << FirstDiff(&placed, &placedExpect, sizeof(CharaDef));

    edittest::AdvanceClock(run_, 1000);
    ASSERT_TRUE(Click(cell, MouseButton::Right));
    ASSERT_TRUE(Click(cell, MouseButton::Right));
    ASSERT_EQ(edittest::Editor().m_nPageMode, PAGEMODE_CELL);
    ASSERT_EQ(edittest::Editor().m_pPageChara, &placed);
    EXPECT_EQ(ClickSounds(RowButton(8, true)), Sounds{SOUND_DECIDE});
    placedExpect.m_nLife = 31;
    EXPECT_TRUE(SameChara(placedExpect, placed)) << FirstDiff(&placed, &placedExpect, sizeof(CharaDef));
    EXPECT_TRUE(SameChara(expect.m_Chara, pen.m_Chara)) << "the pen is not the cell";
}

} // namespace
