// The ten stage backgrounds (640 x 480, seamless side to side and, where
// the scene allows, top to bottom) and the title picture.
#include <cmath>

#include "assets/art.h"
#include "assets/sprite.h"

namespace assets {

namespace {

constexpr int W = 640, H = 480;
constexpr double kTau = 6.283185307179586;

// Noise that wraps over the whole picture: cells of size 640/px by 480/py.
double N(int x, int y, int px, int py, uint32_t seed) { return TileNoise(x * px / double(W), y * py / double(H), px, py, seed); }
double Fbm(int x, int y, int px, int py, uint32_t seed) {
    return 0.55 * N(x, y, px, py, seed) + 0.3 * N(x, y, px * 2, py * 2, seed + 1) + 0.15 * N(x, y, px * 4, py * 4, seed + 2);
}
uint32_t Hash(int x, int y, uint32_t s) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ s * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}
// Ordered dither: chooses between two levels for a fraction.
int Dither(double v, int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    double base = std::floor(v);
    return int(base) + ((v - base) * 16 > m[y & 3][x & 3] ? 1 : 0);
}
double Wave(int x, double k) { return std::sin(x * kTau * k / W); }

// Horizon line of rolling hills, periodic over 640.
double Hills(int x, double base, double amp, int seed) {
    return base + amp * (0.6 * Wave(x, 2 + seed % 2) + 0.3 * Wave(x + 97 * seed, 5) + 0.1 * Wave(x + 31 * seed, 11));
}

Image Grass(bool title) {
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double far = Hills(x, 300, 26, 1), near = Hills(x, 370, 22, 2);
            uint8_t c;
            if (y > near) {
                double t = (y - near) / (H - near);
                c = Shade(Ramp::Grass, Dither(5 - t * 3, x, y));
                if (Hash(x / 3, y / 3, 7) % 97 == 0 && y > near + 6) c = (Hash(x, y, 9) % 2) ? pal::kWhite : Shade(Ramp::Pink, 6);
                if (y < near + 2) c = Shade(Ramp::Grass, 6);
            } else if (y > far) {
                c = Shade(Ramp::Forest, Dither(4 - (y - far) / 60.0, x, y));
                if (y < far + 2) c = Shade(Ramp::Forest, 5);
            } else {
                double t = y / far;
                c = Shade(Ramp::Sky, Dither(4.5 + t * 2.4, x, y));
                double cl = Fbm(x, y, 8, 6, 3) - (std::abs(y - 120) / 160.0);
                if (cl > 0.42) c = cl > 0.5 ? pal::kWhite : Shade(Ramp::Ice, 7);
            }
            img.At(x, y) = c;
        }
    if (title) {
        // A castle on the far hill and the sun.
        Sprite s(W, H, 1.0);
        s.Ellipse(560, 70, 30, 30, Paint::R(Ramp::Gold, 6));
        double cx = 470, top = Hills(470, 300, 26, 1);
        s.Rect(cx - 60, top - 70, cx + 60, top + 10, Paint::R(Ramp::Stone, 5));
        for (int t = -1; t <= 1; ++t) {
            s.Rect(cx + 55 * t - 14, top - 110, cx + 55 * t + 14, top + 10, Paint::R(Ramp::Stone, 5));
            s.Poly({{cx + 55 * t - 18, top - 110}, {cx + 55 * t, top - 148}, {cx + 55 * t + 18, top - 110}}, Paint::R(Ramp::Red, 4));
            s.Rect(cx + 55 * t - 3, top - 95, cx + 55 * t + 3, top - 82, Paint::F(pal::kOutline));
            s.Line(cx + 55 * t, top - 148, cx + 55 * t, top - 162, 1.5, Paint::R(Ramp::Stone, 3));
            s.Poly({{cx + 55 * t, top - 162}, {cx + 55 * t + 12, top - 158}, {cx + 55 * t, top - 154}}, Paint::R(Ramp::Gold, 5));
        }
        for (int i = 0; i < 6; ++i) s.Rect(cx - 60 + 20 * i, top - 78, cx - 50 + 20 * i, top - 70, Paint::R(Ramp::Stone, 5));
        s.Ellipse(cx, top - 30, 12, 12, Paint::F(pal::kOutline));
        s.Rect(cx - 12, top - 30, cx + 12, top + 10, Paint::F(pal::kOutline));
        Image o = s.Render(true);
        // brick lines on the castle walls
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (o.At(x, y) == Shade(Ramp::Stone, 5) && (y % 10 == 0 || (x + (y / 10) * 9) % 18 == 0)) o.At(x, y) = Shade(Ramp::Stone, 4);
        img.Blit(o, 0, 0);
    }
    return img;
}

Image Forest() {
    // Three depths of straight trunks in a dim canopy, with soft light spots.
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double leaf = Fbm(x, y, 8, 6, 21);
            uint8_t c = Shade(Ramp::Forest, Dither(1 + leaf * 2.2, x, y));
            for (int layer = 0; layer < 3; ++layer) {
                static const int kPeriods[3] = {160, 128, 80};  // each divides the width
                int period = kPeriods[layer], width = 10 + layer * 9;
                int off = layer * 71 + int(12 * N(0, y, 1, 2, 22 + layer));
                int u = ((x + off) % period + period) % period;
                if (u < width) {
                    int l = layer + (u < 2 + layer ? 1 : 0) - (u > width - 3 ? 1 : 0);
                    c = Shade(layer == 2 ? Ramp::Wood : Ramp::Forest, layer == 2 ? std::max(1, l) : std::max(0, l - 1));
                    if (layer == 2 && (y + u * 7) % 23 == 0) c = Shade(Ramp::Wood, 1);
                }
            }
            double cl = Fbm(x, y, 10, 8, 25);
            if (cl > 0.64) c = Shade(Ramp::Forest, Dither(2 + (cl - 0.64) * 8, x, y));
            if (N(x, y, 12, 9, 26) > 0.8 && (x + y) % 2 == 0) c = Shade(Ramp::Forest, 5);
            img.At(x, y) = c;
        }
    return img;
}

Image Underwater() {
    // Calm blue water with soft caustic lines, rising bubbles and kelp.
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double deep = Fbm(x, y, 4, 3, 30);
            uint8_t c = Shade(Ramp::Blue, Dither(1.2 + deep * 1.6, x, y));
            double caus = std::abs(N(x, y, 12, 9, 31) - N(x + 13, y + 7, 12, 9, 32));
            if (caus < 0.025) c = Shade(Ramp::Blue, 4);
            int u = ((x + int(10 * std::sin(y * kTau * 3 / H))) % 160 + 160) % 160;
            if (u < 7 && N(x, y, 5, 4, 36) > 0.4) c = Shade(Ramp::Teal, u < 2 ? 4 : u < 5 ? 3 : 2);
            uint32_t h = Hash(x / 32, y / 32, 35);
            int bx = (x / 32) * 32 + 6 + int(h % 20), by = (y / 32) * 32 + 6 + int((h >> 8) % 20);
            double r = 1.5 + (h >> 16) % 3, d = std::hypot(x - bx, y - by);
            if (h % 7 == 0 && d < r + 0.5) c = d > r - 1 ? Shade(Ramp::Ice, 6) : Shade(Ramp::Blue, 3);
            img.At(x, y) = c;
        }
    return img;
}

Image Ruin() {
    // A broken colonnade against an evening sky, vines and rubble.
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t c = Shade(Ramp::Orange, Dither(6.2 - y / double(H) * 2.6, x, y));
            double cloud = Fbm(x * 2, y, 6, 8, 40) - std::abs(y - 120) / 300.0;
            if (cloud > 0.5) c = Shade(Ramp::Orange, 7);
            else if (cloud > 0.46) c = Shade(Ramp::Pink, 6);
            // far ruins silhouette
            double far = 330 + 30 * N(x, 0, 16, 1, 46) + ((x / 40) % 3 == 0 ? -40 : 0);
            if (y > far) c = Shade(Ramp::Brick, 3);
            int u = x % 160;
            bool column = u >= 40 && u < 76;
            int top = 70 + int(Hash(x / 160, 0, 41) % 4) * 40;
            if (column && y > top + int(4 * std::sin(u))) {
                int d = u - 58;
                int lv = d < -12 ? 6 : d < -4 ? 5 : d < 8 ? 4 : 3;
                if ((u - 40) % 7 == 0) lv -= 1;
                if (y < top + 14) lv = 5;
                c = Shade(Ramp::Sand, lv);
                if (N(x, y, 24, 18, 44) > 0.74) c = Shade(Ramp::Forest, 4);
            }
            if (column && y > top - 10 && y <= top + int(4 * std::sin(u)) && u > 44 && u < 70 && (x + y) % 3 == 0) c = Shade(Ramp::Sand, 3);
            if (y > 420 + 12 * Wave(x, 5)) c = Shade(Ramp::Stone, Dither(2 + Fbm(x, y, 24, 8, 45) * 3, x, y));
            img.At(x, y) = c;
        }
    return img;
}

Image Space() {
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double neb = Fbm(x, y, 5, 4, 51);
            uint8_t c = Shade(Ramp::Night, Dither(neb * 3, x, y));
            if (neb > 0.62) c = Shade(Ramp::Purple, Dither((neb - 0.62) * 10, x, y));
            uint32_t h = Hash(x, y, 52);
            if (h % 500 == 0) c = pal::kWhite;
            else if (h % 700 == 1) c = Shade(Ramp::Sky, 6);
            else if (h % 900 == 2) c = Shade(Ramp::Gold, 6);
            img.At(x, y) = c;
        }
    // a ringed planet and a big star
    Sprite s(W, H, 1.0);
    s.Ellipse(480, 140, 70, 14, Paint::R(Ramp::Sand, 5));
    s.Ellipse(480, 140, 46, 46, Paint::R(Ramp::Teal, 4));
    s.Rect(400, 140, 560, 156, Paint::None());
    s.Ellipse(480, 140, 46, 46, Paint::R(Ramp::Teal, 4));
    s.Poly({{410, 142}, {550, 142}, {552, 149}, {408, 149}}, Paint::R(Ramp::Sand, 6));
    for (int i = 0; i < 4; ++i) s.Line(150, 330 - 10 + 20 * (i / 2), 150 + (i % 2 ? 10 : -10), 330, 1, Paint::F(pal::kWhite));
    img.Blit(s.Render(false), 0, 0);
    return img;
}

Image Cave() {
    // Dark rock with lighter seams, hanging stalactites and glowing crystals.
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double r = Fbm(x, y, 10, 8, 61);
            uint8_t c = Shade(Ramp::Night, Dither(1 + r * 3.2, x, y));
            if (r > 0.62) c = Shade(Ramp::Stone, 1);
            double seam = std::abs(N(x, y, 6, 5, 62) - 0.5);
            if (seam < 0.012) c = Shade(Ramp::Stone, 2);
            // stalactites hang from two ledges a picture apart, so the picture repeats
            int band = y % 240;
            int col = x / 20;
            int len = 8 + int(Hash(col, y / 240, 63) % 40);
            int cx = col * 20 + 10;
            if (band < len && std::abs(x - cx) < (len - band) * 8 / len) c = Shade(Ramp::Stone, x < cx ? 2 : 1);
            uint32_t h = Hash(x / 48, y / 48, 64);
            if (h % 5 == 0) {
                int kx = (x / 48) * 48 + 24, ky = (y / 48) * 48 + 36;
                int dx = std::abs(x - kx), dy = ky - y;
                if (dy >= 0 && dy < 22 && dx * 3 < 22 - dy) c = Shade(Ramp::Purple, x < kx ? 6 : 4);
            }
            img.At(x, y) = c;
        }
    return img;
}

Image Castle() {
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int row = y / 32, off = (row % 2) * 32;
            int bx = (x + off) % 64, by = y % 32;
            int lv = 2 + (N(x / 64 * 64 + off, row * 32, 10, 15, 71) > 0.5);
            if (bx == 0 || by == 0) lv = 1;
            else if (bx == 1 || by == 1) lv = 3;
            uint8_t c = Shade(Ramp::Slate, lv);
            // windows with a night sky and a torch between them
            int wx = x % 160, wy = y % 240;
            if (wx >= 60 && wx < 100 && wy >= 60 && wy < 150) {
                bool archTop = wy < 80 && std::hypot(wx - 80, wy - 80) > 20;
                if (!archTop) c = (Hash(x, y, 72) % 40 == 0) ? pal::kWhite : Shade(Ramp::Navy, 2);
                if (wx == 80 || wy == 110) c = Shade(Ramp::Slate, 1);
            }
            if (wx >= 138 && wx < 146 && wy >= 120 && wy < 150) c = Shade(Ramp::Wood, 3);
            if (std::hypot(wx - 142, wy - 112) < 6) c = Shade(Ramp::CLava, 4);
            if (std::hypot(wx - 142, wy - 112) < 3) c = pal::kYellow;
            // banners
            int bu = (x + 80) % 320, bv = y % 480;
            if (bu >= 0 && bu < 36 && bv >= 20 && bv < 150 + (bu % 12 < 6 ? 10 : 0)) c = Shade(Ramp::Red, bu < 4 ? 5 : 3);
            img.At(x, y) = c;
        }
    return img;
}

Image Dark() {
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double sw = Fbm(x + int(30 * Wave(y * 4 / 3, 2)), y, 6, 5, 81);
            uint8_t c = Shade(Ramp::Night, Dither(sw * 2.6, x, y));
            if (sw > 0.7) c = Shade(Ramp::Purple, Dither((sw - 0.7) * 8, x, y));
            // pairs of eyes in the dark
            uint32_t h = Hash(x / 80, y / 80, 82);
            if (h % 5 == 0) {
                int cx = (x / 80) * 80 + 30 + int(h % 20), cy = (y / 80) * 80 + 40;
                for (int e = 0; e < 2; ++e)
                    if (std::abs(x - (cx + 10 * e)) < 3 && std::abs(y - cy) < 2) c = Shade(Ramp::Red, 6);
            }
            img.At(x, y) = c;
        }
    return img;
}

Image Light() {
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double cl = Fbm(x, y, 6, 5, 91);
            uint8_t c = Shade(Ramp::Sand, Dither(5.5 + cl * 2, x, y));
            if (cl > 0.55) c = cl > 0.62 ? pal::kWhite : Shade(Ramp::Ice, 7);
            double shaft = Wave(x - y / 3, 4);
            if (shaft > 0.9) c = cl > 0.55 ? pal::kWhite : Shade(Ramp::Gold, 7);
            if (Hash(x, y, 92) % 700 == 0) c = Shade(Ramp::Gold, 5);
            img.At(x, y) = c;
        }
    return img;
}

Image Puzzle() {
    Image img(W, H);
    const Ramp rs[4] = {Ramp::Pink, Ramp::Sky, Ramp::Grass, Ramp::Gold};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int cx = x / 80, cy = y / 80;
            int u = x % 80, v = y % 80;
            // knobs: each piece borrows a disc from its right and bottom neighbour
            int px = cx, py = cy;
            if (std::hypot(u - 0, v - 40) < 11) px = (cx + 7) % 8;
            if (std::hypot(u - 40, v - 0) < 11) py = (cy + 5) % 6;
            Ramp r = rs[(px + py * 2) % 4];
            int lv = 5;
            bool edgeU = u == 0 || v == 0;
            if (edgeU) lv = 3;
            if (std::abs(std::hypot(u - 0, v - 40) - 11) < 1 || std::abs(std::hypot(u - 40, v - 0) - 11) < 1) lv = 3;
            if ((u + v) % 16 == 0 && lv == 5) lv = 6;
            img.At(x, y) = Shade(r, lv);
        }
    return img;
}

} // namespace

Image MakeBackground(int n) {
    switch (n) {
    case 0: return Grass(false);
    case 1: return Forest();
    case 2: return Underwater();
    case 3: return Ruin();
    case 4: return Space();
    case 5: return Cave();
    case 6: return Castle();
    case 7: return Dark();
    case 8: return Light();
    default: return Puzzle();
    }
}

Image MakeTitlePicture(const std::vector<Image>& chara, const Image& blocks) {
    Image img = Grass(true);
    // A floor of grass blocks, and the cast standing on it at twice the size.
    for (int x = 0; x < W; x += 32) img.BlitPart(blocks, 32 * (1 / 13), 32 * (1 % 13), 32, 32, x, 448, false);
    auto put = [&](int g, int frame, int x, int y, bool mirror) {
        Image cell(32, 32);
        cell.BlitPart(chara[size_t(g / 13)], 32 * frame, 32 * (g % 13), 32, 32, 0, 0, false);
        if (mirror) cell = cell.Mirrored();
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i) {
                uint8_t c = cell.At(i / 2, j / 2);
                if (c != pal::kKey) img.Set(x + i, y + j, c);
            }
    };
    put(1, 1, 96, 384, true);     // the hero, facing right
    put(2, 0, 480, 384, false);   // a slime
    put(20, 1, 544, 384, false);  // a chick
    put(4, 0, 60, 170, true);     // a bat in the sky
    return img;
}

} // namespace assets
