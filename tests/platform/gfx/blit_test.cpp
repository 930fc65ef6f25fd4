/*
 * Draws through the surface functions and compares single pixels, or whole frames, with the
 * expected colours. A test sets up one graphics mode, loads sheets into their slots with Make,
 * clears the back buffer to a palette number, draws and then reads the frame, a flat array in
 * which pixel (x, y) is f[y * 640 + x]. Shown gives the expected colour of a fill and Picture that
 * of a sheet's pixel. BlitTest runs its tests in each mode of kModes, while the plain tests pick
 * their modes to compare two drawing paths or to look at device state. Surfaces and device are
 * globals, so one environment must be gone before the next is made.
 */
#include "tests/platform/gfx/gfx_fixture.h"

#include <fstream>

#include "host/video/bmp.h"
#include "host/video/format.h"

// Adds nothing to the fixture; its own name lets the instantiation below cover just these tests.
class BlitTest : public GfxModeTest {};

TEST_P(BlitTest, ColourKeyAndUnkeyedCopy) {
    ASSERT_TRUE(env->Make(SURFACE_BLOCK));
    DDClear(&g_sdBackBuffer, 5);
    DDBltFast(&g_sdBackBuffer, 100, 100, 32, 32, &g_Surface[SURFACE_BLOCK], 0, 0, 1);
    DDBltFast(&g_sdBackBuffer, 200, 100, 32, 32, &g_Surface[SURFACE_BLOCK], 0, 0, 0);
    auto f = env->Frame();
    // Pixel (102, 102) is sheet pixel (2, 2), inside the key hole, and (120, 120) is sheet pixel
    // (20, 20), in the solid part.
    EXPECT_EQ(f[102 * 640 + 102], Shown(5)) << "key hole shows what was below";
    EXPECT_EQ(f[120 * 640 + 120], Picture(10));
    EXPECT_EQ(f[102 * 640 + 202], Shown(0)) << "an unkeyed copy shows the key colour";
    EXPECT_EQ(f[120 * 640 + 220], Picture(10));
    // The row above the copy and column 100 + 32 keep the fill: the right edge is not part of the
    // copy.
    EXPECT_EQ(f[99 * 640 + 100], Shown(5));
    EXPECT_EQ(f[100 * 640 + 132], Shown(5));
}

TEST_P(BlitTest, ClippingRules) {
    ASSERT_TRUE(env->Make(SURFACE_BLOCK));
    DDClear(&g_sdBackBuffer, 5);
    // From x = -10, 700 wide: the visible part lands at 0 from source column 10.
    DDBltFast(&g_sdBackBuffer, -10, 0, 700, 32, &g_Surface[SURFACE_BLOCK], 0, 0, 0);
    // A source rectangle left of the sheet is clamped without moving the destination.
    DDBltFast(&g_sdBackBuffer, 300, 200, 40, 32, &g_Surface[SURFACE_BLOCK], -8, 0, 0);
    // A fill from (-5, -5) past the edges fills the whole strip it covers.
    DDFillRect(&g_sdBackBuffer, -5, 400, 1000, 1000, 7);
    auto f = env->Frame();
    EXPECT_EQ(f[20 * 640 + 0], Picture(10));
    // Screen x shows source column x + 10, so x 21 is column 31, the last one in the first colour,
    // and x 54 would be column 64, just past the sheet.
    EXPECT_EQ(f[20 * 640 + 21], Picture(10));
    EXPECT_EQ(f[20 * 640 + 22], Picture(11)) << "source column 32 at x 22";
    EXPECT_EQ(f[20 * 640 + 54], Shown(5)) << "the source ended at column 64";
    EXPECT_EQ(f[210 * 640 + 300], Picture(10)) << "source column 0 at the given x";
    // Of the 40 columns asked for from -8, the 8 outside the sheet are dropped and the other 32
    // land on x 300 to 331.
    EXPECT_EQ(f[210 * 640 + 331], Picture(10)) << "the source rectangle ended at x 32";
    EXPECT_EQ(f[210 * 640 + 332], Shown(5));
    EXPECT_EQ(f[479 * 640 + 639], Shown(7));
    EXPECT_EQ(f[400 * 640 + 0], Shown(7));
    EXPECT_EQ(f[399 * 640 + 0], Shown(5));
}

TEST_P(BlitTest, PaletteNumberZeroAndOutOfRange) {
    DDClear(&g_sdBackBuffer, 5);
    DDFillRect(&g_sdBackBuffer, 10, 10, 4, 4, 0);
    DDFillRect(&g_sdBackBuffer, 20, 10, 4, 4, 300);
    auto f = env->Frame();
    if (D3D()) {
        // The value 0 has alpha 0 as well, so blending leaves the background as it was. DirectDraw
        // has no alpha here and draws colour 0.
        EXPECT_EQ(PalNumToRGB(0), 0u);
        EXPECT_EQ(f[11 * 640 + 11], Shown(5)) << "fully transparent";
    } else {
        EXPECT_EQ(f[11 * 640 + 11], Shown(0));
    }
    // 256 is the first number past the palette.
    EXPECT_EQ(PalNumToRGB(256), 0u);
}

TEST_P(BlitTest, StretchDoublesAndMirroredVariantMatchesMirroredCopy) {
    ASSERT_TRUE(env->Make(SURFACE_BLOCK));
    ASSERT_TRUE(env->Make(SURFACE_CHARA1));
    ASSERT_TRUE(env->Make(SURFACE_CHARA1_REV));
    DDClear(&g_sdBackBuffer, 5);
    DDBltStretch(&g_sdBackBuffer, 0, 0, 128, 64, &g_Surface[SURFACE_BLOCK], 32, 0, 32, 32, 1);
    DDBltFast(&g_sdBackBuffer, 200, 0, 32, 32, &g_Surface[SURFACE_CHARA1_REV], 0, 0, 1);
    // 40-wide sheet: the 8-column rest of the mirrored copy is not drawn.
    DDBltFast(&g_sdBackBuffer, 300, 0, 40, 32, &g_Surface[SURFACE_CHARA1_REV], 0, 0, 1);
    auto f = env->Frame();
    // Sideways 32 columns spread over 128 pixels, four for each: x 63 shows column 32 + 15 = 47
    // and x 64 column 48, where the next colour starts. Downwards each row is doubled.
    EXPECT_EQ(f[10 * 640 + 63], Picture(11));
    EXPECT_EQ(f[10 * 640 + 64], Picture(12));
    EXPECT_EQ(f[63 * 640 + 127], Picture(12));
    // Within a 32-wide cell, column c of the mirrored sheet shows column 31 - c of the original: x
    // 231 is column 0, x 230 column 1 and x 200 column 31.
    EXPECT_EQ(f[20 * 640 + 231], Picture(22)) << "column 0 mirrored to 31";
    EXPECT_EQ(f[20 * 640 + 200], Picture(21));
    EXPECT_EQ(f[20 * 640 + 230], Picture(20));
    EXPECT_EQ(f[5 * 640 + 226], Shown(5)) << "the key hole moves with the mirror";
    if (!D3D()) {
        // x 335 is column 35 of the mirrored sheet, in the 8 columns left over after one whole
        // cell. They hold the key colour, so the keyed copy skips them.
        EXPECT_EQ(f[20 * 640 + 335], Shown(5)) << "partial last cell stays filled with the key";
        EXPECT_EQ(g_Surface[SURFACE_CHARA1_REV].nWidth, 40);
    } else {
        // The mirrored pixels checked above were still drawn, so under Direct3D they come from the
        // original sheet's texture.
        EXPECT_EQ(g_Surface[SURFACE_CHARA1_REV].lpDT->lpTexture, nullptr) << "shared variant owns no texture";
    }
}

TEST_P(BlitTest, CopiesWithSurfacesNeverMadeOrReleasedDoNothing) {
    ASSERT_TRUE(env->Make(SURFACE_BLOCK));
    DDClear(&g_sdBackBuffer, 5);
    DDBltFast(&g_sdBackBuffer, 0, 0, 32, 32, &g_Surface[SURFACE_ITEM], 0, 0, 1);
    DDBltFast(&g_Surface[SURFACE_ITEM], 0, 0, 32, 32, &g_Surface[SURFACE_BLOCK], 0, 0, 1);
    // From here on the slot is a released surface, tried as the source of a copy and of a stretch
    // and as the target of a fill.
    DDReleaseSurface(&g_Surface[SURFACE_BLOCK]);
    DDBltFast(&g_sdBackBuffer, 0, 0, 32, 32, &g_Surface[SURFACE_BLOCK], 0, 0, 1);
    DDBltStretch(&g_sdBackBuffer, 0, 0, 64, 64, &g_Surface[SURFACE_BLOCK], 0, 0, 32, 32, 0);
    DDFillRect(&g_Surface[SURFACE_BLOCK], 0, 0, 8, 8, 3);
    // The pixel lies inside the area of each copy to the back buffer above, so one check covers
    // them.
    EXPECT_EQ(env->Pixel(16, 16), Shown(5));
}

TEST_P(BlitTest, FramesWindowsAndNumbers) {
    ASSERT_TRUE(env->Make(SURFACE_WINDOW));
    ASSERT_TRUE(env->Make(SURFACE_FONT16));
    DDClear(&g_sdBackBuffer, 5);
    DDDrawWindow(&g_sdBackBuffer, 100, 100, 40, 20, &g_Surface[SURFACE_WINDOW], 2, 9);
    // Digits strip: the font sheet's '0'..'9' cells (row 3), 8 x 8.
    DDDrawNumber(&g_sdBackBuffer, 200, 200, 8, 8, &g_Surface[SURFACE_FONT16], 0, 24, 1, 7, 3, 0);
    DDDrawNumber(&g_sdBackBuffer, 200, 220, 8, 8, &g_Surface[SURFACE_FONT16], 0, 24, 1, 7, 3, 1);
    DDDrawNumber(&g_sdBackBuffer, 200, 240, 8, 8, &g_Surface[SURFACE_FONT16], 0, 24, 1, 12345, 3, 0);
    auto f = env->Frame();
    EXPECT_EQ(f[110 * 640 + 120], Picture(30));
    // The frame lies outside the given rectangle: 2 pixels from 98 on the left and top, and up to
    // 141 and 121 on the right and bottom. Column and row 97 stay free.
    EXPECT_EQ(f[98 * 640 + 98], Shown(9));
    EXPECT_EQ(f[121 * 640 + 141], Shown(9));
    EXPECT_EQ(f[97 * 640 + 97], Shown(5));
    // In a field of three 8-pixel digits a single 7 stands right-aligned at 200 + 16 = 216 when
    // the last argument is 0.
    EXPECT_EQ(f[202 * 640 + 216 + 2], Picture(FontCellIndex('7')));
    EXPECT_EQ(f[202 * 640 + 215], Shown(5));
    // With 1 it is centred: 200 + (24 - 8) / 2 = 208.
    EXPECT_EQ(f[222 * 640 + 208 + 2], Picture(FontCellIndex('7')));
    EXPECT_EQ(f[242 * 640 + 202], Picture(FontCellIndex('1')));
    // A number wider than its field is not cut: all five digits are drawn from the left edge, the
    // last one at 200 + 32.
    EXPECT_EQ(f[242 * 640 + 234], Picture(FontCellIndex('5')));
}

INSTANTIATE_TEST_SUITE_P(Modes, BlitTest, ::testing::ValuesIn(kModes, kModes + kModeCount), ModeName);

TEST(ClipBlt, DirectDrawScaledDestinationClip) {
    GfxEnv env({"DD32", 0, 32, 0});
    ASSERT_TRUE(env.Make(SURFACE_BLOCK));
    int x = -32, y = 0, w = 128, h = 64, sx = 0, sy = 0, sw = 64, sh = 32;
    // The target is twice the size of the source, so the 32 columns cut off at the left take 16
    // source columns with them: 128 - 32 = 96 and 64 - 16 = 48.
    EXPECT_TRUE(DDClipBlt(&g_sdBackBuffer, &x, &y, &w, &h, &g_Surface[SURFACE_BLOCK], &sx, &sy, &sw, &sh));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(sx, 16);
    EXPECT_EQ(sw, 48);
    // Only these three are set again; the other values stay as the first call left them. x 700 is
    // right of the 640-wide screen, so nothing is visible.
    x = 700, w = 10, sw = 5;
    EXPECT_FALSE(DDClipBlt(&g_sdBackBuffer, &x, &y, &w, &h, &g_Surface[SURFACE_BLOCK], &sx, &sy, &sw, &sh));
    // Both widths are zero here, which gives no scale to clip by, and the call reports nothing to
    // draw.
    int a = 0, b = 0, c = 0, d = 10, e = 0, g = 0, k = 0, l = 10;
    EXPECT_FALSE(DDClipBlt(&g_sdBackBuffer, &a, &b, &c, &d, &g_Surface[SURFACE_BLOCK], &e, &g, &k, &l));
}

TEST(SameDrawing, Direct3DAndDirectDraw32GiveTheSamePicture) {
    std::vector<uint32_t> frames[2];
    for (int d3d = 0; d3d < 2; ++d3d) {
        GfxEnv env({d3d ? "D3D32" : "DD32", d3d, 32, 0});
        ASSERT_TRUE(env.Make(SURFACE_BLOCK));
        ASSERT_TRUE(env.Make(SURFACE_CHARA1));
        ASSERT_TRUE(env.Make(SURFACE_CHARA1_REV));
        ASSERT_TRUE(env.Make(SURFACE_FONT16));
        DDClear(&g_sdBackBuffer, 3);
        // The first copy starts at x -16 and the last at 614, so the row is clipped at both sides
        // of the screen.
        for (int i = 0; i < 10; ++i) DDBltFast(&g_sdBackBuffer, -16 + i * 70, 10 + i * 3, 64, 32, &g_Surface[SURFACE_BLOCK], 0, 0, 1);
        DDBltFast(&g_sdBackBuffer, 50, 100, 32, 32, &g_Surface[SURFACE_CHARA1_REV], 0, 0, 1);
        DDBltFast(&g_sdBackBuffer, 90, 100, 32, 32, &g_Surface[SURFACE_CHARA1], 0, 0, 1);
        // 64 pixels from (600, 440) pass both the right and the bottom edge, so the clipping of a
        // scaled copy is compared too.
        DDBltStretch(&g_sdBackBuffer, 600, 440, 64, 64, &g_Surface[SURFACE_CHARA1], 0, 0, 32, 32, 1);
        DDDrawFrame(&g_sdBackBuffer, 5, 300, 100, 50, 3, 200);
        DDDrawText(&g_sdBackBuffer, 20, 200, 8, 8, &g_Surface[SURFACE_FONT16], "^\xDB\xB0\xC4\xDE@\xC1\xAD\xB3 12:34");
        DDBltCircle(&g_sdBackBuffer, 320, 240, 60, 50, 40, 4, &g_Surface[SURFACE_BLOCK], 32, 16, 1);
        frames[d3d] = env.Frame();
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    int diff = 0;
    // Differences are counted so that a failure prints one number and not two whole frames.
    for (size_t i = 0; i < frames[0].size(); ++i) diff += frames[0][i] != frames[1][i];
    EXPECT_EQ(diff, 0);
}

TEST(SoftwarePath, SystemMemoryTexturesDrawLikeTheQuadPath) {
    for (const GfxMode& m : {GfxMode{"D3D32", 1, 32, 0}, GfxMode{"D3D16", 1, 16, 0}}) {
        std::vector<uint32_t> frames[2];
        for (int sys = 0; sys < 2; ++sys) {
            GfxEnv env(m);
            // This has to come after the environment has made the device and before the first
            // Make, which picks the memory for its picture.
            if (sys) lpDevice->SetVideoMemoryTotal(0);  // no room: pictures go to system memory
            ASSERT_TRUE(env.Make(SURFACE_BLOCK));
            ASSERT_TRUE(env.Make(SURFACE_CHARA1));
            ASSERT_TRUE(env.Make(SURFACE_CHARA1_REV));
            EXPECT_EQ(g_Surface[SURFACE_BLOCK].lpDT->nMemoryType, sys ? DTMEMORYTYPE_SYSTEM : DTMEMORYTYPE_VIDEO_RT);
            DDClear(&g_sdBackBuffer, 3);
            DDBltFast(&g_sdBackBuffer, -5, 10, 64, 32, &g_Surface[SURFACE_BLOCK], 0, 0, 1);
            DDBltFast(&g_sdBackBuffer, 100, 10, 32, 32, &g_Surface[SURFACE_CHARA1_REV], 0, 0, 1);
            DDBltStretch(&g_sdBackBuffer, 200, 10, 64, 64, &g_Surface[SURFACE_CHARA1], 0, 0, 32, 32, 1);
            // Doubled, mirrored and doubled, both partly outside.
            DDBltStretch(&g_sdBackBuffer, -7, 100, 64, 64, &g_Surface[SURFACE_CHARA1], 32, 0, 32, 32, 1);
            DDBltStretch(&g_sdBackBuffer, 600, -9, 64, 64, &g_Surface[SURFACE_CHARA1_REV], 0, 0, 32, 32, 0);
            frames[sys] = env.Frame();
        }
        ASSERT_EQ(frames[0].size(), frames[1].size());
        // At 32 bits there is no narrowing, so the two paths must agree exactly.
        if (m.bpp == 32) {
            EXPECT_EQ(frames[0], frames[1]);
            continue;
        }
        // At 16 bits the software copy doubles the texel's green where the
        // device widens it: the two differ at most in green's lowest bit.
        int differ = 0;
        for (size_t i = 0; i < frames[0].size(); ++i) {
            uint32_t a = frames[0][i], b = frames[1][i];
            if (a == b) continue;
            ++differ;
            uint32_t g6a = host::video::FromArgb(a | 0xFF000000u, host::video::PixelFormat::RGB565) >> 5 & 63;
            uint32_t g6b = host::video::FromArgb(b | 0xFF000000u, host::video::PixelFormat::RGB565) >> 5 & 63;
            ASSERT_EQ(a & 0xFF00FFu, b & 0xFF00FFu) << i;
            // Where the frames differ, the device's green has its lowest bit set: 20 of 31 doubles
            // to 40, but widened to six bits it becomes 41. Red and blue have to match.
            ASSERT_EQ(g6a, g6b | 1u) << i;
        }
        EXPECT_GT(differ, 0) << "greens of 16 and more (colour 10 has 20 of 31) gain a bit when widened";
        // Keyed pixels are skipped by the software copy too: the block's hole shows the fill.
        EXPECT_EQ(frames[1][12 * 640 + 2], ShownColour(m, 3));
        // The copy starts at (-5, 10), so x 2 is sheet column 7, and row 20 is sheet row 10, below
        // the hole.
        EXPECT_EQ(frames[0][20 * 640 + 2], PictureColour(m, 10));
    }
}

TEST(Direct3D, BatchRunsFollowSourceChanges) {
    GfxEnv env({"D3D32", 1, 32, 0});
    ASSERT_TRUE(env.Make(SURFACE_BLOCK));
    ASSERT_TRUE(env.Make(SURFACE_CHARA1));
    auto switches = [&](bool interleave) {
        uint64_t before = lpDevice->TargetSwitches();
        DDBltBatchStart(1);
        // The last copy covers x 594 to 625, so clipping removes none of the 100.
        for (int i = 0; i < 100; ++i)
            DDBltFast(&g_sdBackBuffer, i * 6, 0, 32, 32, &g_Surface[interleave && i % 2 ? SURFACE_CHARA1 : SURFACE_BLOCK], 0, 0, 1);
        EXPECT_EQ(lpDevice->TargetSwitches(), before) << "recorded, not drawn";
        DDBltBatchFlush();
        return lpDevice->TargetSwitches() - before;
    };
    EXPECT_EQ(switches(false), 2u) << "one run: its target, then the resting one";
    // Alternating sheets gives 100 runs of one copy, at two target switches each.
    EXPECT_EQ(switches(true), 200u) << "one run per change of sheet";
}

TEST(Direct3D, FillBlendsByItsAlphaAndKeyedTargetsStayTransparent) {
    for (const GfxMode& m : {GfxMode{"D3D32", 1, 32, 0}, GfxMode{"D3D16", 1, 16, 0}}) {
        GfxEnv env(m);
        ASSERT_TRUE(env.Make(SURFACE_BLOCK));
        // The slot gets its size here, before Make creates the surface.
        g_BitmapList[SURFACE_WORK1].width = 64;
        g_BitmapList[SURFACE_WORK1].height = 32;
        ASSERT_TRUE(env.Make(SURFACE_WORK1));
        DDClear(&g_sdBackBuffer, 5);
        D3DFillRect(&g_sdBackBuffer, 0, 0, 10, 10, 0x80000000u);
        uint32_t c = ShownColour(m, 5), half = 0xFF000000u;
        // Black with alpha 128 leaves 127/255 of the background. The added 127 rounds to the
        // nearest value: a channel of 200 gives 25527 / 255 = 100.
        for (int sh : {16, 8, 0}) half |= ((((c >> sh) & 255) * 127 + 127) / 255) << sh;
        if (m.bpp == 16) {
            using host::video::PixelFormat;
            // The blended colour is stored with 16 bits and read back, so the expected one takes
            // the same way.
            half = host::video::ToArgb(host::video::FromArgb(half, PixelFormat::RGB565), PixelFormat::RGB565);
        }
        EXPECT_EQ(env.Pixel(5, 5), half & 0xFFFFFF) << m.name;
        // An unkeyed copy into a keyed off-screen target keeps the hole transparent.
        DDClear(&g_Surface[SURFACE_WORK1], 0);
        DDBltFast(&g_Surface[SURFACE_WORK1], 0, 0, 32, 32, &g_Surface[SURFACE_BLOCK], 0, 0, 0);
        DDBltFast(&g_sdBackBuffer, 100, 100, 32, 32, &g_Surface[SURFACE_WORK1], 0, 0, 1);
        EXPECT_EQ(env.Pixel(102, 102), ShownColour(m, 5)) << m.name;
        EXPECT_EQ(env.Pixel(120, 120), PictureColour(m, 10)) << m.name;
    }
}

TEST(DirectDraw16, TrueColourPixelThatMeetsTheKeyValueStaysVisible) {
    GfxEnv env({"DD16", 0, 16, 0});
    // (255, 1, 255) narrows to the key's pixel value without being the key colour.
    std::vector<uint32_t> px = {0xFF00FF, 0xFF01FF, 0x00FF00, 0x00FF00};
    auto bytes = host::video::EncodeBmp24(4, 1, px);
    // The picture must be in place before Make loads the slot.
    std::ofstream("bmp/Item.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ASSERT_TRUE(env.Make(SURFACE_ITEM));
    DDClear(&g_sdBackBuffer, 5);
    DDBltFast(&g_sdBackBuffer, 0, 0, 4, 1, &g_Surface[SURFACE_ITEM], 0, 0, 1);
    // The lock gives the stored 16-bit values, in which the key and its neighbour can be told
    // apart.
    SurfaceLock lock(&g_sdBackBuffer);
    ASSERT_NE(lock.m_lpBuffer, nullptr);
    EXPECT_EQ(g_dwTransmit, 0xF81Fu);
    EXPECT_EQ(lock.m_lpBuffer->Get(0, 0), PalNumToRGB(5)) << "the key colour is not drawn";
    // Green 1 of 255 is lost in six bits, which would leave 0xF81F, the key itself. Lowering blue
    // from 31 to 30 keeps the pixel visible.
    EXPECT_EQ(lock.m_lpBuffer->Get(1, 0), 0xF81Eu) << "blue at its maximum: one less";
    EXPECT_EQ(lock.m_lpBuffer->Get(2, 0), 0x07E0u);
}
