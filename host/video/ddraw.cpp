/*
 * Keeps drawing surfaces in plain memory and shows the primary one on the host. The device creates
 * surfaces in its current format and tracks them until they are released; copies and fills check
 * for loss and bounds before they hand over to the blitters. A write to the primary is shown at
 * once through AfterWrite, while a back buffer becomes visible by Flip. Surfaces hit by
 * SimulateLoss refuse copies, fills and flips until Restore.
 */
#include "host/video/ddraw.h"

#include <algorithm>
#include <utility>

#include "host/video/blit.h"
#include "host/video/present.h"

namespace host::video {
namespace {
DrawDevice* g_current = nullptr;

// Right and bottom are exclusive, and an empty rectangle counts as inside, so CopyFast and
// ColorFill accept one while Copy refuses it.
bool InsideRect(const Rect& r, const PixelBuffer& b) {
    return r.left >= 0 && r.top >= 0 && r.right <= b.Width() && r.bottom <= b.Height() && r.left <= r.right && r.top <= r.bottom;
}
} // namespace

DrawDevice* CurrentDrawDevice() { return g_current; }
void SetCurrentDrawDevice(DrawDevice* d) { g_current = d; }

Result DrawSurface::Restore() {
    // Clears the flag alone: the scrambled pixels stay until redrawn, and an attached back buffer
    // needs its own Restore before Flip works again.
    lost = false;
    return kOk;
}

void DrawSurface::AfterWrite() {
    if (primary && device_) device_->ShowPrimary(this);
}

Result DrawSurface::CopyFast(int x, int y, DrawSurface* src, const Rect& r, bool useKey) {
    if (!src) return kErrInvalid;
    if (lost || src->lost) return kErrSurfaceLost;
    if (src->pixels.Format() != pixels.Format() || !InsideRect(r, src->pixels)) return kErrInvalid;
    int w = r.right - r.left, h = r.bottom - r.top;
    // Refused rather than clipped: at x = 600 a copy 50 wide fails on a surface 640 wide.
    if (x < 0 || y < 0 || x + w > pixels.Width() || y + h > pixels.Height()) return kErrInvalid;
    if (useKey && src->keyed) CopyRectKeyed(pixels, x, y, src->pixels, r.left, r.top, w, h, src->key);
    else CopyRect(pixels, x, y, src->pixels, r.left, r.top, w, h);
    AfterWrite();
    return kOk;
}

Result DrawSurface::Copy(const Rect* dstRect, DrawSurface* src, const Rect* srcRect, bool useKey) {
    if (!src) return kErrInvalid;
    if (lost || src->lost) return kErrSurfaceLost;
    if (src->pixels.Format() != pixels.Format()) return kErrInvalid;
    Rect d = dstRect ? *dstRect : Rect{0, 0, pixels.Width(), pixels.Height()};
    Rect s = srcRect ? *srcRect : Rect{0, 0, src->pixels.Width(), src->pixels.Height()};
    if (!InsideRect(s, src->pixels)) return kErrInvalid;
    int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return kErrInvalid;
    // Asking for the key on a source that has none gives a plain copy.
    bool k = useKey && src->keyed;
    if (InsideRect(d, pixels)) {
        if (dw == sw && dh == sh) {
            if (k) CopyRectKeyed(pixels, d.left, d.top, src->pixels, s.left, s.top, sw, sh, src->key);
            else CopyRect(pixels, d.left, d.top, src->pixels, s.left, s.top, sw, sh);
        } else {
            StretchRect(pixels, d.left, d.top, dw, dh, src->pixels, s.left, s.top, sw, sh, k, src->key);
        }
    } else {
        // A destination partly outside (the window's rectangle on the
        // primary): the clipper keeps the copy inside the surface.
        StretchRectClipped(pixels, d.left, d.top, dw, dh, src->pixels, s.left, s.top, sw, sh, k, src->key);
    }
    AfterWrite();
    return kOk;
}

Result DrawSurface::ColorFill(const Rect* dstRect, uint32_t raw) {
    if (lost) return kErrSurfaceLost;
    Rect d = dstRect ? *dstRect : Rect{0, 0, pixels.Width(), pixels.Height()};
    if (!InsideRect(d, pixels)) return kErrInvalid;
    FillRect(pixels, d.left, d.top, d.right - d.left, d.bottom - d.top, raw);
    AfterWrite();
    return kOk;
}

Result DrawSurface::Flip(bool wait) {
    if (!primary || !attached) return kErrInvalid;
    if (lost || attached->lost) return kErrSurfaceLost;
    if (wait) WaitVerticalBlank();
    // Only the pixels change places. The surface objects keep their roles, so the caller's
    // pointers still mean front and back, and the back one now holds the frame shown before.
    std::swap(pixels, attached->pixels);
    if (device_) device_->ShowPrimary(this);
    return kOk;
}

Result DrawSurface::SetPalette(DrawPalette* p) {
    if (!primary) return kErrInvalid;
    // Nothing is redrawn here; the new colours show with the next write or Flip.
    palette = p;
    return kOk;
}

void DrawSurface::Release() {
    if (attached) {
        // The back buffer goes with its primary, so the caller must not release it separately.
        attached->Release();
        attached = nullptr;
    }
    if (device_) device_->Forget(this);
    delete this;
}

DrawDevice::~DrawDevice() {
    // Whatever the game left is freed with the device.
    while (!surfaces_.empty()) {
        DrawSurface* s = *surfaces_.begin();
        surfaces_.erase(surfaces_.begin());
        s->device_ = nullptr;
        // The partner is in surfaces_ too and gets its own turn, so it is unhooked here, not freed
        // with this one.
        s->attached = nullptr;
        delete s;
    }
    for (auto* p : palettes_) delete p;
    if (g_current == this) g_current = nullptr;
}

Result DrawDevice::SetDisplayMode(int width, int height, int bpp) {
    PixelFormat f;
    switch (bpp) {
    case 8: f = PixelFormat::I8; break;
    case 16: f = PixelFormat::RGB565; break;
    case 32: f = PixelFormat::XRGB8888; break;
    default: return kErrUnsupportedMode;
    }
    if (width <= 0 || height <= 0) return kErrUnsupportedMode;
    // Stored only after both checks have passed, so a refused mode leaves the old one in force.
    // Existing surfaces keep their size and format.
    format_ = f;
    width_ = width;
    height_ = height;
    windowed_ = false;
    return kOk;
}

uint64_t DrawDevice::VideoMemoryFree() const {
    uint64_t used = 0;
    for (auto* s : surfaces_)
        if (!s->systemMemory) used += static_cast<uint64_t>(s->pixels.PitchBytes()) * s->pixels.Height();
    return used >= videoTotal_ ? 0 : videoTotal_ - used;
}

Result DrawDevice::CreatePrimary(bool flipChain, DrawSurface** out) {
    auto* p = new DrawSurface(this);
    p->primary = true;
    p->pixels.Reset(width_, height_, format_);
    surfaces_.insert(p);
    if (flipChain) {
        auto* b = new DrawSurface(this);
        b->pixels.Reset(width_, height_, format_);
        surfaces_.insert(b);
        p->attached = b;
    }
    *out = p;
    return kOk;
}

Result DrawDevice::CreateSurface(int width, int height, bool systemMemory, DrawSurface** out) {
    *out = nullptr;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return kErrInvalid;
    if (!systemMemory) {
        uint64_t need = static_cast<uint64_t>((width * BytesPerPixel(format_) + 3) & ~3) * height;
        // With failVideo_ at 2 the next two video-memory requests of valid size fail;
        // system-memory ones do not use it up.
        if (failVideo_ > 0) {
            --failVideo_;
            return kErrOutOfVideoMemory;
        }
        if (need > VideoMemoryFree()) return kErrOutOfVideoMemory;
    }
    auto* s = new DrawSurface(this);
    s->systemMemory = systemMemory;
    s->pixels.Reset(width, height, format_);
    surfaces_.insert(s);
    *out = s;
    return kOk;
}

DrawPalette* DrawDevice::CreatePalette() {
    auto* p = new DrawPalette;
    palettes_.insert(p);
    return p;
}

void DrawDevice::ReleasePalette(DrawPalette* p) {
    // ShowPrimary reads through the primary's palette pointer, so a palette still set there has to
    // be replaced before it is released.
    if (palettes_.erase(p)) delete p;
}

void DrawDevice::Forget(DrawSurface* s) { surfaces_.erase(s); }

void DrawDevice::SimulateLoss() {
    for (auto* s : surfaces_) {
        // System-memory surfaces keep their pixels through a loss, so lost ones can be redrawn
        // from them.
        if (s->systemMemory) continue;
        s->lost = true;
        s->pixels.Scramble();
    }
}

void DrawDevice::ShowPrimary(DrawSurface* primary) {
    PresentToHost(primary->pixels, primary->palette ? &primary->palette->entries : nullptr);
}

} // namespace host::video
