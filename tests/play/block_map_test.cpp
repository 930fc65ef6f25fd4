// Block map and block collision: probes, hit priority, switched and
// team-passing blocks, fly modes, wall order, landing and ceilings, the view
// edges, the free-place test and the gimmick blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/shell_services.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "stage/model.h"
#include "tests/play/scene_fixture.h"

namespace {

std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }

// A bare character whose position fixes only recompute its edges.
struct Body : Character {
    Body(int kind, int baseW, int baseH, int scale = 1) {
        m_nKind = kind;
        m_nTeam = 0;
        m_nBodyBaseW = baseW;
        m_nBodyBaseH = baseH;
        m_nBodyW = baseW * scale;
        m_nBodyH = baseH * scale;
        m_Def.m_nScale = static_cast<int8_t>(scale);
        m_bFly = 0;
        m_cFlyMode = 1;
    }
    int FixX() override {
        m_dRight = m_dX + m_nBodyW - 1;
        CalcCellsX();
        return 0;
    }
    int FixY() override {
        m_dBottom = m_dY + m_nBodyH - 1;
        CalcCellsY();
        return 0;
    }
    void Place(double x, double y) {
        m_dX = x;
        m_dY = y;
        FixX();
        FixY();
    }
    void SetFly(int fly, int mode) {
        m_bFly = fly;
        m_cFlyMode = static_cast<uint8_t>(mode);
    }
};

// A 32 x 15 stage at level 10 (N = 10): a padded map of 64 x 35 empty cells
// and the camera axes as set-up fills them.
class BlockMap : public ::testing::Test {
protected:
    void SetUp() override {
        InitNewStageHeader(&g_StageHeader);
        scene_ = std::make_unique<PlayScene>();
        g_lpPlayScene = scene_.get();
        playtest::SetUpSmallStage(scene_.get(), false);
        std::memset(&g_Input, 0, sizeof g_Input);
        g_sounds.clear();
        SetSoundObserver(&RecordSound);
    }
    void TearDown() override {
        SetSoundObserver(nullptr);
        g_lpPlayScene = nullptr;
        scene_.reset();
        FreeBlockMap();
    }

    int Index(int col, int row) const { return col + (row << 6); }
    BlockDef& At(int col, int row) { return g_BlockMap[static_cast<size_t>(Index(col, row))]; }
    BlockDef& Put(int col, int row, int hit, int gimmick = 0, int value = 0) {
        BlockDef& b = At(col, row);
        b.m_nBlockNo = 1;
        b.m_nHitType = static_cast<int8_t>(hit);
        b.m_nPassTeam = -1;
        b.m_nGimmick = static_cast<int8_t>(gimmick);
        b.m_nGimmickValue = static_cast<int8_t>(value);
        return b;
    }

    // The player, set up on foot (flight 0) or flying (flight 2).
    Player& StartPlayer(int flight) {
        CharaDef d{};
        d.m_nKind = 1;
        d.m_nGraphic = 1;
        d.m_nFacing = 1;
        d.m_nScale = 1;
        d.m_nLife = 10;
        d.m_nFlight = static_cast<int8_t>(flight);
        g_Player.StartStage(0, &d);
        return g_Player;
    }

    PlayScene& S() { return *scene_; }
    std::unique_ptr<PlayScene> scene_;
};

TEST_F(BlockMap, CellIndexUsesThePaddedRowShift) {
    EXPECT_EQ(S().CellIndex(5, 3), 5 + 3 * 64);
    EXPECT_EQ(S().CellIndex(0, 0), 0);
}

TEST_F(BlockMap, VerticalProbeStepsByTheBaseHeight) {
    // Scale 1, 16 x 24: the top and the bottom pixel (two points).
    Body a(1, 16, 24);
    a.Place(100, 330); // rows 10 and 11
    Put(3, 11, 2);
    EXPECT_EQ(S().ProbeEdge(&a, 100, 330, 100, 353), Index(3, 11));
    // Nothing there: the first point's cell.
    At(3, 11) = BlockDef{};
    EXPECT_EQ(S().ProbeEdge(&a, 100, 330, 100, 353), Index(3, 10));

    // Scale 2: points at y, y + 23, y + 46; the last pixel row is not probed.
    Body b(1, 16, 24, 2);
    b.Place(100, 305); // points in rows 9, 10, 10; bottom pixel 352 in row 11
    Put(3, 11, 2);
    EXPECT_EQ(S().ProbeEdge(&b, 100, 305, 100, 352), Index(3, 9));
    Put(3, 10, 1);
    EXPECT_EQ(S().ProbeEdge(&b, 100, 305, 100, 352), Index(3, 10));
}

TEST_F(BlockMap, BottomProbeHasMorePointsAndPrefersTheMiddle) {
    Body a(1, 16, 24);
    a.Place(56, 330); // x 56..71: columns 1 and 2, middle 63
    Put(1, 11, 2);
    Put(2, 11, 2);
    // The edge probe's two points (56, 71): 56 is nearer the middle.
    EXPECT_EQ(S().ProbeEdge(&a, 56, 353, 71, 353), Index(1, 11));
    // The bottom probe's three points (56, 64, 71): 64 is nearest.
    EXPECT_EQ(S().ProbeBottom(&a), Index(2, 11));
    // A higher hit beats nearness.
    Put(2, 11, 1);
    EXPECT_EQ(S().ProbeBottom(&a), Index(1, 11));

    // Scale 2 (32 wide): still three points, 16 apart.
    Body b(1, 16, 24, 2);
    b.Place(56, 320); // x 56..87, bottom 367 in row 11
    Put(1, 11, 0);
    Put(2, 11, 2);
    EXPECT_EQ(S().ProbeBottom(&b), Index(2, 11));

    // A scale byte below 1 (an item can set -1) probes as scale 1.
    Body c(1, 16, 24);
    c.m_Def.m_nScale = -1;
    c.Place(56, 330);
    EXPECT_EQ(S().ProbeBottom(&c), Index(2, 11));
}

// The hit an edge probe answers is the hit of the cell it answers, for the
// actor's team: switched cells with and without a scene, passing teams,
// hit bytes below 0 (no point is taken: cell 0) and points off the map
// (they read cell 0).
TEST_F(BlockMap, EdgeProbeAnswersTheHitOfItsCell) {
    Put(0, 0, 1);
    Put(3, 10, 2).m_dwSwitchMask = play::Bit(2);
    Put(3, 11, 1).m_nPassTeam = 4;
    Put(5, 10, -3);
    Put(5, 11, -1);
    struct Case {
        int x, y0, y1, team;
        uint32_t switches;
        bool scene;
        int index, hit;
    };
    const Case cases[] = {
        {100, 330, 353, 0, 0x2, true, Index(3, 10), 2},    // switched on
        {100, 330, 353, 0, 0x1, true, Index(3, 11), 1},    // switched off: the cell below
        {100, 330, 353, 4, 0x1, true, Index(3, 10), 0},    // both passed: the first point
        {100, 330, 353, 0, 0x2, false, Index(3, 11), 1},   // no scene: switched cells are off
        {160, 330, 353, 0, 0, true, 0, 1},                 // hits below 0: cell 0
        {-40, 0, 23, 0, 0, true, 0, 1},                    // off the map: cell 0
        {100, 90000, 90023, 0, 0, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " y " << c.y0 << " team " << c.team);
        S().m_dwSwitch = c.switches;
        g_lpPlayScene = c.scene ? scene_.get() : nullptr;
        Body a(2, 16, 24);
        a.m_nTeam = c.team;
        int hit = -99;
        EXPECT_EQ(S().ProbeEdge(&a, c.x, c.y0, c.x, c.y1, &hit), c.index);
        EXPECT_EQ(hit, c.hit);
        EXPECT_EQ(hit, GetBlockHit(g_BlockMap[static_cast<size_t>(c.index)], c.team));
        EXPECT_EQ(S().ProbeEdge(&a, c.x, c.y0, c.x, c.y1), c.index);
    }
    g_lpPlayScene = scene_.get();
}

TEST_F(BlockMap, SolidOutranksDeadlyUnderfoot) {
    Body a(1, 16, 24);
    a.Place(56, 332.5); // bottom 355.5 in row 11, over columns 1 and 2
    Put(1, 11, 2);
    Put(2, 11, 1);
    EXPECT_EQ(S().HitBlockBottom(&a), 0);
    EXPECT_EQ(a.m_bContactB, 1);
    EXPECT_DOUBLE_EQ(a.m_dBottom, 351.5);
    // The player keeps the bottom probe's cell as the block underfoot.
    EXPECT_EQ(a.m_nFootCell, Index(1, 11));

    // Only the deadly cell: the player dies, a character lands on it.
    At(1, 11) = BlockDef{};
    a.Place(56, 332.5);
    EXPECT_EQ(S().HitBlockBottom(&a), 2);
    Body c(2, 16, 24);
    c.Place(56, 332.5);
    EXPECT_EQ(S().HitBlockBottom(&c), 0);
    EXPECT_EQ(c.m_bContactB, 1);
}

TEST_F(BlockMap, SwitchedBlockIsThereOnlyWhileItsBitIsOn) {
    BlockDef& b = Put(1, 11, 2);
    b.m_nSwitch = 3;
    b.m_dwSwitchMask = play::Bit(3);
    Body a(1, 16, 24);

    S().m_dwSwitch = 0x4;
    a.Place(40, 332);
    EXPECT_EQ(S().HitBlockBottom(&a), 0);
    EXPECT_EQ(a.m_bContactB, 1);

    S().m_dwSwitch = 0x2;
    Body f(1, 16, 24);
    f.Place(40, 332);
    for (int i = 0; i < g_StageHeader.m_nAirFrames - 1; ++i) EXPECT_EQ(S().HitBlockBottom(&f), 0);
    EXPECT_EQ(f.m_bContactB, 0);
    EXPECT_EQ(f.m_bFalling, 0);
    S().HitBlockBottom(&f);
    EXPECT_EQ(f.m_bFalling, 1) << "falls once the air-step limit is reached";
}

TEST_F(BlockMap, PassingTeamWalksThroughItsBlock) {
    Put(3, 10, 2).m_nPassTeam = 3;
    Put(3, 11, 2).m_nPassTeam = 3;
    for (int team : {3, 2}) {
        Body a(2, 16, 24);
        a.m_nTeam = team;
        a.Place(90, 330); // right edge 105 in column 3
        a.m_dVX = 1;
        EXPECT_EQ(S().HitBlockX(&a), 0);
        if (team == 3) {
            EXPECT_DOUBLE_EQ(a.m_dX, 90);
            EXPECT_EQ(a.m_bContactR, 0);
        } else {
            EXPECT_DOUBLE_EQ(a.m_dRight, 95);
            EXPECT_EQ(a.m_bContactR, 1);
        }
    }
}

TEST_F(BlockMap, FlyModesDecideWhatBlocksDo) {
    struct Case {
        int kind, fly, mode, hit, result;
        bool pushed;
    };
    const Case cases[] = {
        {2, 1, 2, 2, 2, false}, // ended by a solid block
        {2, 1, 2, 1, 2, false}, // and by a deadly one
        {2, 1, 1, 2, 0, true},  // stopped
        {2, 1, 1, 1, 0, true},  // a character treats a deadly block as a wall
        {2, 1, 0, 2, 0, false}, // passes, never tested
        {1, 0, 1, 1, 2, false}, // the player dies on a deadly wall
    };
    for (const Case& c : cases) {
        At(3, 10) = BlockDef{};
        At(3, 11) = BlockDef{};
        Put(3, 10, c.hit);
        Put(3, 11, c.hit);
        Body a(c.kind, 16, 24);
        a.SetFly(c.fly, c.mode);
        a.Place(90, 330);
        a.m_dVX = 1;
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode << " hit " << c.hit);
        EXPECT_EQ(S().HitBlockX(&a), c.result);
        EXPECT_EQ(a.m_dX != 90, c.pushed);
    }
}

TEST_F(BlockMap, WallOrderFollowsTheSpeed) {
    // A 48-wide body with walls at both edges: each order leaves it elsewhere.
    for (int row : {10, 11}) {
        Put(2, row, 2);
        Put(4, row, 2);
    }
    struct Case {
        double vx, x;
    };
    for (const Case& c : {Case{1, 96}, Case{-1, 80}, Case{0, 80}}) {
        Body a(1, 48, 24);
        a.Place(90.25, 330); // left 90 in column 2, right 137 in column 4
        a.m_dVX = c.vx;
        a.m_dAX = 3;
        EXPECT_EQ(S().HitBlockX(&a), 0);
        EXPECT_DOUBLE_EQ(a.m_dX, c.x + 0.25) << "vx " << c.vx;
        EXPECT_EQ(a.m_bContactL, 1);
        EXPECT_EQ(a.m_bContactR, 1);
        EXPECT_EQ(a.m_dAX, 0);
    }
}

TEST_F(BlockMap, LandingSnapsAboveTheFloorAndCeilingsPushDown) {
    Put(1, 11, 2);
    Body a(1, 16, 24);
    a.Place(40.5, 332.25); // bottom 355.25 sank into row 11
    a.m_dVY = 0.7;
    a.m_nAirSteps = 4;
    EXPECT_EQ(S().HitBlockY(&a), 0);
    EXPECT_DOUBLE_EQ(a.m_dBottom, 351.25);
    EXPECT_EQ(a.m_dVY, 0);
    EXPECT_EQ(a.m_nAirSteps, 0);
    EXPECT_EQ(a.m_bContactB, 1);
    EXPECT_EQ(a.m_nFootCell, Index(1, 11));

    // Rising into a block above: the top goes to the row below it.
    Put(1, 9, 2);
    Body b(2, 16, 24);
    b.Place(40, 316.5); // top in row 9
    b.m_dVY = -2;
    EXPECT_EQ(S().HitBlockY(&b), 0);
    EXPECT_DOUBLE_EQ(b.m_dY, 320.5);
    EXPECT_EQ(b.m_bContactT, 1);
    EXPECT_EQ(b.m_bHeadBump, 1);
    EXPECT_EQ(b.m_dVY, 0);
    // Nothing underfoot: the block underfoot is cleared and the air count grows.
    EXPECT_EQ(b.m_nFootCell, Index(1, 10));
    EXPECT_EQ(S().HitBlockY(&b), 0);
    EXPECT_EQ(b.m_nAirSteps, 2);
}

TEST_F(BlockMap, ViewEdgesHoldOrKillThePlayer) {
    ScrollAxis& ay = S().m_ScrollY;
    ay.dSpeed = 0.1; // vertical auto-scroll
    ay.dPos = 320;
    S().m_ScrollX.dPos = 512;

    // On foot, pressed out of the bottom of the view: a death.
    Player& p = StartPlayer(0);
    p.m_dX = 700;
    p.m_dY = 320 + 470;
    EXPECT_EQ(S().LimitViewY(&p), 2);
    EXPECT_EQ(p.m_bContactB, 1);
    EXPECT_DOUBLE_EQ(p.m_dY, 320 + 480 - p.m_nBodyH - 1);

    // Flying with the same camera: only held there.
    Player& q = StartPlayer(2);
    q.m_dX = 700;
    q.m_dY = 320 + 470;
    EXPECT_EQ(S().LimitViewY(&q), 0);
    EXPECT_EQ(q.m_bContactB, 1);
    EXPECT_DOUBLE_EQ(q.m_dY, 320 + 480 - q.m_nBodyH - 1);

    // The top edge holds at the view origin.
    q.m_bContactT = 0;
    q.m_dY = 300;
    EXPECT_EQ(S().LimitViewY(&q), 0);
    EXPECT_EQ(q.m_bContactT, 1);
    EXPECT_DOUBLE_EQ(q.m_dY, 320);

    // A following horizontal camera and a walking player: no view edge.
    Player& w = StartPlayer(0);
    w.m_dX = 400;
    EXPECT_EQ(S().LimitViewX(&w), 0);
    EXPECT_DOUBLE_EQ(w.m_dX, 400);
    EXPECT_EQ(w.m_bContactL, 0);
}

TEST_F(BlockMap, IsBlockedByACornerCellAndOutsideTheMapSafely) {
    Body a(2, 16, 24);
    a.Place(40, 330); // columns 1, rows 10-11
    EXPECT_EQ(S().IsBlocked(&a), 0);
    Put(1, 11, 1);
    EXPECT_EQ(S().IsBlocked(&a), 1);
    a.SetFly(1, 0);
    EXPECT_EQ(S().IsBlocked(&a), 0) << "fly mode 0 passes everything";

    // Beyond the map, and with no map at all: cell 0 answers, nothing breaks.
    Body far(1, 16, 24);
    far.Place(-5000, 90000);
    EXPECT_EQ(S().HitBlockX(&far), 0);
    EXPECT_EQ(S().HitBlockY(&far), 0);
    FreeBlockMap();
    EXPECT_EQ(S().HitBlockY(&far), 0);
    EXPECT_EQ(S().IsBlocked(&far), 0);
    EXPECT_EQ(S().ProbeBottom(&far), 0);
}

TEST_F(BlockMap, ConveyorMovesTheSameDistanceEachFrameWhateverN) {
    for (int n : {10, 4}) {
        SetHitLevel(&g_StageHeader, n);
        Player& p = StartPlayer(0);
        Put(5, 11, 2, 6, 3);
        p.m_nFootCell = Index(5, 11);
        p.m_dVY = 0;
        double moved = 0;
        for (int k = 0; k < n; ++k) {
            p.m_dVX = 0;
            S().ApplyBlockGimmick(&p);
            moved += p.m_dVX;
            p.m_nFootCell = -1; // left the block: the frame's push goes on
        }
        EXPECT_NEAR(moved, 3.0, 1e-9) << "N " << n;
        EXPECT_EQ(p.m_nGimmickTimer, 0);
        EXPECT_DOUBLE_EQ(p.m_dVY, 1.0) << "the frame's end presses the player down";
        p.m_dVX = 0;
        S().ApplyBlockGimmick(&p);
        EXPECT_EQ(p.m_dVX, 0) << "one frame only";
    }
}

TEST_F(BlockMap, SpeedGimmicks) {
    Player& p = StartPlayer(0);
    // Conveyor left: its push and a rightward inertia speed end.
    Put(5, 11, 2, 5, 2);
    p.m_nFootCell = Index(5, 11);
    p.m_dVX = 0;
    p.m_dAX = 1.5;
    S().ApplyBlockGimmick(&p);
    EXPECT_DOUBLE_EQ(p.m_dVX, -0.2);
    EXPECT_EQ(p.m_dAX, 0);

    // Multiply by the value, and a divide by 0 from a stage gives no speed.
    struct Case {
        int gimmick, value;
        double result;
    };
    for (const Case& c : {Case{3, 2, 3.0}, Case{4, 2, 0.75}, Case{4, 0, 0.0}}) {
        p.m_nGimmickTimer = 0;
        Put(5, 11, 2, c.gimmick, c.value);
        p.m_nFootCell = Index(5, 11);
        p.m_dVX = 1.5;
        S().ApplyBlockGimmick(&p);
        EXPECT_DOUBLE_EQ(p.m_dVX, c.result) << "gimmick " << c.gimmick << " value " << c.value;
    }
}

TEST_F(BlockMap, SpringAndJumpBan) {
    Player& p = StartPlayer(0);
    Put(5, 11, 2, 1, 7);
    p.m_nFootCell = Index(5, 11);
    p.m_bJumpReady = 1;
    S().ApplyBlockGimmick(&p);
    ASSERT_EQ(g_sounds.size(), 1u);
    EXPECT_EQ(g_sounds[0], SOUND_JUMP);
    EXPECT_DOUBLE_EQ(p.m_dVY, p.JumpSpeedForHeight(7));
    EXPECT_LT(p.m_dVY, 0);
    EXPECT_EQ(p.m_bJumped, 1);
    EXPECT_EQ(p.m_bRiseEnded, 1);
    EXPECT_EQ(p.m_bJumpReady, 0);
    EXPECT_EQ(p.m_nJumpHold, FramesToApex(p.m_dVY));

    // The ban holds while standing on it and lifts on any other block.
    Put(5, 11, 2, 2, 0);
    S().ApplyBlockGimmick(&p);
    EXPECT_EQ(p.m_bJumpForbidden, 1);
    Put(5, 11, 2, 0, 0);
    S().ApplyBlockGimmick(&p);
    EXPECT_EQ(p.m_bJumpForbidden, 0);

    // A passable spring, and any spring under a flying player, do nothing.
    g_sounds.clear();
    Put(5, 11, 0, 1, 7);
    p.m_dVY = 0;
    S().ApplyBlockGimmick(&p);
    Player& f = StartPlayer(2);
    Put(5, 11, 2, 1, 7);
    f.m_nFootCell = Index(5, 11);
    f.m_dVY = 0;
    S().ApplyBlockGimmick(&f);
    EXPECT_EQ(f.m_dVY, 0);
    EXPECT_TRUE(g_sounds.empty());
}

} // namespace
