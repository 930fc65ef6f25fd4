/*
 * Draws clipped pixels, rectangles and text into one vector of kScreenW * kScreenH pixels, and
 * chooses the text face. Plot, Fill and Dim cut to clip_, which SetClip keeps within the screen,
 * and that is what keeps their writes inside px_; lines, frames and text go through Plot or Fill.
 * Text asks Face() anew each time, so a face given to SetFace takes effect with the next call.
 */
#include "host/ui/canvas.h"

#include <algorithm>
#include <string>

#include "host/text/truetype.h"

namespace host::ui {

namespace {

// Over the TrueType face; when none exists, measures like a fixed face so
// layout and hit-testing still work, and draws nothing.
class TrueTypeFace : public TextFace {
public:
    int Width(std::string_view utf8, int size) override {
        if (auto* f = host::text::DefaultFont()) return f->Measure(std::string(utf8), size).width;
        int w = 0;
        // One-byte pieces, stray bytes included, count half the size and longer ones the full
        // size: a Latin letter and a kana at size 16 measure 8 + 16 = 24.
        for (auto ch : SplitUtf8(utf8)) w += ch.size() == 1 ? size / 2 : size;
        return w;
    }
    void Draw(std::string_view utf8, int size, int x, int y,
              const std::function<void(int, int)>& plot) override {
        if (auto* f = host::text::DefaultFont()) f->Draw(std::string(utf8), size, x, y, plot);
    }
};

TextFace* g_face = nullptr;

} // namespace

TextFace& DefaultFace() {
    static TrueTypeFace face;
    return face;
}

// Only the pointer is kept, so the face must outlive its use here.
void SetFace(TextFace* face) { g_face = face; }

TextFace& Face() { return g_face ? *g_face : DefaultFace(); }

bool FaceDrawsText() {
    if (g_face) return true;
    return host::text::DefaultFont() != nullptr;
}

std::vector<std::string_view> SplitUtf8(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text is taken byte by byte. Each step moves on by
        // at least one byte and drops none, so the pieces joined give the input back.
        if (i + n > s.size()) n = 1;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { n = 1; break; }
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

Canvas::Canvas() : px_(kScreenW * kScreenH, 0) {}

void Canvas::SetPicture(const std::vector<uint32_t>& frame) {
    if (frame.size() == px_.size())
        px_ = frame;
    else
        std::fill(px_.begin(), px_.end(), 0u);
}

uint32_t Canvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= kScreenW || y >= kScreenH) return 0;
    return px_[static_cast<size_t>(y) * kScreenW + x];
}

void Canvas::SetClip(const Rect& r) {
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.Right(), kScreenW), y1 = std::min(r.Bottom(), kScreenH);
    // A rectangle off the screen gives an empty clip: x = 700 would make the width 640 - 700 =
    // -60, which becomes 0.
    clip_ = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void Canvas::ResetClip() { clip_ = {0, 0, kScreenW, kScreenH}; }

void Canvas::Plot(int x, int y, uint32_t c) {
    if (clip_.Contains(x, y)) px_[static_cast<size_t>(y) * kScreenW + x] = c;
}

void Canvas::Fill(const Rect& r, uint32_t c) {
    int x0 = std::max(r.x, clip_.x), y0 = std::max(r.y, clip_.y);
    int x1 = std::min(r.Right(), clip_.Right()), y1 = std::min(r.Bottom(), clip_.Bottom());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) px_[static_cast<size_t>(y) * kScreenW + x] = c;
}

void Canvas::HLine(int x, int y, int w, uint32_t c) { Fill({x, y, w, 1}, c); }
void Canvas::VLine(int x, int y, int h, uint32_t c) { Fill({x, y, 1, h}, c); }

void Canvas::Frame(const Rect& r, uint32_t c) {
    HLine(r.x, r.y, r.w, c);
    HLine(r.x, r.Bottom() - 1, r.w, c);
    VLine(r.x, r.y, r.h, c);
    VLine(r.Right() - 1, r.y, r.h, c);
}

void Canvas::Dim(const Rect& r) {
    int x0 = std::max(r.x, clip_.x), y0 = std::max(r.y, clip_.y);
    int x1 = std::min(r.Right(), clip_.Right()), y1 = std::min(r.Bottom(), clip_.Bottom());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint32_t& p = px_[static_cast<size_t>(y) * kScreenW + x];
            // The shift pushes each channel's lowest bit into the channel below, and the mask
            // removes it: 0xFF8040 becomes 0x7FC020, then 0x7F4020.
            p = (p >> 1) & 0x7F7F7F;
        }
}

void Canvas::Text(std::string_view utf8, int size, int x, int y, uint32_t c) {
    Face().Draw(utf8, size, x, y, [&](int px, int py) { Plot(px, py, c); });
}

} // namespace host::ui
