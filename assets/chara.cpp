// The 51 characters: the hero (1) and 50 creatures and objects, each facing
// left, in four poses (stand, step, wind-up, act), with golden
// (invulnerable) and stone (solid) variants and 16 x 16 map marks.
#include <cmath>
#include <tuple>

#include "assets/art.h"
#include "assets/sprite.h"

namespace assets {

namespace {

using P = Paint;
// Draws every character from simple shapes in a cell of 32 x 32 units, with y growing downwards,
// and packs the results into sheets. MakeCharacterSheets asks Picture for each cell; Picture lets
// Draw choose an archetype function through kDefs, then Recolour swaps the paints for the variant,
// and Render makes the pixels. Recolour has to come before Render because it works on ramps and
// levels, not on finished colours. Within an archetype, later shapes cover earlier ones, so far
// parts come first. The archetypes keep no state: the pose f (0 stand, 1 step, 2 wind-up, 3 act)
// and the Look decide the drawing.
P R(Ramp r, int l) { return P::R(r, l); }
P F(uint8_t i) { return P::F(i); }

// Colours and sub-type of one character. The archetypes use a for the main body, while b and c are
// accents whose place differs: trousers and headgear in Humanoid, wing and spines on the dragon.
struct Look {
    Ramp a, b, c;
    // The numbers start again at 0 in each archetype, so 1 is a dog in Quadruped but a shark in
    // Fish. Several archetypes end in a default branch, which also takes any kind they do not
    // list.
    int kind;  // archetype detail
};

// Eye looking left at (x, y); big eyes get a white.
void Eye(Sprite& s, double x, double y, bool big = true, uint8_t pupil = pal::kOutline) {
    if (big) {
        // The pupil is painted after the white and shares its left and bottom edges, which turns
        // the gaze left. At (10, 20) the white spans x 9 to 11.5 and y 18.5 to 21.5, the pupil x 9
        // to 10.5 and y 19.5 to 21.5.
        s.Rect(x - 1, y - 1.5, x + 1.5, y + 1.5, F(pal::kEyeWhite));
        s.Rect(x - 1, y - 0.5, x + 0.5, y + 1.5, F(pupil));
    } else {
        s.Rect(x - 0.5, y - 1, x + 0.5, y + 1, F(pupil));
    }
}

// ---- archetypes ----

enum Head { kCap, kHelmet, kWizard, kGoblin, kSkull, kHood, kRobot, kCrown, kTiara };

// Builds a two-legged figure from back to front: legs, back arm, body, head, then front arm and
// weapon. The head value also decides skin and clothing, not just the hat. A weapon number outside
// 1 to 4 leaves the hand empty.
void Humanoid(Sprite& s, const Look& L, int f, Head head, int weapon) {
    // The step pose lifts the upper body by one unit; legs and boots ignore bob, so the feet stay
    // on the ground.
    double bob = (f == 1) ? -1 : 0;
    // Negative x is forward, as characters face left: the figure rears back by 1 in the wind-up
    // and lunges 1.5 forward in the act pose.
    double lean = (f == 3) ? -1.5 : (f == 2 ? 1 : 0);
    // Heads not named here get human skin. The same paint is used for the hand, the goblin's ear
    // and the robot's square head, so these always match the face.
    P skin = head == kGoblin ? R(Ramp::Green, 4) : head == kSkull ? R(Ramp::Stone, 6) : head == kRobot ? R(Ramp::Slate, 5) : F(pal::kSkin);
    P cloth = R(L.a, 4), pants = R(L.b, 3), boots = R(Ramp::Wood, 2);
    // These three heads wear a long robe in place of trousers and belt, so the b ramp does not
    // show on them.
    bool robe = head == kWizard || head == kCrown || head == kTiara;
    // legs
    double stride = f == 1 ? 2.5 : 0;
    if (robe) {
        // Only the top edge leans; the hem stays at x 6 to 26, so the robe slants over boots that
        // do not move.
        s.Poly({{9 + lean, 17}, {23 + lean, 17}, {26, 30}, {6, 30}}, cloth);
        s.Rect(8, 29, 14, 31, boots);
        s.Rect(18, 29, 24, 31, boots);
    } else {
        // The legs part by the same amount each way: with a stride of 2.5 the front one moves from
        // x 11 to 8.5 and the back one from 17 to 19.5.
        s.Rect(11 - stride, 23, 15 - stride, 29, pants);
        s.Rect(17 + stride, 23, 21 + stride, 29, pants);
        s.Rect(10 - stride, 28.5, 15.5 - stride, 31, boots);
        s.Rect(16.5 + stride, 28.5, 22 + stride, 31, boots);
    }
    // back arm
    s.Line(20 + lean, 17 + bob, 22, 23 + bob, 3, R(L.a, 2));
    // body
    s.Ellipse(16 + lean, 19.5 + bob, 6.5, 5.5, cloth);
    if (!robe) s.Rect(10 + lean, 22 + bob, 22 + lean, 23.5 + bob, R(Ramp::Wood, 3));  // belt
    // The breastplate is smaller than the body ellipse, so a rim of cloth stays visible around it.
    if (head == kHelmet) s.Ellipse(16 + lean, 19.5 + bob, 4.5, 4, R(Ramp::Stone, 5));
    // head
    double hx = 15 + lean, hy = 10 + bob;
    // The round head lies under every kind of headgear. Hats and faces are placed relative to hx
    // and hy, so they follow the lean and bob; in the act pose hx is 13.5.
    s.Ellipse(hx, hy, 6.5, 6, skin);
    switch (head) {
    case kCap:
        s.Ellipse(hx + 0.5, hy - 3, 6.5, 3.8, R(L.c, 4));
        s.Rect(hx - 9, hy - 2.5, hx - 2, hy - 0.5, R(L.c, 3));  // brim to the front
        s.Rect(hx + 2, hy - 1, hx + 6.5, hy + 3, F(pal::kHair));
        break;
    case kHelmet:
        s.Ellipse(hx, hy - 1, 7, 6.5, R(Ramp::Stone, 5));
        s.Rect(hx - 6, hy - 0.5, hx + 1, hy + 1.5, F(pal::kOutline));  // visor slit
        s.Poly({{hx + 1, hy - 7}, {hx + 4, hy - 12}, {hx + 6, hy - 6}}, R(L.c, 4));
        break;
    case kWizard:
        s.Poly({{hx - 9, hy - 2}, {hx + 8, hy - 2}, {hx + 4, hy - 15}}, R(L.c, 3));
        s.Rect(hx - 9, hy - 3, hx + 8, hy - 1, R(L.c, 2));
        s.Poly({{hx - 4, hy + 2}, {hx + 2, hy + 2}, {hx - 1, hy + 9}}, F(pal::kWhite));  // beard
        break;
    case kGoblin:
        s.Poly({{hx + 4, hy - 2}, {hx + 11, hy - 5}, {hx + 5, hy + 2}}, skin);  // ear
        s.Rect(hx - 3, hy - 6.5, hx + 5, hy - 4, R(Ramp::Wood, 2));
        break;
    case kSkull:
        s.Rect(hx - 5, hy + 3, hx + 1, hy + 5, F(pal::kOutline));
        break;
    case kHood:
        // The hood covers the whole head first, then a strip of skin is painted back on top to
        // leave a gap for the eyes.
        s.Ellipse(hx, hy - 0.5, 7, 6.5, R(L.c, 2));
        s.Rect(hx - 6.5, hy - 1.5, hx + 1, hy + 2, skin);
        // On odd poses the loose end hangs one unit lower relative to the head, which makes it
        // flutter.
        s.Line(hx + 4, hy - 3, hx + 10, hy - 1 + (f % 2), 1.5, R(Ramp::Red, 5));  // headband tail
        break;
    case kRobot:
        // The box hides nearly all of the round head under it; the cyan panel takes the place of
        // eyes.
        s.Rect(hx - 6, hy - 5, hx + 6, hy + 5, skin);
        s.Rect(hx - 7, hy - 1.5, hx - 2, hy + 1.5, F(pal::kCyan));
        s.Line(hx + 1, hy - 5, hx + 2, hy - 10, 1, R(Ramp::Stone, 4));
        s.Ellipse(hx + 2, hy - 10, 1.5, 1.5, R(Ramp::Red, 5));
        break;
    case kCrown:
    case kTiara:
        // King and princess share this case and differ in the hair: white down to hy + 3 for the
        // crown, gold down to hy + 9 for the tiara.
        s.Rect(hx + 1, hy - 3, hx + 7, hy + (head == kTiara ? 9 : 3), head == kTiara ? R(Ramp::Gold, 5) : F(pal::kWhite));
        // After the two base corners the outline zigzags between hy - 10 and hy - 7, giving three
        // points with two notches.
        s.Poly({{hx - 5, hy - 4}, {hx + 5, hy - 4}, {hx + 5, hy - 10}, {hx + 2.5, hy - 7}, {hx, hy - 10}, {hx - 2.5, hy - 7}, {hx - 5, hy - 10}}, R(Ramp::Gold, 5));
        break;
    }
    // The helmet has its visor slit and the robot its panel, so neither gets an ordinary eye.
    if (head != kHelmet && head != kRobot) {
        Eye(s, hx - 3, hy + (head == kSkull ? 0 : 0.5), head != kSkull, head == kSkull ? pal::kRed : pal::kOutline);
        if (head == kSkull) s.Rect(hx - 4, hy - 1, hx - 1.5, hy + 1.5, F(pal::kOutline));
    }
    // front arm and weapon
    double ax = f == 3 ? 6 : (f == 2 ? 13 : 10), ay = f == 3 ? 18 : 23;
    // The arm joins a leaning shoulder to a hand with a fixed x for each pose: 10 at rest, 13
    // drawn back, 6 thrust forward. Weapons are placed relative to that hand, so they swing along
    // without poses of their own.
    s.Line(13 + lean, 17 + bob, ax, ay + bob, 3, R(L.a, 5));
    s.Ellipse(ax, ay + bob, 1.8, 1.8, skin);
    // The staff stands upright through the hand with its orb 10 units above it: at rest the hand
    // is at y 23 and the orb at 13. The orb changes to the spark ramp in the act pose.
    if (weapon == 1) {  // staff
        s.Line(ax, ay + bob - 9, ax, ay + bob + 6, 1.6, R(Ramp::Wood, 4));
        s.Ellipse(ax, ay + bob - 10, 2.2, 2.2, f == 3 ? R(Ramp::CSpark, 4) : R(Ramp::Teal, 5));
    } else if (weapon == 2) {  // club or axe
        s.Line(ax, ay + bob, ax - 3, ay + bob - 8, 2, R(Ramp::Wood, 4));
        s.Ellipse(ax - 3.5, ay + bob - 9, 2.5, 3, R(Ramp::Wood, 3));
    } else if (weapon == 3) {  // shield
        // Centred just in front of the hand and drawn last, so the shield hides the fist and part
        // of the arm.
        s.Ellipse(ax - 1, ay + bob - 2, 3.5, 4.5, R(L.c, 4));
        s.Dot(ax - 1.5, ay + bob - 2.5, R(Ramp::Gold, 6));
    } else if (weapon == 4) {  // spear
        s.Line(ax + 4, ay + bob + 4, ax - 6, ay + bob - 4, 1.3, R(Ramp::Wood, 4));
        s.Poly({{ax - 6, ay + bob - 6}, {ax - 9, ay + bob - 5}, {ax - 5, ay + bob - 3}}, R(Ramp::Stone, 6));
    }
}

// A dome that squashes and stretches: wide and low when stepping (13 x 7 radii), narrow and tall
// when acting (10 x 10). The wind-up has the same shape as standing.
void Slime(Sprite& s, const Look& L, int f) {
    double ry = f == 1 ? 7 : f == 3 ? 10 : 8.5, rx = f == 1 ? 13 : f == 3 ? 10 : 12;
    // Derives the centre from the height so that the base stays at y 31: a radius of 7 puts it at
    // 24, a radius of 10 at 21. A fixed centre would make the slime float or sink as it changes
    // shape.
    double cy = 31 - ry;
    s.Ellipse(16, cy, rx, ry, R(L.a, 4));
    // Fills the lower half out to full width, turning the ellipse into a dome with a flat base.
    s.Rect(16 - rx, cy, 16 + rx, 31, R(L.a, 4));
    s.Ellipse(12, cy - ry * 0.45, 2.5, 1.6, R(L.a, 7));  // shine
    Eye(s, 10, cy, true);
    Eye(s, 16, cy, true);
    if (f == 3) s.Ellipse(12, cy + 4, 3, 2, F(pal::kOutline));
    if (L.kind == 1) {  // frog: eyes on top, legs
        s.Ellipse(10, cy - ry + 1, 3, 3, R(L.a, 5));
        s.Ellipse(17, cy - ry + 1, 3, 3, R(L.a, 5));
        Eye(s, 10, cy - ry + 1);
        Eye(s, 17, cy - ry + 1);
        s.Rect(4, 29, 10, 31, R(L.a, 3));
        s.Rect(22, 29, 28, 31, R(L.a, 3));
        s.Rect(8, cy + 3, 16, cy + 4.5, R(Ramp::Pink, 4));
    }
}

void Bat(Sprite& s, const Look& L, int f) {
    double cy = 15 + (f == 1 ? 1 : 0);
    // Wings are up on even poses and down on odd ones, so stand and step alternate as a flap and
    // the act pose strikes with a downbeat.
    bool up = f == 0 || f == 2;
    P wing = R(L.b, 3);
    if (up) {
        // The two wings mirror each other about x 16: a corner at x on one side sits at 32 - x on
        // the other, such as 2 and 30. Change them in pairs to keep the bat even.
        s.Poly({{13, cy}, {2, cy - 10}, {3, cy - 3}, {0, cy + 2}, {6, cy}, {8, cy + 4}}, wing);
        s.Poly({{19, cy}, {30, cy - 10}, {29, cy - 3}, {32, cy + 2}, {26, cy}, {24, cy + 4}}, wing);
    } else {
        s.Poly({{13, cy}, {1, cy + 3}, {4, cy + 6}, {3, cy + 11}, {8, cy + 7}, {11, cy + 9}}, wing);
        s.Poly({{19, cy}, {31, cy + 3}, {28, cy + 6}, {29, cy + 11}, {24, cy + 7}, {21, cy + 9}}, wing);
    }
    // The body comes after the wings to hide their roots, which reach in to x 13 and 19.
    s.Ellipse(16, cy + 1, 5.5, 6, R(L.a, 4));
    s.Poly({{12, cy - 4}, {13, cy - 10}, {15, cy - 5}}, R(L.a, 4));
    s.Poly({{17, cy - 5}, {19, cy - 10}, {20, cy - 4}}, R(L.a, 4));
    Eye(s, 13.5, cy, false, pal::kRed);
    Eye(s, 17, cy, false, pal::kRed);
    if (f == 3) s.Rect(13, cy + 3, 17, cy + 5, F(pal::kWhite));
}

void Ghost(Sprite& s, const Look& L, int f) {
    double bob = (f == 1 || f == 3) ? -1.5 : 0;
    P body = R(L.a, 5);
    // Dome, box and a row of four small ellipses merge into one shape because they share a paint;
    // the ellipses give the lower edge its scallops.
    s.Ellipse(16, 13 + bob, 10, 10, body);
    s.Rect(6, 13 + bob, 26, 26 + bob, body);
    for (int i = 0; i < 4; ++i) {
        // The scallops sit at x 8.5, 13.5, 18.5 and 23.5, and move one unit right on odd poses so
        // that the hem ripples.
        double x = 8.5 + 5 * i + (f % 2);
        s.Ellipse(x, 26 + bob, 2.6, 3, body);
    }
    // The arm hangs towards (3, 20) normally; in the act pose it reaches further out and up, to
    // (1, 13) before the bob.
    s.Line(8, 17 + bob, f == 3 ? 1 : 3, f == 3 ? 13 + bob : 20 + bob, 3, body);
    Eye(s, 11, 12 + bob, false, L.kind ? pal::kRed : pal::kOutline);
    Eye(s, 16, 12 + bob, false, L.kind ? pal::kRed : pal::kOutline);
    s.Ellipse(13, 18 + bob, 2, f >= 2 ? 2.5 : 1.2, F(pal::kOutline));
}

// One four-legged body serves five animals; kind changes the tail, the head details, the eye and,
// for the dragon, a wing and spines.
void Quadruped(Sprite& s, const Look& L, int f) {
    // kind: 0 cat, 1 dog, 2 boar, 3 wolf, 4 dragon
    double bob = f == 1 ? -1 : 0, lunge = f == 3 ? -2 : f == 2 ? 1 : 0;
    P fur = R(L.a, 4), dark = R(L.a, 2);
    double st = f == 1 ? 2 : 0;
    // The dark legs are the far pair and are drawn first, the fur-coloured ones the near pair.
    // When stepping, st moves the two legs of a pair in opposite directions. Lunge is added to the
    // front legs but not the hind ones, so the animal stretches forward from planted hind feet.
    s.Rect(8 - st + lunge, 23, 11 - st + lunge, 31, dark);
    s.Rect(21 + st, 23, 24 + st, 31, dark);
    s.Rect(11 + st + lunge, 23, 14 + st + lunge, 31, fur);
    s.Rect(24 - st, 23, 27 - st, 31, fur);
    // Drawn before the body, which then covers the wing's root. The tip drops by 4 on odd poses
    // for the beat.
    if (L.kind == 4) s.Poly({{16, 16 + bob}, {22, 4 + bob + (f % 2) * 4}, {28, 14 + bob}}, R(L.b, 4));  // wing
    s.Ellipse(18 + lunge, 20 + bob, 10, 6.5, fur);
    // tail
    if (L.kind == 0) s.Line(27, 19 + bob, 31, 10 + bob + (f % 2) * 2, 2.2, fur);
    else if (L.kind == 4) s.Poly({{26, 18 + bob}, {32, 26 + bob}, {26, 23 + bob}}, fur);
    else s.Line(27, 18 + bob, 30, 15 + bob, 2.5, fur);
    // The head moves half as far again as the body, so the neck seems to stretch: in the act pose
    // the body shifts by 2 and the head by 3, to x 5.
    double hx = 8 + lunge * 1.5, hy = 14 + bob;
    s.Ellipse(hx, hy, 6.5, 5.8, fur);
    switch (L.kind) {
    case 0:
        s.Poly({{hx - 5, hy - 3}, {hx - 4, hy - 10}, {hx - 1, hy - 5}}, fur);
        s.Poly({{hx + 1, hy - 5}, {hx + 4, hy - 10}, {hx + 5, hy - 2}}, fur);
        break;
    case 1:
        s.Ellipse(hx + 4, hy - 1, 2.5, 5, dark);
        s.Ellipse(hx - 6.5, hy + 1.5, 3, 2.5, fur);
        s.Dot(hx - 9, hy, F(pal::kOutline));
        break;
    case 2:
        s.Ellipse(hx - 6, hy + 2, 3, 2.5, R(Ramp::Pink, 4));
        s.Poly({{hx - 5, hy + 4}, {hx - 8, hy - 1}, {hx - 3, hy + 3}}, F(pal::kWhite));
        s.Poly({{hx + 1, hy - 4}, {hx + 3, hy - 8}, {hx + 5, hy - 3}}, dark);
        break;
    case 3:
        s.Poly({{hx - 2, hy - 4}, {hx, hy - 11}, {hx + 3, hy - 4}}, fur);
        s.Poly({{hx - 12, hy + 1}, {hx - 4, hy - 2}, {hx - 4, hy + 4}}, fur);
        if (f == 3) s.Poly({{hx - 11, hy + 2}, {hx - 5, hy + 2}, {hx - 7, hy + 4}}, F(pal::kWhite));
        break;
    case 4:
        s.Poly({{hx - 1, hy - 4}, {hx + 2, hy - 11}, {hx + 4, hy - 3}}, R(L.c, 5));
        s.Ellipse(hx - 6, hy + 1.5, 3.5, 2.5, fur);
        if (f == 3) s.Poly({{hx - 9, hy + 1}, {hx - 16, hy - 2}, {hx - 16, hy + 5}}, R(Ramp::CLava, 3));
        for (int i = 0; i < 3; ++i) s.Poly({{14.0 + 4 * i, 14 + bob}, {16.0 + 4 * i, 10 + bob}, {18.0 + 4 * i, 14 + bob}}, R(L.c, 4));
        break;
    }
    // Boar and wolf get a small eye without a white, the others a big one; wolf and dragon have
    // red pupils.
    Eye(s, hx - 2.5, hy - 0.5, L.kind != 2 && L.kind != 3, L.kind == 3 || L.kind == 4 ? pal::kRed : pal::kOutline);
}

// The legs are drawn first and do not bob, so the step pose lifts the body over standing feet.
// Kind 1, the owl, gets a face seen from the front; chick and penguin share a side view with a
// beak.
void Bird(Sprite& s, const Look& L, int f) {
    // kind: 0 chick, 1 owl, 2 penguin
    double bob = f == 1 ? -1 : 0;
    P body = R(L.a, 4);
    s.Rect(14, 27, 15.5, 31, R(Ramp::Orange, 4));
    s.Rect(19, 27, 20.5, 31, R(Ramp::Orange, 4));
    s.Ellipse(17, 20 + bob, 9, 8.5, body);
    if (L.kind == 2) s.Ellipse(15, 21 + bob, 5.5, 6.5, F(pal::kWhite));
    if (L.kind == 1) {
        s.Ellipse(16, 11 + bob, 8, 7, body);
        s.Poly({{9, 6 + bob}, {10, 1 + bob}, {13, 5 + bob}}, body);
        s.Poly({{19, 5 + bob}, {22, 1 + bob}, {23, 6 + bob}}, body);
        // Both owl eyes show, with pupils half a unit left of their centres (12 against 12.5), so
        // that it still looks left like the rest.
        s.Ellipse(12.5, 11 + bob, 3, 3, F(pal::kYellow));
        s.Ellipse(19.5, 11 + bob, 3, 3, F(pal::kYellow));
        s.Ellipse(12, 11 + bob, 1.5, 1.5, F(pal::kOutline));
        s.Ellipse(19, 11 + bob, 1.5, 1.5, F(pal::kOutline));
        s.Poly({{15, 13 + bob}, {17, 13 + bob}, {16, 16 + bob}}, R(Ramp::Orange, 4));
        for (int i = 0; i < 3; ++i) s.Dot(13.0 + 3 * i, 22 + bob + (i % 2), R(L.a, 2));
    } else {
        s.Ellipse(11, 12 + bob, 6, 5.5, body);
        s.Poly({{6, 11 + bob}, {1, 13 + bob}, {6, 15 + bob}}, R(Ramp::Orange, 5));
        // The chick gets the big eye, the penguin the small dark one.
        Eye(s, 9.5, 11 + bob, L.kind == 0);
        s.Dot(13, 6 + bob, body);
    }
    bool up = f == 1 || f == 3;
    // The wing is a single ellipse drawn over the body, 6 units higher on odd poses than on even
    // ones, before the bob.
    s.Ellipse(21, up ? 15 + bob : 21 + bob, 5, 3.5, R(L.a, 3));
}

void Fish(Sprite& s, const Look& L, int f) {
    // kind: 0 fish, 1 shark, 2 piranha
    double tail = (f % 2) ? 2 : -1;
    P body = R(L.a, 4);
    // The fin narrows and widens instead of swinging: at tail 2 its edge runs from y 11 to 21, at
    // -1 from 8 to 24. It goes in before the body so that its root is covered.
    s.Poly({{24, 16}, {31, 9 + tail}, {31, 23 - tail}}, R(L.a, 3));
    if (L.kind == 1) {
        s.Ellipse(15, 17, 13, 6.5, body);
        s.Poly({{12, 12}, {18, 3}, {20, 12}}, body);
        s.Ellipse(13, 20, 9, 3, F(pal::kWhite));
        s.Poly({{4, 19}, {10, 19}, {7, 21}}, F(pal::kOutline));
        Eye(s, 7, 15, false);
    } else {
        s.Ellipse(15, 16, 10, 8, body);
        s.Poly({{12, 9}, {18, 4}, {21, 10}}, R(L.b, 4));
        if (L.kind == 2) {
            s.Ellipse(13, 20, 7, 3.5, R(Ramp::Red, 4));
            // A zigzag between y 18 and 21 gives two teeth pointing down from one straight edge.
            s.Poly({{5, 18}, {6, 21}, {8, 18}, {9, 21}, {11, 18}}, F(pal::kWhite));
        }
        // The stripes cross at x 16 and 20; they come after the belly, so on the piranha they run
        // over the red.
        for (int i = 0; i < 2; ++i) s.Line(16.0 + 4 * i, 10, 16.0 + 4 * i, 22, 1.2, R(L.b, 5));
        Eye(s, 9, 14, true);
        s.Ellipse(17, 19, 2.5, 1.6, R(L.b, 3));
    }
    if (f == 3) s.Ellipse(5, 17, 2, 2, F(pal::kOutline));
}

// Spider and bee are drawn whole in their own branches and return early. What follows them is the
// shared ladybug and beetle drawing, so a change there does not reach the other two.
void Bug(Sprite& s, const Look& L, int f) {
    // kind: 0 ladybug, 1 bee, 2 spider, 3 beetle
    double bob = f == 1 ? -0.7 : 0;
    if (L.kind == 2) {
        for (int i = 0; i < 4; ++i) {
            // Neighbouring legs swing opposite ways and swap with each pose. For the first leg the
            // foot is at x 4 when f is 0 and at x 6 when f is 1.
            double x = 9 + 5 * i, k = ((i + f) % 2) ? 1 : -1;
            s.Line(x, 20, x - 3 + k, 25, 1.3, R(L.a, 2));
            s.Line(x - 3 + k, 25, x - 4 + k, 31, 1.3, R(L.a, 2));
        }
        // The thread runs from the top edge of the cell down to y 12, just inside the body drawn
        // next, so no gap shows.
        s.Line(16, 0, 16, 12, 0.8, F(pal::kWhite));
        s.Ellipse(18, 18 + bob, 8, 6.5, R(L.a, 3));
        s.Ellipse(9, 20 + bob, 4.5, 4, R(L.a, 3));
        s.Dot(6, 19 + bob, F(pal::kRed));
        s.Dot(8, 18 + bob, F(pal::kRed));
        s.Rect(16, 14 + bob, 20, 16 + bob, R(Ramp::Red, 4));
        return;
    }
    if (L.kind == 1) {
        // The wings beat on the pose parity, 3 units apart, and stay behind the body because they
        // are drawn first.
        bool up = f % 2 == 0;
        s.Ellipse(18, up ? 8 : 11, 5, 4, F(pal::kEyeWhite));
        s.Ellipse(23, up ? 9 : 12, 4, 3, R(Ramp::Ice, 6));
        s.Ellipse(18, 18 + bob, 9, 7, R(Ramp::Gold, 4));
        for (int i = 0; i < 2; ++i) s.Rect(15.0 + 5 * i, 11 + bob, 17.5 + 5 * i, 25 + bob, F(pal::kOutline));
        s.Poly({{26, 17 + bob}, {31, 19 + bob}, {26, 21 + bob}}, F(pal::kOutline));
        s.Ellipse(8, 17 + bob, 4.5, 4.5, R(Ramp::Gold, 4));
        Eye(s, 6.5, 16.5 + bob, true);
        s.Line(7, 13 + bob, 5, 8 + bob, 0.9, F(pal::kOutline));
        return;
    }
    for (int i = 0; i < 3; ++i) {
        // The same alternating swing as the spider's legs, here 1.5 units either way at the foot
        // with the hip fixed.
        double x = 11 + 6 * i, k = ((i + f) % 2) ? 1.5 : -1.5;
        s.Line(x, 24, x + k, 31, 1.5, F(pal::kOutline));
    }
    s.Ellipse(18, 21 + bob, 11, 8, R(L.a, 4));
    s.Line(18, 13 + bob, 18, 29 + bob, 1, F(pal::kOutline));
    if (L.kind == 0)
        for (auto [x, y] : {std::pair{13.0, 18.0}, {22.0, 17.0}, {15.0, 24.0}, {24.0, 24.0}}) s.Ellipse(x, y + bob, 1.8, 1.8, F(pal::kOutline));
    if (L.kind == 3) s.Poly({{7, 16 + bob}, {4, 6 + bob}, {10, 14 + bob}}, R(L.a, 5));
    s.Ellipse(7, 21 + bob, 4.5, 4.5, R(Ramp::Night, 3));
    Eye(s, 5.5, 20 + bob, true);
    s.Line(6, 17 + bob, 3, 12 + bob, 0.9, F(pal::kOutline));
}

void Plant(Sprite& s, const Look& L, int f) {
    // kind: 0 biter plant, 1 cactus, 2 mushroom
    if (L.kind == 0) {
        // Half the height of the mouth at its open end: nearly shut at 1 in the wind-up, then wide
        // at 5 in the act pose, which makes the bite read clearly.
        double open = f == 3 ? 5 : f == 2 ? 1 : 3;
        s.Line(17, 31, 17, 17, 2.5, R(Ramp::Green, 3));
        s.Ellipse(23, 27, 5, 2.5, R(Ramp::Green, 4));
        s.Ellipse(11, 25, 5, 2.5, R(Ramp::Green, 4));
        s.Ellipse(15, 11, 9, 8, R(L.a, 4));
        // Painting with None cuts a wedge out of the head that was just drawn, so the mouth is a
        // real gap. The teeth must come after it or the cut would remove them.
        s.Poly({{2, 11 - open}, {14, 11}, {2, 11 + open}}, Paint::None());
        s.Poly({{3, 11 - open}, {13, 10.5}, {3, 11 - open + 1.5}}, F(pal::kWhite));
        // Naming std::pair in the first entry gives the braced list its element type; with bare
        // braces alone it could not be deduced. The other loops of this form depend on the same
        // thing.
        for (auto [x, y] : {std::pair{16.0, 6.0}, {20.0, 12.0}, {15.0, 15.0}}) s.Ellipse(x, y, 1.5, 1.5, F(pal::kWhite));
        return;
    }
    if (L.kind == 1) {
        // The step pose has no legs to move, so the trunk swells by half a unit on each side
        // instead.
        double w = f == 1 ? 0.5 : 0;
        s.Ellipse(16, 17, 6 + w, 14, R(Ramp::Green, 4));
        s.Rect(4, 14, 9, 17, R(Ramp::Green, 4));
        s.Ellipse(6, 11, 2.5, 5, R(Ramp::Green, 4));
        s.Rect(23, 18, 28, 21, R(Ramp::Green, 4));
        s.Ellipse(26, 15, 2.5, 5, R(Ramp::Green, 4));
        // The needles zigzag between x 14 and 18 while going down in steps of 5, from y 8 to 23.
        for (int i = 0; i < 4; ++i) s.Dot(14.0 + (i % 2) * 4, 8.0 + 5 * i, F(pal::kWhite));
        Eye(s, 13, 13, false);
        Eye(s, 17, 13, false);
        s.Ellipse(7, 5, 2, 2, R(Ramp::Pink, 5));
        if (f == 3) s.Ellipse(15, 18, 2, 2, F(pal::kOutline));
        return;
    }
    // Squash for the step pose. It lowers the cap's centre and shortens it by the same amount, so
    // the top drops from y 5 to 7 while the feet spread by one unit.
    double sq = f == 1 ? 1 : 0;
    s.Rect(11, 18, 21, 29, F(pal::kSkinLight));
    s.Rect(9 - sq, 28, 14, 31, R(Ramp::Wood, 3));
    s.Rect(18, 28, 23 + sq, 31, R(Ramp::Wood, 3));
    s.Ellipse(16, 14 + sq, 14, 9 - sq, R(L.a, 4));
    s.Rect(2, 14 + sq, 30, 19, Paint::None());
    s.Rect(3, 16, 29, 19, R(L.a, 2));
    for (auto [x, y] : {std::pair{9.0, 10.0}, {18.0, 7.0}, {24.0, 12.0}}) s.Ellipse(x, y + sq, 2.5, 2, F(pal::kWhite));
    Eye(s, 13, 23, true);
    Eye(s, 18, 23, true);
}

void Orb(Sprite& s, const Look& L, int f) {
    // kind: 0 eyeball, 1 spiked ball, 2 bomb, 3 star
    double bob = f == 1 ? -1 : 0;
    switch (L.kind) {
    case 0:
        s.Line(22, 22 + bob, 28, 29 + bob, 2, R(Ramp::Red, 3));
        s.Ellipse(16, 16 + bob, 11, 11, F(pal::kEyeWhite));
        s.Ellipse(24, 12 + bob, 3, 3, R(Ramp::Stone, 7));
        s.Ellipse(11, 16 + bob, 5, 5.5, R(L.a, 4));
        // Iris and pupil sit left of the ball's centre at 16, which aims the gaze forward. The
        // pupil shrinks in the act pose.
        s.Ellipse(10, 16 + bob, f == 3 ? 1.5 : 2.5, f == 3 ? 1.5 : 3, F(pal::kOutline));
        s.Line(22, 8 + bob, 26, 18 + bob, 0.8, F(pal::kRed));
        break;
    case 1:
        for (int i = 0; i < 8; ++i) {
            // Eight spikes stand 45 degrees apart and each pose turns them by half that. Poses 0
            // and 2 therefore look the same, as do 1 and 3, and the ball appears to roll.
            double a = (i + f * 0.5) * M_PI / 4;
            // The foot of each spike lies at radius 9, inside the ball of radius 10 drawn
            // afterwards, so the joint is hidden. The tip reaches radius 15, which keeps it inside
            // the cell.
            s.Poly({{16 + 9 * std::cos(a + 0.35), 16 + 9 * std::sin(a + 0.35)}, {16 + 15 * std::cos(a), 16 + 15 * std::sin(a)},
                    {16 + 9 * std::cos(a - 0.35), 16 + 9 * std::sin(a - 0.35)}}, R(Ramp::Stone, 6));
        }
        s.Ellipse(16, 16, 10, 10, R(L.a, 3));
        Eye(s, 12, 15, true, pal::kRed);
        Eye(s, 18, 15, true, pal::kRed);
        break;
    case 2:
        s.Rect(14, 3, 19, 8, R(Ramp::Stone, 4));
        s.Line(17, 4, 21, 0, 1, R(Ramp::Wood, 4));
        // The fuse spark switches between yellow and orange with each pose.
        s.Ellipse(21.5, 0.5, 2, 2, f % 2 ? F(pal::kYellow) : F(pal::kOrange));
        s.Ellipse(16, 19, 11, 11, R(Ramp::Night, 4));
        s.Ellipse(11, 14, 3, 2, R(Ramp::Slate, 6));
        Eye(s, 11, 19, true);
        Eye(s, 17, 19, true);
        if (f == 3) s.Rect(11, 24, 18, 26, F(pal::kRed));
        break;
    default: {
        std::vector<std::pair<double, double>> pts;
        double rot = (f % 2) * 0.1;
        for (int i = 0; i < 10; ++i) {
            // Ten corners at steps of 36 degrees alternate between radius 14 and 6, which makes
            // five points. The start at -90 degrees puts the first one at the top: (16, 3) without
            // bob or rotation. On odd poses rot tilts the whole star a little.
            double a = -M_PI / 2 + i * M_PI / 5 + rot, r = i % 2 ? 6 : 14;
            pts.push_back({16 + r * std::cos(a), 17 + bob + r * std::sin(a)});
        }
        s.Poly(pts, R(L.a, 5));
        Eye(s, 13, 16 + bob, false);
        Eye(s, 18, 16 + bob, false);
        break;
    }
    }
}

void Machine(Sprite& s, const Look& L, int f) {
    // kind: 0 cannon, 1 saucer, 2 drone, 3 tank
    switch (L.kind) {
    case 0: {  // a cannon on a wheeled carriage
        // Recoil moves the barrel to the right, away from the target; the carriage and wheel do
        // not use it and stay put.
        double recoil = f == 3 ? 2 : f == 2 ? 1 : 0;
        s.Poly({{10, 30}, {28, 30}, {26, 20}, {14, 22}}, R(Ramp::Wood, 3));
        s.Line(4 + recoil, 15, 22 + recoil, 19, 8, R(L.a, 4));
        s.Ellipse(23 + recoil, 19.5, 5, 5, R(L.a, 4));
        s.Rect(2 + recoil, 11, 6 + recoil, 19, R(L.a, 5));
        s.Ellipse(3.5 + recoil, 15, 1.5, 2.5, F(pal::kOutline));
        s.Line(13 + recoil, 13, 12 + recoil, 21, 1.5, R(Ramp::Gold, 5));
        s.Ellipse(20, 26, 5, 5, R(Ramp::Wood, 4));
        s.Ellipse(20, 26, 1.5, 1.5, R(Ramp::Stone, 6));
        // The flash ignores the recoil and stays by the left edge, in the space that the barrel
        // has just left.
        if (f == 3)
            for (auto [x, y, r] : {std::tuple{1.5, 15.0, 2.5}, {3.0, 10.0, 1.5}, {3.0, 20.0, 1.5}}) s.Ellipse(x, y, r, r, F(pal::kYellow));
        break;
    }
    case 1: {
        double bob = f % 2 ? -1 : 0;
        if (f == 3) {  // a beam that ends above the cell's bottom edge, so it is never cut
            s.Poly({{12, 21}, {20, 21}, {24, 28}, {8, 28}}, R(Ramp::CSpark, 2));
            s.Ellipse(16, 28, 8, 1.6, R(Ramp::CSpark, 2));
            s.Poly({{14.5, 21}, {17.5, 21}, {19, 27}, {13, 27}}, R(Ramp::CSpark, 4));
        }
        s.Ellipse(16, 11 + bob, 7, 6.5, R(Ramp::Ice, 5));
        s.Ellipse(14, 12 + bob, 3, 3, R(Ramp::Green, 4));
        Eye(s, 13, 11.5 + bob, false);
        s.Ellipse(16, 17 + bob, 15, 4.5, R(L.a, 4));
        // The colour depends on light number plus pose, so neighbours differ and all four swap at
        // each step.
        for (int i = 0; i < 4; ++i) s.Ellipse(6.0 + 6.5 * i, 18 + bob, 1.3, 1.3, (i + f) % 2 ? F(pal::kYellow) : F(pal::kRed));
        break;
    }
    case 2: {
        // Half the width of the rotor: the bar spans x 7 to 25 on even poses and 11 to 21 on odd
        // ones, which suggests spinning.
        double blade = f % 2 ? 5 : 9;
        s.Rect(15, 4, 17, 9, R(Ramp::Stone, 4));
        s.Rect(16 - blade, 3, 16 + blade, 4.5, R(Ramp::Stone, 6));
        s.Rect(6, 9, 26, 22, R(L.a, 4));
        s.Rect(4, 13, 10, 18, R(Ramp::Night, 3));
        // The lens turns from cyan to red in the wind-up already, so it warns before the act pose.
        s.Ellipse(7, 15.5, 2, 2, f >= 2 ? F(pal::kRed) : F(pal::kCyan));
        s.Rect(9, 22, 11, 27, R(Ramp::Stone, 4));
        s.Rect(21, 22, 23, 27, R(Ramp::Stone, 4));
        break;
    }
    default: {
        s.Rect(3, 24, 29, 31, R(Ramp::Night, 4));
        // Moving the five wheels one unit on odd poses makes the track seem to run while the hull
        // stands still.
        for (int i = 0; i < 5; ++i) s.Ellipse(6.0 + 5 * i + (f % 2), 27.5, 1.6, 1.6, R(Ramp::Stone, 5));
        s.Rect(6, 16, 27, 24, R(L.a, 4));
        s.Ellipse(18, 15, 6, 5, R(L.a, 5));
        s.Rect(f == 3 ? 1 : 0, 12, 13, 15, R(L.a, 3));
        s.Rect(16, 12, 19, 15, F(pal::kCyan));
        break;
    }
    }
}

void Elemental(Sprite& s, const Look& L, int f) {
    // kind: 0 flame, 1 ice, 2 rock golem, 3 cloud
    switch (L.kind) {
    case 0: {
        // Lowers just the top corner of both flames on odd poses, so the tips flicker over a
        // steady base.
        double fl = (f % 2) ? 2 : 0;
        s.Poly({{16, 1 + fl}, {25, 14}, {27, 22}, {23, 29}, {16, 31}, {9, 29}, {5, 22}, {7, 14}, {12, 8}, {13, 13}}, R(Ramp::CLava, 3));
        s.Poly({{16, 10 + fl}, {22, 19}, {21, 26}, {16, 29}, {11, 26}, {10, 19}}, R(Ramp::CLava, 4));
        Eye(s, 13, 21, false);
        Eye(s, 18, 21, false);
        if (f == 3) s.Ellipse(15.5, 25, 2, 1.5, F(pal::kOutline));
        break;
    }
    case 1: {
        double bob = f == 1 ? -1 : 0;
        s.Poly({{16, 1 + bob}, {26, 10 + bob}, {23, 27 + bob}, {16, 31 + bob}, {9, 27 + bob}, {6, 10 + bob}}, R(Ramp::Ice, 5));
        // The light facet shares its top and bottom corners with the body and is drawn over it, as
        // if light fell on the middle edge.
        s.Poly({{16, 1 + bob}, {19, 12 + bob}, {16, 31 + bob}, {13, 12 + bob}}, R(Ramp::Ice, 7));
        Eye(s, 12, 15 + bob, false, pal::kBlue);
        Eye(s, 19, 15 + bob, false, pal::kBlue);
        if (f == 3)
            for (int i = 0; i < 3; ++i) s.Dot(2.0 + 3 * i, 8.0 + 4 * i, F(pal::kWhite));
        break;
    }
    case 2: {
        // The step spreads the feet by 1.5 each way; the punch moves the front fist 5 units left
        // while the body stays where it is.
        double st = f == 1 ? 1.5 : 0, punch = f == 3 ? -5 : 0;
        s.Rect(8 - st, 24, 14 - st, 31, R(Ramp::Stone, 3));
        s.Rect(18 + st, 24, 24 + st, 31, R(Ramp::Stone, 3));
        s.Poly({{5, 12}, {10, 6}, {22, 5}, {28, 11}, {27, 24}, {6, 25}}, R(L.a, 4));
        s.Ellipse(6 + punch, 19, 4.5, 5, R(L.a, 3));
        s.Ellipse(27, 18, 4, 5, R(L.a, 3));
        s.Rect(8, 11, 14, 13, F(pal::kOutline));
        s.Dot(9, 11.5, F(pal::kOrange));
        s.Line(16, 15, 23, 19, 0.8, R(L.a, 2));
        for (int i = 0; i < 2; ++i) s.Ellipse(20.0 + 3 * i, 9, 2, 1.5, R(Ramp::Green, 4));
        break;
    }
    default: {
        double bob = f == 1 ? -1 : 0;
        // Drawn before the puffs, so the cloud covers the upper end of the bolt and it seems to
        // come from inside.
        if (f == 3) s.Poly({{10, 24}, {14, 24}, {11, 30}, {15, 30}, {9, 38}, {10, 31}, {7, 31}}, F(pal::kYellow));
        // Four overlapping ellipses in one paint merge into a single cloud; each is one unit wider
        // than it is high in radius.
        for (auto [x, y, r] : {std::tuple{9.0, 17.0, 6.0}, {16.0, 12.0, 8.0}, {23.0, 16.0, 7.0}, {16.0, 19.0, 7.0}})
            s.Ellipse(x, y + bob, r + 1, r, R(L.a, 5));
        Eye(s, 12, 15 + bob, false);
        Eye(s, 17, 15 + bob, false);
        s.Ellipse(8, 19 + bob, 2, 1, R(Ramp::Pink, 5));
        break;
    }
    }
}

void Thing(Sprite& s, const Look& L, int f) {
    // kind: 0 crate, 1 lift, 2 spring
    switch (L.kind) {
    case 0:
        s.Rect(2, 4, 30, 31, R(Ramp::Wood, 4));
        s.Rect(4, 6, 28, 29, R(Ramp::Wood, 3));
        s.Line(4, 6, 28, 29, 2.5, R(Ramp::Wood, 5));
        s.Line(28, 6, 4, 29, 2.5, R(Ramp::Wood, 5));
        // The eyes appear from the wind-up on, so the crate passes for a plain box while it stands
        // or steps.
        if (f >= 2) {
            Eye(s, 11, 14, true);
            Eye(s, 20, 14, true);
        }
        break;
    case 1:
        s.Rect(0, 20, 32, 29, R(L.a, 4));
        for (int i = 0; i < 4; ++i) s.Rect(2.0 + 8 * i, 22, 6.0 + 8 * i, 24, R(L.a, 6));
        s.Poly({{10, 29}, {22, 29}, {19, 32}, {13, 32}}, R(Ramp::Stone, 3));
        // The flame under the lift grows from a radius of 1.5 to 2.5 and turns orange on odd
        // poses.
        s.Ellipse(16, 31, 2, 1.5 + (f % 2), (f % 2) ? F(pal::kOrange) : F(pal::kYellow));
        break;
    default: {
        // Height of the coils: pressed to 5 in the step pose, 9 at rest and 14 when released. The
        // coils and top plate are worked out from it, so they cannot come apart.
        double h = f == 1 ? 5 : f == 3 ? 14 : 9;
        s.Rect(4, 27, 28, 31, R(Ramp::Stone, 3));
        for (int i = 0; i < 4; ++i) {
            // Each coil sits in the middle of one of four equal slices above the base at y 27.
            // With h 14 they are at 25.25, 21.75, 18.25 and 14.75, and the plate above spans 9 to
            // 13.
            double y = 27 - (i + 0.5) * h / 4;
            s.Line(7, y + 1, 25, y - 1, 1.6, R(Ramp::Stone, 6));
        }
        s.Rect(3, 27 - h - 4, 29, 27 - h, R(L.a, 4));
        break;
    }
    }
}

void Snake(Sprite& s, const Look& L, int f) {
    // kind: 0 snake, 1 caterpillar
    if (L.kind == 1) {
        // Counts down from the tail so that the head, segment 0, is drawn last and lies on top; it
        // takes its colour from b.
        for (int i = 4; i >= 0; --i) {
            // Every second segment is raised by 2.5, and the pose swaps which ones, so the body
            // crawls in waves.
            double x = 6 + 5.2 * i, y = 25 - ((i + f) % 2) * 2.5;
            s.Ellipse(x, y, 4.2, 4.5, R(i == 0 ? L.b : L.a, 4));
            s.Rect(x - 1, y + 3.5, x + 1, y + 6.5, F(pal::kOutline));
        }
        Eye(s, 4.5, 24, true);
        s.Line(5, 20, 3, 15, 0.9, F(pal::kOutline));
        s.Line(8, 20, 9, 15, 0.9, F(pal::kOutline));
        return;
    }
    // Moves one joint of the body up or down by pose. The three strokes after it start where the
    // last one ended, so the snake stays unbroken as it winds.
    double w = f % 2 ? 1.5 : -1.5;
    s.Line(28, 29, 20, 27 + w, 4, R(L.a, 4));
    s.Line(20, 27 + w, 12, 29, 4, R(L.a, 4));
    s.Line(12, 29, 11, 18, 4, R(L.a, 4));
    s.Ellipse(9, 15 - (f == 3 ? 2 : 0), 6, 4.5, R(L.a, 4));
    // Only the middle spot uses w, because it lies near the moving joint.
    for (int i = 0; i < 3; ++i) s.Dot(14.0 + 5 * i, 27 + w * (i == 1 ? 1 : 0), R(L.b, 5));
    Eye(s, 7, 13.5 - (f == 3 ? 2 : 0), false, pal::kYellow);
    if (f >= 2) s.Line(4, 17, 0, 18, 0.9, F(pal::kRed));
}

void Jelly(Sprite& s, const Look& L, int f) {
    // kind: 0 jellyfish, 1 octopus
    double bob = f % 2 ? -1.5 : 0;
    int arms = L.kind ? 4 : 5;
    for (int i = 0; i < arms; ++i) {
        // Spreads the arms evenly from x 7 to 25, at 6 units apart for four and 4.5 for five. The
        // division needs at least two arms.
        double x = 7 + i * (18.0 / (arms - 1)), k = ((i + f) % 2) ? 1.5 : -1.5;
        // The first stroke bends by k and the second swings back to -k, giving an S curve that
        // flips with the pose. Arms start at y 15, behind the bell drawn after them, so their
        // roots are hidden.
        s.Line(x, 15 + bob, x + k, 23 + bob, L.kind ? 3.5 : 1.3, R(L.a, L.kind ? 4 : 5));
        s.Line(x + k, 23 + bob, x - k, 30 + bob, L.kind ? 3 : 1.3, R(L.a, L.kind ? 4 : 5));
    }
    s.Ellipse(16, 12 + bob, 11, 9, R(L.a, L.kind ? 4 : 5));
    if (!L.kind) s.Rect(4, 14 + bob, 28, 17 + bob, R(L.a, 3));
    s.Ellipse(12, 8 + bob, 2.5, 1.5, R(L.a, 7));
    Eye(s, 11, 12 + bob, L.kind == 1);
    Eye(s, 17, 12 + bob, L.kind == 1);
    // The octopus squirts ink in the act pose; the jellyfish does not.
    if (f == 3 && L.kind) s.Ellipse(6, 20, 3, 3, R(Ramp::Night, 2));
}

// Links each row of kDefs to a function in Draw. The hero has a value of his own because he alone
// has a flying form.
enum Arch { AHero, AHuman, ASlime, ABat, AGhost, AQuad, ABird, AFish, ABug, APlant, AOrb, AMachine, AElem, AThing, ASnake, AJelly };

// One row of the character table. Draw passes head and weapon on for AHuman alone; other rows fill
// them with kCap and 0 as padding.
struct Def {
    Arch arch;
    Look look;
    Head head;
    int weapon;
};

// The index is the character number, so the order must match kCharaShows. The fields are set by
// position: archetype, the three ramps with kind, head, weapon. Row 0 is a filler that keeps
// number 1 at index 1.
const Def kDefs[52] = {
    {AThing, {Ramp::Wood, Ramp::Wood, Ramp::Wood, 0}, kCap, 0},  // 0: never drawn
    {AHero, {Ramp::Blue, Ramp::Wood, Ramp::Red, 0}, kCap, 0},
    {ASlime, {Ramp::Green, Ramp::Green, Ramp::Green, 0}, kCap, 0},
    {ASlime, {Ramp::Sky, Ramp::Sky, Ramp::Sky, 0}, kCap, 0},
    {ABat, {Ramp::Purple, Ramp::Purple, Ramp::Purple, 0}, kCap, 0},
    {AGhost, {Ramp::Ice, Ramp::Ice, Ramp::Ice, 0}, kCap, 0},
    {AHuman, {Ramp::Stone, Ramp::Stone, Ramp::Stone, 0}, kSkull, 4},
    {AHuman, {Ramp::Slate, Ramp::Navy, Ramp::Red, 0}, kHelmet, 3},
    {AHuman, {Ramp::Purple, Ramp::Purple, Ramp::Purple, 0}, kWizard, 1},
    {AHuman, {Ramp::Wood, Ramp::Brick, Ramp::Wood, 0}, kGoblin, 2},
    {AHuman, {Ramp::Night, Ramp::Night, Ramp::Night, 0}, kHood, 0},
    {AHuman, {Ramp::Teal, Ramp::Slate, Ramp::Teal, 0}, kRobot, 0},
    {AHuman, {Ramp::Pink, Ramp::Pink, Ramp::Gold, 0}, kTiara, 0},
    {AHuman, {Ramp::Red, Ramp::Red, Ramp::Gold, 0}, kCrown, 1},
    {AQuad, {Ramp::Orange, Ramp::Orange, Ramp::Orange, 0}, kCap, 0},
    {AQuad, {Ramp::Wood, Ramp::Wood, Ramp::Wood, 1}, kCap, 0},
    {AQuad, {Ramp::Brick, Ramp::Brick, Ramp::Brick, 2}, kCap, 0},
    {AQuad, {Ramp::Slate, Ramp::Slate, Ramp::Slate, 3}, kCap, 0},
    {AQuad, {Ramp::Green, Ramp::Teal, Ramp::Gold, 4}, kCap, 0},
    {ASlime, {Ramp::Grass, Ramp::Grass, Ramp::Grass, 1}, kCap, 0},
    {ABird, {Ramp::Gold, Ramp::Gold, Ramp::Gold, 0}, kCap, 0},
    {ABird, {Ramp::Wood, Ramp::Wood, Ramp::Wood, 1}, kCap, 0},
    {ABird, {Ramp::Navy, Ramp::Navy, Ramp::Navy, 2}, kCap, 0},
    {AFish, {Ramp::Orange, Ramp::Gold, Ramp::Orange, 0}, kCap, 0},
    {AFish, {Ramp::Slate, Ramp::Slate, Ramp::Slate, 1}, kCap, 0},
    {AFish, {Ramp::Purple, Ramp::Red, Ramp::Red, 2}, kCap, 0},
    {ABug, {Ramp::Red, Ramp::Red, Ramp::Red, 0}, kCap, 0},
    {ABug, {Ramp::Gold, Ramp::Gold, Ramp::Gold, 1}, kCap, 0},
    {ABug, {Ramp::Night, Ramp::Night, Ramp::Night, 2}, kCap, 0},
    {ABug, {Ramp::Blue, Ramp::Blue, Ramp::Blue, 3}, kCap, 0},
    {APlant, {Ramp::Red, Ramp::Red, Ramp::Red, 0}, kCap, 0},
    {APlant, {Ramp::Green, Ramp::Green, Ramp::Green, 1}, kCap, 0},
    {APlant, {Ramp::Red, Ramp::Red, Ramp::Red, 2}, kCap, 0},
    {AOrb, {Ramp::Sky, Ramp::Sky, Ramp::Sky, 0}, kCap, 0},
    {AOrb, {Ramp::Stone, Ramp::Stone, Ramp::Stone, 1}, kCap, 0},
    {AOrb, {Ramp::Night, Ramp::Night, Ramp::Night, 2}, kCap, 0},
    {AOrb, {Ramp::Gold, Ramp::Gold, Ramp::Gold, 3}, kCap, 0},
    {AMachine, {Ramp::Slate, Ramp::Slate, Ramp::Slate, 0}, kCap, 0},
    {AMachine, {Ramp::Stone, Ramp::Stone, Ramp::Stone, 1}, kCap, 0},
    {AMachine, {Ramp::Orange, Ramp::Orange, Ramp::Orange, 2}, kCap, 0},
    {AMachine, {Ramp::Forest, Ramp::Forest, Ramp::Forest, 3}, kCap, 0},
    {AElem, {Ramp::Orange, Ramp::Orange, Ramp::Orange, 0}, kCap, 0},
    {AElem, {Ramp::Ice, Ramp::Ice, Ramp::Ice, 1}, kCap, 0},
    {AElem, {Ramp::Stone, Ramp::Stone, Ramp::Stone, 2}, kCap, 0},
    {AElem, {Ramp::Ice, Ramp::Ice, Ramp::Ice, 3}, kCap, 0},
    {AThing, {Ramp::Wood, Ramp::Wood, Ramp::Wood, 0}, kCap, 0},
    {AThing, {Ramp::Slate, Ramp::Slate, Ramp::Slate, 1}, kCap, 0},
    {AThing, {Ramp::Red, Ramp::Red, Ramp::Red, 2}, kCap, 0},
    {ASnake, {Ramp::Grass, Ramp::Gold, Ramp::Grass, 0}, kCap, 0},
    {ASnake, {Ramp::Green, Ramp::Orange, Ramp::Green, 1}, kCap, 0},
    {AJelly, {Ramp::Pink, Ramp::Pink, Ramp::Pink, 0}, kCap, 0},
    {AJelly, {Ramp::Red, Ramp::Red, Ramp::Red, 1}, kCap, 0},
};

// The hero's flying form: riding a small puffy cloud.
void HeroFlying(Sprite& s, const Look& L, int f) {
    // The rider is drawn on a sprite of his own that then replaces all of s, so anything drawn on
    // s before the call is lost.
    Sprite body(int(32 * s.Scale()), int(32 * s.Scale()), s.Scale());
    // The step pose is swapped for standing, since legs should not stride in the air; the cloud
    // bobs in its place.
    Humanoid(body, L, f == 1 ? 0 : f, kCap, 0);
    s = body;
    // Shift gets an amount in pixels, unlike the shapes, so it is multiplied by the scale: -2 at
    // full size, -1 for the map marks. It has to come before the cloud, or the cloud would move up
    // as well.
    s.Shift(0, int(-2 * s.Scale()));
    double bob = f == 1 ? -1 : 0;
    // Drawn after the rider so that the puffs cover his feet and he seems to sink into the cloud.
    for (auto [x, y, rx, ry] : {std::tuple{7.0, 26.0, 6.5, 4.5}, {16.0, 24.5, 7.5, 5.5}, {25.0, 26.0, 6.5, 4.5}, {16.0, 28.0, 13.0, 3.0}})
        s.Ellipse(x, y + bob, rx, ry, R(Ramp::Ice, 6));
    s.Ellipse(12, 23 + bob, 2.5, 1.2, F(pal::kWhite));
    s.Ellipse(22, 24 + bob, 2, 1, F(pal::kWhite));
    s.Rect(28, 27 + bob + (f % 2), 32, 28 + bob + (f % 2), R(Ramp::Ice, 5));  // a trail behind
}

// Does not check g, which must be 0 to 51. The flying flag has an effect for AHero alone. There is
// no default case, so a new archetype without a case here would leave the sprite untouched.
void Draw(Sprite& s, int g, int f, bool flying) {
    const Def& d = kDefs[g];
    switch (d.arch) {
    case AHero:
        if (flying) HeroFlying(s, d.look, f);
        else Humanoid(s, d.look, f, kCap, 0);
        break;
    case AHuman: Humanoid(s, d.look, f, d.head, d.weapon); break;
    case ASlime: Slime(s, d.look, f); break;
    case ABat: Bat(s, d.look, f); break;
    case AGhost: Ghost(s, d.look, f); break;
    case AQuad: Quadruped(s, d.look, f); break;
    case ABird: Bird(s, d.look, f); break;
    case AFish: Fish(s, d.look, f); break;
    case ABug: Bug(s, d.look, f); break;
    case APlant: Plant(s, d.look, f); break;
    case AOrb: Orb(s, d.look, f); break;
    case AMachine: Machine(s, d.look, f); break;
    case AElem: Elemental(s, d.look, f); break;
    case AThing: Thing(s, d.look, f); break;
    case ASnake: Snake(s, d.look, f); break;
    case AJelly: Jelly(s, d.look, f); break;
    }
}

// Variants: 1 invulnerable (brighter, with a golden outline), 2 solid (a
// stone statue standing on a ledge), 3 both.
void Recolour(Sprite& s, int variant) {
    // Tested first, so variant 3 goes to the gold ramp and does not get the brightening of variant
    // 1. Variant 0 matches neither branch and stays as drawn.
    if (variant & 2) {
        Ramp to = variant == 3 ? Ramp::Gold : Ramp::Stone;
        s.Remap([&](Paint p) {
            if (p.Flat()) {
                uint8_t i = uint8_t(p.code & 0xFF);
                // Eye whites, outlines and red keep their colour, so the face stays readable on
                // the statue. Other flat paints have no level to carry over and all become level
                // 5.
                if (i == pal::kEyeWhite || i == pal::kOutline || i == pal::kRed) return p;
                return Paint::R(to, 5);
            }
            // Keeping the level keeps the shading: a dark leg and a light body stay apart although
            // both are now the same material.
            return Paint::R(to, p.Level());
        });
    } else if (variant == 1) {
        // Brightens shaded parts by one level; flat paints have no level and pass through
        // unchanged.
        s.Remap([&](Paint p) { return p.Flat() ? p : Paint::R(p.RampOf(), p.Level() + 1); });
    }
}

// Produces one finished square picture, 32 pixels wide at scale 1.0 and 16 at 0.5. The small marks
// are drawn afresh from the same shapes, not shrunk from the big picture.
Image Picture(int g, int f, int variant, bool flying, double scale) {
    int n = int(32 * scale);
    Sprite s(n, n, scale);
    Draw(s, g, f, flying);
    Recolour(s, variant);
    // Bit 0 of the variant chooses the outline, so variant 3 gets the golden one as well as its
    // gold body.
    Image img = s.Render(true, variant & 1 ? Shade(Ramp::Gold, 6) : pal::kOutline);
    if (variant & 2) {
        // Solid ones stand on a ledge that shows they can be stood on.
        int h = scale >= 1 ? 3 : 2;
        // Writes straight over the bottom rows of the rendered image, across the full width, so
        // neither Recolour nor the outline affects the ledge. At full size row 29 is the light
        // edge and rows 30 and 31 are slate.
        for (int x = 0; x < n; ++x)
            for (int y = n - h; y < n; ++y) img.At(x, y) = y == n - h ? Grey(14) : Shade(Ramp::Slate, 3);
    }
    return img;
}

} // namespace

std::vector<Image> MakeCharacterSheets() {
    // Each sheet holds 13 rows of 32 pixels and 17 columns: 16 pictures and one column of marks.
    // Four sheets give 52 slots, and slot 0 keeps the key colour because the loop starts at 1.
    std::vector<Image> sheets(4, Image(544, 416, pal::kKey));
    for (int g = 1; g <= 51; ++g) {
        // Sheet and row come from one division: character 20 goes to sheet 1, row 7, so y is 224.
        // Anything that reads the sheets must split the number the same way.
        Image& sh = sheets[g / 13];
        int y = (g % 13) * 32;
        for (int col = 0; col < 16; ++col) {
            // Columns run in groups of four poses per variant: 0 to 3 plain, 4 to 7 invulnerable,
            // 8 to 11 solid, 12 to 15 both. Column 13 gives pose 1 and variant 3.
            int f = col % 4, variant = ((col / 4) & 1) | ((col / 8) ? 2 : 0);
            bool flying = g == 1 && col >= 8;
            // The hero's last eight columns show him flying instead of solid, so the solid bit is
            // cleared; otherwise he would turn to stone and get a ledge. Columns 12 to 15 keep the
            // invulnerable bit.
            if (flying) variant &= 1;
            sh.Blit(Picture(g, f, variant, flying, 1.0), col * 32, y);
        }
        // The last column holds four standing marks in a 2 x 2 block: plain and invulnerable
        // above, solid and both below.
        sh.Blit(Picture(g, 0, 0, false, 0.5), 512, y);
        sh.Blit(Picture(g, 0, 1, false, 0.5), 528, y);
        // The lower marks follow the same exception as the columns: for the hero they show the
        // flying form, plain and invulnerable.
        sh.Blit(Picture(g, 0, g == 1 ? 0 : 2, g == 1, 0.5), 512, y + 16);
        sh.Blit(Picture(g, 0, g == 1 ? 1 : 3, g == 1, 0.5), 528, y + 16);
    }
    return sheets;
}

} // namespace assets
