#include "host/video/present.h"

#include <algorithm>
#include <cstdlib>

#include "host/core/host.h"
#include "host/video/d3d.h"
#include "host/video/ddraw.h"
#include "host/video/loss.h"

namespace host::video {

void ToXrgb(const PixelBuffer& src, const Palette* pal, std::vector<uint32_t>& out) {
    int w = src.Width(), h = src.Height();
    out.resize(static_cast<size_t>(w) * h);
    PixelFormat f = src.Format();
    // The palette's colours, once a picture.
    uint32_t lut[256];
    if (f == PixelFormat::I8)
        for (int i = 0; i < 256; ++i) lut[i] = ToArgb(uint32_t(i), f, pal) & 0x00FFFFFFu;
    for (int y = 0; y < h; ++y) {
        uint32_t* o = out.data() + static_cast<size_t>(y) * w;
        switch (f) {
        case PixelFormat::I8: {
            const uint8_t* s = src.Row<uint8_t>(y);
            for (int x = 0; x < w; ++x) o[x] = lut[s[x]];
            break;
        }
        case PixelFormat::XRGB8888:
        case PixelFormat::ARGB8888: {
            const uint32_t* s = src.Row<uint32_t>(y);
            for (int x = 0; x < w; ++x) o[x] = s[x] & 0x00FFFFFFu;
            break;
        }
        default: {
            const uint16_t* s = src.Row<uint16_t>(y);
            for (int x = 0; x < w; ++x) o[x] = ToArgb(s[x], f) & 0x00FFFFFFu;
            break;
        }
        }
    }
}

void PresentToHost(const PixelBuffer& src, const Palette* pal) {
    constexpr int W = 640, H = 480;
    thread_local std::vector<uint32_t> conv, frame;
    ToXrgb(src, pal, conv);
    const uint32_t* pixels = conv.data();
    if (src.Width() != W || src.Height() != H) {
        frame.assign(static_cast<size_t>(W) * H, 0);
        for (int y = 0; y < H && y < src.Height(); ++y)
            for (int x = 0; x < W && x < src.Width(); ++x) frame[size_t(y) * W + x] = conv[size_t(y) * src.Width() + x];
        pixels = frame.data();
    }
    if (host::Installed()) {
        host::Get().PresentFrame(pixels, W, H);
        LoseDeviceIfAsked(host::Get().FrameNumber());
    }
}

void SimulateDeviceLoss(int resetableAfter) {
    if (Device3D* d = CurrentDevice3D()) d->SimulateLoss(resetableAfter);
    if (DrawDevice* d = CurrentDrawDevice()) d->SimulateLoss();
}

void LoseDeviceIfAsked(unsigned long long frameShown) {
    static const unsigned long long at = [] {
        const char* v = std::getenv("GAME_VIDEO_LOSS");
        return v && *v ? std::strtoull(v, nullptr, 10) : 0ull;
    }();
    if (at != 0 && frameShown == at) SimulateDeviceLoss(0);
}

void WaitVerticalBlank() {
    if (!host::Installed()) return;
    // Ticks of 1000/60 ms; wait for the start of the next one.
    uint64_t now = host::Get().NowMs();
    uint64_t tick = now * 60 / 1000 + 1;
    uint64_t due = (tick * 1000 + 59) / 60;
    while (host::Get().NowMs() < due) host::Get().SleepMs(static_cast<uint32_t>(std::max<uint64_t>(1, due - host::Get().NowMs())));
}

} // namespace host::video
