/*
 * Runs a drawing device in plain memory. The device keeps the textures, plain surfaces and vertex
 * buffers it creates in sets, used to free leftovers, add up video memory and find default-pool
 * textures. Clear and Draw write to the current target, while Present shows the back buffer
 * whatever the target is. After SimulateLoss the way back is to call TestCooperativeLevel until it
 * reports kErrDeviceNotReset, release the default-pool textures and the held back buffer, then
 * call Reset.
 */
#include "host/video/d3d.h"

#include "host/video/present.h"

namespace host::video {
namespace {
Device3D* g_current3d = nullptr;
uint64_t Bytes(const PixelBuffer& b) { return static_cast<uint64_t>(b.PitchBytes()) * b.Height(); }
} // namespace

Device3D* CurrentDevice3D() { return g_current3d; }
void SetCurrentDevice3D(Device3D* d) { g_current3d = d; }

void Texture::Release() {
    if (device_) device_->textures_.erase(this);
    delete this;
}

void PlainSurface::Release() {
    if (device_) device_->plains_.erase(this);
    delete this;
}

Device3D::Device3D(const PresentParams& pp, const DeviceCaps& caps) : caps_(caps), pp_(pp) {
    backBuffer_.Reset(pp.width, pp.height, pp.backBufferFormat);
    target_ = &backBuffer_;
}

Device3D::~Device3D() {
    // Deleted directly, not through Release, which would erase from the set this loop is walking.
    for (auto* t : textures_) { t->device_ = nullptr; delete t; }
    for (auto* p : plains_) { p->device_ = nullptr; delete p; }
    for (auto* v : vbs_) delete v;
    if (g_current3d == this) g_current3d = nullptr;
}

uint64_t Device3D::AvailableTextureMemory() const {
    uint64_t used = 0;
    for (auto* t : textures_)
        if (t->pool != Pool::SystemMem) used += Bytes(t->level0);
    // Gives 0 instead of wrapping when the total was set below what is already in use.
    return used >= videoTotal_ ? 0 : videoTotal_ - used;
}

int Device3D::DefaultPoolAlive() const {
    int n = 0;
    for (auto* t : textures_)
        if (t->pool == Pool::Default) ++n;
    return n;
}

Result Device3D::CreateTexture(int width, int height, bool renderTarget, Pool pool, PixelFormat format, Texture** out) {
    *out = nullptr;
    if (width <= 0 || height <= 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight) return kErrInvalid;
    if (renderTarget && pool != Pool::Default) return kErrInvalid;
    if (lost_ && pool == Pool::Default) return kErrDeviceLost;
    // Rows are rounded up to 4 bytes: 5 pixels of 2 bytes are 10, and (10 + 3) & ~3 = 12.
    uint64_t need = static_cast<uint64_t>((width * BytesPerPixel(format) + 3) & ~3) * height;
    if (pool != Pool::SystemMem && need > AvailableTextureMemory()) return kErrOutOfVideoMemory;
    auto* t = new Texture(this);
    t->level0.Reset(width, height, format);
    t->pool = pool;
    t->renderTarget = renderTarget;
    textures_.insert(t);
    *out = t;
    return kOk;
}

Result Device3D::CreateTextureFromBitmap(const Bitmap& bm, int width, int height, Pool pool, PixelFormat format, uint32_t colorKey,
                                         Texture** out) {
    Result r = CreateTexture(width, height, false, pool, format, out);
    if (r != kOk) return r;
    PixelBuffer& p = (*out)->level0;
    // Alpha is forced to opaque on both sides of the comparison, so 0x00FF00FF and 0xFFFF00FF are
    // the same key, and a colorKey of 0 makes black pixels transparent.
    uint32_t key = colorKey | 0xFF000000u;
    int w = bm.width < width ? bm.width : width, h = bm.height < height ? bm.height : height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = bm.ColorAt(x, y) | 0xFF000000u;
            p.Set(x, y, c == key ? 0u : FromArgb(c, format));
        }
    }
    p.binaryAlpha = true;
    return kOk;
}

Result Device3D::CreatePlainSurface(int width, int height, PixelFormat format, PlainSurface** out) {
    *out = nullptr;
    if (width <= 0 || height <= 0) return kErrInvalid;
    auto* p = new PlainSurface(this);
    p->pixels.Reset(width, height, format);
    plains_.insert(p);
    *out = p;
    return kOk;
}

Result Device3D::CreateVertexBuffer(VertexBuffer** out) {
    *out = new VertexBuffer;
    vbs_.insert(*out);
    return kOk;
}

void Device3D::ReleaseVertexBuffer(VertexBuffer* vb) {
    // erase gives 0 for null or for a buffer not in the set, so such a call does nothing.
    if (vbs_.erase(vb)) delete vb;
}

Result Device3D::BeginScene() {
    if (sceneOpen_) return kErrInvalid;
    sceneOpen_ = true;
    return kOk;
}

Result Device3D::EndScene() {
    if (!sceneOpen_) return kErrInvalid;
    sceneOpen_ = false;
    return kOk;
}

Result Device3D::SetRenderTarget(PixelBuffer* target) {
    if (!target || target->Empty()) return kErrInvalid;
    // The pointer is borrowed: a texture used as target must stay alive until another target is
    // set or Reset returns to the back buffer.
    target_ = target;
    ++targetSwitches_;
    return kOk;
}

Result Device3D::Clear(const Rect* rect, uint32_t argb) {
    if (!target_ || lost_) return lost_ ? kErrDeviceLost : kErrInvalid;
    Rect r = rect ? *rect : Rect{0, 0, target_->Width(), target_->Height()};
    ClearRect(*target_, r.left, r.top, r.right - r.left, r.bottom - r.top, argb);
    return kOk;
}

Result Device3D::Draw(const Quad& q) {
    if (!target_) return kErrInvalid;
    if (lost_) return kOk;  // a lost device draws nothing but does not complain
    DrawQuad(*target_, q);
    return kOk;
}

Result Device3D::ReadBack(const PixelBuffer& from, PixelBuffer& to) {
    if (lost_) return kErrDeviceLost;
    // CopyRect neither clips nor converts, so size and format must match exactly.
    if (from.Width() != to.Width() || from.Height() != to.Height() || from.Format() != to.Format()) return kErrInvalid;
    CopyRect(to, 0, 0, from, 0, 0, from.Width(), from.Height());
    return kOk;
}

// Unlike ReadBack, this works on a lost device too.
Result Device3D::Upload(const PixelBuffer& from, PixelBuffer& to) {
    if (from.Width() != to.Width() || from.Height() != to.Height() || from.Format() != to.Format()) return kErrInvalid;
    CopyRect(to, 0, 0, from, 0, 0, from.Width(), from.Height());
    return kOk;
}

Result Device3D::Present() {
    if (lost_) return kErrDeviceLost;
    if (pp_.vsync) WaitVerticalBlank();
    PresentToHost(backBuffer_, nullptr);
    ++presents_;
    return kOk;
}

Result Device3D::TestCooperativeLevel() const {
    if (!lost_) return kOk;
    // After SimulateLoss(2) two calls answer kErrDeviceLost and the third kErrDeviceNotReset.
    // Reset keeps failing until these calls have used up the count.
    if (resetCountdown_ > 0) {
        --resetCountdown_;
        return kErrDeviceLost;
    }
    return kErrDeviceNotReset;
}

Result Device3D::Reset() {
    if (lost_ && resetCountdown_ > 0) return kErrDeviceLost;
    // Tested before any state changes, so a refused Reset leaves the device as it was, still lost
    // if it was lost.
    if (DefaultPoolAlive() > 0 || backBufferHeld_) return kErrInvalid;
    lost_ = false;
    sceneOpen_ = false;
    backBuffer_.Reset(pp_.width, pp_.height, pp_.backBufferFormat);
    target_ = &backBuffer_;
    return kOk;
}

PixelBuffer* Device3D::AcquireBackBuffer() {
    // A flag, not a count: one ReleaseBackBuffer undoes any number of these calls.
    backBufferHeld_ = true;
    return &backBuffer_;
}

void Device3D::SimulateLoss(int resetableAfter) {
    lost_ = true;
    resetCountdown_ = resetableAfter;
    for (auto* t : textures_)
        if (t->pool == Pool::Default) t->level0.Scramble();
    backBuffer_.Scramble();
}

} // namespace host::video
