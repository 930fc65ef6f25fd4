// The player's movement end to end, in the real program loop on small stages
// written in the stage source format: walking and walls, the jump at several
// hit levels against a model of the step rules, the camera's follow,
// auto-scroll and fixed modes with their limits, switch blocks, and the
// gimmick blocks (conveyors, springs, the jump ban).
//
// The models below are written from the rules of the play step, not from
// the play code: per logic sub-step the jump action, gravity, the stage's
// speed cap, the move and the landing snap; per drawn frame N sub-steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "tests/play/play_fixture.h"

namespace {

PlayScene& Scene() { return *g_SceneManager.m_lpPlay; }

int Trunc(double v) { return static_cast<int>(v); }

// Sub-steps per drawn frame and the speed cap per sub-step of a hit level.
int SubSteps(int level) { return level > 10 ? level - 10 : level; }
double SpeedCap(int level) {
    const int n = SubSteps(level);
    return (level > 10 ? 60.0 : 6.0 * n) / n;
}

// World pixels of a stage column's left edge and a stage row's top edge.
int PixelX(int column) { return Scene().m_ScrollX.nStageMin + 32 * column; }
int PixelY(int row) { return 320 + 32 * row; }

// Where the player stands when placed on a cell: the sprite margin 8 in from
// the cell's corner, half a pixel right.
double StartX(int column) { return PixelX(column) + 8 + 0.5; }
double StartY(int row) { return PixelY(row) + 8; }

// ---- stage sources ---------------------------------------------------------------

// A map of w x h cells, empty but for what a test puts in.
class MapText {
public:
    MapText(int w, int h) : rows_(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.')) {}
    MapText& Put(int column, int row, char c) {
        rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)) = c;
        return *this;
    }
    // Columns from..to (inclusive) of a row.
    MapText& Span(int row, int from, int to, char c) {
        for (int x = from; x <= to; ++x) Put(x, row, c);
        return *this;
    }
    // Rows from..to (inclusive) of a column.
    MapText& Column(int column, int from, int to, char c) {
        for (int y = from; y <= to; ++y) Put(column, y, c);
        return *this;
    }
    std::string Text() const {
        std::string s = "[map]\n";
        for (const auto& r : rows_) s += r + "\n";
        return s + "[end]\n";
    }

private:
    std::vector<std::string> rows_;
};

// A stage of w x h cells with a two-row floor at its bottom.
MapText Ground(int w, int h, char floor = '=') {
    MapText m(w, h);
    m.Span(h - 2, 0, w - 1, floor).Span(h - 1, 0, w - 1, '=');
    return m;
}

// The player start (facing right), ground and wall blocks.
const char* const kPens =
    "[pen P]\n"
    "chara = 1\n"
    "chara facing = right\n"
    "[pen =]\n"
    "block = 1\n"
    "[pen B]\n"
    "block = 3\n";

// The player start with a jump of height 5 on button 1.
const char* const kJumpPen =
    "[pen J]\n"
    "chara = 1\n"
    "chara facing = right\n"
    "chara page 1 ^ｱｸｼｮﾝ@ = ^ｼﾞｬﾝﾌﾟ@\n"
    "chara page 1 ｼﾖｳ^ｷｰ@ = 1\n"
    "chara page 1 ^ｼﾞｬﾝﾌﾟ@ﾘｮｸ = 5\n";
constexpr int kJumpHeight = 5;

std::string Source(const std::string& settings, const std::string& pens, const MapText& map) {
    return "[stage]\n" + settings + kPens + kJumpPen + pens + map.Text();
}

std::string Settings(int width, int height, int hitLevel, const std::string& more = "") {
    return "width = " + std::to_string(width) + "\nheight = " + std::to_string(height) +
           "\ntime = none\nhit-level = " + std::to_string(hitLevel) + "\n" + more;
}

// ---- the model of the player's vertical motion ------------------------------------

// A player on foot over flat ground: the jump action of button 1 (the jump
// speed set on every held sub-step of the first frame's worth, the rise
// ended after FramesToApex held sub-steps, the release cut to 30 % before
// that), a spring floor that launches him on the sub-step after he lands,
// gravity per sub-step, the speed cap, and the landing snap that puts his
// bottom on the last pixel row above the floor.
struct FootModel {
    int n = 1;
    double gravity = 0.4;
    double g = 0, cap = 0;
    int floorTop = 0;  // first pixel row of the floor cells
    double jumpSpeed = 0;
    int apex = 0;
    double springSpeed = 0;  // 0: the floor is no spring

    double y = 0, vy = 0;
    int hold = 0, air = 0;
    bool ready = true, riseEnded = false, falling = false, landed = false;

    FootModel(int level, double y0, int floorRow, double stageGravity = 0.4)
        : n(SubSteps(level)), gravity(stageGravity), floorTop(PixelY(floorRow)), y(y0) {
        g = gravity / (n * n);
        cap = SpeedCap(level);
        jumpSpeed = SpeedForHeight(kJumpHeight);
        apex = Trunc(n - jumpSpeed / g);
    }
    // The player's upward speed for a height in units of 16 pixels.
    double SpeedForHeight(int h) const {
        const double v = (-g - std::sqrt(g * (g + h * 16 * 8))) * 0.5;
        return v * (0.99 - 0.025 * gravity);
    }

    void SubStep(bool held) {
        if (held) {
            ++hold;
            if (hold >= apex && !riseEnded && ready && vy < 0) {
                ready = false;
                riseEnded = true;
            } else if (!falling && hold <= n && !riseEnded && ready) {
                vy = jumpSpeed;
            }
        } else {
            if (hold > 0 && hold < apex && !riseEnded) {
                if (vy < 0) vy *= 0.3;
                riseEnded = true;
            }
            hold = 0;
            ready = true;
        }
        if (springSpeed != 0 && landed) vy = springSpeed;

        vy += g;
        if (vy > cap) vy = cap;
        else if (vy < -cap) vy = -cap;
        y += vy;

        const int bottom = Trunc(y + 24 - 1);
        landed = bottom >= floorTop;
        if (landed) {
            y -= bottom % 32 + 1;
            vy = 0;
            air = 0;
            falling = riseEnded = false;
        } else if (++air >= 6 * n) {
            falling = true;
        }
    }
    void Frame(bool held) {
        for (int k = 0; k < n; ++k) SubStep(held);
    }
};

// Highest point and timing of a trace of y per drawn frame from a press.
struct JumpShape {
    int rise = 0;       // pixels above the ground
    int apexFrame = 0;  // frames from the press to the highest frame
    int landFrame = 0;  // frames from the press until back on the ground
};
JumpShape ShapeOf(const std::vector<double>& ys, int press, int ground) {
    JumpShape s;
    const auto top = std::min_element(ys.begin() + press, ys.end());
    s.rise = ground - Trunc(*top);
    s.apexFrame = static_cast<int>(top - ys.begin()) - press;
    for (size_t f = static_cast<size_t>(top - ys.begin()); f < ys.size(); ++f)
        if (Trunc(ys[f]) == ground) {
            s.landFrame = static_cast<int>(f) - press;
            break;
        }
    return s;
}

// ---- the fixture ---------------------------------------------------------------------

class PlayMoveTest : public ::testing::Test {
protected:
    void SetUp() override { dir_.SetIni(0, 1, 0, 2); }

    // Writes the stage, enters it and runs to the first frame of play (play
    // frame 0: nothing has moved yet).
    ::testing::AssertionResult Start(const std::string& source) {
        const std::string rel = playtest::WriteStage(dir_, "move", source);
        if (rel.empty()) return ::testing::AssertionFailure() << "the stage did not compile";
        if (auto r = playtest::StartPlay(run_, dir_, rel); !r) return r;
        if (auto r = playtest::RunToPlayState(run_, PLAYSTATE_PLAY); !r) return r;
        if (Scene().m_nFrame != 0) return ::testing::AssertionFailure() << "play already stepped";
        return ::testing::AssertionSuccess();
    }

    // The host frame that runs play frame p (one play step per frame).
    uint64_t HostFrame(int p) const { return base_ + static_cast<uint64_t>(p); }
    void MarkPlayStart() { base_ = run_.Frame(); }

    // Holds the keys for `frames` frames from the next free frame and runs
    // to the last of them.
    void HoldFor(std::initializer_list<int> keys, int frames) {
        const uint64_t f = run_.NextFreeFrame();
        for (int vk : keys) run_.Script().Hold(vk, f, f + static_cast<uint64_t>(frames) - 1);
        ASSERT_TRUE(run_.RunTo(f + static_cast<uint64_t>(frames) - 1));
        ASSERT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
    }

    // The player's sprite shows at its screen rectangle: every opaque pixel
    // of one of the given cells of its row of the character sheet. The sheet
    // faces left; facing right it is drawn mirrored.
    bool SpriteShown(std::initializer_list<int> cells) {
        static const uint32_t key = LoadPicture("bmp/Palette.bmp").ColorAt(0, 0) & 0xFFFFFF;
        static const host::video::Bitmap sheet = LoadPicture("bmp/Character1.bmp");
        const SpriteInfo& s = g_Player.m_Sprite;
        const bool mirrored = g_Player.m_nFacing == 1;
        for (int cell : cells) {
            int opaque = 0, shown = 0;
            for (int j = 0; j < 32; ++j)
                for (int i = 0; i < 32; ++i) {
                    const int px = cell * 32 + (mirrored ? 31 - i : i);
                    const uint32_t c = sheet.ColorAt(px, (s.nImage % 13) * 32 + j) & 0xFFFFFF;
                    if (c == key) continue;
                    ++opaque;
                    const int x = s.nScrL + i, y = s.nScrT + j;
                    if (x >= 0 && x < 640 && y >= 0 && y < 480 && (run_.Pixel(x, y) & 0xFFFFFF) == c) ++shown;
                }
            if (opaque > 0 && shown == opaque) return true;
        }
        return false;
    }

    GameFolder dir_;
    ShellRun run_;
    uint64_t base_ = 0;
};

// ---- walking ---------------------------------------------------------------------

// The player's x after walking right for some frames from x, with a wall
// whose left edge is at pixel wallX: each sub-step the speed (4 px a frame
// over n sub-steps), then the push out of the wall to one pixel left of it,
// the fraction kept.
double WalkRight(double x, int n, int frames, int wallX) {
    const double v = 4.0 / n;
    for (int k = 0; k < frames * n; ++k) {
        x += v;
        const int right = Trunc(x + 16 - 1);
        if (right >= wallX) x -= right % 32 + 1;
    }
    return x;
}

class Walking : public PlayMoveTest, public ::testing::WithParamInterface<int> {};

TEST_P(Walking, FourPixelsAFrameCameraFollowsWallStopsBothKeysWalkLeft) {
    const int level = GetParam();
    const int n = SubSteps(level);
    MapText map = Ground(32, 15);
    map.Column(30, 0, 12, 'B').Column(31, 0, 12, 'B').Put(1, 12, 'P');
    ASSERT_TRUE(Start(Source(Settings(32, 15, level), "", map)));
    const ScrollAxis& cam = Scene().m_ScrollX;
    const int wallX = PixelX(30);

    // At the start the view is at the stage's left edge: the sprite at 32.
    const double x0 = StartX(1);
    EXPECT_EQ(g_Player.m_dX, x0);
    ASSERT_TRUE(run_.RunFrames(1));
    EXPECT_EQ(g_Player.m_Sprite.nScrL, 32);
    EXPECT_TRUE(SpriteShown({0}));

    // 60 frames: 240 pixels, whatever the number of sub-steps.
    HoldFor({VK_RIGHT}, 60);
    EXPECT_NEAR(g_Player.m_dX - x0, 240.0, 1e-9);
    EXPECT_EQ(g_Player.m_nFacing, 1);
    EXPECT_EQ(cam.dPos, cam.nMin);
    EXPECT_EQ(g_Player.m_Sprite.nScrL, Trunc(g_Player.m_dX - cam.dPos - 8));

    // Past the middle of the view the camera follows: the sprite stays at 304.
    HoldFor({VK_RIGHT}, 20);
    EXPECT_NEAR(g_Player.m_dX - x0, 320.0, 1e-9);
    EXPECT_DOUBLE_EQ(cam.dPos, g_Player.m_dX - 312);
    ASSERT_TRUE(run_.RunFrames(1));  // standing again
    EXPECT_EQ(g_Player.m_Sprite.nScrL, 304);
    EXPECT_TRUE(SpriteShown({0}));

    // On to the wall: the view stops at the stage's end, the player at the
    // wall with his body's right edge one pixel left of it.
    const double before = g_Player.m_dX;
    HoldFor({VK_RIGHT}, 160);
    EXPECT_NEAR(g_Player.m_dX, WalkRight(before, n, 160, wallX), 1e-9);
    EXPECT_EQ(Trunc(g_Player.m_dRight), wallX - 1);
    EXPECT_EQ(cam.dPos, cam.nMax - 640);
    ASSERT_TRUE(run_.RunFrames(1));
    EXPECT_EQ(g_Player.m_Sprite.nScrL, Trunc(g_Player.m_dX - cam.dPos - 8));
    EXPECT_GT(g_Player.m_Sprite.nScrL, 304);
    EXPECT_TRUE(SpriteShown({0}));

    // Left and right together walk left.
    const double atWall = g_Player.m_dX;
    HoldFor({VK_LEFT, VK_RIGHT}, 10);
    EXPECT_NEAR(g_Player.m_dX - atWall, -40.0, 1e-9);
    EXPECT_EQ(g_Player.m_nFacing, 0);
    ASSERT_TRUE(run_.RunFrames(1));
    EXPECT_TRUE(SpriteShown({0}));
}

INSTANTIATE_TEST_SUITE_P(HitLevels, Walking, ::testing::Values(10, 3),
                         [](const auto& i) { return "Level" + std::to_string(i.param); });

// A whole-pixel walk (hit level 4: one pixel a sub-step) into the wall from
// a half-pixel start: the push keeps the half.
TEST_F(PlayMoveTest, WallPushKeepsTheFraction) {
    MapText map = Ground(32, 15);
    map.Column(5, 0, 12, 'B').Put(1, 12, 'P');
    ASSERT_TRUE(Start(Source(Settings(32, 15, 4), "", map)));
    HoldFor({VK_RIGHT}, 30);
    EXPECT_EQ(g_Player.m_dRight, PixelX(5) - 1 + 0.5);
    EXPECT_EQ(g_Player.m_dX, PixelX(5) - 16 + 0.5);
}

// ---- the jump ---------------------------------------------------------------------

struct JumpCase {
    const char* name;
    int level;
    int holdFrames;  // button 1 held this many frames
    double gravity = 0.4;
};
void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }

class Jumping : public PlayMoveTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(Jumping, FollowsTheStepRules) {
    const JumpCase& jc = GetParam();
    MapText map = Ground(32, 15);
    map.Put(3, 12, 'J');
    const std::string gravity = "gravity = " + std::to_string(jc.gravity) + "\n";
    ASSERT_TRUE(Start(Source(Settings(32, 15, jc.level, gravity), "", map)));
    MarkPlayStart();

    FootModel model(jc.level, StartY(12), 13, jc.gravity);
    ASSERT_EQ(g_Player.m_dY, model.y);
    ASSERT_EQ(g_StageHeader.m_dGravity, jc.gravity);
    ASSERT_DOUBLE_EQ(g_StageHeader.m_dGravityStep, model.g);

    // Standing for a while, then the press at play frame 20.
    const int press = 20, total = 140;
    run_.Script().Hold('Z', HostFrame(press), HostFrame(press + jc.holdFrames - 1));
    std::vector<double> ys{model.y}, modelYs{model.y};
    for (int p = 1; p <= total; ++p) {
        ASSERT_TRUE(run_.RunTo(HostFrame(p)));
        ASSERT_EQ(Scene().m_nFrame, p);
        model.Frame(p >= press && p < press + jc.holdFrames);
        ys.push_back(g_Player.m_dY);
        modelYs.push_back(model.y);
        EXPECT_NEAR(g_Player.m_dY, model.y, 1e-9) << "play frame " << p;
    }

    const int ground = Trunc(StartY(12));
    const JumpShape got = ShapeOf(ys, press, ground), want = ShapeOf(modelYs, press, ground);
    EXPECT_EQ(got.rise, want.rise);
    EXPECT_EQ(got.apexFrame, want.apexFrame);
    EXPECT_EQ(got.landFrame, want.landFrame);
    EXPECT_GT(want.rise, 0);
    EXPECT_GT(want.landFrame, want.apexFrame);

    // Where the first held sub-step's speed is beyond the cap, the cap
    // shows: without it the same press would rise higher.
    if (model.jumpSpeed + model.g < -model.cap) {
        FootModel free(jc.level, StartY(12), 13, jc.gravity);
        free.cap = 1e9;
        std::vector<double> freeYs{free.y};
        for (int p = 1; p <= total; ++p) {
            free.Frame(p >= press && p < press + jc.holdFrames);
            freeYs.push_back(free.y);
        }
        EXPECT_GT(ShapeOf(freeYs, press, ground).rise, got.rise);
    }
}

INSTANTIATE_TEST_SUITE_P(HitLevels, Jumping,
                         ::testing::Values(JumpCase{"Level1Held", 1, 60}, JumpCase{"Level10Held", 10, 60},
                                           JumpCase{"Level15Held", 15, 60}, JumpCase{"Level1Tap", 1, 1},
                                           JumpCase{"Level10Tap", 10, 1}, JumpCase{"Level15Tap", 15, 1},
                                           JumpCase{"Level11Held", 11, 60},
                                           JumpCase{"Level10HeldGravity07", 10, 60, 0.7}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- the camera ---------------------------------------------------------------------

TEST_F(PlayMoveTest, FollowStopsAtTheScrollLimitColumns) {
    MapText map = Ground(64, 15);
    map.Column(0, 0, 12, 'B').Column(63, 0, 12, 'B').Put(12, 12, 'P');
    ASSERT_TRUE(Start(Source(Settings(64, 15, 10, "scroll-limit-x = 2 8\n"), "", map)));
    const ScrollAxis& cam = Scene().m_ScrollX;
    ASSERT_TRUE(run_.RunFrames(1));
    EXPECT_DOUBLE_EQ(cam.dPos, g_Player.m_dX - 312);
    EXPECT_EQ(g_Player.m_Sprite.nScrL, 304);

    // Right: the view's first column stops at 8, the sprite moves on.
    HoldFor({VK_RIGHT}, 100);
    EXPECT_EQ(cam.dPos, PixelX(8));
    ASSERT_TRUE(run_.RunFrames(1));
    EXPECT_EQ(g_Player.m_Sprite.nScrL, Trunc(g_Player.m_dX - cam.dPos - 8));
    EXPECT_GT(g_Player.m_Sprite.nScrL, 304 + 160);
    EXPECT_TRUE(SpriteShown({0}));

    // Left: it stops at column 2; the player walks on out of the view to
    // the wall at column 0.
    HoldFor({VK_LEFT}, 300);
    EXPECT_EQ(cam.dPos, PixelX(2));
    EXPECT_EQ(Trunc(g_Player.m_dX), PixelX(1));
    ASSERT_TRUE(run_.RunFrames(1));
    EXPECT_EQ(g_Player.m_Sprite.nScrL, Trunc(g_Player.m_dX - cam.dPos - 8));
    EXPECT_LT(g_Player.m_Sprite.nScrL + 8 + 16, 0);
}

struct VerticalCase {
    const char* name;
    const char* limits;  // scroll-limit-y
    int topRow, bottomRow;  // the view's first row at its highest and lowest
};
void PrintTo(const VerticalCase& c, std::ostream* os) { *os << c.name; }

class VerticalFollow : public PlayMoveTest, public ::testing::WithParamInterface<VerticalCase> {};

// A fall down a 30-row stage: the view follows y, held between its limits;
// without limits the stage's first row is the top.
TEST_P(VerticalFollow, ViewFollowsTheFallBetweenItsLimits) {
    const VerticalCase& vc = GetParam();
    MapText map = Ground(32, 30);
    map.Put(2, 1, 'P');
    ASSERT_TRUE(Start(Source(Settings(32, 30, 10, std::string("scroll-limit-y = ") + vc.limits + "\n"), "", map)));
    const ScrollAxis& cam = Scene().m_ScrollY;
    const double top = PixelY(vc.topRow), bottom = PixelY(vc.bottomRow);
    double lo = 1e9, hi = -1e9;
    for (int f = 0; f < 120; ++f) {
        ASSERT_TRUE(run_.RunFrames(1));
        EXPECT_DOUBLE_EQ(cam.dPos, std::clamp(g_Player.m_dY - 228, top, bottom)) << "frame " << f;
        lo = std::min(lo, cam.dPos);
        hi = std::max(hi, cam.dPos);
    }
    EXPECT_EQ(Trunc(g_Player.m_dY), Trunc(StartY(27)));  // landed on the floor
    EXPECT_EQ(lo, top);
    EXPECT_EQ(hi, bottom);
}

INSTANTIATE_TEST_SUITE_P(Limits, VerticalFollow,
                         ::testing::Values(VerticalCase{"None", "-1 -1", 0, 15}, VerticalCase{"Top4", "4 -1", 4, 15},
                                           VerticalCase{"Bottom10", "-1 10", 0, 10}),
                         [](const auto& i) { return std::string(i.param.name); });

// Auto-scroll of 10 tenths: one pixel a frame up to the limit column. The
// player on foot is not carried: the view's left edge pushes him, its right
// edge holds him.
TEST_F(PlayMoveTest, AutoScrollPushesThePlayerWithTheViewEdges) {
    MapText map = Ground(32, 15);
    map.Put(1, 12, 'P');
    ASSERT_TRUE(Start(Source(Settings(32, 15, 10, "scroll-x = 10\nscroll-limit-x = -1 2\n"), "", map)));
    const ScrollAxis& cam = Scene().m_ScrollX;
    const double x0 = StartX(1), d0 = PixelX(0);
    EXPECT_EQ(cam.dPos, d0);

    for (int p = 1; p <= 80; ++p) {
        ASSERT_TRUE(run_.RunFrames(1));
        EXPECT_NEAR(cam.dPos, std::min(d0 + p, d0 + 64.0), 1e-9) << "frame " << p;
        if (Trunc(cam.dPos) <= Trunc(x0)) {
            EXPECT_EQ(g_Player.m_dX, x0) << "frame " << p;
        } else {
            EXPECT_EQ(Trunc(g_Player.m_dX), Trunc(cam.dPos)) << "frame " << p;
        }
    }
    EXPECT_EQ(cam.dPos, PixelX(2));
    EXPECT_EQ(cam.bAtLimit, 1);
    EXPECT_EQ(g_Player.m_dX, PixelX(2));
    EXPECT_EQ(g_Player.m_Sprite.nScrL, -8);

    // Walking right he stops with his body's right edge at the view's.
    HoldFor({VK_RIGHT}, 170);
    EXPECT_EQ(Trunc(g_Player.m_dX) - Trunc(cam.dPos), 640 - 16 - 1);
    EXPECT_EQ(g_Player.m_Sprite.nScrL, 640 - 16 - 1 - 8);
    ASSERT_TRUE(run_.RunFrames(1));
    EXPECT_EQ(Trunc(g_Player.m_dX) - Trunc(cam.dPos), 640 - 16 - 1);
}

TEST_F(PlayMoveTest, FixedViewStaysAndHoldsThePlayer) {
    MapText map = Ground(32, 15);
    map.Put(1, 12, 'P');
    ASSERT_TRUE(Start(Source(Settings(32, 15, 10, "scroll-x = 121\n"), "", map)));
    const ScrollAxis& cam = Scene().m_ScrollX;
    EXPECT_EQ(cam.bFixed, 1);
    const double d0 = cam.dPos;
    for (int i = 0; i < 10; ++i) {
        HoldFor({VK_RIGHT}, 17);
        EXPECT_EQ(cam.dPos, d0);
    }
    EXPECT_EQ(Trunc(g_Player.m_dX) - Trunc(d0), 640 - 16 - 1);
    EXPECT_EQ(g_Player.m_Sprite.nScrL, 640 - 16 - 1 - 8);
}

// ---- switch blocks --------------------------------------------------------------------

// Blocks of switch 1 (off at the start): a platform the player falls
// through, a wall he walks through; a lever that turns switch 1 on; then
// the wall stops him and another piece of the platform stops his jump.
TEST_F(PlayMoveTest, SwitchItemTurnsSwitchedBlocksSolid) {
    MapText map = Ground(32, 15);
    map.Column(0, 0, 12, 'B')
        .Put(2, 1, 'J')
        .Span(10, 1, 3, '1')
        .Span(10, 9, 11, '1')
        .Column(6, 11, 12, '1')
        .Put(11, 12, 's');
    const std::string pens =
        "[pen 1]\n"
        "block = 30\n"
        "block ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@ = 1\n"
        "[pen s]\n"
        "item = 13\n"
        "item ^ﾌﾗｸﾞ@ﾉｿｳｻﾎｳ = ONﾆｽﾙ\n"
        "item ｿｳｻｽﾙ^ﾌﾗｸﾞ@ = 1\n";
    ASSERT_TRUE(Start(Source(Settings(32, 15, 10), pens, map)));
    const double ground = StartY(12);

    // Down through the platform onto the floor.
    ASSERT_TRUE(run_.RunFrames(80));
    EXPECT_EQ(Scene().m_dwSwitch, 0u);
    EXPECT_EQ(Trunc(g_Player.m_dY), Trunc(ground));

    // Right through the wall, short of the lever.
    const double x0 = g_Player.m_dX;
    HoldFor({VK_RIGHT}, 60);
    EXPECT_NEAR(g_Player.m_dX - x0, 240.0, 1e-9);
    EXPECT_GT(g_Player.m_dX, PixelX(7));
    EXPECT_EQ(Scene().m_dwSwitch, 0u);

    HoldFor({VK_RIGHT}, 20);
    EXPECT_EQ(Scene().m_dwSwitch & 1u, 1u);
    EXPECT_TRUE(g_Items.empty());

    // Back left: the wall now stops him at its right face.
    HoldFor({VK_LEFT}, 60);
    EXPECT_EQ(Trunc(g_Player.m_dX), PixelX(7));

    // Under the second piece of the platform the jump meets its underside.
    HoldFor({VK_RIGHT}, 26);
    ASSERT_GE(Trunc(g_Player.m_dX), PixelX(9));
    ASSERT_LE(Trunc(g_Player.m_dRight), PixelX(12) - 1);
    ASSERT_TRUE(run_.RunFrames(5));
    const uint64_t f = run_.NextFreeFrame();
    run_.Script().Hold('Z', f, f + 39);
    double highest = ground;
    bool bumped = false;
    for (int i = 0; i < 80; ++i) {
        ASSERT_TRUE(run_.RunFrames(1));
        highest = std::min(highest, g_Player.m_dY);
        bumped = bumped || g_Player.m_bHeadBump;
    }
    EXPECT_TRUE(bumped);
    EXPECT_GE(highest, PixelY(11));
    EXPECT_LT(highest, PixelY(11) + 4);
    EXPECT_EQ(Trunc(g_Player.m_dY), Trunc(ground));
}

// ---- gimmick blocks ---------------------------------------------------------------------

struct ConveyorCase {
    const char* name;
    int level;
    const char* kind;  // the gimmick's value name
    int value;
    int dir;  // +1 right, -1 left
};
void PrintTo(const ConveyorCase& c, std::ostream* os) { *os << c.name; }

class Conveyor : public PlayMoveTest, public ::testing::WithParamInterface<ConveyorCase> {};

TEST_P(Conveyor, MovesAStandingPlayerByItsValueEachFrame) {
    const ConveyorCase& cc = GetParam();
    MapText map = Ground(32, 15, 'c');
    map.Put(14, 12, 'P');
    const std::string pens = std::string("[pen c]\nblock = 24\nblock ^ｱｸｼｮﾝ@ = ") + cc.kind +
                             "\nblock ^ｽﾋﾟｰﾄﾞ@ = " + std::to_string(cc.value) + "\n";
    ASSERT_TRUE(Start(Source(Settings(32, 15, cc.level), pens, map)));
    ASSERT_TRUE(run_.RunFrames(10));
    for (int f = 0; f < 20; ++f) {
        const double x = g_Player.m_dX;
        ASSERT_TRUE(run_.RunFrames(1));
        EXPECT_NEAR(g_Player.m_dX - x, cc.dir * cc.value, 1e-9) << "frame " << f;
        EXPECT_EQ(Trunc(g_Player.m_dY), Trunc(StartY(12)));
    }
    EXPECT_EQ(g_Player.m_nFacing, 1);
}

INSTANTIATE_TEST_SUITE_P(
    HitLevels, Conveyor,
    ::testing::Values(ConveyorCase{"RightLevel10", 10, "ﾐｷﾞｲﾄﾞｳ", 3, 1}, ConveyorCase{"RightLevel4", 4, "ﾐｷﾞｲﾄﾞｳ", 3, 1},
                      ConveyorCase{"LeftLevel10", 10, "ﾋﾀﾞﾘｲﾄﾞｳ", 5, -1},
                      ConveyorCase{"LeftLevel4", 4, "ﾋﾀﾞﾘｲﾄﾞｳ", 5, -1}),
    [](const auto& i) { return std::string(i.param.name); });

class Spring : public PlayMoveTest, public ::testing::WithParamInterface<int> {};

// A spring of power 10 under the player's start: the first landing launches
// him at the speed for that height, and every landing again.
TEST_P(Spring, LaunchesAtTheSpeedForItsPower) {
    const int level = GetParam();
    MapText map = Ground(32, 15);
    map.Span(13, 0, 3, '^').Put(1, 12, 'P');
    const std::string pens =
        "[pen ^]\n"
        "block = 25\n"
        "block ^ｱｸｼｮﾝ@ = ^ｼﾞｬﾝﾌﾟ@\n"
        "block ^ｼﾞｬﾝﾌﾟ@ﾘｮｸ = 10\n";
    ASSERT_TRUE(Start(Source(Settings(32, 15, level), pens, map)));
    FootModel model(level, StartY(12), 13);
    model.springSpeed = model.SpeedForHeight(10);
    ASSERT_EQ(g_Player.m_dY, model.y);

    std::vector<double> ys{model.y};
    for (int p = 1; p <= 130; ++p) {
        ASSERT_TRUE(run_.RunFrames(1));
        model.Frame(false);
        ys.push_back(g_Player.m_dY);
        EXPECT_NEAR(g_Player.m_dY, model.y, 1e-9) << "play frame " << p;
    }
    // Higher than the height-5 jump would go.
    FootModel jump(level, StartY(12), 13);
    double jumpTop = jump.y;
    for (int f = 0; f < 60; ++f) {
        jump.Frame(true);
        jumpTop = std::min(jumpTop, jump.y);
    }
    const double top = *std::min_element(ys.begin(), ys.end());
    // (At hit level 1 the speed cap clips both alike.)
    if (level > 1) {
        EXPECT_LT(top, jumpTop - 32);
    }
    EXPECT_LT(top, StartY(12) - 32);
}

INSTANTIATE_TEST_SUITE_P(HitLevels, Spring, ::testing::Values(10, 1),
                         [](const auto& i) { return "Level" + std::to_string(i.param); });

// Jump-ban blocks under the start: button 1 does nothing there; on ordinary
// ground the ban is lifted and the jump works.
TEST_F(PlayMoveTest, JumpBanBlockStopsTheJumpUntilAnotherBlockIsUnderfoot) {
    MapText map = Ground(32, 15);
    map.Span(13, 0, 3, 'x').Put(1, 12, 'J');
    const std::string pens =
        "[pen x]\n"
        "block = 1\n"
        "block ^ｱｸｼｮﾝ@ = ^ｼﾞｬﾝﾌﾟ@ｷﾝｼ\n";
    ASSERT_TRUE(Start(Source(Settings(32, 15, 10), pens, map)));
    const int ground = Trunc(StartY(12));
    ASSERT_TRUE(run_.RunFrames(10));

    auto highestWhileHeld = [&](int frames) {
        const uint64_t f = run_.NextFreeFrame();
        run_.Script().Hold('Z', f, f + static_cast<uint64_t>(frames) - 1);
        double highest = g_Player.m_dY;
        for (int i = 0; i < frames + 1; ++i) {
            EXPECT_TRUE(run_.RunFrames(1));
            highest = std::min(highest, g_Player.m_dY);
        }
        return Trunc(highest);
    };
    EXPECT_EQ(highestWhileHeld(20), ground);
    EXPECT_EQ(highestWhileHeld(20), ground);  // a second press as well

    // Onto the ordinary ground (the body's middle over it), a few frames of
    // standing there, then the jump rises.
    HoldFor({VK_RIGHT}, 30);
    ASSERT_GE(Trunc(g_Player.m_dX), PixelX(4) + 8);
    ASSERT_TRUE(run_.RunFrames(10));
    EXPECT_LT(highestWhileHeld(20), ground - 32);
}

} // namespace
