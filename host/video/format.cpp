/*
 * Converts single raw pixels to and from 0xAARRGGBB and manages the storage behind PixelBuffer.
 * Reset fixes size, format and pitch together, and Get, Set and Scramble address the memory
 * through those values. Coordinates are not checked here, so callers stay inside the buffer.
 */
#include "host/video/format.h"
#include "host/video/surface.h"

namespace host::video {

// A maximum doubles as the mask once the channel is shifted down: RGB565 green is (raw >> 5) & 63.
// An aMax of 0 marks a format without alpha, and I8 gets all zeros because an index has no
// channels.
ChannelLayout LayoutOf(PixelFormat f) {
    switch (f) {
    case PixelFormat::RGB565: return {11, 5, 0, 16, 31, 63, 31, 0};
    case PixelFormat::ARGB1555: return {10, 5, 0, 15, 31, 31, 31, 1};
    case PixelFormat::XRGB8888: return {16, 8, 0, 24, 255, 255, 255, 0};
    case PixelFormat::ARGB8888: return {16, 8, 0, 24, 255, 255, 255, 255};
    case PixelFormat::I8: break;
    }
    return {0, 0, 0, 0, 0, 0, 0, 0};
}

uint32_t ToArgb(uint32_t raw, PixelFormat f, const Palette* pal) {
    switch (f) {
    case PixelFormat::I8: {
        // Without a palette the index becomes a grey: 0x40 * 0x010101 gives 0xFF404040.
        if (!pal) return 0xFF000000u | (raw & 0xFF) * 0x010101u;
        const PaletteEntry& e = (*pal)[raw & 0xFF];
        return 0xFF000000u | (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    }
    case PixelFormat::RGB565: return Rgb565To8888(static_cast<uint16_t>(raw));
    case PixelFormat::ARGB1555: return Argb1555To8888(static_cast<uint16_t>(raw));
    case PixelFormat::XRGB8888: return raw | 0xFF000000u;
    case PixelFormat::ARGB8888: return raw;
    }
    return 0;
}

uint32_t FromArgb(uint32_t argb, PixelFormat f) {
    switch (f) {
    // Keeps the blue byte as the index without searching a palette, so it undoes ToArgb only for
    // the grey ramp.
    case PixelFormat::I8: return argb & 0xFF;
    case PixelFormat::RGB565: return Argb8888To565(argb);
    case PixelFormat::ARGB1555: return Argb8888To1555(argb);
    case PixelFormat::XRGB8888: return argb & 0x00FFFFFFu;
    case PixelFormat::ARGB8888: return argb;
    }
    return 0;
}

void PixelBuffer::Reset(int width, int height, PixelFormat format) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    width_ = width;
    height_ = height;
    binaryAlpha = false;
    format_ = format;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of RGB565 take 6 bytes and get a pitch of
    // 8. Step between rows by the pitch, not by the width.
    pitchBytes_ = (width * host::video::BytesPerPixel(format) + 3) & ~3;
    size_t words = (static_cast<size_t>(pitchBytes_) * height + 3) / 4;
    // make_unique zeroes the array; a buffer with no area holds null, which Empty reports.
    data_ = words ? std::make_unique<uint32_t[]>(words) : nullptr;
}

void PixelBuffer::Scramble() {
    if (!data_) return;
    binaryAlpha = false;
    uint8_t* p = Bits();
    size_t n = static_cast<size_t>(pitchBytes_) * height_;
    // The pattern covers the row padding too and is the same on each call: bytes 0 and 1 are 0xA5
    // and 0x80.
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(0xA5 ^ (i * 37));
}

uint32_t PixelBuffer::Get(int x, int y) const {
    switch (BytesPerPixel()) {
    case 1: return Row<uint8_t>(y)[x];
    case 2: return Row<uint16_t>(y)[x];
    default: return Row<uint32_t>(y)[x];
    }
}

// Bits above the pixel size are dropped. binaryAlpha is left as it was, so clearing it is up to
// the caller.
void PixelBuffer::Set(int x, int y, uint32_t v) {
    switch (BytesPerPixel()) {
    case 1: Row<uint8_t>(y)[x] = static_cast<uint8_t>(v); break;
    case 2: Row<uint16_t>(y)[x] = static_cast<uint16_t>(v); break;
    default: Row<uint32_t>(y)[x] = v; break;
    }
}

} // namespace host::video
