// Shots on a constructed scene (a 32 x 15 stage padded to 64 x 35 cells, at
// level 10 so N = 10 sub-steps per drawn frame): the set-up and its lifetime
// rule, the off-view margins, the block tests, the movers and the sword.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "app/app_globals.h"
#include "play/play_scene.h"
#include "play/player.h"
#include "play/shot.h"
#include "stage/model.h"
#include "tests/play/scene_fixture.h"

namespace {

// A bare character with the values a shot takes from its owner. Kind 1 makes a player's shot and
// kind 2 an enemy's, which changes the margins outside the view.
struct Owner : Character {
    explicit Owner(int kind, int team = 3, int serial = 77) {
        m_nKind = kind;
        m_nTeam = team;
        m_Def.m_nTeam = static_cast<int8_t>(team);
        m_nSerial = serial;
        m_nBodyW = m_nBodyH = 32;
    }
};

class Shots : public ::testing::Test {
protected:
    void SetUp() override {
        InitNewStageHeader(&g_StageHeader);
        // The frame rate is a global that lives on after this fixture, so it is saved here and put
        // back in TearDown.
        savedRate_ = g_nFrameRate;
        g_nFrameRate = 60;
        scene_ = std::make_unique<PlayScene>();
        g_lpPlayScene = scene_.get();
        playtest::SetUpSmallStage(scene_.get());
        // These tests build the scene by hand and do not run SetStage, so the per-team lists have
        // to be given their size here.
        scene_->m_TeamCharas.assign(TEAM_COUNT, {});
        scene_->m_TeamShots.assign(TEAM_COUNT, {});
    }
    void TearDown() override {
        g_lpPlayScene = nullptr;
        scene_.reset();
        FreeBlockMap();
        g_nFrameRate = savedRate_;
    }

    // Takes padded cells, not stage cells. With 64 columns to a row, cell (17, 11) is index 17 +
    // 704 = 721.
    void Block(int column, int row) {
        BlockDef& b = g_BlockMap[static_cast<size_t>(column + (row << 6))];
        b.m_nBlockNo = 1;
        b.m_nHitType = 2;
        b.m_nPassTeam = -1;
    }

    // A free shot of the record bytes given (speed, range, scale, movement, pierce).
    static ShotRecord Record(int speed, int range, int scale = 1, int move = 0, int pierce = 0) {
        ShotRecord r{};
        r.b[1] = static_cast<int8_t>(scale);
        r.b[4] = static_cast<int8_t>(move);
        r.b[5] = static_cast<int8_t>(pierce);
        r.b[6] = static_cast<int8_t>(speed);
        // This byte is the shot's team. 0 is a team of its own, so shots from Make do not join the
        // Owner's team 3; -1 would take the owner's.
        r.b[16] = 0;
        r.b[19] = static_cast<int8_t>(range);
        return r;
    }
    // The record is passed by value because Init writes into it. The owner is gone when this
    // returns, so the shot must live on copied values, and Move is handed a character by the test.
    static Shot Make(ShotRecord r, int ownerKind, double x, double y, double vx, double vy) {
        Owner o(ownerKind);
        Shot m;
        m.Init(5, &o, 1, &r, x, y, vx, vy);
        return m;
    }

    std::unique_ptr<PlayScene> scene_;
    int32_t savedRate_ = 60;
};

TEST_F(Shots, LifetimeFollowsSpeedRangeAndWidth) {
    ASSERT_EQ(g_StageHeader.m_dSubSteps, 10.0);
    struct Case {
        int speed, range, scale;
        double vx, vy;
        int life;
        double stepVX, stepVY;
    };
    // Range counts 16-pixel units and the shot's own width is taken off. Range 10 gives 160 - 16 =
    // 144 pixels, at 8 per frame 18 frames, or 180 sub-steps. With speed 20 and range 2 the 16
    // pixels left take less than one frame, so the shot is slowed to 1.6 per sub-step, split 15 to
    // 5 into 1.2 and 0.4.
    const Case cases[] = {
        {0, 25, 1, 0, 0, 1500, 0, 0},        // 2.5 seconds standing
        {8, 10, 1, 8, 0, 180, 0.8, 0},       // 144 pixels of flight
        {20, 1, 1, 20, 0, 10, 0, 0},         // no room: one still drawn frame
        {20, 1, 1, 0, 0, 10, 0, 0},          // no direction: still, not NaN
        {-8, 10, 1, -8, 0, 180, -0.8, 0},    // the speed's sign does not count
        {20, 2, 1, 15, 5, 10, 1.2, 0.4},     // 16 pixels in one frame, split by direction
        {8, 10, 3, 8, 0, 140, 0.8, 0},       // a triple-size shot flies 160 - 48 pixels
        {8, 0, 1, 8, 0, 0, 0.8, 0},          // unlimited
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << " range " << c.range << " scale " << c.scale);
        Shot m = Make(Record(c.speed, c.range, c.scale), 2, 1000, 500, c.vx, c.vy);
        EXPECT_EQ(m.m_nLifeSteps, c.life);
        EXPECT_DOUBLE_EQ(m.m_dVX, c.stepVX);
        EXPECT_DOUBLE_EQ(m.m_dVY, c.stepVY);
    }
}

// A life of 10 allows ten moves, and the eleventh reports the end. A life of 0 is not used up but
// means no limit, so it must not be taken for an expired one.
TEST_F(Shots, MoveEndsTheShotWhenItsLifeIsUsedUp) {
    Shot m = Make(Record(20, 1), 2, 1000, 500, 20, 0);
    ASSERT_EQ(m.m_nLifeSteps, 10);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(m.Move(&g_Player), 0) << i;
    EXPECT_EQ(m.Move(&g_Player), 1);

    Shot forever = Make(Record(8, 0), 2, 1000, 500, 8, 0);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(forever.Move(&g_Player), 0);
}

TEST_F(Shots, InitTakesTheOwnersTeamSerialAndKindAndWritesBackScaleOne) {
    ShotRecord r = Record(8, 0, 0, 0, 3);
    // With -1 the shot takes its owner's team, and Init writes the real number, 5, into the shot's
    // record.
    r.b[16] = -1;
    Owner o(1, 5, 42);
    Shot m;
    m.Init(9, &o, 1, &r, 1000, 500, -8, 0);
    // Scale 0 is raised to 1 in the record that was passed in as well as in the shot's copy, so a
    // caller using the record again sees the changed value.
    EXPECT_EQ(r.b[1], 1);  // the caller's record
    EXPECT_EQ(m.m_Record.b[1], 1);
    EXPECT_EQ(m.m_nBodyW, 16);
    EXPECT_EQ(m.m_Sprite.nDrawH, 16);
    EXPECT_EQ(m.m_nTeam, 5);
    EXPECT_EQ(m.m_Record.b[16], 5);
    EXPECT_EQ(m.m_nSerial, 9);
    EXPECT_EQ(m.m_nOwnerSerial, 42);
    EXPECT_EQ(m.m_nKind, 1);
    EXPECT_EQ(m.m_bEnemyShot, 0);
    // The facing comes from the direction of flight: 0 for the leftward speed here, 1 for the
    // rightward one below.
    EXPECT_EQ(m.m_nFacing, 0);
    // Pierce value 3 switches on both of these properties.
    EXPECT_EQ(m.m_bPierce, 1);
    EXPECT_EQ(m.m_bVanish, 1);
    EXPECT_EQ(m.m_bFly, 1);
    EXPECT_FALSE(m.m_pHitCharas);

    ShotRecord big = Record(8, 0, 3);
    Shot s;
    s.Init(10, &o, 11, &big, 1000, 500, 8, 0);
    // Picture 11 is the sword, which is tied to its owner and so not free. Its base size is 32 x
    // 24, which scale 3 turns into 96 x 72.
    EXPECT_EQ(s.m_bFree, 0);
    EXPECT_EQ(s.m_nBodyW, 96);
    EXPECT_EQ(s.m_nBodyH, 72);
    EXPECT_EQ(s.m_nFacing, 1);
}

// Each shot has its own record of whom it has hit. A copy that took over the original's list would
// treat those characters as already struck, and the two would change each other's hits.
TEST_F(Shots, ACopyStartsWithoutTheHitList) {
    Shot a = Make(Record(8, 0), 2, 1000, 500, 8, 0);
    a.CreateHitList();
    a.AddHit(12);
    Shot b = a;
    EXPECT_EQ(a.HasHit(12), 1);
    EXPECT_EQ(b.HasHit(12), 0);
    // The copy has no list yet. Adding a hit to it must work without one and must not reach the
    // original.
    b.AddHit(13);
    EXPECT_EQ(a.HasHit(13), 0);
}

TEST_F(Shots, PositionIsClampedIntoTheWorld) {
    Shot m = Make(Record(8, 0), 2, -40, 500, 0, 0);
    EXPECT_EQ(m.m_dX, 0);
    m.m_dX = 2040;
    // The shot is 16 wide, so 2040 is pulled back to 2032 and its last pixel is 2047, in the last
    // column, 63. The result 3 reports the right edge, and 0 below means nothing was held.
    EXPECT_EQ(m.ClampX(), 3);
    EXPECT_EQ(m.m_dX, 2048 - 16);
    EXPECT_EQ(m.m_dRight, 2047);
    EXPECT_EQ(m.m_nCellR, 63);
    m.m_dX = 1000.5;
    EXPECT_EQ(m.ClampX(), 0);
    EXPECT_EQ(m.m_nCellL, 31);
    // The speed is cut to the cap before the step. Moving the full 2000 pixels would carry the
    // shot past the left edge and return something other than 0.
    m.m_dVX = -2000;
    EXPECT_EQ(m.MoveX(), 0);  // held to the speed cap
    EXPECT_DOUBLE_EQ(m.m_dX, 1000.5 - g_StageHeader.m_dSpeedCap);
}

// The view covers x 1024 to 1663 and y 320 to 799. A player's shot goes as soon as it is outside
// and not on its way back. An enemy's shot is still kept 600 pixels to the left or 300 above, so
// it can come in from outside the picture.
TEST_F(Shots, OffViewMarginsAreWiderForOtherCharactersShots) {
    scene_->m_ScrollX.dPos = 1024;
    struct Case {
        double x, y, vx, vy;
        int player, enemy;  // IsOut of a player's and of an enemy's shot
    };
    const Case cases[] = {
        {1024 - 600, 500, -1, 0, 1, 0},  // left of the view, leaving
        {1024 - 600, 500, 0, 0, 1, 0},
        {1024 - 600, 500, 1, 0, 0, 0},   // coming back
        {1024 - 15, 500, -1, 0, 1, 0},   // right edge on the left limit
        {1024 - 14, 500, -1, 0, 0, 0},
        {1664, 500, 1, 0, 1, 0},         // at the right limit
        {1663, 500, 1, 0, 0, 0},
        {1700, 500, -1, 0, 0, 0},
        {1100, 200, 0, -1, 1, 0},        // above the view
        {1100, 200, 0, 1, 0, 0},
        {1100, 800, 0, 1, 1, 0},         // below the view
        {1100, 800, 0, -1, 0, 0},
        {1100, 20, 0, -1, 1, 0},         // an enemy's shot one view height above stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " y " << c.y << " v " << c.vx << "," << c.vy);
        for (int kind : {1, 2}) {
            Shot m = Make(Record(0, 0), kind, c.x, c.y, 0, 0);
            // The speeds are set after Init, which would otherwise have divided them into
            // sub-steps. Just their signs matter to the result.
            m.m_dVX = c.vx;
            m.m_dVY = c.vy;
            EXPECT_EQ(m.IsOut(), kind == 1 ? c.player : c.enemy) << "owner kind " << kind;
        }
    }
}

TEST_F(Shots, TheWorldEdgesRemoveEvenInsideTheViewUnlessOnScreen) {
    struct Case {
        double x, y;
        int out;
    };
    // Touching an edge counts as out: x 0 on the left, and on the right 2032, where the 16-pixel
    // shot ends at 2048. Half a pixel further in, it stays.
    const Case cases[] = {
        {0, 100, 1}, {0.5, 100, 0}, {2048 - 16, 100, 1}, {2048 - 16.5, 100, 0}, {100, 0, 1}, {100, 1120 - 16, 1},
        {100, 1120 - 16.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " y " << c.y);
        // The camera shows the place.
        scene_->m_ScrollX.dPos = c.x > 1000 ? 1408 : 0;
        scene_->m_ScrollY.dPos = c.y > 500 ? 640 : 0;
        Shot m = Make(Record(0, 0), 2, c.x, c.y, 0, 0);
        m.m_dY = c.y;
        m.ClampY(2);
        EXPECT_EQ(m.IsOut(), c.out);
        // With this flag set the shot stays even at the edge of the world.
        m.m_bOnScreen = 1;
        EXPECT_EQ(m.IsOut(), 0);
    }
}

// Movements 2 and 3 swing up and down, so a wave shot above or below the view will return by
// itself. Leaving sideways still removes it, and so does touching the top of the world.
TEST_F(Shots, AWaveShotIsNotRemovedForLeavingTheViewVertically) {
    for (int move : {0, 2, 3}) {
        SCOPED_TRACE(move);
        const int wave = move != 0;
        Shot up = Make(Record(8, 0, 1, move), 1, 1000, 200, 0, 0);
        up.m_dVY = -1;
        EXPECT_EQ(up.IsOut(), wave ? 0 : 1);
        Shot down = Make(Record(8, 0, 1, move), 1, 1000, 800, 0, 0);
        down.m_dVY = 1;
        EXPECT_EQ(down.IsOut(), wave ? 0 : 1);
        Shot side = Make(Record(8, 0, 1, move), 1, 400, 500, 0, 0);
        side.m_dVX = -1;
        EXPECT_EQ(side.IsOut(), 1);
        Shot edge = Make(Record(8, 0, 1, move), 1, 1000, 0, 0, 0);
        EXPECT_EQ(edge.IsOut(), 1);
    }
}

// Testing the four corners would miss a block in the middle cell (17, 11), since a wide shot can
// enclose a whole cell. Steps of 32 pixels plus the last pixel leave no cell out: 532, 564 and 579
// lie in columns 16, 17 and 18.
TEST_F(Shots, AWideShotTestsAGridOfCells) {
    // 48 x 48 at (532, 340): offsets 0, 32, 47 fall in columns 16, 17, 18 and rows 10, 11, 12.
    struct Case {
        int column, row, hit;
    };
    const Case cases[] = {
        {16, 10, 1}, {17, 10, 1}, {18, 10, 1}, {16, 11, 1}, {17, 11, 1}, {18, 11, 1}, {16, 12, 1},
        {17, 12, 1}, {18, 12, 1}, {15, 11, 0}, {19, 11, 0}, {17, 9, 0},  {17, 13, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cell " << c.column << "," << c.row);
        std::fill(g_BlockMap.begin(), g_BlockMap.end(), BlockDef{});
        Block(c.column, c.row);
        Shot m = Make(Record(8, 0, 3), 2, 532, 340, 8, 0);
        ASSERT_EQ(m.m_nBodyW, 48);
        EXPECT_EQ(m.HitBlock(), c.hit);
    }
}

TEST_F(Shots, ASmallShotTestsItsCornersAndPiercingShotsCrossBlocks) {
    // 16 x 16 at (540, 350): columns 16 and 17, rows 10 and 11.
    for (int pierce = 0; pierce < 4; ++pierce) {
        for (int column = 15; column <= 18; ++column) {
            SCOPED_TRACE(::testing::Message() << "pierce " << pierce << " column " << column);
            std::fill(g_BlockMap.begin(), g_BlockMap.end(), BlockDef{});
            Block(column, 11);
            Shot m = Make(Record(8, 0, 1, 0, pierce), 2, 540, 350, 8, 0);
            const int inside = column == 16 || column == 17;
            // Pierce values 1 and 3 take the shot through blocks, while 0 and 2 leave it to be
            // stopped.
            const int pierces = pierce == 1 || pierce == 3;
            EXPECT_EQ(m.HitBlock(), inside && !pierces ? 1 : 0);
        }
    }
    // The team that passes the block is not stopped.
    std::fill(g_BlockMap.begin(), g_BlockMap.end(), BlockDef{});
    Block(16, 10);
    g_BlockMap[16 + (10 << 6)].m_nPassTeam = 0;
    Shot m = Make(Record(8, 0), 2, 540, 350, 8, 0);
    EXPECT_EQ(m.HitBlock(), 0);
}

// A movement number outside the known ones, above or below, must not disturb the flight: 8 and 4
// per frame stay 0.8 and 0.4 per sub-step.
TEST_F(Shots, UnknownMovementTypesFlyStraight) {
    Shot m = Make(Record(8, 0, 1, 9), 2, 1000, 500, 8, 4);
    EXPECT_EQ(m.Move(&g_Player), 0);
    EXPECT_DOUBLE_EQ(m.m_dVX, 0.8);
    EXPECT_DOUBLE_EQ(m.m_dVY, 0.4);
    Shot n = Make(Record(8, 0, 1, -1), 2, 1000, 500, 8, 4);
    EXPECT_EQ(n.Move(&g_Player), 0);
    EXPECT_DOUBLE_EQ(n.m_dVY, 0.4);
}

TEST_F(Shots, AimedShotsTurnToTheTargetOnceAndFallingShotsGainGravity) {
    Owner target(1);
    // The target is 32 wide and the shot 16, so both centres are at x 1008 and the aim is straight
    // down. The shot keeps its speed of 0.8 and changes just its direction.
    target.m_dX = 992;  // centred under the shot
    target.m_dY = 800;
    for (int formation : {0, 2}) {
        ShotRecord r = Record(8, 0, 1, 1);
        // A value of 2 in this byte switches the aiming off, and the shot keeps the direction it
        // was given.
        r.b[8] = static_cast<int8_t>(formation);
        Shot m = Make(r, 2, 1000, 500, 8, 0);
        m.Move(&target);
        if (formation == 2) {
            EXPECT_DOUBLE_EQ(m.m_dVX, 0.8);
            EXPECT_DOUBLE_EQ(m.m_dVY, 0);
        } else {
            EXPECT_NEAR(m.m_dVX, 0, 1e-12);
            EXPECT_DOUBLE_EQ(m.m_dVY, 0.8);
        }
        target.m_dX = 1300;
        m.Move(&target);  // the first step only
        EXPECT_NEAR(m.m_dVX, formation == 2 ? 0.8 : 0, 1e-12);
        target.m_dX = 992;
    }

    Shot f = Make(Record(8, 0, 1, 4), 2, 1000, 500, 8, 0);
    EXPECT_EQ(f.m_bFly, 1);
    f.Move(&g_Player);
    // A falling shot starts as a flying one, and its first Move drops that state. Gravity then
    // adds one step to the vertical speed.
    EXPECT_EQ(f.m_bFly, 0);
    f.ApplyGravity();
    EXPECT_DOUBLE_EQ(f.m_dVY, g_StageHeader.m_dGravityStep);
}

TEST_F(Shots, WaveShotsSwingNinetySixPixelsOverAHundredTwentyFrames) {
    const int n = g_StageHeader.m_nSubSteps;
    for (int move : {2, 3}) {
        SCOPED_TRACE(move);
        Shot m = Make(Record(8, 0, 1, move), 2, 1000, 500, 8, 0);
        const double y0 = m.m_dY;
        double quarter = 0;
        for (int step = 1; step <= 120 * n; ++step) {
            m.Move(&g_Player);
            // Move sets the speed and leaves the position alone, so the test adds it up itself.
            m.m_dY += m.m_dVY;
            if (step == 30 * n) quarter = m.m_dY - y0;
        }
        // After 30 of 120 frames the swing is at its peak: movement 2 has gone up, which is
        // negative y, and movement 3 down. The tolerance allows for adding a curve in small steps.
        EXPECT_NEAR(quarter, move == 2 ? -96 : 96, 1.5);
        EXPECT_NEAR(m.m_dY - y0, 0, 1.5);
        EXPECT_EQ(m.m_nWavePhase, 120 * n);  // counted in sub-steps, wrapping at 360 x N
    }
}

// The player as the sword's owner: 32 x 32, its screen rectangle from the camera.
struct SwordOwner {
    // Fills the global g_Player, which the tests then hand to Init and Move. Nothing is put back
    // afterwards, so a test that relies on other player values has to set them itself.
    SwordOwner() {
        g_Player.m_nKind = 1;
        g_Player.m_nSerial = 0;
        g_Player.m_dX = 800;
        g_Player.m_dY = 500;
        g_Player.m_nBodyW = g_Player.m_nBodyH = 32;
        g_Player.m_Sprite.nOffX = g_Player.m_Sprite.nOffY = 0;
        g_Player.m_Sprite.nDrawW = g_Player.m_Sprite.nDrawH = 32;
        g_Player.m_nFacing = 1;
    }
};

TEST_F(Shots, TheSwordFollowsTheOwnerAndDropsWithItsPictures) {
    SwordOwner owner;
    const int n = g_StageHeader.m_nSubSteps;
    ShotRecord r = Record(0, 0, 1, 0, 1);
    Shot m;
    m.Init(1, &g_Player, 11, &r, 0, 0, 0, 0);
    ASSERT_EQ(m.m_Sprite.nDrawH, 24);
    const double base = 500 + 16 - 12 - 8;  // 20 above the owner's middle
    for (int call = 1; call <= 21 * n; ++call) {
        ASSERT_EQ(m.Move(&g_Player), 0);
        const int before = call - 1;  // the count the mover read
        // Each picture lasts 7 frames or 70 sub-steps, and the sword drops 4 pixels with each
        // change. Counts 0 to 70 give 496, 71 to 140 give 500, and from 141 on it is 504.
        const double expect = before > 14 * n ? base + 8 : before > 7 * n ? base + 4 : base;
        ASSERT_EQ(m.m_dY, expect) << "call " << call;
    }
    EXPECT_EQ(m.m_dX, 832);
    EXPECT_EQ(m.m_nFacing, 1);
    g_Player.m_nFacing = 0;
    // Position and facing are taken from the owner at each Move, so turning the owner moves the
    // sword to the other side: from 832 to 800 - 32 = 768.
    m.Move(&g_Player);
    EXPECT_EQ(m.m_nFacing, 0);
    EXPECT_EQ(m.m_dX, 800 - 32);
    EXPECT_EQ(m.m_dRight, 799);
}

TEST_F(Shots, TheSwordEndsAfterTwentyOneDrawsAndFreeShotsLoop) {
    SwordOwner owner;
    ShotRecord r = Record(0, 0, 1, 0, 1);
    Shot m;
    m.Init(1, &g_Player, 11, &r, 0, 0, 0, 0);
    // Three pictures of 7 draws each: draws 1 to 6 show picture 0, 7 to 13 picture 1 and 14 to 20
    // picture 2. The end comes with the 21st counted draw, as a still draw does not advance the
    // animation.
    for (int i = 1; i <= 20; ++i) {
        m.Draw(nullptr, 0);
        ASSERT_EQ(m.AnimeEnded(), 0) << i;
        ASSERT_EQ(Anime_Get(&m.m_Sprite.anime), (i / 7)) << i;
    }
    m.Draw(nullptr, 1);  // still: no step
    EXPECT_EQ(m.AnimeEnded(), 0);
    m.Draw(nullptr, 0);
    EXPECT_EQ(m.AnimeEnded(), 1);
    // The end is lasting: a further draw does not start the pictures over.
    m.Draw(nullptr, 0);
    EXPECT_EQ(m.AnimeEnded(), 1);

    Shot f = Make(Record(8, 0), 2, 1000, 500, 8, 0);
    for (int i = 1; i <= 40; ++i) {
        f.Draw(nullptr, 0);
        // A free shot alternates between two pictures of 8 draws and starts again at draw 16, so
        // its animation never reports an end.
        ASSERT_EQ(Anime_Get(&f.m_Sprite.anime), (i / 8) % 2) << i;
    }
    EXPECT_EQ(f.AnimeEnded(), 0);
}

} // namespace
