// Indexed pictures and their encoders (8-bit BMP, PNG for review sheets).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};
using PaletteRgb = std::array<Rgb, 256>;

// An 8-bit picture: one palette number per pixel, top row first.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;

    Image() = default;
    Image(int width, int height, uint8_t fill = 0) : w(width), h(height), px(size_t(width) * height, fill) {}
    uint8_t At(int x, int y) const { return px[size_t(y) * w + x]; }
    uint8_t& At(int x, int y) { return px[size_t(y) * w + x]; }
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    void Set(int x, int y, uint8_t c) {
        if (In(x, y)) At(x, y) = c;
    }
    void Fill(int x, int y, int fw, int fh, uint8_t c);
    // Copies src onto this at (dx, dy); with keyed, palette number 0 is skipped.
    void Blit(const Image& src, int dx, int dy, bool keyed = true);
    void BlitPart(const Image& src, int sx, int sy, int sw, int sh, int dx, int dy, bool keyed = true);
    Image Mirrored() const;
};

// The codec's writers: an 8-bit BMP with the 256-colour table, an RGB PNG
// (zlib level 9: the review sheets are kept small).
std::vector<uint8_t> EncodeBmp8(const Image& img, const PaletteRgb& pal);
std::vector<uint8_t> EncodePng(int w, int h, const std::vector<Rgb>& rgb);

// Writes bytes to a file, creating its folder; returns false on failure.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteText(const std::string& path, const std::string& text);

// A small deterministic generator (splitmix64), the same on every build.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Int(int lo, int hi) { return lo + int(Next() % uint64_t(hi - lo + 1)); }  // inclusive
    double Real() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    bool Chance(double p) { return Real() < p; }

private:
    uint64_t s_;
};

// Smooth value noise that wraps with the given period (in cells).
double TileNoise(double x, double y, int periodX, int periodY, uint32_t seed);

} // namespace assets
