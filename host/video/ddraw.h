// The software DirectDraw-like device: a display mode, surfaces in "video"
// or system memory, a flip chain, a 256-entry palette and source colour
// keys. Surfaces can be made to lose their content on request, as video
// memory does when another program takes the display.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "host/video/result.h"
#include "host/video/surface.h"

namespace host::video {

class DrawDevice;

class DrawPalette {
public:
    Palette entries{};
};

class DrawSurface {
public:
    PixelBuffer pixels;
    bool systemMemory = false;
    bool primary = false;
    bool lost = false;
    bool keyed = false;
    uint32_t key = 0;
    DrawPalette* palette = nullptr;      // primary only
    DrawSurface* attached = nullptr;     // primary: the back buffer of the flip chain (owned)

    bool IsLost() const { return lost; }
    // Clears the lost state; the content stays undefined until refilled.
    Result Restore();
    // Copies srcRect of src to (x, y); both rectangles must lie inside.
    Result CopyFast(int x, int y, DrawSurface* src, const Rect& srcRect, bool keyed);
    // Copies srcRect of src onto dstRect, scaled (nearest neighbour). Null
    // rectangles mean the whole surface.
    Result Copy(const Rect* dstRect, DrawSurface* src, const Rect* srcRect, bool keyed);
    Result ColorFill(const Rect* dstRect, uint32_t raw);
    // Primary only: exchanges the picture with the attached back buffer and
    // shows it; wait: at the next vertical blank.
    Result Flip(bool wait);
    void SetColorKey(uint32_t raw) { keyed = true; key = raw; }
    Result SetPalette(DrawPalette* p);

    DrawDevice* Device() const { return device_; }
    // Frees the surface (and an attached back buffer).
    void Release();

private:
    friend class DrawDevice;
    explicit DrawSurface(DrawDevice* d) : device_(d) {}
    ~DrawSurface() = default;
    void AfterWrite();
    DrawDevice* device_;
};

class DrawDevice {
public:
    DrawDevice() = default;
    ~DrawDevice();

    // Display mode: 8 (I8), 16 (RGB565) or 32 (XRGB8888) bits; others refused.
    Result SetDisplayMode(int width, int height, int bpp);
    void SetWindowed(int width, int height, int bpp) { SetDisplayMode(width, height, bpp); windowed_ = true; }
    PixelFormat DisplayFormat() const { return format_; }
    int DisplayBpp() const { return BitsPerPixel(format_); }
    bool Windowed() const { return windowed_; }

    // Primary surface, with an attached back buffer when flipChain.
    Result CreatePrimary(bool flipChain, DrawSurface** out);
    // Off-screen plain surface in the display format.
    Result CreateSurface(int width, int height, bool systemMemory, DrawSurface** out);
    DrawPalette* CreatePalette();
    void ReleasePalette(DrawPalette* p);

    // Surfaces still alive; Release of the device answers this number.
    int LiveSurfaces() const { return static_cast<int>(surfaces_.size()); }
    int Release() { return LiveSurfaces(); }

    // Video memory in bytes (a fixed budget of this device).
    uint64_t VideoMemoryTotal() const { return videoTotal_; }
    uint64_t VideoMemoryFree() const;
    void SetVideoMemoryTotal(uint64_t bytes) { videoTotal_ = bytes; }
    int MonitorFrequency() const { return 60; }

    // Simulated loss: every video-memory surface (the primary included)
    // becomes lost and its content garbage.
    void SimulateLoss();

    // Makes a surface fail to be created: the next n creations in video
    // memory (for tests of the fall-back paths).
    void FailVideoCreations(int n) { failVideo_ = n; }

    // Shows the primary's picture on the host.
    void ShowPrimary(DrawSurface* primary);

private:
    friend class DrawSurface;
    void Forget(DrawSurface* s);
    std::set<DrawSurface*> surfaces_;
    std::set<DrawPalette*> palettes_;
    PixelFormat format_ = PixelFormat::XRGB8888;
    int width_ = 640, height_ = 480;
    bool windowed_ = false;
    uint64_t videoTotal_ = 256ull << 20;
    int failVideo_ = 0;
};

// The device the game made (null before), so the host can simulate loss.
DrawDevice* CurrentDrawDevice();
void SetCurrentDrawDevice(DrawDevice* d);

} // namespace host::video
