// Pixel formats of the software video device and the conversions between
// them. Every surface is a plain pixel buffer tagged with one of these.
#pragma once

#include <array>
#include <cstdint>

namespace host::video {

enum class PixelFormat : uint8_t {
    I8,        // palette index, kept until presentation
    RGB565,
    XRGB8888,
    ARGB1555,
    ARGB8888,
};

constexpr int BytesPerPixel(PixelFormat f) {
    return f == PixelFormat::I8 ? 1 : (f == PixelFormat::RGB565 || f == PixelFormat::ARGB1555) ? 2 : 4;
}
constexpr int BitsPerPixel(PixelFormat f) { return BytesPerPixel(f) * 8; }
constexpr bool HasAlpha(PixelFormat f) { return f == PixelFormat::ARGB1555 || f == PixelFormat::ARGB8888; }

// Left, top inclusive; right, bottom exclusive.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One palette entry as the game stores it: red, green, blue, flags.
struct PaletteEntry {
    uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};
using Palette = std::array<PaletteEntry, 256>;

// Channel layout of a format: shift and maximum (mask before the shift).
struct ChannelLayout {
    int rShift, gShift, bShift, aShift;
    uint32_t rMax, gMax, bMax, aMax;
};
ChannelLayout LayoutOf(PixelFormat f);

// Widens a raw pixel to 0xAARRGGBB (I8 looks the index up in pal; formats
// without alpha give alpha 255). Narrowing truncates each channel.
uint32_t ToArgb(uint32_t raw, PixelFormat f, const Palette* pal = nullptr);
uint32_t FromArgb(uint32_t argb, PixelFormat f);

inline uint32_t Argb1555To8888(uint16_t p) {
    uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    r = (r << 3) | (r >> 2);
    g = (g << 3) | (g >> 2);
    b = (b << 3) | (b >> 2);
    return ((p & 0x8000) ? 0xFF000000u : 0u) | (r << 16) | (g << 8) | b;
}
inline uint32_t Rgb565To8888(uint16_t p) {
    uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}
inline uint16_t Argb8888To1555(uint32_t c) {
    return static_cast<uint16_t>(((c >> 31) << 15) | (((c >> 19) & 31) << 10) | (((c >> 11) & 31) << 5) | ((c >> 3) & 31));
}
inline uint16_t Argb8888To565(uint32_t c) {
    return static_cast<uint16_t>((((c >> 19) & 31) << 11) | (((c >> 10) & 63) << 5) | ((c >> 3) & 31));
}

} // namespace host::video
