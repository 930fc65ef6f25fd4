// Every fast loop of the blitter against the general per-pixel path, on
// coded sheets: each pixel's value says where it came from, so a pixel
// taken from the wrong place, written to the wrong place, or left out
// shows. Both fast table sets run (AVX2 where the processor has it, and
// the 16-byte one every x86-64 processor has).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/video/blit.h"

using namespace host::video;

namespace {

// Restores the fastest loops when a test ends.
struct PathGuard {
    // The choice of loops outlasts the call that makes it, so it is put back in a destructor,
    // which also runs when a test returns early.
    ~PathGuard() { SetBlitPath(BlitPath::Fastest); }
};

// Mixes the position and a salt into one repeatable value. Unsigned arithmetic wraps by
// definition, so the result is the same everywhere. Sheets made with different salts differ, so an
// untouched background pixel can be told from a copied one.
uint32_t Code(int x, int y, uint32_t salt) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ salt * 83492791u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ (h >> 15);
}

// How the alpha of a coded sheet is chosen.
enum class Alpha { Opaque, Binary, Any };

uint32_t AlphaAt(int x, int y, Alpha a) {
    switch (a) {
    case Alpha::Opaque: return 255;
    // Clear pixels lie on slanted lines: x = 0, 5, 10 in row 0, then x = 3, 8, 13 in row 1. A
    // vector therefore mixes clear and opaque pixels in changing places.
    case Alpha::Binary: return (x + 2 * y) % 5 == 0 ? 0 : 255;
    case Alpha::Any: {
        static const uint32_t kAlphas[] = {0, 255, 255, 1, 128, 255, 0, 254, 255, 77};
        // Steps of 3 modulo 10 visit every entry, so any ten neighbouring pixels of a row have all
        // ten alphas between them. Row 0 begins with entries 0, 3, 6 and 9, which are 0, 1, 0 and
        // 77.
        return kAlphas[(x * 3 + y * 7) % 10];
    }
    }
    return 255;
}

// A sheet of w x h in format f whose raw values encode (x, y); where key is
// given, every seventh pixel or so holds it.
PixelBuffer Sheet(int w, int h, PixelFormat f, uint32_t salt, Alpha a = Alpha::Opaque, const uint32_t* key = nullptr) {
    PixelBuffer b(w, h, f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = Code(x, y, salt), v;
            uint32_t al = AlphaAt(x, y, a);
            switch (f) {
            case PixelFormat::I8: v = c & 0xFF; break;
            case PixelFormat::RGB565: v = c & 0xFFFF; break;
            // This format has one alpha bit, so the chosen alpha is cut at the middle: 127 gives a
            // clear bit and 128 a set one.
            case PixelFormat::ARGB1555: v = (c & 0x7FFF) | (al >= 128 ? 0x8000u : 0u); break;
            case PixelFormat::XRGB8888: v = c & 0x00FFFFFFu; break;
            default: v = (c & 0x00FFFFFFu) | al << 24; break;
            }
            // Comes after the format switch so that the key replaces the whole raw value, alpha
            // included. Row 0 holds it at x = 0, 7, 14 and row 1 at x = 5, 12, 19, which moves it
            // through the vector positions.
            if (key && (x * 5 + y * 3) % 7 == 0) v = *key;
            b.Set(x, y, v);
        }
    // The flag has to match what the sheet holds: false for the mixed alphas, true where each
    // pixel is fully clear or fully opaque.
    b.binaryAlpha = a != Alpha::Any;
    return b;
}

PixelBuffer Clone(const PixelBuffer& b) {
    PixelBuffer c(b.Width(), b.Height(), b.Format());
    // Copies whole rows with any padding, which relies on two buffers of the same size and format
    // having the same pitch.
    std::memcpy(c.Bits(), b.Bits(), size_t(b.PitchBytes()) * b.Height());
    // Lies outside the pixel memory, so the copy above does not carry it over.
    c.binaryAlpha = b.binaryAlpha;
    return c;
}

::testing::AssertionResult SamePixels(const PixelBuffer& got, const PixelBuffer& want) {
    // Every mismatch is counted, but the coordinates are taken just while the count is still zero,
    // so they name the first one in reading order.
    int differ = 0, fx = -1, fy = -1;
    for (int y = 0; y < want.Height(); ++y)
        for (int x = 0; x < want.Width(); ++x)
            if (got.Get(x, y) != want.Get(x, y) && differ++ == 0) {
                fx = x;
                fy = y;
            }
    // Past this point at least one pixel differed, so fx and fy are real coordinates and no longer
    // -1.
    if (!differ) return ::testing::AssertionSuccess();
    std::ostringstream m;
    m << differ << " pixels differ, first at (" << fx << ", " << fy << "): 0x" << std::hex << got.Get(fx, fy) << " instead of 0x"
      << want.Get(fx, fy);
    return ::testing::AssertionFailure() << m.str();
}

// Labels for the two fast sets in failure messages; the general path is never passed in.
const char* PathName(BlitPath p) { return p == BlitPath::Fastest ? "fastest" : "16-byte"; }

// Draws on a copy of background with each fast table set and with the
// general path, and compares the results.
void ExpectLikeGeneral(const PixelBuffer& background, const std::function<void(PixelBuffer&)>& draw, const std::string& what) {
    // The drawing function runs three times, each time on a fresh copy of the background. It must
    // give the same result on each run and change nothing but the buffer it is handed, or the
    // copies would differ for reasons other than the loops.
    PathGuard guard;
    // The general path sets the standard. The comparison shows that the fast loops agree with it,
    // not that it is right in itself.
    SetBlitPath(BlitPath::General);
    PixelBuffer want = Clone(background);
    draw(want);
    for (BlitPath p : {BlitPath::Fastest, BlitPath::Sse2}) {
        SetBlitPath(p);
        PixelBuffer got = Clone(background);
        draw(got);
        EXPECT_TRUE(SamePixels(got, want)) << what << ", " << PathName(p) << " loops";
    }
}

// Together these cover pixels of one, two and four bytes.
const PixelFormat kAllFormats[] = {PixelFormat::I8, PixelFormat::RGB565, PixelFormat::ARGB1555, PixelFormat::XRGB8888,
                                   PixelFormat::ARGB8888};
const char* FormatName(PixelFormat f) {
    switch (f) {
    case PixelFormat::I8: return "I8";
    case PixelFormat::RGB565: return "RGB565";
    case PixelFormat::ARGB1555: return "ARGB1555";
    case PixelFormat::XRGB8888: return "XRGB8888";
    case PixelFormat::ARGB8888: return "ARGB8888";
    }
    return "?";
}

// Widths around every vector size (4, 8, 16 and 32 pixels) and its halves.
const int kWidths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 70};

} // namespace

TEST(BlitPaths, KeyedAndPlainCopiesAtEveryDepth) {
    for (PixelFormat f : kAllFormats) {
        // The mask keeps the key within a one-byte pixel; 0x5A fits, so the key is the same at
        // every depth.
        const uint32_t key = 0x5A & (BytesPerPixel(f) == 1 ? 0xFF : 0xFFFFFFFF);
        PixelBuffer src = Sheet(80, 12, f, 1, Alpha::Binary, &key);
        PixelBuffer dst = Sheet(90, 14, f, 2);
        for (int w : kWidths) {
            std::ostringstream what;
            what << FormatName(f) << " width " << w;
            // The source ends exactly at its right edge, (80 - w) + w = 80, where reading too far
            // would leave the row. The target ends at column 87 of 90, which leaves three pixels
            // to show a write that runs on. Both start columns move with the width, so the
            // alignment changes too.
            ExpectLikeGeneral(
                dst, [&](PixelBuffer& d) { CopyRectKeyed(d, 90 - w - 3, 1, src, 80 - w, 2, w, 9, key); }, "keyed " + what.str());
            ExpectLikeGeneral(dst, [&](PixelBuffer& d) { CopyRect(d, 3, 2, src, 0, 1, w, 10); }, "copy " + what.str());
            // Fills the full height up to the right edge, so a start that is one pixel off shows
            // in the column before it.
            ExpectLikeGeneral(dst, [&](PixelBuffer& d) { FillRect(d, 90 - w, 0, w, 14, key); }, "fill " + what.str());
        }
        // Copies within one buffer, overlapping both ways.
        ExpectLikeGeneral(dst, [&](PixelBuffer& d) { CopyRect(d, 5, 3, d, 0, 0, 60, 10); }, std::string(FormatName(f)) + " overlap down");
        // The target lies before the source here, so rows can be copied in rising order. The copy
        // above moves rows 0 to 9 down to 3 to 12 and needs the opposite order, or row 3 would be
        // overwritten before it is read.
        ExpectLikeGeneral(dst, [&](PixelBuffer& d) { CopyRect(d, 0, 0, d, 7, 2, 60, 10); }, std::string(FormatName(f)) + " overlap up");
        // Source and target share a row, two columns apart, so a pixel may be overwritten before
        // its turn to be read. The outcome depends on the order of reads and writes, and the fast
        // loops have to match the general path in that too.
        ExpectLikeGeneral(
            dst, [&](PixelBuffer& d) { CopyRectKeyed(d, 2, 0, d, 0, 0, 60, 10, key); }, std::string(FormatName(f)) + " keyed overlap");
    }
}

TEST(BlitPaths, StretchesEveryScaleAndClip) {
    struct Scale {
        int sw, dw;
    };
    // 1:1, exactly 2x (the doubled loop), other enlargements and reductions.
    const Scale kCols[] = {{16, 16}, {16, 32}, {15, 30}, {33, 66}, {4, 8}, {13, 37}, {37, 13}, {5, 15}, {32, 17}, {1, 9}};
    // The same struct serves for rows, where sw and dw are heights: unchanged, doubled, and seven
    // rows reduced to three.
    const Scale kRows[] = {{6, 6}, {6, 12}, {7, 3}};
    // One format for each pixel size of one, two and four bytes.
    for (PixelFormat f : {PixelFormat::I8, PixelFormat::RGB565, PixelFormat::XRGB8888}) {
        const uint32_t key = 0x33;
        PixelBuffer src = Sheet(48, 16, f, 3, Alpha::Opaque, &key);
        PixelBuffer dst = Sheet(100, 30, f, 4);
        // Each pair of scales is drawn once fully inside and then at six clipped places, keyed and
        // unkeyed. For a target 32 wide, the rightmost place starts at 100 - 32 + 5 = 73 and loses
        // five columns. At -3 a doubled row starts with output column 3, the second copy of texel
        // 1.
        for (const Scale& c : kCols)
            for (const Scale& r : kRows)
                for (bool keyed : {false, true}) {
                    std::ostringstream what;
                    what << FormatName(f) << " " << c.sw << "->" << c.dw << " x " << r.sw << "->" << r.dw << (keyed ? " keyed" : "");
                    // The largest target, 66 by 12 placed at (2, 1), still fits the 100 by 30
                    // sheet, so this call needs no clipping.
                    ExpectLikeGeneral(dst, [&](PixelBuffer& d) { StretchRect(d, 2, 1, c.dw, r.dw, src, 3, 2, c.sw, r.sw, keyed, key); },
                                      what.str());
                    // Partly outside on every side; odd first columns start a
                    // doubled row on the second copy of a texel.
                    for (int dx : {-3, -1, 100 - c.dw + 5})
                        for (int dy : {-2, 30 - r.dw + 1})
                            ExpectLikeGeneral(
                                dst, [&](PixelBuffer& d) { StretchRectClipped(d, dx, dy, c.dw, r.dw, src, 1, 0, c.sw, r.sw, keyed, key); },
                                what.str() + " clipped at " + std::to_string(dx) + ", " + std::to_string(dy));
                }
    }
}

TEST(BlitPaths, TexturedQuadsEveryFormatStateAndMapping) {
    struct Tex {
        const char* name;
        PixelFormat f;
        Alpha a;
    };
    // The two A8R8G8B8 entries differ in their alphas: the first has just 0 and 255, the second
    // values in between, which need real blending.
    const Tex kTextures[] = {{"A8R8G8B8 picture", PixelFormat::ARGB8888, Alpha::Binary},
                             {"A8R8G8B8 drawn", PixelFormat::ARGB8888, Alpha::Any},
                             {"A1R5G5B5", PixelFormat::ARGB1555, Alpha::Binary},
                             {"X8R8G8B8", PixelFormat::XRGB8888, Alpha::Opaque},
                             {"R5G6B5", PixelFormat::RGB565, Alpha::Opaque},
                             {"I8", PixelFormat::I8, Alpha::Opaque}};
    struct State {
        const char* name;
        uint32_t diffuse;
        int colorOp, alphaOp;
        bool blend;
    };
    // Covers the texture alone, the diffuse colour alone, their product, and drawing without
    // blending. Modulating by full white leaves the texture's colours as they are, so "plain" and
    // "select" ask for the same colour by different operations.
    const State kStates[] = {{"plain", 0xFFFFFFFFu, kOpModulate, kOpSelectArg1, true},
                             {"select", 0xFFFFFFFFu, kOpSelectArg1, kOpModulate, true},
                             {"opaque", 0xFFFFFFFFu, kOpModulate, kOpDisable, true},
                             {"tinted", 0x80FF8040u, kOpModulate, kOpModulate, true},
                             {"diffuse only", 0x60204080u, kOpSelectArg2, kOpSelectArg2, true},
                             {"no blending", 0xFFFFFFFFu, kOpModulate, kOpSelectArg1, false}};
    struct Map {
        const char* name;
        int x, y, w, h, sx, sy, sw, sh;
    };
    // Target rectangle first, then the part of the 48 by 16 texture. A negative source size runs
    // backwards from the given edge: "mirrored" goes from column edge 40 back to 7, and "upside
    // down" from row edge 12 back to 2. "1:1 clipped right and bottom" starts at (60, 20) on an 80
    // by 24 target, so 20 columns and 4 rows of it remain. "wrapped" starts six columns and three
    // rows before the texture.
    const Map kMaps[] = {
        {"1:1", 3, 2, 32, 8, 4, 1, 32, 8},
        {"1:1 narrow", 5, 1, 3, 5, 0, 0, 3, 5},
        {"1:1 clipped left and top", -5, -3, 37, 9, 2, 2, 37, 9},
        {"1:1 clipped right and bottom", 60, 20, 40, 20, 0, 0, 40, 20},
        {"mirrored", 2, 2, 33, 7, 40, 1, -33, 7},
        {"mirrored clipped", -7, 1, 20, 6, 30, 0, -20, 6},
        {"doubled", 1, 1, 34, 14, 3, 2, 17, 7},
        {"doubled clipped odd", -3, -1, 32, 12, 5, 0, 16, 6},
        {"tripled", 0, 0, 45, 9, 1, 1, 15, 3},
        {"shrunk", 4, 3, 11, 5, 0, 0, 40, 16},
        {"wrapped", 2, 2, 30, 8, -6, -3, 30, 8},
        {"mirrored beyond the edge", 0, 0, 20, 6, 10, 0, -20, 6},
        {"upside down", 6, 0, 24, 10, 2, 12, 24, -10},
        {"upside down clipped", 6, -4, 24, 10, 2, 12, 24, -10},
        {"twice as tall", 3, 0, 24, 20, 0, 3, 24, 10},
    };
    const PixelFormat kTargets[] = {PixelFormat::XRGB8888, PixelFormat::ARGB8888, PixelFormat::RGB565, PixelFormat::ARGB1555,
                                    PixelFormat::I8};
    for (const Tex& t : kTextures) {
        PixelBuffer tex = Sheet(48, 16, t.f, 5, t.a);
        for (PixelFormat df : kTargets) {
            // Mixed alphas in the target as well, so a loop that handles the target's alpha
            // differently from the general path is noticed.
            PixelBuffer dst = Sheet(80, 24, df, 6, Alpha::Any);
            for (const State& s : kStates)
                for (const Map& m : kMaps) {
                    Quad q;
                    q.x = m.x;
                    q.y = m.y;
                    q.w = m.w;
                    q.h = m.h;
                    // The quad only points at the texture, so the one sheet serves every draw of
                    // this format and has to outlive them.
                    q.tex = &tex;
                    q.sx = m.sx;
                    q.sy = m.sy;
                    q.sw = m.sw;
                    q.sh = m.sh;
                    q.diffuse = s.diffuse;
                    q.colorOp = s.colorOp;
                    q.alphaOp = s.alphaOp;
                    q.blend = s.blend;
                    // With 6 textures, 5 targets, 6 states and 15 mappings this compares 2700
                    // quads, so the message names all four to identify a failure.
                    ExpectLikeGeneral(dst, [&](PixelBuffer& d) { DrawQuad(d, q); },
                                      std::string(t.name) + " onto " + FormatName(df) + ", " + s.name + ", " + m.name);
                }
        }
    }
}

TEST(BlitPaths, SolidQuadsEveryAlphaAndWidth) {
    for (PixelFormat df : {PixelFormat::XRGB8888, PixelFormat::ARGB8888, PixelFormat::RGB565, PixelFormat::ARGB1555}) {
        PixelBuffer dst = Sheet(80, 6, df, 7, Alpha::Any);
        // Both ends of the range, the values next to them, and the two on either side of the
        // middle.
        for (uint32_t a : {0u, 1u, 127u, 128u, 254u, 255u})
            for (bool blend : {true, false})
                for (int w : kWidths) {
                    Quad q;
                    // The quad starts at column 79 - w and is clipped at 80, so w + 1 columns are
                    // drawn. For w = 4 it starts at 75, is 7 wide and covers columns 75 to 79.
                    q.x = 80 - w - 1;
                    q.y = 1;
                    q.w = w + 3;  // one past the right edge
                    // Rows 1 to 4 of 6 are covered, so the first and last rows show any write
                    // outside the quad.
                    q.h = 4;
                    q.diffuse = a << 24 | 0x3080F0u;
                    q.blend = blend;
                    std::ostringstream what;
                    what << FormatName(df) << " alpha " << a << (blend ? "" : " unblended") << " width " << w;
                    ExpectLikeGeneral(dst, [&](PixelBuffer& d) { DrawQuad(d, q); }, what.str());
                }
    }
}

TEST(BlitPaths, FadeRowsEveryFactorAndLength) {
    // This test switches the loops itself, without ExpectLikeGeneral, so it needs a guard of its
    // own.
    PathGuard guard;
    // 0 and 256 are the two ends of the fade and 128 its middle. The values below and above that
    // range, like the targets 300 and -1, check that all paths treat such input alike.
    const int kFactors[] = {-3, 0, 1, 77, 128, 255, 256, 300};
    struct Target {
        int r, g, b;
    };
    const Target kTargets[] = {{0, 0, 0}, {255, 128, 3}, {300, -1, 17}};
    PixelBuffer src32 = Sheet(70, 1, PixelFormat::ARGB8888, 8, Alpha::Any), src16 = Sheet(70, 1, PixelFormat::RGB565, 9);
    // The first three numbers are the shifts of red, green and blue, and the fifth to seventh
    // their largest values: 31, 63, 31 for the 5-6-5 layout. The same raw 16-bit row is read
    // through each layout in turn.
    const ChannelLayout k565{11, 5, 0, 16, 31, 63, 31, 0}, k555{10, 5, 0, 15, 31, 31, 31, 0}, k444{8, 4, 0, 12, 15, 15, 15, 0};
    for (int f : kFactors)
        for (const Target& t : kTargets)
            for (int n : kWidths) {
                std::ostringstream what;
                what << "factor " << f << " towards " << t.r << "," << t.g << "," << t.b << " n " << n;
                // Both rows are filled with 7 and compared over all 70 entries. With n = 1 the
                // other 69 must still be 7, so a loop that writes past its length is caught.
                std::vector<uint32_t> want32(70, 7), got32(70, 7);
                SetBlitPath(BlitPath::General);
                BlendRowTowards(want32.data(), src32.Row<uint32_t>(0), n, f, t.r, t.g, t.b);
                for (BlitPath p : {BlitPath::Fastest, BlitPath::Sse2}) {
                    SetBlitPath(p);
                    // Wipes the previous path's result, which could otherwise hide pixels that
                    // this one leaves out.
                    std::fill(got32.begin(), got32.end(), 7u);
                    BlendRowTowards(got32.data(), src32.Row<uint32_t>(0), n, f, t.r, t.g, t.b);
                    EXPECT_EQ(got32, want32) << "32 bits, " << what.str() << ", " << PathName(p);
                }
                for (const ChannelLayout* l : {&k565, &k555, &k444}) {
                    // Made afresh for each layout, again with 7 as the mark for entries that must
                    // stay untouched.
                    std::vector<uint16_t> want16(70, 7), got16(70, 7);
                    SetBlitPath(BlitPath::General);
                    BlendRowTowards16(want16.data(), src16.Row<uint16_t>(0), n, f, t.r, t.g, t.b, *l);
                    for (BlitPath p : {BlitPath::Fastest, BlitPath::Sse2}) {
                        SetBlitPath(p);
                        std::fill(got16.begin(), got16.end(), uint16_t(7));
                        BlendRowTowards16(got16.data(), src16.Row<uint16_t>(0), n, f, t.r, t.g, t.b, *l);
                        EXPECT_EQ(got16, want16) << "16 bits, rShift " << l->rShift << ", " << what.str() << ", " << PathName(p);
                    }
                }
            }
}

TEST(BlitPaths, SixteenBitFadeWidensBlendsAndNarrowsEachField) {
    // White 5-6-5 halfway to black: each field 255 * 128 / 256 = 127, then
    // 127 * 31 / 255 = 15 and 127 * 63 / 255 = 31; to (255, 0, 0) red
    // becomes (255 * 128 + 128 * 255) / 256 = 255, back to 31.
    const ChannelLayout k565{11, 5, 0, 16, 31, 63, 31, 0};
    // The other tests compare paths with each other and would miss a mistake common to all, so
    // this one pins the actual numbers on a single pixel.
    const uint16_t white = 0xFFFF;
    uint16_t out = 0;
    BlendRowTowards16(&out, &white, 1, 128, 0, 0, 0, k565);
    // The fields 15, 31 and 15 pack to 0x7BEF.
    EXPECT_EQ(out, (15 << 11) | (31 << 5) | 15);
    BlendRowTowards16(&out, &white, 1, 128, 255, 0, 0, k565);
    // Just the red target changed, so green and blue keep their halfway values and the pixel is
    // 0xFBEF.
    EXPECT_EQ(out, (31 << 11) | (31 << 5) | 15);
}
