// A 640 x 480 XRGB picture the dialogs draw into, and the text face they
// draw with. Tests plug in a fixed-width face so layouts are predictable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host::ui {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
};

// Text drawing as the dialogs need it: UTF-8 runs, one line at a time.
class TextFace {
public:
    virtual ~TextFace() = default;
    virtual int Width(std::string_view utf8, int size) = 0;
    virtual void Draw(std::string_view utf8, int size, int x, int y,
                      const std::function<void(int, int)>& plot) = 0;
};

// The host's TrueType face; falls back to box-free fixed metrics (nothing
// drawn) when no font file could be found.
TextFace& DefaultFace();
// Replaces the face used by every dialog (null restores the default).
void SetFace(TextFace* face);
TextFace& Face();
// False when the face in use draws nothing (no font file was found).
bool FaceDrawsText();

class Canvas {
public:
    Canvas();
    // Copies a 640 x 480 frame; anything else gives black.
    void SetPicture(const std::vector<uint32_t>& frame);
    const std::vector<uint32_t>& Pixels() const { return px_; }
    uint32_t At(int x, int y) const;

    void SetClip(const Rect& r);
    void ResetClip();
    void Plot(int x, int y, uint32_t c);
    void Fill(const Rect& r, uint32_t c);
    void Frame(const Rect& r, uint32_t c);
    void HLine(int x, int y, int w, uint32_t c);
    void VLine(int x, int y, int h, uint32_t c);
    // Halves the brightness of a rectangle (the frozen picture under a box).
    void Dim(const Rect& r);
    void Text(std::string_view utf8, int size, int x, int y, uint32_t c);

private:
    std::vector<uint32_t> px_;
    Rect clip_{0, 0, kScreenW, kScreenH};
};

// Splits UTF-8 into characters (each a valid sequence, or one stray byte).
std::vector<std::string_view> SplitUtf8(std::string_view utf8);

} // namespace host::ui
