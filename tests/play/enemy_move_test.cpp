// The characters' movement types end to end, in the real program loop on
// small stages written in the stage source format: walkers that turn at
// walls and ledges, to-and-fro walkers and flyers, the circle, the charge,
// homing and fleeing flyers and the boss that keeps to an edge of the view.
//
// Every character here faces left and runs from the first sub-step wherever
// it is (group "ﾅｼ-^ｵｰﾙ@"); it is harmless (damage 0, or of the player's
// team), so only its movement shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/play/play_fixture.h"

namespace {

PlayScene& Scene() { return *g_SceneManager.m_lpPlay; }

int Trunc(double v) { return static_cast<int>(v); }
int N() { return g_StageHeader.m_nSubSteps; }

// World pixels of a stage column's left edge and a stage row's top edge.
int PixelX(int column) { return Scene().m_ScrollX.nStageMin + 32 * column; }
int PixelY(int row) { return Scene().m_ScrollY.nStageMin + 32 * row; }

// A map of w x h cells, empty but for what a test puts in.
class MapText {
public:
    MapText(int w, int h) : rows_(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.')) {}
    MapText& Put(int column, int row, char c) {
        rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)) = c;
        return *this;
    }
    MapText& Span(int row, int from, int to, char c) {
        for (int x = from; x <= to; ++x) Put(x, row, c);
        return *this;
    }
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

// 32 x 15 cells with a two-row floor (rows 13 and 14) and the player start
// at column 1 on it.
MapText Ground() {
    MapText m(32, 15);
    m.Span(13, 0, 31, '=').Span(14, 0, 31, '=').Put(1, 12, 'P');
    return m;
}

// A character pen: the default character of pen 2 with a movement type and
// further parameters (one "label = value" a line).
std::string CharaPen(char pen, int moveType, const std::string& params, int damage = 0) {
    return std::string("[pen ") + pen + "]\nchara = 2\nchara facing = left\nchara ｲﾄﾞｳ^ﾀｲﾌﾟ@ = " +
           std::to_string(moveType) + "\nchara ^ｸﾞﾙｰﾌﾟ@ = 126\nchara ^ﾀﾞﾒｰｼﾞ@ = " + std::to_string(damage) + "\n" +
           params;
}

std::string Source(const std::string& pens, const MapText& map, const std::string& settings = "") {
    return "[stage]\nwidth = 32\nheight = 15\ntime = none\n" + settings +
           "[pen P]\nchara = 1\nchara facing = right\n[pen =]\nblock = 1\n" + pens + map.Text();
}

// Body centres.
double CentreX(const GameObject& o) { return o.m_dX + (o.m_nBodyW >> 1); }
double CentreY(const GameObject& o) { return o.m_dY + (o.m_nBodyH >> 1); }

class EnemyMoveTest : public ::testing::Test {
protected:
    void SetUp() override { dir_.SetIni(0, 1, 0, 2); }

    // Writes the stage, enters it and runs to play frame 0 (nothing has moved yet).
    ::testing::AssertionResult Start(const std::string& source) {
        const std::string rel = playtest::WriteStage(dir_, "moves", source);
        if (rel.empty()) return ::testing::AssertionFailure() << "the stage did not compile";
        if (auto r = playtest::StartPlay(run_, dir_, rel); !r) return r;
        if (auto r = playtest::RunToPlayState(run_, PLAYSTATE_PLAY); !r) return r;
        if (Scene().m_nFrame != 0) return ::testing::AssertionFailure() << "play already stepped";
        if (!g_lpCharacterList || g_lpCharacterList->empty()) return ::testing::AssertionFailure() << "no characters";
        return ::testing::AssertionSuccess();
    }

    // The character placed at a stage cell (by its start position).
    Enemy* At(int column, int row) {
        for (Enemy& e : *g_lpCharacterList)
            if (Trunc(e.m_dX) >> 5 == column + Scene().m_ScrollX.nPad &&
                Trunc(e.m_dBottom) >> 5 == row + Scene().m_ScrollY.nPad)
                return &e;
        return nullptr;
    }
    // A character by serial; null once it is gone.
    static Enemy* Find(int serial) { return FindCharacter(serial); }

    // Runs one drawn frame and stays in play.
    ::testing::AssertionResult Frame() {
        if (!run_.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended";
        if (Scene().m_nState != PLAYSTATE_PLAY) return ::testing::AssertionFailure() << "play ended";
        return ::testing::AssertionSuccess();
    }
    void Hold(int vk, int frames) {
        const uint64_t f = run_.NextFreeFrame();
        run_.Script().Hold(vk, f, f + static_cast<uint64_t>(frames) - 1);
    }

    GameFolder dir_;
    ShellRun run_;
};

// ---- walkers: type 1 turns at walls and ledges, type 3 at walls only ----------------

// Extremes of a walker's box over a run, and its turns.
struct Walk {
    double minX = 1e9, maxRight = -1e9;
    double y0 = 0, maxY = -1e9;
    int turnsLeft = 0, turnsRight = 0;
};

// A type 1 walker on a ledge of `width` blocks above the floor walks it end
// to end for 600 frames without falling off.
class LedgeWalker : public EnemyMoveTest, public ::testing::WithParamInterface<int> {};

TEST_P(LedgeWalker, TurnsAtBothEndsAndNeverFalls) {
    const int width = GetParam();
    MapText map = Ground();
    map.Span(9, 10, 10 + width - 1, '=').Put(10, 8, 'W');
    ASSERT_TRUE(Start(Source(CharaPen('W', 1, "chara ^ｽﾋﾟｰﾄﾞ@ = 2\n"), map)));
    Enemy* w = At(10, 8);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_bFly, 0);
    const int serial = w->m_nSerial;
    const double ledgeL = PixelX(10), ledgeR = PixelX(10 + width) - 1;

    Walk k;
    k.y0 = w->m_dY;
    int facing = w->m_nFacing;
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(Frame()) << "frame " << i;
        w = Find(serial);
        ASSERT_NE(w, nullptr) << "frame " << i;
        ASSERT_NEAR(w->m_dY, k.y0, 1.0) << "it left the ledge on frame " << i;
        ASSERT_GE(w->m_dX, ledgeL - 16) << "frame " << i;
        ASSERT_LE(w->m_dRight, ledgeR + 16) << "frame " << i;
        k.minX = std::min(k.minX, w->m_dX);
        k.maxRight = std::max(k.maxRight, w->m_dRight);
        if (w->m_nFacing != facing) (w->m_nFacing == 1 ? k.turnsRight : k.turnsLeft) += 1;
        facing = w->m_nFacing;
    }
    // It goes to within a step or two of each end and back, again and again.
    EXPECT_LE(k.minX, ledgeL + 4);
    EXPECT_GE(k.maxRight, ledgeR - 4);
    EXPECT_GE(k.turnsLeft, 3);
    EXPECT_GE(k.turnsRight, 3);
}

INSTANTIATE_TEST_SUITE_P(Widths, LedgeWalker, ::testing::Values(1, 4));

// Between two walls on the floor a type 1 walker turns at each wall.
TEST_F(EnemyMoveTest, GroundWalkerTurnsAtWalls) {
    MapText map = Ground();
    map.Column(8, 11, 12, '=').Column(14, 11, 12, '=').Put(11, 12, 'W');
    ASSERT_TRUE(Start(Source(CharaPen('W', 1, "chara ^ｽﾋﾟｰﾄﾞ@ = 3\n"), map)));
    Enemy* w = At(11, 12);
    ASSERT_NE(w, nullptr);
    const int serial = w->m_nSerial;
    const double wallL = PixelX(9), wallR = PixelX(14) - 1;
    Walk k;
    int facing = w->m_nFacing;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(Frame());
        w = Find(serial);
        ASSERT_NE(w, nullptr);
        ASSERT_GE(w->m_dX, wallL) << "frame " << i;
        ASSERT_LE(w->m_dRight, wallR) << "frame " << i;
        k.minX = std::min(k.minX, w->m_dX);
        k.maxRight = std::max(k.maxRight, w->m_dRight);
        if (w->m_nFacing != facing) (w->m_nFacing == 1 ? k.turnsRight : k.turnsLeft) += 1;
        facing = w->m_nFacing;
    }
    EXPECT_LE(k.minX, wallL + 5);
    EXPECT_GE(k.maxRight, wallR - 5);
    EXPECT_GE(k.turnsLeft, 2);
    EXPECT_GE(k.turnsRight, 2);
}

// A type 1 walker whose feet are both over a gap keeps walking the way it
// faces and falls through the gap out of the stage.
TEST_F(EnemyMoveTest, GroundWalkerOverAGapWalksOnAndFalls) {
    MapText map = Ground();
    map.Span(13, 10, 12, '.').Span(14, 10, 12, '.').Put(11, 12, 'W');
    ASSERT_TRUE(Start(Source(CharaPen('W', 1, "chara ^ｽﾋﾟｰﾄﾞ@ = 1\n"), map)));
    Enemy* w = At(11, 12);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->m_nFacing, 0);
    const int serial = w->m_nSerial;
    const double x0 = w->m_dX, y0 = w->m_dY;
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Frame());
    w = Find(serial);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_nFacing, 0);
    EXPECT_LT(w->m_dX, x0 - 4);
    EXPECT_GT(w->m_dY, y0 + 4);
    // Below the stage it ends and goes.
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        ASSERT_TRUE(Frame());
        w = Find(serial);
        gone = w == nullptr || w->m_bFinished;
    }
    EXPECT_TRUE(gone);
}

// Type 3 "up to a block" turns at walls and walks off ledges: on a ledge
// with a wall at its left end it turns at the wall, then walks off the right
// end, lands on the floor below and turns at the floor's far wall.
TEST_F(EnemyMoveTest, RoundTripToABlockTurnsAtWallsOnly) {
    MapText map = Ground();
    map.Span(9, 6, 12, '=').Column(5, 7, 8, '=').Column(20, 11, 12, '=').Put(8, 8, 'W');
    ASSERT_TRUE(Start(Source(CharaPen('W', 3, "chara ^ｽﾋﾟｰﾄﾞ@ = 2\nchara ｲﾄﾞｳﾊﾝｲ = -1\n"), map)));
    Enemy* w = At(8, 8);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(static_cast<uint8_t>(w->m_Def.m_nMoveRange), 255);
    const int serial = w->m_nSerial;
    const double ledgeY = w->m_dY;
    int turns = 0, facing = w->m_nFacing;
    double minX = 1e9;
    bool dropped = false, landed = false;
    double maxRight = -1e9;
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(Frame());
        w = Find(serial);
        ASSERT_NE(w, nullptr) << "frame " << i;
        if (w->m_nFacing != facing) ++turns;
        facing = w->m_nFacing;
        if (!dropped) minX = std::min(minX, w->m_dX);
        if (w->m_dY > ledgeY + 1) dropped = true;
        if (dropped && Trunc(w->m_dBottom) == PixelY(13) - 1) landed = true;
        if (landed) maxRight = std::max(maxRight, w->m_dRight);
        ASSERT_LE(w->m_dRight, PixelX(20) - 1) << "frame " << i;
    }
    EXPECT_LE(minX, PixelX(6) + 3);  // walked to the wall at the ledge's left end
    EXPECT_TRUE(dropped) << "it turned at the ledge";
    EXPECT_TRUE(landed);
    EXPECT_GE(maxRight, PixelX(20) - 4);  // and on to the far wall
    EXPECT_GE(turns, 2);
}

// Type 3 with a range of blocks walks legs of that length; with speed 0 or
// range 0 it stays where it is.
struct LegCase {
    int speed, range;
    double leg;  // the x extent walked, pixels (0: still)
};
class RoundTripA : public EnemyMoveTest, public ::testing::WithParamInterface<LegCase> {};

TEST_P(RoundTripA, LegsOfTheRange) {
    const LegCase c = GetParam();
    MapText map = Ground();
    map.Put(16, 12, 'W');
    ASSERT_TRUE(Start(Source(CharaPen('W', 3,
                                      "chara ^ｽﾋﾟｰﾄﾞ@ = " + std::to_string(c.speed) + "\nchara ｲﾄﾞｳﾊﾝｲ = " +
                                          std::to_string(c.range) + "\n"),
                             map)));
    Enemy* w = At(16, 12);
    ASSERT_NE(w, nullptr);
    const int serial = w->m_nSerial;
    double minX = w->m_dX, maxX = w->m_dX;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(Frame());
        w = Find(serial);
        ASSERT_NE(w, nullptr);
        minX = std::min(minX, w->m_dX);
        maxX = std::max(maxX, w->m_dX);
    }
    EXPECT_NEAR(maxX - minX, c.leg, c.leg == 0 ? 0.0 : std::abs(c.speed) + 1.0);
}

// A leg lasts |trunc(range x 32 / speed)| + 1 drawn frames.
INSTANTIATE_TEST_SUITE_P(Cases, RoundTripA,
                         ::testing::Values(LegCase{2, 2, 66}, LegCase{-3, 1, 33}, LegCase{0, 2, 0},
                                           LegCase{2, 0, 0}));

// ---- flyers ---------------------------------------------------------------------------

// Type 6 "up to a block", flying and stopped by blocks, goes up and down
// between a ceiling and the floor and turns a step before either.
TEST_F(EnemyMoveTest, UpDownToABlockTurnsBeforeTheBlock) {
    MapText map = Ground();
    map.Span(4, 14, 18, '=').Put(16, 8, 'F');
    ASSERT_TRUE(Start(Source(
        CharaPen('F', 6, "chara ﾋｺｳ = 2\nchara ^ｽﾋﾟｰﾄﾞ@ = 3\nchara ｲﾄﾞｳﾊﾝｲ = -1\nchara ^ｻﾌﾞｽﾋﾟｰﾄﾞ@ = 0\n"),
        map)));
    Enemy* f = At(16, 8);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->m_bFly, 1);
    const int serial = f->m_nSerial;
    const double x0 = f->m_dX;
    const int ceiling = PixelY(5), floor = PixelY(13) - 1;
    double minY = 1e9, maxBottom = -1e9;
    int turns = 0, facing = f->m_nFacing;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(Frame());
        f = Find(serial);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->m_dX, x0);
        ASSERT_GE(f->m_dY, ceiling) << "frame " << i;
        ASSERT_LE(Trunc(f->m_dBottom), floor) << "frame " << i;
        minY = std::min(minY, f->m_dY);
        maxBottom = std::max(maxBottom, f->m_dBottom);
        if (f->m_nFacing != facing) ++turns;
        facing = f->m_nFacing;
    }
    EXPECT_LE(minY, ceiling + 4);
    EXPECT_GE(maxBottom, floor - 4);
    EXPECT_GE(turns, 4);
}

// A circling flyer (type 8, radius 2 blocks, facing left: it starts at the
// top of its circle) turns 2 degrees a drawn frame: half way round after 90
// frames, back at its start after 180; a negative speed turns the other way.
struct CircleCase {
    int level;  // hit level (sets the sub-steps)
    int speed;
};
class Circle : public EnemyMoveTest, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(Circle, FullTurnIn180Frames) {
    const CircleCase c = GetParam();
    MapText map = Ground();
    map.Put(16, 8, 'C');
    ASSERT_TRUE(Start(Source(CharaPen('C', 8, "chara ﾋｺｳ = 1\nchara ^ｽﾋﾟｰﾄﾞ@ = " + std::to_string(c.speed) +
                                                  "\nchara ｲﾄﾞｳﾊﾝｲ = 2\n"),
                             map, "hit-level = " + std::to_string(c.level) + "\n")));
    ASSERT_FALSE(g_lpCharacterList->empty());
    Enemy* e = &g_lpCharacterList->front();
    const int serial = e->m_nSerial;
    const double x0 = e->m_dX, y0 = e->m_dY;
    const double cx = x0, cy = y0 + 64;  // the centre of its circle
    for (int i = 1; i <= 180; ++i) {
        ASSERT_TRUE(Frame());
        e = Find(serial);
        ASSERT_NE(e, nullptr);
        ASSERT_NEAR(std::hypot(e->m_dX - cx, e->m_dY - cy), 64, 3) << "frame " << i;
        if (i == 20) {
            // The top of the circle runs left for a positive speed, right for a negative one.
            if (c.speed > 0)
                EXPECT_LT(e->m_dX, x0 - 10);
            else
                EXPECT_GT(e->m_dX, x0 + 10);
            EXPECT_GT(e->m_dY, y0);
        }
        if (i == 90) {
            EXPECT_NEAR(e->m_dX, x0, 3);
            EXPECT_NEAR(e->m_dY, y0 + 128, 3);
        }
    }
    EXPECT_NEAR(e->m_dX, x0, 0.5);
    EXPECT_NEAR(e->m_dY, y0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Cases, Circle,
                         ::testing::Values(CircleCase{10, -2}, CircleCase{10, 2}, CircleCase{1, -2},
                                           CircleCase{13, -2}));

// ---- aiming: charge, homing, flight --------------------------------------------------

// A flying charger (type 9) aims at the player in its first sub-step and
// keeps that velocity while the player walks away.
TEST_F(EnemyMoveTest, FlyingChargeAimsOnce) {
    MapText map = Ground();
    map.Put(12, 4, 'C');
    ASSERT_TRUE(
        Start(Source(CharaPen('C', 9, "chara ﾋｺｳ = 1\nchara ^ｽﾋﾟｰﾄﾞ@ = 3\nchara ｾｲﾘｮｸ = 1\n"), map)));
    Enemy* e = &g_lpCharacterList->front();
    const int serial = e->m_nSerial;
    // Toward the player (who only settles on the floor in the first sub-step).
    const double aim = std::atan2(CentreY(g_Player) - CentreY(*e), CentreX(g_Player) - CentreX(*e));
    ASSERT_TRUE(Frame());
    e = Find(serial);
    ASSERT_NE(e, nullptr);
    const double vx = e->m_dVX, vy = e->m_dVY;
    EXPECT_NEAR(std::hypot(vx, vy), 3.0 / N(), 1e-12);
    EXPECT_NEAR(std::atan2(vy, vx), aim, 1e-3);
    EXPECT_EQ(e->m_nFacing, 0);
    double x = e->m_dX, y = e->m_dY;
    Hold(VK_RIGHT, 40);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(Frame());
        e = Find(serial);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_dVX, vx) << "frame " << i;
        EXPECT_EQ(e->m_dVY, vy) << "frame " << i;
        EXPECT_NEAR(e->m_dX - x, N() * vx, 1e-9);
        EXPECT_NEAR(e->m_dY - y, N() * vy, 1e-9);
        x = e->m_dX;
        y = e->m_dY;
    }
}

// On foot a charger aims once, horizontally, and runs on past the player.
TEST_F(EnemyMoveTest, GroundChargeAimsOnceHorizontally) {
    MapText map = Ground();
    map.Put(5, 12, 'C').Put(1, 12, '.').Put(12, 12, 'P');
    ASSERT_TRUE(Start(Source(CharaPen('C', 9, "chara ^ｽﾋﾟｰﾄﾞ@ = 2\nchara ｾｲﾘｮｸ = 1\n"), map)));
    Enemy* e = &g_lpCharacterList->front();
    const int serial = e->m_nSerial;
    ASSERT_EQ(e->m_nFacing, 0);
    const double y0 = e->m_dY;
    ASSERT_TRUE(Frame());
    e = Find(serial);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_nFacing, 1);
    EXPECT_DOUBLE_EQ(e->m_dVX, 2.0 / N());
    Hold(VK_LEFT, 60);  // the player walks past it to the left
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(Frame());
        e = Find(serial);
        ASSERT_NE(e, nullptr);
        EXPECT_DOUBLE_EQ(e->m_dVX, 2.0 / N()) << "frame " << i;
        EXPECT_EQ(e->m_nFacing, 1);
        EXPECT_NEAR(e->m_dY, y0, 1.0);
    }
    EXPECT_LT(CentreX(g_Player), CentreX(*e));
}

// A homing flyer (type 10) steers at the player in every sub-step: after
// each drawn frame its velocity points from where its last move started at
// where the player is, at its speed.
TEST_F(EnemyMoveTest, HomingSteersEverySubStep) {
    MapText map = Ground();
    map.Put(20, 3, 'H');
    // Damage 1: not the harmless follower; of the player's team, so no contact.
    ASSERT_TRUE(
        Start(Source(CharaPen('H', 10, "chara ﾋｺｳ = 1\nchara ^ｽﾋﾟｰﾄﾞ@ = 2\nchara ｾｲﾘｮｸ = 1\n", 1), map)));
    Enemy* e = &g_lpCharacterList->front();
    const int serial = e->m_nSerial;
    const double s = 2.0 / N();
    Hold(VK_RIGHT, 50);
    double prevAngle = 0;
    int steered = 0;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(Frame());
        e = Find(serial);
        ASSERT_NE(e, nullptr);
        const double vx = e->m_dVX, vy = e->m_dVY;
        ASSERT_NEAR(std::hypot(vx, vy), s, 1e-9) << "frame " << i;
        const double fx = CentreX(g_Player) - (CentreX(*e) - vx);
        const double fy = CentreY(g_Player) - (CentreY(*e) - vy);
        EXPECT_NEAR(vx, fx / std::hypot(fx, fy) * s, 1e-9) << "frame " << i;
        EXPECT_NEAR(vy, fy / std::hypot(fx, fy) * s, 1e-9) << "frame " << i;
        EXPECT_EQ(e->m_nFacing, vx > 0 ? 1 : 0);
        const double angle = std::atan2(vy, vx);
        if (i > 0 && std::fabs(angle - prevAngle) > 1e-6) ++steered;
        prevAngle = angle;
    }
    EXPECT_GE(steered, 40);
}

// With a negative speed it flees diagonally at |speed| / sqrt 2 on each axis.
TEST_F(EnemyMoveTest, HomingWithNegativeSpeedFleesDiagonally) {
    MapText map = Ground();
    map.Put(4, 9, 'H');
    ASSERT_TRUE(Start(Source(CharaPen('H', 10, "chara ﾋｺｳ = 1\nchara ^ｽﾋﾟｰﾄﾞ@ = -3\nchara ｾｲﾘｮｸ = 1\n"), map)));
    Enemy* e = &g_lpCharacterList->front();
    const int serial = e->m_nSerial;
    const double k = 3.0 / N() / std::sqrt(2.0);
    double x = e->m_dX, y = e->m_dY;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(Frame());
        e = Find(serial);
        ASSERT_NE(e, nullptr);
        EXPECT_DOUBLE_EQ(e->m_dVX, k) << "frame " << i;   // right of the player: away to the right
        EXPECT_DOUBLE_EQ(e->m_dVY, -k) << "frame " << i;  // above: away upwards
        EXPECT_NEAR(e->m_dX - x, 3 / std::sqrt(2.0), 1e-6);
        EXPECT_NEAR(e->m_dY - y, -3 / std::sqrt(2.0), 1e-6);
        EXPECT_EQ(e->m_nFacing, 1);
        x = e->m_dX;
        y = e->m_dY;
    }
}

// A harmless follower (damage 0, positive speed) stops on arrival and
// mirrors the player's facing, whichever way it came from.
TEST_F(EnemyMoveTest, HarmlessFollowerMirrorsThePlayerOnArrival) {
    MapText map = Ground();
    map.Put(6, 9, 'H');
    ASSERT_TRUE(Start(Source(CharaPen('H', 10, "chara ﾋｺｳ = 1\nchara ^ｽﾋﾟｰﾄﾞ@ = 2\nchara ｾｲﾘｮｸ = 1\n"), map)));
    Enemy* e = &g_lpCharacterList->front();
    const int serial = e->m_nSerial;
    ASSERT_EQ(g_Player.m_nFacing, 1);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(Frame());
    // Arrived: its sprite centre within 3 pixels of the player's.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(Frame());
        e = Find(serial);
        ASSERT_NE(e, nullptr);
        const SpriteInfo& a = e->m_Sprite;
        const double ex = Trunc(e->m_dX - a.nOffX) + (a.nDrawW >> 1), ey = Trunc(e->m_dY - a.nOffY) + (a.nDrawH >> 1);
        const SpriteInfo& p = g_Player.m_Sprite;
        const double px = Trunc(g_Player.m_dX - p.nOffX) + (p.nDrawW >> 1);
        const double py = Trunc(g_Player.m_dY - p.nOffY) + (p.nDrawH >> 1);
        EXPECT_LT(std::fabs(ex - px), 4) << "frame " << i;
        EXPECT_LT(std::fabs(ey - py), 4) << "frame " << i;
        EXPECT_EQ(e->m_nFacing, 1) << "frame " << i;
    }
    // The player turns left (one frame's step); the follower comes after him
    // and takes his new facing.
    Hold(VK_LEFT, 1);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Frame());
    ASSERT_EQ(g_Player.m_nFacing, 0);
    e = Find(serial);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_nFacing, 0);
}

// ---- the boss ----------------------------------------------------------------------------

// A boss (type 11) on foot facing left on a fixed screen walks right at its
// sub-speed until its screen left reaches 608, then keeps between 608 and
// 624 while the player is to its left.
TEST_F(EnemyMoveTest, BossKeepsToTheRightEdgeOfAFixedView) {
    MapText map = Ground();
    map.Put(8, 12, 'B');
    ASSERT_TRUE(Start(Source(CharaPen('B', 11, "chara ^ｻﾌﾞｽﾋﾟｰﾄﾞ@ = 2\n"), map, "scroll-x = 121\n")));
    ASSERT_EQ(Scene().m_ScrollX.bFixed, 1);
    Enemy* b = &g_lpCharacterList->front();
    const int serial = b->m_nSerial;
    auto screenL = [](const Enemy& e) {
        return Trunc(e.m_dX - e.m_Sprite.nOffX - Trunc(Scene().m_ScrollX.dPos));
    };
    const int l0 = screenL(*b);
    ASSERT_LT(l0, 600);
    int arrival = -1, prev = l0;
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(Frame());
        b = Find(serial);
        ASSERT_NE(b, nullptr);
        const int l = screenL(*b);
        if (arrival < 0) {
            // 2 pixels a frame (a sub-step's worth less when it gets there mid-frame).
            ASSERT_GT(l, prev) << "frame " << i;
            ASSERT_LE(l, prev + 2) << "frame " << i;
            if (l >= 608) arrival = i + 1;
        } else {
            ASSERT_GE(l, 608) << "frame " << i;
            ASSERT_LE(l, 624) << "frame " << i;
        }
        prev = l;
    }
    ASSERT_GT(arrival, 0);
    EXPECT_NEAR(arrival, (608 - l0) / 2.0, 1.0);
}

// A flying boss goes up and down in legs of its range: the first leg goes
// up for a positive speed, down for a negative one, and a negative speed
// makes legs as long as a positive one.
class FlyingBoss : public EnemyMoveTest, public ::testing::WithParamInterface<int> {};

TEST_P(FlyingBoss, LegsOfTheRange) {
    const int speed = GetParam();
    MapText map = Ground();
    map.Put(16, 7, 'B');
    ASSERT_TRUE(Start(Source(CharaPen('B', 11, "chara ﾋｺｳ = 1\nchara ^ｽﾋﾟｰﾄﾞ@ = " + std::to_string(speed) +
                                                   "\nchara ｲﾄﾞｳﾊﾝｲ = 2\nchara ^ｻﾌﾞｽﾋﾟｰﾄﾞ@ = 0\n"),
                             map, "scroll-x = 121\n")));
    Enemy* b = &g_lpCharacterList->front();
    const int serial = b->m_nSerial;
    const double y0 = b->m_dY;
    double minY = y0, maxY = y0;
    int reversals = 0;
    double prev = y0, dir = 0;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(Frame());
        b = Find(serial);
        ASSERT_NE(b, nullptr);
        if (i == 0) {
            if (speed > 0)
                EXPECT_LT(b->m_dY, y0);
            else
                EXPECT_GT(b->m_dY, y0);
        }
        const double d = b->m_dY - prev;
        if (d != 0 && dir != 0 && (d > 0) != (dir > 0)) ++reversals;
        if (d != 0) dir = d;
        prev = b->m_dY;
        minY = std::min(minY, b->m_dY);
        maxY = std::max(maxY, b->m_dY);
    }
    // A leg is trunc(64 / |speed|) + 1 frames: 33 frames, 66 pixels.
    EXPECT_NEAR(maxY - minY, 66, 2 * std::abs(speed) + 0.5);
    EXPECT_GE(reversals, 4);
    EXPECT_LE(reversals, 7);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FlyingBoss, ::testing::Values(2, -2));

} // namespace
