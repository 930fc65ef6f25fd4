// The software Direct3D-like device: a back buffer, textures in three
// pools (default = video memory, lost with the device; managed; system
// memory), render targets, clears, pre-transformed textured quads with
// alpha blending and point sampling, present, and loss and reset.
#pragma once

#include <cstdint>
#include <set>

#include "host/video/bmp.h"
#include "host/video/blit.h"
#include "host/video/result.h"
#include "host/video/surface.h"

namespace host::video {

enum class Pool : uint8_t { Default, Managed, SystemMem };

struct DeviceCaps {
    bool pow2 = false;
    bool squareOnly = false;
    bool dynamicTextures = true;
    bool alphaFullscreenFlipOrDiscard = true;
    int maxTextureWidth = 8192;
    int maxTextureHeight = 8192;
    int maxTextureBlendStages = 8;
    int maxSimultaneousTextures = 8;
};

struct PresentParams {
    bool windowed = true;
    int width = 640, height = 480;
    PixelFormat backBufferFormat = PixelFormat::XRGB8888;
    bool vsync = false;
};

class Device3D;

class Texture {
public:
    PixelBuffer level0;
    Pool pool = Pool::Managed;
    bool renderTarget = false;
    void Release();
    Device3D* Device() const { return device_; }

private:
    friend class Device3D;
    explicit Texture(Device3D* d) : device_(d) {}
    ~Texture() = default;
    Device3D* device_;
};

// A plain surface in system memory (the read-back copy of a render target).
class PlainSurface {
public:
    PixelBuffer pixels;
    void Release();

private:
    friend class Device3D;
    explicit PlainSurface(Device3D* d) : device_(d) {}
    ~PlainSurface() = default;
    Device3D* device_;
};

// Four pre-transformed vertices, kept as the rectangle they describe.
struct VertexBuffer {
    Quad quad;
};

class Device3D {
public:
    Device3D(const PresentParams& pp, const DeviceCaps& caps);
    ~Device3D();

    const DeviceCaps& Caps() const { return caps_; }
    const PresentParams& Params() const { return pp_; }
    PixelBuffer* BackBuffer() { return lost_ ? nullptr : &backBuffer_; }

    Result CreateTexture(int width, int height, bool renderTarget, Pool pool, PixelFormat format, Texture** out);
    // A texture of width x height from a picture: the picture at the top
    // left, no filtering, pixels equal to colorKey (0xAARRGGBB, compared as
    // opaque colours) made transparent black; the rest transparent black.
    Result CreateTextureFromBitmap(const Bitmap& bm, int width, int height, Pool pool, PixelFormat format, uint32_t colorKey,
                                   Texture** out);
    Result CreatePlainSurface(int width, int height, PixelFormat format, PlainSurface** out);
    Result CreateVertexBuffer(VertexBuffer** out);
    void ReleaseVertexBuffer(VertexBuffer* vb);

    Result BeginScene();
    Result EndScene();
    bool SceneOpen() const { return sceneOpen_; }
    // Target: the back buffer or the level of a render-target texture.
    Result SetRenderTarget(PixelBuffer* target);
    PixelBuffer* RenderTarget() const { return target_; }
    Result Clear(const Rect* rect, uint32_t argb);
    Result Draw(const Quad& q);
    // Copies a render target's pixels into a system surface and back.
    Result ReadBack(const PixelBuffer& from, PixelBuffer& to);
    Result Upload(const PixelBuffer& from, PixelBuffer& to);

    Result Present();
    Result TestCooperativeLevel() const;
    // Fails while a default-pool resource is alive or the device is not
    // ready to be reset. Recreates the back buffer.
    Result Reset();
    // The back buffer surface handed out (released before a reset).
    PixelBuffer* AcquireBackBuffer();
    void ReleaseBackBuffer() { backBufferHeld_ = false; }

    // Simulated loss: default-pool textures become garbage; Present fails
    // with kErrDeviceLost; after `resetableAfter` tests of the cooperative
    // level the device may be reset.
    void SimulateLoss(int resetableAfter = 0);
    bool IsLost() const { return lost_; }
    int DefaultPoolAlive() const;
    uint64_t AvailableTextureMemory() const;
    void SetVideoMemoryTotal(uint64_t bytes) { videoTotal_ = bytes; }

    // Counts frames shown and render-target switches (for tests and statistics).
    uint64_t Presents() const { return presents_; }
    uint64_t TargetSwitches() const { return targetSwitches_; }

private:
    friend class Texture;
    friend class PlainSurface;
    DeviceCaps caps_;
    PresentParams pp_;
    PixelBuffer backBuffer_;
    bool backBufferHeld_ = false;
    PixelBuffer* target_ = nullptr;
    bool sceneOpen_ = false;
    bool lost_ = false;
    mutable int resetCountdown_ = 0;
    std::set<Texture*> textures_;
    std::set<PlainSurface*> plains_;
    std::set<VertexBuffer*> vbs_;
    uint64_t videoTotal_ = 256ull << 20;
    uint64_t presents_ = 0;
    uint64_t targetSwitches_ = 0;
};

// The device the game made (null before), so the host can simulate loss.
Device3D* CurrentDevice3D();
void SetCurrentDevice3D(Device3D* d);

} // namespace host::video
