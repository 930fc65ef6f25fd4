// The map screen through the real program loop: painting, filling, range
// copies into the brush, a single player start, undo, double clicks and the
// view's arrow keys. The expected maps are built by hand from the stage as
// the editor received it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell_services.h"
#include "tests/edit/edit_fixture.h"

namespace {

using host::headless::MouseButton;

// Sounds in the order they were played. The log is shared by the tests of this program, so SetUp
// empties it, and a test clears it again just before the action whose sounds it counts.
std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }

using edittest::CellPt;
using edittest::PenPt;
using edittest::Pt;
using edittest::SameCell;
// Toolbar buttons: undo, the fill tool.
constexpr Pt kUndoButton = {152 + 32, 404 + 16};
constexpr Pt kFillButton = {260 + 16, 404 + 16};

// Cells lie row after row: with a width of 32, cell (1, 13) is index 417. The width is read anew
// on each call, so this still works after a test has resized the stage. at() catches an index past
// the end, but an x beyond the width lands silently in the next row.
StageCell& Cell(int x, int y) { return g_StageCells.at(static_cast<size_t>(y) * g_StageHeader.m_nWidth + x); }
// The same lookup in a copy of the map. It uses the live header's width, so the copy must come
// from a stage of the current width.
StageCell& Cell(std::vector<StageCell>& m, int x, int y) {
    return m.at(static_cast<size_t>(y) * g_StageHeader.m_nWidth + x);
}


// The map equals the model; names the first differing cells.
::testing::AssertionResult MapIs(const std::vector<StageCell>& model) {
    // Checked first, because the loop below indexes both vectors by the model's size.
    if (g_StageCells.size() != model.size())
        return ::testing::AssertionFailure() << "size " << g_StageCells.size() << " vs " << model.size();
    std::string diff;
    int n = 0;
    // n++ runs for each differing cell, whether or not it is named, so n is the full total while
    // the text stops at eight. Twelve wrong cells give "12 cells differ" and eight coordinates.
    for (size_t i = 0; i < model.size(); ++i)
        if (!SameCell(g_StageCells[i], model[i]) && n++ < 8)
            diff += " (" + std::to_string(i % g_StageHeader.m_nWidth) + "," + std::to_string(i / g_StageHeader.m_nWidth) + ")";
    if (n) return ::testing::AssertionFailure() << n << " cells differ:" << diff;
    return ::testing::AssertionSuccess();
}

// Counts the characters of kind 1, which marks the player start; each comparison adds 0 or 1.
int StartCount() {
    int n = 0;
    for (const StageCell& c : g_StageCells) n += c.m_Chara.m_nKind == 1;
    return n;
}

// Pen p's character as the editor places it.
CharaDef PenChara(int p) {
    // Works on a copy, so the parts table keeps its own kind and facing. Pen 1 becomes a start
    // (kind 1, facing 1); the other pens get kind 2 and facing 0.
    CharaDef c = g_PartsTable.at(p).m_Chara;
    c.m_nKind = static_cast<int8_t>(p == 1 ? 1 : 2);
    c.m_nFacing = static_cast<int8_t>(p == 1 ? 1 : 0);
    return c;
}
// What a start turns into when another start replaces it.
CharaDef EmptiedStart() {
    // Pen 0 gives kind 2, so StartCount no longer counts the cell. It is not the same as a cell
    // cleared with ClearChara, and the tests compare its bytes.
    CharaDef c = PenChara(0);
    c.m_nGraphic = 0;
    return c;
}

// Number of times one sound was played since the log was last cleared.
int Count(int sound) {
    int n = 0;
    for (int s : g_sounds) n += s == sound;
    return n;
}

class EditMapTest : public ::testing::Test {
protected:
    // The settings have to be in the folder before a test calls StartEditor, which starts the
    // program.
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2);
        g_sounds.clear();
        SetSoundObserver(RecordSound);
    }
    // The observer is global, so it is taken off again; otherwise sounds of later tests in the
    // same process would go into this log.
    void TearDown() override { SetSoundObserver(nullptr); }

    ::testing::AssertionResult Click(Pt p, MouseButton b = MouseButton::Left) { return edittest::Click(run_, p.x, p.y, b); }

    // Presses the left button on the first window cell, holds it over each
    // cell one frame (the first one twice: the press frame paints nothing)
    // and releases it; `hold` is held through the stroke.
    ::testing::AssertionResult Stroke(const std::vector<std::pair<int, int>>& cells, int hold = 0) {
        // The list must hold at least one cell. Cells are window positions, so they equal stage
        // positions only while the view is at (0, 0).
        const Pt p0 = CellPt(cells[0].first, cells[0].second);
        // Frames for a stroke of three cells: move at f, press at f + 1, cells at f + 2 to f + 4,
        // release at f + 5, and the run goes to f + 6.
        const uint64_t f = edittest::MoveMouse(run_, p0.x, p0.y);
        run_.Script().MouseDown(f + 1, MouseButton::Left);
        for (size_t k = 0; k < cells.size(); ++k) {
            const Pt p = CellPt(cells[k].first, cells[k].second);
            run_.Script().MouseMove(f + 2 + k, p.x, p.y);
        }
        run_.Script().MouseUp(f + 2 + cells.size(), MouseButton::Left);
        // The key covers the press, the painting frames and the release, so no cell of the stroke
        // is painted without it.
        if (hold) run_.Script().Hold(hold, f + 1, f + 2 + cells.size());
        if (!run_.RunTo(f + 3 + cells.size())) return ::testing::AssertionFailure() << "the program ended";
        return ::testing::AssertionSuccess();
    }

    // A right-button drag from window cell a to window cell b; `between`
    // runs after the press frame (to scroll the view), `hold` is held from
    // the press to the release.
    ::testing::AssertionResult RightDrag(Pt a, Pt b, const std::function<void()>& between = {}, int hold = 0) {
        // One second is well over the 400 ms of a double click, so this press cannot pair with the
        // right press of an earlier drag and open a page.
        edittest::AdvanceClock(run_, 1000);
        const uint64_t f = edittest::MoveMouse(run_, a.x, a.y);
        run_.Script().MouseDown(f + 1, MouseButton::Right);
        // The first half is run before the second is scripted, because `between` changes the
        // editor's state directly instead of through the input script.
        if (!run_.RunTo(f + 1)) return ::testing::AssertionFailure() << "the program ended";
        if (between) between();
        // Frames may have passed since f, so the next free frame is asked for again rather than
        // worked out from f.
        const uint64_t g = edittest::MoveMouse(run_, b.x, b.y);
        run_.Script().MouseUp(g + 1, MouseButton::Right);
        // The span can be scripted only here, since its end depends on g.
        if (hold) run_.Script().Hold(hold, f + 1, g + 1);
        if (!run_.RunTo(g + 2)) return ::testing::AssertionFailure() << "the program ended";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult ToMenuAndMap(int kind) {
        // Whether the key really led back to the main menu is checked by EnterMap, which fails in
        // any other state.
        if (auto r = playtest::Press(run_, 'X'); !r) return r;
        return edittest::EnterMap(run_, kind);
    }

    // Declared before run_, so it is created first and destroyed last: the folder outlives the
    // program that uses it.
    GameFolder dir_;
    ShellRun run_;
};

// ---- painting, filling, undo and the player start -------------------------

TEST_F(EditMapTest, ASessionPaintsFillsUndoesAndKeepsOneStart) {
    ASSERT_TRUE(edittest::StartEditor(run_));
    ASSERT_EQ(g_StageHeader.m_nWidth, 32);
    ASSERT_EQ(g_StageHeader.m_nHeight, 15);
    ASSERT_EQ(Cell(1, 13).m_Chara.m_nKind, 1) << "the new stage's start";
    // The model starts as a copy of the map the editor received. Each expected change is then made
    // to it by hand, and MapIs compares the whole map, so a stray write elsewhere fails as well.
    std::vector<StageCell> model = g_StageCells;
    ASSERT_TRUE(edittest::EnterMap(run_, EDITSTATE_BLOCKS));
    EditScene& ed = edittest::Editor();

    // Pen 5 becomes the brush.
    ASSERT_TRUE(Click(PenPt(5)));
    EXPECT_EQ(g_EditWork.nBrushPen, 5);
    EXPECT_EQ(g_EditWork.BrushBlock[0].m_nBlockNo, g_PartsTable[5].m_Block.m_nBlockNo);

    // A click shorter than a frame of holding paints nothing but takes the snapshot.
    ASSERT_TRUE(Click(CellPt(15, 3)));
    EXPECT_TRUE(MapIs(model));
    EXPECT_EQ(ed.m_nUndoKind, 1);

    // Three block strokes, the first over the start, enclose the area
    // of rows 11-13 and columns 1-11.
    std::vector<std::pair<int, int>> a, b, c;
    // Stroke a lies on the area's floor, b closes the top at row 10 and c the right side at column
    // 12. Column 0 and row 14 are not painted: the new stage's own blocks there have to stop the
    // fill.
    for (int x = 1; x <= 3; ++x) a.push_back({x, 13});
    for (int x = 1; x <= 12; ++x) b.push_back({x, 10});
    for (int y = 11; y <= 13; ++y) c.push_back({12, y});
    for (const auto* s : {&a, &b, &c}) {
        ASSERT_TRUE(Stroke(*s));
        for (auto [x, y] : *s) Cell(model, x, y).m_Block = g_PartsTable[5].m_Block;
    }
    EXPECT_TRUE(MapIs(model));
    EXPECT_EQ(Cell(1, 13).m_Chara.m_nKind, 1) << "a block stroke never moves the start";
    // Kept for the undo, which has to bring back exactly this map.
    const std::vector<StageCell> beforeFill = model;

    // Fill the area with pen 7.
    ASSERT_TRUE(Click(kFillButton));
    ASSERT_EQ(ed.m_nTool, EDITTOOL_FILL);
    ASSERT_TRUE(Click(PenPt(7)));
    ASSERT_TRUE(Click(CellPt(5, 12)));
    // The area has 3 x 11 = 33 cells; the three that stroke a painted with pen 5 differ from the
    // clicked cell, so 30 are filled.
    for (int y = 11; y <= 13; ++y)
        for (int x = 1; x <= 11; ++x)
            if (!(y == 13 && x <= 3)) Cell(model, x, y).m_Block = g_PartsTable[7].m_Block;
    EXPECT_TRUE(MapIs(model));
    const std::vector<StageCell> afterFill = model;

    // Undo right after the fill gives the map before it; a second undo is refused.
    g_sounds.clear();
    ASSERT_TRUE(Click(kUndoButton));
    EXPECT_TRUE(MapIs(beforeFill));
    // The snapshot is used up by one undo, which is why the next click on the button gives the
    // error sound and leaves the map alone.
    EXPECT_EQ(ed.m_nUndoKind, 0);
    EXPECT_EQ(Count(SOUND_ERROR), 0);
    ASSERT_TRUE(Click(kUndoButton));
    EXPECT_EQ(Count(SOUND_ERROR), 1);
    EXPECT_TRUE(MapIs(beforeFill));

    // Filling again gives the same map.
    ASSERT_TRUE(Click(CellPt(5, 12)));
    // Neither the fill tool nor pen 7 was chosen again, so this also shows that undo leaves both
    // selected.
    EXPECT_TRUE(MapIs(afterFill));

    // Characters: pen 2 placed, then pen 1 moves the start.
    ASSERT_TRUE(ToMenuAndMap(EDITSTATE_CHARAS));
    ASSERT_TRUE(Click(PenPt(2)));
    // Only this one cell may change, although the fill tool was in use before the trip through the
    // menu.
    ASSERT_TRUE(Stroke({{6, 5}}));
    Cell(model, 6, 5).m_Chara = PenChara(2);
    EXPECT_TRUE(MapIs(model));
    ASSERT_TRUE(Click(PenPt(1)));
    ASSERT_TRUE(Stroke({{8, 6}}));
    Cell(model, 8, 6).m_Chara = PenChara(1);
    // The old start turns into an emptied start rather than a cleared cell, so the model needs
    // this second change.
    Cell(model, 1, 13).m_Chara = EmptiedStart();
    EXPECT_TRUE(MapIs(model));
    EXPECT_EQ(StartCount(), 1);
}

TEST_F(EditMapTest, PutCharaKeepsExactlyOneStart) {
    ASSERT_TRUE(edittest::StartEditor(run_));
    ASSERT_TRUE(edittest::EnterMap(run_, EDITSTATE_CHARAS));
    EditScene& ed = edittest::Editor();
    const int w = g_StageHeader.m_nWidth;

    // Cells are given as indexes into g_StageCells. With w = 32, 5 * w + 5 is 165, cell (5, 5).
    struct Case {
        const char* what;
        bool full;       // every cell holds a character
        int start;       // cell of the start before
        int target;      // cell written
        int src;         // pen put there
        int startAfter;  // cell of the start after
    };
    // The third case expects index 3 because the loop below puts characters into cells 0 to 2. In
    // the last case cell 0 takes the new character itself, so the start has to move on to cell 1.
    const Case cases[] = {
        {"a second start empties the first", false, 13 * w + 1, 5 * w + 5, 1, 5 * w + 5},
        {"a start onto the start stays one", false, 13 * w + 1, 13 * w + 1, 1, 13 * w + 1},
        {"an overwritten start goes to the first empty cell", false, 13 * w + 1, 13 * w + 1, 2, 3},
        {"no empty cell: the start goes to cell 0", true, 4 * w + 4, 4 * w + 4, 2, 0},
        {"no empty cell and the target is cell 0: cell 1", true, 0, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the characters of the whole map, so a case does not depend on what the one
        // before it left.
        for (size_t i = 0; i < g_StageCells.size(); ++i) {
            ClearChara(g_StageCells[i].m_Chara);
            // Cells 0-2 hold characters; with `full` every cell does.
            if (c.full || i < 3) g_StageCells[i].m_Chara = PenChara(3);
        }
        // Comes after the loop, which would otherwise overwrite the start with pen 3.
        g_StageCells[c.start].m_Chara = PenChara(1);
        // Called directly, without mouse input. The index is split back into a position: 417 gives
        // column 1 and row 13.
        ed.PutChara(c.target % w, c.target / w, PenChara(c.src));
        EXPECT_EQ(StartCount(), 1);
        EXPECT_EQ(g_StageCells[c.startAfter].m_Chara.m_nKind, 1);
        const CharaDef placed = PenChara(c.src), emptied = EmptiedStart();
        // When both are the same cell, a start was put there, and the checks above already cover
        // it by its kind.
        if (c.target != c.startAfter) {
            EXPECT_EQ(0, std::memcmp(&g_StageCells[c.target].m_Chara, &placed, sizeof(CharaDef)));
        }
        // Applies to the first case alone: a start put onto another cell must leave the old one
        // emptied.
        if (c.src == 1 && c.start != c.target) {
            EXPECT_EQ(0, std::memcmp(&g_StageCells[c.start].m_Chara, &emptied, sizeof(CharaDef)));
        }
    }
}

TEST_F(EditMapTest, TheBrushPaintsTheLayersOfTheKeysHeld) {
    ASSERT_TRUE(edittest::StartEditor(run_));
    // A reference into the live map. The strokes below paint row 4, so they leave this cell as it
    // is and the cases can take their expected layers from it.
    StageCell& src = Cell(18, 2);
    src.m_Block = g_PartsTable[9].m_Block;
    src.m_Chara = PenChara(4);
    src.m_Item = g_PartsTable[6].m_Item;
    // The length counts the terminating zero: five letters and one more.
    SetItemText(src.m_Item, "hello", 6);
    ASSERT_TRUE(edittest::EnterMap(run_, EDITSTATE_BLOCKS));
    // Ctrl takes all three layers of the cell into the brush.
    ASSERT_TRUE(RightDrag(CellPt(18, 2), CellPt(18, 2), {}, VK_CONTROL));
    // Makes sure that the item layer reached the brush; without it the Shift and Ctrl cases would
    // compare the wrong thing.
    ASSERT_EQ(g_EditWork.BrushItem[0].m_nItemNo, src.m_Item.m_nItemNo);

    struct Case {
        const char* what;
        int key, x;
        bool block, chara, item;
    };
    // Each case paints a column of its own, so it starts from a cell that the earlier ones did not
    // touch.
    const Case cases[] = {
        {"no key: the edit kind's layer", 0, 3, true, false, false},
        {"Shift: character and item", VK_SHIFT, 5, false, true, true},
        {"Ctrl: all three", VK_CONTROL, 7, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken again for each case, because the stroke before it has changed the map.
        std::vector<StageCell> model = g_StageCells;
        StageCell& m = Cell(model, c.x, 4);
        if (c.block) m.m_Block = src.m_Block;
        if (c.chara) m.m_Chara = src.m_Chara;
        if (c.item) m.m_Item = src.m_Item;
        ASSERT_TRUE(Stroke({{c.x, 4}}, c.key));
        EXPECT_TRUE(MapIs(model));
    }
    // SameCell compares the text's contents and would accept a shared buffer, so the pointers are
    // compared here. Cell (5, 4) is the one the Shift case painted.
    EXPECT_NE(Cell(5, 4).m_Item.m_Text.Get(), g_EditWork.BrushItem[0].m_Text.Get()) << "the cell owns its text";
}

// ---- the fill's order and depth limit ------------------------------------

// The fill as the recursion it describes: left, right, up, down, each a
// level deeper; a visit at depth 5000 fills nothing.
struct RefFill {
    int w, h, bw, bh;
    // A reference: Visit writes its result straight into the caller's vector.
    std::vector<BlockDef>& map;
    const BlockDef* brush;
    // Held by value, because the first visit overwrites the cell it was taken from and later
    // visits still compare with it.
    BlockDef start;
    std::vector<char> marked;

    void Visit(int x, int y, int bx, int by, int depth) {
        const size_t i = static_cast<size_t>(y) * w + x;
        // The mark is needed besides the comparison: a brush block equal to the start block would
        // leave a filled cell looking unfilled. Depths 0 to 4999 fill.
        if (marked[i] || std::memcmp(&map[i], &start, sizeof(BlockDef)) != 0 || depth >= 5000) return;
        // Brush rows are 20 cells apart whatever the brush's width, so brush cell (1, 1) is index
        // 21.
        map[i] = brush[by * 20 + bx];
        marked[i] = 1;
        // The brush position moves along with the map position and wraps at its edges: with bw =
        // 2, going left from bx 0 gives 1. The order of the four calls matters, since a cell
        // reached first on a deep path stays marked and is not visited again from a shorter one.
        if (x > 0) Visit(x - 1, y, bx - 1 < 0 ? bw - 1 : bx - 1, by, depth + 1);
        if (x + 1 < w) Visit(x + 1, y, bx + 1 == bw ? 0 : bx + 1, by, depth + 1);
        if (y > 0) Visit(x, y - 1, bx, by - 1 < 0 ? bh - 1 : by - 1, depth + 1);
        if (y + 1 < h) Visit(x, y + 1, bx, by + 1 == bh ? 0 : by + 1, depth + 1);
    }
};

TEST_F(EditMapTest, AFillFromTheCornerOfALargeStageStopsAtTheDepthLimit) {
    ASSERT_TRUE(edittest::StartEditor(run_));
    ASSERT_EQ(SetStageWidthWith(&g_StageHeader, &g_StageCells, 128, &g_StageCellsUndo, g_PartsTable), 1);
    ASSERT_EQ(SetStageHeight(&g_StageHeader, &g_StageCells, 64, &g_StageCellsUndo), 1);
    const int w = 128, h = 64;
    // Gives the stage one uniform block, so that apart from the pattern only the depth limit can
    // hold the fill back.
    for (StageCell& c : g_StageCells) ClearBlock(c.m_Block);
    // A 2 x 2 pattern of pens 3-6 in the middle, taken into the brush by a drag.
    Cell(60, 30).m_Block = g_PartsTable[3].m_Block;
    Cell(61, 30).m_Block = g_PartsTable[4].m_Block;
    Cell(60, 31).m_Block = g_PartsTable[5].m_Block;
    Cell(61, 31).m_Block = g_PartsTable[6].m_Block;
    EditScene& ed = edittest::Editor();
    // With this view, stage cell (60, 30) is window cell (10, 5) and (61, 31) is (11, 6), the two
    // ends of the drag below.
    ed.m_nViewX = 50;
    ed.m_nViewY = 25;
    ASSERT_TRUE(edittest::EnterMap(run_, EDITSTATE_BLOCKS));
    ASSERT_TRUE(RightDrag(CellPt(10, 5), CellPt(11, 6)));
    ASSERT_EQ(g_EditWork.nBrushW, 2);
    ASSERT_EQ(g_EditWork.nBrushH, 2);
    ASSERT_EQ(g_EditWork.BrushBlock[20 + 1].m_nBlockNo, g_PartsTable[6].m_Block.m_nBlockNo);

    // Copied before the editor fills, so the reference starts from the same blocks.
    std::vector<BlockDef> expect;
    for (const StageCell& c : g_StageCells) expect.push_back(c.m_Block);
    RefFill ref{w, h, 2, 2, expect, g_EditWork.BrushBlock, expect[0], std::vector<char>(expect.size(), 0)};
    ref.Visit(0, 0, 0, 0, 0);
    int filled = 0;
    for (char m : ref.marked) filled += m;
    EXPECT_GT(filled, 5000);
    // The stage has 128 * 64 = 8192 cells. The four pattern cells differ from the start block, so
    // a fill without a limit would reach 8188.
    EXPECT_LT(filled, w * h - 4) << "the limit leaves part of the stage unfilled";

    // The click below names a window cell; the view has to be at the corner for it to hit stage
    // cell (0, 0).
    ed.m_nViewX = ed.m_nViewY = 0;
    ASSERT_TRUE(Click(kFillButton));
    ASSERT_TRUE(Click(CellPt(0, 0)));
    int got = 0, wrong = 0;
    for (size_t i = 0; i < expect.size(); ++i) {
        got += std::memcmp(&g_StageCells[i].m_Block, &ref.start, sizeof(BlockDef)) != 0;
        wrong += std::memcmp(&g_StageCells[i].m_Block, &expect[i], sizeof(BlockDef)) != 0;
    }
    // got counts the cells that differ from the empty block, which includes the four pattern cells
    // the fill never entered.
    EXPECT_EQ(got, filled + 4);
    EXPECT_EQ(wrong, 0);
    // The pointer must be null again once the fill is over.
    EXPECT_EQ(ed.m_pFillVisited, nullptr);
}

// ---- range copies into the brush ------------------------------------------

TEST_F(EditMapTest, RangeCopiesTakeTwentyColumnsEndingOrStartingAtTheAnchor) {
    ASSERT_TRUE(edittest::StartEditor(run_));
    const int w = g_StageHeader.m_nWidth;
    ASSERT_EQ(w, 32);
    // Every cell's parts tell its position.
    for (int y = 0; y < g_StageHeader.m_nHeight; ++y)
        for (int x = 0; x < w; ++x) {
            // Numbers run from 1 to 50, so they fit into int8_t and stay apart from 0, which below
            // means a layer not taken. The layers use different steps, so a copy shifted by a
            // column or a row shows up: cell (5, 3) gets block 15, graphic 39 and item 31.
            StageCell& c = Cell(x, y);
            c.m_Block.m_nBlockNo = static_cast<int8_t>(1 + (x + 3 * y) % 50);
            c.m_Chara = PenChara(2);
            c.m_Chara.m_nGraphic = static_cast<int8_t>(1 + (7 * x + y) % 50);
            c.m_Item.m_nItemNo = static_cast<int8_t>(1 + (3 * x + 5 * y) % 50);
            const std::string text = "cell " + std::to_string(x) + "," + std::to_string(y);
            SetItemText(c.m_Item, text.c_str(), static_cast<int>(text.size()) + 1);
        }
    ASSERT_TRUE(edittest::EnterMap(run_, EDITSTATE_BLOCKS));
    EditScene& ed = edittest::Editor();

    struct Case {
        const char* what;
        int anchorCol, cursorCol; // stage columns; rows 3 to 5
        int firstCol;
        int key;                  // held through the drag
        bool block, chara, item;  // layers taken
    };
    // The drags span columns 5 to 30, which is 26, but the brush holds 20. Leftwards the anchor is
    // the last column taken, 30 - 19 = 11; rightwards it is the first, so columns 5 to 24 are
    // taken.
    const Case cases[] = {
        {"right to left", 30, 5, 11, 0, true, false, false},
        {"left to right", 5, 30, 5, 0, true, false, false},
        {"right to left with Shift", 30, 5, 11, VK_SHIFT, false, true, true},
        {"left to right with Ctrl", 5, 30, 5, VK_CONTROL, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the brush, so a layer left from the case before cannot pass for one taken now.
        ResetEditWork();
        // The anchor's view, then the cursor's view while the button is held.
        const int viewA = c.anchorCol > 19 ? 12 : 0, viewC = c.cursorCol > 19 ? 12 : 0;
        // Columns 5 and 30 do not fit into one window of 20, so the view has to change while the
        // button is held. At view 12, the furthest for a width of 32, column 30 is window column
        // 18.
        ed.m_nViewX = viewA;
        ASSERT_TRUE(RightDrag(CellPt(c.anchorCol - viewA, 3), CellPt(c.cursorCol - viewC, 5),
                              [&] { ed.m_nViewX = viewC; }, c.key));
        EXPECT_EQ(g_EditWork.nFrameKind, FRAMEKIND_BRUSH);
        ASSERT_EQ(g_EditWork.nBrushW, 20);
        ASSERT_EQ(g_EditWork.nBrushH, 3);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 20; ++j) {
                const StageCell& src = Cell(c.firstCol + j, 3 + i);
                const int b = 20 * i + j;
                EXPECT_EQ(g_EditWork.BrushBlock[b].m_nBlockNo, c.block ? src.m_Block.m_nBlockNo : 0) << j << "," << i;
                EXPECT_EQ(g_EditWork.BrushChara[b].m_nGraphic, c.chara ? src.m_Chara.m_nGraphic : 0) << j << "," << i;
                EXPECT_EQ(g_EditWork.BrushItem[b].m_nItemNo, c.item ? src.m_Item.m_nItemNo : 0) << j << "," << i;
                // The brush must own its texts, so the pointers have to differ while the contents
                // agree.
                if (c.item) {
                    ASSERT_NE(g_EditWork.BrushItem[b].m_Text.Get(), nullptr);
                    EXPECT_NE(g_EditWork.BrushItem[b].m_Text.Get(), src.m_Item.m_Text.Get()) << "its own copy";
                    EXPECT_STREQ(g_EditWork.BrushItem[b].m_Text.Get(), src.m_Item.m_Text.Get());
                }
            }
    }

    // After the Ctrl copy a palette pick replaces only the block of cell 0.
    const CharaDef chara = g_EditWork.BrushChara[0];
    ASSERT_TRUE(Click(PenPt(9)));
    EXPECT_EQ(g_EditWork.nBrushW, 1);
    EXPECT_EQ(g_EditWork.nBrushH, 1);
    EXPECT_EQ(g_EditWork.nBrushPen, 9);
    EXPECT_EQ(0, std::memcmp(&g_EditWork.BrushBlock[0], &g_PartsTable[9].m_Block, sizeof(BlockDef)));
    EXPECT_EQ(0, std::memcmp(&g_EditWork.BrushChara[0], &chara, sizeof(CharaDef)));
    // The last case began at column 5 and row 3, so brush cell 0 still holds that cell's item.
    EXPECT_EQ(g_EditWork.BrushItem[0].m_nItemNo, Cell(5, 3).m_Item.m_nItemNo);
}

// ---- double clicks, pen pages and the switch bar ----------------------------

TEST_F(EditMapTest, TwoRightPressesOpenTheCellsPageWhenAtMost400msApart) {
    ASSERT_TRUE(edittest::StartEditor(run_));
    ASSERT_TRUE(edittest::EnterMap(run_, EDITSTATE_CHARAS));
    EditScene& ed = edittest::Editor();
    host::headless::HeadlessHost* host = &run_.Host();
    // The test fills in the mouse state itself and calls MouseEdit directly. Frames of the program
    // loop would not allow a gap exact to the millisecond.
    MouseState& m = g_EditWork.Mouse;
    const Pt p = CellPt(1, 13); // the start
    // The loop below runs no program frame, so the cursor's cell is set here to match the mouse
    // point.
    g_Cursor.nX = 1;
    g_Cursor.nY = 13;

    // The two sides of the limit: 400 ms still counts as a double click, 401 ms does not.
    for (uint32_t gap : {400u, 401u}) {
        SCOPED_TRACE(gap);
        // Five seconds on, so the first press of the second round cannot pair with the last one of
        // the first.
        const uint64_t t0 = host->NowMs() + 5000;
        // Each call starts from an empty MouseState, so a flag that is not passed is zero and
        // nothing carries over from the call before.
        auto press = [&](uint64_t t, int right, int push, int release, int leftRelease = 0) {
            host->SetClock(t);
            m = MouseState{};
            m.pt.x = p.x;
            m.pt.y = p.y;
            m.bRight = right;
            m.bRightPush = push;
            m.bRightRelease = release;
            m.bLeftRelease = leftRelease;
            ed.MouseEdit();
        };
        press(t0, 1, 1, 0);
        EXPECT_EQ(ed.m_bPageByDblClick, 0) << "the first press";
        EXPECT_EQ(g_EditWork.nFrameKind, FRAMEKIND_RANGE);
        press(t0 + 100, 0, 0, 1);
        g_sounds.clear();
        press(t0 + gap, 1, 1, 0);
        if (gap <= 400) {
            EXPECT_EQ(ed.m_bPageByDblClick, 1);
            EXPECT_EQ(ed.m_nPageMode, PAGEMODE_CELL);
            // The page points at the map's own cell, not at a copy.
            EXPECT_EQ(ed.m_pPageChara, &Cell(1, 13).m_Chara);
            EXPECT_EQ(g_EditWork.nAnchorX, 1);
            EXPECT_EQ(g_EditWork.nAnchorY, 13);
            EXPECT_EQ(Count(SOUND_DECIDE), 1);
            // A left release over the stage closes the page.
            press(t0 + gap + 50, 0, 0, 0, 1);
            EXPECT_EQ(ed.m_bPageByDblClick, 0);
            EXPECT_EQ(ed.m_nPageMode, PAGEMODE_PALETTE);
            EXPECT_EQ(ed.m_pPageChara, nullptr);
            EXPECT_EQ(g_EditWork.nAnchorX, -1);
        } else {
            EXPECT_EQ(ed.m_bPageByDblClick, 0);
            EXPECT_EQ(ed.m_nPageMode, PAGEMODE_PALETTE);
            EXPECT_EQ(Count(SOUND_INVISIBLE), 1) << "a new anchor instead";
            EXPECT_EQ(g_EditWork.nFrameKind, FRAMEKIND_RANGE);
            // Releases the button, so the range begun by the second press does not stay open.
            press(t0 + gap + 100, 0, 0, 1);
        }
    }
}

TEST_F(EditMapTest, APensPageClosesOnAClickOutsideItsButtons) {
    ASSERT_TRUE(edittest::StartEditor(run_));
    ASSERT_TRUE(edittest::EnterMap(run_, EDITSTATE_BLOCKS));
    EditScene& ed = edittest::Editor();

    g_sounds.clear();
    ASSERT_TRUE(Click(PenPt(0), MouseButton::Right));
    EXPECT_EQ(Count(SOUND_ERROR), 1) << "pen 0 has no page";
    EXPECT_EQ(ed.m_nPageMode, PAGEMODE_PALETTE);

    ASSERT_TRUE(Click(PenPt(3), MouseButton::Right));
    EXPECT_EQ(ed.m_nPageMode, PAGEMODE_PEN);
    EXPECT_EQ(ed.m_nPen, 3);
    // The page works on the entries of the parts table themselves.
    EXPECT_EQ(ed.m_pPageBlock, &g_PartsTable[3].m_Block);
    EXPECT_EQ(ed.m_pPageItem, &g_PartsTable[3].m_Item);

    // The palette does not react; the click closes the page.
    const int pen = g_EditWork.nBrushPen;
    ASSERT_TRUE(Click(PenPt(4)));
    EXPECT_EQ(g_EditWork.nBrushPen, pen);
    EXPECT_EQ(ed.m_nPageMode, PAGEMODE_PALETTE);
    EXPECT_EQ(ed.m_pPageBlock, nullptr);
    EXPECT_EQ(ed.m_pPageChara, nullptr);
    EXPECT_EQ(ed.m_pPageItem, nullptr);

    // The switch bar: square 1 is bit 1.
    const uint32_t before = g_StageHeader.m_dwSwitch;
    ASSERT_TRUE(Click({40, 30}));
    // XOR with 2 flips bit 1 and requires the other bits to be unchanged, whatever the switches
    // were before.
    EXPECT_EQ(g_StageHeader.m_dwSwitch, before ^ 2u);
}

// ---- the arrow keys ----------------------------------------------------------

TEST_F(EditMapTest, ArrowKeysScrollByOneAndWithCtrlByAWindow) {
    ASSERT_TRUE(edittest::StartEditor(run_));
    // At 64 columns the view can go as far as 64 - 20 = 44. The height stays at 15, which leaves
    // no room to scroll down.
    ASSERT_EQ(SetStageWidthWith(&g_StageHeader, &g_StageCells, 64, &g_StageCellsUndo, g_PartsTable), 1);
    ASSERT_TRUE(edittest::EnterMap(run_, EDITSTATE_BLOCKS));
    EditScene& ed = edittest::Editor();

    // Taps a key (with Ctrl held over it when asked); the view afterwards.
    auto tap = [&](int vk, bool ctrl) {
        // Cleared for each tap, so that the count below means exactly one sound per key press.
        g_sounds.clear();
        const uint64_t f = run_.Tap(vk);
        // Ctrl is held for the tap's own frame alone, so it does not reach the next tap.
        if (ctrl) run_.Script().Hold(VK_CONTROL, f, f);
        EXPECT_TRUE(run_.RunTo(f + 1));
        EXPECT_EQ(Count(SOUND_CURSOR), 1);
        return std::pair{ed.m_nViewX, ed.m_nViewY};
    };
    using V = std::pair<int, int>;
    // The steps build on one another: each starts from the view the one before it left.
    EXPECT_EQ(tap(VK_RIGHT, false), V(1, 0));
    EXPECT_EQ(tap(VK_LEFT, false), V(0, 0));
    EXPECT_EQ(tap(VK_LEFT, false), V(0, 0)) << "the sound even when the view stays";
    EXPECT_EQ(tap(VK_RIGHT, true), V(20, 0));
    EXPECT_EQ(tap(VK_RIGHT, true), V(40, 0));
    // 40 + 20 would be 60, so the view stops at 44.
    EXPECT_EQ(tap(VK_RIGHT, true), V(44, 0)) << "never past width - 20";
    EXPECT_EQ(tap(VK_RIGHT, false), V(44, 0)) << "the view's end";
    EXPECT_EQ(tap(VK_DOWN, true), V(44, 0));
    EXPECT_EQ(tap(VK_DOWN, false), V(44, 0));
    // A full window back from the end: 44 - 20 = 24.
    EXPECT_EQ(tap(VK_LEFT, true), V(24, 0));
}

} // namespace
