// The game's 256-colour palette: which number holds which colour.
#pragma once

#include <cstdint>

#include "assets/image.h"

namespace assets {

// Numbers the program itself uses.
namespace pal {
constexpr uint8_t kKey = 0;          // transparent colour (top-left pixel of Palette.bmp)
constexpr uint8_t kBlack = 16;       // screen clears and darkness
constexpr uint8_t kFrame = 31;       // window and panel frames
constexpr uint8_t kSelect = 39;      // editor centre lines and selection frame
constexpr uint8_t kFlagCursor = 64;  // editor switch-bar cursor
constexpr uint8_t kBrushFrame = 76;  // editor brush-preview frame
constexpr uint8_t kPanel = 114;      // editor panel fill
constexpr uint8_t kText = 255;       // message text
constexpr uint8_t kCycleFirst = 192; // six groups of eight that rotate in 8-bit mode
constexpr uint8_t kCycleLast = 239;

// Single colours.
constexpr uint8_t kWhite = 1, kRed = 2, kYellow = 3, kGreen = 4, kBlue = 5, kCyan = 6, kPink = 7, kOrange = 8;
constexpr uint8_t kOutline = 9, kShadow = 10, kSkinLight = 11, kSkin = 12, kSkinDark = 13, kEyeWhite = 14,
                  kHair = 15;
} // namespace pal

// Eight-step ramps, dark (level 0) to light (level 7).
enum class Ramp : uint8_t {
    Gold, Orange, Brick, Wood, Red, Green, Forest, Grass, Teal, Sky, Slate, Blue, Navy, Purple, Pink, Peach,
    Sand, Stone, Ice, Night,
    // Rotating ramps (a loop of colours, see kCycleFirst).
    CWater, CLava, CRainbow, CEnergy, CMagic, CSpark,
    Count
};

// Palette number of a ramp step; level is clamped to 0-7.
uint8_t Shade(Ramp r, int level);
// Grey ramp: level 0 black (16) to 15 (31).
uint8_t Grey(int level);

const PaletteRgb& GamePalette();

} // namespace assets
