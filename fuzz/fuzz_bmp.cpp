// BMP reader: any bytes are refused or read into a picture whose pixel
// store matches its size and depth, every pixel of which has a colour.
#include <cstdint>
#include <cstdlib>

#include "host/video/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::video::Bitmap bm;
    if (!host::video::ReadBmp(data, size, bm)) return 0;
    if (bm.width <= 0 || bm.height <= 0) std::abort();
    const size_t n = static_cast<size_t>(bm.width) * static_cast<size_t>(bm.height);
    if (bm.Indexed()) {
        if (bm.index.size() != n || !bm.pixels.empty() || bm.colors.size() > (1u << bm.bitCount)) std::abort();
        for (uint8_t k : bm.index)
            if (k >> bm.bitCount) std::abort();
    } else if (bm.pixels.size() != n || !bm.colors.empty()) {
        std::abort();
    }
    uint32_t all = 0;
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x) all |= bm.ColorAt(x, y);
    if (all > 0x00FFFFFFu) std::abort();
    return 0;
}
