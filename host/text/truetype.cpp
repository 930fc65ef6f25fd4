// TrueType text over FreeType, the face found through fontconfig.
#include "host/text/truetype.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace host::text {
namespace {

// Decodes one UTF-8 character; bad bytes give U+FFFD and advance by one.
char32_t NextCodePoint(const std::string& s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 0xE3 >> 4 is 14, so 3 bytes. A continuation
    // byte (0x80-0xBF) or 0xF8 and above matches nothing and gives 0.
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the payload bits of the lead, 0x0F for three bytes. E3 81 82 starts as 3,
    // becomes 0xC1 and ends as 0x3042.
    char32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            // Only the lead is skipped, so a character right after a broken sequence is still
            // decoded.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += n;
    return cp;
}

std::string FindFontFile() {
    if (const char* pinned = std::getenv("GAME_FONT_FILE"); pinned && *pinned) return pinned;
    std::string path;
    if (!FcInit()) return path;
    const char* queries[] = {"IPAPGothic", "IPAPGothic:lang=ja", ":lang=ja"};
    for (const char* q : queries) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(q));
        if (!pat) continue;
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* match = FcFontMatch(nullptr, pat, &res);
        // The match is a pattern of its own, so the query can go before the result is checked.
        FcPatternDestroy(pat);
        if (!match) continue;
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        // Fontconfig answers with the nearest font even when the named one is missing, so the
        // match counts only if it covers Japanese; otherwise the next query is tried.
        bool japanese = FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
        // The string belongs to match and must be copied into path before match is destroyed.
        if (japanese && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
        if (!path.empty()) break;
    }
    return path;
}

class FreeTypeFont final : public TrueTypeFont {
public:
    FreeTypeFont(FT_Library lib, FT_Face face) : lib_(lib), face_(face) {
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->usWinAscent + os2->usWinDescent > 0) {
            ascUnits_ = os2->usWinAscent;
            cellUnits_ = os2->usWinAscent + os2->usWinDescent;
        } else {
            ascUnits_ = face->ascender;
            // The descender is negative below the baseline, so subtracting adds it: 880 and -120
            // give 1000.
            cellUnits_ = face->ascender - face->descender;
        }
        if (cellUnits_ <= 0) cellUnits_ = face->units_per_EM ? face->units_per_EM : 1;
    }
    ~FreeTypeFont() override {
        // The face belongs to the library and has to go first.
        FT_Done_Face(face_);
        FT_Done_FreeType(lib_);
    }

    TextExtent Measure(const std::string& utf8, int cellHeight) override {
        // All calls share the face's one glyph slot and size_, so they take turns.
        std::lock_guard<std::mutex> lock(mu_);
        TextExtent e;
        e.height = cellHeight;
        if (!SetSize(cellHeight)) return e;
        for (size_t i = 0; i < utf8.size();) {
            char32_t cp = NextCodePoint(utf8, i);
            // Advances are in 1/64 pixel; adding 32 rounds to the nearest, so 672 (10.5 pixels)
            // gives 11. A glyph that fails to load adds nothing, and Draw skips it too, so both
            // agree on the width.
            if (FT_Load_Char(face_, cp, FT_LOAD_TARGET_MONO) == 0) e.width += static_cast<int>((face_->glyph->advance.x + 32) >> 6);
        }
        return e;
    }

    void Draw(const std::string& utf8, int cellHeight, int x, int y, const std::function<void(int, int)>& plot) override {
        std::lock_guard<std::mutex> lock(mu_);
        if (!SetSize(cellHeight)) return;
        // The mutex is already held and is not recursive, so calling Ascent here would deadlock.
        int baseline = y + AscentLocked(cellHeight);
        int pen = x;
        for (size_t i = 0; i < utf8.size();) {
            char32_t cp = NextCodePoint(utf8, i);
            if (FT_Load_Char(face_, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
            FT_GlyphSlot g = face_->glyph;
            if (g->format != FT_GLYPH_FORMAT_BITMAP) FT_Render_Glyph(g, FT_RENDER_MODE_MONO);
            const FT_Bitmap& bm = g->bitmap;
            int ox = pen + g->bitmap_left, oy = baseline - g->bitmap_top;
            for (unsigned r = 0; r < bm.rows; ++r) {
                const unsigned char* row = bm.buffer + static_cast<long>(r) * bm.pitch;
                for (unsigned c = 0; c < bm.width; ++c) {
                    // Mono rows pack eight pixels to a byte, leftmost in the top bit: column 10 is
                    // bit 5 of row[1].
                    bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] >> (7 - (c & 7))) & 1 : row[c] >= 128;
                    if (on) plot(ox + static_cast<int>(c), oy + static_cast<int>(r));
                }
            }
            pen += static_cast<int>((g->advance.x + 32) >> 6);
        }
    }

    int Ascent(int cellHeight) override {
        std::lock_guard<std::mutex> lock(mu_);
        return AscentLocked(cellHeight);
    }

private:
    int AscentLocked(int cellHeight) const {
        return static_cast<int>(std::lround(static_cast<double>(ascUnits_) * cellHeight / cellUnits_));
    }
    // The em size that gives this cell height (ascent + descent).
    bool SetSize(int cellHeight) {
        if (cellHeight <= 0) return false;
        if (cellHeight == size_) return true;
        // At 72 dpi a point is a pixel, so this is the em in 1/64 pixels. With 1000 units per em,
        // 1200 per cell and a height of 24 it is 1280, or 20 pixels.
        FT_F26Dot6 em = static_cast<FT_F26Dot6>(std::lround(64.0 * cellHeight * face_->units_per_EM / cellUnits_));
        if (FT_Set_Char_Size(face_, 0, em, 72, 72) != 0) return false;
        // Stored only after success, so a failed size is tried again instead of being taken as
        // set.
        size_ = cellHeight;
        return true;
    }

    std::mutex mu_;
    FT_Library lib_;
    FT_Face face_;
    long ascUnits_ = 0, cellUnits_ = 1;
    int size_ = 0;
};

std::once_flag g_once;
TrueTypeFont* g_font = nullptr;
std::string g_path;

// Runs once under g_once. Any early return leaves g_font null and g_path empty for good, so the
// two getters agree.
void Load() {
    std::string path = FindFontFile();
    FT_Library lib;
    if (path.empty() || FT_Init_FreeType(&lib) != 0) return;
    FT_Face face;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(lib);
        return;
    }
    g_font = new FreeTypeFont(lib, face);  // lives for the process
    g_path = path;
}

} // namespace

TrueTypeFont* DefaultFont() {
    std::call_once(g_once, Load);
    return g_font;
}

std::string DefaultFontPath() {
    std::call_once(g_once, Load);
    return g_path;
}

} // namespace host::text
