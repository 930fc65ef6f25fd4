/*
 * Builds the 256-colour table once and turns a ramp and a brightness level into a number in that
 * table. The table builder and the level lookup both read the same ramp definitions and mirror
 * descending ramps in the same way, so a change to one needs the same change in the other. Ramps
 * are found by their enum value, which makes the order of the definitions part of the contract
 * with the header. The rotating groups have no definition there and are reached by arithmetic from
 * the first cycle number.
 */
#include "assets/palette.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

// A ramp fills eight numbers from base. The three colours are fixed points at levels 0, 4 and 7,
// and the rest are blended between them.
struct RampDef {
    uint8_t base;
    bool descending;  // the lightest step at the base number
    Rgb dark, mid, light;
};

// Base numbers are fixed so that the reserved numbers fall on fitting steps:
// 39 is pale gold, 64 bright red, 76 a clear green, 114 a dark slate.
constexpr RampDef kRamps[] = {
    {32, false, {70, 36, 10}, {220, 160, 30}, {255, 248, 170}},    // Gold
    {40, false, {90, 30, 10}, {235, 120, 30}, {255, 220, 140}},    // Orange
    {48, false, {60, 18, 20}, {170, 62, 44}, {240, 150, 110}},     // Brick
    {56, false, {48, 26, 16}, {140, 84, 44}, {230, 180, 110}},     // Wood
    {64, true, {80, 8, 20}, {210, 30, 40}, {255, 120, 110}},       // Red
    {72, false, {10, 50, 20}, {40, 160, 60}, {190, 250, 150}},     // Green
    {80, false, {8, 30, 24}, {30, 100, 60}, {110, 190, 110}},      // Forest
    {88, false, {40, 60, 10}, {130, 180, 40}, {230, 250, 140}},    // Grass
    {96, false, {6, 40, 50}, {30, 140, 140}, {150, 240, 220}},     // Teal
    {104, false, {40, 80, 150}, {110, 170, 240}, {220, 240, 255}}, // Sky
    {112, false, {22, 24, 40}, {80, 92, 126}, {190, 200, 224}},    // Slate
    {120, false, {16, 20, 80}, {50, 90, 210}, {160, 200, 255}},    // Blue
    {128, false, {8, 8, 30}, {36, 36, 100}, {120, 120, 200}},      // Navy
    {136, false, {30, 10, 50}, {120, 50, 170}, {220, 170, 255}},   // Purple
    {144, false, {70, 16, 50}, {220, 80, 150}, {255, 200, 225}},   // Pink
    {152, false, {90, 44, 30}, {220, 150, 110}, {255, 230, 200}},  // Peach
    {160, false, {100, 70, 30}, {210, 180, 110}, {255, 245, 200}}, // Sand
    {168, false, {36, 32, 34}, {120, 114, 110}, {220, 216, 206}},  // Stone
    {176, false, {40, 90, 130}, {140, 200, 235}, {240, 252, 255}}, // Ice
    {184, false, {4, 4, 14}, {20, 22, 50}, {60, 64, 110}},         // Night
};

// The rotating groups: eight colours that read as one loop.
constexpr Rgb kCycles[6][8] = {
    {{20, 60, 150}, {30, 90, 190}, {50, 130, 220}, {90, 180, 240}, {170, 230, 255}, {90, 180, 240}, {50, 130, 220}, {30, 90, 190}},
    {{140, 20, 0}, {190, 50, 0}, {230, 100, 10}, {255, 160, 30}, {255, 230, 120}, {255, 160, 30}, {230, 100, 10}, {190, 50, 0}},
    {{230, 40, 50}, {250, 140, 30}, {250, 230, 50}, {60, 210, 80}, {40, 200, 230}, {60, 90, 230}, {150, 60, 220}, {230, 70, 180}},
    {{10, 80, 30}, {20, 130, 40}, {50, 190, 60}, {120, 240, 100}, {220, 255, 190}, {120, 240, 100}, {50, 190, 60}, {20, 130, 40}},
    {{50, 10, 90}, {90, 20, 150}, {140, 50, 210}, {190, 110, 250}, {240, 200, 255}, {190, 110, 250}, {140, 50, 210}, {90, 20, 150}},
    {{120, 110, 40}, {180, 170, 60}, {240, 230, 90}, {255, 255, 170}, {255, 255, 255}, {255, 255, 170}, {240, 230, 90}, {180, 170, 60}},
};

// The subtraction is done in int, so channels may fall as well as rise. t must stay within 0 to 1
// for the result to fit a byte.
Rgb Lerp(Rgb a, Rgb b, double t) {
    auto l = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {l(a.r, b.r), l(a.g, b.g), l(a.b, b.b)};
}

PaletteRgb Build() {
    PaletteRgb p{};
    p[pal::kKey] = {255, 0, 255};
    // Stored at 1 to 15, in the order of the single-colour constants in the header.
    const Rgb singles[15] = {{255, 255, 255}, {230, 30, 40},  {255, 230, 40},  {40, 200, 60},   {40, 90, 230},
                             {60, 220, 240},  {240, 90, 200}, {255, 140, 20},  {22, 14, 30},    {44, 34, 60},
                             {255, 216, 176}, {232, 170, 124}, {170, 108, 78}, {250, 250, 244}, {96, 52, 30}};
    for (int i = 0; i < 15; ++i) p[1 + i] = singles[i];
    for (int i = 0; i < 16; ++i) {
        uint8_t v = uint8_t(std::lround(i * 255.0 / 15.0));
        // The inner greys get a little extra blue; the two ends stay pure black and white.
        p[16 + i] = {v, v, uint8_t(std::min(255, v + (i > 0 && i < 15 ? 6 : 0)))};
    }
    // Replaces the white that the loop above put at 31, so it has to come after it. Grey(15)
    // therefore gives this pale blue.
    p[pal::kFrame] = {232, 236, 255};
    for (const RampDef& r : kRamps)
        for (int l = 0; l < 8; ++l) {
            // Four steps lead up to mid and three from there to light. Gold at level 2 is halfway
            // from dark to mid: 145, 98, 20.
            Rgb c = l < 4 ? Lerp(r.dark, r.mid, l / 4.0) : Lerp(r.mid, r.light, (l - 4) / 3.0);
            p[r.base + (r.descending ? 7 - l : l)] = c;
        }
    for (int g = 0; g < 6; ++g)
        for (int i = 0; i < 8; ++i) p[pal::kCycleFirst + 8 * g + i] = kCycles[g][i];
    // 240-254: extra light and dark accents.
    const Rgb extra[15] = {{255, 250, 220}, {170, 255, 90}, {0, 90, 90},   {255, 180, 0},   {120, 60, 0},
                           {200, 230, 255}, {255, 60, 130}, {60, 0, 40},   {0, 160, 255},   {255, 255, 120},
                           {110, 0, 0},     {0, 60, 20},    {140, 140, 160}, {250, 220, 120}, {30, 30, 30}};
    for (int i = 0; i < 15; ++i) p[240 + i] = extra[i];
    p[pal::kText] = {255, 255, 255};
    return p;
}

} // namespace

uint8_t Shade(Ramp r, int level) {
    level = std::clamp(level, 0, 7);
    int i = int(r);
    // Must come before the table lookup, since kRamps ends at Night. CLava at level 2 gives 192 +
    // 8 + 2 = 202.
    if (i >= int(Ramp::CWater)) return uint8_t(pal::kCycleFirst + 8 * (i - int(Ramp::CWater)) + level);
    const RampDef& d = kRamps[i];
    // Red descends, so its level 7 is 64 and its level 0 is 71; Gold ascends, with level 7 at 39.
    return uint8_t(d.base + (d.descending ? 7 - level : level));
}

uint8_t Grey(int level) { return uint8_t(16 + std::clamp(level, 0, 15)); }

// Built on the first call; later calls return the same table, so the reference stays valid while
// the program runs.
const PaletteRgb& GamePalette() {
    static const PaletteRgb p = Build();
    return p;
}

} // namespace assets
