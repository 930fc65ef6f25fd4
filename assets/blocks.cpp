// The 51 blocks: 32 x 32 tiles that join seamlessly with themselves (floors,
// walls, platforms, hazards and gimmicks), their palette pictures and their
// 16 x 16 map pictures.
#include <cmath>
#include <functional>

#include "assets/art.h"
#include "assets/sprite.h"

namespace assets {

namespace {

using Fn = std::function<uint8_t(int x, int y)>;  // design pixel 0-31

// The tile's 32 pixels are stretched over `period` noise units, and the same number is passed as
// the wrap length, so the noise at x = 32 meets the noise at x = 0. Period 8 gives one unit per 4
// pixels, period 16 one per 2.
double Nz(int x, int y, int period, uint32_t seed) { return TileNoise(x * period / 32.0, y * period / 32.0, period, period, seed); }

// Odd rows shift by half a brick and wrap at 32, so bw must divide 32 and the tile must hold an
// even number of rows, or the bond breaks at the seams. With 16 x 8 bricks the upright mortar sits
// at x = 15 and 31 in row 0, and at x = 7 and 23 in row 1.
uint8_t Brick(int x, int y, Ramp r, int bw, int bh, uint32_t seed, int base = 4) {
    int row = y / bh;
    int off = (row % 2) * (bw / 2);
    int bx = (x + off) % 32;
    bool mortarY = y % bh == bh - 1, mortarX = bx % bw == bw - 1;
    if (mortarY || mortarX) return Shade(r, 1);
    // Two separate noise fields each move the level by at most one step, so base varies from base
    // - 1 to base + 1 before the brick's edge light and shadow are added.
    int lv = base + (Nz(x, y, 8, seed) > 0.6 ? 1 : 0) - (Nz(x, y, 16, seed + 1) < 0.25 ? 1 : 0);
    if (y % bh == 0 || bx % bw == 0) lv += 1;
    if (y % bh == bh - 2 || bx % bw == bw - 2) lv -= 1;
    return Shade(r, lv);
}

// Three noise bands choose the wood level. The pebble test comes afterwards and overrides them:
// pixel (0, 0) gives 0 % 29 and is stone whatever the noise says.
uint8_t Soil(int x, int y) {
    double n = Nz(x, y, 8, 11);
    int lv = n > 0.7 ? 4 : n < 0.3 ? 2 : 3;
    if ((x * 7 + y * 13) % 29 == 0) return Shade(Ramp::Stone, 4);
    return Shade(Ramp::Wood, lv);
}

// The order of the tests decides the corners: top and left are checked first, so (31, 0) and (0,
// 31) take the light edge and not the dark one. Levels run from base - 2 to base + 2.
uint8_t Bevel(int x, int y, Ramp r, int base) {
    if (x == 0 || y == 0) return Shade(r, base + 2);
    if (x == 31 || y == 31) return Shade(r, base - 2);
    if (x == 1 || y == 1) return Shade(r, base + 1);
    if (x == 30 || y == 30) return Shade(r, base - 1);
    return Shade(r, base);
}

// Lit top, shaded bottom: for surfaces that continue sideways.
uint8_t BevelY(int y, Ramp r, int base) {
    if (y == 0) return Shade(r, base + 2);
    if (y == 31) return Shade(r, base - 2);
    if (y == 1) return Shade(r, base + 1);
    if (y == 30) return Shade(r, base - 1);
    return Shade(r, base);
}

// Mirroring y first lets one upward shape serve both directions, so for hanging spikes the solid
// 4-row bar ends up at the top.
uint8_t Spikes(int x, int y, bool up) {
    if (!up) y = 31 - y;
    int cx = x % 8;
    // Half-width grows by one pixel every 6 rows. At y = 11 it is 0.5, just enough for columns 3
    // and 4, so that is where the tip appears; at y = 27 it is about 3.2, which fills columns 1 to
    // 6 of each 8.
    double half = (y - 8) * 4.0 / 24.0;
    if (y >= 28) return Shade(Ramp::Stone, y == 28 ? 5 : 3);
    if (y < 8) return pal::kKey;
    if (std::abs(cx - 3.5) <= half) return cx < 4 ? Shade(Ramp::Stone, 6) : Shade(Ramp::Stone, 4);
    return pal::kKey;
}

uint8_t Arrows(int x, int y, bool left, Ramp bg, Ramp fg) {
    int ax = left ? x : 31 - x;
    // Each row away from y = 15 moves the stripe one pixel, which bends it into a chevron. For
    // left arrows, row 15 has stripes at x = 0-4 and 16-20, row 20 at x = 5-9 and 21-25. Adding 32
    // keeps the value positive before the modulo, and the period of 16 fits the tile twice.
    int u = (ax + 32 - std::abs(y - 15)) % 16;
    if (y < 4 || y > 27) return BevelY(y, bg, 2);
    return (u < 5) ? Shade(fg, 6 - u / 2) : Shade(bg, 3);
}

// Returns the painter for one block: a function from design pixel to palette index. Within a
// painter the first matching test wins, so details placed before a Bevel or Brick call draw over
// it. Patterns join at the seams when their period divides 32, so keep that in mind when changing
// a divisor or a sine factor.
Fn BlockFn(int b) {
    switch (b) {
    case 1: return [](int x, int y) -> uint8_t {
        // The sine repeats every 16 pixels and moves the turf edge between 5 and 9. At x = 4 the
        // edge is 9: grass to row 6, a dark fringe on rows 7 and 8, soil below.
        int edge = 7 + int(2 * std::sin(x * M_PI / 8));
        // The remainder is divided by 4 before the subtraction, so only a remainder of 4 darkens
        // the pixel, giving one darker diagonal in five.
        if (y < edge - 2) return Shade(Ramp::Grass, y < 2 ? 6 : 5 - (x + y) % 5 / 4);
        if (y < edge) return Shade(Ramp::Forest, 4);
        return Soil(x, y);
    };
    case 2: return Soil;
    case 3: return [](int x, int y) { return Brick(x, y, Ramp::Stone, 16, 8, 3); };
    case 4: return [](int x, int y) { return Brick(x, y, Ramp::Brick, 16, 8, 4); };
    case 5: return [](int x, int y) -> uint8_t {
        if (y % 8 == 7) return Shade(Ramp::Wood, 1);
        // The factor 11 staggers the plank joints: x = 0 and 16 in the first plank, x = 5 and 21
        // in the second.
        int lv = 4 + ((x + (y / 8) * 11) % 16 == 0 ? -2 : 0) + (Nz(x, y, 4, 5) > 0.65 ? 1 : 0);
        if (y % 8 == 0) lv += 1;
        if ((x == 5 || x == 26) && y % 8 == 3) return Shade(Ramp::Wood, 1);
        return Shade(Ramp::Wood, lv);
    };
    case 6: return [](int x, int y) -> uint8_t {
        if (x < 3 || y < 3 || x > 28 || y > 28) return Bevel(x, y, Ramp::Wood, 5);
        if (std::abs(x - y) < 2 || std::abs(x + y - 31) < 2) return Shade(Ramp::Wood, 5);
        return Shade(Ramp::Wood, (x / 6) % 2 ? 3 : 2);
    };
    case 7: return [](int x, int y) -> uint8_t {
        int cx = x % 16, cy = y % 16;
        if ((cx == 3 || cx == 12) && (cy == 3 || cy == 12)) return Shade(Ramp::Slate, 7);
        // The rivet's shadow lies one pixel right of and below its highlight. Both tests must
        // precede the panel edges and fill.
        if ((cx == 4 || cx == 13) && (cy == 4 || cy == 13)) return Shade(Ramp::Slate, 2);
        if (cx == 0 || cy == 0) return Shade(Ramp::Slate, 6);
        if (cx == 15 || cy == 15) return Shade(Ramp::Slate, 2);
        return Shade(Ramp::Slate, 4 + ((x + y) % 12 == 0 ? 1 : 0));
    };
    case 8: return [](int x, int y) -> uint8_t {
        if ((x + y) % 23 == 0 && x > 4 && x < 20) return Shade(Ramp::Ice, 7);
        if (x - y > 14 && x - y < 17) return Shade(Ramp::Ice, 7);
        return Bevel(x, y, Ramp::Ice, 5);
    };
    case 9: return [](int x, int y) -> uint8_t {
        int edge = 8 + int(2 * std::sin(x * M_PI / 16 + 1));
        // The comparison adds 1 as a number, so snow is level 7 except for its last two rows,
        // which drop to 6. The top two rows are white.
        if (y < edge) return y < 2 ? pal::kWhite : Shade(Ramp::Ice, 6 + (y < edge - 2));
        return Soil(x, y);
    };
    case 10: return [](int x, int y) -> uint8_t {
        double n = Nz(x, y, 16, 21);
        // Truncation toward zero turns the wave into -1, 0 or 1, and it is nonzero only near the
        // crests and troughs. That leaves separate ripples on an even base instead of a smooth
        // gradient.
        int w = int(std::sin((y + 4 * std::sin(x * M_PI / 16)) * M_PI / 8) * 1.2);
        return Shade(Ramp::Sand, 4 + w + (n > 0.75 ? 1 : 0));
    };
    case 11: return [](int x, int y) { return Brick(x, y, Ramp::Sand, 32, 16, 8, 3); };
    case 12: return [](int x, int y) -> uint8_t {
        double n = Nz(x, y, 4, 31) * 0.6 + Nz(x, y, 8, 32) * 0.4;
        int lv = int(n * 6);
        return Shade(Ramp::Stone, lv);
    };
    case 13: return [](int x, int y) { return Brick(x, y, Ramp::Slate, 32, 16, 9, 3); };
    case 14: return [](int x, int y) -> uint8_t {
        int d = std::abs(x - 15);
        if (d > 12) return Shade(Ramp::Stone, 2);
        if ((x - 3) % 6 == 0) return Shade(Ramp::Stone, 4);
        // Brightness depends on x alone, falling from 7 at the centre to 4 at d = 12, so stacked
        // columns join without a break.
        return Shade(Ramp::Stone, 7 - d / 4);
    };
    case 15: return [](int x, int y) -> uint8_t {
        if (x == y + 4 || x == y + 5) return pal::kWhite;
        return Bevel(x, y, Ramp::Gold, 5);
    };
    case 16: return [](int x, int y) -> uint8_t {
        static const char* q[] = {"..####..", ".##..##.", ".....##.", "....##..", "...##...", "...##...", "........", "...##..."};
        int u = (x - 8) / 2, v = (y - 8) / 2;
        if (u >= 0 && v >= 0 && u < 8 && v < 8 && q[v][u] == '#') return pal::kWhite;
        if ((x == 3 || x == 28) && (y == 3 || y == 28)) return Shade(Ramp::Wood, 2);
        return Bevel(x, y, Ramp::Orange, 5);
    };
    case 17: return [](int x, int y) { return Spikes(x, y, true); };
    case 18: return [](int x, int y) { return Spikes(x, y, false); };
    case 19: return [](int x, int y) -> uint8_t {
        int w = int(3 * std::sin(x * M_PI / 16));
        // Eight bands of 4 rows fill the 32 rows exactly, so level 7 at the bottom leads into
        // level 0 of the next tile. At y = 0 with w = -3, the division truncates to 0, so the
        // level cannot go negative.
        return Shade(Ramp::CLava, ((y + w) / 4) % 8);
    };
    case 20: return [](int x, int y) -> uint8_t {
        int w = int(2 * std::sin(x * M_PI / 8 + y * M_PI / 16));
        return Shade(Ramp::CWater, ((y + w) / 4) % 8);
    };
    case 21: return [](int x, int y) -> uint8_t {
        // Each distance is divided by its circle's radius, so a minimum of 1 or less means inside
        // at least one puff. The circles centred at x = 31 and x = -1 are 32 apart with equal
        // radius and height, so they form one puff across the seam.
        double d = std::min({std::hypot(x - 8, y - 18) / 9, std::hypot(x - 20, y - 14) / 11, std::hypot(x - 31, y - 18) / 8, std::hypot(x + 1, y - 18) / 8});
        if (y > 26 || d > 1) return pal::kKey;
        return d > 0.85 ? Shade(Ramp::Ice, 5) : (y < 14 ? pal::kWhite : Shade(Ramp::Ice, 7));
    };
    case 22: return [](int x, int y) -> uint8_t {
        if (y > 11) return (y < 20 && (x % 16 == 4 || x % 16 == 11)) ? Shade(Ramp::Wood, 2) : pal::kKey;
        if (y == 11) return Shade(Ramp::Wood, 1);
        if (y == 0) return Shade(Ramp::Wood, 6);
        return Shade(Ramp::Wood, x % 8 == 7 ? 2 : 4);
    };
    case 23: return [](int x, int y) { return Arrows(x, y, true, Ramp::Slate, Ramp::Gold); };
    case 24: return [](int x, int y) { return Arrows(x, y, false, Ramp::Slate, Ramp::Gold); };
    case 25: return [](int x, int y) -> uint8_t {
        // Shifting y to 12-19 keeps the top plate away from Bevel's horizontal edges, so only its
        // left and right sides are shaded.
        if (y < 8) return Bevel(x, y + 12, Ramp::Red, 5);
        if (y > 27) return Shade(Ramp::Stone, 3);
        if (x < 4 || x > 27) return pal::kKey;
        // Between the coil rows only two pixels remain at either side, x = 4-5 and 26-27; the
        // middle is transparent.
        return (y % 5 < 2) ? Shade(Ramp::Stone, 6) : (x < 6 || x > 25) ? Shade(Ramp::Stone, 3) : pal::kKey;
    };
    case 26: return [](int x, int y) -> uint8_t {
        double n = Nz(x, y, 8, 41);
        if ((x - 6) * (x - 6) + (y - 8) * (y - 8) < 6) return Shade(Ramp::CEnergy, 4);
        return Shade(Ramp::CEnergy, n > 0.6 ? 3 : 2);
    };
    case 27: return [](int x, int y) -> uint8_t {
        int u = (x + 32 - std::abs(y - 15)) % 16;
        return u < 5 ? Shade(Ramp::Red, 6) : BevelY(y, Ramp::Orange, 3);
    };
    case 28: return [](int x, int y) -> uint8_t {
        double n = Nz(x, y, 8, 51);
        if ((x * 5 + y * 3) % 37 == 0) return Shade(Ramp::Wood, 5);
        return Shade(Ramp::Wood, n > 0.55 ? 2 : 1);
    };
    case 29:
    case 30: {
        Ramp r = b == 29 ? Ramp::Red : Ramp::Blue;
        // The ramp is captured by value because the returned function is called after this scope
        // has ended.
        return [r](int x, int y) -> uint8_t {
            if (std::abs(x - 15.5) + std::abs(y - 15.5) < 7) return pal::kWhite;
            if (std::abs(x - 15.5) + std::abs(y - 15.5) < 9) return Shade(r, 2);
            return Bevel(x, y, r, 4);
        };
    }
    case 31: return [](int x, int y) -> uint8_t {
        if (x == 0 || y == 0) return Shade(Ramp::Ice, 7);
        if (x == 31 || y == 31) return Shade(Ramp::Ice, 3);
        if (std::abs(x + y - 22) < 2 || std::abs(x + y - 30) < 1) return pal::kWhite;
        return Shade(Ramp::Sky, 6);
    };
    case 32: return [](int x, int y) -> uint8_t {
        // Diagonal bands of 8 x 8 cells are lightened one step every fourth band, and the upper
        // right half of each cell gains two, so levels range from 3 to 6.
        int f = (x / 8 + y / 8) % 4;
        int lv = 3 + ((x % 8) > (y % 8) ? 2 : 0) + (f == 0 ? 1 : 0);
        return Shade(Ramp::Purple, lv);
    };
    case 33: return [](int x, int y) -> uint8_t {
        double n = Nz(x, y, 8, 61);
        int cx = (x + (y / 6) * 3) % 6, cy = y % 6;
        int lv = n > 0.5 ? 4 : 3;
        if (cx == 0 && cy < 3) lv += 2;
        if (cy == 5) lv -= 2;
        return Shade(Ramp::Forest, lv);
    };
    case 34: return [](int x, int y) -> uint8_t {
        int u = x + int(1.5 * std::sin(y * M_PI / 16));
        if (u % 8 == 0) return Shade(Ramp::Wood, 1);
        return Shade(Ramp::Wood, 3 + (u % 8 < 3));
    };
    case 35: return [](int x, int y) -> uint8_t {
        double d = std::hypot((x % 16) - 7.5, (y % 16) - 7.5);
        if (d < 4) return pal::kWhite;
        return BevelY(y, Ramp::Red, 4);
    };
    case 36: return [](int x, int y) -> uint8_t {
        int lv = x < 4 ? 3 : x < 10 ? 6 : x < 20 ? 5 : x < 27 ? 4 : 2;
        if (x == 0 || x == 31) return Shade(Ramp::Forest, 1);
        return Shade(Ramp::Green, lv);
    };
    case 37: return [](int x, int y) -> uint8_t {
        if (y < 4 || y > 27) return Shade(Ramp::Red, y < 2 ? 6 : 3);
        // x - y can reach -31. Adding 48, a multiple of 24, makes it positive without moving the
        // pattern.
        int u = (x + y) % 24, v = (x - y + 48) % 24;
        if (u < 3 || v < 3) return Shade(Ramp::Red, 5);
        return pal::kKey;
    };
    case 38: return [](int x, int y) -> uint8_t {
        // Here 32 is enough to offset the smallest difference of -31, and as a multiple of 8 it
        // leaves the mesh in place.
        if ((x + y) % 8 == 0 || (x - y + 32) % 8 == 0) return Shade(Ramp::Stone, 6);
        if (y == 0 || y == 31) return Shade(Ramp::Stone, 3);
        return pal::kKey;
    };
    case 39: return [](int x, int y) -> uint8_t {
        static const char* sk[] = {"..####..", ".######.", "##.##.##", "##.##.##", ".######.", "..#..#..", "..####..", "........"};
        int u = (x - 8) / 2, v = (y - 7) / 2;
        if (u >= 0 && v >= 0 && u < 8 && v < 8 && sk[v][u] == '#') return Shade(Ramp::Stone, 7);
        return Bevel(x, y, Ramp::Night, 3);
    };
    case 40: return [](int x, int y) { return Brick(x, y, Ramp::Night, 16, 8, 12, 3); };
    case 41: return [](int x, int y) -> uint8_t {
        double d = std::hypot(x - 15.5, y - 15.5);
        if (d < 5) return pal::kWhite;
        if (std::abs(x - 15.5) < 1 || std::abs(y - 15.5) < 1) return Shade(Ramp::Gold, 7);
        return Bevel(x, y, Ramp::Gold, 6);
    };
    case 42: return [](int x, int y) -> uint8_t {
        static const Ramp q[4] = {Ramp::Red, Ramp::Blue, Ramp::Green, Ramp::Gold};
        // Quadrants are numbered left to right, then down: (20, 5) gives 1, blue, and (5, 20)
        // gives 2, green.
        Ramp r = q[(x / 16) + 2 * (y / 16)];
        int cx = x % 16, cy = y % 16;
        if (cx == 0 || cy == 0) return Shade(r, 6);
        if (cx == 15 || cy == 15) return Shade(r, 2);
        return Shade(r, 4);
    };
    case 43: return [](int x, int y) -> uint8_t {
        double a = std::atan2(y - 15.5, x - 15.5), r = std::hypot(x - 15.5, y - 15.5);
        // The star's radius swings between 3 and 11 five times around the centre. Since y grows
        // downward, straight up is the angle -pi/2, and the added pi/2 puts a full-length point
        // there.
        double star = 7 + 4 * std::cos(5 * (a + M_PI / 2));
        if (r < star) return Shade(Ramp::Gold, r < star - 2 ? 6 : 4);
        return Bevel(x, y, Ramp::Blue, 3);
    };
    case 44: return [](int x, int y) -> uint8_t {
        // These sine factors do not repeat over 32 pixels, so the tests below confine the cracks
        // to y = 5-19 and x = 11-27, clear of the tile's seams.
        int c1 = int(10 + 6 * std::sin(y * 0.4)), c2 = int(24 - 4 * std::sin(x * 0.3));
        if (std::abs(x - c1) < 1 && y > 4 && y < 20) return Shade(Ramp::Stone, 1);
        if (std::abs(y - c2) < 1 && x > 10 && x < 28) return Shade(Ramp::Stone, 1);
        return Brick(x, y, Ramp::Stone, 32, 16, 13, 3);
    };
    case 45: return [](int x, int y) -> uint8_t {
        bool edge = x < 2 || y < 2 || x > 29 || y > 29;
        if (edge) return ((x + y) / 2) % 2 ? Shade(Ramp::Ice, 7) : Shade(Ramp::Purple, 5);
        return ((x / 2 + y / 2) % 2 == 0 && (x + y) % 8 < 2) ? Shade(Ramp::Purple, 6) : pal::kKey;
    };
    case 46: return [](int x, int y) -> uint8_t { return ((x / 8) + (y / 8)) % 2 ? pal::kWhite : Grey(2); };
    case 47: return [](int x, int y) -> uint8_t {
        if (x % 8 < 2 || y % 8 < 2) return Shade(Ramp::Stone, (x % 8 == 0 || y % 8 == 0) ? 6 : 4);
        return Grey(1);
    };
    case 48: return [](int x, int y) { return Brick(x, y, Ramp::Blue, 16, 8, 14, 3); };
    case 49: return [](int x, int y) { return Brick(x, y, Ramp::Purple, 16, 8, 15, 3); };
    case 50: return [](int x, int y) -> uint8_t {
        // The two waves repeat every 16 and 8 pixels, so the uneven leaf line meets itself at the
        // sides.
        double top = 10 + 3 * std::sin(x * M_PI / 8) + 2 * std::sin(x * M_PI / 4 + 1);
        if (y < top) return pal::kKey;
        double n = Nz(x, y, 8, 71);
        int lv = y < top + 2 ? 6 : n > 0.5 ? 4 : 3;
        if ((x * 3 + y * 7) % 31 == 0) return Shade(Ramp::Pink, 6);
        return Shade(Ramp::Grass, lv);
    };
    // Block 51 is drawn here, as is any number without a case. Moving 32 pixels in x or y advances
    // the stripe index by 8, a whole cycle.
    default: return [](int x, int y) -> uint8_t {
        return Shade(Ramp::CRainbow, ((x + y) / 4) % 8);
    };
    }
}

// Renders block b at n x n by sampling the 32-pixel design. n must divide 32 for the samples to
// span it evenly; the sheet uses 32 and 16.
Image Tile(int b, int n) {
    Image img(n, n, pal::kKey);
    Fn fn = BlockFn(b);
    // At n = 16 the samples are 0, 3, 4, 7 and so on up to 31. The extra pixel on odd positions
    // makes both outer edges get sampled, so the small picture keeps its light and dark borders;
    // plain doubling would stop at 30.
    int step = 32 / n;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) img.At(x, y) = fn(x * step + (step > 1 ? (x % 2) : 0), y * step + (step > 1 ? (y % 2) : 0));
    return img;
}

} // namespace

// The sheet has 13 rows and three groups of four columns: 32-pixel tiles from x = 0, the same
// tiles again from x = 128, and 16-pixel pictures from x = 256.
Image MakeBlockSheet() {
    Image sh(320, 416, pal::kKey);
    for (int b = 1; b <= 51; ++b) {
        // Blocks run down each column. Block 14 is column 1, row 1, so it lands at (32, 32), (160,
        // 32) and (272, 16). Block 51 takes the last cell, column 3, row 12. Numbering starts at
        // 1, so cell 0 stays transparent. More than 51 blocks would need another column, which the
        // group offsets leave no room for.
        int c = b / 13, r = b % 13;
        Image t = Tile(b, 32);
        sh.Blit(t, 32 * c, 32 * r, false);
        sh.Blit(t, 128 + 32 * c, 32 * r, false);
        sh.Blit(Tile(b, 16), 256 + 16 * c, 16 * r, false);
    }
    return sh;
}

} // namespace assets
