#include "host/video/present.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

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

namespace {
void Be32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 24));
    v.push_back(uint8_t(x >> 16));
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    Be32(png, static_cast<uint32_t>(data.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    uLong crc = crc32(0L, png.data() + start, static_cast<uInt>(png.size() - start));
    Be32(png, static_cast<uint32_t>(crc));
}
} // namespace

std::vector<uint8_t> EncodePng(const uint32_t* xrgb, int w, int h) {
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(w * 3 + 1) * h);
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            uint32_t c = xrgb[size_t(y) * w + x];
            raw.push_back(uint8_t(c >> 16));
            raw.push_back(uint8_t(c >> 8));
            raw.push_back(uint8_t(c));
        }
    }
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
    z.resize(zlen);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    Be32(ihdr, static_cast<uint32_t>(w));
    Be32(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

bool WritePng(const std::string& hostPath, const uint32_t* xrgb, int w, int h) {
    auto png = EncodePng(xrgb, w, h);
    if (png.empty()) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(hostPath.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    return std::fwrite(png.data(), 1, png.size(), f.get()) == png.size();
}

} // namespace host::video
