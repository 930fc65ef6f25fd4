// The editor's screen drawing, probed pixel by pixel. The game folder copy
// holds small coded sheets in place of the real ones: every 16-pixel cell
// (10 pixels in the small font) has its own colour, saying which sheet and
// which cell it came from, so a probe tells exactly what was copied where.
// The routines are called on the back buffer of a running editor, or seen
// in the frames the real loop presents. A last test paints a stage with the
// real sheets and keeps the map screen as a PNG under the capture folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "host/video/bmp.h"
#include "platform/gfx/screen.h"
#include "stage/sjis.h"
#include "tests/edit/coded_sheets.h"
#include "tests/edit/edit_fixture.h"

namespace {

using namespace edittest;

// Palette colours of the fills and frames.
constexpr uint32_t kBlack = 0x000000;   // 16
// The number behind each colour is the palette index the tests pass to the drawing calls: DDClear
// with 16 gives kBlack, DrawSelection with 39 gives kCenter, and DrawFlagCursor with 64 gives
// kCursor.
constexpr uint32_t kFrame = 0xE8ECFF;   // 31
constexpr uint32_t kCenter = 0xFFF8AA;  // 39
constexpr uint32_t kCursor = 0xFF786E;  // 64
constexpr uint32_t kPreview = 0x28A03C; // 76
constexpr uint32_t kPanel = 0x333A53;   // 114

// The top byte is cleared so that pixels compare equal to the values of Coded, which leave it 0.
// If the read fails the test is marked failed and goes on with whatever the vector holds.
std::vector<uint32_t> BackBuffer() {
    std::vector<uint32_t> out;
    EXPECT_TRUE(DDReadBackBufferXrgb(out));
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
}

// Uses the stage's current width. The whole index is checked by at(), but an x beyond the width
// lands in the next row without an error: x 32, y 0 of a 32-wide stage is cell (0, 1).
StageCell& Cell(int x, int y) { return g_StageCells.at(static_cast<size_t>(y) * g_StageHeader.m_nWidth + x); }

// A running editor on its main menu over a new 32 x 15 stage, DirectDraw
// in a window at 32 bits, with the coded sheets.
class EditDrawBase : public ::testing::Test {
protected:
    // 0 DirectDraw, 1 Direct3D.
    virtual int BackEnd() const { return 0; }
    // The coded sheets must be in the folder before StartEditor, so that the program finds them in
    // place of the real pictures when it loads its surfaces.
    void SetUp() override {
        dir_.SetIni(BackEnd(), 1, 0, 2);
        WriteCodedSheets(dir_);
        ASSERT_TRUE(edittest::StartEditor(run_));
        // The tests' cell positions rest on this size: rows 0-14 fill the map window exactly, and
        // columns 0-19 are in view while the view is at 0.
        ASSERT_EQ(g_StageHeader.m_nWidth, 32);
        ASSERT_EQ(g_StageHeader.m_nHeight, 15);
        ASSERT_EQ(g_PartsTable.size(), static_cast<size_t>(STAGE_PENS));
        // At 32 bits the coded colours come back unchanged. A 16-bit mode would drop low bits, and
        // with them the cell numbers.
        ASSERT_EQ(g_nDDBpp, 32);
        // An empty map: no walls, no start.
        for (StageCell& c : g_StageCells) ClearCell(c);
    }
    EditScene& Ed() { return edittest::Editor(); }
    SD* BB() { return &g_sdBackBuffer; }
    // The colour of every pixel of a rectangle, or "mixed".
    static std::string Uniform(const std::vector<uint32_t>& s, int x, int y, int w, int h) {
        // Compares the whole rectangle with its top left pixel and answers with text, so a failed
        // check prints either the colour found or "mixed". The rectangle must stay within the 640
        // columns, since x past the edge would read from the next row.
        const uint32_t c = s.at(static_cast<size_t>(y) * 640 + x);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (s.at(static_cast<size_t>(y + j) * 640 + x + i) != c) return "mixed";
        char b[16];
        std::snprintf(b, sizeof b, "%06X", c);
        return b;
    }
    // Must use the same format as Uniform, because the tests compare the two strings.
    static std::string Hex(uint32_t c) {
        char b[16];
        std::snprintf(b, sizeof b, "%06X", c);
        return b;
    }
    static uint32_t At(const std::vector<uint32_t>& s, int x, int y) { return s.at(static_cast<size_t>(y) * 640 + x); }

    // Declared before run_, so it is destroyed after it and the folder outlasts the program that
    // uses it.
    GameFolder dir_;
    ShellRun run_;
};

// Both back ends.
class EditDraw : public EditDrawBase, public ::testing::WithParamInterface<int> {
protected:
    // Called from SetUp, where the virtual call picks the back end before the program starts.
    int BackEnd() const override { return GetParam(); }
};

// The blink counter lives for the whole program, so this test is kept
// first in the file (a plain fixture's tests run before the parameterised
// ones): no test before it may have drawn the hint.
class EditDrawHint : public EditDrawBase {};

// The test calls the routine directly 400 times and notes the calls that left pixels in the hint's
// line. The phase is part of the check, so one earlier call anywhere in the program would shift
// every number by one.
TEST_F(EditDrawHint, MouseHintFirstShowsAtTheSixtyFirstCallThenEvery120) {
    std::vector<int> shown;
    for (int call = 1; call <= 400; ++call) {
        // Cleared before each call, as a hint left from the previous one would be counted again.
        DDClear(BB(), 16);
        Ed().DrawMouseHint(BB());
        const auto s = BackBuffer();
        // Looks for any pixel that is not black in the 90 x 10 area at (544, 35) and stops at the
        // first one.
        bool drawn = false;
        for (int y = 35; y < 45 && !drawn; ++y)
            for (int x = 544; x < 634 && !drawn; ++x) drawn = At(s, x, y) != kBlack;
        if (drawn) shown.push_back(call);
        // Nothing outside its line.
        ASSERT_EQ(At(s, 543, 40), kBlack);
        ASSERT_EQ(At(s, 550, 45), kBlack);
    }
    // front() below must not be called on an empty vector.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 61);
    // Shown on calls 61-121, 181-241, 301-361: 61 shown, 59 hidden.
    std::vector<int> want;
    for (int start = 61; start <= 400; start += 120)
        for (int c = start; c <= start + 60 && c <= 400; ++c) want.push_back(c);
    EXPECT_EQ(shown, want);
}

TEST_P(EditDraw, MapMarksByFacingLifeAndSolid) {
    // cellX and cellY are the coded cell expected on the screen. Graphic 14 is 13 + 1, so second
    // sheet and row 1, whose 32-pixel row starts at cell row 2; solid marks use the lower half,
    // cell row 3. Right-facing marks come from the mirrored sheet: Mirrored(528) = 512 + 31 - 16 =
    // 527, cell column 32, while Mirrored(512) = 543 is column 33.
    struct Case {
        const char* name;
        int graphic, facing, life, solid;
        int sheetId;  // 0: nothing drawn
        int cellX, cellY;
    };
    // Graphic 14: second sheet pair, row 1; graphic 40: fourth pair, row 1.
    const Case cases[] = {
        {"left", 14, 0, 10, 0, kChara2, 512 / 16, 2},
        {"left invulnerable", 14, 0, 255, 0, kChara2, 528 / 16, 2},
        {"right", 14, 1, 10, 0, kChara2, Mirrored(528) / 16, 2},
        {"right invulnerable", 14, 1, 255, 0, kChara2, Mirrored(512) / 16, 2},
        {"solid", 40, 0, 10, 1, kChara4, 512 / 16, 3},
        {"solid right", 1, 1, 10, 1, kChara1, Mirrored(528) / 16, 3},
        {"facing 2", 14, 2, 10, 0, 0, 0, 0},
        {"graphic 52", 52, 0, 10, 0, 0, 0, 0},
        {"graphic -3", -3, 0, 10, 0, 0, 0, 0},
        {"solid 3", 14, 0, 10, 3, 0, 0, 0},
    };
    const int n = static_cast<int>(std::size(cases));
    // The characters stand on every second column, 0 to 18. All ten are then inside the 20 visible
    // columns, each with an empty cell to its right.
    for (int i = 0; i < n; ++i) {
        CharaDef& c = Cell(2 * i, 3).m_Chara;
        c.m_nKind = 2;
        c.m_nGraphic = static_cast<int8_t>(cases[i].graphic);
        c.m_nFacing = static_cast<int8_t>(cases[i].facing);
        // Life goes through an unsigned byte, because the value 255 of the invulnerable cases does
        // not fit a signed one.
        c.m_nLife = static_cast<uint8_t>(cases[i].life);
        c.m_bSolid = static_cast<int8_t>(cases[i].solid);
    }
    // The main menu draws the layers under its window every frame.
    ASSERT_TRUE(run_.RunFrames(2));
    // Taken from a presented frame, so this also covers the path through the real loop and not
    // just a direct call.
    std::vector<uint32_t> s = run_.Picture();
    for (uint32_t& p : s) p &= 0xFFFFFF;
    for (int i = 0; i < n; ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.name);
        // Column 2 * i starts at 32 + 16 * 2 * i, and row 3 at 112 + 16 * 3 = 160.
        const int x = 32 + 32 * i, y = 112 + 48;
        if (k.sheetId) {
            EXPECT_EQ(Uniform(s, x, y, 16, 16), Hex(Coded(k.sheetId, k.cellX, k.cellY)));
        } else {
            // The background is drawn at half size, so one 16-pixel map cell shows four coded
            // cells of it. It has no single colour to compare, and the sheet number is checked
            // pixel by pixel instead.
            for (int j = 0; j < 16; ++j)
                for (int m = 0; m < 16; ++m) ASSERT_EQ(SheetOf(At(s, x + m, y + j)), kBack) << m << "," << j;
        }
        // The neighbouring cells show the background.
        EXPECT_EQ(SheetOf(At(s, x + 16, y)), kBack);
        EXPECT_EQ(SheetOf(At(s, x, y + 16)), kBack);
    }
}

// One cell holds both a character and an item, and a second one a block and an item that draws
// nothing. Probing every part of the first cell shows which layer lies on top.
TEST_P(EditDraw, ItemThumbnailInTheTopRightQuarterOverTheCharacter) {
    // Item 15: sheet column 1, row 2, its first frame at (64, 64).
    StageCell& cell = Cell(3, 2);
    cell.m_Item.m_nItemNo = 15;
    cell.m_Chara.m_nKind = 2;
    cell.m_Chara.m_nGraphic = 2;
    cell.m_Chara.m_nLife = 10;
    Cell(5, 2).m_Block.m_nBlockNo = 20;
    // Shares its cell with a block, so the full 16 x 16 block picture checked at the end shows
    // that no thumbnail covered any of it.
    Cell(5, 2).m_Item.m_nItemNo = 60; // past the sheet: nothing
    ASSERT_TRUE(run_.RunFrames(2));
    std::vector<uint32_t> s = run_.Picture();
    for (uint32_t& p : s) p &= 0xFFFFFF;
    // Cell (3, 2) is at screen position (80, 144).
    const int x = 32 + 16 * 3, y = 112 + 16 * 2;
    // 32 x 32 onto 8 x 8: each 16-pixel source cell onto 4 x 4.
    EXPECT_EQ(Uniform(s, x + 8, y, 4, 4), Hex(Coded(kItem, 4, 4)));
    EXPECT_EQ(Uniform(s, x + 12, y, 4, 4), Hex(Coded(kItem, 5, 4)));
    EXPECT_EQ(Uniform(s, x + 8, y + 4, 4, 4), Hex(Coded(kItem, 4, 5)));
    EXPECT_EQ(Uniform(s, x + 12, y + 4, 4, 4), Hex(Coded(kItem, 5, 5)));
    // The character's mark (graphic 2 facing left: x 512, row 2) elsewhere.
    const std::string mark = Hex(Coded(kChara1, 32, 4));
    // The left half and the lower right quarter are the part of the mark the thumbnail leaves
    // free. Graphic 2 is row 2 of its sheet, y 64, which is cell row 4, and x 512 is cell column
    // 32.
    EXPECT_EQ(Uniform(s, x, y, 8, 16), mark);
    EXPECT_EQ(Uniform(s, x + 8, y + 8, 8, 8), mark);
    // Block 20's map picture: x 256 + 16, y 16 x 7.
    EXPECT_EQ(Uniform(s, x + 32, y, 16, 16), Hex(Coded(kBlock, 17, 7)));
}

// Half scale means that a step of one screen pixel is two source pixels: the probe at (191, 231)
// is 159 and 119 pixels into the window and so reads source (318, 238).
TEST_P(EditDraw, BackgroundTilesAtHalfScaleWithTheView) {
    struct Probe {
        int x, y;   // screen
        int sx, sy; // background picture
    };
    struct Case {
        int viewX, viewY;
        std::vector<Probe> probes;
    };
    // One cell of view movement shifts the source by 16 * 2 = 32 pixels. View column 5 therefore
    // starts at source 160; the 480 source pixels left fill 240 on the screen, and the picture
    // starts again at x 32 + 240 = 272.
    const Case cases[] = {
        // One 320 x 240 tile.
        {0, 0, {{32, 112, 0, 0}, {191, 231, 318, 238}, {351, 351, 638, 478}}},
        // Source 160-639 onto 240 pixels, then 80 pixels from source 0-159.
        {5, 0, {{32, 112, 160, 0}, {271, 200, 638, 176}, {272, 200, 0, 176}, {351, 351, 158, 478}}},
        // Rows: source 32-479 onto 224 pixels, then 16 pixels of source 0-31.
        {0, 1, {{100, 112, 136, 32}, {100, 335, 136, 478}, {100, 336, 136, 0}, {100, 351, 136, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.viewX << "," << c.viewY);
        Ed().m_nViewX = c.viewX;
        Ed().m_nViewY = c.viewY;
        // The clear also sets the area around the window to black, which the four probes just
        // outside its edges rely on.
        DDClear(BB(), 16);
        Ed().DrawBackground(BB());
        const auto s = BackBuffer();
        for (const Probe& p : c.probes)
            EXPECT_EQ(Hex(At(s, p.x, p.y)), Hex(Coded(kBack, p.sx / 16, p.sy / 16))) << p.x << "," << p.y;
        // Nothing outside the map window.
        EXPECT_EQ(At(s, 31, 200), kBlack);
        EXPECT_EQ(At(s, 352, 200), kBlack);
        EXPECT_EQ(At(s, 100, 111), kBlack);
        EXPECT_EQ(At(s, 100, 352), kBlack);
    }

    // Without a picture (a released surface of no size) nothing is drawn.
    DDReleaseSurface(&g_Surface[SURFACE_BACK]);
    // The size is set to zero by hand, as this is the state the check is about.
    g_Surface[SURFACE_BACK].nWidth = g_Surface[SURFACE_BACK].nHeight = 0;
    Ed().m_nViewX = Ed().m_nViewY = 0;
    // A block next to the bare cell shows that the stage layers are still drawn when the
    // background is missing. Cell (1, 1) is at (48, 128), and block 3's map picture is at x 256, y
    // 48, cell (16, 3).
    Cell(1, 1).m_Block.m_nBlockNo = 3;
    // Filled from palette entry 200 and not 16, to tell black drawn by DrawEditorBack from the
    // test's own fill.
    DDClear(BB(), 200);
    Ed().DrawEditorBack(BB(), true);
    const auto s = BackBuffer();
    EXPECT_EQ(Uniform(s, 32, 112, 16, 16), Hex(kBlack));
    EXPECT_EQ(Uniform(s, 48, 128, 16, 16), Hex(Coded(kBlock, 16, 3)));
}

TEST_P(EditDraw, PalettesShowEveryPenWithTheBrushPenMarkerAndNumber) {
    // The pens' starting contents are wiped, so what appears in a square is what the lines below
    // put there.
    for (StageCell& pen : g_PartsTable) ClearCell(pen);
    g_PartsTable[20].m_Block.m_nBlockNo = 20;             // column 1, row 7
    g_PartsTable[64].m_Block.m_nBlockNo = 51;             // column 4, row 12
    g_PartsTable[14].m_Chara = {};                        // column 1, row 1
    g_PartsTable[14].m_Chara.m_nGraphic = 14;
    g_PartsTable[14].m_Chara.m_bSolid = 1;
    g_PartsTable[14].m_Chara.m_nLife = 255;
    g_PartsTable[15].m_Chara.m_nGraphic = 15;             // facing is not shown
    // A mirrored picture would show cell column 1 at the left of the square, since Mirrored(0) is
    // 31. The check further down expects column 0.
    g_PartsTable[15].m_Chara.m_nFacing = 1;
    g_PartsTable[15].m_Chara.m_nLife = 10;
    g_PartsTable[16].m_Chara.m_nGraphic = 60;             // past the sheets
    g_PartsTable[3].m_Item.m_nItemNo = 30;                // column 0, row 3
    // The top left corner of a pen's square. Pens run down in columns of 13: pen 20 is column 1,
    // row 7, at (480, 288), and pen 64 is column 4, row 12, at (576, 448).
    auto square = [](int pen) { return std::pair<int, int>{448 + 32 * (pen / 13), 64 + 32 * (pen % 13)}; };

    // Blocks, brush pen 17: the marker on column 1, row 4, "17" over pen 0.
    g_EditWork.nBrushPen = 17;
    DDClear(BB(), 16);
    Ed().DrawBlockPalette(BB());
    auto s = BackBuffer();
    // Probed in the lower part of the square and one pixel in from the left, clear of the printed
    // pen number (rows 75-84) and of the palette's frame line at x 448.
    EXPECT_EQ(Uniform(s, 449, 86, 15, 10), Hex(Coded(kBlock, 8, 1))) << "empty pen 0 shows block 0";
    auto [x20, y20] = square(20);
    EXPECT_EQ(Uniform(s, x20, y20, 16, 16), Hex(Coded(kBlock, 10, 14)));
    EXPECT_EQ(Uniform(s, x20 + 16, y20 + 16, 16, 16), Hex(Coded(kBlock, 11, 15)));
    auto [x64, y64] = square(64);
    EXPECT_EQ(Uniform(s, x64 + 1, y64 + 1, 15, 15), Hex(Coded(kBlock, 14, 24)));
    // Pen 17 is column 1, row 4: x 448 + 32 and y 64 + 128. The marker replaces the pen's picture
    // in that square.
    EXPECT_EQ(Uniform(s, 481, 193, 15, 15), Hex(Coded(kAccessory, 4, 0))) << "marker at (480, 192)";
    EXPECT_EQ(Uniform(s, 496, 208, 16, 16), Hex(Coded(kAccessory, 5, 1)));
    // The small font has 16 glyphs to a row, placed by character code: '1' is 49 = 3 * 16 + 1, so
    // column 1, row 3. A space, code 32, is column 0, row 2.
    EXPECT_EQ(Uniform(s, 454, 75, 10, 10), Hex(Coded(kFont10, 1, 3))) << "'1'";
    EXPECT_EQ(Uniform(s, 464, 75, 10, 10), Hex(Coded(kFont10, 7, 3))) << "'7'";
    // The frame encloses 5 columns and 13 rows of 32 pixels, 160 x 416.
    EXPECT_EQ(Uniform(s, 448, 64, 160, 1), Hex(kFrame));
    EXPECT_EQ(Uniform(s, 607, 64, 1, 416), Hex(kFrame));
    EXPECT_EQ(Uniform(s, 448, 479, 160, 1), Hex(kFrame));

    // A one-digit pen is printed after a space, at the same spot.
    g_EditWork.nBrushPen = 5;
    DDClear(BB(), 16);
    Ed().DrawItemPalette(BB());
    // s is a copy of the pixels, so it has to be read again after each palette is drawn.
    s = BackBuffer();
    EXPECT_EQ(Uniform(s, 454, 75, 10, 10), Hex(Coded(kFont10, 0, 2))) << "' '";
    EXPECT_EQ(Uniform(s, 464, 75, 10, 10), Hex(Coded(kFont10, 5, 3))) << "'5'";
    EXPECT_EQ(Uniform(s, 449, 64 + 160 + 1, 15, 15), Hex(Coded(kAccessory, 4, 0)));
    auto [x3, y3] = square(3);
    // Items also go down in columns of 13, with 64 source pixels to a column: 30 = 2 * 13 + 4
    // gives x 2 * 64 = 128 and y 4 * 32 = 128, cell (8, 8).
    EXPECT_EQ(Uniform(s, x3 + 1, y3, 15, 16), Hex(Coded(kItem, 8, 8))) << "item 30 at (128, 128)";

    // No brush pen: no marker, no number.
    g_EditWork.nBrushPen = -1;
    DDClear(BB(), 16);
    Ed().DrawCharaPalette(BB());
    s = BackBuffer();
    EXPECT_EQ(Uniform(s, 449, 65, 15, 15), Hex(Coded(kChara1, 0, 0))) << "pen 0: graphic 0";
    EXPECT_EQ(Uniform(s, 449, 80, 15, 16), Hex(Coded(kChara1, 0, 1)));
    auto [x14, y14] = square(14);
    EXPECT_EQ(Uniform(s, x14, y14, 16, 16), Hex(Coded(kChara2, 24, 2))) << "solid, invulnerable: x 384";
    auto [x15, y15] = square(15);
    EXPECT_EQ(Uniform(s, x15, y15, 16, 16), Hex(Coded(kChara2, 0, 4)));
    auto [x16, y16] = square(16);
    // The square keeps the plain panel colour, so a graphic past the last sheet leaves no trace of
    // a picture.
    EXPECT_EQ(Uniform(s, x16, y16, 32, 32), Hex(kPanel)) << "graphic 60 draws nothing";
    auto [x17, y17] = square(17);
    // The same pen carried the marker in the block palette above and shows its own picture now
    // that the brush pen is -1.
    EXPECT_EQ(Uniform(s, x17, y17, 16, 16), Hex(Coded(kChara1, 0, 0))) << "pen 17 unmarked";
}

// The window stacks the three layers 32 pixels apart, blocks at 268, characters at 300 and items
// at 332, so y and h of a case say which layers the frame encloses. Shift gives characters and
// items, Ctrl all three, and with both held Shift decides.
TEST_P(EditDraw, BrushPreviewFramesTheLayersAStrokeTakes) {
    g_EditWork.BrushBlock[0].m_nBlockNo = 3;
    g_EditWork.BrushChara[0].m_nGraphic = 2;
    // Facing right, although the picture expected below is cell column 0. A mirrored one would
    // show column 1 there.
    g_EditWork.BrushChara[0].m_nFacing = 1;
    g_EditWork.BrushItem[0].m_nItemNo = 0; // drawn even when 0
    struct Case {
        const char* name;
        int kind, tool;
        bool shift, ctrl;
        int y, h; // 0: no preview
    };
    const Case cases[] = {
        {"blocks", EDITSTATE_BLOCKS, EDITTOOL_BRUSH, false, false, 268, 32},
        {"characters", EDITSTATE_CHARAS, EDITTOOL_BRUSH, false, false, 300, 32},
        {"items", EDITSTATE_ITEMS, EDITTOOL_BRUSH, false, false, 332, 32},
        {"shift", EDITSTATE_BLOCKS, EDITTOOL_BRUSH, true, false, 300, 64},
        {"ctrl", EDITSTATE_ITEMS, EDITTOOL_BRUSH, false, true, 268, 96},
        {"shift and ctrl", EDITSTATE_CHARAS, EDITTOOL_BRUSH, true, true, 300, 64},
        {"fill", EDITSTATE_BLOCKS, EDITTOOL_FILL, false, false, 0, 0},
        {"facing", EDITSTATE_CHARAS, EDITTOOL_FACING, false, false, 0, 0},
        {"pick", EDITSTATE_ITEMS, EDITTOOL_PICK, false, false, 0, 0},
    };
    // Kept so they can be put back after each drawing call. The loop goes on running between the
    // cases and must find the editor in the state it left.
    const int state = Ed().m_nState, tool = Ed().m_nTool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys as the last frame's poll saw them.
        const uint64_t f = run_.NextFreeFrame();
        // Held for the one frame that RunTo completes next, so the keys are down in the poll the
        // drawing reads and are released again before the next case.
        if (c.shift) run_.Script().Hold(VK_SHIFT, f, f + 1);
        if (c.ctrl) run_.Script().Hold(VK_CONTROL, f, f + 1);
        ASSERT_TRUE(run_.RunTo(f));
        // Set after RunTo and undone straight after the call, so no frame of the loop runs with a
        // borrowed kind or tool.
        Ed().m_nState = c.kind;
        Ed().m_nTool = c.tool;
        DDClear(BB(), 16);
        Ed().DrawBrushPreview(BB());
        Ed().m_nState = state;
        Ed().m_nTool = tool;
        const auto s = BackBuffer();
        // Fill, Facing and Pick have no preview at all, so even the window's frame must be
        // missing.
        if (c.h == 0) {
            EXPECT_EQ(Uniform(s, 392, 266, 36, 100), Hex(kBlack));
            continue;
        }
        EXPECT_EQ(Uniform(s, 393, 267, 34, 1), Hex(kFrame)) << "window frame";
        EXPECT_EQ(Uniform(s, 393, 364, 34, 1), Hex(kFrame));
        // Probed one pixel inside, because the frame around the chosen layers can cover the
        // outermost pixels of the picture. Block 3 starts at y 96 of its sheet, cell row 6.
        EXPECT_EQ(Uniform(s, 395, 269, 15, 15), Hex(Coded(kBlock, 0, 6))) << "block 3, play picture";
        EXPECT_EQ(Uniform(s, 395, 301, 15, 15), Hex(Coded(kChara1, 0, 4))) << "graphic 2, unmirrored";
        EXPECT_EQ(Uniform(s, 395, 349, 15, 14), Hex(Coded(kItem, 0, 1))) << "item 0";
        EXPECT_EQ(Uniform(s, 394, c.y, 32, 1), Hex(kPreview));
        EXPECT_EQ(Uniform(s, 394, c.y + c.h - 1, 32, 1), Hex(kPreview));
        EXPECT_EQ(Uniform(s, 394, c.y, 1, c.h), Hex(kPreview));
        EXPECT_EQ(Uniform(s, 425, c.y, 1, c.h), Hex(kPreview));
        // The neighbouring layer must lie outside the frame. Where the frame already begins with
        // the top layer there is none above to look at.
        if (c.y > 268) {
            EXPECT_NE(At(s, 400, c.y - 1), kPreview);
        }
        if (c.y + c.h < 364) {
            EXPECT_NE(At(s, 400, c.y + c.h), kPreview);
        }
    }
}

// The expected line is drawn with the same window routine and compared with the presented frame
// pixel by pixel. Time 601 is shown as "-" and 250 as its number, and the file part appears only
// while the stage has no path.
TEST_P(EditDraw, StatusLineVariants) {
    struct Case {
        const char* path;
        int time;
        const char* text; // half-width katakana, converted below
    };
    // The converted texts are named objects because the cases keep pointers into them; they must
    // live as long as the table does.
    constexpr auto kA = stage::Sjis("^ｻｲｽﾞ@ 32,15  ^ﾀｲﾑ@ -  ^ﾌｧｲﾙ@ ----");
    constexpr auto kB = stage::Sjis("^ｻｲｽﾞ@ 32,15  ^ﾀｲﾑ@ 250  ^ﾌｧｲﾙ@ ----");
    constexpr auto kC = stage::Sjis("^ｻｲｽﾞ@ 32,15  ^ﾀｲﾑ@ -");
    constexpr auto kD = stage::Sjis("^ｻｲｽﾞ@ 32,15  ^ﾀｲﾑ@ 250");
    const Case cases[] = {
        {"", 601, kA.c_str()},
        {"", 250, kB.c_str()},
        {"user_data\\stage\\a.stg7k", 601, kC.c_str()},
        {"user_data\\stage\\a.stg7k", 250, kD.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "path '" << c.path << "' time " << c.time);
        std::snprintf(g_szStagePath, sizeof g_szStagePath, "%s", c.path);
        g_StageHeader.m_nTime = c.time;
        ASSERT_TRUE(run_.RunFrames(2));
        // The frame is copied before the back buffer is cleared and used for the reference.
        std::vector<uint32_t> shown = run_.Picture();
        // The same window drawn with the expected text.
        DDClear(BB(), 16);
        DDDrawWindowText(BB(), 1, 1, 638, 16, &g_Surface[SURFACE_WINDOW], 1, 31, &g_Surface[SURFACE_FONT16], 16, 16, c.text, 0);
        const auto want = BackBuffer();
        // Mismatches are counted, so a wrong line gives one failure with a number and not
        // thousands of messages.
        int wrong = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 640; ++x) wrong += (shown[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF) != At(want, x, y);
        EXPECT_EQ(wrong, 0);
        // Two empty windows would also agree. A font pixel in the reference shows that there was
        // text to compare.
        EXPECT_EQ(SheetOf(At(want, 9, 8)), kFont16) << "the reference shows text";
    }
    // The path is a global that outlives the fixture, so it is emptied for the tests that follow.
    g_szStagePath[0] = 0;
}

// Square k stands for switch k + 1 and bit k of m_dwSwitch. A switch that an item uses gets one
// mark and a switch that is on gets another, which takes its place where both apply.
TEST_P(EditDraw, SwitchBarMarksUsedSwitchesGroupsAndOnBits) {
    // Puts an item into row 0. Both the operation and the target decide the mark: operation 0
    // marks nothing, and neither do the targets 0 and 33, which lie outside switches 1-32.
    auto item = [](int x, int op, int target) {
        ItemDef& it = Cell(x, 0).m_Item;
        it.m_nItemNo = 1;
        it.m_nSwitchOp = static_cast<int8_t>(op);
        it.m_nSwitchTarget = static_cast<int8_t>(target);
    };
    // Puts a character with a group number into row 14. Groups 8 and 68 belong to square 0 and 12
    // to square 2, while 5 and 126 mark no square.
    auto chara = [](int x, int group) {
        CharaDef& c = Cell(x, 14).m_Chara;
        c.m_nKind = 2;
        c.m_nGraphic = 3;
        c.m_nGroup = static_cast<int8_t>(group);
    };
    item(31, 2, 5);  // toggle switch 5
    item(0, 0, 6);   // set switch 6 off: no mark
    item(7, 1, 7);   // set switch 7 on
    item(8, 1, 33);  // no such switch
    item(9, 2, 0);
    chara(0, 8);     // kind A group 1
    chara(31, 68);   // kind B group 1
    chara(3, 12);    // kind A group 3
    chara(4, 5);
    chara(5, 126);
    // Bit 4 is switch 5, which an item toggles as well, so its square tests a used switch that is
    // on. Bit 31 is on without being used. The constants are unsigned because 1 shifted by 31 does
    // not fit a signed int.
    g_StageHeader.m_dwSwitch = (1u << 4) | (1u << 31);
    DDClear(BB(), 16);
    Ed().DrawFlagBar(BB());
    auto s = BackBuffer();
    // Both marks come from cell column 33 of the sheet, directly to the right of the bar's own
    // picture, which takes columns 0-32.
    const std::string used = Hex(Coded(kFontSp, 33, 22)), on = Hex(Coded(kFontSp, 33, 23));
    auto square = [&](int x, int y) { return Uniform(s, x, y, 16, 16); };
    // The cell of the bar's picture that lies under a screen position. The bar is drawn at (8, 8)
    // from source (0, 352), so (24, 24) shows column 1 and row 368 / 16 = 23.
    auto back = [&](int x, int y) { return Hex(Coded(kFontSp, (x - 8) / 16, (352 + y - 8) / 16)); };
    EXPECT_EQ(Hex(At(s, 8, 8)), Hex(Coded(kFontSp, 0, 22))) << "the bar's picture";
    EXPECT_EQ(Hex(At(s, 535, 55)), Hex(Coded(kFontSp, 32, 24)));
    EXPECT_EQ(At(s, 536, 30), kBlack);
    for (int k = 0; k < 32; ++k) {
        SCOPED_TRACE(testing::Message() << "switch square " << k);
        const int x = 24 + 16 * k;
        if (k == 4 || k == 31)
            EXPECT_EQ(square(x, 24), on);
        else if (k == 6)
            EXPECT_EQ(square(x, 24), used);
        else
            EXPECT_EQ(square(x, 24), back(x, 24));
    }
    for (int g = 0; g < 20; ++g) {
        SCOPED_TRACE(testing::Message() << "group square " << g);
        const int x = 24 + 16 * g;
        EXPECT_EQ(square(x, 40), g == 0 || g == 2 ? used : back(x, 40));
    }

    // The switch square under the mouse is framed; nothing over the group row.
    g_EditWork.Mouse.pt.x = 40;
    // (40, 30) is inside square 1, which covers x 40-55 and y 24-39.
    g_EditWork.Mouse.pt.y = 30;
    Ed().DrawFlagCursor(BB(), 64);
    s = BackBuffer();
    EXPECT_EQ(Uniform(s, 40, 24, 16, 1), Hex(kCursor));
    EXPECT_EQ(Uniform(s, 40, 39, 16, 1), Hex(kCursor));
    EXPECT_EQ(Uniform(s, 55, 24, 1, 16), Hex(kCursor));
    // The inside still shows the bar's picture, so the cursor is an outline and not a filled
    // square.
    EXPECT_EQ(Uniform(s, 41, 25, 14, 14), back(41, 25));
    DDClear(BB(), 16);
    // Row 45 is in the group squares, y 40-55. The buffer was cleared, so a fully black area means
    // that nothing was drawn.
    g_EditWork.Mouse.pt.y = 45;
    Ed().DrawFlagCursor(BB(), 64);
    EXPECT_EQ(Uniform(BackBuffer(), 0, 0, 640, 60), Hex(kBlack));
}

TEST_P(EditDraw, SelectionFrames) {
    struct Case {
        const char* name;
        int kind, brushW, brushH, cx, cy, anchorX, anchorY, viewX;
        int x, y, w, h; // w 0: nothing
        bool clearsPen;
    };
    // Stage cells become screen pixels by taking off the view: the picked cell (7, 3) at view 5 is
    // at 32 + 16 * 2 = 64, 112 + 48 = 160. A range includes both ends but is cut to 20 x 15 cells,
    // keeping the anchor's end: columns 3-25 become 6-25, x 128 and 320 wide, and rows 2-20 become
    // 6-20, y 208 and 240 high.
    const Case cases[] = {
        {"brush 2 x 3", FRAMEKIND_BRUSH, 2, 3, 1, 1, 0, 0, 0, 48, 128, 32, 48, false},
        {"one cell", FRAMEKIND_CELL, 2, 3, 4, 5, 0, 0, 0, 96, 192, 16, 16, false},
        {"no picked cell", FRAMEKIND_PICKED, 1, 1, 4, 5, -1, -1, 0, 0, 0, 0, 0, false},
        {"picked cell", FRAMEKIND_PICKED, 1, 1, 4, 5, 7, 3, 5, 64, 160, 16, 16, false},
        {"range", FRAMEKIND_RANGE, 1, 1, 5, 4, 2, 1, 0, 64, 128, 64, 64, true},
        {"range from the right", FRAMEKIND_RANGE, 1, 1, 3, 0, 25, 0, 0, 128, 112, 320, 16, true},
        {"range from below", FRAMEKIND_RANGE, 1, 1, 0, 2, 0, 20, 0, 32, 208, 16, 240, true},
        {"unknown kind", 7, 1, 1, 4, 5, 0, 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditWork& w = g_EditWork;
        w.nFrameKind = c.kind;
        w.nBrushW = c.brushW;
        w.nBrushH = c.brushH;
        w.nAnchorX = c.anchorX;
        w.nAnchorY = c.anchorY;
        // Set again for every case, so a -1 afterwards can only come from this case's call. A
        // range clears the brush pen and the other kinds leave it at 9.
        w.nBrushPen = 9;
        g_Cursor.nX = c.cx;
        g_Cursor.nY = c.cy;
        Ed().m_nViewX = c.viewX;
        Ed().m_nViewY = 0;
        DDClear(BB(), 16);
        Ed().DrawSelection(BB(), 39);
        const auto s = BackBuffer();
        // Counts the frame colour over the whole screen, which also catches lines drawn in a wrong
        // place.
        int lit = 0;
        for (uint32_t p : s) lit += p == kCenter;
        if (c.w == 0) {
            EXPECT_EQ(lit, 0);
        } else {
            EXPECT_EQ(Uniform(s, c.x, c.y, c.w, 1), Hex(kCenter));
            EXPECT_EQ(Uniform(s, c.x, c.y + c.h - 1, c.w, 1), Hex(kCenter));
            EXPECT_EQ(Uniform(s, c.x, c.y, 1, c.h), Hex(kCenter));
            EXPECT_EQ(Uniform(s, c.x + c.w - 1, c.y, 1, c.h), Hex(kCenter));
            // The outline of a w x h rectangle with its four corners counted once: 32 x 48 gives
            // 64 + 96 - 4 = 156.
            EXPECT_EQ(lit, 2 * c.w + 2 * c.h - 4);
        }
        EXPECT_EQ(w.nBrushPen, c.clearsPen ? -1 : 9);
    }
}

TEST_P(EditDraw, GridCenterLinesAndCursorPosition) {
    DDClear(BB(), 16);
    Ed().DrawGrid(BB());
    auto s = BackBuffer();
    int lit = 0;
    for (uint32_t p : s) lit += p == kFrame;
    // 19 upright lines of 240 pixels and 14 level ones of 320, less the 19 * 14 crossings that
    // would be counted twice: 4560 + 4480 - 266 = 8774.
    EXPECT_EQ(lit, 19 * 240 + 14 * 320 - 19 * 14);
    EXPECT_EQ(Uniform(s, 48, 112, 1, 240), Hex(kFrame));
    EXPECT_EQ(Uniform(s, 336, 112, 1, 240), Hex(kFrame));
    EXPECT_EQ(Uniform(s, 32, 128, 320, 1), Hex(kFrame));
    EXPECT_EQ(Uniform(s, 32, 336, 320, 1), Hex(kFrame));
    EXPECT_EQ(At(s, 32, 200), kBlack) << "no border lines";
    EXPECT_EQ(At(s, 200, 112), kBlack);

    DDClear(BB(), 16);
    Ed().DrawCenterLines(BB());
    s = BackBuffer();
    lit = 0;
    for (uint32_t p : s) lit += p == kCenter;
    // The 16-pixel frame lies around the middle of the window: 32 + 160 = 192, so x 184-199. The
    // level one surrounds row 7, the middle of 15, at y 224-239.
    EXPECT_EQ(Uniform(s, 184, 112, 1, 240), Hex(kCenter));
    EXPECT_EQ(Uniform(s, 199, 112, 1, 240), Hex(kCenter));
    EXPECT_EQ(Uniform(s, 32, 224, 320, 1), Hex(kCenter));
    EXPECT_EQ(Uniform(s, 32, 239, 320, 1), Hex(kCenter));
    // 508 pixels for the upright frame and 668 for the level one, less the four points they share,
    // make 1172.
    EXPECT_EQ(lit, (2 * 16 + 2 * 240 - 4) + (2 * 320 + 2 * 16 - 4) - 4) << "two frames crossing at four points";

    // Stage cell (3 + 4, 0 + 5) under the cursor: "7,5" in the small font.
    Ed().m_nViewX = 3;
    Ed().m_nViewY = 0;
    g_Cursor.nX = 4;
    g_Cursor.nY = 5;
    DDClear(BB(), 16);
    Ed().DrawCursorPos(BB());
    s = BackBuffer();
    // The position shown is the view plus the cursor. The comma has code 44 = 2 * 16 + 12, which
    // is column 12, row 2 of the font.
    EXPECT_EQ(Uniform(s, 565, 4, 10, 10), Hex(Coded(kFont10, 7, 3)));
    EXPECT_EQ(Uniform(s, 575, 4, 10, 10), Hex(Coded(kFont10, 12, 2)));
    EXPECT_EQ(Uniform(s, 585, 4, 10, 10), Hex(Coded(kFont10, 5, 3)));
    EXPECT_EQ(Uniform(s, 564, 3, 72, 1), Hex(kFrame));
}

// For every tool all four tool buttons are looked at, so the marker must be on the chosen one and
// missing from the other three.
TEST_P(EditDraw, ButtonsAndTheToolMarker) {
    for (int tool = EDITTOOL_BRUSH; tool <= EDITTOOL_PICK; ++tool) {
        SCOPED_TRACE(testing::Message() << "tool " << tool);
        Ed().m_nTool = tool;
        DDClear(BB(), 16);
        Ed().DrawButtons(BB(), g_EditButtons);
        const auto s = BackBuffer();
        // Button 8 (always enabled): its face from (256, 0).
        EXPECT_EQ(Uniform(s, 8, 440, 16, 16), Hex(Coded(kAccessory, 16, 0)));
        // 48 pixels right and 16 down from the button's corner, so source x 256 + 48 = 304 is cell
        // column 19, in row 1.
        EXPECT_EQ(Uniform(s, 56, 456, 16, 16), Hex(Coded(kAccessory, 19, 1)));
        for (int t = EDITTOOL_BRUSH; t <= EDITTOOL_PICK; ++t) {
            // The tool constants count up from EDITTOOL_BRUSH in the order of buttons 15 to 18, so
            // the tool's number is also the offset of its button.
            const ButtonRect& b = g_EditButtons[15 + t];
            const std::string marker = Hex(Coded(kAccessory, 4, 0));
            if (t == tool)
                EXPECT_EQ(Uniform(s, b.x, b.y, 16, 16), marker);
            else
                EXPECT_EQ(Uniform(s, b.x, b.y, 16, 16), Hex(Coded(kAccessory, b.srcX / 16, b.srcY / 16)));
        }
    }
    // Nothing while the scene fades out.
    const int state = Ed().m_nState;
    // The state is changed just around the direct call and put back, so the loop does not start a
    // real fade.
    Ed().m_nState = EDITSTATE_FADEOUT;
    DDClear(BB(), 16);
    Ed().DrawButtons(BB(), g_EditButtons);
    Ed().m_nState = state;
    EXPECT_EQ(Uniform(BackBuffer(), 0, 0, 640, 480), Hex(kBlack));
}

// The values go to SetIni as the back end, 0 or 1, and the names take the place of the plain index
// in the test names.
INSTANTIATE_TEST_SUITE_P(BackEnds, EditDraw, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param ? "Direct3D" : "DirectDraw"; });

// The map screen with the real sheets, painted: ground and platforms of
// blocks, characters (the start among them), items over some of them, the
// block palette with a brush pen, the grid. Kept as editor.png.
TEST(EditDrawCapture, MapScreenOfAPaintedStage) {
    // Uses its own folder and no fixture, because EditDrawBase would replace the real pictures
    // with the coded sheets.
    GameFolder dir;
    dir.SetIni(0, 1, 0, 2);
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_BLOCKS));
    const int w = g_StageHeader.m_nWidth;
    auto cell = [&](int x, int y) -> StageCell& { return g_StageCells.at(static_cast<size_t>(y) * w + x); };
    auto pen = [](int p) -> const StageCell& { return g_PartsTable.at(static_cast<size_t>(p)); };
    // The ground is the two lowest rows of the 15, block 1 on top and block 2 under it. The check
    // at the end depends on block 2 filling row 14.
    for (int x = 0; x < w; ++x)
        for (int y = 13; y < 15; ++y) cell(x, y).m_Block.m_nBlockNo = static_cast<int8_t>(y == 13 ? 1 : 2);
    for (int x = 4; x < 9; ++x) cell(x, 9).m_Block.m_nBlockNo = 3;
    for (int x = 12; x < 16; ++x) cell(x, 6).m_Block.m_nBlockNo = 4;
    for (int y = 10; y < 13; ++y) cell(17, y).m_Block.m_nBlockNo = 5;
    // Column, row and graphic of each character.
    const int charas[][3] = {{2, 12, 1}, {6, 8, 2}, {10, 12, 3}, {14, 5, 4}, {18, 12, 14}};
    for (const auto& c : charas) {
        CharaDef& d = cell(c[0], c[1]).m_Chara;
        // Starts as a copy of pen 1's character, so the fields not set below have that pen's
        // values.
        d = pen(1).m_Chara;
        // Graphic 1 is the start: it gets kind 1 and faces right, while the others get kind 2 and
        // face left.
        d.m_nKind = c[2] == 1 ? 1 : 2;
        d.m_nGraphic = static_cast<int8_t>(c[2]);
        d.m_nFacing = c[2] == 1 ? 1 : 0;
        d.m_nLife = 10;
    }
    // Column, row and item number. Two of them, at (13, 5) and (10, 12), are near or on the
    // characters' cells, and (10, 12) shares its cell with one.
    const int items[][3] = {{5, 8, 1}, {7, 8, 2}, {13, 5, 3}, {10, 12, 4}, {16, 12, 5}};
    for (const auto& it : items) cell(it[0], it[1]).m_Item.m_nItemNo = static_cast<int8_t>(it[2]);
    g_EditWork.BrushBlock[0].m_nBlockNo = 3;
    g_EditWork.nBrushPen = 3;
    edittest::Editor().m_bGrid = 1;
    // (120, 260) is over map cell (5, 9), on the first platform. The frames run next carry the
    // movement out and draw the result.
    edittest::MoveMouse(run, 120, 260);
    ASSERT_TRUE(run.RunFrames(4));
    ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_BLOCKS);

    std::vector<uint32_t> screen = run.Picture();
    std::filesystem::create_directories(APP_CAPTURE_DIR);
    const std::string png = std::string(APP_CAPTURE_DIR) + "/editor.png";
    // Written before the top bytes are cleared below, so the file gets the picture as it was
    // presented.
    EXPECT_TRUE(host::headless::WritePng(png, screen.data(), 640, 480)) << png;
    std::printf("capture: %s\n", png.c_str());

    // The palette's frame and the block layer from the real sheet.
    for (uint32_t& p : screen) p &= 0xFFFFFF;
    // (500, 64) is on the top line of the palette's frame, which runs from x 448 to 607.
    EXPECT_EQ(screen.at(64 * 640 + 500), kFrame);
    const auto blocks = LoadPicture("bmp/Block.bmp");
    // The first pixel of the palette picture gives the key colour. Pixels of the sheet in that
    // colour are left out of the count.
    const uint32_t key = LoadPicture("bmp/Palette.bmp").ColorAt(0, 0) & 0xFFFFFF;
    int same = 0, opaque = 0;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            // Compared with cell (3, 14), whose top left pixel is (80, 336).
            const uint32_t src = blocks.ColorAt(256 + i, 16 * 2 + j) & 0xFFFFFF; // block 2, map picture
            if (src == key) continue;
            ++opaque;
            same += screen.at(static_cast<size_t>(112 + 16 * 14 + j) * 640 + 32 + 16 * 3 + i) == src;
        }
    // With no opaque pixels the comparison after this one would hold for any picture.
    EXPECT_GT(opaque, 0);
    // The grid crosses this cell along its top row and left column, 31 different pixels, so a loss
    // of up to 32 is allowed.
    EXPECT_GE(same, opaque - 16 - 16) << "block 2 in row 14 (under the grid lines)";
}

} // namespace
