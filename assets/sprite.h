// Sprite drawing in a 32-unit design space: shapes are filled with paints
// (a ramp step that gets shaded, or a flat palette number), then the sprite
// is shaded from the top left and outlined, so every sheet shares one style.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "assets/image.h"
#include "assets/palette.h"

namespace assets {

struct Paint {
    int16_t code = -1;  // -1 empty; >= 0x1000 flat number; else ramp * 16 + level
    static Paint R(Ramp r, int level) { return Paint{int16_t(int(r) * 16 + level)}; }
    static Paint F(uint8_t index) { return Paint{int16_t(0x1000 | index)}; }
    static Paint None() { return Paint{-1}; }
    bool Empty() const { return code < 0; }
    bool Flat() const { return code >= 0x1000; }
    Ramp RampOf() const { return Ramp(code / 16); }
    int Level() const { return code % 16; }
};

class Sprite {
public:
    // w, h in pixels; scale = pixels per design unit (1 for 32 x 32, 0.5 for marks).
    Sprite(int w, int h, double scale) : w_(w), h_(h), s_(scale), p_(size_t(w) * h) {}

    void Ellipse(double cx, double cy, double rx, double ry, Paint p);
    void Rect(double x0, double y0, double x1, double y1, Paint p);
    void Poly(const std::vector<std::pair<double, double>>& pts, Paint p);
    void Line(double x0, double y0, double x1, double y1, double thick, Paint p);
    // One design pixel (or the pixel it falls on when scaled down).
    void Dot(double x, double y, Paint p);
    // Replaces every paint through f (for recoloured variants).
    void Remap(const std::function<Paint(Paint)>& f);
    void Shift(int dx, int dy);
    void MirrorX();

    // Shades ramp paints (lit top-left edges, shadowed bottom-right) and
    // outlines the shape in the outline colour.
    Image Render(bool outline = true, uint8_t outlineColour = pal::kOutline) const;

    double Scale() const { return s_; }

private:
    template <class F>
    void Cover(F inside, Paint p);
    int w_, h_;
    double s_;
    std::vector<Paint> p_;
};

} // namespace assets
