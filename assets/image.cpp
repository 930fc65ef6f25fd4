/*
 * Draws on indexed pictures, hands them to the BMP and PNG encoders, writes files and makes tiling
 * noise. Fill and the blits write through Set, so whatever lies outside the target is dropped.
 * Both encoders first pack the colours into 32-bit words, and text is written by the same path as
 * binary data.
 */
#include "assets/image.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "host/codec/bmp.h"
#include "host/codec/png.h"

namespace assets {

// Red goes in the highest used byte: {255, 0, 120} becomes 0xFF0078.
static uint32_t Xrgb(const Rgb& c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

void Image::Fill(int x, int y, int fw, int fh, uint8_t c) {
    for (int j = y; j < y + fh; ++j)
        for (int i = x; i < x + fw; ++i) Set(i, j, c);
}

void Image::Blit(const Image& src, int dx, int dy, bool keyed) { BlitPart(src, 0, 0, src.w, src.h, dx, dy, keyed); }

void Image::BlitPart(const Image& src, int sx, int sy, int sw, int sh, int dx, int dy, bool keyed) {
    for (int j = 0; j < sh; ++j)
        for (int i = 0; i < sw; ++i) {
            // Source pixels outside src are skipped, since At has no bounds check.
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

std::vector<uint8_t> EncodeBmp8(const Image& img, const PaletteRgb& pal) {
    std::vector<uint32_t> table;
    table.reserve(pal.size());
    for (const Rgb& c : pal) table.push_back(Xrgb(c));
    return host::codec::EncodeBmp8(img.w, img.h, table, img.px.data());
}

std::vector<uint8_t> EncodePng(int w, int h, const std::vector<Rgb>& rgb) {
    std::vector<uint32_t> xrgb;
    xrgb.reserve(rgb.size());
    for (const Rgb& c : rgb) xrgb.push_back(Xrgb(c));
    return host::codec::EncodePng(xrgb.data(), w, h, 9);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::path(path);
    // The error is not tested here; a folder that could not be made shows up when fopen fails.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Write beside the target and rename, so a half-written file never stands.
    std::filesystem::path tmp = p;
    tmp += ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes and can fail itself, so its result counts too, and it runs
    // even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) return false;
    std::filesystem::rename(tmp, p, ec);
    return !ec;
}

bool WriteText(const std::string& path, const std::string& text) {
    return WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Unsigned arithmetic wraps by definition, so a cell gives the same value on every platform. The
// low 24 bits are scaled to 0 to 1, both ends included.
static double Hash2(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

double TileNoise(double x, double y, int px, int py, uint32_t seed) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    // The % operator keeps the sign, so -1 with period 8 needs the added period to become 7.
    // Periods must not be zero.
    auto wrap = [](int v, int p) { return ((v % p) + p) % p; };
    // Eases the blend so the slope is zero at cell borders and no creases show.
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // The neighbour corner is wrapped as well, which makes the last cell blend into the first.
    double a = Hash2(wrap(x0, px), wrap(y0, py), seed), b = Hash2(wrap(x0 + 1, px), wrap(y0, py), seed);
    double c = Hash2(wrap(x0, px), wrap(y0 + 1, py), seed), d = Hash2(wrap(x0 + 1, px), wrap(y0 + 1, py), seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

} // namespace assets
