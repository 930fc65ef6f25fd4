/*
 * Rasterises shapes into a grid with one paint per pixel, then turns the grid into a palette
 * image. Shape coordinates are design units, and a later shape replaces what lies under it.
 * Recolouring, moving and mirroring change the same grid, so they must come before rendering,
 * which derives light, shadow and outline from the finished paints and leaves the grid as it was.
 */
#include "assets/sprite.h"

#include <algorithm>
#include <cmath>

namespace assets {

template <class F>
void Sprite::Cover(F inside, Paint p) {
    for (int j = 0; j < h_; ++j)
        for (int i = 0; i < w_; ++i) {
            // Samples the pixel centre in design units. At scale 0.5 the samples fall at 1, 3, 5
            // and so on, so a shape thinner than two units can miss them all.
            double x = (i + 0.5) / s_, y = (j + 0.5) / s_;
            if (inside(x, y)) p_[size_t(j) * w_ + i] = p;
        }
}

void Sprite::Ellipse(double cx, double cy, double rx, double ry, Paint p) {
    if (rx <= 0 || ry <= 0) return;
    Cover([&](double x, double y) {
        double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    }, p);
}

void Sprite::Rect(double x0, double y0, double x1, double y1, Paint p) {
    Cover([&](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, p);
}

void Sprite::Poly(const std::vector<std::pair<double, double>>& pts, Paint p) {
    Cover([&](double x, double y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            auto [xi, yi] = pts[i];
            auto [xj, yj] = pts[j];
            // Even-odd rule: each edge crossed to the right of the point flips the result.
            // Horizontal edges fail the first test, so the division never meets a zero.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    }, p);
}

void Sprite::Line(double x0, double y0, double x1, double y1, double thick, Paint p) {
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    double r = thick / 2;
    Cover([&](double x, double y) {
        double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0.0;
        double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
        return ex * ex + ey * ey <= r * r + 0.02;
    }, p);
}

void Sprite::Dot(double x, double y, Paint p) {
    int i = int(std::floor(x * s_)), j = int(std::floor(y * s_));
    // Below scale 1 a one-unit square may hold no pixel centre, so there the pixel is set
    // directly.
    if (s_ >= 1) {
        Rect(x, y, x + 1, y + 1, p);
    } else if (i >= 0 && j >= 0 && i < w_ && j < h_) {
        p_[size_t(j) * w_ + i] = p;
    }
}

void Sprite::Remap(const std::function<Paint(Paint)>& f) {
    for (Paint& p : p_)
        if (!p.Empty()) p = f(p);
}

void Sprite::Shift(int dx, int dy) {
    // Offsets are in pixels, not design units. The fresh grid keeps the source intact during the
    // copy and leaves vacated pixels empty.
    std::vector<Paint> n(p_.size());
    for (int j = 0; j < h_; ++j)
        for (int i = 0; i < w_; ++i) {
            int si = i - dx, sj = j - dy;
            if (si >= 0 && sj >= 0 && si < w_ && sj < h_) n[size_t(j) * w_ + i] = p_[size_t(sj) * w_ + si];
        }
    p_ = std::move(n);
}

void Sprite::MirrorX() {
    for (int j = 0; j < h_; ++j) std::reverse(p_.begin() + j * w_, p_.begin() + (j + 1) * w_);
}

Image Sprite::Render(bool outline, uint8_t outlineColour) const {
    Image img(w_, h_, pal::kKey);
    auto at = [&](int i, int j) -> Paint {
        if (i < 0 || j < 0 || i >= w_ || j >= h_) return Paint::None();
        return p_[size_t(j) * w_ + i];
    };
    // Only the ramp counts: two levels of one ramp meet without an edge, while an empty or flat
    // neighbour makes one.
    auto same = [&](Paint a, Paint b) { return !b.Empty() && !b.Flat() && b.RampOf() == a.RampOf(); };
    const int hi = s_ >= 1 ? 2 : 1;
    for (int j = 0; j < h_; ++j)
        for (int i = 0; i < w_; ++i) {
            Paint p = at(i, j);
            if (p.Empty()) continue;
            if (p.Flat()) {
                img.At(i, j) = uint8_t(p.code & 0xFF);
                continue;
            }
            int lv = p.Level();
            bool lit = !same(p, at(i, j - 1)) || !same(p, at(i - 1, j));
            bool dark = !same(p, at(i, j + 1)) || !same(p, at(i + 1, j));
            // At scale 1, level 4 becomes 6 on a lit edge and 2 on a dark one; a pixel on both is
            // treated like an inner one.
            if (lit && !dark) lv += hi;
            else if (dark && !lit) lv -= hi;
            else if (s_ >= 1 && (!same(p, at(i - 2, j - 2)))) lv += 1;
            img.At(i, j) = Shade(p.RampOf(), lv);
        }
    if (outline) {
        Image out = img;
        for (int j = 0; j < h_; ++j)
            for (int i = 0; i < w_; ++i) {
                if (!at(i, j).Empty()) continue;
                bool edge = !at(i - 1, j).Empty() || !at(i + 1, j).Empty() || !at(i, j - 1).Empty() || !at(i, j + 1).Empty();
                if (edge) out.At(i, j) = outlineColour;
            }
        return out;
    }
    return img;
}

} // namespace assets
