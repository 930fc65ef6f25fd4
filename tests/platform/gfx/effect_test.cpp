/*
 * Checks fades, palette arithmetic and the blits that change a picture's shape. The drawing tests
 * clear the back buffer to a known colour, run one effect, read the pixels back and compare them
 * with values worked out here or with edges known from the coded pictures. The fade tests run once
 * per listed mode, because Direct3D and DirectDraw round differently and lower depths lose bits.
 * Fade progress is kept between calls and outlives a test, so the number and order of fade calls
 * matter.
 */
#include "tests/platform/gfx/gfx_fixture.h"

#include <cmath>

class FadeTest : public GfxModeTest {
protected:
    void SetUp() override {
        GfxModeTest::SetUp();
        // The fade angles live for the run: complete both fades first.
        DDFadeOut(g_PaletteBackup, 0, 255, 0, 0, 0, 30, g_Palette, 1);
        // The final argument 1 finishes a fade in a single call, so a test that stopped half-way
        // leaves nothing behind for the next.
        DDFadeIn(g_PaletteBackup, 0, 255, 0, 0, 0, 30, g_Palette, 1);
    }
};

TEST_P(FadeTest, FadeOutStepByStep) {
    DDClear(&g_sdBackBuffer, 77);
    uint32_t base = Shown(77);
    // Works out base under the fade at one angle. Direct3D lays a black quad of alpha 255 -
    // int(255 * s) over it and rounds; DirectDraw multiplies by int(256 * s) and truncates. At 60
    // degrees a green of 176 becomes 152 in Direct3D (factor 220) and 151 in DirectDraw (factor
    // 221).
    auto expectAt = [&](double angle) -> uint32_t {
        double s = std::sin(angle * 3.14159265358979323846 / 180.0);
        uint32_t out = 0;
        for (int sh : {16, 8, 0}) {
            uint32_t c = (base >> sh) & 255, v;
            if (D3D()) {
                uint32_t a = 255 - static_cast<int>(255 * s);
                v = (c * (255 - a) + 127) / 255;
            } else {
                int f = static_cast<int>(256 * s);
                v = (c * f) >> 8;
            }
            out |= v << sh;
        }
        return out;
    };
    for (int step = 0; step < 4; ++step) {
        // The angles are 90, 60, 30 and 0, so the fourth call reaches black and is the one that
        // returns true.
        double angle = 90 - 30 * step;
        // The picture is drawn again every frame; the fade works on it.
        DDClear(&g_sdBackBuffer, 77);
        bool done = DDFadeOut(g_PaletteBackup, 0, 255, 0, 0, 0, 30, g_Palette, 0);
        EXPECT_EQ(done, step == 3);
        uint32_t got = env->Pixel(10, 10);
        if (GetParam().bpp == 32) {
            EXPECT_EQ(got, expectAt(angle)) << "angle " << angle;
        } else if (D3D()) {
            // The black quad blends in 8 bits a channel; the back buffer keeps 5-6-5 of it.
            using host::video::PixelFormat;
            uint32_t narrowed = host::video::FromArgb(expectAt(angle) | 0xFF000000u, PixelFormat::RGB565);
            EXPECT_EQ(got, host::video::ToArgb(narrowed, PixelFormat::RGB565) & 0xFFFFFF) << "angle " << angle;
        } else {
            // 16 and 8 bits: channels narrowed; the picture darkens step by step.
            // (16 bits: the blend scales each field to 8 bits and back, which may drop one step.)
            if (step == 0 && GetParam().bpp == 8) {
                EXPECT_EQ(got, base);
            }
            // The sine of 0 is 0, so this step is black at any depth and can be compared exactly.
            if (step == 3) {
                EXPECT_EQ(got, 0u);
            }
        }
    }
    // A completed fade starts again from its full value.
    DDClear(&g_sdBackBuffer, 77);
    EXPECT_FALSE(DDFadeOut(g_PaletteBackup, 0, 255, 0, 0, 0, 30, g_Palette, 0));
    if (GetParam().bpp != 16 || D3D()) {
        EXPECT_EQ(env->Pixel(10, 10), base);
    }
}

TEST_P(FadeTest, FadeInWithResetCompletesAtOnce) {
    DDClear(&g_sdBackBuffer, 77);
    EXPECT_TRUE(DDFadeIn(g_PaletteBackup, 0, 255, 0, 0, 0, 6, g_Palette, 1));
    if (GetParam().bpp != 16 || D3D()) {
        EXPECT_EQ(env->Pixel(10, 10), Shown(77));
    }
    DDClear(&g_sdBackBuffer, 77);
    EXPECT_FALSE(DDFadeIn(g_PaletteBackup, 0, 255, 0, 0, 0, 6, g_Palette, 0));
    EXPECT_EQ(env->Pixel(10, 10), 0u) << "the next fade-in starts from black";
    // Step 6 visits 0, 6 and so on up to 90, which is 90 / 6 + 1 = 16 calls: one above, these 14
    // unfinished ones, and the one below that returns true.
    for (int i = 0; i < 14; ++i) {
        DDClear(&g_sdBackBuffer, 77);
        EXPECT_FALSE(DDFadeIn(g_PaletteBackup, 0, 255, 0, 0, 0, 6, g_Palette, 0));
    }
    DDClear(&g_sdBackBuffer, 77);
    EXPECT_TRUE(DDFadeIn(g_PaletteBackup, 0, 255, 0, 0, 0, 6, g_Palette, 0)) << "16 calls with step 6";
}

INSTANTIATE_TEST_SUITE_P(Modes, FadeTest,
                         ::testing::Values(GfxMode{"D3D32", 1, 32, 0}, GfxMode{"D3D16", 1, 16, 0}, GfxMode{"DD32", 0, 32, 0},
                                           GfxMode{"DD16", 0, 16, 0},
                                           GfxMode{"DD8", 0, 8, 0}),
                         ModeName);

TEST(Palette, BlendAndRotate) {
    PALETTEENTRY in[256], out[256];
    for (int i = 0; i < 256; ++i) in[i] = PALETTEENTRY{uint8_t(i), uint8_t(255 - i), 101, 0};
    // 128 of 256 towards black halves and truncates: 200 gives 100, 55 gives 27 and 101 gives 50.
    // PC_RESERVED is set although the input flags are 0.
    PalBlend(out, 0, 255, 128, 0, 0, 0, in);
    EXPECT_EQ(out[200].peRed, 100);
    EXPECT_EQ(out[200].peGreen, 27);
    EXPECT_EQ(out[200].peBlue, 50);
    EXPECT_EQ(out[200].peFlags, PC_RESERVED);
    // No device is opened in this test, so the depth is set by hand; it is a global and goes back
    // to 0 at the end.
    g_nDDBpp = 8;
    // Direction 0 moves entries 16 to 31 up by one, the last wrapping to 16; direction 1 moves
    // them down. Both calls read the untouched input, so they do not add up, and entry 40 outside
    // the range is copied.
    PalRotate(out, 16, 31, 1, 0, in);
    EXPECT_EQ(out[16].peRed, 31);
    EXPECT_EQ(out[17].peRed, 16);
    EXPECT_EQ(out[40].peRed, 40);
    PalRotate(out, 16, 31, 1, 1, in);
    EXPECT_EQ(out[31].peRed, 16);
    EXPECT_EQ(out[16].peRed, 17);
    g_nDDBpp = 0;
}

TEST(Widgets, CardFlipPhases) {
    GfxEnv env({"DD32", 0, 32, 0});
    ASSERT_TRUE(env.Make(SURFACE_BLOCK));
    // Draws one frame and measures the card on row 116. That is 16 rows into the card, below the
    // key hole in the back picture's corner, which would hide the left edge. The scan runs past
    // the card's columns 100 to 163 on both sides, so drawing too wide shows up.
    auto drawn = [&](int frame) {
        DDClear(&g_sdBackBuffer, 5);
        DDBltFlip(&g_sdBackBuffer, 100, 100, 64, 32, &g_Surface[SURFACE_BLOCK], 32, 0, &g_Surface[SURFACE_BLOCK], 0, 0, 32, 32, 0,
                  frame, 0);
        auto f = env.Frame();
        int left = -1, right = -1;
        for (int x = 90; x < 180; ++x)
            if (f[116 * 640 + x] != ShownColour(env.Mode(), 5)) {
                if (left < 0) left = x;
                right = x;
            }
        return std::tuple{left - 100, right - left + 1, f[116 * 640 + left]};
    };
    auto [l0, w0, c0] = drawn(0);
    EXPECT_EQ(l0, 0);
    EXPECT_EQ(w0, 64);
    EXPECT_EQ(c0, ShownColour(env.Mode(), 11)) << "front";
    // The front loses one pixel a side per frame, so frame 31 is 64 - 2 * 31 = 2 wide. From frame
    // 32 the back grows, reaching 64 at frame 63.
    auto [l31, w31, c31] = drawn(31);
    EXPECT_EQ(l31, 31);
    EXPECT_EQ(w31, 2);
    auto [l32, w32, c32] = drawn(32);
    EXPECT_EQ(w32, 2);
    EXPECT_EQ(c32, ShownColour(env.Mode(), 10)) << "back";
    auto [l63, w63, c63] = drawn(63);
    EXPECT_EQ(w63, 64);
    auto [l127, w127, c127] = drawn(127);
    EXPECT_EQ(w127, 64);
    EXPECT_EQ(c127, ShownColour(env.Mode(), 11)) << "front again";
}

TEST(Widgets, SplitPushesQuadrantsApart) {
    for (int d3d = 0; d3d < 2; ++d3d) {
        GfxEnv env({"W", d3d, 32, 0});
        ASSERT_TRUE(env.Make(SURFACE_BLOCK));
        DDClear(&g_sdBackBuffer, 5);
        // Cell 1: left half colour 11, right half 12.
        DDBltSplit(&g_sdBackBuffer, 100, 100, 32, 32, &g_Surface[SURFACE_BLOCK], 32, 0, 4, 1);
        auto f = env.Frame();
        auto at = [&](int x, int y) { return f[size_t(y) * 640 + x]; };
        // The quadrants are 16 wide and d is 4, so they cover columns 96 to 111 and 120 to 135,
        // with the gap at 112 to 119.
        EXPECT_EQ(at(96, 96), ShownColour(env.Mode(), 11)) << "top-left to (x - d, y - d)";
        EXPECT_EQ(at(111, 111), ShownColour(env.Mode(), 11));
        EXPECT_EQ(at(112, 100), ShownColour(env.Mode(), 5)) << "the gap";
        EXPECT_EQ(at(120, 96), ShownColour(env.Mode(), 12)) << "top-right to (x + w/2 + d, y - d)";
        EXPECT_EQ(at(96, 120), ShownColour(env.Mode(), 11)) << "bottom-left to (x - d, y + h/2 + d)";
        EXPECT_EQ(at(135, 135), ShownColour(env.Mode(), 12));
    }
}

TEST(Widgets, CircleCopiesRowsOfTheDisc) {
    for (int d3d = 0; d3d < 2; ++d3d) {
        GfxEnv env({"C", d3d, 32, 0});
        ASSERT_TRUE(env.Make(SURFACE_WINDOW));  // 64 x 64 of colour 30
        DDClear(&g_sdBackBuffer, 5);
        DDBltCircle(&g_sdBackBuffer, 200, 200, 32, 32, 10, 1, &g_Surface[SURFACE_WINDOW], 32, 32, 0);
        auto f = env.Frame();
        auto inked = [&](int x, int y) { return f[size_t(y) * 640 + x] == ShownColour(env.Mode(), 30); };
        // Row 0: half chord min(10, r - 1) = 9 -> x - 9 .. x + 8.
        EXPECT_TRUE(inked(191, 200));
        EXPECT_TRUE(inked(208, 200));
        EXPECT_FALSE(inked(190, 200));
        EXPECT_FALSE(inked(209, 200));
        // Row -10 is the top; row 9 (i = r - 1) the bottom; row 10 is not drawn.
        EXPECT_FALSE(inked(200, 210));
        // Row 9 reaches floor(sqrt(100 - 81)) = 4, so columns 196 to 203 are inked and 200 is
        // among them.
        EXPECT_TRUE(inked(200, 209));
        EXPECT_FALSE(inked(200, 189));
        // Row 6: floor(sqrt(100 - 36)) = 8 -> x - 8 .. x + 7.
        EXPECT_TRUE(inked(192, 206));
        EXPECT_FALSE(inked(191, 206));
        EXPECT_TRUE(inked(207, 206));
        EXPECT_FALSE(inked(208, 206));
    }
}
