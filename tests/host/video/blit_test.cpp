/*
 * Checks pixel copies, textured quads and the conversion to 32-bit output on tiny buffers, one row
 * high, whose texels are small distinct numbers. Reading a value back therefore shows which source
 * pixel landed where.
 */
#include <gtest/gtest.h>

#include "host/video/blit.h"
#include "host/video/present.h"

using namespace host::video;

TEST(Blit, KeyedCopySkipsOnlyTheKeyAtEachDepth) {
    for (PixelFormat f : {PixelFormat::I8, PixelFormat::RGB565, PixelFormat::XRGB8888}) {
        PixelBuffer src(4, 1, f), dst(4, 1, f);
        // The source row becomes 1, 2, 7, 4. Only x = 2 matches key 7, so the 99 written below
        // must survive there.
        for (int x = 0; x < 4; ++x) src.Set(x, 0, x == 2 ? 7u : uint32_t(x + 1));
        for (int x = 0; x < 4; ++x) dst.Set(x, 0, 99);
        CopyRectKeyed(dst, 0, 0, src, 0, 0, 4, 1, 7);
        EXPECT_EQ(dst.Get(0, 0), 1u);
        EXPECT_EQ(dst.Get(2, 0), 99u);
        EXPECT_EQ(dst.Get(3, 0), 4u);
    }
}

TEST(Blit, QuadPointSamplesMirroredAndScaledAndBlends) {
    PixelBuffer tex(4, 1, PixelFormat::ARGB8888);
    for (int x = 0; x < 4; ++x) tex.Set(x, 0, 0xFF000000u | uint32_t(x + 1));
    PixelBuffer dst(8, 1, PixelFormat::XRGB8888);
    Quad q;
    q.tex = &tex;
    q.w = 4;
    q.h = 1;
    q.sx = 4;
    // A negative width reads leftwards from sx. Target 0 must take texel 3 (value 4), since index
    // 4 would lie outside the texture.
    q.sw = -4;
    q.sh = 1;
    DrawQuad(dst, q);  // mirrored: 4 3 2 1
    EXPECT_EQ(dst.Get(0, 0), 4u);
    EXPECT_EQ(dst.Get(3, 0), 1u);
    q.x = 0;
    q.w = 8;
    q.sx = 0;
    q.sw = 4;
    DrawQuad(dst, q);  // doubled: 1 1 2 2 ...
    EXPECT_EQ(dst.Get(1, 0), 1u);
    EXPECT_EQ(dst.Get(2, 0), 2u);
    EXPECT_EQ(dst.Get(7, 0), 4u);
    // Transparent texels leave the target; a half-transparent black quad halves it.
    tex.Set(0, 0, 0);
    dst.Set(0, 0, 0x808080);
    q.w = 4;
    DrawQuad(dst, q);
    EXPECT_EQ(dst.Get(0, 0), 0x808080u);
    Quad black;
    black.w = 1;
    black.h = 1;
    // Alpha 0x80 leaves 127/255 of the target: 128 * 127 / 255 = 63.75. The expected 0x40 needs
    // rounding, as cutting off gives 0x3F.
    black.diffuse = 0x80000000u;
    DrawQuad(dst, black);
    EXPECT_EQ(dst.Get(0, 0), 0x404040u);
}

TEST(Present, ConvertsEveryFormatToXrgb) {
    Palette pal{};
    pal[5] = PaletteEntry{1, 2, 3, 0};
    PixelBuffer b8(1, 1, PixelFormat::I8);
    b8.Set(0, 0, 5);
    std::vector<uint32_t> out;
    ToXrgb(b8, &pal, out);
    EXPECT_EQ(out[0], 0x010203u);
    PixelBuffer b16(1, 1, PixelFormat::RGB565);
    // Five set red bits must widen to 0xFF, not 0xF8.
    b16.Set(0, 0, 0xF800);
    ToXrgb(b16, nullptr, out);
    EXPECT_EQ(out[0], 0xFF0000u);
    PixelBuffer b15(1, 1, PixelFormat::ARGB1555);
    b15.Set(0, 0, 0x001F);
    ToXrgb(b15, nullptr, out);
    EXPECT_EQ(out[0], 0x0000FFu);
    PixelBuffer b32(1, 1, PixelFormat::ARGB8888);
    b32.Set(0, 0, 0x80123456u);
    ToXrgb(b32, nullptr, out);
    EXPECT_EQ(out[0], 0x123456u);
}
