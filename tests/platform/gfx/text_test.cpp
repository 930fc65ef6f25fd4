/*
 * Draws text in two ways, from the coded font sheet with DDDrawText and with Font objects and
 * their glyph caches, and checks it by reading pixels back. TextTest runs once for each entry of
 * kModes, while the two FontFixedPitch tests each choose one mode. Since every sheet cell has its
 * own colour, one pixel is enough to tell which cell was drawn. Frame returns a copy of the back
 * buffer, so drawing has to come before it.
 */
#include "tests/platform/gfx/gfx_fixture.h"

#include "platform/gfx/font.h"

class TextTest : public GfxModeTest {
protected:
    // The font cell drawn at (x, y): its colour, or -1 for the background.
    int CellAt(const std::vector<uint32_t>& f, int x, int y) {
        // The search runs backwards from the pixel: the lowest byte value whose sheet colour
        // matches is the answer. It compares with Picture rather than Shown, because cells are
        // copied from a picture and in 16-bit Direct3D that colour can differ from a fill.
        uint32_t c = f[size_t(y) * 640 + x];
        for (int b = 0; b < 256; ++b)
            if (Picture(FontCellIndex(b)) == c) return b;
        return -1;
    }
};

TEST_P(TextTest, KanaMarkupPicksCells) {
    ASSERT_TRUE(env->Make(SURFACE_FONT16));
    DDClear(&g_sdBackBuffer, 0xF0);
    SD* font = &g_Surface[SURFACE_FONT16];
    // '^' and '@' switch the kana mode and take no cell, so the cells fall at x 0, 8, 16, then 24,
    // 32, 40, 48, then 56 and 64. In hiragana mode 0xB1 is drawn from cell 0x11 and 0xC1 from
    // 0x81; after '^' 0xB1 keeps its own cell.
    DDDrawText(&g_sdBackBuffer, 0, 0, 8, 8, font, "\xB1\xB2\xB3^\xB1\xB2\xB3\xDE@\xC1\xDE");
    DDDrawText(&g_sdBackBuffer, 100, 100, 8, 8, font, "12:34$5\n6");
    auto f = env->Frame();
    // Hiragana first: a, i, u from row 1; after '^' the katakana of row 11.
    EXPECT_EQ(CellAt(f, 1, 1), 0x11);
    EXPECT_EQ(CellAt(f, 9, 1), 0x12);
    EXPECT_EQ(CellAt(f, 17, 1), 0x13);
    EXPECT_EQ(CellAt(f, 25, 1), 0xB1);
    EXPECT_EQ(CellAt(f, 41, 1), 0xB3);
    EXPECT_EQ(CellAt(f, 49, 1), 0xDE) << "sound mark in its own row";
    EXPECT_EQ(CellAt(f, 57, 1), 0x81) << "C1 in hiragana mode: row 8";
    EXPECT_EQ(CellAt(f, 65, 1), 0xDE);
    // 12:34 -> "12" then "34" on the next line at the same x; '$' leaves no gap.
    EXPECT_EQ(CellAt(f, 101, 101), '1');
    EXPECT_EQ(CellAt(f, 109, 101), '2');
    EXPECT_EQ(CellAt(f, 101, 109), '3');
    EXPECT_EQ(CellAt(f, 117, 109), '5');
    // The newline acts like ':' and goes back to x 100, now on the third line at y 100 + 2 * 8 =
    // 116.
    EXPECT_EQ(CellAt(f, 101, 117), '6');
}

TEST_P(TextTest, LongLineBreaksAtTheScreenWidth) {
    ASSERT_TRUE(env->Make(SURFACE_FONT16));
    DDClear(&g_sdBackBuffer, 0xF0);
    // The break comes after 80 cells counted from the start of the text, not at the screen edge.
    // From x 40 the 80 letters A reach x 680, so those past 640 are clipped, and B lands at (40,
    // 308).
    std::string line(81, 'A');
    line.back() = 'B';
    DDDrawText(&g_sdBackBuffer, 40, 300, 8, 8, &g_Surface[SURFACE_FONT16], line.c_str());
    DDDrawText(&g_sdBackBuffer, 0, 0, 8, 8, &g_Surface[SURFACE_FONT16], "");
    auto f = env->Frame();
    EXPECT_EQ(CellAt(f, 41, 309), 'B') << "the 81st cell starts the next line at the text's x";
    EXPECT_EQ(CellAt(f, 639, 301), 'A') << "cells run past the right edge are clipped";
}

TEST_P(TextTest, FontMeasuresAndDrawsInPalette255) {
    ASSERT_EQ(CreateFontTable(&g_Font, &g_FontDesc, 1), 1);
    FontSize one = g_Font.GetTextSize(nullptr, "AB");
    FontSize two = g_Font.GetTextSize(nullptr, "AB\nABCD");
    // A trailing newline opens a line of its own, so the height is 2 * 16 = 32 although nothing
    // stands on it.
    FontSize trailing = g_Font.GetTextSize(nullptr, "AB\n");
    EXPECT_GT(one.cx, 8);
    EXPECT_EQ(one.cy, 16);
    EXPECT_EQ(two.cy, 32);
    EXPECT_GT(two.cx, one.cx);
    EXPECT_EQ(trailing.cy, 32);
    DDClear(&g_sdBackBuffer, 5);
    // The second bytes 0x65, 0x58 and 0x67 are also the letters e, X and g, so text read byte by
    // byte would measure and draw wrongly.
    const char* msg = "\x83\x65\x83\x58\x83\x67 Test";  // テスト Test
    g_Font.Draw(&g_sdBackBuffer, 50, 60, msg);
    FontSize sz = g_Font.GetTextSize(nullptr, msg);
    auto f = env->Frame();
    int ink = 0, other = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint32_t c = f[size_t(y) * 640 + x];
            bool inside = x >= 50 && x < 50 + sz.cx && y >= 60 && y < 60 + sz.cy;
            // One stray pixel outside the box adds 1000 and breaks the upper limit below, so a
            // single counter serves both checks. The ink inside must stay under 1000 as well.
            if (c == Shown(255)) ink += inside ? 1 : 1000;
            else if (c != Shown(5)) ++other;
        }
    EXPECT_GT(ink, 40);
    EXPECT_LT(ink, 1000) << "no ink outside the measured box";
    EXPECT_EQ(other, 0) << "monochrome: no fringe colours";
    g_Font.Release();
}

INSTANTIATE_TEST_SUITE_P(Modes, TextTest, ::testing::ValuesIn(kModes, kModes + kModeCount), ModeName);

TEST(FontFixedPitch, HalfCacheCellsAndFullWidthCache) {
    GfxEnv env({"D3D32", 1, 32, 0});
    Font f;
    ASSERT_TRUE(f.Create("", 0, 16, 16, 16, 255, nullptr, 1));
    ASSERT_NE(f.m_lpFastFont_Half, nullptr);
    // The literal is split because \xB1A would be read as one hex escape. The first line has two
    // one-byte characters at a pitch of 16, giving 32; the second has one two-byte character.
    FontSize s = f.GetTextSizeFixed("\xB1" "A\n\x82\xA0");
    EXPECT_EQ(s.cx, 32);
    EXPECT_EQ(s.cy, 32);
    int before = f.m_lpFastFont_FullAdd->m_nCount;
    DDClear(&g_sdBackBuffer, 5);
    f.Draw(&g_sdBackBuffer, 0, 0, "\x88\xA4");  // 愛: not in the pre-fill list
    // The first draw of a glyph that is not cached adds one entry; the second draw must find it
    // and leave the count alone.
    EXPECT_EQ(f.m_lpFastFont_FullAdd->m_nCount, before + 1);
    f.Draw(&g_sdBackBuffer, 0, 20, "\x88\xA4");
    EXPECT_EQ(f.m_lpFastFont_FullAdd->m_nCount, before + 1);
    auto frame = env.Frame();
    int top = 0, bottom = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            top += frame[size_t(y) * 640 + x] == ShownColour(env.Mode(), 255);
            bottom += frame[size_t(y + 20) * 640 + x] == ShownColour(env.Mode(), 255);
        }
    EXPECT_GT(top, 10);
    EXPECT_EQ(top, bottom) << "the cached glyph is the drawn one";
    f.Release();
}

TEST(FontFixedPitch, SpecialGlyphsAndHalfCacheCells) {
    GfxEnv env({"DD32", 0, 32, 0});
    ASSERT_TRUE(env.Make(SURFACE_BLOCK));  // stands in for the special-glyph picture
    Font f;
    ASSERT_TRUE(f.Create("", 0, 16, 16, 16, 255, &g_Surface[SURFACE_BLOCK], 1));
    DDClear(&g_sdBackBuffer, 5);
    f.Draw(&g_sdBackBuffer, 0, 0, "abc");
    f.Draw(&g_sdBackBuffer, 0, 40, "abc", 1);
    auto frame = env.Frame();
    auto at = [&](int x, int y) { return frame[size_t(y) * 640 + x]; };
    // a, b, c: cells at x 0, 16 and 32 of the special picture (key hole at 0..7 of cell a).
    EXPECT_EQ(at(2, 2), ShownColour(env.Mode(), 5));
    // Both x 12 (in a) and x 20 (in b) lie in the picture's area of colour 10, and x 36 (in c)
    // lies in that of colour 11, so the letters take neighbouring 16-pixel pieces.
    EXPECT_EQ(at(12, 12), ShownColour(env.Mode(), 10));
    EXPECT_EQ(at(20, 12), ShownColour(env.Mode(), 10));
    EXPECT_EQ(at(36, 12), ShownColour(env.Mode(), 11));
    int text = 0;
    for (int y = 40; y < 56; ++y)
        for (int x = 0; x < 48; ++x) text += at(x, y) == ShownColour(env.Mode(), 255);
    EXPECT_GT(text, 20) << "bNoSpecial draws letters";
    // The half cache holds byte 0xB1 in column 1 of row 11.
    DDClear(&g_sdBackBuffer, 5);
    f.Draw(&g_sdBackBuffer, 100, 100, "\xB1");
    // The high half of 0xB1 gives the row, 11 * 16 = 176, and the low half the column, 1 * 16 =
    // 16.
    DDBltFast(&g_sdBackBuffer, 200, 100, 16, 16, &f.m_lpFastFont_Half->m_sdCache, 16, 176, 1);
    // The frame is read again to include the later drawing; the lambda holds it by reference and
    // so sees the new content.
    frame = env.Frame();
    int same = 0, ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            same += at(100 + x, 100 + y) == at(200 + x, 100 + y);
            ink += at(100 + x, 100 + y) == ShownColour(env.Mode(), 255);
        }
    EXPECT_EQ(same, 256);
    // Two blank cells would also agree in all 256 pixels, so some ink is required.
    EXPECT_GT(ink, 10);
    f.Release();
}
