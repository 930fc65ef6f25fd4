// The map screen's buttons through the real program loop: the view buttons
// and their limits, the menu, grid, undo and kind buttons, the tools, the
// buttons not built yet, and which buttons a page enables.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "app/shell_services.h"
#include "stage/model.h"
#include "tests/edit/edit_fixture.h"

namespace {

// Filled by RecordSound through the sound observer, which is a plain function and has no object to
// store into. SetUp, Open and ClickButton empty it, so what a test compares is what its own click
// caused.
std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }

// A point inside each toolbar button 0-19 (the centre of its area).
struct Point {
    int x, y;
};
// The order of the entries is the button numbering. ClickButton indexes the table without a range
// check, so a number of 20 or more would read past its end.
constexpr Point kButtonAt[20] = {
    {16, 292},  {16, 172},  {368, 172}, {368, 292}, {272, 96},  {112, 96},  {112, 368},
    {272, 368}, {40, 456},  {112, 420}, {112, 456}, {184, 420}, {184, 456}, {336, 438},
    {224, 440}, {244, 420}, {276, 420}, {244, 452}, {276, 452}, {418, 144},
};

// The tests start the program, put the editor in a state by writing its fields directly, then send
// a real click through the loop and compare both the sounds heard and the fields afterwards.
class EditButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings go into the folder before a test makes its ShellRun, so they are in place
        // when the program starts.
        dir_.SetIni(0, 1, 0, 2);
        g_sounds.clear();
        SetSoundObserver(RecordSound);
    }
    // The observer is program-wide. Without this, sounds from later tests in the same run would go
    // on being added to g_sounds.
    void TearDown() override { SetSoundObserver(nullptr); }

    // The editor on the map screen of a kind, the stage made 64 x 30.
    void Open(ShellRun& run, int kind = EDITSTATE_BLOCKS) {
        // A failed ASSERT returns from this helper but not from the test that called it, which is
        // why the callers wrap Open in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(edittest::StartEditor(run));
        // The map window shows 20 x 15 cells, so 64 x 30 leaves the view 44 columns and 15 rows to
        // move. A stage 15 rows high could not scroll down at all.
        ASSERT_EQ(SetStageWidth(&g_StageHeader, &g_StageCells, 64, &g_StageCellsUndo), 1);
        ASSERT_EQ(SetStageHeight(&g_StageHeader, &g_StageCells, 30, &g_StageCellsUndo), 1);
        ASSERT_TRUE(edittest::EnterMap(run, kind));
        ASSERT_TRUE(run.RunFrames(1));
        // Drops the sounds made on the way to the map screen.
        g_sounds.clear();
    }
    // A left (or right) click on button n; the sounds heard during it.
    static std::vector<int> ClickButton(ShellRun& run, int n,
                                        host::headless::MouseButton b = host::headless::MouseButton::Left) {
        // Emptied just before the click, so nothing left from an earlier step can be counted.
        g_sounds.clear();
        // EXPECT and not ASSERT, because the function returns a value and gtest's ASSERT macros
        // need a void function.
        EXPECT_TRUE(edittest::Click(run, kButtonAt[n].x, kButtonAt[n].y, b));
        return g_sounds;
    }

    // Outlives the ShellRun, a local of the test body, so the folder still exists while the
    // program is being torn down.
    GameFolder dir_;
};

using Sounds = std::vector<int>;

// The move is made first and then held to the limits: button 3 from column 30 would reach 50 and
// stops at 64 - 20 = 44, and button 0 from column 5 would reach -15 and stops at 0.
TEST_F(EditButtonsTest, ViewButtonsMoveTheViewInsideTheStage) {
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(Open(run));
    struct Case {
        int button;
        int fromX, fromY;
        int toX, toY;
    };
    // Limits of a 64 x 30 stage: columns 0..44, rows 0..15.
    const Case cases[] = {
        {0, 30, 0, 10, 0},  {0, 5, 0, 0, 0},    // 20 left, not below 0
        {1, 3, 0, 2, 0},    {1, 0, 0, 0, 0},    // 1 left
        {2, 10, 0, 11, 0},  {2, 44, 0, 44, 0},  // 1 right, stays at width - 20
        {3, 0, 0, 20, 0},   {3, 30, 0, 44, 0},  // 20 right, never past width - 20
        {4, 0, 15, 0, 0},   {4, 0, 10, 0, 0},   // 15 up
        {5, 0, 4, 0, 3},    {5, 0, 0, 0, 0},    // 1 up
        {6, 0, 3, 0, 4},    {6, 0, 15, 0, 15},  // 1 down, stays at height - 15
        {7, 0, 0, 0, 15},   {7, 0, 5, 0, 15},   // 15 down, never past height - 15
    };
    EditScene& ed = edittest::Editor();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " from " << c.fromX << "," << c.fromY);
        // The view is written before each click, so no case depends on where the one before it
        // ended.
        ed.m_nViewX = c.fromX;
        ed.m_nViewY = c.fromY;
        // The cursor sound is expected even when the view is already at its limit and stays put,
        // as with button 1 at column 0.
        EXPECT_EQ(ClickButton(run, c.button), Sounds{SOUND_CURSOR});
        EXPECT_EQ(ed.m_nViewX, c.toX);
        EXPECT_EQ(ed.m_nViewY, c.toY);
    }
    // A right press does not work the toolbar.
    ed.m_nViewX = 10;
    // A left click on button 3 would take the view from 10 to 30, so a view still at 10 shows that
    // the right press did nothing.
    EXPECT_TRUE(ClickButton(run, 3, host::headless::MouseButton::Right).empty());
    EXPECT_EQ(ed.m_nViewX, 10);
}

TEST_F(EditButtonsTest, MenuButtonParksTheMapCursorAndOpensTheMenuOnRowZero) {
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(Open(run, EDITSTATE_ITEMS));
    // The mouse over the map window puts the map cursor on cell (5, 3).
    ASSERT_TRUE(run.RunTo(edittest::MoveMouse(run, 32 + 16 * 5 + 4, 112 + 16 * 3 + 4) + 1));
    // The mouse went to (116, 164): (116 - 32) / 16 gives column 5 and (164 - 112) / 16 gives row
    // 3. The row must not be 0 here, or the later check for row zero would prove nothing.
    ASSERT_EQ(g_Cursor.nX, 5);
    ASSERT_EQ(g_Cursor.nY, 3);
    EXPECT_EQ(ClickButton(run, 8), Sounds{SOUND_DECIDE});
    EXPECT_EQ(edittest::Editor().m_nState, EDITSTATE_MAINMENU);
    EXPECT_EQ(g_Cursor.nY, 0);
    // The click itself moves the mouse to (40, 456), below the map window, and the saved cell is
    // still the last one pointed at inside it.
    EXPECT_EQ(g_Cursor.nSaveX, 5);
    EXPECT_EQ(g_Cursor.nSaveY, 3);
}

// On is accepted as any nonzero value, while off must be exactly 0.
TEST_F(EditButtonsTest, GridButtonTogglesTheGrid) {
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(Open(run));
    EditScene& ed = edittest::Editor();
    EXPECT_EQ(ed.m_bGrid, 0);
    EXPECT_EQ(ClickButton(run, 12), Sounds{SOUND_DECIDE});
    EXPECT_NE(ed.m_bGrid, 0);
    EXPECT_EQ(ClickButton(run, 12), Sounds{SOUND_DECIDE});
    EXPECT_EQ(ed.m_bGrid, 0);
}

// Undo is refused in two ways, with no snapshot kind set and with a snapshot of the wrong number
// of cells, before the same button is shown to work.
TEST_F(EditButtonsTest, UndoNeedsASnapshotOfTheMapsSize) {
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(Open(run));
    EditScene& ed = edittest::Editor();
    ASSERT_EQ(ed.m_nUndoKind, 0); // choosing the kind dropped any snapshot
    EXPECT_EQ(ClickButton(run, 11), Sounds{SOUND_ERROR});

    // A snapshot of another size is refused too.
    const int8_t was = g_StageCells[0].m_Block.m_nBlockNo;
    // Block 9 marks the snapshot. The stage must not hold it already, or a copied cell could not
    // be told from an untouched one.
    ASSERT_NE(was, 9);
    g_StageCellsUndo = g_StageCells;
    // 10 cells against the 64 x 30 = 1920 of the stage. The kind is set to 1 below, so the size is
    // the one reason left for the refusal.
    g_StageCellsUndo.resize(10);
    g_StageCellsUndo[0].m_Block.m_nBlockNo = 9;
    ed.m_nUndoKind = 1;
    EXPECT_EQ(ClickButton(run, 11), Sounds{SOUND_ERROR});
    EXPECT_EQ(g_StageCells[0].m_Block.m_nBlockNo, was);

    // A full copy brings the size back. m_nUndoKind is not set again, so success here also shows
    // that the refused click left it in force.
    g_StageCellsUndo = g_StageCells;
    g_StageCellsUndo[0].m_Block.m_nBlockNo = 9;
    EXPECT_EQ(ClickButton(run, 11), Sounds{SOUND_DECIDE});
    EXPECT_EQ(g_StageCells[0].m_Block.m_nBlockNo, 9);
    EXPECT_EQ(ed.m_nUndoKind, 0);
    EXPECT_EQ(ClickButton(run, 11), Sounds{SOUND_ERROR}); // one level only
}

// Fill forces the block kind and Facing the character kind, so the kind button must refuse while
// they are active. Pick and Brush keep the current kind and let it change.
TEST_F(EditButtonsTest, ToolButtonsSwitchKindsAndTheKindButtonRefusesFillAndFacing) {
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(Open(run, EDITSTATE_ITEMS));
    EditScene& ed = edittest::Editor();

    EXPECT_EQ(ClickButton(run, 16), Sounds{SOUND_DECIDE}); // Fill
    EXPECT_EQ(ed.m_nTool, EDITTOOL_FILL);
    EXPECT_EQ(ed.m_nState, EDITSTATE_BLOCKS);
    EXPECT_EQ(g_EditWork.nFrameKind, FRAMEKIND_BRUSH);
    // The refusal is the error sound together with an unchanged state.
    EXPECT_EQ(ClickButton(run, 13), Sounds{SOUND_ERROR});
    EXPECT_EQ(ed.m_nState, EDITSTATE_BLOCKS);

    EXPECT_EQ(ClickButton(run, 17), Sounds{SOUND_DECIDE}); // Facing
    EXPECT_EQ(ed.m_nTool, EDITTOOL_FACING);
    EXPECT_EQ(ed.m_nState, EDITSTATE_CHARAS);
    EXPECT_EQ(g_EditWork.nFrameKind, FRAMEKIND_CELL);
    EXPECT_EQ(ClickButton(run, 13), Sounds{SOUND_ERROR});
    EXPECT_EQ(ed.m_nState, EDITSTATE_CHARAS);

    // A real anchor is put in first, so the -1 values below show that choosing Pick dropped it.
    g_EditWork.nAnchorX = 4;
    g_EditWork.nAnchorY = 2;
    EXPECT_EQ(ClickButton(run, 18), Sounds{SOUND_DECIDE}); // Pick
    EXPECT_EQ(ed.m_nTool, EDITTOOL_PICK);
    EXPECT_EQ(ed.m_nState, EDITSTATE_CHARAS);
    EXPECT_EQ(g_EditWork.nFrameKind, FRAMEKIND_PICKED);
    EXPECT_EQ(g_EditWork.nAnchorX, -1);
    EXPECT_EQ(g_EditWork.nAnchorY, -1);
    EXPECT_EQ(ClickButton(run, 13), Sounds{SOUND_DECIDE}); // the kind button works again
    EXPECT_EQ(ed.m_nState, EDITSTATE_ITEMS);

    EXPECT_EQ(ClickButton(run, 15), Sounds{SOUND_DECIDE}); // Brush
    EXPECT_EQ(ed.m_nTool, EDITTOOL_BRUSH);
    EXPECT_EQ(g_EditWork.nFrameKind, FRAMEKIND_BRUSH);
    EXPECT_EQ(ClickButton(run, 13), Sounds{SOUND_DECIDE}); // items wrap to blocks
    EXPECT_EQ(ed.m_nState, EDITSTATE_BLOCKS);
    // A second step after the wrap shows that the cycle goes on from blocks to characters.
    EXPECT_EQ(ClickButton(run, 13), Sounds{SOUND_DECIDE});
    EXPECT_EQ(ed.m_nState, EDITSTATE_CHARAS);
}

TEST_F(EditButtonsTest, ToolButtonsCloseAnOpenPage) {
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(Open(run, EDITSTATE_CHARAS));
    EditScene& ed = edittest::Editor();
    for (int n : {15, 16, 17, 18}) {
        SCOPED_TRACE(testing::Message() << "button " << n);
        // The page is opened again in every round, because the click before it closed it.
        ed.m_nPageMode = PAGEMODE_CELL;
        ed.m_pPageChara = &g_StageCells[3].m_Chara;
        ed.m_bPageByDblClick = 1;
        EXPECT_EQ(ClickButton(run, n), Sounds{SOUND_DECIDE});
        EXPECT_EQ(ed.m_nPageMode, PAGEMODE_PALETTE);
        EXPECT_EQ(ed.m_bPageByDblClick, 0);
        // A closed page leaves no part pointer behind, whichever kind it was showing.
        EXPECT_EQ(ed.m_pPageBlock, nullptr);
        EXPECT_EQ(ed.m_pPageChara, nullptr);
        EXPECT_EQ(ed.m_pPageItem, nullptr);
    }
}

TEST_F(EditButtonsTest, KindButtonOnAPensPageKeepsThePageOpen) {
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(Open(run, EDITSTATE_BLOCKS));
    EditScene& ed = edittest::Editor();
    StageCell& pen = g_PartsTable[5];
    ed.m_nPageMode = PAGEMODE_PEN;
    ed.m_nPen = 5;
    // A pen's page has all three part pointers set at once, so changing the kind needs no new
    // pointer. A map cell's page holds just the pointer of its current kind.
    ed.m_pPageBlock = &pen.m_Block;
    ed.m_pPageChara = &pen.m_Chara;
    ed.m_pPageItem = &pen.m_Item;
    // Starts away from 0, so that the return to the base page can be seen.
    ed.m_nActionPage = 4;
    // One sound: the click used a button, so it does not close the page.
    EXPECT_EQ(ClickButton(run, 13), Sounds{SOUND_DECIDE});
    EXPECT_EQ(ed.m_nState, EDITSTATE_CHARAS);
    EXPECT_EQ(ed.m_nPageMode, PAGEMODE_PEN);
    EXPECT_EQ(ed.m_nActionPage, 0);
    EXPECT_EQ(ed.m_pPageChara, &pen.m_Chara);
}

// On a map cell's page the kind button goes to the next part the anchor
// cell holds, in the cycle blocks, characters, items.
TEST_F(EditButtonsTest, KindButtonOnACellsPageFollowsThePartsOfTheCell) {
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(Open(run, EDITSTATE_BLOCKS));
    EditScene& ed = edittest::Editor();
    struct Case {
        bool block, chara, item;
        int from, to;
    };
    // Parts the cell lacks are skipped in the cycle. From items with no block the search passes
    // blocks and lands on characters, and with a single part it comes round to where it began.
    const Case cases[] = {
        {true, false, false, EDITSTATE_BLOCKS, EDITSTATE_BLOCKS}, // only a block: stays
        {true, true, true, EDITSTATE_BLOCKS, EDITSTATE_CHARAS},
        {true, false, true, EDITSTATE_BLOCKS, EDITSTATE_ITEMS},   // no character: on to the item
        {true, true, true, EDITSTATE_CHARAS, EDITSTATE_ITEMS},
        {true, true, false, EDITSTATE_CHARAS, EDITSTATE_BLOCKS},
        {false, true, false, EDITSTATE_CHARAS, EDITSTATE_CHARAS},
        {true, true, true, EDITSTATE_ITEMS, EDITSTATE_BLOCKS},
        {false, true, true, EDITSTATE_ITEMS, EDITSTATE_CHARAS},
    };
    const int ax = 6, ay = 4;
    // Row 4, column 6 is index 4 * 64 + 6 = 262. The 64 is the width set by Open and has to change
    // with it.
    StageCell& cell = g_StageCells[static_cast<size_t>(ay) * 64 + ax];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " parts " << c.block << c.chara << c.item);
        // One cell serves all the cases, so the parts of the case before are wiped first.
        ClearCell(cell);
        cell.m_Block.m_nBlockNo = c.block ? 3 : 0;
        cell.m_Chara.m_nGraphic = c.chara ? 2 : 0;
        cell.m_Chara.m_nKind = c.chara ? 2 : 0;
        cell.m_Item.m_nItemNo = c.item ? 4 : 0;
        ed.m_nState = c.from;
        ed.m_nPageMode = PAGEMODE_CELL;
        g_EditWork.nAnchorX = ax;
        g_EditWork.nAnchorY = ay;
        // The pointer of the starting kind is set and the other two are null, matching what the
        // checks after the click require for the new kind.
        ed.m_pPageBlock = c.from == EDITSTATE_BLOCKS ? &cell.m_Block : nullptr;
        ed.m_pPageChara = c.from == EDITSTATE_CHARAS ? &cell.m_Chara : nullptr;
        ed.m_pPageItem = c.from == EDITSTATE_ITEMS ? &cell.m_Item : nullptr;
        // Page 3 makes a reset to 0 visible for characters and items. Blocks start on page 0, so
        // for them the value is 0 either way.
        ed.m_nActionPage = c.from == EDITSTATE_BLOCKS ? 0 : 3;
        EXPECT_EQ(ClickButton(run, 13), Sounds{SOUND_DECIDE});
        EXPECT_EQ(ed.m_nState, c.to);
        EXPECT_EQ(ed.m_nPageMode, PAGEMODE_CELL);
        EXPECT_EQ(ed.m_pPageBlock, c.to == EDITSTATE_BLOCKS ? &cell.m_Block : nullptr);
        EXPECT_EQ(ed.m_pPageChara, c.to == EDITSTATE_CHARAS ? &cell.m_Chara : nullptr);
        EXPECT_EQ(ed.m_pPageItem, c.to == EDITSTATE_ITEMS ? &cell.m_Item : nullptr);
        // The action page shown goes back to the base page only on a change.
        EXPECT_EQ(ed.m_nActionPage, c.to != c.from ? 0 : (c.from == EDITSTATE_BLOCKS ? 0 : 3));
    }
    // Without an anchor nothing changes beyond the sound.
    ed.m_nState = EDITSTATE_BLOCKS;
    ed.m_pPageBlock = &cell.m_Block;
    ed.m_pPageChara = nullptr;
    ed.m_pPageItem = nullptr;
    // -1 in both fields means that there is no anchor cell.
    g_EditWork.nAnchorX = g_EditWork.nAnchorY = -1;
    // The cell gets a character the button could move on to, so staying on blocks is due to the
    // missing anchor and not to a cell without other parts.
    cell.m_Chara.m_nGraphic = 2;
    EXPECT_EQ(ClickButton(run, 13), Sounds{SOUND_DECIDE});
    EXPECT_EQ(ed.m_nState, EDITSTATE_BLOCKS);
    EXPECT_EQ(ed.m_pPageBlock, &cell.m_Block);
}

// Which buttons a page enables, by edit kind, page mode and action page.
TEST_F(EditButtonsTest, PagesEnableTheirButtons) {
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(Open(run));
    EditScene& ed = edittest::Editor();
    StageCell& part = g_PartsTable[7];
    // Adds the numbers from a to b, both ends included.
    auto range = [](std::set<int>& s, int a, int b) {
        for (int i = a; i <= b; ++i) s.insert(i);
    };
    struct Case {
        const char* name;
        int kind, mode, actionPage;
        // False leaves all three part pointers null, and IsPageShown must then be false even in
        // cell mode.
        bool pointer;
        std::set<int> extra; // beyond buttons 0-18
    };
    std::set<int> blockPage{20, 25, 26, 27, 28}, blockPen{20, 23, 24, 25, 26, 27, 28}, charaBase{20, 21, 22, 25, 26, 27, 28},
        charaAction{21, 22, 23, 24, 25, 26, 27, 28}, itemAction{21, 22, 25, 26, 27, 28};
    // From 33 on the buttons come in pairs, one pair per row: 33-48 are 8 rows, 33-78 are 23.
    // Buttons 79-82 are two more rows, expected on the action pages alone.
    range(blockPage, 33, 48);
    range(blockPen, 33, 48);
    range(charaBase, 33, 78);
    range(charaAction, 33, 82);
    range(itemAction, 33, 82);
    const Case cases[] = {
        {"palette", EDITSTATE_BLOCKS, PAGEMODE_PALETTE, 0, false, {19}},
        {"palette of items", EDITSTATE_ITEMS, PAGEMODE_PALETTE, 3, false, {19}},
        {"cell page without a part", EDITSTATE_CHARAS, PAGEMODE_CELL, 0, false, {}},
        {"block page of a cell", EDITSTATE_BLOCKS, PAGEMODE_CELL, 0, true, blockPage},
        {"block page of a pen", EDITSTATE_BLOCKS, PAGEMODE_PEN, 0, true, blockPen},
        {"character base page", EDITSTATE_CHARAS, PAGEMODE_CELL, 0, true, charaBase},
        {"character action page of a pen", EDITSTATE_CHARAS, PAGEMODE_PEN, 5, true, charaAction},
        {"item action page", EDITSTATE_ITEMS, PAGEMODE_CELL, 12, true, itemAction},
    };
    const int savedState = ed.m_nState;
    for (const Case& c : cases) {
        ed.m_nState = c.kind;
        ed.m_nPageMode = c.mode;
        ed.m_nActionPage = c.actionPage;
        ed.m_pPageBlock = c.pointer && c.kind == EDITSTATE_BLOCKS ? &part.m_Block : nullptr;
        ed.m_pPageChara = c.pointer && c.kind == EDITSTATE_CHARAS ? &part.m_Chara : nullptr;
        ed.m_pPageItem = c.pointer && c.kind == EDITSTATE_ITEMS ? &part.m_Item : nullptr;
        EXPECT_EQ(ed.IsPageShown(), c.pointer) << c.name;
        std::set<int> enabled;
        // Every number is asked, not just the expected ones, so a button enabled by mistake fails
        // the comparison as well.
        for (int n = 0; n < kEditButtonCount; ++n)
            if (ed.IsButtonEnabled(n)) enabled.insert(n);
        std::set<int> expected = c.extra;
        range(expected, 0, 18);
        EXPECT_EQ(enabled, expected) << c.name;
    }
    // The numbers just outside both ends of the table must answer false.
    EXPECT_FALSE(ed.IsButtonEnabled(-1));
    EXPECT_FALSE(ed.IsButtonEnabled(kEditButtonCount));

    // Through the loop: with a cell's page shown button 19 does not react.
    ed.m_nState = savedState;
    ed.m_nPageMode = PAGEMODE_CELL;
    ed.m_nActionPage = 0;
    ed.m_pPageBlock = &g_StageCells[0].m_Block;
    ed.m_pPageChara = nullptr;
    ed.m_pPageItem = nullptr;
    EXPECT_TRUE(ClickButton(run, 19).empty());
    // Goes back to the palette and leaves no pointer into the stage cells in the editor.
    ed.m_nPageMode = PAGEMODE_PALETTE;
    ed.m_pPageBlock = nullptr;
}

// The parameter buttons: a minus and a plus button per row.
TEST_F(EditButtonsTest, ParameterButtonsLieInTheirRows) {
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(Open(run));
    struct Case {
        int button, x, y, srcX;
    };
    // From 33 to 78 the row is (n - 33) / 2 and y is 109 + 16 * row, so button 77 is row 22 at 109
    // + 352 = 461. Buttons 79-82 leave this rule and lie above the first row, at 77 and 93. Odd
    // numbers stand at x 484, even ones at 500.
    const Case cases[] = {
        {33, 484, 109, 0}, {34, 500, 109, 16}, {35, 484, 125, 0}, {77, 484, 461, 0},
        {78, 500, 461, 16}, {79, 484, 77, 0},  {80, 500, 77, 16}, {81, 484, 93, 0}, {82, 500, 93, 16},
    };
    for (const Case& c : cases) {
        const ButtonRect& b = g_EditButtons[c.button];
        EXPECT_EQ(b.x, c.x) << c.button;
        EXPECT_EQ(b.y, c.y) << c.button;
        EXPECT_EQ(b.w, 16) << c.button;
        EXPECT_EQ(b.h, 16) << c.button;
        EXPECT_EQ(b.srcX, c.srcX) << c.button;
        EXPECT_EQ(b.srcY, 384) << c.button;
    }
}

} // namespace
