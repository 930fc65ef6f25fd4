// The actors' own rules: game object clamps and scaling, reach and push
// speeds, life and gauge, jump speeds, the player's forms, light, camera
// following and moves, the player's action lists and jumps, and items.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/shell_services.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "stage/model.h"
#include "tests/driver/driver.h"

namespace {

// The observer is a plain function pointer with no context argument, so the log of played sounds
// lives at namespace scope. SetUp empties it, which lets a test count from zero.
std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }

int CountSound(int n) {
    int c = 0;
    for (int s : g_sounds) c += s == n;
    return c;
}

// A 32 x 15 stage at collision level 10 (N = 10), its padded map empty, the
// camera axes filled as stage set-up fills them.
class Actors : public ::testing::Test {
protected:
    // The order matters: the header is filled first because the map size and both camera axes are
    // derived from it, and the scene must exist before its axes can be set. Any test object that
    // reads g_lpPlayScene or g_StageHeader has to be made after this has run.
    void SetUp() override {
        InitNewStageHeader(&g_StageHeader);
        SetHitLevel(&g_StageHeader, 10);
        scene_ = std::make_unique<PlayScene>();
        g_lpPlayScene = scene_.get();
        const StageHeader& h = g_StageHeader;
        // The padded map is twice the stage width and 20 rows taller: 2 x 32 x (15 + 20) = 2240
        // cells. This must agree with nPaddedCells of the two axes, 64 and 35, or cell indices
        // would run past the vector.
        g_BlockMap.assign(static_cast<size_t>(2 * h.m_nWidth * (h.m_nHeight + 20)), BlockDef{});

        ScrollAxis& x = scene_->m_ScrollX;
        x.nAxis = 0;
        x.nView = 640;
        x.nPad = h.m_nWidth / 2;
        x.nPaddedPx = 2 * h.m_nWidthPx;
        x.nPaddedCells = 2 * h.m_nWidth;
        // A padded row is twice as wide as a stage row, hence one more bit. SolidCell shifts a row
        // number by this to reach the row's first cell.
        x.nPaddedShift = h.m_nWidthShift + 1;
        // The stage lies in the middle of the padded map: 16 x 32 = 512 up to (64 - 16) x 32 =
        // 1536, the upper bound being exclusive. Vertically it is 320 up to (35 - 10) x 32 = 800.
        x.nStageMin = x.nPad * 32;
        x.nStageMax = (x.nPaddedCells - x.nPad) * 32;
        x.nMin = x.nStageMin;
        x.nMax = x.nStageMax;

        ScrollAxis& y = scene_->m_ScrollY;
        y.nAxis = 1;
        y.nView = 480;
        y.nPad = 10;
        y.nPaddedPx = h.m_nHeightPx + 640;
        y.nPaddedCells = h.m_nHeight + 20;
        y.nStageMin = 320;
        y.nStageMax = (y.nPaddedCells - 10) * 32;
        y.nMin = y.nStageMin;
        y.nMax = y.nStageMax;

        std::memset(&g_Input, 0, sizeof g_Input);
        // Zeroed input is not yet neutral: 5 is the direction code for no direction, and a flying
        // player takes its speed from this code.
        g_Input.nDirCode = 5;
        g_sounds.clear();
        SetSoundObserver(&RecordSound);
    }

    // The global pointer is cleared before the scene is freed, so it never points at a dead scene.
    // Players and items local to a test body are already destroyed by then; a fixture member is
    // destroyed later.
    void TearDown() override {
        SetSoundObserver(nullptr);
        g_lpPlayScene = nullptr;
        scene_.reset();
        g_BlockMap.clear();
    }

    // A player start: graphic 1, facing right, life 10, scale 1.
    static CharaDef StartDef() {
        CharaDef d{};
        d.m_nKind = 1;
        d.m_nGraphic = 1;
        d.m_nFacing = 1;
        d.m_nScale = 1;
        d.m_nLife = 10;
        d.m_nSpeed = 20;
        return d;
    }

    // Times are in units of 6 x N sub-steps. Keys 1 to 3 are used here for buttons, 6 and 7 add to
    // the lists of buttons 2 and 3, and -1 makes an automatic page. Values are narrowed to bytes,
    // so arguments must fit in them.
    static ActionPage Page(int kind, int key, int useTime, int interval = 0, int cost = 0) {
        ActionPage p{};
        p.m_nKind = static_cast<int8_t>(kind);
        p.m_nKey = static_cast<int8_t>(key);
        p.m_nUseTime = static_cast<int8_t>(useTime);
        p.m_nInterval = static_cast<int8_t>(interval);
        p.m_nLifeCost = static_cast<uint8_t>(cost);
        return p;
    }

    // A solid cell of the map, for a player to stand on.
    int SolidCell() {
        // The index is column 5 of padded row 24. Callers store it in m_nFootCell themselves, so a
        // player can stand without a movement or collision pass.
        const int i = 5 + (24 << scene_->m_ScrollX.nPaddedShift);
        g_BlockMap[static_cast<size_t>(i)].m_nBlockNo = 1;
        g_BlockMap[static_cast<size_t>(i)].m_nHitType = 2;
        // GetBlockHit answers 0 for the team named here, so a 0 would let team 0 through the
        // block.
        g_BlockMap[static_cast<size_t>(i)].m_nPassTeam = -1;
        return i;
    }

    std::unique_ptr<PlayScene> scene_;
    // Sub-steps per drawn frame, equal to the collision level given in SetUp. Byte speeds are
    // divided by it and action times multiplied by it, so the expected values below change with
    // it.
    const int N = 10;
};

TEST_F(Actors, ClampCodesAndPositions) {
    struct Case {
        bool vertical;
        // Mode 2 holds the body inside the padded map, 1 inside the stage and 0 inside the camera
        // limits. Another value, such as 9, leaves the position alone even at -50.
        int mode;
        double pos;
        // The code tells how far out the body was: 3 beyond the padded map, 2 beyond the stage, 1
        // beyond the camera limits. Vertically the bottom side adds 3, giving 6, 5 and 4. An edge
        // that the mode corrects at the stage or camera gives 0, as 100 in mode 1 becomes 512 with
        // code 0.
        int code;
        // The far side is tested with the body's last pixel. At x 2033 it is 2033 + 15 = 2048, one
        // past 2047, so x becomes 2048 - 16 = 2032.
        double after;
    };
    // Body 16 x 24. Horizontal: padded 0-2047, stage 512-1535, camera 600-1399.
    // Vertical: padded 0-1119, stage 320-799, camera 400-699.
    const Case cases[] = {
        {false, 2, -0.5, 3, 0},      {false, 2, 2033, 3, 2032},  {false, 2, 100, 2, 100},
        {false, 2, 1530, 2, 1530},   {false, 2, 550, 1, 550},    {false, 2, 1390, 1, 1390},
        {false, 2, 800, 0, 800},     {false, 1, 100, 0, 512},    {false, 1, 1530, 0, 1520},
        {false, 1, 550, 1, 550},     {false, 0, 550, 0, 600},    {false, 0, 1395, 0, 1384},
        {false, 9, -50, 0, -50},     {true, 2, -1, 3, 0},        {true, 2, 1100, 6, 1096},
        {true, 2, 300, 2, 300},      {true, 2, 790, 5, 790},     {true, 2, 350, 1, 350},
        {true, 2, 690, 4, 690},      {true, 2, 500, 0, 500},     {true, 1, 850, 0, 776},
        {true, 1, 300, 0, 320},      {true, 1, 350, 1, 350},     {true, 1, 690, 4, 690},
        {true, 0, 350, 0, 400},      {true, 0, 690, 0, 676},
    };
    // The camera limits are made narrower than the stage, so the three nested ranges differ and
    // each code can be told from the others.
    scene_->m_ScrollX.nMin = 600;
    scene_->m_ScrollX.nMax = 1400;
    scene_->m_ScrollY.nMin = 400;
    scene_->m_ScrollY.nMax = 700;
    for (const Case& c : cases) {
        GameObject o;
        o.m_nBodyW = 16;
        o.m_nBodyH = 24;
        if (c.vertical) {
            o.m_dY = c.pos;
            EXPECT_EQ(o.ClampY(c.mode), c.code) << "y " << c.pos << " mode " << c.mode;
            EXPECT_EQ(o.m_dY, c.after) << "y " << c.pos << " mode " << c.mode;
            // The test never sets the far edge or the cells, so the clamp has to refresh them even
            // when it leaves the position as it was.
            EXPECT_EQ(o.m_dBottom, c.after + 23);
            EXPECT_EQ(o.m_nCellB, play::CellOf(c.after + 23));
        } else {
            o.m_dX = c.pos;
            EXPECT_EQ(o.ClampX(c.mode), c.code) << "x " << c.pos << " mode " << c.mode;
            EXPECT_EQ(o.m_dX, c.after) << "x " << c.pos << " mode " << c.mode;
            EXPECT_EQ(o.m_dRight, c.after + 15);
            EXPECT_EQ(o.m_nCellL, play::CellOf(c.after));
        }
    }
}

TEST_F(Actors, RescaleKeepsCentreAndBottom) {
    GameObject o;
    o.Setup(2, 5, 0, 1, nullptr, 0, 0, 8, 2, 16, 30, 32, 32, 1, 0, 1);
    o.m_dX = 800;
    o.m_dY = 500;
    // The second argument is the scale the object has at the time of the call. The centre is 800 +
    // 8 = 808, so the 48-wide body starts at 808 - 24 = 784. The bottom is 500 + 30 = 530, so the
    // 90-high body starts at 440.
    o.SetScale(3, 1);
    EXPECT_EQ(o.m_dX, 784);
    EXPECT_EQ(o.m_dY, 440);
    EXPECT_EQ(o.m_nBodyW, 48);
    EXPECT_EQ(o.m_nBodyH, 90);
    EXPECT_EQ(o.m_dBottom, 529);  // 500 + 30 - 1: the bottom stays
    EXPECT_EQ(o.m_Sprite.nOffX, 24);
    EXPECT_EQ(o.m_Sprite.nOffY, 6);
    EXPECT_EQ(o.m_Sprite.nDrawW, 96);
    EXPECT_EQ(o.m_Sprite.nDrawH, 96);

    // A scale below 1 counts as 1: back to the base size, never a negative one.
    o.SetScale(-1, 3);
    EXPECT_EQ(o.m_nBodyW, 16);
    EXPECT_EQ(o.m_nBodyH, 30);
    EXPECT_EQ(o.m_dX, 800);
    EXPECT_EQ(o.m_dY, 500);
    o.SetScale(0, 1);
    EXPECT_EQ(o.m_nBodyW, 16);
    EXPECT_EQ(o.m_dX, 800);
}

// With types 3 and 4 and no extra reach, the range is the sprite itself, 100 to 132: a body
// starting at 132 is in, one starting at 133 or ending at 99 is out. Type 5 with a = 40 reaches
// left to 116 - 16 - 40 = 60, and with b = 40 right to 172. With b = 0 the right limit is the
// centre, 116.
TEST_F(Actors, ReachOnScreenRectangles) {
    GameObject self;
    self.m_Sprite.nScrL = 100;  // sprite centre 116, half width 16
    self.m_Sprite.nDrawW = 32;
    struct Case {
        int a, b, type;
        int otherBodyL, otherBodyR;
        int in;
    };
    const Case cases[] = {
        {0, 0, 3, 128, 143, 1}, {0, 0, 4, 132, 150, 1}, {0, 0, 3, 133, 150, 0}, {0, 0, 4, 80, 99, 0},
        {40, 0, 5, 110, 125, 1}, {40, 0, 5, 117, 130, 0}, {40, 0, 5, 40, 60, 1}, {40, 0, 5, 40, 59, 0},
        {0, 40, 5, 172, 180, 1}, {0, 40, 5, 173, 180, 0}, {0, 0, 5, 116, 120, 1}, {0, 0, 5, 117, 120, 0},
    };
    for (const Case& c : cases) {
        GameObject other;
        // The body is the sprite rectangle less the offset on both sides, so the sprite edges are
        // set 8 pixels outside the wanted body. The test thus fails if the sprite edges are
        // compared instead.
        other.m_Sprite.nOffX = 8;
        other.m_Sprite.nScrL = c.otherBodyL - 8;
        other.m_Sprite.nScrR = c.otherBodyR + 8;
        EXPECT_EQ(self.IsInReach(&other, c.a, c.b, c.type), c.in)
            << c.a << "," << c.b << " type " << c.type << " body " << c.otherBodyL << "-" << c.otherBodyR;
    }
}

TEST_F(Actors, LaunchSpeedSharesThePower) {
    double vx = 1, vy = 2;
    // Power 0 leaves both speeds untouched, while a power without a direction, as in the next
    // call, sets both to 0.
    GameObject::LaunchSpeed(&vx, &vy, 0, 1, 1);
    EXPECT_EQ(vx, 1);
    EXPECT_EQ(vy, 2);
    GameObject::LaunchSpeed(&vx, &vy, 4, 0, 0);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 0);

    // N v^2 + v = 32 x the power on its axis.
    GameObject::LaunchSpeed(&vx, &vy, 4, 3, 0);
    EXPECT_NEAR(N * vx * vx + vx, 128, 1e-9);
    EXPECT_GT(vx, 0);
    EXPECT_EQ(vy, 0);
    // Two equal components get power 2 each, so the right side is 64 and both speeds are about
    // -2.48. The formula holds for the size of the speed, hence the minus sign in the check.
    GameObject::LaunchSpeed(&vx, &vy, 4, -1, -1);
    EXPECT_NEAR(N * vx * vx - vx, 64, 1e-9);
    EXPECT_LT(vx, 0);
    EXPECT_EQ(vx, vy);
    // A negative power turns the push round, so a direction to the right gives a speed to the
    // left.
    GameObject::LaunchSpeed(&vx, &vy, -4, 1, 0);
    EXPECT_LT(vx, 0);
}

TEST_F(Actors, ChangeLifeAndGauge) {
    struct Case {
        int maxLife, life, delta;
        int answer, lifeAfter, timer, len;
        double gaugeDelta;
    };
    // The full gauge is 50 pixels. Life 7 of 10 gives 35, and the loss of 3 gives a band of -15;
    // healing from 4 to 6 gives 30 and +10. A maximum of 255 means life cannot change, and the
    // timer stays 0 when no gauge is to be shown.
    const Case cases[] = {
        {10, 10, 5, 0, 10, 0, 0, 0},       // full: nothing, no gauge
        {10, 10, -3, 0, 7, 120, 35, -15},  // 35 pixels and a 15-pixel damage band
        {10, 4, 2, 0, 6, 120, 30, 10},
        {10, 2, -5, 1, 0, 0, 0, 0},        // emptied: answer 1, no gauge
        {255, 5, -100, 0, 5, 0, 0, 0},     // invulnerable
        {0, 0, 3, 1, 0, 0, 0, 0},          // no maximum: no division
    };
    for (const Case& c : cases) {
        Character ch;
        ch.m_Def.m_nLife = static_cast<uint8_t>(c.maxLife);
        ch.m_nLife = c.life;
        EXPECT_EQ(ch.ChangeLife(c.delta), c.answer) << c.maxLife << " " << c.life << " " << c.delta;
        EXPECT_EQ(ch.m_nLife, c.lifeAfter);
        EXPECT_EQ(ch.m_nGaugeTimer, c.timer);
        EXPECT_EQ(ch.m_nGaugeLen, c.len);
        EXPECT_DOUBLE_EQ(ch.m_dGaugeDelta, c.gaugeDelta);
    }

    // The change band fades over 60 frames; the gauge shows for 120.
    Character ch;
    ch.m_Def.m_nLife = 10;
    ch.m_nLife = 10;
    ch.ChangeLife(-3);
    // Each draw call moves the gauge on by one frame, even with a null target. The band of -15
    // shrinks by 0.25 a frame, so half is left after 30 calls.
    for (int i = 0; i < 30; ++i) ch.DrawLifeGauge(nullptr);
    EXPECT_NEAR(ch.m_dGaugeDelta, -7.5, 1e-9);
    for (int i = 0; i < 31; ++i) ch.DrawLifeGauge(nullptr);
    EXPECT_EQ(ch.m_nGaugeTimer, 59);
    EXPECT_EQ(ch.m_dGaugeDelta, 0);
    // More calls than the timer has left: it has to stop at 0 and not go negative.
    for (int i = 0; i < 70; ++i) ch.DrawLifeGauge(nullptr);
    EXPECT_EQ(ch.m_nGaugeTimer, 0);
}

TEST_F(Actors, JumpSpeedsAndApex) {
    const double g = g_StageHeader.m_dGravityStep;
    Character ch;
    ch.m_nKind = 2;
    EXPECT_DOUBLE_EQ(ch.JumpSpeedForHeight(0), -g);
    const double v = ch.JumpSpeedForHeight(7);
    // The speed is negative because y grows downwards. Summing it with gravity added at each
    // sub-step gives a rise of 16 pixels per unit of height, so height 7 is 112 pixels. The term g
    // x v comes from this stepwise sum.
    EXPECT_NEAR(v * v + g * v, 32 * 7 * g, 1e-12);
    // A negative height is held at no rise: no NaN.
    const double neg = ch.JumpSpeedForHeight(-5);
    EXPECT_FALSE(std::isnan(neg));
    // With the root held at 0, only the half-step term -g / 2 is left.
    EXPECT_DOUBLE_EQ(neg, -g * 0.5);

    ch.m_nKind = 1;  // the player's rise is scaled by the stage gravity
    EXPECT_DOUBLE_EQ(ch.JumpSpeedForHeight(0), -g * (0.99 - 0.025 * 0.4));

    // A speed of -g needs one sub-step of gravity to reach 0. The other N are the first frame of a
    // jump, in which the speed is held against gravity.
    EXPECT_EQ(FramesToApex(-g), N + 1);
    // Without gravity there is no apex to divide out, so only the held frame remains.
    g_StageHeader.m_dGravityStep = 0;
    EXPECT_EQ(FramesToApex(-1), N);
}

TEST_F(Actors, ActionTimes) {
    Character ch;
    ActionRecord r{};
    ActionPage p = Page(1, 1, 0, 2);
    // The cool-down is the interval less the timing, (2 - 5) units, held at 0. PagesFiledByTrigger
    // has the ordinary case, where 2 - 1 leaves one unit.
    p.m_nTiming = 5;  // timing beyond the interval: no cool-down
    p.m_nSpeed = 30;
    p.m_nMaxSpeed = 15;
    ch.BuildActionTimes(&r, p);
    EXPECT_EQ(r.nInterval, 2 * 6 * N);
    EXPECT_EQ(r.nCoolDown, 0);
    EXPECT_EQ(r.nUseLen, 0);
    EXPECT_EQ(r.nUseStep, 0);
    EXPECT_DOUBLE_EQ(r.dSpeed, 3.0);
    EXPECT_DOUBLE_EQ(r.dMaxSpeed, 1.0);  // byte 25 / N in integers

    ActionRecord m{};
    ActionPage move = Page(5, 1, 0);
    move.m_nImpact = 3;
    ch.BuildActionTimes(&m, move);  // use time 0: no divide by zero
    EXPECT_EQ(m.dSpeed, 0);
    // An impact of 3 is 3 x 16 = 48 pixels. A use time of 2 spreads it over 2 x 6 x 10 = 120
    // sub-steps, which gives 0.4.
    move.m_nUseTime = 2;
    ch.BuildActionTimes(&m, move);  // 48 pixels over 12 frames of 10 sub-steps
    EXPECT_DOUBLE_EQ(m.dSpeed, 0.4);
    EXPECT_EQ(m.nUseStep, 6 * N);
}

TEST_F(Actors, KnockbackAndPushes) {
    Character ch;
    ch.m_dAX = 0.5;
    // The push goes left while the inertia points right. Inertia against the push is cancelled so
    // that it cannot eat up the knock-back; inertia along with it is kept, as the second character
    // shows.
    ch.Knockback(4, -1, 0);
    EXPECT_LT(ch.m_dPushX, 0);
    EXPECT_EQ(ch.m_dAX, 0);  // pointed the other way
    EXPECT_EQ(ch.m_bKnockedBack, 1);
    Character along;
    along.m_dAX = -0.5;
    along.Knockback(4, -1, 0);
    EXPECT_EQ(along.m_dAX, -0.5);

    // A downward push on a block is dropped; a flyer carries it.
    Character foot;
    foot.m_nFootCell = SolidCell();
    foot.m_dPushY = 0.5;
    foot.ApplyPushY();
    EXPECT_EQ(foot.m_dPushY, 0);
    EXPECT_EQ(foot.m_dVY, 0);
    Character flyer;
    flyer.m_bFly = 1;
    flyer.m_dPushY = 0.5;
    flyer.ApplyPushY();
    // The push is not used up by the call: each pass adds it again, 0.5 + 0.5 = 1.0.
    flyer.ApplyPushY();
    EXPECT_EQ(flyer.m_dVY, 1.0);
}

TEST_F(Actors, WarpOutOfThePaddedMapIsRefused) {
    Character ch;
    ch.m_nBodyW = 16;
    ch.m_nBodyH = 24;
    ch.m_dX = 10;
    ch.m_dY = 500;
    ch.m_dRight = 25;
    ch.m_dBottom = 523;
    ActionRecord r{};
    r.page.m_nDirection = 2;  // left
    // The target is 10 - 32 = -22, left of the padded map. The answer is then 0, and both the
    // position and the stored edges must be as before, or later collision tests would use a place
    // the body never reached.
    r.dWarpDist = 32;
    EXPECT_EQ(ch.TeleportRelative(&r, &ch), 0);
    EXPECT_EQ(ch.m_dX, 10);
    EXPECT_EQ(ch.m_dRight, 25);
}

TEST_F(Actors, SharedHelpers) {
    BlockDef cell{};
    cell.m_nHitType = 2;
    cell.m_nPassTeam = 3;
    EXPECT_EQ(GetBlockHit(cell, 3), 0);
    EXPECT_EQ(GetBlockHit(cell, 1), 2);
    // A cell with a switch mask is there only while the scene has that switch on; with the switch
    // off it answers 0 whatever its hit type.
    cell.m_dwSwitchMask = 4;
    EXPECT_EQ(GetBlockHit(cell, 1), 0);
    scene_->m_dwSwitch = 4;
    EXPECT_EQ(GetBlockHit(cell, 1), 2);

    int8_t speed = 58, level = 9, never = -1;  // -1 is the byte 255
    // Speeds are held within -60 to 60 and levels within 0 to 10: 58 + 5 stops at 60 and 9 + 5 at
    // 10. A level of -1 stands outside this range and is left alone, while the speed beside it
    // still changes.
    AddSpeedAndLevel(&speed, 5, &level, 5);
    EXPECT_EQ(speed, 60);
    EXPECT_EQ(level, 10);
    speed = -60;
    level = 1;
    AddSpeedAndLevel(&speed, -10, &level, -5);
    EXPECT_EQ(speed, -60);
    EXPECT_EQ(level, 0);
    AddSpeedAndLevel(&speed, 1, &never, 4);
    EXPECT_EQ(never, -1);
    EXPECT_EQ(speed, -59);

    // The phase counts in 1/N degrees, so a full turn is 3600. 3590 + 10 wraps to 0, and a phase
    // already at 3600 goes to 3610 and wraps to 10. The returned speed does not matter here.
    int32_t phase = 359 * N;
    WaveSpeedCos(1, 1, &phase, N, 0);
    EXPECT_EQ(phase, 0);
    phase = 359 * N + N;
    WaveSpeedCos(1, 1, &phase, N, 0);
    EXPECT_EQ(phase, N);
}

TEST_F(Actors, LightByte) {
    struct Case {
        int b, size, type;
    };
    // Types 3 and 4 have 11 codes each, in steps of 32 from 0: code 11 gives 10 x 32 = 320. In
    // types 5 and 6 two codes share a size, starting at 32: 23 and 24 give 32, 25 gives 64.
    const Case cases[] = {
        {0, 0, 0},    {1, 0, 3},     {11, 320, 3}, {12, 0, 4},    {22, 320, 4},   {23, 32, 5},  {24, 32, 5},
        {25, 64, 5},  {32, 160, 5},  {33, 32, 6},  {127, 1536, 6}, {255, 0, 1},   {254, 0, 2},  {200, 7, 7},
    };
    for (const Case& c : cases) {
        // The 7s are markers: code 200 has no meaning and must leave both outputs untouched.
        int32_t size = 7, type = 7;
        DecodeLightByte(c.b, &size, &type);
        EXPECT_EQ(size, c.size) << c.b;
        EXPECT_EQ(type, c.type) << c.b;
    }
}

TEST_F(Actors, StartStagePlacesAndFollows) {
    CharaDef def = StartDef();
    def.m_nScale = 0;
    Player p;
    // The definition is passed by pointer and corrected in place, so the caller's copy and the
    // player's own copy agree on the scale.
    p.StartStage(0, &def);
    EXPECT_EQ(def.m_nScale, 1);  // written back into the definition
    EXPECT_EQ(p.m_Def.m_nScale, 1);
    EXPECT_EQ(p.m_nLife, 10);
    EXPECT_EQ(p.m_nBodyW, 16);
    EXPECT_EQ(p.m_nBodyH, 24);
    EXPECT_EQ(p.m_bJumpReady, 1);
    EXPECT_DOUBLE_EQ(p.m_dWalkSpeed, 2.0);
    ASSERT_TRUE(p.m_pShotList);
    ASSERT_TRUE(p.m_pHitList);
    ASSERT_TRUE(p.m_lpContacts);

    // Near the stage's left edge the camera meets its limit.
    p.SetBlockPos(5, 13);
    EXPECT_EQ(p.m_dX, (5 + 16) * 32 + 8 + 0.5);
    EXPECT_EQ(p.m_dY, (13 + 10) * 32 + 8);
    EXPECT_EQ(p.m_dBottom, 767);
    EXPECT_EQ(scene_->m_ScrollX.dPos, 512);
    // The screen rectangle depends on the camera, so it has to be worked out again after each
    // move. Here it is 680.5 - 8 - 512 = 160.5, cut to 160.
    p.CalcScreenRect();
    EXPECT_EQ(p.m_Sprite.nScrL, 160);
    EXPECT_EQ(p.m_HitB.box.x0, 680 + 7);
    EXPECT_EQ(p.m_HitB.box.y1, 744 + 8 + 8 - 1);

    // In the middle the sprite sits at the screen centre.
    p.SetBlockX(15);
    // 312 is half the view less half the body, 320 - 8, which puts the body's centre at the middle
    // of the view.
    EXPECT_EQ(scene_->m_ScrollX.dPos, 1000.5 - 312);
    p.CalcScreenRect();
    EXPECT_EQ(p.m_Sprite.nScrL, 320 - 16);
    EXPECT_EQ(p.m_Sprite.nScrR, 335);

    p.FreeLists();
    p.FreeLists();  // twice is harmless
    EXPECT_FALSE(p.m_pShotList);
    EXPECT_FALSE(p.m_pActionList[0]);
}

TEST_F(Actors, FormsAtScaleTwo) {
    CharaDef def = StartDef();
    def.m_nScale = 2;
    Player p;
    p.StartStage(0, &def);
    const struct {
        // A reference and not a copy, so the table shows the player's boxes as they are when read.
        // The loop must therefore run before SetForm changes them.
        const HitBox& box;
        int dx, dy, w, h;
    } foot[] = {{p.m_HitA, 0, 0, 32, 32}, {p.m_HitB, 14, 16, 4, 16}};
    EXPECT_EQ(p.m_nBodyW, 32);
    EXPECT_EQ(p.m_nBodyH, 48);
    for (const auto& f : foot) {
        EXPECT_EQ(f.box.dx, f.dx);
        EXPECT_EQ(f.box.dy, f.dy);
        EXPECT_EQ(f.box.w, f.w);
        EXPECT_EQ(f.box.h, f.h);
    }

    // The first argument picks the form, 1 being the flying one. Its body is 16 x 16 at scale 1,
    // so only the height changes from walking, and the boxes are again doubled.
    p.SetForm(1, 1);
    EXPECT_EQ(p.m_bFly, 1);
    EXPECT_EQ(p.m_nBodyW, 32);
    EXPECT_EQ(p.m_nBodyH, 32);
    EXPECT_EQ(p.m_Sprite.nDrawW, 64);
    EXPECT_EQ(p.m_Sprite.nOffY, 16);
    EXPECT_EQ(p.m_HitA.dy, 4);
    EXPECT_EQ(p.m_HitA.h, 24);
    EXPECT_EQ(p.m_HitB.dx, 14);
    EXPECT_EQ(p.m_HitB.dy, 12);
    EXPECT_EQ(p.m_HitB.h, 8);
    EXPECT_EQ(p.m_HitB.bh, 4);

    p.m_Def.m_nScale = -1;  // an item can set -1: sizes as scale 1
    p.SetForm(0, 1);
    EXPECT_EQ(p.m_nBodyW, 16);
    EXPECT_EQ(p.m_nBodyH, 24);
}

TEST_F(Actors, WalkingAndFlyingSwitchKeepsTheFeet) {
    CharaDef def = StartDef();
    Player p;
    p.StartStage(0, &def);
    p.SetBlockPos(5, 13);
    // The flying body is 8 pixels lower in height, so y goes from 744 to 752 and the bottom stays
    // at 767. Without this the player would hang above the floor or sink into it on each switch.
    p.ChangeMoveType(1);
    EXPECT_EQ(p.m_bFly, 1);
    EXPECT_EQ(p.m_Def.m_nFlight, 1);
    EXPECT_EQ(p.m_dY, 752);
    EXPECT_EQ(p.m_dBottom, 767);

    p.m_dVX = p.m_dVY = p.m_dAX = p.m_dAY = 1;
    // Going back to walking clears speed and inertia on both axes and marks the player as falling,
    // so nothing from the flight carries on.
    p.ChangeMoveType(0);
    EXPECT_EQ(p.m_bFly, 0);
    EXPECT_EQ(p.m_dY, 744);
    EXPECT_EQ(p.m_dVX, 0);
    EXPECT_EQ(p.m_dVY, 0);
    EXPECT_EQ(p.m_dAX, 0);
    EXPECT_EQ(p.m_dAY, 0);
    EXPECT_EQ(p.m_bFalling, 1);
}

TEST_F(Actors, InputAccelByInertiaType) {
    Player p;
    p.m_dMaxSpeed = 1.0;
    // An argument of 6 adds 6 / 10 / 60 = 0.01 a call. Directions are 0 left, 1 right, 2 up and 3
    // down. With type 1, pushing against the present inertia counts double, 0.02.
    const double a = 6.0 / N / 60;
    struct Case {
        int type, dir;
        double before, after;
    };
    const Case cases[] = {
        {1, 0, 0.5, 0.5 - 2 * a},  // reversal: twice as quick
        {1, 0, -0.5, -0.5 - a},
        {1, 0, -0.995, -1.0},      // held at the cap
        {1, 1, -0.5, -0.5 + 2 * a},
        {2, 0, 0.5, 0.5 - a},      // type B: no quicker reversal
        {2, 1, 0.999, 1.0},
        {7, 0, 0.5, 0.5},          // unknown type: nothing
    };
    for (const Case& c : cases) {
        p.m_Def.m_nInertia = static_cast<int8_t>(c.type);
        p.m_dAX = c.before;
        p.InputAccel(c.dir, 6);
        EXPECT_NEAR(p.m_dAX, c.after, 1e-12) << c.type << " " << c.dir << " " << c.before;
    }
    p.m_Def.m_nInertia = 1;
    p.m_dAY = 0;
    p.InputAccel(2, 6);
    EXPECT_NEAR(p.m_dAY, -a, 1e-12);

    // Type 0 has no inertia: the argument is used as the speed itself and goes straight into the
    // velocity, not into m_dAX or m_dAY.
    p.m_Def.m_nInertia = 0;
    p.InputAccel(0, 2);
    EXPECT_EQ(p.m_dVX, -2);
    p.InputAccel(3, 2);
    EXPECT_EQ(p.m_dVY, 2);
}

TEST_F(Actors, ControlSpeedsFromInput) {
    CharaDef def = StartDef();
    Player p;
    p.StartStage(0, &def);
    p.SetBlockPos(5, 13);
    const double s = p.m_dWalkSpeed;

    g_Input.wDir = INPUT_LEFT | INPUT_RIGHT;  // left wins
    scene_->ControlPlayer(&p, &g_Input);
    EXPECT_EQ(p.m_dVX, -s);
    EXPECT_EQ(p.m_nFacing, 0);
    EXPECT_EQ(p.m_bWalking, 1);
    EXPECT_EQ(Anime_GetPattern(&p.m_Sprite.anime), PLAYER_WALK);
    g_Input.wDir = 0;
    scene_->ControlPlayer(&p, &g_Input);
    EXPECT_EQ(p.m_dVX, 0);
    EXPECT_EQ(p.m_bWalking, 0);

    p.ChangeMoveType(1);
    // A flyer reads nDirCode where a walker reads wDir. Code 9 is right and down here, as y grows
    // downwards. Each axis gets 2 / sqrt(2), about 1.41, so a diagonal is no faster than a
    // straight line.
    g_Input.nDirCode = 9;
    scene_->ControlPlayer(&p, &g_Input);
    EXPECT_DOUBLE_EQ(p.m_dVX, s / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(p.m_dVY, s / std::sqrt(2.0));
    g_Input.nDirCode = 5;
    scene_->ControlPlayer(&p, &g_Input);
    EXPECT_EQ(p.m_dVX, 0);
    EXPECT_EQ(p.m_dVY, 0);

    // A view scrolling by itself carries the flyer along.
    scene_->m_ScrollX.dSpeed = 0.1;
    scene_->ControlPlayer(&p, &g_Input);
    EXPECT_EQ(p.m_dVX, 0.1);
}

TEST_F(Actors, PagesFiledByTrigger) {
    CharaDef def = StartDef();
    def.m_Pages[0] = Page(1, 2, 1);
    def.m_Pages[1] = Page(5, 2, 1);   // replaces button 2's earlier page
    def.m_Pages[2] = Page(10, 6, 1);  // adds to button 2
    def.m_Pages[3] = Page(1, 3, 1);
    def.m_Pages[4] = Page(13, 7, 1);  // adds to button 3, at the front
    def.m_Pages[5] = Page(9, -1, 1);
    def.m_Pages[5].m_nInterval = 2;
    def.m_Pages[5].m_nTiming = 1;
    // This must be set before StartStage, which looks at the buttons to decide which records wait
    // for a release. Button 3 is up, so its records may start at once.
    g_Input.wButton = INPUT_BUTTON2;  // held while the lists are made
    Player p;
    p.StartStage(0, &def);

    ASSERT_EQ(p.m_pActionList[1]->size(), 2u);
    EXPECT_EQ(p.m_pActionList[1]->front().page.m_nKind, 5);
    EXPECT_EQ(p.m_pActionList[1]->back().page.m_nKind, 10);
    EXPECT_EQ(p.m_pActionList[1]->back().page.m_nKey, 2);  // 6 files as 2
    ASSERT_EQ(p.m_pActionList[2]->size(), 2u);
    EXPECT_EQ(p.m_pActionList[2]->front().page.m_nKind, 13);
    ASSERT_EQ(p.m_pActionList[4]->size(), 1u);
    EXPECT_EQ(p.m_pActionList[4]->front().nCoolDown, (2 - 1) * 6 * N);  // automatic: first start delayed
    EXPECT_EQ(p.m_pActionList[0]->size(), 0u);
    for (const ActionRecord& r : *p.m_pActionList[1]) {
        EXPECT_EQ(r.nCoolDown, COOLDOWN_IDLE);
        EXPECT_EQ(r.bWaitRelease, 1);
    }
    EXPECT_EQ(p.m_pActionList[2]->back().bWaitRelease, 0);

    // Held since the start: nothing until released and pressed again.
    const ActionRecord& turn = p.m_pActionList[1]->back();
    p.DoActions(&g_Input);
    EXPECT_EQ(turn.nRemain, 0);
    g_Input.wButton = 0;
    p.DoActions(&g_Input);
    EXPECT_EQ(turn.nRemain, 0);
    g_Input.wButton = INPUT_BUTTON2;
    p.DoActions(&g_Input);
    // The pass that starts an action also uses up its first sub-step, so 59 of the 60 are left.
    EXPECT_EQ(turn.nRemain, 6 * N - 1);
    EXPECT_EQ(p.m_nFacing, 0);  // turned on the first use step
}

TEST_F(Actors, LifeCostAndErrorSound) {
    CharaDef def = StartDef();
    def.m_Pages[0] = Page(10, 1, 1, 0, 3);
    Player p;
    p.StartStage(0, &def);
    // Life must exceed the cost: 3 - 3 would leave nothing, so the action is refused and no life
    // is taken. With 4 it starts and leaves 1.
    p.m_nLife = 3;
    // Just past the throttle limit, so the first refusal sounds at once instead of after a silent
    // period.
    p.m_nSoundTimer = 60 * N + 1;
    g_Input.wButton = INPUT_BUTTON1;
    p.DoActions(&g_Input);
    const ActionRecord& r = p.m_pActionList[0]->front();
    EXPECT_EQ(r.nRemain, 0);
    EXPECT_EQ(p.m_nLife, 3);
    EXPECT_EQ(CountSound(SOUND_ERROR), 1);
    p.DoActions(&g_Input);
    EXPECT_EQ(CountSound(SOUND_ERROR), 1);  // throttled

    p.m_nLife = 4;
    p.DoActions(&g_Input);
    EXPECT_EQ(p.m_nLife, 1);
    EXPECT_EQ(r.nRemain, 6 * N - 1);
}

// With too little life a held button sounds the error once per throttle
// period: the sound plays when the counter exceeds 60 x N, then counts again
// from 0, so the period is 60 x N + 1 action passes.
TEST_F(Actors, ErrorSoundPeriodIsSixtyTimesNPlusOnePasses) {
    CharaDef def = StartDef();
    def.m_Pages[0] = Page(10, 1, 1, 0, 3);
    Player p;
    p.StartStage(0, &def);
    p.m_nLife = 3;
    p.m_nSoundTimer = 60 * N + 1;
    g_Input.wButton = INPUT_BUTTON1;
    // With N = 10 the period is 601, so the sounds fall on passes 1, 602 and 1203. The loop ends
    // on the third one, which catches a period that is off by one either way.
    for (int pass = 1; pass <= 2 * (60 * N + 1) + 1; ++pass) {
        p.DoActions(&g_Input);
        const int expected = 1 + (pass - 1) / (60 * N + 1);
        ASSERT_EQ(CountSound(SOUND_ERROR), expected) << "pass " << pass;
    }
    EXPECT_EQ(p.m_nLife, 3);
}

// A transparency page hides the player for its use time, with one sound.
TEST_F(Actors, TransparencyLastsItsUseTime) {
    CharaDef def = StartDef();
    def.m_Pages[0] = Page(9, 1, 1);
    Player p;
    p.StartStage(0, &def);
    g_Input.wButton = INPUT_BUTTON1;
    p.DoActions(&g_Input);
    g_Input.wButton = 0;
    EXPECT_EQ(p.m_bActTransparent, 1);
    // The first pass and these 59 make the 60 sub-steps of one time unit; the next pass ends the
    // effect. The button is already up, which shows that the effect does not depend on holding it.
    for (int k = 1; k < 6 * N; ++k) {
        p.DoActions(&g_Input);
        ASSERT_EQ(p.m_bActTransparent, 1) << k;
    }
    p.DoActions(&g_Input);
    EXPECT_EQ(p.m_bActTransparent, 0);
    EXPECT_EQ(CountSound(SOUND_INVISIBLE), 1);
}

TEST_F(Actors, ActionKeysOffSilencesLaterRecords) {
    CharaDef def = StartDef();
    def.m_Pages[0] = Page(10, 2, 1);
    def.m_Pages[1] = Page(13, 1, 1);
    Player p;
    p.StartStage(0, &def);
    g_Input.wButton = INPUT_BUTTON1 | INPUT_BUTTON2;
    // Button 1's list runs before button 2's. Its page clears the buttons in the input itself, so
    // the turn on button 2 never sees the press and the player still faces right.
    p.DoActions(&g_Input);
    EXPECT_EQ(p.m_bActionKeysOff, 1);
    EXPECT_EQ(g_Input.wButton, 0);
    EXPECT_EQ(p.m_pActionList[1]->front().nRemain, 0);
    EXPECT_EQ(p.m_nFacing, 1);
}

// A shot on button 1 keeps the sword of button 2 waiting until its pose
// ends (wind-up 4 and act 8 drawn frames); a jump on button 3 starts at once.
TEST_F(Actors, ShotLocksSwordButNotJump) {
    CharaDef def = StartDef();
    def.m_Pages[0] = Page(1, 1, 1);
    def.m_Pages[1] = Page(11, 2, 1);
    def.m_Pages[2] = Page(2, 3, 5);
    Player p;
    p.StartStage(0, &def);
    p.m_bFalling = 0;
    p.m_nFootCell = SolidCell();
    const ActionRecord& sword = p.m_pActionList[1]->front();

    int swordFrame = 0;
    for (int frame = 1; frame <= 14 && !swordFrame; ++frame) {
        for (int k = 1; k <= N; ++k) {
            scene_->m_nSubStep = k;
            // Shot and jump are pressed for a single sub-step, while the sword button stays down
            // so that it can start in the first sub-step that allows it.
            g_Input.wButton = frame == 1 && k == 1 ? INPUT_BUTTON1 | INPUT_BUTTON2 | INPUT_BUTTON3 : INPUT_BUTTON2;
            p.DoActions(&g_Input);
            if (frame == 1 && k == 1) {
                EXPECT_EQ(p.m_bListBusy[0], 1);
                EXPECT_EQ(Anime_GetPattern(&p.m_Sprite.anime), PLAYER_SHOT);
                EXPECT_EQ(p.m_bJumped, 1);
                EXPECT_LT(p.m_dVY, 0);
            }
            // nRemain is above 0 once an action has started, so this finds the first frame of the
            // sword. If it never starts, the loop ends at frame 14 with swordFrame still 0.
            if (sword.nRemain > 0) {
                swordFrame = frame;
                break;
            }
        }
        Anime_Step(&p.m_Sprite.anime);  // one drawn frame
    }
    EXPECT_EQ(swordFrame, 12);
    EXPECT_EQ(p.m_bListBusy[0], 0);
    EXPECT_EQ(p.m_bListBusy[1], 1);
    EXPECT_EQ(Anime_GetPattern(&p.m_Sprite.anime), PLAYER_SWORD);
    EXPECT_EQ(CountSound(SOUND_SWORD), 1);
    ASSERT_EQ(p.m_pShotList->size(), 1u);
    EXPECT_TRUE(p.m_pShotList->front().m_pHitCharas);
    EXPECT_EQ(scene_->m_nShotSerial, 1);
    ASSERT_EQ(TeamShots(scene_.get(), p.m_pShotList->front().m_nTeam).size(), 1u);
    // The team list holds pointers to the player's own shots and not copies, so a shot must keep
    // its address for as long as it is listed.
    EXPECT_EQ(TeamShots(scene_.get(), p.m_pShotList->front().m_nTeam).front(), &p.m_pShotList->front());
}

class Jumps : public Actors {
protected:
    void SetUp() override {
        Actors::SetUp();
        CharaDef def = StartDef();
        def.m_Pages[0] = Page(2, 1, 5);  // height 5: 80 pixels
        player_.StartStage(0, &def);
        player_.SetBlockPos(5, 13);
        player_.m_bFalling = 0;
        floor_ = SolidCell();
        player_.m_nFootCell = floor_;
        player_.m_dVY = 0;
        Pass(false, 1);  // standing, button up: the free first jump is used up
        // Asked of the player and not worked out here, because a player's rise is scaled by the
        // stage gravity.
        jump_ = player_.JumpSpeedForHeight(5);
        apex_ = FramesToApex(jump_);
    }

    // One sub-step: gravity while airborne, then the action pass.
    void Pass(bool held, int k) {
        scene_->m_nSubStep = k;
        // Gravity comes before the action pass, so during the held first frame the jump can
        // overwrite it. The other order would leave one step of gravity in the speed.
        if (player_.m_nFootCell < 0) player_.m_dVY += g_StageHeader.m_dGravityStep;
        g_Input.wButton = held ? INPUT_BUTTON1 : 0;
        player_.DoActions(&g_Input);
    }

    // Presses at sub-step 1 and holds for `steps` sub-steps, leaving the floor.
    void PressAndHold(int steps) {
        for (int c = 1; c <= steps; ++c) {
            Pass(true, (c - 1) % N + 1);
            // Nothing in these tests moves the player, so leaving the floor is done by hand. The
            // first pass still sees the floor, which the jump needs; the later ones are in the
            // air.
            player_.m_nFootCell = -1;
        }
    }

    Player player_;
    int floor_ = -1;
    double jump_ = 0;
    int apex_ = 0;
};

TEST_F(Jumps, HoldingRisesAtJumpSpeedForOneFrame) {
    EXPECT_EQ(player_.m_pActionList[0]->front().nRemain, 0);
    PressAndHold(N);
    EXPECT_EQ(player_.m_dVY, jump_);
    EXPECT_EQ(CountSound(SOUND_JUMP), 1);  // on the last sub-step of the frame
    PressAndHold(1);  // now gravity takes over
    EXPECT_DOUBLE_EQ(player_.m_dVY, jump_ + g_StageHeader.m_dGravityStep);
    while (player_.m_nJumpHold < apex_ - 1) Pass(true, 1);
    EXPECT_EQ(player_.m_bRiseEnded, 0);
    Pass(true, 1);
    // The hold counter has reached the apex, so the rise ends by itself though the button is still
    // down.
    EXPECT_EQ(player_.m_bRiseEnded, 1);
    EXPECT_EQ(player_.m_bJumpReady, 0);

    // Landed with the button still down: no second jump.
    player_.m_nFootCell = floor_;
    player_.m_dVY = 0;
    player_.m_bRiseEnded = 0;
    Pass(true, 1);
    EXPECT_EQ(player_.m_dVY, 0);
    // The release is what makes the next press count; standing on the floor again is not enough.
    Pass(false, 2);
    EXPECT_EQ(player_.m_pActionList[0]->front().nRemain, 0);
    Pass(true, 3);
    EXPECT_EQ(player_.m_dVY, jump_);
}

TEST_F(Jumps, TapCutsTheRise) {
    PressAndHold(N + 3);
    // Pass adds gravity before the release is seen, so the cut applies to the speed with that step
    // included.
    const double before = player_.m_dVY + g_StageHeader.m_dGravityStep;
    Pass(false, 4);
    EXPECT_DOUBLE_EQ(player_.m_dVY, before * 0.3);
    EXPECT_EQ(player_.m_bRiseEnded, 1);
    EXPECT_EQ(player_.m_nJumpHold, 0);
    // In the air a new press does not jump again.
    Pass(true, 5);
    // Only gravity has been added since the cut. A second jump would have set the speed back to
    // jump_, far more negative.
    EXPECT_GT(player_.m_dVY, before * 0.3);
}

TEST_F(Actors, ItemSetUpAndDraw) {
    ItemDef def{};
    def.m_nItemNo = 14;
    def.m_nSwitch = 3;
    def.m_nPlayerScale = 0;
    SetItemText(def, "hi", 3);
    Item it;
    it.SetParameter(7, &def, 0);
    EXPECT_EQ(def.m_nPlayerScale, 1);
    EXPECT_EQ(it.m_ItemDef.m_nPlayerScale, 1);
    // Switch numbers start at 1, so switch 3 is bit 1 << 2 = 4. Switch 0 gives the mask 0, as the
    // second item shows.
    EXPECT_EQ(it.m_dwSwitchMask, 4u);
    // The same pointer, not equal text: the item shares the definition's text. The size of 3
    // counts the closing zero of "hi".
    EXPECT_EQ(it.Text(), def.m_Text.Get());
    EXPECT_EQ(it.m_nTextSize, 3);
    EXPECT_EQ(it.m_bFly, 1);

    it.SetPos(2, 3);
    EXPECT_EQ(it.m_dX, (16 + 2) * 32 + 7);
    EXPECT_EQ(it.m_dY, (3 + 10) * 32 + 8);
    EXPECT_EQ(it.m_dBottom, (3 + 10) * 32 + 31);  // the bottom on the cell's bottom

    it.Draw(nullptr, 0);
    // Drawing also steps the animation, and a null target does not stop it. A transparent item is
    // skipped before that, so its count stays at 1.
    EXPECT_EQ(it.m_Sprite.anime.nCount, 1);
    it.m_ItemDef.m_bTransparent = 1;
    it.Draw(nullptr, 0);
    EXPECT_EQ(it.m_Sprite.anime.nCount, 1);  // a transparent item stays put

    def.m_nSwitch = 0;
    Item always;
    always.SetParameter(8, &def, 1);
    EXPECT_EQ(always.m_dwSwitchMask, 0u);
    EXPECT_EQ(always.m_bCarried, 1);
}

} // namespace
