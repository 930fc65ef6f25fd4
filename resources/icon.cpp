#include "resources/icon.h"

namespace resources {

namespace {

std::vector<uint32_t> Draw() {
    const int n = kIconSize;
    std::vector<uint32_t> px(n * n, 0);
    auto put = [&](int x, int y, uint32_t rgb) {
        if (x >= 0 && y >= 0 && x < n && y < n) px[y * n + x] = 0xFF000000u | rgb;
    };
    // The block: soil with a darker brick seam, grass on top, an outline.
    for (int y = 18; y < 32; ++y)
        for (int x = 2; x < 30; ++x) {
            uint32_t c = ((y - 18) % 6 == 5 || (x + ((y - 18) / 6) * 7) % 14 == 0) ? 0x7A4A22 : 0xA8662E;
            if (y < 22) c = (y == 21 && x % 3 == 0) ? 0x2E8A2E : 0x3CB043;
            if (x == 2 || x == 29 || y == 31) c = 0x3A2410;
            put(x, y, c);
        }
    // The hero: a red disc with a highlight, two eyes and a dark rim.
    const int cx = 16, cy = 11, r = 8;
    for (int y = cy - r - 1; y <= cy + r + 1; ++y)
        for (int x = cx - r - 1; x <= cx + r + 1; ++x) {
            int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d <= r * r) put(x, y, (x - cx + 3) * (x - cx + 3) + (y - cy + 4) * (y - cy + 4) <= 5 ? 0xFFB0A0 : 0xE03028);
            else if (d < (r + 1) * (r + 1)) put(x, y, 0x601010);
        }
    for (int ex : {cx - 3, cx + 2})
        for (int y = cy - 2; y <= cy + 1; ++y) {
            put(ex, y, 0xFFFFFF);
            put(ex + 1, y, y >= cy - 1 ? 0x101010 : 0xFFFFFF);
        }
    return px;
}

} // namespace

const std::vector<uint32_t>& WindowIcon() {
    static const std::vector<uint32_t> icon = Draw();
    return icon;
}

} // namespace resources
