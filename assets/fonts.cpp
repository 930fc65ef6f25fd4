// Bitmap-font sheets and the heading sheet (FontSP), rasterised from a
// TrueType font with FreeType and styled with outlines and gradients.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "assets/art.h"
#include "assets/palette.h"
#include "assets/sprite.h"

namespace assets {

namespace {

// Full-width forms of the half-width katakana bytes A1-DF, and the hiragana
// that bytes A6-DD draw in hiragana mode.
const char32_t kKatakana[] = U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
// Holds 56 entries, which CellChar reads in two runs, so the order and length here must match its
// ranges.
const char32_t kHiragana[] = U"をぁぃぅぇぉゃゅょっーあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん";

// Owns the FreeType library for one scope. Declare it before any FtFace that uses it: locals are
// destroyed in reverse order, and a face has to be released before its library.
struct FtLib {
    FT_Library lib = nullptr;
    FtLib() { FT_Init_FreeType(&lib); }
    ~FtLib() {
        if (lib) FT_Done_FreeType(lib);
    }
};
struct FtFace {
    FT_Face face = nullptr;
    FtFace(FT_Library lib, const std::string& path) {
        // FreeType returns nonzero on error; the face is then null, which callers test and the
        // destructor skips.
        if (FT_New_Face(lib, path.c_str(), 0, &face)) face = nullptr;
    }
    ~FtFace() {
        if (face) FT_Done_Face(face);
    }
};

// A coverage mask: 1 where the glyph is inked.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> m;
    Mask(int width, int height) : w(width), h(height), m(size_t(width) * height) {}
    // Outside the mask counts as not inked, so Paint can look at neighbours beyond the edges
    // without checks of its own.
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && m[size_t(y) * w + x]; }
    void Set(int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h) m[size_t(y) * w + x] = 1;
    }
};

// Draws one glyph's bitmap into the mask with its pen at (penX, baseline).
int DrawGlyph(FT_Face face, char32_t ch, Mask& mask, int penX, int baseline, bool mono, int threshold) {
    FT_UInt gi = FT_Get_Char_Index(face, FT_ULong(ch));
    // Index 0 means the font lacks this character: nothing is drawn and the pen does not advance.
    if (!gi) return 0;
    FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face, gi, flags)) return 0;
    FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x) {
            bool on;
            // Mono bitmaps pack eight pixels in a byte, leftmost in the highest bit: x = 10 reads
            // bit 5 of byte 1. Grey bitmaps hold one byte per pixel, compared with the threshold,
            // which mono drawing ignores.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) on = (bm.buffer[y * bm.pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
            else on = bm.buffer[y * bm.pitch + x] >= threshold;
            // bitmap_top counts upwards from the baseline while mask rows count downwards, hence
            // the subtraction.
            if (on) mask.Set(penX + g->bitmap_left + int(x), baseline - g->bitmap_top + int(y));
        }
    // The advance is in 64ths of a pixel; 1000 becomes 15, the fraction being dropped.
    return int(g->advance.x >> 6);
}

// Glyph ink bounds in a mask (empty: w = 0).
struct Bounds {
    int x0, y0, x1, y1;
};
// Bounds are inclusive, so a width is x1 - x0 + 1. Without ink x1 stays at -1, and that is what
// callers test.
Bounds Ink(const Mask& m) {
    Bounds b{m.w, m.h, -1, -1};
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.At(x, y)) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

struct Style {
    Ramp fill;        // gradient ramp, top light to bottom darker
    // Ramp levels at the two ends of the gradient; Paint blends between them.
    int hiTop, hiBottom;
    int outline;      // 0, 1 or 2 pixels
    bool shadow;      // one-pixel drop shadow down-right
    bool flatWhite;   // plain white fill
};

// Paints a mask into img at (ox, oy): outline, shadow, gradient fill.
void Paint(Image& img, const Mask& m, int ox, int oy, const Style& st, int gy0, int gy1) {
    auto ink = [&](int x, int y) { return m.At(x, y); };
    // Starts two pixels outside the mask so that ink at its edge still gets a full outline;
    // img.Set drops what falls off the picture. This pass touches just the pixels without ink, the
    // second one just those with ink.
    for (int y = -2; y < m.h + 2; ++y)
        for (int x = -2; x < m.w + 2; ++x) {
            if (ink(x, y)) continue;
            bool near = false;
            if (st.outline >= 1) near = ink(x - 1, y) || ink(x + 1, y) || ink(x, y - 1) || ink(x, y + 1) || ink(x - 1, y - 1) || ink(x + 1, y + 1) || ink(x - 1, y + 1) || ink(x + 1, y - 1);
            // The second ring takes the 5 x 5 neighbourhood without its four corners, where the
            // distances add up to 4, so outline corners come out rounded.
            if (!near && st.outline >= 2)
                for (int dy = -2; dy <= 2 && !near; ++dy)
                    for (int dx = -2; dx <= 2 && !near; ++dx) near = std::abs(dx) + std::abs(dy) <= 3 && ink(x + dx, y + dy);
            // With no outline, the pixels to the right, below and diagonally below right of the
            // ink are darkened.
            if (!near && st.shadow) near = ink(x - 1, y - 1) || (st.outline == 0 && (ink(x - 1, y) || ink(x, y - 1)));
            if (near) img.Set(ox + x, oy + y, pal::kOutline);
        }
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            if (!ink(x, y)) continue;
            uint8_t c;
            if (st.flatWhite) c = pal::kWhite;
            else {
                // Runs from 0 at row gy0 to 1 at gy1; a range of a single row gives 0 instead of
                // dividing by zero. With rows 1 to 14 and levels 7 to 5, row 7 has t = 0.46 and
                // rounds to level 6.
                double t = gy1 > gy0 ? std::clamp((y - gy0) / double(gy1 - gy0), 0.0, 1.0) : 0.0;
                c = Shade(st.fill, int(std::lround(st.hiTop + (st.hiBottom - st.hiTop) * t)));
                if (!ink(x, y - 1) && t < 0.5) c = pal::kWhite;  // a bright top edge
            }
            img.Set(ox + x, oy + y, c);
        }
}

// Maps a sheet cell to a Unicode character, or to 0 for a cell that stays empty. markLeft is set
// on every path, so callers need not initialise it.
char32_t CellChar(int b, bool fullWidth, bool& markLeft) {
    markLeft = false;
    // The full-width forms follow ASCII order: 0x41 becomes 0xFF21.
    if (b >= 0x21 && b <= 0x7E) return fullWidth ? char32_t(0xFF01 + (b - 0x21)) : char32_t(b);
    if (b >= 0xA1 && b <= 0xDF) {
        // DE and DF are the two sound marks, the last entries of kKatakana.
        markLeft = fullWidth && b >= 0xDE;
        return fullWidth ? kKatakana[b - 0xA1] : char32_t(0xFF61 + (b - 0xA1));
    }
    // Byte 0x06 draws the hiragana of 0xA6, so this run is offset by 0xA0 and covers the first 26
    // entries.
    if (b >= 0x06 && b <= 0x1F) return kHiragana[b - 0x06];
    // Continues at entry 26, so 0x80 is the hiragana of 0xC0 and 0x9D is the last entry.
    if (b >= 0x80 && b <= 0x9D) return kHiragana[b - 0x80 + 0x1A];
    return 0;
}

// Ink drawn by hand, '#' rows placed with their top left at (x, y).
struct Art {
    int x, y;
    std::vector<const char*> rows;
};

// Cells whose rasterised glyph does not read at its size: the sound marks
// of every sheet, high at the left edge so that they join the letter
// before them, and small punctuation of the 10-pixel sheet.
bool HandArt(int b, int cw, int ch, Art& art) {
    // Chosen by exact cell size as well as byte. On false, art is left as it was and CellSheet
    // keeps the rasterised glyph; a sheet of a new size gets no hand art until a branch is added.
    const bool dakuten = b == 0xDE, handakuten = b == 0xDF;
    if (cw == 32 && ch == 32) {
        if (dakuten)
            art = {2, 3, {"###....###", "###....###", "###....###", ".###....###", ".###....###", ".###....###", "..###....###"}};
        else if (handakuten)
            art = {2, 3, {"..####..", ".######.", "###..###", "##....##", "##....##", "###..###", ".######.", "..####.."}};
        else return false;
        return true;
    }
    if (cw == 16 && ch == 16) {
        if (dakuten) art = {1, 1, {"#..#", "#..#", ".#..#", ".#..#"}};
        else if (handakuten) art = {1, 1, {".###.", "#...#", "#...#", "#...#", ".###."}};
        else return false;
        return true;
    }
    if (cw == 10 && ch == 10) {
        switch (b) {
        case 0xDE: art = {0, 0, {"#.#", "#.#", ".#.#"}}; return true;
        case 0xDF: art = {0, 0, {".##.", "#..#", "#..#", ".##."}}; return true;
        case 0x22: art = {3, 1, {"#..#", "#..#"}}; return true;  // "
        case 0x2D: art = {2, 4, {"#####"}}; return true;         // -
        case 0x26: art = {2, 1, {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", "#..#.", ".##.#"}}; return true;  // &
        default: return false;
        }
    }
    if (cw == 8 && ch == 16) {
        if (dakuten) art = {0, 1, {"#.#", "#.#", ".#.#"}};
        else if (handakuten) art = {0, 1, {".##.", "#..#", "#..#", ".##."}};
        else return false;
        return true;
    }
    return false;
}

// One font sheet of 16 x 16 cells.
Image CellSheet(FT_Face face, int cw, int ch, int px, bool fullWidth, bool mono, const Style& st) {
    // Cells with no character or no ink keep this key colour.
    Image img(16 * cw, 16 * ch, pal::kKey);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
    // FreeType metrics are in 64ths of a pixel, and the descender is negative below the baseline,
    // so it is negated to give a height. Both are taken once, at size px, to give the whole sheet
    // one baseline.
    int asc = int(face->size->metrics.ascender >> 6);
    int desc = int(-(face->size->metrics.descender >> 6));
    int margin = st.outline;
    for (int b = 0; b < 256; ++b) {
        bool markLeft;
        char32_t c = CellChar(b, fullWidth, markLeft);
        if (!c) continue;
        // Padding of 4 columns on each side, 4 rows above and 20 below keeps overhanging strokes
        // until they are measured and moved.
        Mask m(cw + 8, ch + 24);
        // Centres the line height between the margins. In a 16-pixel cell with margin 1, ascent 12
        // and descent 2 this is row 17 of the mask, or row 13 of the cell once the top pad is
        // taken off.
        int baseline = 4 + margin + (ch - 2 * margin - (asc + desc)) / 2 + asc;
        // In half-width cells the hiragana are drawn smaller to fit.
        bool small = !fullWidth && c >= 0x3041 && c <= 0x309F;
        if (small) FT_Set_Pixel_Sizes(face, 0, FT_UInt(cw));
        DrawGlyph(face, c, m, 4, baseline, mono, 100);
        // The size belongs to the shared face, so it must be put back or the following cells would
        // be drawn small too.
        if (small) FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
        Bounds bd = Ink(m);
        // A second try at a lower threshold; mono drawing would just give the same empty result.
        if (bd.x1 < 0 && !mono) {  // thin strokes (the low line) fall under the threshold
            DrawGlyph(face, c, m, 4, baseline, mono, 30);
            bd = Ink(m);
        }
        if (bd.x1 < 0) continue;
        // Centre the ink across the cell (sound marks hug the left edge).
        int inkW = bd.x1 - bd.x0 + 1, inkH = bd.y1 - bd.y0 + 1;
        // Ink in columns 6 to 13 of a 16-pixel cell is 8 wide and moves by -2, to columns 4 to 11.
        int dx = markLeft ? margin - bd.x0 : (cw - inkW) / 2 - bd.x0;
        int dy = -4;  // the mask's top pad
        // Letters keep their place on the baseline unless the ink would leave the cell. It is then
        // pushed down from the top or up from the bottom, which also reserves a row for a shadow.
        // Ink too tall for both is pinned to the top by the last test, which therefore has to come
        // last.
        if (bd.y0 + dy < margin) dy = margin - bd.y0;
        if (bd.y1 + dy > ch - 1 - margin - (st.shadow ? 1 : 0)) dy = ch - 1 - margin - (st.shadow ? 1 : 0) - bd.y1;
        if (inkH > ch - 2 * margin) dy = margin - bd.y0;
        Mask cell(cw, ch);
        Art art;
        // Hand art replaces the glyph, but this point is reached only if the font's own glyph left
        // ink; a character missing from the font stays an empty cell.
        if (HandArt(b, cw, ch, art)) {
            for (size_t j = 0; j < art.rows.size(); ++j)
                for (int i = 0; art.rows[j][i]; ++i)
                    if (art.rows[j][i] == '#') cell.Set(art.x + i, art.y + int(j));
        } else {
            for (int y = 0; y < m.h; ++y)
                for (int x = 0; x < m.w; ++x)
                    if (m.At(x, y)) {
                        int cx = x + dx, cy = y + dy;
                        if (cx >= margin && cy >= 0 && cx < cw - margin && cy < ch) cell.Set(cx, cy);
                    }
        }
        // Painting into a picture of exactly one cell cuts outlines and shadows at its border, so
        // they cannot spill into the next cell.
        Image tmp(cw, ch, pal::kKey);
        // The gradient spans the cell, not the ink, so low and tall letters share the same shading
        // at the same height.
        Paint(tmp, cell, 0, 0, st, margin, ch - margin - 1);
        // The low four bits pick the column and the high four the row: 0x41 lands in column 1, row
        // 4.
        img.BlitPart(tmp, 0, 0, cw, ch, (b & 15) * cw, (b >> 4) * ch);
    }
    return img;
}

// Decodes UTF-8 by the length in the lead byte and expects valid text, since continuation bytes
// are not checked. The bytes E3 83 89 give 0x3, then 0xC3, then 0x30C9. A sequence cut off by the
// end of the string yields the bits read so far.
std::u32string Utf32(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        char32_t v;
        int n;
        if (c < 0x80) v = c, n = 1;
        else if ((c >> 5) == 6) v = c & 0x1F, n = 2;
        else if ((c >> 4) == 14) v = c & 0x0F, n = 3;
        else v = c & 0x07, n = 4;
        for (int k = 1; k < n && i + k < s.size(); ++k) v = (v << 6) | (s[i + k] & 0x3F);
        out.push_back(v);
        i += n;
    }
    return out;
}

// A heading: text fitted into w x h (squeezed sideways when too wide).
Image Heading(FT_Face face, const std::string& text, int w, int h, int px, const Style& st, bool left = false) {
    std::u32string t = Utf32(text);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
    // Three times the target width leaves room to draw long text at full size before it is
    // squeezed; anything wider is cut off.
    Mask big(w * 3, h + 16);
    int asc = int(face->size->metrics.ascender >> 6);
    int pen = 4;
    for (char32_t c : t) pen += DrawGlyph(face, c, big, pen, 8 + asc, false, 110);
    Bounds bd = Ink(big);
    Image out(w, h, pal::kKey);
    if (bd.x1 < 0) return out;
    int inkW = bd.x1 - bd.x0 + 1, inkH = bd.y1 - bd.y0 + 1;
    // Room for the outline plus one free pixel on every side.
    int m = st.outline + 1;
    // Scales are capped at 1, so text shrinks but is not enlarged, and each direction is fitted
    // separately. For w = 160 and outline 2 there are 154 columns, so ink 308 wide gets sx = 0.5.
    double sx = std::min(1.0, double(w - 2 * m) / inkW);
    double sy = std::min(1.0, double(h - 2 * m) / inkH);
    int outW = int(inkW * sx), outH = int(inkH * sy);
    Mask fit(w, h);
    int ox = left ? m : (w - outW) / 2, oy = (h - outH) / 2;
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x)
            if (big.At(bd.x0 + int((x + 0.5) / sx), bd.y0 + int((y + 0.5) / sy))) fit.Set(ox + x, oy + y);
    Paint(out, fit, 0, 0, st, oy, oy + outH - 1);
    return out;
}

} // namespace

// Fails before touching the output pictures if the library or the font cannot be opened. The four
// sheets share one face, and each CellSheet call sets its own pixel size.
bool MakeFontSheets(const FontFiles& f, Image& font32, Image& font16, Image& font10, Image& debug) {
    FtLib lib;
    if (!lib.lib) return false;
    FtFace face(lib.lib, f.gothic);
    if (!face.face) return false;
    font32 = CellSheet(face.face, 32, 32, 28, true, false, {Ramp::Ice, 7, 4, 2, false, false});
    font16 = CellSheet(face.face, 16, 16, 14, true, false, {Ramp::Ice, 7, 5, 1, false, true});
    // With flatWhite set, the ramp and its levels have no effect; mono drawing gives hard edges at
    // these small sizes.
    font10 = CellSheet(face.face, 10, 10, 10, true, true, {Ramp::Ice, 7, 7, 0, true, true});
    debug = CellSheet(face.face, 8, 16, 14, false, true, {Ramp::Ice, 7, 7, 0, true, true});
    return true;
}

bool MakeFontSPSheet(const FontFiles& f, Image& sp) {
    FtLib lib;
    if (!lib.lib) return false;
    FtFace face(lib.lib, f.proportional);
    if (!face.face) return false;
    FT_Face fc = face.face;
    // Assigned after the font has opened, so a failure leaves the caller's picture alone.
    sp = Image(640, 400, pal::kKey);
    const Style gold{Ramp::Gold, 7, 3, 2, true, false};
    const Style menu{Ramp::Ice, 7, 4, 2, false, false};
    const Style red{Ramp::Red, 7, 3, 2, true, false};
    sp.Blit(Heading(fc, "ドット★クエスト", 640, 64, 58, {Ramp::Gold, 7, 2, 2, true, false}), 0, 0);
    sp.Blit(Heading(fc, "ワールド", 160, 32, 28, menu), 0, 128);
    sp.Blit(Heading(fc, "チャレンジ", 160, 32, 28, menu), 0, 160);
    sp.Blit(Heading(fc, "エディット", 160, 32, 28, menu), 0, 192);
    sp.Blit(Heading(fc, "リプレイ", 160, 32, 28, menu), 0, 224);
    sp.Blit(Heading(fc, "おわる", 160, 32, 28, menu), 0, 256);
    sp.Blit(Heading(fc, "ステージ", 112, 32, 28, gold), 192, 128);
    sp.Blit(Heading(fc, "No.", 64, 32, 26, gold), 320, 128);
    sp.Blit(Heading(fc, "GO!", 64, 32, 30, red), 192, 160);
    sp.Blit(Heading(fc, "クリア！", 128, 32, 30, gold), 192, 192);
    sp.Blit(Heading(fc, "CLEAR!", 128, 32, 30, {Ramp::Sky, 7, 3, 2, true, false}), 320, 192);
    sp.Blit(Heading(fc, "達成率", 96, 32, 28, menu), 192, 224);
    sp.Blit(Heading(fc, "ゲームオーバー", 144, 32, 28, red), 192, 256);
    for (int d = 0; d < 10; ++d) {
        std::string s(1, char('0' + d));
        // Digit d stands at 192 + 32 * d, so 3 is at x = 288, with a second colour set 32 rows
        // lower.
        sp.Blit(Heading(fc, s, 32, 32, 32, gold), 192 + 32 * d, 288);
        sp.Blit(Heading(fc, s, 32, 32, 32, {Ramp::Sky, 7, 3, 2, true, false}), 192 + 32 * d, 320);
    }
    // Switch bar: labels, a row of 32 switch slots and 20 group slots.
    Image bar(528, 48, Shade(Ramp::Slate, 1));
    for (int x = 0; x < 528; ++x) {
        bar.At(x, 0) = Shade(Ramp::Slate, 4);
        bar.At(x, 47) = pal::kOutline;
    }
    for (int k = 0; k < 32; ++k)
        for (int row = 0; row < 2; ++row) {
            if (row == 1 && k >= 20) continue;
            int x0 = 16 + 16 * k, y0 = 16 + 16 * row;
            // Leaves a one-pixel gap around each 14 x 14 slot.
            for (int j = 1; j < 15; ++j)
                for (int i = 1; i < 15; ++i) {
                    bool edge = i == 1 || j == 1 || i == 14 || j == 14;
                    bar.At(x0 + i, y0 + j) = edge ? Shade(Ramp::Slate, 3) : Shade(Ramp::Night, 2);
                }
        }
    // Labels every fourth slot: 1, 5, 9 and so on up to 29.
    for (int k = 0; k < 32; k += 4) {
        Image num = Heading(fc, std::to_string(k + 1), 16, 14, 12, {Ramp::Ice, 7, 6, 0, false, true});
        for (int j = 0; j < 14; ++j)
            for (int i = 0; i < 16; ++i)
                if (num.At(i, j) != pal::kKey) bar.At(16 + 16 * k + i, 1 + j) = num.At(i, j);
    }
    for (int row = 0; row < 2; ++row) {
        Image lab = Heading(fc, row ? "G" : "S", 16, 16, 14, {Ramp::Gold, 7, 5, 0, false, true});
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i)
                if (lab.At(i, j) != pal::kKey) bar.At(i, 16 + 16 * row + j) = lab.At(i, j);
    }
    // Unkeyed, so the bar replaces whatever lies below it; its 48 rows end at the sheet's last
    // row, 399.
    sp.Blit(bar, 0, 352, false);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            bool edge = i == 1 || j == 1 || i == 14 || j == 14;
            bool in = i >= 1 && j >= 1 && i <= 14 && j <= 14;
            // Two marks to the right of the bar: a hollow frame, and 16 rows below it a 10 x 10
            // square split along a diagonal into white and green.
            if (in) sp.At(528 + i, 352 + j) = edge ? Shade(Ramp::Gold, 6) : pal::kKey;
            if (in && i >= 3 && j >= 3 && i <= 12 && j <= 12) sp.At(528 + i, 368 + j) = (i + j) < 12 ? pal::kWhite : Shade(Ramp::Green, 6);
        }
    return true;
}

} // namespace assets
