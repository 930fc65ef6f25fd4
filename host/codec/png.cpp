/*
 * Builds a PNG in memory from packed 32-bit pixels and can save it to disk. EncodePng lays the
 * rows out as raw bytes, deflates them in one call and wraps the result in chunks; WritePng opens
 * its file only after encoding succeeded, so rejected input never truncates an existing file. An
 * empty vector is the failure signal between the two.
 */
#include "host/codec/png.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

namespace host::codec {
namespace {

// PNG's own fields are big-endian.
void PutBe32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 3; i >= 0; --i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    PutBe32(png, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so the start is noted after
    // the length is written.
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    uLong crc = crc32(0L, png.data() + start, static_cast<uInt>(png.size() - start));
    PutBe32(png, static_cast<uint32_t>(crc));
}

} // namespace

std::vector<uint8_t> EncodePng(const uint32_t* xrgb, int w, int h, int level) {
    if (!xrgb || w <= 0 || h <= 0) return {};
    std::vector<uint8_t> raw;
    // One filter byte leads each row: 640 x 480 takes 480 * (640 * 3 + 1) = 922080 bytes.
    raw.reserve(static_cast<size_t>(h) * (static_cast<size_t>(w) * 3 + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0); // no filter
        const uint32_t* row = xrgb + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            raw.push_back(static_cast<uint8_t>(row[x] >> 16));
            raw.push_back(static_cast<uint8_t>(row[x] >> 8));
            raw.push_back(static_cast<uint8_t>(row[x]));
        }
    }
    // compressBound gives the worst case; compress2 then replaces zlen with the size really used,
    // and the buffer shrinks to that.
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK) return {};
    z.resize(zlen);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, static_cast<uint32_t>(w));
    PutBe32(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

bool WritePng(const std::string& hostPath, const uint32_t* xrgb, int w, int h, int level) {
    std::vector<uint8_t> png = EncodePng(xrgb, w, h, level);
    if (png.empty()) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(hostPath.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f.get()) == png.size();
    // Closing flushes buffered bytes, so its result counts too. release() keeps the deleter from
    // closing the file a second time, and the close comes first so that it also happens after a
    // short write.
    return std::fclose(f.release()) == 0 && ok;
}

} // namespace host::codec
