// The Font class over the host's TrueType text, and its glyph caches.
#include "platform/gfx/font.h"

#include <algorithm>
#include <cstring>

#include "host/core/host.h"
#include "host/text/cp932.h"
#include "host/text/truetype.h"
#include "platform/gfx/gfxlog.h"
#include "platform/gfx/internal.h"

using namespace host::video;

// Draws CP932 text onto surfaces, either by rendering TrueType glyphs pixel by pixel or by copying
// them from cached sheets. Font::Create prepares the colour, a screen-sized work surface and, if
// asked, two FastFont sheets: one for single-byte codes and one that gains double-byte characters
// as they turn up. Font::Draw measures the text and hands it to DrawString, which picks sheet or
// renderer for each character, and DrawSpecial adds picture letters. Fonts enter g_FontList in
// Create, so that GfxReleaseFontObjects can free their surfaces before a device goes; they need
// Create again afterwards.
std::vector<Font*> g_FontList;
FontDesc g_FontDesc = {"", 0, 16, 0, 16, 255, SURFACE_PALETTE, 2};
Font g_Font;

namespace {

// Hands out font ids when there is no g_lpDDCon to count them, as on the Direct3D path.
int g_nFontCounter3D = 0;

// Valid second bytes of a CP932 pair; 0x7F is left out of the range on purpose by the encoding.
bool IsTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Bytes of the character at p: 2 for a lead byte with a valid trail byte.
int CharBytes(const char* p) {
    // The bytes 82 A0 form one character and give 2. A lead byte at the end of the string, or one
    // before an invalid trail byte, gives 1, so a caller stepping by this result never jumps over
    // the terminating zero.
    auto b = static_cast<unsigned char>(p[0]);
    if (host::text::IsCp932Lead(b) && p[1] && IsTrail(static_cast<unsigned char>(p[1]))) return 2;
    return 1;
}

bool HasPicture(SD* sd) { return GfxPixels(sd) != nullptr; }

const std::string& PrefillList() {
    // Converted once, on first use. MakeFullAddCache walks the result two bytes at a time, so a
    // character added here must be double-byte in CP932; a single-byte one would split every pair
    // after it.
    static const std::string list = host::text::Utf8ToCp932(
        "０１２３４５６７８９ー～、。．！？「」（）・…※→↑↓←＋－＝○●×ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
        "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"
        "まみむめもやゆよらりるれろわをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょアイウエオ"
        "カキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンガギグゲゴザジズゼゾダヂヅデド"
        "バビブベボヴパピプペポァィゥェォッャュョ□■☆★％＆＜＞：");
    return list;
}

} // namespace

// Counts characters, not bytes, and leaves newlines out: "A\nB" gives 2. A null text gives 0.
int CountMBChars(const char* text) {
    int n = 0;
    for (const char* p = text; p && *p;) {
        if (*p == '\n') {
            ++p;
            continue;
        }
        p += CharBytes(p);
        ++n;
    }
    return n;
}

// Length in bytes up to the newline or the end, so text[n] tells the caller which of the two
// stopped it.
int LineLength(const char* text) {
    int n = 0;
    while (text && text[n] && text[n] != '\n') ++n;
    return n;
}

// ---- FastFont --------------------------------------------------------------------

FastFont::FastFont(int type, int cellW, int cellH, int columns, int rows)
    : m_nType(type), m_nCellW(cellW), m_nCellH(cellH), m_nColumns(columns), m_nRows(rows), m_nCapacity(columns * rows) {
    // One sheet holds the whole grid: 16 by 16 cells of 16 pixels need 256x256.
    DDCreateSurface(&m_sdCache, columns * cellW, rows * cellH, 1, 0, 0, 0, 0);
}

FastFont::~FastFont() { DDReleaseSurface(&m_sdCache); }

// Only reserves the next cell and records its position; the caller still has to render the glyph
// there. Cells fill row by row: with 32 columns of 16 pixels, index 33 lands in column 1, row 1,
// at (16, 16). Returns 0 when the sheet is full, and doesn't look for duplicates.
int FastFont::AddChar(const char* ch) {
    if (m_nCount >= m_nCapacity) return 0;
    FastFontGlyph g{};
    g.ch[0] = ch[0];
    g.ch[1] = ch[1];
    g.nIndex = m_nCount;
    g.nX = (m_nCount % m_nColumns) * m_nCellW;
    g.nY = (m_nCount / m_nColumns) * m_nCellH;
    m_GlyphList.push_back(g);
    ++m_nCount;
    return 1;
}

// The character code is itself the cell number in a grid 16 wide: 'A' is 65, so column 1, row 4.
// MakeHalfCache has to lay out its text to match.
void FastFont::DrawHalf(SD* target, int x, int y, int value, int flags) {
    value &= 255;
    DDBltFast(target, x, y, m_nCellW, m_nCellH, &m_sdCache, (value % 16) * m_nCellW, (value / 16) * m_nCellH, flags);
}

// Searches the recorded glyphs in order and returns 0 without drawing if the pair is not there,
// which is DrawString's cue to add it.
int FastFont::DrawFull(SD* target, int x, int y, const char* ch, int flags) {
    for (const auto& g : m_GlyphList) {
        if (g.ch[0] == ch[0] && g.ch[1] == ch[1]) {
            DDBltFast(target, x, y, m_nCellW, m_nCellH, &m_sdCache, g.nX, g.nY, flags);
            return 1;
        }
    }
    return 0;
}

// ---- Font ------------------------------------------------------------------------------

Font::Font() = default;

Font::~Font() { Release(); }

// Leaves all pointers null, so it can run again, as it does when the destructor follows
// GfxReleaseFontObjects. m_hFont came from DefaultFont and is only let go of, not deleted.
void Font::Release() {
    m_lpD3DXFont = nullptr;
    m_lpSprite = nullptr;
    m_hFont = nullptr;
    delete m_lpFastFont_Half;
    m_lpFastFont_Half = nullptr;
    delete m_lpFastFont_FullAdd;
    m_lpFastFont_FullAdd = nullptr;
    DDReleaseSurface(&m_sdWork);
    g_FontList.erase(std::remove(g_FontList.begin(), g_FontList.end(), this), g_FontList.end());
}

// Walks a copy of the list because Release erases the font from g_FontList, which would invalidate
// the loop's iterators.
void GfxReleaseFontObjects() {
    // The devices go: every font's surfaces go with them.
    for (Font* f : std::vector<Font*>(g_FontList)) f->Release();
}

// Can be called again on the same font: a work surface that still has its picture is kept, while
// the caches are dropped and, if wanted, rebuilt with the new face, pitch and colour. Needs a
// device, since it creates surfaces.
bool Font::Create(const char* face, int width, int height, int pitchX, int pitchY, int colour, SD* special, int cacheFlag) {
    m_nWidth = width;
    m_nHeight = height;
    m_nPitchX = pitchX;
    m_nPitchY = pitchY;
    m_nColorIdx = colour & 255;
    const PALETTEENTRY& e = g_Palette[m_nColorIdx];
    if (lpDTCon) {
        // The two paths store colour in opposite orders: Direct3D as alpha, red, green, blue from
        // the top byte down, DirectDraw with red in the lowest byte. RenderRun depends on this
        // when it unpacks m_dwColor.
        m_dwColor = 0xFF000000u | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
    } else {
        uint32_t r = e.peRed, g = e.peGreen, b = e.peBlue;
        if (g_nDDBpp == 16) {
            const RGBFormat& f = g_SurfaceFormat;
            // At 16 bits the palette values are taken as lying in the channel's own range and are
            // stretched to 0 to 255: with mask 31, 31 becomes 255 and 16 becomes 131. The test
            // avoids dividing by a zero mask.
            if (f.nRMask) r = r * 255 / f.nRMask;
            if (f.nGMask) g = g * 255 / f.nGMask;
            if (f.nBMask) b = b * 255 / f.nBMask;
        }
        m_dwColor = (r & 255) | (g & 255) << 8 | (b & 255) << 16;
    }
    m_lpSpecialSD = special;
    m_bSpecial = special != nullptr;
    m_nCacheFlag = cacheFlag;
    m_face.assign(face ? face : "", 0, face ? std::min<size_t>(std::strlen(face), lpDTCon ? 32 : 255) : 0);
    // Points into m_face, so it must be taken again after every change to that string.
    m_szFace = m_face.c_str();
    m_hFont = host::text::DefaultFont();

    if (lpDTCon) {
        m_lpD3DXFont = m_hFont;
        m_lpSprite = this;
        if (!m_sdWork.lpDT || !m_sdWork.lpDT->lpTexture) {
            DDCreateSurface(&m_sdWork, g_nDDWidth, g_nDDHeight, 1, 0, 0, 0, 0);
            std::strcpy(m_sdWork.szSurfaceType, "Font::Work");
        }
    } else if (!m_sdWork.lpDDS || !m_sdWork.lpDDS->lpDDSurface) {
        if (!DDCreateSurface(&m_sdWork, g_nDDWidth, g_nDDHeight, 1, 0, 0, 0, 0)) {
            DebugLogF("DDCreateSurface Font::Work");
            host::PostMessage(WM_CLOSE);
            return false;
        }
    }
    m_nId = g_lpDDCon ? g_lpDDCon->nFontCount++ : g_nFontCounter3D++;
    // The search keeps a font that is created twice from being listed twice.
    if (std::find(g_FontList.begin(), g_FontList.end(), this) == g_FontList.end()) g_FontList.push_back(this);

    if (cacheFlag == 0) {
        delete m_lpFastFont_Half;
        delete m_lpFastFont_FullAdd;
        m_lpFastFont_Half = m_lpFastFont_FullAdd = nullptr;
    } else if (pitchX && pitchY) {
        delete m_lpFastFont_Half;
        delete m_lpFastFont_FullAdd;
        int cols, rows;
        if (lpDTCon) {
            // Limits the sheet to 1024x1024 here and to 640x480 for DirectDraw. A pitch of 40
            // gives 25 columns here and 16 there; a pitch of 16 is capped at 32 in both cases.
            cols = std::min(1024 / pitchX, 32);
            rows = std::min(1024 / pitchY, 32);
        } else {
            cols = std::min(640 / pitchX, 32);
            rows = std::min(480 / pitchY, 30);
        }
        // Always 16 by 16, one cell for each byte value, because DrawHalf finds the cell by
        // arithmetic and not by a search.
        m_lpFastFont_Half = new FastFont(0, pitchX, pitchY, 16, 16);
        m_lpFastFont_FullAdd = new FastFont(1, pitchX, pitchY, cols, rows);
        if (!HasPicture(&m_lpFastFont_Half->m_sdCache)) {
            DebugLogF("m_lpFastFont_Half Err");
            host::PostMessage(WM_CLOSE);
        } else if (!HasPicture(&m_lpFastFont_FullAdd->m_sdCache)) {
            DebugLogF("m_lpFastFont_FullAdd Err");
            host::PostMessage(WM_CLOSE);
        } else {
            MakeHalfCache(0);
            MakeFullAddCache(0);
        }
    } else {
        DebugLogF("%s", SJ("※フォントクラスで文字間が未設定！"));
    }
    return true;
}

// Writes the glyph pixels straight into the surface in one flat colour. Pixels outside the surface
// are dropped, so text may run over an edge. With no font, no pixels or no text it does nothing.
void Font::RenderRun(SD* dst, int x, int y, const std::string& cp932) {
    auto* tt = static_cast<host::text::TrueTypeFont*>(m_hFont);
    PixelBuffer* px = GfxPixels(dst);
    if (!tt || !px || cp932.empty()) return;
    if (!lpDTCon && dst->lpDDS->lpDDSurface->lost) return;
    uint32_t value;
    if (lpDTCon) {
        value = FromArgb(m_dwColor, px->Format());
    } else if (g_nDDBpp == 8) {
        // An 8-bit surface holds palette indexes, so the index is written and m_dwColor is not
        // used.
        value = static_cast<uint32_t>(m_nColorIdx);
    } else {
        // Undoes the DirectDraw byte order from Create, moving red from the lowest byte up to
        // where FromArgb expects it.
        uint32_t r = m_dwColor & 255, g = (m_dwColor >> 8) & 255, b = (m_dwColor >> 16) & 255;
        value = FromArgb(0xFF000000u | r << 16 | g << 8 | b, px->Format());
    }
    PixelBuffer& P = *px;
    tt->Draw(host::text::Cp932ToUtf8(cp932), m_nHeight > 0 ? m_nHeight : 16, x, y, [&](int px2, int py2) {
        if (P.Inside(px2, py2)) P.Set(px2, py2, value);
    });
}

// Measures proportional text: the widest line, by the number of lines times m_nPitchY. A trailing
// newline counts as one more line, and even empty text is one line high.
FontSize Font::GetTextSize(void*, const char* text) {
    FontSize s;
    auto* tt = static_cast<host::text::TrueTypeFont*>(m_hFont);
    int lines = 0;
    const char* p = text ? text : "";
    while (true) {
        int len = LineLength(p);
        if (tt && len > 0) s.cx = std::max(s.cx, tt->Measure(host::text::Cp932ToUtf8(std::string(p, len)), m_nHeight).width);
        ++lines;
        if (p[len] != '\n') break;
        p += len + 1;
    }
    s.cy = lines * m_nPitchY;
    return s;
}

// Each character takes one cell whether it has one byte or two, just as DrawString advances.
// "ab\nabc" with a pitch of 8 by 16 measures 24x32.
FontSize Font::GetTextSizeFixed(const char* text) {
    FontSize s;
    int lines = 0;
    const char* p = text ? text : "";
    while (true) {
        int len = LineLength(p);
        // Only the first 511 bytes of a line count towards the width.
        std::string line(p, std::min(len, 511));
        s.cx = std::max(s.cx, CountMBChars(line.c_str()) * m_nPitchX);
        ++lines;
        if (p[len] != '\n') break;
        p += len + 1;
    }
    s.cy = lines * m_nPitchY;
    return s;
}

// Text reaches the target in one of two ways: straight onto a Direct3D render target, or through
// m_sdWork, which is cleared over the measured size and then copied. DrawString gets both places,
// since cached glyphs go directly to the target even when the others are gathered in the work
// surface.
void Font::Draw(SD* target, int x, int y, const char* text, int bNoSpecial) {
    if (!target || !text) return;
    int s = bNoSpecial ? 0 : m_bSpecial;
    FontSize size = m_nPitchX ? GetTextSizeFixed(text) : GetTextSize(nullptr, text);
    if (lpDTCon) {
        // Alias and redirection are resolved on a local pointer, just to learn whether the real
        // surface is a render target. The drawing calls still get the caller's target.
        SD* t = target;
        DDResolveAlias(&t);
        D3DRedirectBackBuffer(&t);
        bool renderTarget = t->lpDT && t->lpDT->bRenderTarget;
        if (!renderTarget) {
            DDFillRect(&m_sdWork, 0, 0, size.cx, size.cy, 0);
            DrawString(&m_sdWork, nullptr, 0, 0, target, x, y, text, s);
            if (s) DrawSpecial(&m_sdWork, 0, 0, text);
            DDBltFast(target, x, y, size.cx, size.cy, &m_sdWork, 0, 0, 1);
        } else {
            DrawString(target, nullptr, x, y, target, x, y, text, s);
            if (s) DrawSpecial(target, x, y, text);
        }
        return;
    }
    DDFillRect(&m_sdWork, 0, 0, size.cx, size.cy, 0);
    DrawString(&m_sdWork, nullptr, 0, 0, target, x, y, text, s);
    DDBltFast(target, x, y, size.cx, size.cy, &m_sdWork, 0, 0, 1);
    if (s) DrawSpecial(target, x, y, text);
}

// x0 and y0 are the origin on dst for rendered glyphs, tx and ty the origin on target for cached
// ones. A pitch of 0 renders whole lines with the font's own spacing; otherwise each character
// gets a cell.
void Font::DrawString(SD* dst, void* hdc, int x0, int y0, SD* target, int tx, int ty, const char* text, int s) {
    DDBltBatchStart(1);
    if (m_nPitchX == 0) {
        int y = y0;
        const char* p = text;
        while (true) {
            int len = LineLength(p);
            RenderRun(dst, x0, y, std::string(p, len));
            y += m_nPitchY;
            if (p[len] != '\n') break;
            p += len + 1;
        }
    } else {
        int cx = 0, cy = 0;
        bool specialPic = s && m_lpSpecialSD && HasPicture(m_lpSpecialSD);
        for (const char* p = text; *p;) {
            int n = CharBytes(p);
            if (n == 1) {
                auto c = static_cast<unsigned char>(*p);
                if (c == '\n') {
                    cx = 0;
                    cy += m_nPitchY;
                } else if (c == ' ') {
                    cx += m_nPitchX;
                } else if (specialPic && c >= 'a' && c <= 'z') {
                    // Leaves a gap for the picture letter that DrawSpecial puts there later; both
                    // functions advance by the same pitch, so the two passes line up.
                    cx += m_nPitchX;
                } else {
                    if (m_nCacheFlag && target && m_lpFastFont_Half) m_lpFastFont_Half->DrawHalf(target, tx + cx, ty + cy, c);
                    else DrawChar(dst, hdc, x0 + cx, y0 + cy, p, 1);
                    cx += m_nPitchX;
                }
            } else {
                static const std::string fullSpace = host::text::Utf8ToCp932("　");
                // The full-width space has nothing to draw, and skipping it saves a cell in the
                // sheet.
                if (!(p[0] == fullSpace[0] && p[1] == fullSpace[1])) {
                    if (!m_nCacheFlag || !target || !m_lpFastFont_FullAdd) {
                        DrawChar(dst, hdc, x0 + cx, y0 + cy, p, 2);
                    } else if (!m_lpFastFont_FullAdd->DrawFull(target, tx + cx, ty + cy, p)) {
                        FastFont* ff = m_lpFastFont_FullAdd;
                        // A miss reserves a cell, renders the glyph into it and then draws from
                        // the sheet, so the next use is a plain copy. Once the sheet is full, new
                        // characters are rendered each time instead.
                        if (ff->AddChar(p)) {
                            const FastFontGlyph& g = ff->m_GlyphList.back();
                            if (!lpDTCon && g_nDDBpp == 8) DDSetHardwarePalette(m_nColorIdx, 1, g_Palette);
                            RenderRun(&ff->m_sdCache, g.nX, g.nY, std::string(p, 2));
                            if (!lpDTCon && g_nDDBpp == 8) DDSetHardwarePalette(m_nColorIdx, 1, g_PaletteBackup);
                            ff->DrawFull(target, tx + cx, ty + cy, p);
                        } else {
                            DrawChar(dst, hdc, x0 + cx, y0 + cy, p, 2);
                        }
                    }
                }
                cx += m_nPitchX;
            }
            p += n;
        }
    }
    DDBltBatchFlush();
}

void Font::DrawChar(SD* dst, void*, int x, int y, const char* ch, int nBytes) {
    // Single-byte glyphs are nudged inside their cell: with a pitch of 32 by 32 they move 4 right
    // and 1 down, while double-byte ones start at the corner.
    if (nBytes == 1) RenderRun(dst, x + (m_nPitchX >> 3), y + (m_nPitchY >> 4) - 1, std::string(ch, 1));
    else RenderRun(dst, x, y, std::string(ch, 2));
}

// Second pass for picture letters: 'a' to 'z' are cut from a single row of cells, so 'c' is read
// from x = 2 * m_nPitchX. Other characters only advance the position, in step with DrawString.
void Font::DrawSpecial(SD* dst, int x, int y, const char* text) {
    if (!m_bSpecial || !m_lpSpecialSD || !HasPicture(m_lpSpecialSD) || m_nPitchX == 0) return;
    DDBltBatchStart(1);
    int cx = 0, cy = 0;
    for (const char* p = text; *p;) {
        int n = CharBytes(p);
        auto c = static_cast<unsigned char>(*p);
        if (n == 1 && c >= 'a' && c <= 'z') {
            DDBltFast(dst, x + cx, y + cy, m_nPitchX, m_nPitchY, m_lpSpecialSD, m_nPitchX * (c - 'a'), 0, 1);
            cx += m_nPitchX;
        } else if (n == 1 && c == '\n') {
            cx = 0;
            cy += m_nPitchY;
        } else {
            cx += m_nPitchX;
        }
        p += n;
    }
    DDBltBatchFlush();
}

void Font::MakeHalfCache(int) {
    if (!m_lpFastFont_Half) return;
    // The leading newline leaves row 0 empty, as codes 0 to 15 include the newline itself. A break
    // after every 16 codes then puts 'A' at column 1, row 4, where DrawHalf looks for it.
    std::string text = "\n";
    for (int v = 16; v < 256; ++v) {
        text.push_back(static_cast<char>(v));
        if (v % 16 == 15) text.push_back('\n');
    }
    DDClear(&m_lpFastFont_Half->m_sdCache, 0);
    int special = m_bSpecial, cache = m_nCacheFlag;
    // Both settings go off while the sheet is drawn. With the cache on, Draw would copy from the
    // very sheet being built, and with picture letters on, 'a' to 'z' would be left to
    // DrawSpecial.
    m_bSpecial = 0;
    m_nCacheFlag = 0;
    Draw(&m_lpFastFont_Half->m_sdCache, 0, 0, text.c_str(), 0);
    m_bSpecial = special;
    m_nCacheFlag = cache;
}

// With bRebuild 0 the sheet is first filled from PrefillList as far as it has room. Otherwise the
// recorded glyphs are kept, including those added while drawing, and only their pictures are made
// again.
void Font::MakeFullAddCache(int bRebuild) {
    FastFont* ff = m_lpFastFont_FullAdd;
    if (!ff) return;
    if (!bRebuild) {
        const std::string& list = PrefillList();
        for (size_t i = 0; i + 1 < list.size() && ff->m_nCount < ff->m_nCapacity; i += 2) ff->AddChar(&list[i]);
    }
    std::string text;
    int k = 0;
    for (const auto& g : ff->m_GlyphList) {
        text.push_back(g.ch[0]);
        text.push_back(g.ch[1]);
        // Breaking after m_nColumns glyphs reproduces the positions AddChar recorded: with 32
        // columns, glyph 32 starts row 1.
        if (++k % ff->m_nColumns == 0) text.push_back('\n');
    }
    DDClear(&ff->m_sdCache, 0);
    int special = m_bSpecial, cache = m_nCacheFlag;
    m_bSpecial = 0;
    m_nCacheFlag = 0;
    Draw(&ff->m_sdCache, 0, 0, text.c_str(), 0);
    m_bSpecial = special;
    m_nCacheFlag = cache;
}

// Direct3D redraws only the sheets marked bLost and clears the mark. DirectDraw redraws both
// sheets every time, whether or not they were lost.
void Font::Restore() {
    FastFont* caches[2] = {m_lpFastFont_Half, m_lpFastFont_FullAdd};
    if (lpDTCon) {
        for (int i = 0; i < 2; ++i) {
            if (!caches[i] || !caches[i]->m_sdCache.bLost) continue;
            if (i == 0) MakeHalfCache(1);
            else MakeFullAddCache(1);
            caches[i]->m_sdCache.bLost = 0;
        }
        return;
    }
    // The work surface comes first because the DirectDraw path of Draw builds the sheets' glyphs
    // in it.
    if (m_sdWork.lpDDS && m_sdWork.lpDDS->lpDDSurface && m_sdWork.lpDDS->lpDDSurface->IsLost()) m_sdWork.lpDDS->lpDDSurface->Restore();
    for (int i = 0; i < 2; ++i) {
        if (!caches[i] || !caches[i]->m_sdCache.lpDDS || !caches[i]->m_sdCache.lpDDS->lpDDSurface) continue;
        DrawSurface* s = caches[i]->m_sdCache.lpDDS->lpDDSurface;
        if (s->IsLost()) s->Restore();
        if (i == 0) MakeHalfCache(1);
        else MakeFullAddCache(1);
    }
}

int CreateFontTable(Font* fonts, const FontDesc* descs, int n) {
    for (int i = 0; i < n; ++i) {
        const FontDesc& d = descs[i];
        // An index outside g_Surface, such as a negative one, means a font without picture
        // letters.
        SD* special = d.special >= 0 && d.special < SURFACE_MAX ? &g_Surface[d.special] : nullptr;
        fonts[i].Create(d.face, d.width, d.height, d.pitchX, d.pitchY, d.colour, special, d.cacheFlag);
    }
    return 1;
}
