// TrueType text for the Font class, D3DX-style text and the in-window
// dialogs: monochrome glyphs (no antialiasing), UTF-8 in, pixels out.
// The face is a proportional Japanese gothic found through fontconfig
// (IPA P Gothic first); GAME_FONT_FILE pins a file (tests use it).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace host::text {

struct TextExtent {
    int width = 0;   // advance of the whole run in pixels
    int height = 0;  // cell height (ascent + descent) of the size
};

class TrueTypeFont {
public:
    virtual ~TrueTypeFont() = default;
    // cellHeight: the cell height in pixels, as CreateFontA's positive height.
    virtual TextExtent Measure(const std::string& utf8, int cellHeight) = 0;
    // Calls plot(x, y) for every set pixel of the run whose cell's top-left
    // corner is at (x, y). Line breaks are not interpreted.
    virtual void Draw(const std::string& utf8, int cellHeight, int x, int y,
                      const std::function<void(int, int)>& plot) = 0;
    virtual int Ascent(int cellHeight) = 0;
};

// The process's one face (loaded on first use; thread-safe). Null when no
// font could be found, which callers treat as "draw nothing".
TrueTypeFont* DefaultFont();
// Path of the font file in use (empty when none).
std::string DefaultFontPath();

} // namespace host::text
