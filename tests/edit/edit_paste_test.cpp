// The page buttons through the real program loop: copying and pasting
// pages and whole parts with their rules, the pen and action-page steps,
// the name button, pages without their record, and item texts that stay
// owned and fit the stage file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "host/ui/provider.h"
#include "stage/stage_file.h"
#include "tests/edit/edit_fixture.h"

namespace {

using host::headless::MouseButton;

// RecordSound gets nothing but the sound number, so the numbers have to collect in a global. SetUp
// empties it for the next test and ClickSounds empties it before a click.
std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }
using Sounds = std::vector<int>;

using edittest::CellPt;
using edittest::PenPt;
using edittest::Pt;
using edittest::SameCell;
// Screen points as x, y, handed to Click as they are. If the editor's page layout moves, these
// have to move with it, or the clicks land beside the buttons.
constexpr Pt kKindButton = {336, 438};
constexpr Pt kNameButton = {460, 83};
constexpr Pt kPagePrev = {612, 68}, kPageNext = {628, 68};
constexpr Pt kPenPrev = {612, 86}, kPenNext = {628, 86};
constexpr Pt kCopyPage = {620, 128}, kPastePage = {620, 148};
constexpr Pt kCopyPart = {620, 178}, kPastePart = {620, 198};
// A point with no button under it. Clicking here closes an open pen page, which the first test
// needs before it can reach the map.
constexpr Pt kNowhere = {400, 300};


// A missing text comes back as "(none)" so that it can be told from a text that is there but
// empty, which comes back as "". The file test at the end relies on that difference.
std::string TextOf(const ItemDef& i) { return i.m_Text.Get() ? std::string(i.m_Text.Get()) : std::string("(none)"); }

// Each test gets its own game folder and program run. The tests drive the editor by clicks and
// then read its state straight from Ed() and the global stage and palette tables.
class EditPasteTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2);
        g_sounds.clear();
        // Installed before the program starts in Open, so sounds are recorded from the first click
        // on.
        SetSoundObserver(RecordSound);
    }
    // The observer is global and would otherwise stay set after the test has ended.
    void TearDown() override { SetSoundObserver(nullptr); }

    ::testing::AssertionResult Click(Pt p, MouseButton b = MouseButton::Left) { return edittest::Click(run_, p.x, p.y, b); }
    // Clears the record first, so the result holds the sounds of this one click in order. Callers
    // compare the whole list, so an extra sound fails just like a missing or wrong one. EXPECT is
    // used for the click because ASSERT cannot be used in a function that returns a value.
    Sounds ClickSounds(Pt p, MouseButton b = MouseButton::Left) {
        g_sounds.clear();
        EXPECT_TRUE(Click(p, b));
        return g_sounds;
    }
    EditScene& Ed() { return edittest::Editor(); }

    // A failed ASSERT leaves just this helper and not the test, which is why callers wrap it, and
    // the helpers below, in ASSERT_NO_FATAL_FAILURE.
    void Open(int kind) {
        ASSERT_TRUE(edittest::StartEditor(run_));
        ASSERT_TRUE(edittest::EnterMap(run_, kind));
    }
    // The right-click has to land on the palette, so a cell's page that is open must be closed
    // before this is called.
    void OpenPen(int pen) {
        ASSERT_TRUE(Click(PenPt(pen), MouseButton::Right));
        ASSERT_EQ(Ed().m_nPageMode, PAGEMODE_PEN);
        ASSERT_EQ(Ed().m_nPen, pen);
    }
    // On the open pen page: the kind by the kind button, the pen by the pen
    // buttons, the action page by the next-page button.
    void Go(int kind, int pen, int page) {
        // Three clicks are enough to come round through the three kinds. The limits in these loops
        // keep a button that does not work from hanging the test; the checks after them report it
        // instead.
        for (int i = 0; i < 3 && Ed().m_nState != kind; ++i) ASSERT_TRUE(Click(kKindButton));
        // Steps towards the wanted pen and so does not use the wrap at the ends. The longest way,
        // from 1 to 64, takes 63 clicks.
        for (int i = 0; i < 64 && Ed().m_nPen != pen; ++i) ASSERT_TRUE(Click(Ed().m_nPen < pen ? kPenNext : kPenPrev));
        // Goes forward only and uses the wrap from 12 to 0: from page 3 to page 2 it takes 12
        // clicks.
        for (int i = 0; i < 13 && Ed().m_nActionPage != page; ++i) ASSERT_TRUE(Click(kPageNext));
        ASSERT_EQ(Ed().m_nState, kind);
        ASSERT_EQ(Ed().m_nPen, pen);
        ASSERT_EQ(Ed().m_nActionPage, page);
        ASSERT_EQ(Ed().m_nPageMode, PAGEMODE_PEN);
    }
    // A map cell's page by a double right-click.
    void OpenCell(int col, int row) {
        // Moves the clock on so that an earlier click on the map is not paired with the first of
        // these two presses.
        edittest::AdvanceClock(run_, 1000);
        ASSERT_TRUE(Click(CellPt(col, row), MouseButton::Right));
        ASSERT_TRUE(Click(CellPt(col, row), MouseButton::Right));
        ASSERT_EQ(Ed().m_nPageMode, PAGEMODE_CELL);
    }

    // Declared before run_, so the folder is there before the run is built and is destroyed after
    // it.
    GameFolder dir_;
    ShellRun run_;
};

// ---- the paste rules ----------------------------------------------------------

TEST_F(EditPasteTest, PastesFollowTheirRulesAndKeepWhatTheyShould) {
    ASSERT_NO_FATAL_FAILURE(Open(EDITSTATE_CHARAS));
    const int w = g_StageHeader.m_nWidth;
    // Cells lie row by row, so this is column 1 of row 13, the same cell that CellPt(1, 13) clicks
    // below. The reference holds as long as g_StageCells is not resized.
    StageCell& start = g_StageCells.at(13 * static_cast<size_t>(w) + 1);
    ASSERT_EQ(start.m_Chara.m_nKind, 1) << "the new stage's start";
    // Parts told apart by their bytes.
    for (int p = 1; p <= 6; ++p) {
        // The pen number goes into every field set here. Pen 3 gets life 73, character page speeds
        // from 30 up and item page speeds from -30 down, so a wrong source, page or kind shows in
        // the bytes. Pen 1 alone has kind 1, the player start; the others are kind 2.
        StageCell& c = g_PartsTable[p];
        c.m_Chara.m_nKind = static_cast<int8_t>(p == 1 ? 1 : 2);
        c.m_Chara.m_nLife = static_cast<uint8_t>(70 + p);
        c.m_Chara.m_nFacing = 1;
        c.m_Block.m_nSwitch = static_cast<int8_t>(p);
        c.m_Item.m_nScore = static_cast<int8_t>(p);
        for (int i = 0; i < ACTION_PAGES; ++i) {
            c.m_Chara.m_Pages[i].m_nSpeed = static_cast<int8_t>(10 * p + i);
            c.m_Item.m_Pages[i].m_nSpeed = static_cast<int8_t>(-10 * p - i);
        }
        // The length handed over counts the closing NUL, hence the size plus one.
        const std::string text = "text of pen " + std::to_string(p);
        SetItemText(c.m_Item, text.c_str(), static_cast<int>(text.size()) + 1);
    }
    // Values that differ from pen 1's life of 71 and first page speed of 10, so that after a paste
    // it is clear which side a byte came from.
    start.m_Chara.m_nLife = 123;
    start.m_Chara.m_Pages[0].m_nSpeed = 99;

    // The player start: pen 1 pasted onto the start cell keeps its facing
    // there; the start copied from the map pastes onto pen 1, never pen 2.
    ASSERT_NO_FATAL_FAILURE(OpenPen(1));
    EXPECT_EQ(ClickSounds(kCopyPage), Sounds{SOUND_DECIDE});
    ASSERT_NE(Ed().m_pCopyChara, nullptr);
    ASSERT_TRUE(Click(kNowhere));
    ASSERT_NO_FATAL_FAILURE(OpenCell(1, 13));
    {
        // The expected cell is pen 1's base data with the action pages the cell already had. Life
        // becomes 71 and facing stays 1, while the first page speed stays 99.
        CharaDef expect = g_PartsTable[1].m_Chara;
        std::memcpy(expect.m_Pages, start.m_Chara.m_Pages, sizeof expect.m_Pages);
        EXPECT_EQ(ClickSounds(kPastePage, MouseButton::Right), Sounds{SOUND_DECIDE});
        EXPECT_EQ(std::memcmp(&expect, &start.m_Chara, sizeof expect), 0) << "facing 1 kept on a cell's page";
    }
    // The paste has just set the life to 71. It is put back to 123 so that the copy taken next
    // differs from pen 1.
    start.m_Chara.m_nLife = 123;
    const CharaDef copiedStart = start.m_Chara;
    EXPECT_EQ(ClickSounds(kCopyPage), Sounds{SOUND_DECIDE});
    ASSERT_TRUE(Click(CellPt(1, 13))); // the release closes the cell's page
    ASSERT_EQ(Ed().m_nPageMode, PAGEMODE_PALETTE);
    ASSERT_NO_FATAL_FAILURE(OpenPen(2));
    {
        // Taken before the click, because a refused paste has to leave the whole pen as it was,
        // not just the character.
        const StageCell before = g_PartsTable[2];
        EXPECT_EQ(ClickSounds(kPastePage), Sounds{SOUND_ERROR});
        EXPECT_TRUE(SameCell(before, g_PartsTable[2])) << "a start is not pasted onto a character";
    }
    ASSERT_NO_FATAL_FAILURE(Go(EDITSTATE_CHARAS, 1, 0));
    {
        CharaDef expect = copiedStart;
        std::memcpy(expect.m_Pages, g_PartsTable[1].m_Chara.m_Pages, sizeof expect.m_Pages);
        // The copied start has facing 1 from the paste above, but a pen's facing becomes 0. The
        // same clipboard would keep the 1 on a map cell.
        expect.m_nFacing = 0;
        EXPECT_EQ(ClickSounds(kPastePage), Sounds{SOUND_DECIDE});
        EXPECT_EQ(std::memcmp(&expect, &g_PartsTable[1].m_Chara, sizeof expect), 0);
        EXPECT_EQ(g_PartsTable[1].m_Chara.m_nLife, 123);
        EXPECT_EQ(g_PartsTable[1].m_Chara.m_Pages[0].m_nSpeed, 10) << "pen 1's own pages";
    }

    // The rest as a table on pens' pages. `expect` edits the target's copy
    // taken before the click; without it the target must stay as it was.
    enum Btn { COPY_PAGE, PASTE_PAGE, COPY_PART, PASTE_PART };
    // The lambdas below hold src and srcPage by reference. They see the values of the moment they
    // run, not those of the moment the table is built.
    StageCell src; // the shown pen when the last copy was taken
    int srcPage = 0;
    struct Step {
        const char* what;
        int kind, pen, page;
        Btn btn;
        MouseButton mb;
        int sound;
        std::function<void(StageCell&)> expect;
    };
    const MouseButton L = MouseButton::Left, R = MouseButton::Right;
    const int B = EDITSTATE_BLOCKS, C = EDITSTATE_CHARAS, I = EDITSTATE_ITEMS;
    // The rows depend on their order, since a paste uses what an earlier row copied. The first
    // four need empty block, item, part and action-page slots; just the character base slot is
    // filled by now. An example: pen 1's page 1 has speed 10 and is refused by character 2, but
    // then replaces item 2's page 1, whose speed was -20. A new row must fit into this chain.
    const Step steps[] = {
        {"block page with nothing copied", B, 3, 0, PASTE_PAGE, L, SOUND_ERROR, {}},
        {"block part with nothing copied", B, 3, 0, PASTE_PART, R, SOUND_ERROR, {}},
        {"item part with nothing copied", I, 3, 0, PASTE_PART, L, SOUND_ERROR, {}},
        {"action page with nothing copied", I, 3, 1, PASTE_PAGE, L, SOUND_ERROR, {}},
        {"copy block 3", B, 3, 0, COPY_PAGE, R, SOUND_DECIDE, {}},
        {"block 3 onto block 4", B, 4, 0, PASTE_PAGE, L, SOUND_DECIDE, [&](StageCell& e) { e.m_Block = src.m_Block; }},
        // Action pages: kind 1 (player start, items) and kind 2 stay apart.
        {"copy the start's page 1", C, 1, 1, COPY_PAGE, L, SOUND_DECIDE, {}},
        {"start's page onto a character's page", C, 2, 1, PASTE_PAGE, L, SOUND_ERROR, {}},
        {"start's page onto an item's page", I, 2, 1, PASTE_PAGE, R, SOUND_DECIDE,
         [&](StageCell& e) { e.m_Item.m_Pages[0] = src.m_Chara.m_Pages[srcPage - 1]; }},
        {"copy item 2's page 3", I, 2, 3, COPY_PAGE, L, SOUND_DECIDE, {}},
        {"item page onto a character's page", C, 2, 3, PASTE_PAGE, L, SOUND_ERROR, {}},
        {"item page onto the start's page", C, 1, 3, PASTE_PAGE, L, SOUND_DECIDE,
         [&](StageCell& e) { e.m_Chara.m_Pages[2] = src.m_Item.m_Pages[srcPage - 1]; }},
        {"copy character 2's page 4", C, 2, 4, COPY_PAGE, L, SOUND_DECIDE, {}},
        {"character page onto character 3's page 2", C, 3, 2, PASTE_PAGE, L, SOUND_DECIDE,
         [&](StageCell& e) { e.m_Chara.m_Pages[1] = src.m_Chara.m_Pages[srcPage - 1]; }},
        {"character page onto the start's page", C, 1, 2, PASTE_PAGE, L, SOUND_ERROR, {}},
        {"character page onto an item's page", I, 3, 2, PASTE_PAGE, L, SOUND_ERROR, {}},
        // Base pages keep the target's action pages; a pen's facing becomes 0.
        {"copy character 2's base page", C, 2, 0, COPY_PAGE, R, SOUND_DECIDE, {}},
        {"character base page onto character 3", C, 3, 0, PASTE_PAGE, L, SOUND_DECIDE,
         [&](StageCell& e) {
             // Assigning the whole struct overwrites the action pages too, so they are set aside
             // and put back. Character 3 thus takes life 72 from character 2 but keeps its page
             // speeds, including the 23 pasted onto its page 2 earlier.
             ActionPage keep[ACTION_PAGES];
             std::memcpy(keep, e.m_Chara.m_Pages, sizeof keep);
             e.m_Chara = src.m_Chara;
             std::memcpy(e.m_Chara.m_Pages, keep, sizeof keep);
             e.m_Chara.m_nFacing = 0;
         }},
        {"character base page onto the start", C, 1, 0, PASTE_PAGE, L, SOUND_ERROR, {}},
        {"copy item 5's base page", I, 5, 0, COPY_PAGE, L, SOUND_DECIDE, {}},
        {"item base page onto item 6: its text, pen 6's pages", I, 6, 0, PASTE_PAGE, L, SOUND_DECIDE,
         [&](StageCell& e) {
             // As for characters, but without a facing to reset. The text belongs to the base data
             // and comes along, so pen 6 now reads "text of pen 5" while its page speeds still
             // start at -60.
             ActionPage keep[ACTION_PAGES];
             std::memcpy(keep, e.m_Item.m_Pages, sizeof keep);
             e.m_Item = src.m_Item;
             std::memcpy(e.m_Item.m_Pages, keep, sizeof keep);
         }},
        // Whole parts, action pages included.
        {"copy character 2 whole", C, 2, 0, COPY_PART, L, SOUND_DECIDE, {}},
        {"character 2 whole onto character 4", C, 4, 0, PASTE_PART, R, SOUND_DECIDE,
         [&](StageCell& e) {
             // No pages are set aside here: character 4's speeds from 40 up give way to character
             // 2's from 20 up. Only the facing is not taken over.
             e.m_Chara = src.m_Chara;
             e.m_Chara.m_nFacing = 0;
         }},
        {"character whole onto the start", C, 1, 0, PASTE_PART, L, SOUND_ERROR, {}},
        {"copy item 3 whole", I, 3, 0, COPY_PART, L, SOUND_DECIDE, {}},
        {"item 3 whole onto item 4", I, 4, 0, PASTE_PART, L, SOUND_DECIDE, [&](StageCell& e) { e.m_Item = src.m_Item; }},
        {"copy block 5 whole", B, 5, 0, COPY_PART, L, SOUND_DECIDE, {}},
        {"block 5 whole onto block 6", B, 6, 0, PASTE_PART, L, SOUND_DECIDE, [&](StageCell& e) { e.m_Block = src.m_Block; }},
    };
    // Indexed by Btn, so the order here must match the enum.
    const Pt at[] = {kCopyPage, kPastePage, kCopyPart, kPastePart};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_NO_FATAL_FAILURE(Go(s.kind, s.pen, s.page));
        StageCell& target = g_PartsTable[s.pen];
        // A full copy from before the click, which the row's function then turns into the wanted
        // result. For a copy or a refused paste it stays unchanged, so those rows also prove that
        // nothing in the pen was touched.
        StageCell expect = target;
        if (s.expect) s.expect(expect);
        EXPECT_EQ(ClickSounds(at[s.btn], s.mb), Sounds{s.sound});
        EXPECT_TRUE(SameCell(expect, target));
        EXPECT_EQ(Ed().m_nPageMode, PAGEMODE_PEN) << "a used button keeps the page open";
        if (s.btn == COPY_PAGE || s.btn == COPY_PART) {
            // Taken after the check above, so src is known to be the unchanged source of the copy.
            src = target;
            srcPage = s.page;
        }
    }
    // The last action page copied was character 2's page 4. The base-page and whole-part copies
    // after it leave this value alone.
    EXPECT_EQ(Ed().m_nCopyActionKind, 2);

    // Item texts are owned: the pasted ones and the clipboards' are copies.
    ItemDef& five = g_PartsTable[5].m_Item;
    ItemDef& six = g_PartsTable[6].m_Item;
    ItemDef& four = g_PartsTable[4].m_Item;
    ASSERT_NE(Ed().m_pCopyItem, nullptr);
    ASSERT_NE(Ed().m_pCopyPartItem, nullptr);
    // Different pointers alone do not prove the copies right, so the source texts are changed next
    // as well. A copy that still leaned on its source would then change with it or lose its text.
    EXPECT_NE(six.m_Text.Get(), five.m_Text.Get());
    EXPECT_NE(six.m_Text.Get(), Ed().m_pCopyItem->m_Text.Get());
    EXPECT_NE(four.m_Text.Get(), Ed().m_pCopyPartItem->m_Text.Get());
    SetItemText(five, "changed", 8);
    SetItemText(g_PartsTable[3].m_Item, "changed too", 12);
    EXPECT_EQ(TextOf(six), "text of pen 5");
    EXPECT_EQ(TextOf(*Ed().m_pCopyItem), "text of pen 5");
    EXPECT_EQ(TextOf(four), "text of pen 3");
    EXPECT_EQ(TextOf(*Ed().m_pCopyPartItem), "text of pen 3");
    // A second paste from the same clipboard is its own copy again.
    ASSERT_NO_FATAL_FAILURE(Go(EDITSTATE_ITEMS, 5, 0));
    // The part slot still holds item 3, although a block was copied whole after it: the kinds have
    // separate slots. Pen 5 loses "changed" and takes item 3's text and score.
    EXPECT_EQ(ClickSounds(kPastePart), Sounds{SOUND_DECIDE});
    EXPECT_EQ(TextOf(five), "text of pen 3");
    EXPECT_NE(five.m_Text.Get(), four.m_Text.Get());
    // Copying into a slot replaces what it held.
    EXPECT_EQ(ClickSounds(kCopyPage), Sounds{SOUND_DECIDE});
    // The slot held the old item 5 with score 5. Pen 5 has had score 3 since the paste just above,
    // so a 3 here shows that the new copy took its place.
    EXPECT_EQ(Ed().m_pCopyItem->m_nScore, 3);
}

// Covers both ways of copying an item: DupItemDef, which fills a slot that may be empty, and
// CopyItemDef, which writes over an item that exists.
TEST_F(EditPasteTest, AnItemWithoutATextLengthCopiesWithoutText) {
    ItemDef item{};
    SetItemText(item, "abc", 4);
    item.m_nScore = 7;
    ItemDef* slot = nullptr;
    DupItemDef(&slot, &item);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(TextOf(*slot), "abc");
    EXPECT_NE(slot->m_Text.Get(), item.m_Text.Get());
    // The text buffer still holds "abc" here; just the length says there is none. The length
    // decides, for zero as for a negative number, and the other fields are copied all the same.
    for (int32_t len : {0, -5}) {
        item.m_nTextLen = len;
        DupItemDef(&slot, &item);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->m_Text.Get(), nullptr) << len;
        EXPECT_EQ(slot->m_nScore, 7);
        ItemDef dst{};
        // The target starts with a text of its own, to show that copying an item without one
        // removes it and does not leave "old" behind.
        SetItemText(dst, "old", 4);
        CopyItemDef(&dst, &item);
        EXPECT_EQ(dst.m_Text.Get(), nullptr) << len;
    }
    // The slot belongs to the caller, who deletes the copy left in it at the end.
    delete slot;
}

// ---- pen and action-page steps --------------------------------------------------

TEST_F(EditPasteTest, PenStepsClampAndWrapAndActionPagesWrap) {
    ASSERT_NO_FATAL_FAILURE(Open(EDITSTATE_CHARAS));
    ASSERT_NO_FATAL_FAILURE(OpenPen(5));
    ASSERT_TRUE(Click(kPageNext));
    ASSERT_TRUE(Click(kPageNext));
    // A page other than 0, so that a pen step that went back to the base page would be noticed.
    ASSERT_EQ(Ed().m_nActionPage, 2);
    struct Step {
        Pt button;
        MouseButton mb;
        int pen;
    };
    const MouseButton L = MouseButton::Left, R = MouseButton::Right;
    // Each row starts from the pen the row before it reached, beginning at pen 5. A left click
    // moves by 1, a right click by 10. A step past the end stops at 1 or 64, and only a step taken
    // from the end itself wraps: 5 less 10 gives 1, the next goes to 64. Likewise 55 plus 10 gives
    // 64, and the next goes to 1.
    const Step steps[] = {
        {kPenPrev, R, 1},  {kPenPrev, R, 64}, {kPenNext, R, 1},  {kPenNext, L, 2},  {kPenPrev, L, 1},
        {kPenPrev, L, 64}, {kPenNext, L, 1},  {kPenPrev, R, 64}, {kPenPrev, R, 54}, {kPenNext, L, 55},
        {kPenNext, R, 64}, {kPenNext, R, 1},  {kPenNext, R, 11}, {kPenNext, R, 21},
    };
    for (const Step& s : steps) {
        const int from = Ed().m_nPen;
        SCOPED_TRACE(testing::Message() << "from pen " << from << " to " << s.pen);
        EXPECT_EQ(ClickSounds(s.button, s.mb), Sounds{SOUND_DECIDE});
        EXPECT_EQ(Ed().m_nPen, s.pen);
        // The page works through these three pointers, so they must move with the pen number. If
        // one stayed behind, edits would go to the pen shown before.
        EXPECT_EQ(Ed().m_pPageBlock, &g_PartsTable[s.pen].m_Block);
        EXPECT_EQ(Ed().m_pPageChara, &g_PartsTable[s.pen].m_Chara);
        EXPECT_EQ(Ed().m_pPageItem, &g_PartsTable[s.pen].m_Item);
        EXPECT_EQ(Ed().m_nActionPage, 2) << "the action page shown stays";
        EXPECT_EQ(Ed().m_nPageMode, PAGEMODE_PEN);
    }

    // Action pages: 0 back to 12, 12 on to 0. A right press does nothing.
    ASSERT_TRUE(Click(kPagePrev));
    ASSERT_TRUE(Click(kPagePrev));
    ASSERT_EQ(Ed().m_nActionPage, 0);
    struct PageStep {
        Pt button;
        int page;
    };
    // Also a chain, starting from page 0.
    const PageStep pages[] = {{kPagePrev, 12}, {kPageNext, 0}, {kPageNext, 1}, {kPagePrev, 0}, {kPagePrev, 12}, {kPagePrev, 11}};
    for (const PageStep& s : pages) {
        SCOPED_TRACE(s.page);
        EXPECT_EQ(ClickSounds(s.button), Sounds{SOUND_DECIDE});
        EXPECT_EQ(Ed().m_nActionPage, s.page);
        // The index into the action pages is one less than the page number, so the base page has
        // -1 and page 12 has 11.
        EXPECT_EQ(Ed().m_nActionIndex, s.page - 1);
    }
    EXPECT_EQ(ClickSounds(kPageNext, MouseButton::Right), Sounds{SOUND_DECIDE}) << "only the page closing";
    EXPECT_EQ(Ed().m_nActionPage, 11);
    EXPECT_EQ(Ed().m_nPageMode, PAGEMODE_PALETTE);
}

// ---- the name button ----------------------------------------------------------

TEST_F(EditPasteTest, TheNameButtonEditsTheNameOfANumberInsideTheTable) {
    ASSERT_NO_FATAL_FAILURE(Open(EDITSTATE_BLOCKS));
    ASSERT_NO_FATAL_FAILURE(OpenPen(7));
    struct Case {
        int kind;
        int number;
        bool accepted;
    };
    // The table ends at 64: that number is taken and 65 is refused. The number is stored as an
    // int8_t, so the cases must lie within -128 to 127, and negative ones can really occur in a
    // pen.
    const Case cases[] = {
        {EDITSTATE_BLOCKS, 64, true},  {EDITSTATE_BLOCKS, 65, false}, {EDITSTATE_BLOCKS, -1, false},
        {EDITSTATE_CHARAS, 100, false}, {EDITSTATE_CHARAS, 0, true},  {EDITSTATE_ITEMS, -128, false},
        {EDITSTATE_ITEMS, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " number " << c.number);
        ASSERT_NO_FATAL_FAILURE(Go(c.kind, 7, 0));
        StageCell& pen = g_PartsTable[7];
        // A reference to the whole array, so that sizeof and the comparison below cover all names
        // of the kind and a write to a wrong entry is seen.
        NameTable& names = c.kind == EDITSTATE_BLOCKS ? g_szBlockNames
                           : c.kind == EDITSTATE_CHARAS ? g_szCharaNames
                                                        : g_szItemNames;
        (c.kind == EDITSTATE_BLOCKS ? pen.m_Block.m_nBlockNo
                                    : c.kind == EDITSTATE_CHARAS ? pen.m_Chara.m_nGraphic : pen.m_Item.m_nItemNo) =
            static_cast<int8_t>(c.number);
        NameTable before;
        std::memcpy(before, names, sizeof before);
        host::ui::ClearAskedDialogs();
        const std::string typed = "name " + std::to_string(c.number);
        // The answer has to be waiting before the click, because the dialog is asked and answered
        // within it.
        run_.Script().AnswerText(typed);
        EXPECT_EQ(ClickSounds(kNameButton), Sounds{c.accepted ? SOUND_DECIDE : SOUND_ERROR});
        // A refused number must not even open the dialog; an error sound after asking would not be
        // enough.
        EXPECT_EQ(host::ui::AskedDialogs().size(), c.accepted ? 1u : 0u);
        if (c.accepted) {
            // The rest of the entry is expected to be zero, so remains of a longer old name behind
            // the new one would fail the comparison.
            std::memset(before[c.number], 0, NAME_SIZE);
            std::memcpy(before[c.number], typed.c_str(), typed.size());
        } else {
            // Left in the queue, it would answer the next case's dialog with the wrong name.
            run_.Script().textAnswers.clear(); // the unused answer
            run_.Script().textAnswerKeepsCheck.clear();
        }
        EXPECT_EQ(std::memcmp(before, names, sizeof before), 0);
        EXPECT_EQ(Ed().m_nPageMode, PAGEMODE_PEN);
    }
}

// ---- pages without their record -------------------------------------------------

TEST_F(EditPasteTest, ButtonsDoNothingWhileTheShownKindHasNoRecord) {
    ASSERT_NO_FATAL_FAILURE(Open(EDITSTATE_BLOCKS));
    ASSERT_NO_FATAL_FAILURE(OpenPen(3));
    // Pen 3's block copied whole, then a cell's page of characters that
    // holds only the block pointer: a page is shown, but not the character.
    ASSERT_TRUE(Click(kCopyPart));
    EditScene& ed = Ed();
    StageCell& cell = g_StageCells.at(4 * static_cast<size_t>(g_StageHeader.m_nWidth) + 4);
    // Copies of the whole map and palette. They are compared at the very end, so a stray write
    // from any click in between is found, wherever it lands.
    const std::vector<StageCell> map = g_StageCells, pens = g_PartsTable;
    ed.m_nState = EDITSTATE_CHARAS;
    ed.m_nPageMode = PAGEMODE_CELL;
    // The anchor names column 4, row 4, the same cell that the block pointer below is taken from.
    g_EditWork.nAnchorX = g_EditWork.nAnchorY = 4;
    ed.m_pPageBlock = &cell.m_Block;
    ed.m_pPageChara = nullptr;
    ed.m_pPageItem = nullptr;
    ed.m_nActionPage = 0;
    // Without this the clicks below would not be meeting a shown page, and their silence would
    // prove nothing.
    ASSERT_TRUE(ed.IsPageShown());
    const Pt buttons[] = {kNameButton, kPagePrev, kPageNext, kCopyPage, kPastePage, kCopyPart, kPastePart,
                          {492, 117}, {508, 237}, {508, 461}};
    host::ui::ClearAskedDialogs();
    for (const Pt& b : buttons) {
        SCOPED_TRACE(testing::Message() << b.x << "," << b.y);
        // Not even the sound of a closing page is allowed here, unlike on the pen's page further
        // down, where the unused click closes it.
        EXPECT_TRUE(ClickSounds(b).empty());
        EXPECT_TRUE(ClickSounds(b, MouseButton::Right).empty());
        EXPECT_EQ(ed.m_nActionPage, 0);
        EXPECT_EQ(ed.m_pCopyChara, nullptr);
        EXPECT_EQ(ed.m_pCopyPartChara, nullptr);
        EXPECT_EQ(ed.m_pPageBlock, &cell.m_Block);
    }
    EXPECT_TRUE(host::ui::AskedDialogs().empty());
    // The pen buttons on a pen's page without the record: the pen stays
    // (the click, used by no button, closes the page).
    ed.m_nPageMode = PAGEMODE_PEN;
    ed.m_nPen = 3;
    ed.m_pPageBlock = &g_PartsTable[3].m_Block;
    for (Pt b : {kPenPrev, kPenNext}) {
        // Set again for each button, because the click before it has closed the page.
        ed.m_nPageMode = PAGEMODE_PEN;
        ed.m_pPageBlock = &g_PartsTable[3].m_Block;
        EXPECT_EQ(ClickSounds(b), Sounds{SOUND_DECIDE});
        EXPECT_EQ(ed.m_nPen, 3);
        EXPECT_EQ(ed.m_nPageMode, PAGEMODE_PALETTE);
    }
    for (size_t i = 0; i < map.size(); ++i) EXPECT_TRUE(SameCell(map[i], g_StageCells[i])) << i;
    for (size_t i = 0; i < pens.size(); ++i) EXPECT_TRUE(SameCell(pens[i], g_PartsTable[i])) << i;
}

// ---- texts that fit the file ------------------------------------------------------

// Whatever an item can hold, the stage file keeps: a text is cut to 2,047
// bytes on a character boundary and always ends in its NUL.
TEST_F(EditPasteTest, ItemTextsAreCutAndTerminatedSoThatTheStageFileReadsBack) {
    const std::string a2047(2047, 'a');
    const std::string kana = Cp932("あ");
    // The cases at the limit count on two bytes for this character. With another length they would
    // test something else.
    ASSERT_EQ(kana.size(), 2u);
    struct Case {
        const char* what;
        // The size of this string is the length given to SetItemText, so a NUL counts only where
        // it was added on purpose.
        std::string bytes; // as given, with any NUL
        std::string kept;  // without the NUL; "(none)" for no text
    };
    // The two double-byte rows show the cut: 2,046 bytes plus 2 make 2,048, one too many, and the
    // whole character goes, leaving 2,046. With 2,045 plus 2 the text is exactly 2,047 and stays
    // whole.
    const Case cases[] = {
        {"2,047 bytes and the NUL", a2047 + '\0', a2047},
        {"2,048 bytes and the NUL", a2047 + "b" + '\0', a2047},
        {"2,048 bytes without a NUL", a2047 + "b", a2047},
        {"3,000 bytes without a NUL", std::string(3000, 'x'), std::string(2047, 'x')},
        {"a double-byte character across the limit", std::string(2046, 'a') + kana + '\0', std::string(2046, 'a')},
        {"a double-byte character just inside", std::string(2045, 'a') + kana + '\0', std::string(2045, 'a') + kana},
        {"a short text without its NUL", "hello", "hello"},
        {"one NUL", std::string(1, '\0'), ""},
        {"nothing", "", "(none)"},
    };
    // A new stage takes its start from the live palette.
    MakeDefaultPalette(&g_PartsTable, &g_szBlockNames, &g_szCharaNames, &g_szItemNames);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StageHeader header{};
        // The stage and its pens are local and new for each case, so no text from the case before
        // can be left in them.
        std::vector<StageCell> map, undo, pens;
        NameTable b{}, ch{}, it{};
        NewStage(&header, &map, &undo);
        MakeDefaultPalette(&pens, &b, &ch, &it);
        StageCell& cell = map.at(3);
        // The text is set over a complete item from the default palette, not over a blank one.
        cell.m_Item = pens[4].m_Item;
        SetItemText(cell.m_Item, c.bytes.data(), static_cast<int>(c.bytes.size()));
        // The same text goes into a pen as well, so that both the map's and the palette's items
        // are taken through the file.
        SetItemText(pens[9].m_Item, c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(TextOf(cell.m_Item), c.kept);
        // Size and length count the NUL: "hello" gives 6, a lone NUL gives 1, the longest text
        // 2,048. No text at all gives 0, which keeps it apart from an empty one.
        const int size = c.kept == "(none)" ? 0 : static_cast<int>(c.kept.size()) + 1;
        EXPECT_EQ(cell.m_Item.m_Text.Size(), size);
        EXPECT_EQ(cell.m_Item.m_nTextLen, size);
        // With size 0 there is no last byte to look at.
        if (size) {
            EXPECT_EQ(cell.m_Item.m_Text.Get()[size - 1], '\0');
        }

        // Each case writes the same file name again and must succeed before the read, or the read
        // could find the file of the case before.
        ASSERT_EQ(SaveStageFile(&header, &map, &pens, &b, &ch, &it, nullptr, "texts.stg7k421"), 1);
        StageModel model;
        std::string err;
        bool oom = false;
        ASSERT_EQ(ReadStageModel("texts.stg7k421", false, model, err, oom), 1) << err;
        ASSERT_EQ(model.cells.size(), map.size());
        // The text must come back just as it was cut in memory, so saving and reading may not
        // shorten it again or drop its NUL.
        EXPECT_EQ(TextOf(model.cells[3].m_Item), c.kept);
        EXPECT_EQ(model.cells[3].m_Item.m_Text.Size(), size);
        EXPECT_EQ(TextOf(model.pens[9].m_Item), c.kept);
    }
}

} // namespace
