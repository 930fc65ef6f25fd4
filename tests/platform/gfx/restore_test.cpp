/*
 * Loses the display device on purpose under Direct3D and DirectDraw and checks what a restore
 * brings back. Both tests make surfaces through GfxEnv, lose the device, restore, then draw again
 * and compare frame pixels with the colours the fixture predicts. Picture surfaces must show their
 * content again, while the work surface comes back with bLost set, so its user knows to redraw it.
 */
#include "tests/platform/gfx/gfx_fixture.h"

#include "host/video/loss.h"
#include "platform/gfx/font.h"

TEST(Restore, Direct3DResetRemakesPicturesAndMarksBlankSurfaces) {
    for (int bpp : {32, 16}) {
        GfxMode mode{"D3D", 1, bpp, 0};
        GfxEnv env(mode);
        ASSERT_TRUE(env.Make(SURFACE_BLOCK));
        ASSERT_TRUE(env.Make(SURFACE_WINDOW));
        ASSERT_TRUE(env.Make(SURFACE_CHARA1));
        ASSERT_TRUE(env.Make(SURFACE_CHARA1_REV));
        // The size goes into the table entry before Make, which is given nothing but the surface
        // number.
        g_BitmapList[SURFACE_WORK1].width = 64;
        g_BitmapList[SURFACE_WORK1].height = 48;
        ASSERT_TRUE(env.Make(SURFACE_WORK1));
        ASSERT_EQ(CreateFontTable(&g_Font, &g_FontDesc, 1), 1);
        // Kept to show that the restore refills the same texture slots. Textures appended at every
        // loss could still pass the pixel checks below, but the list would grow.
        int texNo = g_Surface[SURFACE_BLOCK].lpDT->nTexNo;
        size_t listed = g_TextureList.size();

        // With 1, the first DDRestoreSurface below still answers 0 and the second succeeds, so a
        // caller that has to retry is covered too.
        host::video::SimulateDeviceLoss(1);
        EXPECT_FALSE(D3DPresent(60, 0, nullptr));
        EXPECT_EQ(static_cast<host::headless::HeadlessHost&>(host::Get()).Minimized(), !mode.windowed);
        EXPECT_EQ(DDRestoreSurface(), 0) << "not yet resettable";
        DDBltFast(&g_sdBackBuffer, 0, 0, 32, 32, &g_Surface[SURFACE_BLOCK], 0, 0, 1);  // no crash while lost
        EXPECT_EQ(DDRestoreSurface(), 1);
        EXPECT_FALSE(static_cast<host::headless::HeadlessHost&>(host::Get()).Minimized());
        EXPECT_EQ(g_Surface[SURFACE_BLOCK].lpDT->nTexNo, texNo);
        EXPECT_EQ(g_TextureList.size(), listed);
        EXPECT_EQ(g_Surface[SURFACE_WORK1].bLost, 1);
        EXPECT_EQ(g_Surface[SURFACE_BLOCK].bLost, 0);
        EXPECT_EQ(g_Surface[SURFACE_WINDOW].lpDT->bColorKey, 0) << "an unkeyed picture stays unkeyed";

        DDClear(&g_sdBackBuffer, 5);
        DDBltFast(&g_sdBackBuffer, 100, 100, 32, 32, &g_Surface[SURFACE_BLOCK], 0, 0, 1);
        DDBltFast(&g_sdBackBuffer, 200, 100, 32, 32, &g_Surface[SURFACE_WINDOW], 0, 0, 1);
        DDBltFast(&g_sdBackBuffer, 300, 100, 32, 32, &g_Surface[SURFACE_CHARA1_REV], 0, 0, 1);
        g_Font.Draw(&g_sdBackBuffer, 0, 300, "Font");
        auto f = env.Frame();
        // The frame is indexed y * 640 + x. The block was drawn at (100, 100), so this is its
        // pixel (2, 2), a key hole through which the fill of colour 5 shows. The next line reads
        // its pixel (20, 20), which is solid.
        EXPECT_EQ(f[102 * 640 + 102], ShownColour(mode, 5));
        EXPECT_EQ(f[120 * 640 + 120], PictureColour(mode, 10));
        EXPECT_EQ(f[120 * 640 + 220], PictureColour(mode, 30));
        EXPECT_EQ(f[120 * 640 + 331], PictureColour(mode, 22));
        int ink = 0;
        // Rows 300 to 315 are the one 16-pixel line of text. The count only shows that letters
        // appeared, not their shape.
        for (int i = 300 * 640; i < 316 * 640; ++i) ink += f[i] == ShownColour(mode, 255);
        EXPECT_GT(ink, 20);
        EXPECT_TRUE(D3DPresent(60, 0, nullptr));
        g_Font.Release();
    }
}

TEST(Restore, DirectDrawReloadsPicturesAndThePaletteAsShown) {
    for (int bpp : {8, 16, 32}) {
        GfxMode mode{"DD", 0, bpp, 0};
        GfxEnv env(mode);
        ASSERT_TRUE(env.Make(SURFACE_BLOCK));
        ASSERT_TRUE(env.Make(SURFACE_BACK));
        g_BitmapList[SURFACE_WORK1].width = 64;
        g_BitmapList[SURFACE_WORK1].height = 48;
        ASSERT_TRUE(env.Make(SURFACE_WORK1));
        // Fade halfway, so the palette as shown differs from the one loaded.
        for (int i = 0; i < 2; ++i) DDFadeOut(g_PaletteBackup, 0, 255, 0, 0, 0, 30, g_Palette, 0);
        auto shownBefore = g_lpDDPalette->entries;
        host::video::CurrentDrawDevice()->SimulateLoss();
        // Every entry is overwritten, so leftovers of the old palette cannot pass for a restored
        // one.
        for (auto& e : g_lpDDPalette->entries) e = PALETTEENTRY{1, 2, 3, 0};
        EXPECT_TRUE(DDRestore());
        EXPECT_EQ(g_Surface[SURFACE_WORK1].bLost, 1);
        if (bpp == 8) {
            EXPECT_EQ(g_lpDDPalette->entries[77].peRed, shownBefore[77].peRed);
            EXPECT_EQ(g_lpDDPalette->entries[77].peRed, g_PaletteBackup[77].peRed);
        }
        for (auto& e : g_lpDDPalette->entries) (void)e;
        DDFadeOut(g_PaletteBackup, 0, 255, 0, 0, 0, 30, g_Palette, 1);  // complete, then full again
        DDFadeOut(g_PaletteBackup, 0, 255, 0, 0, 0, 30, g_Palette, 0);
        DDClear(&g_sdBackBuffer, 5);
        DDBltFast(&g_sdBackBuffer, 100, 100, 32, 32, &g_Surface[SURFACE_BLOCK], 0, 0, 1);
        DDBltFast(&g_sdBackBuffer, 0, 0, 70, 20, &g_Surface[SURFACE_BACK], 0, 0, 0);
        auto f = env.Frame();
        EXPECT_EQ(f[120 * 640 + 120], PictureColour(mode, 10));
        EXPECT_EQ(f[102 * 640 + 102], ShownColour(mode, 5));
        if (bpp != 8) {
            // A true-colour picture at 16 bits: each channel scaled by its maximum / 255.
            uint32_t c = CodedColour(46), r = c >> 16, g = (c >> 8) & 255, b = c & 255;
            // Integer division rounds down: a red of 200 becomes 200 * 31 / 255 = 24 and a green
            // of 200 becomes 200 * 63 / 255 = 49. ToArgb widens the packed value again, and the
            // mask, which applies to this 16-bit branch only, drops the alpha byte.
            uint32_t expect = bpp == 32 ? c
                                        : host::video::ToArgb((r * 31 / 255) << 11 | (g * 63 / 255) << 5 | (b * 31 / 255),
                                                              host::video::PixelFormat::RGB565) & 0xFFFFFF;
            EXPECT_EQ(f[5 * 640 + 65], expect) << "a system-memory picture keeps its content";
        }
    }
}
