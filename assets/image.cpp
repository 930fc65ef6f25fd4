#include "assets/image.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <zlib.h>

namespace assets {

void Image::Fill(int x, int y, int fw, int fh, uint8_t c) {
    for (int j = y; j < y + fh; ++j)
        for (int i = x; i < x + fw; ++i) Set(i, j, c);
}

void Image::Blit(const Image& src, int dx, int dy, bool keyed) { BlitPart(src, 0, 0, src.w, src.h, dx, dy, keyed); }

void Image::BlitPart(const Image& src, int sx, int sy, int sw, int sh, int dx, int dy, bool keyed) {
    for (int j = 0; j < sh; ++j)
        for (int i = 0; i < sw; ++i) {
            if (!src.In(sx + i, sy + j)) continue;
            uint8_t c = src.At(sx + i, sy + j);
            if (keyed && c == 0) continue;
            Set(dx + i, dy + j, c);
        }
}

Image Image::Mirrored() const {
    Image m(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.At(w - 1 - x, y) = At(x, y);
    return m;
}

static void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
static void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

std::vector<uint8_t> EncodeBmp8(const Image& img, const PaletteRgb& pal) {
    const uint32_t stride = (uint32_t(img.w) + 3) & ~3u;
    const uint32_t offset = 14 + 40 + 256 * 4;
    const uint32_t dataSize = stride * uint32_t(img.h);
    std::vector<uint8_t> b;
    b.reserve(offset + dataSize);
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + dataSize);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, uint32_t(img.w));
    Put32(b, uint32_t(img.h));  // positive: rows bottom-up
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 0);  // BI_RGB
    Put32(b, dataSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 256);
    Put32(b, 0);
    for (const Rgb& c : pal) {
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
        b.push_back(0);
    }
    for (int y = img.h - 1; y >= 0; --y) {
        for (int x = 0; x < img.w; ++x) b.push_back(img.At(x, y));
        for (uint32_t p = uint32_t(img.w); p < stride; ++p) b.push_back(0);
    }
    return b;
}

static void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    uint32_t n = uint32_t(data.size());
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(n >> (8 * i)));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(crc >> (8 * i)));
}

std::vector<uint8_t> EncodePng(int w, int h, const std::vector<Rgb>& rgb) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(h) * (size_t(w) * 3 + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const Rgb& c = rgb[size_t(y) * w + x];
            raw.push_back(c.r);
            raw.push_back(c.g);
            raw.push_back(c.b);
        }
    }
    uLongf zlen = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(zlen);
    compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 9);
    z.resize(zlen);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {uint32_t(w), uint32_t(h)})
        for (int i = 3; i >= 0; --i) ihdr.push_back(uint8_t(v >> (8 * i)));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    PngChunk(out, "IHDR", ihdr);
    PngChunk(out, "IDAT", z);
    PngChunk(out, "IEND", {});
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::path(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Write beside the target and rename, so a half-written file never stands.
    std::filesystem::path tmp = p;
    tmp += ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) return false;
    std::filesystem::rename(tmp, p, ec);
    return !ec;
}

bool WriteText(const std::string& path, const std::string& text) {
    return WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

static double Hash2(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

double TileNoise(double x, double y, int px, int py, uint32_t seed) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    auto wrap = [](int v, int p) { return ((v % p) + p) % p; };
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    double a = Hash2(wrap(x0, px), wrap(y0, py), seed), b = Hash2(wrap(x0 + 1, px), wrap(y0, py), seed);
    double c = Hash2(wrap(x0, px), wrap(y0 + 1, py), seed), d = Hash2(wrap(x0 + 1, px), wrap(y0 + 1, py), seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

} // namespace assets
