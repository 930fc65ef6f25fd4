// Menu and editor parts (accessory sheet), the window background, the
// palette picture, the title picture and the ten stage backgrounds.
#include <cmath>
#include <cstring>

#include "assets/art.h"
#include "assets/sprite.h"

namespace assets {

namespace {

using P = Paint;
// Ramp paints made here get shaded by the sprite renderer, while flat ones keep their exact
// palette number.
P R(Ramp r, int l) { return P::R(r, l); }
P F(uint8_t i) { return P::F(i); }

// A raised button face with a bevel, filling the rectangle.
void Button(Image& img, int x, int y, int w, int h, Ramp r) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int lv = 4;
            if (i == 0 || j == 0 || i == w - 1 || j == h - 1) {
                img.Set(x + i, y + j, pal::kOutline);
                continue;
            }
            // The light edge is tested first, so it wins the two corners it shares with the dark
            // edge. The body drops from level 4 to 3 at half height: with h = 32, rows 2 to 15 get
            // 4 and rows 16 to 29 get 3.
            if (i == 1 || j == 1) lv = 6;
            else if (i == w - 2 || j == h - 2) lv = 2;
            else lv = 4 - (j * 2 / h);
            img.Set(x + i, y + j, Shade(r, lv));
        }
}

// Small pictograms drawn in a 16-unit grid on a button face.
void Glyph(Image& img, int x, int y, const char* const* rows, int n, uint8_t c, int scale = 1) {
    // Each row ends at its own terminator, so rows may differ in length, but n must not exceed the
    // number of rows. Only '#' cells are painted, each as a scale x scale square, and the face
    // shows through the rest.
    for (int j = 0; j < n; ++j)
        for (int i = 0; rows[j][i]; ++i)
            if (rows[j][i] == '#')
                for (int a = 0; a < scale; ++a)
                    for (int b = 0; b < scale; ++b) img.Set(x + i * scale + a, y + j * scale + b, c);
}

// A filled arrow head pointing left, right, up or down (dir 0-3), centred
// on (cx, cy); a double arrow puts two heads one behind the other.
void ArrowShape(Image& img, int cx, int cy, int dir, int size, uint8_t c, bool dbl) {
    int heads = dbl ? 2 : 1;
    for (int k = 0; k < heads; ++k) {
        int shift = dbl ? (k == 0 ? -size / 2 - 1 : size / 2 + 1) : 0;
        for (int t = 0; t < size; ++t)        // t: distance from the tip
            for (int s = -t; s <= t; ++s) {  // s: across the arrow
                // Position along the arrow, centred on zero. With size 8 a single head spans -4 to
                // 3; a double one shifts its heads by 5 either way, to -9 to -2 and 1 to 8, which
                // leaves two pixels between them. The base is 2 * 7 + 1 = 15 pixels wide.
                int a = t - size / 2 + shift;
                int px, py;
                if (dir == 0) px = cx + a, py = cy + s;
                else if (dir == 1) px = cx - a, py = cy + s;
                else if (dir == 2) px = cx + s, py = cy + a;
                else px = cx + s, py = cy - a;
                img.Set(px, py, c);
            }
    }
}

// A 3 x 5 pixel font for the small button labels.
void Tiny(Image& img, int x, int y, const char* text, uint8_t c) {
    // Each entry is the character followed by its 15 cells, row by row from the top. A character
    // without an entry draws nothing but still takes its four-pixel advance, so label widths are
    // always length * 4 - 1.
    static const char* const kGlyphs[] = {
        "A111101111101101", "B110101110101110", "C011100100100011", "D110101101101110", "E111100110100111",
        "F111100110100100", "G011100101101011", "H101101111101101", "I111010010010111", "K101101110101101",
        "L100100100100111", "M101111111101101", "N110101101101101", "O010101101101010", "P110101110100100",
        "R110101110101101", "S011100010001110", "T111010010010010", "U101101101101111", "Y101101010010010",
        "D110101101101110", "W101101111111101", "+000010111010000", "-000000111000000"};
    for (int i = 0; text[i]; ++i)
        for (const char* g : kGlyphs)
            if (g[0] == text[i])
                for (int j = 0; j < 5; ++j)
                    for (int k = 0; k < 3; ++k)
                        if (g[1 + j * 3 + k] == '1') img.Set(x + 4 * i + k, y + j, c);
}

// Draws one picture on a fresh sprite and renders it with the default outline. The plain function
// pointer means the lambdas passed in cannot capture anything.
Image Render(void (*draw)(Sprite&), int w, int h, double scale) {
    Sprite s(w, h, scale);
    draw(s);
    return s.Render();
}

} // namespace

Image MakeAccessorySheet() {
    // Every part below goes to a fixed rectangle of this sheet, so moving one means changing
    // whatever cuts it out as well. Pixels that nothing is drawn on keep the key colour.
    Image a(512, 400, pal::kKey);
    // Menu cursor: a pointing hand-arrow, 32 x 32 and 16 x 16.
    auto cursor = [](Sprite& s) {
        // Coordinates are in the 32-unit space, so the same drawing serves both sizes: scale 1
        // fills 32 pixels and scale 0.5 fills 16.
        s.Poly({{4, 6}, {26, 16}, {4, 26}, {10, 16}}, R(Ramp::Gold, 5));
        s.Poly({{8, 11}, {20, 16}, {8, 21}, {11, 16}}, R(Ramp::Gold, 7));
    };
    {
        Sprite s(32, 32, 1.0);
        cursor(s);
        a.Blit(s.Render(), 0, 0);
        Sprite t(16, 16, 0.5);
        cursor(t);
        a.Blit(t.Render(), 112, 0);
    }
    // Marker: a bright two-pixel frame with heavier corners.
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) {
            bool edge = i < 2 || j < 2 || i > 29 || j > 29;
            // Corners are three pixels thick and reach eight pixels along each side. They are
            // tested before the edge, so their red also replaces the dark outer line there.
            bool corner = (i < 8 || i > 23) && (j < 8 || j > 23) && (i < 3 || j < 3 || i > 28 || j > 28);
            if (corner) a.Set(64 + i, j, Shade(Ramp::Red, 7));
            else if (edge) a.Set(64 + i, j, (i == 0 || j == 0 || i == 31 || j == 31) ? pal::kOutline : Shade(Ramp::Gold, 6));
        }
    // Lives icon: the hero's capped head.
    a.Blit(Render([](Sprite& s) {
        s.Ellipse(16, 19, 11, 10, F(pal::kSkin));
        // The cap must follow the face, since it paints over the top of it; the brim and the eye
        // come last for the same reason.
        s.Ellipse(17, 12, 12, 7, R(Ramp::Red, 4));
        s.Rect(1, 14, 18, 17, R(Ramp::Red, 3));
        s.Rect(10, 18, 13, 22, F(pal::kOutline));
    }, 16, 16, 0.5), 96, 0);
    // Move-mode icons 0-4: walking, flying through, flying and stopped, flying and dying, out of area.
    a.Blit(Render([](Sprite& s) { s.Rect(6, 4, 22, 22, R(Ramp::Wood, 4)); s.Ellipse(12, 25, 9, 5, R(Ramp::Wood, 4)); }, 16, 16, 0.5), 0, 32);
    a.Blit(Render([](Sprite& s) {
        s.Poly({{16, 18}, {2, 6}, {6, 20}, {12, 26}}, R(Ramp::Ice, 6));
        s.Poly({{16, 18}, {30, 6}, {26, 20}, {20, 26}}, R(Ramp::Ice, 6));
        s.Ellipse(16, 19, 3.5, 5, R(Ramp::Gold, 5));
    }, 16, 16, 0.5), 16, 32);
    a.Blit(Render([](Sprite& s) {
        s.Poly({{16, 16}, {2, 4}, {6, 18}}, R(Ramp::Ice, 6));
        s.Poly({{16, 16}, {30, 4}, {26, 18}}, R(Ramp::Ice, 6));
        s.Rect(2, 22, 30, 30, R(Ramp::Brick, 4));
    }, 16, 16, 0.5), 32, 32);
    a.Blit(Render([](Sprite& s) {
        s.Poly({{16, 16}, {2, 4}, {6, 18}}, R(Ramp::Ice, 6));
        s.Poly({{16, 16}, {30, 4}, {26, 18}}, R(Ramp::Ice, 6));
        // The triangles are seven units wide and seven apart, so the four join into a row from x =
        // 2 to x = 30.
        for (int i = 0; i < 4; ++i) s.Poly({{2.0 + 7 * i, 30}, {5.5 + 7 * i, 20}, {9.0 + 7 * i, 30}}, R(Ramp::Stone, 6));
    }, 16, 16, 0.5), 48, 32);
    a.Blit(Render([](Sprite& s) {
        s.Rect(3, 3, 29, 29, R(Ramp::Slate, 3));
        // Painting with the empty paint cuts a hole and leaves a frame five units wide. The red
        // bar comes afterwards, or the hole would erase its middle.
        s.Rect(8, 8, 24, 24, Paint::None());
        s.Line(4, 28, 28, 4, 3, R(Ramp::Red, 5));
    }, 16, 16, 0.5), 64, 32);
    // Mouse pointer 8 x 8.
    static const char* ptr[] = {"#.......", "##......", "#o#.....", "#oo#....", "#ooo#...", "#oo###..", "#o#.....", "##......"};
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            if (ptr[j][i] != '.') a.Set(96 + i, 32 + j, ptr[j][i] == '#' ? pal::kOutline : pal::kWhite);
    // Collectable icon: a gem.
    a.Blit(Render([](Sprite& s) {
        s.Poly({{4, 12}, {10, 5}, {22, 5}, {28, 12}, {16, 28}}, R(Ramp::Red, 4));
        s.Poly({{10, 12}, {22, 12}, {16, 25}}, R(Ramp::Red, 6));
    }, 16, 16, 0.5), 112, 32);
    // Life gauges: frame, bar, low bar; 2-pixel change bands.
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 50; ++i) {
            // The frame has no dark line along the top. The two bars leave their last row in the
            // key colour, matching the row where the frame has its bottom line.
            bool border = i == 0 || i == 49 || j == 15;
            a.Set(i, 64 + j, border ? pal::kOutline : (j < 2 ? Grey(3) : Grey(4 - (j > 8))));
            int bl = j < 2 ? 7 : j < 5 ? 6 : j < 11 ? 5 : 3;
            a.Set(i, 80 + j, j == 15 ? pal::kKey : Shade(Ramp::Green, bl));
            a.Set(i, 96 + j, j == 15 ? pal::kKey : Shade(Ramp::Red, bl));
        }
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 2; ++j) {
            a.Set(i, 112 + j, Shade(Ramp::Orange, 6 - j));
            a.Set(i, 128 + j, pal::kWhite);
        }
    // View buttons: tall left/right, wide up/down; single and double arrows.
    for (int k = 0; k < 4; ++k) {
        Button(a, 128 + 32 * k, 0, 32, 120, Ramp::Slate);
        // From left to right the buttons are double left, single left, single right and double
        // right, so the double arrows stand at the outer ends.
        bool dbl = k == 0 || k == 3;
        ArrowShape(a, 128 + 32 * k + 16, 60, k < 2 ? 0 : 1, 8, pal::kWhite, dbl);
    }
    for (int k = 0; k < 4; ++k) {
        Button(a, 96, 128 + 32 * k, 160, 32, Ramp::Slate);
        // Same order as the tall buttons, turned upright: double up, single up, single down,
        // double down.
        bool dbl = k == 0 || k == 3;
        ArrowShape(a, 176, 128 + 32 * k + 16, k < 2 ? 2 : 3, 8, pal::kWhite, dbl);
    }
    // Toolbar buttons with pictograms.
    const Ramp tb[5] = {Ramp::Blue, Ramp::Green, Ramp::Teal, Ramp::Orange, Ramp::Slate};
    for (int k = 0; k < 5; ++k) Button(a, 256, 32 * k, 64, 32, tb[k]);
    {
        static const char* menu[] = {"##########", "", "##########", "", "##########"};
        Glyph(a, 256 + 22, 0 + 8, menu, 5, pal::kWhite, 2);
        static const char* play[] = {"#.....", "###...", "#####.", "######", "#####.", "###...", "#....."};
        Glyph(a, 256 + 26, 32 + 6, play, 7, pal::kWhite, 3);
        static const char* disk[] = {"#########.", "#.#####.##", "#.#####..#", "#........#", "#.######.#", "#.#....#.#", "##########"};
        Glyph(a, 256 + 22, 64 + 5, disk, 7, pal::kWhite, 3);
        static const char* undo[] = {"..#......", ".##......", "#########", ".##.....#", "..#.....#", "........#", "..#######"};
        Glyph(a, 256 + 18, 96 + 5, undo, 7, pal::kWhite, 3);
        static const char* grid[] = {"#.#.#.#", "#######", "#.#.#.#", "#######", "#.#.#.#", "#######", "#.#.#.#"};
        // Seven cells at scale 3 make 21 pixels, so offsets of 21 and 5 centre the grid on the 64
        // x 32 face.
        Glyph(a, 256 + 21, 128 + 5, grid, 7, pal::kWhite, 3);
    }
    // Edit-kind button: block, character and item side by side.
    Button(a, 256, 160, 64, 64, Ramp::Purple);
    // Four 8 x 8 bricks: the last row and column of each form the dark joint, and the first row is
    // one level lighter.
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) a.Set(262 + i, 168 + j, (i % 8 == 7 || j % 8 == 7) ? Shade(Ramp::Brick, 1) : Shade(Ramp::Brick, 4 + (j % 8 == 0)));
    a.Blit(Render([](Sprite& s) { s.Ellipse(16, 20, 11, 9, R(Ramp::Green, 4)); s.Rect(10, 16, 13, 20, F(pal::kOutline)); s.Rect(16, 16, 19, 20, F(pal::kOutline)); }, 16, 16, 0.5), 290, 168);
    a.Blit(Render([](Sprite& s) { s.Poly({{4, 12}, {10, 5}, {22, 5}, {28, 12}, {16, 28}}, R(Ramp::Sky, 5)); }, 16, 16, 0.5), 274, 196);
    // Four letters are 4 * 4 - 1 = 15 pixels wide, hence the 15 in the centring.
    Tiny(a, 256 + (64 - 15) / 2, 214, "KIND", pal::kWhite);
    // Tool buttons.
    for (int k = 0; k < 4; ++k) Button(a, 320 + 32 * (k % 2), 32 * (k / 2), 32, 32, Ramp::Stone);
    // At scale 0.75 the 32 design units cover only 24 pixels of the 32-pixel sprite, so placing it
    // 4 pixels in centres the drawing on its button. The other three tools follow the same
    // pattern.
    a.Blit(Render([](Sprite& s) {  // brush
        s.Line(26, 4, 14, 18, 4, R(Ramp::Wood, 5));
        s.Rect(11, 16, 16, 21, R(Ramp::Stone, 6));
        s.Poly({{9, 19}, {15, 23}, {8, 29}, {4, 28}}, R(Ramp::Red, 5));
    }, 32, 32, 0.75), 324, 4);
    a.Blit(Render([](Sprite& s) {  // fill bucket
        s.Poly({{6, 12}, {20, 6}, {26, 20}, {12, 26}}, R(Ramp::Stone, 6));
        s.Ellipse(25, 24, 3, 5, R(Ramp::Blue, 5));
    }, 32, 32, 0.75), 356, 4);
    a.Blit(Render([](Sprite& s) {  // facing: two-way arrow
        s.Poly({{2, 16}, {11, 7}, {11, 12}, {21, 12}, {21, 7}, {30, 16}, {21, 25}, {21, 20}, {11, 20}, {11, 25}}, R(Ramp::Gold, 5));
    }, 32, 32, 0.75), 324, 36);
    a.Blit(Render([](Sprite& s) {  // pick: dropper
        s.Line(24, 8, 10, 22, 4, R(Ramp::Ice, 6));
        s.Ellipse(25, 7, 4, 4, R(Ramp::Red, 5));
        s.Line(10, 22, 6, 27, 1.5, R(Ramp::Slate, 3));
    }, 32, 32, 0.75), 356, 36);
    // Save palette as: disk with a palette.
    Button(a, 320, 64, 48, 32, Ramp::Teal);
    {
        static const char* pl[] = {"..######..", ".#.#..#.#.", "#........#", "#.#....#.#", "#....##..#", ".#..#..#..", "..####...."};
        // Ten cells at scale 3 are 30 pixels wide, which leaves 9 on either side of the 48-pixel
        // button.
        Glyph(a, 329, 70, pl, 7, pal::kWhite, 3);
    }
    // Name button.
    Button(a, 320, 96, 64, 16, Ramp::Blue);
    Tiny(a, 320 + (64 - 15) / 2, 96 + 5, "NAME", pal::kWhite);
    // Page and pen steps, copy and paste.
    Button(a, 384, 0, 16, 16, Ramp::Slate);
    ArrowShape(a, 392, 8, 0, 5, pal::kWhite, false);
    Button(a, 384, 16, 16, 16, Ramp::Slate);
    ArrowShape(a, 392, 24, 1, 5, pal::kWhite, false);
    const char* top[4] = {"COPY", "PASTE", "COPY", "PASTE"};
    const char* bottom[4] = {"PAGE", "PAGE", "ALL", "ALL"};
    for (int k = 0; k < 4; ++k) {
        // Even buttons copy and odd ones paste; the first pair is for a page and the second for
        // all. The colour follows the action, not the range.
        Button(a, 384, 32 + 16 * k, 32, 16, k % 2 ? Ramp::Orange : Ramp::Green);
        // The last letter needs no gap after it, hence the minus one: PASTE is 19 pixels wide and
        // starts (32 - 19) / 2 = 6 pixels in. The two text lines take rows 2 to 6 and 9 to 13,
        // clear of the outline and bevel.
        int w1 = int(std::strlen(top[k])) * 4 - 1, w2 = int(std::strlen(bottom[k])) * 4 - 1;
        Tiny(a, 384 + (32 - w1) / 2, 32 + 16 * k + 2, top[k], pal::kWhite);
        Tiny(a, 384 + (32 - w2) / 2, 32 + 16 * k + 9, bottom[k], Shade(Ramp::Gold, 7));
    }
    // Parameter minus and plus.
    Button(a, 0, 384, 16, 16, Ramp::Red);
    Button(a, 16, 384, 16, 16, Ramp::Green);
    // One loop draws both signs: an 8 x 2 bar on each button, plus a 2 x 8 upright on the second
    // that turns its minus into a plus.
    for (int i = 4; i < 12; ++i) {
        a.Set(i, 391, pal::kWhite);
        a.Set(i, 392, pal::kWhite);
        a.Set(16 + i, 391, pal::kWhite);
        a.Set(16 + i, 392, pal::kWhite);
        a.Set(16 + 7, 384 + i, pal::kWhite);
        a.Set(16 + 8, 384 + i, pal::kWhite);
    }
    return a;
}

Image MakeWindowPicture() {
    // Deep blue, lighter at the top edge and fading down, with a faint
    // diagonal weave: dark enough for white text in any window size.
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Image w(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            double v = y < 24 ? 4 - y / 12.0 : 2.0;
            // Ordered dithering: the fraction of v decides how many of the 16 matrix cells move up
            // a level. At y = 6, v is 3.5, and 8 exceeds only the thresholds 3 and 1 of that row,
            // so half its pixels get level 4 and half level 3. A fraction of zero raises none,
            // which leaves the area below row 24 even.
            int lv = int(v) + ((v - int(v)) * 16 > m[y & 3][x & 3] ? 1 : 0);
            // The first test picks diagonals six pixels apart, the second keeps only alternate 6 x
            // 6 cells. Diagonals therefore take turns between dashes of five pixels and single
            // dots: (1, 5) to (5, 1) are lit while (0, 6) and (6, 0) are not.
            bool weave = (x + y) % 6 == 0 && ((x / 6 + y / 6) % 2 == 0);
            w.At(x, y) = Shade(Ramp::Navy, weave ? lv + 1 : lv);
        }
    return w;
}

Image MakePalettePicture() {
    Image p(16, 24, pal::kKey);
    for (int k = 0; k < 16; ++k)
        for (int c = 0; c < 16; ++c) p.At(c, 8 + k) = uint8_t(16 * k + c);
    return p;
}

} // namespace assets
