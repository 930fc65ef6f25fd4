// The ten stage backgrounds (640 x 480, seamless side to side and, where
// the scene allows, top to bottom) and the title picture.
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <vector>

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

// Signed distance from cx to x across the picture's wrap, in -320..319.
double Dx(int x, double cx) {
    double d = std::fmod(x - cx, double(W));
    if (d < -W / 2) d += W;
    if (d >= W / 2) d -= W;
    return d;
}
// A dithered step along a list of palette numbers (v = 0 the first).
uint8_t Grad(std::initializer_list<uint8_t> steps, double v, int x, int y) {
    int i = std::clamp(Dither(v, x, y), 0, int(steps.size()) - 1);
    return steps.begin()[i];
}
// Periodic 1-D noise across the width, in 0-1 (cells across the picture).
double Line1(int x, int cells, uint32_t seed) { return TileNoise(x * cells / double(W), 0.5, cells, 1, seed); }
double Smooth(double e0, double e1, double v) {
    double t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The meadow scene: sky with clouds, far wooded hills, a near meadow.
double FarHill(int x) { return Hills(x, 300, 26, 1); }
double NearHill(int x) { return Hills(x, 370, 22, 2); }

uint8_t MeadowPixel(int x, int y) {
    double far = FarHill(x), near = NearHill(x);
    if (y > near) {
        double t = (y - near) / (H - near);
        uint8_t c = Shade(Ramp::Grass, Dither(5 - t * 3, x, y));
        if (Hash(x / 3, y / 3, 7) % 97 == 0 && y > near + 6) c = (Hash(x, y, 9) % 2) ? pal::kWhite : Shade(Ramp::Pink, 6);
        if (y < near + 2) c = Shade(Ramp::Grass, 6);
        return c;
    }
    if (y > far) {
        if (y < far + 2) return Shade(Ramp::Forest, 5);
        return Shade(Ramp::Forest, Dither(4 - (y - far) / 60.0, x, y));
    }
    double t = y / far;
    uint8_t c = Shade(Ramp::Sky, Dither(4.5 + t * 2.4, x, y));
    double cl = Fbm(x, y, 8, 6, 3) - (std::abs(y - 120) / 160.0);
    if (cl > 0.42) c = cl > 0.5 ? pal::kWhite : Shade(Ramp::Ice, 7);
    return c;
}

Image Grass() {
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) img.At(x, y) = MeadowPixel(x, y);
    return img;
}

// The title's castle on the far hill: its foot goes down behind the near
// meadow, which is painted again over it, so the castle stands in the scene.
void TitleCastle(Image& img) {
    Sprite s(W, H, 1.0);
    s.Ellipse(560, 70, 30, 30, Paint::R(Ramp::Gold, 6));
    const double cx = 470, top = FarHill(470), foot = NearHill(470) + 24;
    s.Rect(cx - 60, top - 70, cx + 60, foot, Paint::R(Ramp::Stone, 5));
    for (int t = -1; t <= 1; ++t) {
        s.Rect(cx + 55 * t - 14, top - 110, cx + 55 * t + 14, foot, Paint::R(Ramp::Stone, 5));
        s.Poly({{cx + 55 * t - 18, top - 110}, {cx + 55 * t, top - 148}, {cx + 55 * t + 18, top - 110}}, Paint::R(Ramp::Red, 4));
        s.Rect(cx + 55 * t - 3, top - 95, cx + 55 * t + 3, top - 82, Paint::F(pal::kOutline));
        s.Line(cx + 55 * t, top - 148, cx + 55 * t, top - 162, 1.5, Paint::R(Ramp::Stone, 3));
        s.Poly({{cx + 55 * t, top - 162}, {cx + 55 * t + 12, top - 158}, {cx + 55 * t, top - 154}}, Paint::R(Ramp::Gold, 5));
    }
    for (int i = 0; i < 6; ++i) s.Rect(cx - 60 + 20 * i, top - 78, cx - 50 + 20 * i, top - 70, Paint::R(Ramp::Stone, 5));
    s.Ellipse(cx, top - 30, 12, 12, Paint::F(pal::kOutline));
    s.Rect(cx - 12, top - 30, cx + 12, foot, Paint::F(pal::kOutline));
    Image o = s.Render(true);
    // brick lines on the castle walls
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (o.At(x, y) == Shade(Ramp::Stone, 5) && (y % 10 == 0 || (x + (y / 10) * 9) % 18 == 0)) o.At(x, y) = Shade(Ramp::Stone, 4);
    img.Blit(o, 0, 0);
    // The meadow in front of the foot, with a few bushes along its edge.
    Sprite b(W, H, 1.0);
    for (int k = 0; k < 6; ++k) {
        double bx = cx - 64 + 25 * k + 4 * std::sin(k * 2.3);
        b.Ellipse(bx, NearHill(int(bx)) + 1, 11 + 3 * (k % 2), 6 + 2 * (k % 3), Paint::R(Ramp::Forest, 4));
    }
    for (int y = 0; y < H; ++y)
        for (int x = int(cx) - 100; x < int(cx) + 100; ++x)
            if (y > NearHill(x)) img.At(x, y) = MeadowPixel(x, y);
    img.Blit(b.Render(true), 0, 0);
}

Image Forest() {
    // A deep wood: misty light between far trunks, two nearer rows of
    // trunks, shafts of sunlight, a leaf canopy hanging from the top and
    // undergrowth along the bottom. Canopy and undergrowth are the same
    // foliage, so the picture repeats top to bottom as well as side to side.
    Image img(W, H);
    Rng rng(0xF0E5);
    struct Trunk {
        double x, half, lean;
    };
    auto trunks = [&](int minGap, int maxGap, int minHalf, int maxHalf) {
        std::vector<Trunk> v;
        for (double x = rng.Int(0, minGap); x < W - minGap / 2; x += rng.Int(minGap, maxGap))
            v.push_back({x, double(rng.Int(minHalf, maxHalf)), (rng.Real() - 0.5) * 0.05});
        return v;
    };
    std::vector<Trunk> far = trunks(26, 70, 2, 6), mid = trunks(60, 140, 6, 11), near = trunks(150, 280, 14, 21);
    struct Lobe {
        double x, y, r;
    };
    // Hanging clumps of the canopy and mounds of the undergrowth.
    std::vector<Lobe> hang, mound;
    for (double x = 0; x < W; x += rng.Int(16, 40)) hang.push_back({x, double(rng.Int(30, 70)), double(rng.Int(12, 30))});
    for (double x = 0; x < W; x += rng.Int(18, 44)) mound.push_back({x, double(rng.Int(446, 470)), double(rng.Int(14, 32))});
    struct Shaft {
        double x, width;
    };
    std::vector<Shaft> shafts;
    for (double x = 40; x < W - 40; x += rng.Int(120, 200)) shafts.push_back({x, double(rng.Int(12, 30))});
    auto canopyEdge = [&](int x) {
        double e = 34 + 12 * Line1(x, 11, 100);
        for (const Lobe& l : hang) {
            double d = Dx(x, l.x);
            if (std::abs(d) < l.r) e = std::max(e, l.y + std::sqrt(l.r * l.r - d * d) * 0.7);
        }
        return e;
    };
    auto groundEdge = [&](int x) {
        double e = 462 + 6 * Line1(x, 9, 101);
        for (const Lobe& l : mound) {
            double d = Dx(x, l.x);
            if (std::abs(d) < l.r) e = std::min(e, l.y - std::sqrt(l.r * l.r - d * d) * 0.8);
        }
        return e;
    };
    std::vector<double> canopy(W), ground(W);
    for (int x = 0; x < W; ++x) canopy[size_t(x)] = canopyEdge(x), ground[size_t(x)] = groundEdge(x);
    auto inTrunk = [](const std::vector<Trunk>& v, int x, int y, double& across) {
        for (const Trunk& t : v) {
            double d = Dx(x, t.x + t.lean * (y - 240));
            if (std::abs(d) < t.half) {
                across = d / t.half;
                return true;
            }
        }
        return false;
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // misty light far away, brightest above the far floor, with shafts of sunlight
            double mist = 1 - std::abs(y - 300) / 300.0;
            double lv = 4.6 + 1.6 * mist + 0.5 * (Fbm(x, y, 6, 5, 102) - 0.5);
            double shaft = 0;
            for (const Shaft& s : shafts) shaft = std::max(shaft, 1 - Smooth(s.width * 0.3, s.width, std::abs(Dx(x, s.x + 0.45 * y))));
            double light = 1.1 * shaft * (0.6 + 0.4 * mist);
            uint8_t c = Shade(Ramp::Forest, Dither(lv + light, x, y));
            double across = 0;
            // far trunks fading into the mist, the far floor
            if (inTrunk(far, x, y, across)) c = Shade(Ramp::Forest, Dither(lv - 0.8 - 0.4 * across + light, x, y));
            if (y > 352 + 10 * Line1(x, 13, 103)) c = Shade(Ramp::Forest, Dither(3.9 + 0.6 * N(x, y, 40, 12, 104) + light, x, y));
            // the middle row of trunks
            if (inTrunk(mid, x, y, across)) c = Shade(Ramp::Forest, Dither(3.0 - 0.9 * across + 0.5 * (N(x, y, 40, 60, 105) - 0.5) + light, x, y));
            if (y > 396 + 12 * Line1(x, 10, 106)) c = Shade(Ramp::Forest, Dither(2.8 + 0.6 * N(x, y, 48, 16, 107) + light, x, y));
            // near trunks: bark in vertical streaks, lit from the left, roots flaring
            for (const Trunk& t : near) {
                double flare = 1 + 1.4 * std::pow(Smooth(380, 470, y), 2) + 0.3 * (1 - Smooth(20, 120, y));
                double d = Dx(x, t.x + 2 * std::sin(y / 53.0 + t.x));
                double half = t.half * flare;
                if (std::abs(d) < half) {
                    double u = d / half;
                    double bark = N(x, y, 160, 12, 108);
                    double l = 1.4 - 1.2 * u + (bark - 0.5) * 1.2 + (u < -0.8 ? 0.7 : 0);
                    c = Shade(Ramp::Wood, Dither(l, x, y));
                    if (std::abs(bark - 0.5) < 0.03) c = Shade(Ramp::Wood, 0);
                }
            }
            // canopy above and undergrowth below: the same foliage
            double top = canopy[size_t(x)], bottom = ground[size_t(x)];
            if (y < top || y > bottom) {
                double leaf = Fbm(x, y, 40, 30, 109);
                double l = 1.0 + 2.0 * leaf;
                if (y < top) l -= 1.2 * Smooth(top - 10, top, y);   // the underside in shade
                else l += y < bottom + 2 ? 1.2 : 0.8 * (1 - Smooth(bottom, bottom + 12, y));  // lit tops of the bushes
                if (N(x, y, 80, 60, 110) > 0.72) l += 1;            // single leaves catching light
                c = Shade(Ramp::Forest, Dither(l, x, y));
            }
            img.At(x, y) = c;
        }
    return img;
}

Image Underwater() {
    // Looking along a reef: light from the surface fading into deep blue,
    // slanting rays, two far reefs and kelp in the haze, nearer coral and a
    // sandy bed. The bed is the horizon; the picture repeats side to side.
    Image img(W, H);
    Rng rng(0x5EA);
    struct Kelp {
        double x, top, amp, phase, width;
        int layer;  // 0 far, 1 near
    };
    std::vector<Kelp> kelp;
    for (double x = 10; x < W - 12; x += rng.Int(34, 90)) {
        int layer = rng.Chance(0.45);
        kelp.push_back({x, double(rng.Int(layer ? 120 : 170, layer ? 250 : 300)), 3.0 + rng.Int(0, 5), rng.Real() * kTau,
                        layer ? 4.0 + rng.Int(0, 2) : 2.0 + rng.Int(0, 1), layer});
    }
    struct Bubble {
        double x, y, r;
    };
    std::vector<Bubble> bubbles;
    for (int k = 0; k < 3; ++k) {
        double bx = 100 + 213 * k + rng.Int(-30, 30);
        for (double by = double(rng.Int(260, 380)); by > 40; by -= rng.Int(44, 90))
            bubbles.push_back({bx + 4 * std::sin(by / 23), by, by < 150 ? 2.0 : 1.4});
    }
    struct Ray {
        double x, width, strength;
    };
    std::vector<Ray> rays;
    for (double x = 30; x < W - 20; x += rng.Int(90, 150)) rays.push_back({x, double(rng.Int(10, 34)), 0.9 + 0.15 * rng.Int(0, 4)});
    auto farTop = [](int x) { return 300 + 30 * Line1(x, 4, 34) + 16 * Line1(x, 13, 35); };
    auto midTop = [](int x) { return 352 + 34 * Line1(x, 6, 37) + 14 * Line1(x, 19, 38); };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // water: lighter towards the surface, rays slanting down
            double depth = y / double(H);
            double lv = 4.9 - 3.6 * depth + 0.5 * (Fbm(x, y, 4, 3, 30) - 0.5);
            double ray = 0;
            for (const Ray& r : rays) ray = std::max(ray, r.strength * (1 - Smooth(r.width * 0.4, r.width, std::abs(Dx(x, r.x - 0.42 * y)))));
            ray *= 1 - Smooth(10, 380, y);
            uint8_t c = Shade(Ramp::Blue, Dither(lv + ray, x, y));
            // the surface seen from below, with bright ripples just under it
            double surf = 8 + 3 * Wave(x, 7) + 2 * Wave(x + 40, 17);
            if (y < surf) c = Shade(Ramp::Sky, Dither(5.4 + 1.2 * (surf - y) / surf, x, y));
            else if (y < surf + 2) c = Shade(Ramp::Sky, 4);
            else if (y < surf + 14 && N(x, y, 64, 24, 31) > 0.7 + 0.02 * (y - surf)) c = Shade(Ramp::Blue, 6);
            // two far reefs, each a little darker than the water before it
            if (y > farTop(x)) c = Shade(Ramp::Blue, Dither(lv - 0.6 + 0.25 * N(x, y, 20, 15, 36), x, y));
            for (const Kelp& k : kelp) {
                if (k.layer != 0 || y < k.top) continue;
                double sway = k.amp * std::sin((y - k.top) / 41.0 + k.phase) * (1 - (y - k.top) / (H - k.top));
                if (std::abs(Dx(x, k.x + sway)) < k.width * (0.4 + 0.6 * Smooth(k.top, k.top + 30, y))) c = Shade(Ramp::Blue, Dither(lv - 1.1, x, y));
            }
            if (y > midTop(x)) c = Shade(Ramp::Blue, Dither(lv - 1.3 + 0.4 * N(x, y, 30, 20, 39), x, y));
            // near kelp, with leaves on alternating sides
            for (const Kelp& k : kelp) {
                if (k.layer != 1 || y < k.top) continue;
                double sway = k.amp * std::sin((y - k.top) / 37.0 + k.phase) * (1 - (y - k.top) / (H - k.top));
                double d = Dx(x, k.x + sway);
                double half = k.width * (0.4 + 0.6 * Smooth(k.top, k.top + 30, y)) / 2;
                if (std::abs(d) < half) c = Shade(Ramp::Teal, d < -half * 0.3 ? 3 : d > half * 0.4 ? 1 : 2);
                // a blade: an oval leaning up and out from the stalk
                double u = std::fmod(y - k.top + 11 * k.phase, 34.0);
                double side = int((y - k.top + 11 * k.phase) / 34.0) % 2 ? 1 : -1;
                double px = d * side - half + 1, py = u - 17;
                double along = px * 0.64 - py * 0.77, across = px * 0.77 + py * 0.64;
                if (along > 0 && along < 13 && std::abs(across) < 2.8 * std::sin(kTau / 2 * along / 13))
                    c = Shade(Ramp::Teal, across < 0 ? 3 : 2);
            }
            img.At(x, y) = c;
        }
    // Coral heads, branching coral and rocks along the bed, shaded by shape.
    Sprite s(W, H, 1.0);
    auto wrap = [&](double x, const std::function<void(double)>& draw) {
        draw(x);
        if (x < 80) draw(x + W);
        if (x > W - 80) draw(x - W);
    };
    for (double x = 0; x < W; x += rng.Int(40, 90)) {
        double r = rng.Int(14, 30), cy = 446 + rng.Int(-4, 6);
        Ramp ramp = rng.Chance(0.5) ? Ramp::Teal : Ramp::Slate;
        wrap(x, [&](double ox) {
            s.Ellipse(ox, cy, r, r * 0.7, Paint::R(ramp, 2));
            s.Ellipse(ox - r * 0.3, cy - r * 0.35, r * 0.45, r * 0.3, Paint::R(ramp, 3));
        });
    }
    for (double x = 30; x < W; x += rng.Int(90, 170)) {
        double h = rng.Int(28, 52);
        Ramp ramp = rng.Chance(0.5) ? Ramp::Pink : Ramp::Purple;
        std::vector<std::tuple<double, double, double, double>> br;
        for (int b = -2; b <= 2; ++b) br.push_back({0, 0, b * h * 0.22 + rng.Int(-3, 3), -h * (0.7 + 0.3 * rng.Real()) + std::abs(b) * 6});
        wrap(x, [&](double ox) {
            for (auto [x0, y0, x1, y1] : br) {
                s.Line(ox + x0, 446 + y0, ox + x1, 446 + y1, 3, Paint::R(ramp, 1));
                s.Line(ox + x1, 446 + y1, ox + x1 * 1.3, 446 + y1 - 8, 2, Paint::R(ramp, 1));
            }
        });
    }
    img.Blit(s.Render(false), 0, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // sand bed with soft ripples
            double bed = 450 + 5 * Line1(x, 9, 40) + 3 * Wave(x, 5);
            if (y > bed) {
                double rip = 0.5 * std::sin((x + 6 * std::sin(y * 0.5)) * kTau * 32 / W + y * 1.1);
                uint8_t c = Shade(Ramp::Sand, Dither(2.6 + (y < bed + 2 ? 1.0 : 0) + rip - (y - bed) / 30.0, x, y));
                if (Hash(x / 2, y / 2, 41) % 173 == 0) c = Shade(Ramp::Stone, 5);
                img.At(x, y) = c;
            }
            for (const Bubble& b : bubbles) {
                double d = std::hypot(Dx(x, b.x), y - b.y);
                if (d < b.r + 0.6) img.At(x, y) = d > b.r - 0.6 ? Shade(Ramp::Ice, 6) : Shade(Ramp::Blue, 5);
            }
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
    // A cavern in depth: a dark void, two layers of far rock in hazy blue,
    // waisted pillars in the middle distance, and a near ceiling and floor
    // of rock with stalactites and stalagmites of uneven length and
    // spacing; crystal clusters tint the rock around them. Ceiling and
    // floor are the same rock, so the picture repeats top to bottom as
    // well as side to side.
    Image img(W, H);
    Rng rng(0xCA7E);
    struct Spike {
        double x, len, half;
    };
    // Uneven spacing, lengths and widths, so no row of spikes repeats.
    auto spikes = [&](int minGap, int maxGap, double minLen, double maxLen, double fat) {
        std::vector<Spike> v;
        for (double x = rng.Int(0, 20); x < W - 8; x += rng.Int(minGap, maxGap)) {
            double len = minLen + (maxLen - minLen) * std::pow(rng.Real(), 1.7);
            v.push_back({x, len, 3 + len * fat * (0.7 + 0.6 * rng.Real())});
        }
        return v;
    };
    std::vector<Spike> farDown = spikes(30, 90, 20, 150, 0.2), farUp = spikes(40, 110, 16, 90, 0.3);
    std::vector<Spike> down = spikes(10, 52, 8, 90, 0.16), up = spikes(16, 70, 6, 44, 0.22);
    struct Pillar {
        double x, half, waistY;
    };
    std::vector<Pillar> pillars;
    for (double x = rng.Int(60, 120); x < W - 60; x += rng.Int(200, 270)) pillars.push_back({x, double(rng.Int(28, 38)), double(rng.Int(200, 290))});
    struct Glow {
        double x, y;
        Ramp ramp;
    };
    std::vector<Glow> glows;
    auto ceiling = [](int x) { return 24 + 14 * Line1(x, 7, 60) + 8 * Line1(x, 23, 61); };
    auto floorTop = [](int x) { return 440 + 12 * Line1(x, 6, 62) + 6 * Line1(x, 19, 63); };
    for (double x = rng.Int(40, 100); x < W - 40; x += rng.Int(190, 260))
        glows.push_back({x, floorTop(int(x)) + 1, rng.Chance(0.5) ? Ramp::Purple : Ramp::Teal});
    // Whether x lies in a spike of the row hanging from (or standing on) a
    // line that lies reach pixels away; across gives where in its width.
    auto inSpikes = [](const std::vector<Spike>& v, int x, double reach, double& across) {
        for (const Spike& s : v) {
            double t = reach / s.len;
            if (t < 0 || t >= 1) continue;
            double half = s.half * std::pow(1 - t, 1.35), d = Dx(x, s.x);
            if (std::abs(d) < half) {
                across = d / half;  // -1 left edge, 1 right edge
                return true;
            }
        }
        return false;
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double glow = 0;
            Ramp tint = Ramp::Purple;
            for (const Glow& g : glows) {
                double v = 1 - Smooth(4, 90, std::hypot(Dx(x, g.x), (y - g.y) * 1.5));
                if (v > glow) glow = v, tint = g.ramp;
            }
            // crystal light: the tint takes over in a dithered fade
            auto lightUp = [&](uint8_t base, double lv) {
                return Dither(glow * 1.4 - 0.3, x, y) >= 1 ? Shade(tint, Dither(lv - 0.3 + 1.4 * glow, x, y)) : base;
            };
            // the void, a little lighter at mid height
            double lv = 0.8 + 1.0 * (1 - std::abs(y - 250) / 250.0) + 0.5 * Fbm(x, y, 6, 5, 64);
            uint8_t c = Shade(Ramp::Night, Dither(lv, x, y));
            double across = 0;
            // the farthest rock, hazy and lighter
            double aTop = 90 + 110 * std::pow(Line1(x, 5, 72), 2) + 20 * Line1(x, 17, 73);
            double aBottom = 370 - 110 * std::pow(Line1(x, 4, 74), 2) - 16 * Line1(x, 14, 76);
            if (y < aTop || y > aBottom) c = Shade(Ramp::Navy, Dither(2.5 + 0.6 * N(x, y, 16, 12, 75), x, y));
            // far formations with big spikes
            double fTop = 60 + 40 * Line1(x, 5, 65) + 16 * Line1(x, 13, 66), fBottom = 392 - 30 * Line1(x, 4, 67) - 12 * Line1(x, 15, 68);
            if (y < fTop || y > fBottom || inSpikes(farDown, x, y - fTop, across) || inSpikes(farUp, x, fBottom - y, across)) {
                double l = 1.6 + 0.8 * N(x, y, 24, 18, 69) - 0.5 * across;
                c = lightUp(Shade(Ramp::Navy, Dither(l, x, y)), l);
            }
            // pillars in the middle distance: a stalactite and a stalagmite grown together
            for (const Pillar& p : pillars) {
                double dy = std::abs(Dx(y * 4 / 3, p.waistY * 4 / 3)) * 0.75;  // wraps with the height
                double half = p.half * (0.28 + 0.72 * std::pow(dy / 240.0, 1.6)) + 1.5 * std::sin(y / 13.0 + p.x);
                double d = Dx(x, p.x + 4 * std::sin(y / 37.0 + p.half));
                if (std::abs(d) < half) {
                    double u = d / half;
                    double l = 1.8 - 1.3 * u + 0.9 * (N(x, y, 120, 10, 70) - 0.5) + (u < -0.8 ? 0.8 : 0);
                    c = lightUp(Shade(Ramp::Slate, Dither(l, x, y)), l);
                }
            }
            // near rock: ceiling and floor with their spikes, lit at the rims
            double top = ceiling(x), bottom = floorTop(x);
            double tex = Fbm(x, y, 32, 24, 71);
            double l = -1;
            if (y < top) l = 1.8 * tex - 0.1 + (y > top - 2 ? 1.0 : 0) + 0.6 * Smooth(top - 16, top, y);
            else if (y > bottom) l = 1.8 * tex - 0.1 + (y < bottom + 2 ? 1.6 : 0) + 0.6 * (1 - Smooth(bottom, bottom + 16, y));
            else if (inSpikes(down, x, y - top, across) || inSpikes(up, x, bottom - y, across))
                l = 0.9 + 0.7 * tex - 1.0 * across + (across < -0.7 ? 1.0 : 0);
            if (l >= 0) c = lightUp(Shade(Ramp::Stone, Dither(l, x, y)), l + 0.6);
            // the crystal clusters themselves
            for (const Glow& g : glows)
                for (int k = -1; k <= 1; ++k) {
                    double hgt = 20 - 7 * std::abs(k), dy = g.y - y, dx = Dx(x, g.x + 7 * k + 0.3 * k * dy);
                    if (dy >= -2 && dy < hgt && std::abs(dx) < 4 * (1 - dy / hgt) + 0.5) c = Shade(g.ramp, dx < 0 ? 6 : 4);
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
    // A realm above the clouds: a warm sky brightening towards a glow, soft
    // slanting shafts of light, a far bank of cloud with a small temple
    // standing on it, and two nearer banks of round cumulus lit from the
    // upper left. The clouds are the horizon; the picture repeats side to side.
    Image img(W, H);
    Rng rng(0x1167);
    struct Shaft {
        double x, width;
    };
    std::vector<Shaft> shafts;
    for (double x = 20; x < W - 30; x += rng.Int(80, 140)) shafts.push_back({x, double(rng.Int(14, 36))});
    // A bank of cloud: overlapping puffs along a line, seen as one mass
    // with a bumpy top. Its light l runs from 1 at the lit rim to -1 deep
    // inside, lighter where the top faces the light at the upper left, a
    // little darker along the edge of each puff that overlaps another.
    struct Puff {
        double x, y, r;
    };
    struct Bank {
        std::vector<Puff> puffs;
        std::vector<double> top;
    };
    auto bank = [&](double base, int minR, int maxR) {
        Bank b;
        for (double x = 0; x < W; x += rng.Int(minR, maxR) * 1.1) {
            double r = rng.Int(minR, maxR);
            b.puffs.push_back({x, base + rng.Int(-minR / 2, minR / 2) + r * 0.35, r});
        }
        for (int x = 0; x < W; ++x) {
            double t = base + maxR;
            for (const Puff& p : b.puffs) {
                double d = Dx(x, p.x);
                if (std::abs(d) < p.r) t = std::min(t, p.y - std::sqrt(p.r * p.r - d * d));
            }
            b.top.push_back(t);
        }
        return b;
    };
    auto lightOf = [](const Bank& b, int x, int y, double depthScale, bool lines, double& l) {
        double top = b.top[size_t(x)];
        if (y < top) return false;
        double slope = b.top[size_t((x + 2) % W)] - b.top[size_t((x + W - 2) % W)];
        l = 1 - (y - top) / depthScale + std::clamp(slope * 0.15, -0.6, 0.6) * (1 - Smooth(0, 12, y - top));
        if (y < top + 2) l = 1.2;
        // a faint line where a nearer puff overlaps the one behind it
        for (const Puff& p : b.puffs) {
            double d = std::hypot(Dx(x, p.x), y - p.y);
            if (lines && d < p.r && d > p.r - 1.5 && y > top + 4) {
                bool behind = false;
                for (const Puff& q : b.puffs)
                    if (&q != &p && q.y < p.y && std::hypot(Dx(x, q.x), y - q.y) < q.r) behind = true;
                if (behind) l -= 0.35;
            }
        }
        l = std::clamp(l, -1.0, 1.2);
        return true;
    };
    Bank farBank = bank(318, 10, 24), midBank = bank(384, 18, 40), nearBank = bank(442, 24, 52);
    const double templeX = 430;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // sky: peach at the top to cream and white at the horizon and the glow
            double lv = 0.4 + 3.2 * (y / 330.0) + 0.4 * (Fbm(x, y, 5, 4, 90) - 0.5);
            double shaft = 0;
            for (const Shaft& s : shafts) shaft = std::max(shaft, 1 - Smooth(s.width * 0.3, s.width, std::abs(Dx(x, s.x + 0.5 * y))));
            lv += 0.9 * shaft * (1 - Smooth(100, 330, y));
            lv += 1.6 * (1 - Smooth(0, 170, std::hypot(Dx(x, 150), (y - 40) * 1.2)));
            uint8_t c = Grad({Shade(Ramp::Peach, 6), Shade(Ramp::Sand, 6), Shade(Ramp::Sand, 7), 240, pal::kWhite}, lv, x, y);
            // thin high clouds
            double wisp = Fbm(x * 2, y * 4, 4, 3, 91) - std::abs(y - 90) / 120.0;
            if (wisp > 0.48) c = wisp > 0.53 ? 240 : Shade(Ramp::Sand, 7);
            double l;
            // the far bank in warm shades, then the temple standing on it
            if (lightOf(farBank, x, y, 20, false, l)) c = Grad({Shade(Ramp::Peach, 6), Shade(Ramp::Peach, 7), 240, pal::kWhite}, 1.8 + 1.6 * l, x, y);
            double tx = Dx(x, templeX), foot = 322;
            if (std::abs(tx) < 40 && y < foot && y > foot - 50) {
                double u = tx + 40;
                bool steps = y > foot - 6 && std::abs(tx) < 40 - (foot - y);
                bool column = y > foot - 34 && y <= foot - 6 && std::fmod(u, 14) > 4 && std::fmod(u, 14) < 10 && std::abs(tx) < 36;
                bool beam = y > foot - 38 && y <= foot - 34 && std::abs(tx) < 38;
                bool roof = y <= foot - 38 && std::abs(tx) < 40 - 3.6 * (foot - 38 - y);
                if (steps || column || beam || roof) c = Shade(Ramp::Sand, (column && std::fmod(u, 14) > 7) || (roof && y > foot - 40) ? 4 : 5);
            }
            // the nearer banks: white where lit, cool where shaded
            if (lightOf(midBank, x, y, 30, true, l)) c = Grad({Shade(Ramp::Ice, 6), 245, Shade(Ramp::Ice, 7), 240, pal::kWhite}, 2.6 + 2.0 * l, x, y);
            if (lightOf(nearBank, x, y, 36, true, l))
                c = Grad({Shade(Ramp::Ice, 6), 245, Shade(Ramp::Ice, 7), 240, pal::kWhite}, 2.8 + 2.0 * l, x, y);
            img.At(x, y) = c;
        }
    // a few motes of light
    for (int k = 0; k < 14; ++k) {
        int mx = rng.Int(4, W - 5), my = rng.Int(20, 290);
        img.At(mx, my) = pal::kWhite;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) img.At(mx + dx, my + dy) = Shade(Ramp::Gold, 7);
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
    case 0: return Grass();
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
    Image img = Grass();
    TitleCastle(img);
    // Two ledges of grass blocks at the bottom corners carry the cast; the
    // menu column between them (x 240-400) keeps the meadow down to the
    // bottom edge, so no menu entry sits on the ground.
    auto ledge = [&](int x0, int x1, bool openLeft) {
        for (int x = x0; x < x1; x += 32) img.BlitPart(blocks, 32 * (1 / 13), 32 * (1 % 13), 32, 32, x, 448, false);
        // the open end: an outline down the side and a rounded grass corner
        int ex = openLeft ? x0 : x1 - 1, in = openLeft ? 1 : -1;
        for (int y = 448; y < H; ++y) img.At(ex, y) = pal::kOutline;
        for (int y = 448; y < 451; ++y) img.At(ex + in, y) = y == 448 ? MeadowPixel(ex + in, y) : pal::kOutline;
        img.At(ex, 448) = MeadowPixel(ex, 448);
        img.At(ex, 449) = MeadowPixel(ex, 449);
        for (int x = x0; x < x1; ++x)
            if (x != ex && x != ex + in) img.At(x, 447) = pal::kOutline;
    };
    ledge(0, 192, false);
    ledge(448, 640, true);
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
