/*
 * Turns a finished picture into 0x00RRGGBB rows and hands them to the host. For I8 the palette is
 * first expanded into a 256-entry table, which the row converter then indexes. A 640 x 480 picture
 * is converted straight into the host's rows, while other sizes pass through intermediate buffers.
 * After each picture handed over, the frame number is checked against the requested loss frame,
 * which may make both devices lose their content.
 */
#include "host/video/present.h"

#include <algorithm>
#include <cstdlib>

#include "host/core/host.h"
#include "host/video/d3d.h"
#include "host/video/ddraw.h"
#include "host/video/loss.h"

namespace host::video {

namespace {

// One row of a picture as 0x00RRGGBB; lut holds an 8-bit picture's colours.
void ConvertRow(const PixelBuffer& src, int y, const uint32_t* lut, uint32_t* o) {
    const int w = src.Width();
    switch (src.Format()) {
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
        // The 16-bit formats land here. They need no palette, and the mask removes the alpha that
        // ToArgb puts in.
        const PixelFormat f = src.Format();
        for (int x = 0; x < w; ++x) o[x] = ToArgb(s[x], f) & 0x00FFFFFFu;
        break;
    }
    }
}

// The palette's colours, once a picture.
void PaletteTable(const PixelBuffer& src, const Palette* pal, uint32_t* lut) {
    // For other formats the table stays uninitialised; ConvertRow reads it only for I8.
    if (src.Format() != PixelFormat::I8) return;
    for (int i = 0; i < 256; ++i) lut[i] = ToArgb(uint32_t(i), PixelFormat::I8, pal) & 0x00FFFFFFu;
}

} // namespace

void ToXrgb(const PixelBuffer& src, const Palette* pal, std::vector<uint32_t>& out) {
    const int w = src.Width(), h = src.Height();
    // The output is packed at w pixels a row, without the source's pitch padding.
    out.resize(static_cast<size_t>(w) * h);
    uint32_t lut[256];
    PaletteTable(src, pal, lut);
    for (int y = 0; y < h; ++y) ConvertRow(src, y, lut, out.data() + static_cast<size_t>(y) * w);
}

void PresentToHost(const PixelBuffer& src, const Palette* pal) {
    constexpr int W = 640, H = 480;
    if (src.Width() == W && src.Height() == H) {
        // Each row converted where the host keeps and shows it, in one pass.
        if (!host::Installed()) return;
        uint32_t lut[256];
        PaletteTable(src, pal, lut);
        host::Get().PresentRows(W, H, [&](int y, uint32_t* out) { ConvertRow(src, y, lut, out); });
        // Read after presenting, so that the number is that of the frame just shown.
        LoseDeviceIfAsked(host::Get().FrameNumber());
        return;
    }
    // Kept between calls so that their memory is reused, one pair per thread.
    thread_local std::vector<uint32_t> conv, frame;
    ToXrgb(src, pal, conv);
    const uint32_t* pixels = conv.data();
    if (src.Width() != W || src.Height() != H) {
        // The picture keeps its size at the top left: 320 x 240 fills that quarter and the rest
        // stays black, while 800 x 600 loses its right 160 columns and bottom 120 rows.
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
    // The variable is read once, at the first call. Unset, empty or non-numeric text gives 0,
    // which means no loss.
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
    // Finds the next tick's number, then its start rounded up to a whole millisecond: at 100 ms
    // the tick is 7 and due is 7059 / 60 = 117. A call exactly at 117 waits for tick 8, at 134.
    uint64_t tick = now * 60 / 1000 + 1;
    uint64_t due = (tick * 1000 + 59) / 60;
    while (host::Get().NowMs() < due) host::Get().SleepMs(static_cast<uint32_t>(std::max<uint64_t>(1, due - host::Get().NowMs())));
}

} // namespace host::video
