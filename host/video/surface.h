// A pixel buffer with a format tag: the storage behind every DirectDraw-like
// surface, texture, render target and back buffer of the software device.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "host/video/format.h"

namespace host::video {

class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(int width, int height, PixelFormat format) { Reset(width, height, format); }

    // Reallocates; the content is zero.
    void Reset(int width, int height, PixelFormat format);
    void Clear() { if (data_) std::memset(data_.get(), 0, static_cast<size_t>(pitchBytes_) * height_); }
    // Fills the whole buffer with a byte pattern (what a lost surface shows).
    void Scramble();

    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelFormat Format() const { return format_; }
    int BytesPerPixel() const { return host::video::BytesPerPixel(format_); }
    int PitchBytes() const { return pitchBytes_; }
    int PitchPixels() const { return pitchBytes_ / BytesPerPixel(); }
    bool Empty() const { return !data_; }

    uint8_t* Bits() { return reinterpret_cast<uint8_t*>(data_.get()); }
    const uint8_t* Bits() const { return reinterpret_cast<const uint8_t*>(data_.get()); }
    template <class T> T* Row(int y) { return reinterpret_cast<T*>(Bits() + static_cast<size_t>(y) * pitchBytes_); }
    template <class T> const T* Row(int y) const { return reinterpret_cast<const T*>(Bits() + static_cast<size_t>(y) * pitchBytes_); }

    // Raw pixel value (index, 16-bit or 32-bit word); no bounds check.
    uint32_t Get(int x, int y) const;
    void Set(int x, int y, uint32_t v);
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Set when every alpha is known to be 0 or 255 (a picture just made);
    // whoever writes the pixels clears it.
    bool binaryAlpha = false;

private:
    int width_ = 0, height_ = 0, pitchBytes_ = 0;
    PixelFormat format_ = PixelFormat::XRGB8888;
    std::unique_ptr<uint32_t[]> data_;
};

} // namespace host::video
