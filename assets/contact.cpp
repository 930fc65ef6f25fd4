/*
 * Enlarges an indexed picture by repeating pixels, colours it through the game palette and marks
 * its grid and cell numbers before the result is encoded as PNG and written. The passes share one
 * RGB buffer and overwrite each other, so their order matters: picture, then grid lines, then
 * numbers on top.
 */
#include "assets/contact.h"

#include "assets/palette.h"

namespace assets {

namespace {

// 3 x 5 digits for the cell numbers.
const char* kDigits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
                           "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"};

// Each digit takes 4 columns plus one of border, so "12" gets a black box 9 wide and 7 high. Just
// the right and bottom edges are clipped, and n indexes kDigits by character, so x, y and n must
// not be negative.
void Number(std::vector<Rgb>& out, int W, int H, int x, int y, int n) {
    std::string s = std::to_string(n);
    int w = int(s.size()) * 4 + 1;
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < w; ++i)
            if (x + i < W && y + j < H) out[size_t(y + j) * W + x + i] = {0, 0, 0};
    for (size_t k = 0; k < s.size(); ++k)
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 3; ++i)
                if (kDigits[s[k] - '0'][j * 3 + i] == '1') {
                    int px = x + 1 + int(k) * 4 + i, py = y + 1 + j;
                    if (px < W && py < H) out[size_t(py) * W + px] = {255, 255, 0};
                }
}

} // namespace

bool WriteContactSheet(const std::string& path, const Image& img, const SheetLayout& layout) {
    // A 640 x 480 picture stays at 1, 320 x 240 gives 2 and a width of 128 gives 4.
    int scale = img.w * img.h >= 640 * 480 ? 1 : img.w <= 160 ? 4 : 2;
    if (img.w <= 32) scale = 8;
    int W = img.w * scale, H = img.h * scale;
    const PaletteRgb& pal = GamePalette();
    std::vector<Rgb> out(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t c = img.At(x / scale, y / scale);
            Rgb v = pal[c];
            if (c == 0 && layout.keyed) {
                bool check = ((x / 8) + (y / 8)) % 2;
                v = check ? Rgb{60, 60, 70} : Rgb{90, 90, 100};
            }
            out[size_t(y) * W + x] = v;
        }
    int gw = layout.gridW * scale, gh = layout.gridH * scale;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (x % gw == 0 || y % gh == 0) out[size_t(y) * W + x] = {255, 0, 120};
    // Rounds up so a cut-off last column counts: width 100 with 32-pixel cells gives 4, and the
    // second row starts at number 4.
    int cols = (img.w + layout.gridW - 1) / layout.gridW;
    for (int r = 0; r * gh < H; ++r)
        for (int c = 0; c * gw < W; ++c)
            if (gw >= 24) Number(out, W, H, c * gw + 1, r * gh + 1, r * cols + c);
    return WriteFile(path, EncodePng(W, H, out));
}

} // namespace assets
