// Items (51, two frames each, with 16 x 16 marks), the 27 shot pictures
// and the three sword frames.
#include <cmath>

#include "assets/art.h"
#include "assets/sprite.h"

namespace assets {

namespace {

using P = Paint;
P R(Ramp r, int l) { return P::R(r, l); }
P F(uint8_t i) { return P::F(i); }

// Draws a cut stone around x = 16. w is half the width, so a small gem runs from x = 7 to 25. With
// cy = 15 its flat top is at y = 7 and its point at y = 25.
void Gem(Sprite& s, Ramp r, double cy, bool big) {
    double w = big ? 12 : 9, h = big ? 12 : 10;
    s.Poly({{16 - w, cy - h * 0.3}, {16 - w * 0.5, cy - h * 0.8}, {16 + w * 0.5, cy - h * 0.8}, {16 + w, cy - h * 0.3}, {16, cy + h}}, R(r, 4));
    // The inner facets are lighter than the body, and the upper left one is the lightest, as if
    // lit from there.
    s.Poly({{16 - w * 0.5, cy - h * 0.3}, {16 + w * 0.5, cy - h * 0.3}, {16, cy + h * 0.8}}, R(r, 6));
    s.Poly({{16 - w * 0.5, cy - h * 0.8}, {16, cy - h * 0.3}, {16 - w, cy - h * 0.3}}, R(r, 7));
}

// Two round lobes and a triangle, all scaled by k around (16, cy). They share one ramp level so
// that they read as a single shape.
void Heart(Sprite& s, double cy, double k, Ramp r) {
    s.Ellipse(16 - 5 * k, cy - 3 * k, 6 * k, 6 * k, R(r, 5));
    s.Ellipse(16 + 5 * k, cy - 3 * k, 6 * k, 6 * k, R(r, 5));
    // The triangle's half width of 10.8 stays just inside the lobes' outer edge at 11, so its
    // corners do not stick out.
    s.Poly({{16 - 10.8 * k, cy - 1 * k}, {16 + 10.8 * k, cy - 1 * k}, {16, cy + 10 * k}}, R(r, 5));
    s.Ellipse(16 - 6 * k, cy - 5 * k, 2 * k, 1.5 * k, F(pal::kWhite));
}

// bob is added to every y, which moves the whole key as one piece.
void Key(Sprite& s, Ramp r, double bob) {
    s.Ellipse(10, 11 + bob, 6, 6, R(r, 5));
    s.Ellipse(10, 11 + bob, 2.5, 2.5, Paint::None());
    s.Rect(14, 9.5 + bob, 29, 13 + bob, R(r, 5));
    // The two teeth are one level darker than the shaft and differ in length, 5 and 7 units.
    s.Rect(22, 13 + bob, 25, 18 + bob, R(r, 4));
    s.Rect(26, 13 + bob, 29, 20 + bob, R(r, 4));
}

void Potion(Sprite& s, Ramp r, double bob) {
    s.Rect(13, 4 + bob, 19, 9 + bob, R(Ramp::Ice, 6));
    s.Rect(12, 2 + bob, 20, 5 + bob, R(Ramp::Wood, 4));
    s.Ellipse(16, 19 + bob, 10, 10, R(Ramp::Ice, 6));
    // The liquid is smaller than the glass and sits lower: its top is at 13.5 against 9 for the
    // glass, while the bottoms nearly meet, so the bottle looks partly filled.
    s.Ellipse(16, 21 + bob, 8.5, 7.5, R(r, 4));
    s.Ellipse(12, 15 + bob, 2, 3, F(pal::kWhite));
}

// A cross of two thin lines; r is the length of one arm, so the full width is 2 * r.
void Sparkle(Sprite& s, double x, double y, double r) {
    s.Line(x - r, y, x + r, y, 1, F(pal::kWhite));
    s.Line(x, y - r, x, y + r, 1, F(pal::kWhite));
}

// Draws item n for frame f, which is 0 or 1, in a space of 32 x 32 units with y growing downwards.
// Shapes are issued from back to front. Floating items add bob to their y values; standing ones
// keep still and change a detail instead. A number without its own case draws the surprise box,
// which is how item 51 gets its picture.
void DrawItem(Sprite& s, int n, int f) {
    // Minus one is up: the second frame sits a unit higher.
    double bob = f ? -1 : 0;
    switch (n) {
    case 1: Gem(s, Ramp::Red, 15 + bob, false); break;
    case 2: Gem(s, Ramp::Blue, 15 + bob, false); break;
    case 3: Gem(s, Ramp::Green, 15 + bob, false); break;
    case 4: Gem(s, Ramp::Gold, 15 + bob, false); break;
    case 5: Gem(s, Ramp::Purple, 15 + bob, false); break;
    case 6: Gem(s, Ramp::Ice, 15 + bob, true); break;
    case 7: Heart(s, 16 + bob, 0.8, Ramp::Red); break;
    case 8: Heart(s, 15 + bob, 1.15, Ramp::Red); break;
    case 9: Key(s, Ramp::Gold, bob); break;
    case 10: Key(s, Ramp::Stone, bob); break;
    case 11: Key(s, Ramp::Red, bob); break;
    case 12: Key(s, Ramp::Blue, bob); break;
    case 13:  // lever switch
        s.Rect(6, 22, 26, 30, R(Ramp::Stone, 3));
        // The lever tips from x = 9 to x = 23 while its foot stays put; the knob uses the same x
        // so that it stays on the end.
        s.Line(16, 24, f ? 23 : 9, 8, 2.5, R(Ramp::Stone, 6));
        s.Ellipse(f ? 23 : 9, 8, 3.5, 3.5, R(Ramp::Red, 5));
        break;
    case 14:  // push button
        s.Rect(4, 24, 28, 30, R(Ramp::Stone, 3));
        // Pressing moves the cap down by 2 units. Its lower edge stays at y = 25, one unit into
        // the base, so no gap opens.
        s.Ellipse(16, f ? 23 : 21, 9, 5, R(Ramp::Blue, 5));
        s.Rect(7, f ? 23 : 21, 25, 25, R(Ramp::Blue, 4));
        break;
    case 15:  // coin
        // Narrowing the half width from 9 to 5 suggests a coin turning about its upright axis.
        s.Ellipse(16, 16 + bob, f ? 5 : 9, 10, R(Ramp::Gold, 5));
        s.Rect(15, 11 + bob, 17.5, 21 + bob, R(Ramp::Gold, 3));
        break;
    case 16: {  // star
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, alternating between radius 13 and 5.5. Starting at
            // minus 90 degrees puts the first one straight up, at (16, 4) in frame 0; the sixth is
            // the notch at the bottom, at y = 22.5.
            double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 5.5 : 13;
            pts.push_back({16 + r * std::cos(a), 17 + bob + r * std::sin(a)});
        }
        s.Poly(pts, R(Ramp::Gold, 5));
        s.Rect(12, 14 + bob, 14, 18 + bob, F(pal::kOutline));
        s.Rect(18, 14 + bob, 20, 18 + bob, F(pal::kOutline));
        break;
    }
    case 17: Potion(s, Ramp::Red, bob); break;
    case 18: Potion(s, Ramp::Blue, bob); break;
    case 19: Potion(s, Ramp::Green, bob); break;
    case 20:  // clock
        s.Ellipse(16, 17, 12, 12, R(Ramp::Gold, 4));
        s.Ellipse(16, 17, 9.5, 9.5, F(pal::kEyeWhite));
        s.Line(16, 17, 16, 10, 1.5, F(pal::kOutline));
        // The red hand is the moving part: its tip goes from x = 11 to x = 21.
        s.Line(16, 17, f ? 21 : 11, f ? 19 : 19, 1.5, F(pal::kRed));
        s.Rect(13, 2, 19, 5, R(Ramp::Gold, 4));
        break;
    case 21:  // extra life: the hero's cap
        s.Ellipse(16, 18 + bob, 11, 10, F(pal::kSkin));
        // The dome and brim come after the face so that they cover its upper part.
        s.Ellipse(16, 12 + bob, 12, 7, R(Ramp::Red, 4));
        s.Rect(3, 14 + bob, 29, 17 + bob, R(Ramp::Red, 3));
        s.Ellipse(16, 10 + bob, 4, 3, F(pal::kWhite));
        s.Rect(11, 19 + bob, 13, 23 + bob, F(pal::kOutline));
        s.Rect(19, 19 + bob, 21, 23 + bob, F(pal::kOutline));
        break;
    case 22:  // boots
        s.Rect(9, 6 + bob, 18, 22 + bob, R(Ramp::Wood, 4));
        s.Ellipse(12, 24 + bob, 9, 5, R(Ramp::Wood, 4));
        s.Poly({{18, 8 + bob}, {27, 4 + bob}, {24, 12 + bob}}, F(pal::kWhite));
        break;
    case 23:  // wings
        // Runs for -1 and 1 to mirror one wing about x = 16: the tips are at x = 2 and x = 30. In
        // the second frame they rise from y = 12 to y = 8, a wing beat.
        for (int side = -1; side <= 1; side += 2) {
            double y0 = f ? 8 : 12;
            s.Poly({{16.0 + side * 2, 18}, {16.0 + side * 14, y0}, {16.0 + side * 12, 22}, {16.0 + side * 6, 26}}, R(Ramp::Ice, 6));
        }
        s.Ellipse(16, 19, 3, 4, R(Ramp::Gold, 5));
        break;
    case 24:  // shield
        s.Poly({{5, 5 + bob}, {27, 5 + bob}, {26, 18 + bob}, {16, 29 + bob}, {6, 18 + bob}}, R(Ramp::Blue, 4));
        s.Poly({{9, 9 + bob}, {23, 9 + bob}, {22, 17 + bob}, {16, 24 + bob}, {10, 17 + bob}}, R(Ramp::Stone, 6));
        s.Rect(15, 10 + bob, 17.5, 22 + bob, R(Ramp::Red, 5));
        break;
    case 25:  // sword
        s.Line(7, 25 + bob, 24, 8 + bob, 3.5, R(Ramp::Stone, 6));
        s.Line(6, 20 + bob, 12, 26 + bob, 2.5, R(Ramp::Gold, 5));
        s.Line(4, 28 + bob, 8, 24 + bob, 2.5, R(Ramp::Wood, 4));
        break;
    case 26:  // bomb
        s.Ellipse(15, 19, 10, 10, R(Ramp::Night, 4));
        s.Rect(13, 6, 19, 10, R(Ramp::Stone, 4));
        s.Line(17, 7, 22, 3, 1.2, R(Ramp::Wood, 4));
        // Just the spark at the end of the fuse changes, from orange to yellow.
        s.Ellipse(23, 2.5, 2.5, 2.5, f ? F(pal::kYellow) : F(pal::kOrange));
        s.Ellipse(11, 15, 3, 2, R(Ramp::Slate, 6));
        break;
    case 27:  // ring
        s.Ellipse(16, 20 + bob, 10, 8, R(Ramp::Gold, 5));
        s.Ellipse(16, 20 + bob, 6.5, 4.5, Paint::None());
        // Drawn after the inner ellipse because the gem's point, at y = 19, reaches below that
        // ellipse's top edge at 15.5.
        Gem(s, Ramp::Red, 9 + bob, false);
        break;
    case 28:  // crown
        s.Poly({{4, 26 + bob}, {28, 26 + bob}, {28, 9 + bob}, {22, 17 + bob}, {16, 6 + bob}, {10, 17 + bob}, {4, 9 + bob}}, R(Ramp::Gold, 5));
        // Jewels at x = 9, 16 and 23, with the middle one red.
        for (int i = 0; i < 3; ++i) s.Ellipse(9.0 + 7 * i, 22 + bob, 1.8, 1.8, i == 1 ? F(pal::kRed) : F(pal::kBlue));
        break;
    case 29:  // scroll
        s.Rect(7, 6, 25, 26, R(Ramp::Sand, 6));
        s.Ellipse(7, 16, 3, 10.5, R(Ramp::Sand, 4));
        s.Ellipse(25, 16, 3, 10.5, R(Ramp::Sand, 4));
        // Four lines of writing from y = 9 to y = 21. In the second frame the last one ends at x =
        // 16 instead of 21.
        for (int i = 0; i < 4; ++i) s.Rect(11, 9.0 + 4 * i, f && i == 3 ? 16 : 21, 10.0 + 4 * i, F(pal::kOutline));
        break;
    case 30:  // sign post
        s.Rect(14, 18, 18, 31, R(Ramp::Wood, 3));
        s.Rect(3, 4, 29, 19, R(Ramp::Wood, 5));
        for (int i = 0; i < 2; ++i) s.Rect(7, 8.0 + 5 * i, 25, 9.0 + 5 * i, R(Ramp::Wood, 2));
        if (f) s.Dot(26, 2, F(pal::kYellow));
        break;
    case 31:  // door
        s.Rect(5, 2, 27, 31, R(Ramp::Wood, 3));
        s.Ellipse(16, 8, 11, 7, R(Ramp::Wood, 3));
        s.Rect(8, 6, 24, 31, R(Ramp::Wood, 4));
        s.Ellipse(21, 19, 1.8, 1.8, R(Ramp::Gold, 6));
        if (f) Sparkle(s, 10, 10, 2);
        break;
    case 32:  // goal flag
        s.Rect(6, 2, 8.5, 31, R(Ramp::Stone, 6));
        // The free corner moves between y = 9 and y = 7; the edge at x = 8.5 stays on the pole's
        // right side.
        s.Poly({{8.5, 3}, {27, f ? 7 : 9}, {8.5, 15}}, R(Ramp::Red, 5));
        s.Rect(3, 28, 12, 31, R(Ramp::Stone, 3));
        break;
    case 33:  // apple
        s.Ellipse(16, 19 + bob, 10, 9.5, R(Ramp::Red, 4));
        s.Line(16, 10 + bob, 17, 5 + bob, 1.5, R(Ramp::Wood, 3));
        s.Ellipse(21, 7 + bob, 4, 2, R(Ramp::Green, 5));
        s.Ellipse(12, 15 + bob, 2, 3, F(pal::kWhite));
        break;
    case 34:  // cherries
        s.Line(10, 19 + bob, 17, 4 + bob, 1.3, R(Ramp::Green, 3));
        s.Line(22, 21 + bob, 17, 4 + bob, 1.3, R(Ramp::Green, 3));
        s.Ellipse(10, 22 + bob, 6, 6, R(Ramp::Red, 4));
        s.Ellipse(22, 24 + bob, 6, 6, R(Ramp::Red, 4));
        break;
    case 35:  // meat
        s.Line(22, 22, 29, 29, 3, F(pal::kEyeWhite));
        s.Ellipse(13, 13 + bob, 11, 9, R(Ramp::Brick, 4));
        s.Ellipse(10, 10 + bob, 3, 2, R(Ramp::Brick, 6));
        break;
    case 36:  // bell
        s.Poly({{7, 24}, {25, 24}, {22, 10}, {16, 5}, {10, 10}}, R(Ramp::Gold, 5));
        s.Rect(5, 23, 27, 26, R(Ramp::Gold, 4));
        // The clapper swings 2 units to either side of the bell's middle at x = 16.
        s.Ellipse(f ? 18 : 14, 27.5, 2.5, 2.5, R(Ramp::Wood, 3));
        break;
    case 37:  // torch
        s.Rect(14, 15, 18, 31, R(Ramp::Wood, 3));
        s.Rect(12, 13, 20, 16, R(Ramp::Stone, 4));
        // The flame's tip rises from y = 3 to y = 1 while its foot and yellow core stay in place.
        s.Poly({{16, f ? 1 : 3}, {22, 10}, {19, 14}, {13, 14}, {10, 10}}, R(Ramp::CLava, 4));
        s.Ellipse(16, 11, 2.5, 3, F(pal::kYellow));
        break;
    case 38:  // skull
        s.Ellipse(16, 14 + bob, 11, 10, R(Ramp::Stone, 6));
        s.Rect(10, 20 + bob, 22, 27 + bob, R(Ramp::Stone, 6));
        s.Ellipse(11.5, 14 + bob, 3, 3.5, F(pal::kOutline));
        s.Ellipse(20.5, 14 + bob, 3, 3.5, F(pal::kOutline));
        for (int i = 0; i < 3; ++i) s.Rect(12.0 + 3 * i, 23 + bob, 13.0 + 3 * i, 27 + bob, F(pal::kOutline));
        break;
    case 39:  // feather
        s.Poly({{6, 28}, {14, 14}, {24, 3}, {22, 14}, {12, 24}}, R(Ramp::Sky, 6));
        s.Line(5, 29, 22, 6, 1, R(Ramp::Sky, 2));
        break;
    case 40:  // magic orb
        s.Rect(9, 25, 23, 30, R(Ramp::Wood, 4));
        // Keeps its shape; one ramp level more in the second frame makes the orb pulse.
        s.Ellipse(16, 15, 11, 11, R(Ramp::CMagic, f ? 4 : 3));
        s.Ellipse(12, 10, 3, 2.5, F(pal::kWhite));
        break;
    case 41:  // chest
        s.Rect(3, 13, 29, 29, R(Ramp::Wood, 4));
        s.Ellipse(16, 13, 13, 7, R(Ramp::Wood, 5));
        s.Rect(3, 14, 29, 16, R(Ramp::Gold, 5));
        s.Rect(14, 12, 18.5, 20, R(Ramp::Gold, 6));
        if (f) Sparkle(s, 26, 5, 3);
        break;
    case 42:  // big mushroom
    case 43: {
        // Both mushrooms share the drawing, with the small one at 0.7 and in blue. The stem hangs
        // from y = 18 and its length scales, so it ends at 29 or 25.7. The spots shrink with k but
        // keep their positions.
        double k = n == 42 ? 1 : 0.7;
        s.Rect(16 - 5 * k, 18, 16 + 5 * k, 18 + 11 * k, F(pal::kSkinLight));
        s.Ellipse(16, 17 - 2 * k + bob, 13 * k, 9 * k, R(n == 42 ? Ramp::Red : Ramp::Blue, 4));
        s.Ellipse(11, 13 + bob, 2.5 * k, 2 * k, F(pal::kWhite));
        s.Ellipse(20, 12 + bob, 2.5 * k, 2 * k, F(pal::kWhite));
        break;
    }
    case 44:  // arrow sign
        s.Rect(14, 18, 18, 31, R(Ramp::Wood, 3));
        s.Poly({{3, 6}, {22, 6}, {22, 1}, {30, 12}, {22, 23}, {22, 18}, {3, 18}}, R(Ramp::Green, 5));
        break;
    case 45:  // warp portal
        s.Ellipse(16, 16, 13, 14, R(Ramp::CMagic, 1));
        s.Ellipse(16, 16, 10, 11, R(Ramp::CMagic, 3));
        // Levels rise from 1 to 5 towards the centre, and the second frame lifts the inner ellipse
        // to 6.
        s.Ellipse(16, 16, 6, 7, R(Ramp::CMagic, f ? 6 : 5));
        s.Ellipse(16, 16, 2.5, 3, F(pal::kWhite));
        break;
    case 46:  // bag of gold
        s.Ellipse(16, 21 + bob, 11, 9, R(Ramp::Sand, 4));
        s.Poly({{11, 12 + bob}, {21, 12 + bob}, {24, 5 + bob}, {8, 5 + bob}}, R(Ramp::Sand, 4));
        s.Rect(11, 11 + bob, 21, 13 + bob, R(Ramp::Wood, 3));
        s.Ellipse(16, 22 + bob, 4, 4, R(Ramp::Gold, 6));
        break;
    case 47:  // book
        s.Rect(5, 6, 26, 28, R(Ramp::Navy, 4));
        // The pages reach x = 27 and y = 27 while the front cover, drawn next, ends at 24 and 26,
        // so a strip of paper shows on the right and below.
        s.Rect(8, 8, 27, 27, F(pal::kEyeWhite));
        s.Rect(5, 6, 24, 26, R(Ramp::Blue, 4));
        s.Ellipse(15, 15, 4, 4, R(Ramp::Gold, f ? 7 : 5));
        break;
    case 48:  // hourglass
        s.Rect(6, 3, 26, 6, R(Ramp::Wood, 4));
        s.Rect(6, 27, 26, 30, R(Ramp::Wood, 4));
        s.Poly({{9, 6}, {23, 6}, {17, 16.5}, {23, 27}, {9, 27}, {15, 16.5}}, R(Ramp::Ice, 6));
        // The upper sand sinks from y = 7 to y = 9 while the peak of the lower pile grows from 22
        // to 19.
        s.Poly({{11, f ? 9 : 7}, {21, f ? 9 : 7}, {16, 15}}, R(Ramp::Sand, 5));
        s.Poly({{11, 26}, {21, 26}, {16, f ? 19 : 22}}, R(Ramp::Sand, 5));
        break;
    case 49:  // candy
        s.Poly({{3, 10}, {9, 16}, {3, 22}}, R(Ramp::Pink, 5));
        s.Poly({{29, 10}, {23, 16}, {29, 22}}, R(Ramp::Pink, 5));
        s.Ellipse(16, 16 + bob, 8, 7, R(Ramp::Pink, 5));
        s.Line(11, 12 + bob, 20, 21 + bob, 2, F(pal::kWhite));
        break;
    case 50:  // lightning
        // The outline is the same in both frames; the flash comes from switching ramps.
        s.Poly({{19, 1}, {8, 18}, {15, 18}, {11, 31}, {25, 12}, {17, 12}, {22, 1}}, f ? R(Ramp::CSpark, 3) : R(Ramp::Gold, 6));
        break;
    default:  // surprise box
        s.Rect(4, 4, 28, 28, R(Ramp::Purple, 4));
        s.Rect(14, 4, 18, 28, R(Ramp::Gold, 5));
        s.Rect(4, 14, 28, 18, R(Ramp::Gold, 5));
        if (f) Sparkle(s, 26, 5, 3);
        break;
    }
    // Gems and hearts, items 1 to 8, get an extra glint in the second frame. Its position is fixed
    // and does not follow bob.
    if (f && n <= 8) Sparkle(s, 24, 7, 2.5);
}

// The same 32-unit drawing serves both sizes: scale 1.0 gives 32 x 32 pixels and 0.5 gives 16 x
// 16. The size is truncated, so 32 * scale should be a whole number.
Image ItemPicture(int n, int f, double scale) {
    int sz = int(32 * scale);
    Sprite s(sz, sz, scale);
    DrawItem(s, n, f);
    return s.Render();
}

// ---- shots: 16 x 16 design (scale 0.5 of the 32-unit space), facing left ----

void DrawShot(Sprite& s, int p, int f) {
    // Amount of movement for the second frame. Shapes add, subtract or multiply it, so frame 0 is
    // the plain design.
    double wob = f ? 1 : 0;
    switch (p) {
    case 0: s.Ellipse(16, 16, 7, 7, R(Ramp::Gold, 5)); s.Ellipse(13, 13, 2.5, 2.5, F(pal::kWhite)); break;
    case 1: s.Ellipse(16, 16, 11, 11, R(Ramp::Red, 4)); s.Ellipse(12, 12, 4, 4, F(pal::kWhite)); break;
    case 2:
    case 5:
    case 8:
    case 14: {  // fire family
        // Shot 5 is the same flame with a half height of 11.7 instead of 9; its length does not
        // change.
        double k = p == 5 ? 1.3 : 1;
        // The point at x = 4 leads. The two tail ends at x = 30 close from y = 12 and 20 to y = 14
        // and 18 in the second frame.
        s.Poly({{4, 16}, {18, 16 - 9 * k}, {30, 12 + wob * 2}, {24, 16}, {30, 20 - wob * 2}, {18, 16 + 9 * k}}, R(Ramp::CLava, 2));
        s.Ellipse(11, 16, 7 * k, 6 * k, R(Ramp::CLava, 4));
        s.Ellipse(10, 16, 3.5, 3, F(pal::kYellow));
        if (p == 8) s.Line(14, 16, 31, 16, 2, R(Ramp::Wood, 4));
        // The stone ball goes over the flame's head, with a small glowing spot on top of it.
        if (p == 14) s.Ellipse(10, 16, 8, 8, R(Ramp::Stone, 3)), s.Ellipse(8, 14, 3, 3, R(Ramp::CLava, 4));
        break;
    }
    case 3:
    case 15: {  // light orb and ring
        // The outer radius shrinks from 12 to 11 in the second frame. Shot 15 passes None for the
        // middle, while shot 3 fills it and adds a white core.
        s.Ellipse(16, 16, 12 - wob, 12 - wob, R(Ramp::CSpark, 2));
        s.Ellipse(16, 16, 8, 8, p == 15 ? Paint::None() : R(Ramp::CSpark, 4));
        if (p == 3) s.Ellipse(16, 16, 4, 4, F(pal::kWhite));
        break;
    }
    case 6: case 9: case 21: {  // star, laser, ice shard
        if (p == 6) {
            std::vector<std::pair<double, double>> pts;
            for (int i = 0; i < 10; ++i) {
                // Like the star item, but turned by 0.3 radians, about 17 degrees, in the second
                // frame so that it seems to spin.
                double a = -M_PI / 2 + i * M_PI / 5 + f * 0.3, r = i % 2 ? 5 : 13;
                pts.push_back({16 + r * std::cos(a), 16 + r * std::sin(a)});
            }
            s.Poly(pts, R(Ramp::Gold, 6));
        } else if (p == 9) {
            // Spans the full 32 units, leaving no gap at either end.
            s.Rect(0, 12, 32, 20, R(Ramp::CEnergy, 3));
            s.Rect(0, 14.5, 32, 17.5, F(pal::kWhite));
        } else {
            s.Poly({{2, 16}, {16, 9}, {30, 16}, {16, 23}}, R(Ramp::Ice, 6));
            s.Line(6, 16, 26, 16, 1.5, F(pal::kWhite));
        }
        break;
    }
    case 4: case 7: case 10: case 12: case 13: {  // wind family
        if (p == 4) {
            s.Poly({{4, 6}, {20, 10}, {28, 22}, {18, 15}, {6, 14}}, R(Ramp::Teal, 6));
            s.Poly({{4, 18 + wob}, {16, 20}, {22, 28}, {14, 24}, {4, 24}}, R(Ramp::Teal, 5));
        } else if (p == 7) {
            // A funnel of four ellipses with half widths 12, 9.5, 7 and 4.5 from top to bottom,
            // each a level darker than the one above. In the second frame they shift by 2 units,
            // alternately left and right.
            for (int i = 0; i < 4; ++i) s.Ellipse(16 + (i % 2 ? wob * 2 : -wob * 2), 6.0 + 6 * i, 12.0 - 2.5 * i, 3, R(Ramp::Stone, 6 - i));
        } else if (p == 10) {
            s.Ellipse(16, 16, 11, 6, R(Ramp::Green, 5));
            s.Line(5, 16, 28, 16, 1.3, R(Ramp::Forest, 3));
        } else if (p == 12) {
            s.Ellipse(16, 16, 10, 10, R(Ramp::Ice, 6));
            s.Ellipse(16, 16, 8, 8, R(Ramp::Sky, 5));
            s.Ellipse(12, 12, 3, 3, F(pal::kWhite));
        } else {
            s.Poly({{3, 20}, {14, 10}, {30, 6}, {22, 16}, {8, 24}}, F(pal::kWhite));
            s.Line(3, 24, 26, 9, 1, R(Ramp::Stone, 4));
        }
        break;
    }
    case 11:  // thunder
        s.Poly({{20, 0}, {6, 17}, {14, 17}, {10, 32}, {26, 12}, {17, 12}, {24, 0}}, R(Ramp::CSpark, f ? 4 : 3));
        break;
    case 16: case 17: case 18: case 19: {  // darkness family
        if (p == 16) {
            s.Ellipse(16, 16, 11, 11, R(Ramp::CMagic, 1));
            s.Ellipse(16, 16, 6, 6, R(Ramp::Night, 2));
        } else if (p == 17) {
            s.Ellipse(16, 14, 10, 9, R(Ramp::Purple, 2));
            s.Rect(9, 18, 23, 26, R(Ramp::Purple, 2));
            s.Ellipse(12, 13, 2.5, 3, F(pal::kRed));
            s.Ellipse(20, 13, 2.5, 3, F(pal::kRed));
        } else if (p == 18) {
            bool up = f == 0;
            // The wing tips are at y = 4 in frame 0 and at y = 24 in frame 1; the body between
            // them does not move.
            s.Poly({{16, 16}, {2, up ? 4 : 24}, {6, 16}}, R(Ramp::Purple, 3));
            s.Poly({{16, 16}, {30, up ? 4 : 24}, {26, 16}}, R(Ramp::Purple, 3));
            s.Ellipse(16, 16, 5, 5, R(Ramp::Night, 3));
            s.Dot(14, 15, F(pal::kRed));
        } else {
            s.Poly({{2, 16}, {16, 2 + wob}, {30, 16}, {16, 30 - wob}}, R(Ramp::CMagic, 2));
            s.Ellipse(16, 16, 4, 4, R(Ramp::CMagic, 5));
        }
        break;
    }
    case 20:  // arrow
        s.Line(6, 16, 30, 16, 2, R(Ramp::Wood, 4));
        s.Poly({{0, 16}, {9, 10}, {9, 22}}, R(Ramp::Stone, 6));
        s.Poly({{24, 16}, {31, 10}, {31, 14}}, R(Ramp::Red, 5));
        s.Poly({{24, 16}, {31, 22}, {31, 18}}, R(Ramp::Red, 5));
        break;
    case 22: s.Ellipse(16, 16, 12, 11, R(Ramp::Stone, 4)); s.Ellipse(12, 12, 3, 2, R(Ramp::Stone, 6)); s.Line(14, 19, 20, 14 + wob, 1, R(Ramp::Stone, 2)); break;
    // The shaft's ends go from y = 10 and 22 to y = 14 and 18, so the bone flattens. The knobs
    // repeat the same expressions to stay attached.
    case 23: s.Line(6, 10 + wob * 4, 26, 22 - wob * 4, 4, F(pal::kEyeWhite)); s.Ellipse(6, 10 + wob * 4, 4, 4, F(pal::kEyeWhite)); s.Ellipse(26, 22 - wob * 4, 4, 4, F(pal::kEyeWhite)); break;
    case 24:
        for (int i = 0; i < 8; ++i) {
            // Eight spikes 45 degrees apart. The turn of 0.4 radians, about 23 degrees, is roughly
            // half that gap, so the second frame puts the spikes between the old ones.
            double a = i * M_PI / 4 + f * 0.4;
            s.Line(16, 16, 16 + 14 * std::cos(a), 16 + 14 * std::sin(a), 2, R(Ramp::Stone, 6));
        }
        s.Ellipse(16, 16, 8, 8, R(Ramp::Slate, 3));
        break;
    case 25: s.Ellipse(16, 18, 10, 10, R(Ramp::Night, 4)); s.Line(18, 8, 22, 3, 1.5, R(Ramp::Wood, 4)); s.Ellipse(23, 2.5, 3, 3, f ? F(pal::kYellow) : F(pal::kOrange)); break;
    default:  // a faint shimmer
        // Shot 26 has no case of its own and ends up here, as would any unknown number.
        for (int i = 0; i < 3; ++i) s.Ellipse(8.0 + 8 * i, 16 + (i % 2 ? wob * 2 : -wob * 2), 3, 3, R(Ramp::Ice, 7));
        break;
    }
}

// The 0.5 scale lets shots use the same 32-unit coordinates as items on a 16 x 16 picture.
Image ShotPicture(int p, int f) {
    Sprite s(16, 16, 0.5);
    DrawShot(s, p, f);
    return s.Render();
}

Image SwordFrame(int f) {
    // 32 x 24, blade in front (left) of the owner, sweeping down.
    Sprite s(32, 24, 1.0);
    // Frames 0, 1 and 2 give -50, 0 and 50 degrees.
    double a = (-50 + 50 * f) * M_PI / 180;  // up-left, left, down-left
    double hx = 29, hy = 12;
    // Cosine is subtracted because the blade points left, and a positive angle adds to y, which is
    // down. In frame 1 it runs from (29, 12) to (3, 12).
    double tx = hx - 26 * std::cos(a), ty = hy + 26 * std::sin(a);
    // Frames 1 and 2 have a streak above the blade, on the side it came from; frame 0 starts the
    // swing and has none. It is drawn first so that the blade lies over it.
    if (f == 1) s.Poly({{2, 4}, {10, 1}, {26, 4}, {8, 8}}, R(Ramp::Ice, 7));  // swish
    if (f == 2) s.Poly({{3, 13}, {10, 22}, {20, 20}, {8, 14}}, R(Ramp::Ice, 7));
    s.Line(hx, hy, tx, ty, 3.5, R(Ramp::Stone, 6));
    // The highlight covers 4 to 23 of the blade's 26 units and stops short of both ends.
    s.Line(hx - 4 * std::cos(a), hy + 4 * std::sin(a), hx - 23 * std::cos(a), hy + 23 * std::sin(a), 1, F(pal::kWhite));
    double gx = hx - 3 * std::cos(a), gy = hy + 3 * std::sin(a);
    // The guard crosses the blade at a right angle, 3 units from the hand: swapping sine and
    // cosine gives that direction. In frame 1 it runs from (26, 8) to (26, 16).
    s.Line(gx - 4 * std::sin(a), gy - 4 * std::cos(a), gx + 4 * std::sin(a), gy + 4 * std::cos(a), 2.5, R(Ramp::Gold, 5));
    // The grip uses the opposite signs and so extends away from the blade.
    s.Line(hx, hy, hx + 3 * std::cos(a), hy - 3 * std::sin(a), 2.5, R(Ramp::Wood, 4));
    return s.Render();
}

} // namespace

Image MakeItemSheet() {
    // The left 256 columns hold the large pictures and the right 128 the small marks; 13 rows of
    // 32 make the height of 416.
    Image sh(384, 416, pal::kKey);
    for (int n = 1; n <= 51; ++n) {
        // Fills column by column, 13 to a column, and leaves slot 0 empty because n starts at 1.
        // Item 15 is column 1, row 2: its large frames are at (64, 64) and (96, 64), its marks at
        // (288, 32) and (304, 32).
        int c = n / 13, r = n % 13;
        for (int f = 0; f < 2; ++f) {
            sh.Blit(ItemPicture(n, f, 1.0), 64 * c + 32 * f, 32 * r);
            // The mark is drawn again at half scale, not shrunk from the large picture.
            sh.Blit(ItemPicture(n, f, 0.5), 256 + 32 * c + 16 * f, 16 * r);
        }
    }
    return sh;
}

Image MakeShotSheet() {
    // Two 24-pixel rows of sword frames come first, then one 16-pixel row for each shot. The 27
    // here has to agree with the loop below, or the last rows would be clipped.
    Image sh(96, 48 + 16 * 27, pal::kKey);
    for (int f = 0; f < 3; ++f) {
        Image left = SwordFrame(f);
        sh.Blit(left, 32 * f, 0);
        // The right-facing row is a mirror image, so the drawing code handles just one direction.
        sh.Blit(left.Mirrored(), 32 * f, 24);
    }
    for (int p = 0; p < 27; ++p)
        for (int f = 0; f < 2; ++f) {
            Image img = ShotPicture(p, f);
            sh.Blit(img, 16 * f, 48 + 16 * p);
            // Left-facing frames take x = 0 and 16, right-facing ones 32 and 48. Shot 3 is the row
            // at y = 96.
            sh.Blit(img.Mirrored(), 32 + 16 * f, 48 + 16 * p);
        }
    return sh;
}

} // namespace assets
