// Review pictures of whole screens put together from the finished sheets,
// the way the scenes draw them: the play screen with its status bar.
#include <algorithm>
#include <map>
#include <string>

#include "assets/image.h"
#include "assets/palette.h"

namespace assets {

namespace {

// Bitmap-font text as the game draws it: one cell per byte, '^' switches
// to katakana, '@' back to hiragana, ':' breaks the line.
void Text(Image& dst, int x, int y, int cw, int ch, const Image& font, const std::string& text) {
    bool hira = true;
    int off = 0;
    for (unsigned char c : text) {
        if (c == '\n' || c == ':') {
            y += ch;
            off = 0;
            continue;
        }
        if (c == '@') { hira = true; continue; }
        if (c == '^') { hira = false; continue; }
        if (c == '$') continue;
        int col = c & 15, row = c >> 4;
        if (hira && c >= 0xA6 && c <= 0xBF) row -= 10;
        else if (hira && c >= 0xC0 && c <= 0xDD) row -= 4;
        dst.BlitPart(font, col * cw, row * ch, cw, ch, x + off, y);
        off += cw;
    }
}

void Frame(Image& dst, int x, int y, int w, int h, uint8_t c) {
    dst.Fill(x, y, w, 1, c);
    dst.Fill(x, y + h - 1, w, 1, c);
    dst.Fill(x, y, 1, h, c);
    dst.Fill(x + w - 1, y, 1, h, c);
}

void Window(Image& dst, const Image& win, int x, int y, int w, int h) {
    dst.BlitPart(win, 0, 0, w, h, x, y, false);
    Frame(dst, x - 1, y - 1, w + 2, h + 2, pal::kFrame);
}

} // namespace

Image MakePlayPreview(const std::map<std::string, Image>& p) {
    const Image& back = p.at("bmp/Back_Grass.bmp");
    const Image& blocks = p.at("bmp/Block.bmp");
    const Image& items = p.at("bmp/Item.bmp");
    const Image& c1 = p.at("bmp/Character1.bmp");
    const Image& c2 = p.at("bmp/Character2.bmp");
    const Image& shot = p.at("bmp/Shot.bmp");
    const Image& acc = p.at("bmp/Accessory.bmp");
    const Image& sp = p.at("bmp/FontSP.bmp");
    const Image& f16 = p.at("bmp/Font16.bmp");
    const Image& f10 = p.at("bmp/Font10.bmp");
    Image img = back;
    auto block = [&](int b, int cx, int cy) { img.BlitPart(blocks, 32 * (b / 13), 32 * (b % 13), 32, 32, 32 * cx, 32 * cy); };
    for (int x = 0; x < 20; ++x) block(x >= 13 && x <= 14 ? 17 : 1, x, 14);
    for (int x = 5; x < 9; ++x) block(5, x, 10);
    block(16, 11, 8);
    for (int y = 9; y < 14; ++y) block(4, 18, y), block(4, 19, y);
    block(15, 11, 12);
    auto item = [&](int n, int x, int y) { img.BlitPart(items, 64 * (n / 13), 32 * (n % 13), 32, 32, x, y); };
    item(1, 160, 288);
    item(2, 192, 288);
    item(7, 224, 288);
    item(9, 592, 256);
    item(32, 520, 416);
    auto chara = [&](const Image& sh, int g, int col, int x, int y, bool right) {
        Image cell(32, 32);
        cell.BlitPart(sh, 32 * col, 32 * (g % 13), 32, 32, 0, 0, false);
        if (right) cell = cell.Mirrored();
        img.Blit(cell, x, y);
    };
    chara(c1, 1, 3, 96, 416, true);                          // the hero, swinging
    img.BlitPart(shot, 32, 24, 32, 24, 128, 412);             // the sword, facing right
    chara(c1, 2, 1, 300, 416, false);                         // a slime
    chara(c1, 4, 0, 420, 180, false);                         // a bat
    chara(c2, 14, 1, 470, 416, false);                        // a cat
    img.BlitPart(shot, 0, 48 + 16 * 2, 16, 16, 380, 196);     // a fireball
    // Status bar.
    const Image& win = p.at("bmp/Window.bmp");
    Window(img, win, 1, 1, 638, 20);
    Text(img, 8, 1, 10, 10, f10, "^\xDC\xB0\xD9\xC4\xDE@ 1");
    Text(img, 8, 11, 10, 10, f10, "^\xBD\xC3\xB0\xBC\xDE@ 2");
    Text(img, 152, 3, 16, 16, f16, "^\xBD\xBA\xB1@ 1200P");
    img.BlitPart(acc, 112, 32, 16, 16, 296, 3);
    Text(img, 312, 3, 16, 16, f16, "3/12");
    Text(img, 456, 3, 16, 16, f16, "HP");
    img.BlitPart(acc, 0, 64, 50, 16, 488, 3);
    img.BlitPart(acc, 0, 80, 34, 16, 488, 3);
    Text(img, 488, 6, 10, 10, f10, "7");
    img.BlitPart(acc, 0, 32, 16, 16, 554, 3);
    img.BlitPart(acc, 96, 0, 16, 16, 586, 3);
    Text(img, 602, 3, 16, 16, f16, "3");
    for (int d = 0; d < 3; ++d) img.BlitPart(sp, 192 + 32 * ("245"[d] - '0'), 288, 32, 32, 272 + 32 * d, 24);
    // A life gauge over the slime, as characters show it after a hit.
    img.BlitPart(acc, 0, 64, 50, 2, 291, 413);
    img.BlitPart(acc, 0, 80, 30, 2, 291, 413);
    img.BlitPart(acc, 0, 112, 8, 2, 321, 413);
    // The stage label of the intro.
    img.BlitPart(sp, 192, 128, 128, 32, 256, 224);
    img.BlitPart(sp, 192 + 32 * 2, 288, 32, 32, 384, 224);
    return img;
}

Image MakeEditPreview(const std::map<std::string, Image>& p) {
    const Image& blocks = p.at("bmp/Block.bmp");
    const Image& items = p.at("bmp/Item.bmp");
    const Image& acc = p.at("bmp/Accessory.bmp");
    const Image& sp = p.at("bmp/FontSP.bmp");
    const Image& f10 = p.at("bmp/Font10.bmp");
    const Image& win = p.at("bmp/Window.bmp");
    const Image& back = p.at("bmp/Back_Grass.bmp");
    Image img(640, 480, pal::kBlack);
    // Map window: the background at half scale, a floor and walls of block 1, the start.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) img.At(32 + x, 112 + y) = back.At(2 * x, 2 * y);
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 15; ++r)
            if (r == 14 || c == 0 || (r == 10 && c > 5 && c < 10)) img.BlitPart(blocks, 256, 16 * (r == 10 ? 5 : 1), 16, 16, 32 + 16 * c, 112 + 16 * r);
    img.BlitPart(p.at("bmp/Character1.bmp"), 528, 32, 16, 16, 48, 320);
    img.BlitPart(items, 256, 16 * 1, 16, 16, 112, 256);
    // Switch bar with two switches used and one on.
    img.BlitPart(sp, 0, 352, 528, 48, 8, 8, false);
    img.BlitPart(sp, 528, 352, 16, 16, 24, 24);
    img.BlitPart(sp, 528, 352, 16, 16, 40, 24);
    img.BlitPart(sp, 528, 368, 16, 16, 40, 24);
    // Buttons of the map screen.
    const int b[][6] = {{0, 232, 32, 120, 128, 0},  {0, 112, 32, 120, 160, 0},  {352, 112, 32, 120, 192, 0}, {352, 232, 32, 120, 224, 0},
                        {192, 80, 160, 32, 96, 128}, {32, 80, 160, 32, 96, 160}, {32, 352, 160, 32, 96, 192}, {192, 352, 160, 32, 96, 224},
                        {8, 440, 64, 32, 256, 0},    {80, 404, 64, 32, 256, 32}, {80, 440, 64, 32, 256, 64}, {152, 404, 64, 32, 256, 96},
                        {152, 440, 64, 32, 256, 128}, {304, 406, 64, 64, 256, 160}, {228, 404, 32, 32, 320, 0}, {260, 404, 32, 32, 352, 0},
                        {228, 436, 32, 32, 320, 32}, {260, 436, 32, 32, 352, 32}, {394, 128, 48, 32, 320, 64}};
    for (const auto& r : b) img.BlitPart(acc, r[4], r[5], r[2], r[3], r[0], r[1]);
    img.BlitPart(acc, 64, 0, 32, 32, 228, 404);  // the current tool
    // Palette of blocks.
    img.Fill(448, 64, 160, 416, pal::kPanel);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 13; ++r) {
            int n = std::min(13 * c + r, 51);
            img.BlitPart(blocks, 128 + 32 * (n / 13), 32 * (n % 13), 32, 32, 448 + 32 * c, 64 + 32 * r);
        }
    img.BlitPart(acc, 64, 0, 32, 32, 448 + 32, 64 + 32 * 4);
    Text(img, 454, 75, 10, 10, f10, "17");
    Frame(img, 448, 64, 160, 416, pal::kFrame);
    // The cursor position; the map screen has no status line over its
    // switch bar (that line belongs to the main menu).
    Window(img, win, 565, 4, 70, 10);
    Text(img, 565, 4, 10, 10, f10, "3,12");
    Frame(img, 184, 112, 16, 240, pal::kSelect);
    Frame(img, 32, 224, 320, 16, pal::kSelect);
    Window(img, win, 394, 268, 32, 96);
    img.BlitPart(blocks, 32 * 0, 32 * 1, 32, 32, 394, 268);
    img.BlitPart(p.at("bmp/Character1.bmp"), 0, 32, 32, 32, 394, 300);
    img.BlitPart(items, 0, 32, 32, 32, 394, 332);
    Frame(img, 394, 268, 32, 32, pal::kBrushFrame);
    return img;
}

} // namespace assets
