// Solid characters, body contact and the character parts of the play step.
//
// The first half works on a constructed scene (a 32 x 15 stage at level 10,
// so N = 10): solids are characters placed by hand, the actor a bare
// character, and the tests call the push-out, the carrying and the team hits
// the way the play step does. The second half plays small stages written in
// the stage source format in the real program loop: moving platforms, the
// two crushes, switched solids, body contact, knock-back, defeat and the
// character list walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "stage/model.h"
#include "tests/play/scene_fixture.h"
#include "tests/play/play_fixture.h"

namespace {

// ---- a constructed scene ---------------------------------------------------------------

// A bare character whose position fixes only recompute its box and edges.
struct Body : Character {
    Body(int w, int h, int serial = 100) {
        m_nKind = 2;
        m_nTeam = 0;
        m_nSerial = serial;
        m_nBodyBaseW = m_nBodyW = w;
        m_nBodyBaseH = m_nBodyH = h;
        m_Def.m_nScale = 1;
        m_Def.m_nLife = 10;
        m_nLife = 10;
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
    // Placed and at rest: the saved box is the present one.
    void Place(double x, double y) {
        m_dX = x;
        m_dY = y;
        FixX();
        FixY();
        SavePos();
    }
    void SetFly(int mode) {
        m_bFly = 1;
        m_cFlyMode = static_cast<uint8_t>(mode);
    }
};

class Solids : public ::testing::Test {
protected:
    void SetUp() override {
        InitNewStageHeader(&g_StageHeader);
        scene_ = std::make_unique<PlayScene>();
        g_lpPlayScene = scene_.get();
        playtest::SetUpSmallStage(scene_.get());
        DestroyCharacterList();
        g_lpCharacterList = new CharacterList();
        scene_->m_TeamCharas.assign(TEAM_COUNT, {});
        scene_->m_TeamShots.assign(TEAM_COUNT, {});
        std::memset(&g_Input, 0, sizeof g_Input);
    }
    void TearDown() override {
        g_lpPlayScene = nullptr;
        scene_.reset();
        DestroyCharacterList();
        FreeBlockMap();
    }

    PlayScene& S() { return *scene_; }
    CharacterList* List() { return g_lpCharacterList; }

    // A solid of w x h at (x, y) that moved by (vx, vy) in this sub-step.
    Enemy& AddSolid(double x, double y, double vx = 0, double vy = 0, int w = 32, int h = 32) {
        Enemy e;
        e.m_nKind = 2;
        e.m_nSerial = nextSerial_++;
        e.m_Def.m_bSolid = 1;
        e.m_Def.m_nLife = 255;
        e.m_nBodyW = w;
        e.m_nBodyH = h;
        e.m_dSavedX = x - vx;
        e.m_dSavedY = y - vy;
        e.m_dSavedRight = e.m_dSavedX + w - 1;
        e.m_dSavedBottom = e.m_dSavedY + h - 1;
        SetBox(e, x, y);
        e.m_dVX = vx;
        e.m_dVY = vy;
        List()->push_back(e);
        return List()->back();
    }
    static void SetBox(Enemy& e, double x, double y) {
        e.m_dX = x;
        e.m_dY = y;
        e.m_dRight = x + e.m_nBodyW - 1;
        e.m_dBottom = y + e.m_nBodyH - 1;
    }
    // A solid's move of one sub-step.
    static void Move(Enemy& e, double dx, double dy) {
        e.SavePos();
        SetBox(e, e.m_dX + dx, e.m_dY + dy);
        e.m_dVX = dx;
        e.m_dVY = dy;
    }
    static void Ride(Character& a, const Enemy& s) {
        a.m_bRiding = 1;
        a.m_bFalling = 0;
        a.m_nRideSerial = s.m_nSerial;
        a.m_dRideX = s.m_dX;
        a.m_dRideY = s.m_dY;
        a.m_dRideRight = s.m_dRight;
        a.m_dRideBottom = s.m_dBottom;
    }
    void Block(int column, int row) {
        BlockDef& b = g_BlockMap[static_cast<size_t>(column + (row << 6))];
        b.m_nBlockNo = 1;
        b.m_nHitType = 2;
        b.m_nPassTeam = -1;
    }
    // Clears the characters between the cases of a table.
    void Reset() {
        List()->clear();
        nextSerial_ = 1;
    }

    std::unique_ptr<PlayScene> scene_;
    int nextSerial_ = 1;
};

// One sub-step of a rider as the play step runs it: the solid has moved,
// then the rider is carried, moves, and is pushed by the solids.
int RiderStep(PlayScene& s, Body& a) {
    a.ClearContacts();
    a.SavePos();
    s.RideSolid(&a, g_lpCharacterList);
    a.ApplyGravity();
    a.m_dX += a.m_dVX;
    a.FixX();
    a.m_dY += a.m_dVY;
    a.FixY();
    return s.PushBySolids(&a, g_lpCharacterList);
}

TEST_F(Solids, ARiderIsCarriedByTheSolidsExactMoveEverySubStep) {
    struct Case {
        double dx, dy;
    };
    for (const Case c : {Case{1.25, 0}, Case{-0.75, 0}, Case{0, -0.5}, Case{0, 0.75}, Case{0.5, -0.25}}) {
        SCOPED_TRACE(::testing::Message() << "platform move " << c.dx << ", " << c.dy);
        Reset();
        Enemy& lift = AddSolid(608, 544);
        Body a(16, 30);
        a.Place(616.5, 514); // the bottom on the row above the platform
        Ride(a, lift);
        for (int k = 0; k < 20; ++k) {
            Move(lift, c.dx, c.dy);
            a.m_dVX = 0;
            const double x0 = a.m_dX, y0 = a.m_dY;
            ASSERT_EQ(RiderStep(S(), a), 0);
            EXPECT_EQ(a.m_dX - x0, c.dx);
            EXPECT_EQ(a.m_dY - y0, c.dy);
            EXPECT_EQ(a.m_bRiding, 1);
            EXPECT_EQ(a.m_dRideX, lift.m_dX) << "the reference follows the solid";
            EXPECT_EQ(a.m_dRideY, lift.m_dY);
        }
    }

    // Walking off the platform ends the ride; gravity acts from the next step.
    Reset();
    Enemy& lift = AddSolid(608, 544);
    Body a(16, 30);
    a.Place(616.5, 514);
    Ride(a, lift);
    int steps = 0;
    while (a.m_bRiding && steps < 40) {
        Move(lift, 0.5, 0);
        a.m_dVX = -3;
        ASSERT_EQ(RiderStep(S(), a), 0);
        ++steps;
    }
    ASSERT_EQ(a.m_bRiding, 0);
    EXPECT_LT(a.m_dRight, lift.m_dX) << "the ride ended as the feet left the platform";
    EXPECT_EQ(a.m_dVY, 0);
    a.ApplyGravity();
    EXPECT_EQ(a.m_dVY, g_StageHeader.m_dGravityStep);
}

TEST_F(Solids, AFastFallLandsEvenWithTheUpperHalfInsideASlowOneIsASidePush) {
    struct Case {
        double vy;
        bool lands;
    };
    // The threshold is 2 / N = 0.2 pixels a sub-step.
    for (const Case c : {Case{20, true}, Case{0.25, true}, Case{0.2, false}}) {
        SCOPED_TRACE(::testing::Message() << "falling at " << c.vy);
        Reset();
        const Enemy& lift = AddSolid(608, 544);
        Body a(16, 30);
        a.Place(616.5, 533); // the upper half reaches 5 rows into the platform
        a.m_dSavedY = 533 - c.vy;
        a.m_dSavedBottom = a.m_dSavedY + 29;
        a.m_dVY = c.vy;
        a.m_bFalling = a.m_bJumped = a.m_bRiseEnded = a.m_bKnockedBack = a.m_bHeadBump = 1;
        a.m_nAirSteps = 9;
        ASSERT_EQ(S().PushBySolids(&a, List()), 0);
        if (c.lands) {
            EXPECT_EQ(a.m_dY, 514);
            EXPECT_EQ(a.m_dBottom, lift.m_dY - 1);
            EXPECT_EQ(a.m_dX, 616.5);
            EXPECT_EQ(a.m_bRiding, 1);
            EXPECT_EQ(a.m_nRideSerial, lift.m_nSerial);
            EXPECT_EQ(a.m_dVY, 0);
            EXPECT_EQ(a.m_nAirSteps, 0);
            for (int32_t f : {a.m_bFalling, a.m_bJumped, a.m_bRiseEnded, a.m_bKnockedBack, a.m_bHeadBump}) EXPECT_EQ(f, 0);
        } else {
            EXPECT_EQ(a.m_dY, 533);
            EXPECT_EQ(a.m_dX, 608 - 16 - 0.5) << "pushed out to the left of the platform";
            EXPECT_EQ(a.m_bContactR, 1);
            EXPECT_EQ(a.m_bRiding, 0);
        }
    }
}

TEST_F(Solids, ThePlayerLandingOnASolidMayJumpAgain) {
    const Enemy& lift = AddSolid(608, 544);
    CharaDef d{};
    d.m_nKind = 1;
    d.m_nGraphic = 1;
    d.m_nScale = 1;
    d.m_nLife = 10;
    g_Player.StartStage(0, &d);
    Player& p = g_Player;
    p.m_dX = 616.5;
    p.m_dY = 519;
    p.FixX();
    p.FixY();
    p.SavePos();
    p.m_dY = 539; // fell 20 pixels in this sub-step
    p.FixY();
    p.m_dVY = 20;
    p.m_bJumpForbidden = 1;
    p.m_bHeadBump = 1;
    ASSERT_EQ(S().PushBySolids(&p, List()), 0);
    EXPECT_EQ(p.m_dBottom, lift.m_dY - 1);
    EXPECT_EQ(p.m_bRiding, 1);
    EXPECT_EQ(p.m_bJumpForbidden, 0);
    EXPECT_EQ(p.m_bHeadBump, 1) << "only other characters lose the head-bump flag on a solid";
}

TEST_F(Solids, SidePushesLeaveTheirGaps) {
    struct Case {
        const char* what;
        double sx, sy;
        double vx; // the actor's own speed
        double x;  // where the actor ends
        bool left; // the contact side
    };
    // The actor is 16 x 30 at (600, 500): right 615, bottom 529, upper half to 515.
    const Case cases[] = {
        {"lower half, right", 614, 520, 0, 614 - 16 - 0.5, false},
        {"lower half, left", 570, 520, 0, 601 + 1.5, true},
        {"upper half, right", 614, 490, 0, 614 - 16 - 0.5, false},
        {"upper half, left", 570, 490, 0, 601 + 1.5, true},
        {"both edges, moving left", 590, 490, -1, 621 + 1.5, true},
        {"both edges, moving right", 590, 490, 1, 590 - 16 - 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        AddSolid(c.sx, c.sy);
        Body a(16, 30);
        a.Place(600, 500);
        a.m_dVX = c.vx;
        a.m_dAX = 2;
        ASSERT_EQ(S().PushBySolids(&a, List()), 0);
        EXPECT_EQ(a.m_dX, c.x);
        EXPECT_EQ(a.m_dRight, c.x + 15);
        EXPECT_EQ(a.m_dY, 500);
        EXPECT_EQ(a.m_bContactL, c.left ? 1 : 0);
        EXPECT_EQ(a.m_bContactR, c.left ? 0 : 1);
        EXPECT_EQ(a.m_bTurnRequest, 1);
        EXPECT_EQ(a.m_dAX, 0);
    }

    // The solid being ridden pushes without the pushed-aside flag.
    Reset();
    const Enemy& s = AddSolid(614, 520);
    Body a(16, 30);
    a.Place(600, 500);
    Ride(a, s);
    ASSERT_EQ(S().PushBySolids(&a, List()), 0);
    EXPECT_EQ(a.m_dX, 597.5);
    EXPECT_EQ(a.m_bTurnRequest, 0);
}

TEST_F(Solids, TwoSolidsClosingFromBothSidesCrush) {
    // Both as tall as the actor and level with him, one pixel into each side.
    const Enemy& left = AddSolid(570, 499, 1, 0);
    AddSolid(614, 499, -1, 0);
    Body a(16, 30);
    a.Place(600, 500);
    EXPECT_EQ(S().PushBySolids(&a, List()), 2);
    // No side push: he went under the first solid and lost both side contacts.
    EXPECT_EQ(a.m_dX, 600);
    EXPECT_EQ(a.m_dY, left.m_dBottom + 1);
    EXPECT_EQ(a.m_bContactL, 0);
    EXPECT_EQ(a.m_bContactR, 0);
    EXPECT_EQ(a.m_bJumped, 1);
    EXPECT_EQ(a.m_bHeadBump, 1);
    // Every corner of the box he came in with lies inside one of the solids.
    DRect entry{600, 500, 615, 529};
    EXPECT_EQ(S().SolidCorners(&a, entry), 1);
    entry.y1 = 540; // the lower corners below both solids
    EXPECT_EQ(S().SolidCorners(&a, entry), 0);
}

TEST_F(Solids, ASolidFallingOntoAnActorOnTheFloorCrushes) {
    for (int column : {18, 19, 20}) Block(column, 17); // floor from pixel row 544
    struct Case {
        double vy;
        int result;
    };
    // Falling: top and bottom contacts. Standing still over his head: only
    // pushed down onto the floor.
    for (const Case c : {Case{2, 2}, Case{0, 0}}) {
        SCOPED_TRACE(::testing::Message() << "solid speed " << c.vy);
        Reset();
        AddSolid(608, 485, 0, c.vy); // bottom 516: three rows into his head
        Body a(16, 30);
        a.Place(616.5, 514); // standing: bottom 543
        EXPECT_EQ(S().PushBySolids(&a, List()), c.result);
        EXPECT_EQ(a.m_bContactB, 1) << "the floor under the pushed-down actor";
        EXPECT_EQ(a.m_bContactT, c.vy > 0 ? 1 : 0);
        EXPECT_EQ(a.m_dBottom, 543);
    }
}

TEST_F(Solids, APushIntoAWallBacksOffATenthOfAPixelAtATime) {
    // A wall at column 19 (pixels 608-639), rows 15 and 16.
    Block(19, 15);
    Block(19, 16);
    struct Case {
        double solidX;   // the solid's left; its right is 31 further
        double actorX;   // where the actor starts, 1.3 into it
        double x;        // where he ends
        bool inWall;
    };
    const Case cases[] = {
        {561.35, 592.05, 592.95, false}, // pushed 0.85 into the wall: nine steps back
        {563.35, 594.05, 594.35, true},  // pushed 2.85 in: fifteen steps, still inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "solid at " << c.solidX);
        Reset();
        const Enemy& s = AddSolid(c.solidX, 499, 1, 0);
        Body a(16, 30);
        a.Place(c.actorX, 500);
        ASSERT_EQ(S().PushBySolids(&a, List()), 0);
        EXPECT_EQ(a.m_bContactL, 1);
        EXPECT_NEAR(a.m_dX, c.x, 1e-9);
        EXPECT_EQ(a.HitBlockCorners2(), c.inWall ? 1 : 0);
        EXPECT_GE(a.m_dX + 1e-9, s.m_dRight) << "the back-off ends at the pushing solid's edge at most";
    }
}

TEST_F(Solids, TheCornerTestReadsTheEdgeCellsOfTheLastFix) {
    Block(19, 15);
    Body a(16, 30);
    a.Place(600, 500); // columns 18-19, rows 15-16
    EXPECT_EQ(a.HitBlockCorners2(), 1);
    // A copy whose y changed without a fix still tests the present corners.
    Character moved(a);
    moved.m_dY = 560;
    EXPECT_EQ(moved.HitBlockCorners2(), 1);
    moved.CalcCellsY();
    moved.m_dBottom = 589;
    moved.CalcCellsY();
    EXPECT_EQ(moved.HitBlockCorners2(), 0);

    // Tenth-pixel moves with a fix see the cell they cross into.
    a.Place(592.5, 500); // right 607.5: column 18 only
    EXPECT_EQ(a.HitBlockCorners2(), 0);
    int steps = 0;
    while (!a.HitBlockCorners2() && steps < 20) {
        a.m_dX += 0.1;
        a.FixX();
        ++steps;
    }
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(a.m_nCellR, 19);
}

TEST_F(Solids, LandingOnAFallingSolidNeedsRoomAtThePresentCorners) {
    struct Case {
        double solidVy;
        bool block;
        bool lands;
    };
    const Case cases[] = {{1, true, false}, {1, false, true}, {0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "solid speed " << c.solidVy << (c.block ? ", a block" : ""));
        Reset();
        std::fill(g_BlockMap.begin(), g_BlockMap.end(), BlockDef{});
        if (c.block) Block(19, 16); // at the actor's present top-left cell
        const Enemy& lift = AddSolid(608, 544, 0, c.solidVy);
        Body a(16, 30);
        a.Place(616.5, 533);
        a.m_dSavedY = 513;
        a.m_dSavedBottom = 542;
        a.m_dVY = 20;
        a.m_bRiding = 1;
        a.m_nRideSerial = 99; // an earlier ride, no longer underfoot
        ASSERT_EQ(S().PushBySolids(&a, List()), 0);
        EXPECT_EQ(a.m_bRiding, c.lands ? 1 : 0);
        EXPECT_EQ(a.m_dY, c.lands ? 514 : 533);
        EXPECT_EQ(a.m_nRideSerial, lift.m_nSerial) << "the solid below is the ride reference either way";
    }
}

TEST_F(Solids, ARisingSolidPushesTheHeadDownOnlyWhereThereIsRoom) {
    struct Case {
        bool sideSolid;
        double x, y;
    };
    // The actor jumps (3 pixels up) into a rising solid whose bottom is 3
    // rows into his head; a second solid at his lower right takes the room.
    for (const Case c : {Case{false, 600, 503}, Case{true, 597.5, 500}}) {
        SCOPED_TRACE(c.sideSolid ? "with a solid at the side" : "alone");
        Reset();
        const Enemy& ceiling = AddSolid(596, 471, 0, -1);
        if (c.sideSolid) AddSolid(614, 520);
        Body a(16, 30);
        a.Place(600, 500);
        a.m_dSavedY = 503;
        a.m_dSavedBottom = 532;
        a.m_dVY = -3;
        ASSERT_EQ(S().PushBySolids(&a, List()), 0);
        EXPECT_EQ(a.m_dX, c.x);
        EXPECT_EQ(a.m_dY, c.y);
        if (!c.sideSolid) {
            EXPECT_EQ(a.m_dY, ceiling.m_dBottom + 1);
            EXPECT_EQ(a.m_dVY, -1) << "he moves on with the solid";
            EXPECT_EQ(a.m_bHeadBump, 1);
        }
        EXPECT_EQ(a.m_bContactT, 0) << "a rising solid does not press";
    }
}

TEST_F(Solids, ASwitchedOffOrFinishedSolidIsIgnored) {
    struct Case {
        uint32_t mask, switches;
        int finished;
        bool acts;
    };
    const Case cases[] = {
        {play::Bit(3), 0, 0, false}, {play::Bit(3), play::Bit(3), 0, true}, {0, 0, 1, false}, {0, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mask " << c.mask << " switches " << c.switches << " finished " << c.finished);
        Reset();
        Enemy& s = AddSolid(614, 520);
        s.m_dwSwitchMask = c.mask;
        s.m_bFinished = c.finished;
        S().m_dwSwitch = c.switches;
        Body a(16, 30);
        a.Place(600, 500);
        EXPECT_EQ(S().IsSolidFor(&a, s), c.acts ? 1 : 0);
        EXPECT_EQ(S().OverlapSolid(&a, List(), -1), c.acts ? 1 : 0);
        EXPECT_EQ(S().IsBlocked(&a), c.acts ? 1 : 0);
        ASSERT_EQ(S().PushBySolids(&a, List()), 0);
        EXPECT_EQ(a.m_dX, c.acts ? 597.5 : 600);
        EXPECT_EQ(a.m_bContactR, c.acts ? 1 : 0);
    }
    // A solid never blocks itself.
    Reset();
    Enemy& s = AddSolid(600, 500);
    EXPECT_EQ(S().IsSolidFor(&s, s), 0);
}

TEST_F(Solids, FlyersAreEndedOrPushedAlongTheOtherAxis) {
    struct Case {
        int flyMode;
        double solidVx;
        int result;
        double x, y;
        int contactL, contactT;
    };
    // A 16 x 16 flyer at (600, 500); the solid reaches 2 pixels into its
    // left side and down to its row 510.
    const Case cases[] = {
        {2, 0, 2, 600, 500, 1, 0},   // ended by touching any solid
        {1, 1, 0, 602, 500, 1, 0},   // pushed aside by a solid moving into it
        {1, -1, 0, 600, 511, 0, 1},  // not dragged by one moving away: pushed below it
        {0, 1, 0, 600, 500, 0, 0},   // passes through everything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fly mode " << c.flyMode << ", solid speed " << c.solidVx);
        Reset();
        AddSolid(570, 479, c.solidVx, 0);
        Body a(16, 16);
        a.SetFly(c.flyMode);
        a.Place(600, 500);
        EXPECT_EQ(S().PushBySolids(&a, List()), c.result);
        EXPECT_EQ(a.m_dX, c.x);
        EXPECT_EQ(a.m_dY, c.y);
        EXPECT_EQ(a.m_bContactL, c.contactL);
        EXPECT_EQ(a.m_bContactT, c.contactT);
    }
}

TEST_F(Solids, OneAxisPushOutTakesTheOutermostSolid) {
    AddSolid(570, 490);  // right 601
    AddSolid(572, 500);  // right 603: the outermost on the left
    AddSolid(612, 600);  // below, apart
    Body a(16, 30);
    a.Place(600, 500);
    S().PushOutOfSolids(&a, List(), 0);
    EXPECT_EQ(a.m_dX, 604);
    EXPECT_EQ(a.m_bContactL, 1);
    EXPECT_EQ(a.m_bContactR, 0);
    EXPECT_EQ(a.m_bTurnRequest, 1);

    Reset();
    AddSolid(596, 520); // over his feet: pushed up by his height
    Body b(16, 30);
    b.Place(600, 500);
    S().PushOutOfSolids(&b, List(), 1);
    EXPECT_EQ(b.m_dY, 520 - 30);
    EXPECT_EQ(b.m_bContactB, 1);
    EXPECT_EQ(b.m_bContactT, 0);
}

// ---- body contact, defeat and the list caps on the constructed scene --------------------

TEST_F(Solids, BodiesOfDifferentTeamsTouchOncePerHalfSecond) {
    auto body = [](int team, int serial, int damage) {
        Body b(16, 30, serial);
        b.m_nTeam = team;
        b.m_Def.m_nTeam = static_cast<int8_t>(team);
        b.m_Def.m_nDamage = static_cast<uint8_t>(damage);
        b.m_bOnScreen = 1;
        b.m_HitA.box = DRect{600, 500, 615, 529};
        return b;
    };
    Body player = body(1, 0, 0);
    Body foe = body(2, 1, 1);
    Body friendly = body(1, 2, 1);
    Body solid = body(3, 3, 1);
    solid.m_Def.m_bSolid = 1;
    TeamCharas(&S(), 1).push_back(&player);
    TeamCharas(&S(), 1).push_back(&friendly);
    TeamCharas(&S(), 2).push_back(&foe);
    TeamCharas(&S(), 3).push_back(&solid);

    const int period = g_StageHeader.m_nInvincibleFrames;
    ASSERT_EQ(period, 300);
    std::vector<int> hits;
    for (int k = 0; k < 2 * period + 10; ++k) {
        for (Body* b : {&player, &foe, &friendly, &solid}) b->TickTimedList();
        const int life = player.m_nLife;
        ASSERT_EQ(S().HitTeams(&g_Player, List()), EFFECT_NONE);
        if (player.m_nLife != life) hits.push_back(k);
    }
    // Only the foe takes the player's life; his friend and the solid never touch him.
    EXPECT_EQ(hits, (std::vector<int>{0, period, 2 * period}));
    EXPECT_EQ(player.m_nLife, 7);
    EXPECT_EQ(friendly.m_nLife, 7) << "the foe hits the friend too";
    EXPECT_EQ(foe.m_nLife, 7) << "and the friend hits back";
    EXPECT_EQ(solid.m_nLife, 10);
}

TEST_F(Solids, DefeatAppliesTheCarriedItemOnce) {
    Body player(16, 24, 0);
    player.m_nKind = 1;
    EXPECT_EQ(S().DefeatEffect(&player), EFFECT_DEATH);

    Enemy& e = AddSolid(600, 500);
    e.m_Def.m_bSolid = 0;
    e.m_Item.m_Sprite.nImage = 3;
    e.m_Item.m_ItemDef.m_nItemNo = 3;
    e.m_Item.m_ItemDef.m_nScore = 5;
    e.m_Item.m_ItemDef.m_nStageClear = -1;
    e.m_Item.m_ItemDef.m_nWarpX = e.m_Item.m_ItemDef.m_nWarpY = -1;
    for (int8_t* b : {&e.m_Item.m_ItemDef.m_nPlayerScale, &e.m_Item.m_ItemDef.m_nPlayerFlight,
                      &e.m_Item.m_ItemDef.m_nPlayerSpeed, &e.m_Item.m_ItemDef.m_nScrollX,
                      &e.m_Item.m_ItemDef.m_nPlayerDamage, &e.m_Item.m_ItemDef.m_nPlayerImpact,
                      &e.m_Item.m_ItemDef.m_nPlayerInertia, &e.m_Item.m_ItemDef.m_nPlayerMaxSpeed,
                      &e.m_Item.m_ItemDef.m_nScrollY})
        *b = -127;
    EXPECT_EQ(S().DefeatEffect(&e), EFFECT_NONE);
    EXPECT_EQ(e.m_bFinished, 1);
    EXPECT_EQ(S().m_nCollected, 5);
    EXPECT_EQ(S().DefeatEffect(&e), EFFECT_NONE) << "a finished character gives nothing more";
    EXPECT_EQ(S().m_nCollected, 5);
}

TEST_F(Solids, ListsAreCutBackToFiftyThousandNewestFirst) {
    CharacterList& list = *List();
    for (int i = 0; i < ACTOR_LIST_MAX + 2; ++i) {
        Enemy e;
        e.m_nSerial = i;
        e.m_nTeam = i % 3;
        list.push_back(e);
        TeamCharas(&S(), e.m_nTeam).push_back(&list.back());
    }
    ShotList none;
    S().TrimActorLists(&none, &list, &S().m_ShotList);
    ASSERT_EQ(list.size(), static_cast<size_t>(ACTOR_LIST_MAX));
    EXPECT_EQ(list.back().m_nSerial, ACTOR_LIST_MAX - 1);
    size_t inTeams = 0;
    for (int t = 0; t < TEAM_COUNT; ++t)
        for (const Character* c : TeamCharas(&S(), t)) {
            EXPECT_LT(c->m_nSerial, ACTOR_LIST_MAX);
            ++inTeams;
        }
    EXPECT_EQ(inTeams, list.size()) << "the removed ones left their team lists";
}

// ---- the real program loop ---------------------------------------------------------------

PlayScene& Scene() { return *g_SceneManager.m_lpPlay; }
int N() { return g_StageHeader.m_nSubSteps; }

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
    std::string Text() const {
        std::string s = "[map]\n";
        for (const auto& r : rows_) s += r + "\n";
        return s + "[end]\n";
    }

private:
    std::vector<std::string> rows_;
};

// 32 x 15 cells with a two-row floor (rows 13 and 14).
MapText Ground() {
    MapText m(32, 15);
    m.Span(13, 0, 31, '=').Span(14, 0, 31, '=');
    return m;
}

// World pixels of a stage column's left edge and a stage row's top edge.
int PixelColumn(int column) { return Scene().m_ScrollX.nStageMin + 32 * column; }
int PixelRow(int row) { return Scene().m_ScrollY.nStageMin + 32 * row; }

// Parameters of a pen by label, in order.
using Params = std::vector<std::pair<std::string, std::string>>;

// A character of pen 2 that stands still, harmless, and runs from the first
// sub-step wherever it is; `params` replace or add to that; `extra` lines
// give the pen's block or item.
std::string CharaPen(char pen, const Params& params, const std::string& facing = "left",
                     const std::string& extra = "") {
    Params all = {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "0"}, {"^ｸﾞﾙｰﾌﾟ@", "126"}, {"^ﾀﾞﾒｰｼﾞ@", "0"}, {"ｼｮｳｹﾞｷ", "0"}};
    for (const auto& p : params) {
        bool replaced = false;
        for (auto& a : all)
            if (a.first == p.first) {
                a.second = p.second;
                replaced = true;
            }
        if (!replaced) all.push_back(p);
    }
    std::string s = std::string("[pen ") + pen + "]\nchara = 2\nchara facing = " + facing + "\n";
    for (const auto& a : all) s += "chara " + a.first + " = " + a.second + "\n";
    return s + extra;
}
// A flying solid that glides sideways at 2 pixels a drawn frame.
std::string PlatformPen(char pen, const std::string& facing) {
    return CharaPen(pen,
                    {{"^ﾌﾞﾛｯｸ@ｶ", "1"}, {"HP", "255"}, {"ﾋｺｳ", "1"}, {"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "2"}, {"^ｽﾋﾟｰﾄﾞ@", "2"}},
                    facing);
}

std::string Source(const std::string& pens, const MapText& map, const std::string& settings = "",
                   const std::string& player = "") {
    return "[stage]\nwidth = 32\nheight = 15\ntime = none\n" + settings +
           "[pen P]\nchara = 1\nchara facing = right\n" + player + "[pen =]\nblock = 1\n" + pens + map.Text();
}

std::vector<int> g_deaths;

class SolidsPlay : public ::testing::Test {
protected:
    void SetUp() override { dir_.SetIni(0, 1, 0, 2); }
    void TearDown() override { SetSoundObserver(nullptr); }

    // Writes the stage, enters it and runs to play frame 0.
    ::testing::AssertionResult Start(const std::string& source) {
        const std::string rel = playtest::WriteStage(dir_, "solids", source);
        if (rel.empty()) return ::testing::AssertionFailure() << "the stage did not compile";
        if (auto r = playtest::StartPlay(run_, dir_, rel); !r) return r;
        if (auto r = playtest::RunToPlayState(run_, PLAYSTATE_PLAY); !r) return r;
        if (Scene().m_nFrame != 0) return ::testing::AssertionFailure() << "play already stepped";
        if (!g_lpCharacterList || g_lpCharacterList->empty()) return ::testing::AssertionFailure() << "no characters";
        return ::testing::AssertionSuccess();
    }
    // The character placed at a stage cell.
    Enemy* At(int column, int row) {
        for (Enemy& e : *g_lpCharacterList)
            if (play::CellOf(e.m_dX) == column + Scene().m_ScrollX.nPad &&
                play::CellOf(e.m_dBottom) == row + Scene().m_ScrollY.nPad)
                return &e;
        return nullptr;
    }
    ::testing::AssertionResult Frame() {
        if (!run_.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended";
        return ::testing::AssertionSuccess();
    }
    // Runs frames holding a key until pred holds (the key goes up within
    // two frames after); false when it never did within max frames.
    template <class Pred>
    bool HoldUntil(int vk, Pred pred, int max = 300) {
        for (int i = 0; i < max; ++i) {
            if (pred()) return true;
            const uint64_t f = run_.NextFreeFrame();
            run_.Script().Hold(vk, f, f);
            if (!run_.RunFrames(1)) return false;
        }
        return pred();
    }
    template <class Pred>
    bool RunUntil(Pred pred, int max = 300) {
        for (int i = 0; i < max && !pred(); ++i)
            if (!run_.RunFrames(1)) return false;
        return pred();
    }

    GameFolder dir_;
    ShellRun run_;
};

TEST_F(SolidsPlay, APlatformCarriesThePlayerFromTheFirstFrameUntilHeWalksOff) {
    MapText map = Ground();
    map.Put(5, 8, 'P').Put(5, 9, 'L');
    ASSERT_TRUE(Start(Source(PlatformPen('L', "right"), map)));
    const Enemy* lift = At(5, 9);
    ASSERT_NE(lift, nullptr);
    ASSERT_EQ(g_Player.m_bRiding, 1) << "the start above a solid rides it";
    const double dx = g_Player.m_dX - lift->m_dX;
    const double dy = g_Player.m_dY - lift->m_dY;
    const double x0 = lift->m_dX;
    for (int f = 1; f <= 60; ++f) {
        ASSERT_TRUE(Frame());
        ASSERT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
        EXPECT_NEAR(lift->m_dX - x0, 2.0 * f, 1e-9);
        EXPECT_NEAR(g_Player.m_dX - lift->m_dX, dx, 1e-9) << "frame " << f;
        EXPECT_NEAR(g_Player.m_dY - lift->m_dY, dy, 1e-9) << "frame " << f;
        EXPECT_EQ(g_Player.m_bRiding, 1);
    }
    // Walking left off it: the ride ends and he falls to the floor.
    const double rideY = g_Player.m_dY;
    ASSERT_TRUE(HoldUntil(VK_LEFT, [] { return g_Player.m_bRiding == 0; }, 60));
    EXPECT_LT(g_Player.m_dRight, lift->m_dX);
    ASSERT_TRUE(RunUntil([] { return g_Player.m_bContactB != 0 && g_Player.m_bRiding == 0; }, 120));
    EXPECT_GT(g_Player.m_dY, rideY);
    EXPECT_EQ(play::Trunc(g_Player.m_dBottom) + 1, PixelRow(13));
}

TEST_F(SolidsPlay, TwoClosingSolidsCrushThePlayerUnderTheFirst) {
    MapText map = Ground();
    map.Put(10, 12, 'P').Put(7, 12, 'A').Put(13, 12, 'B');
    ASSERT_TRUE(Start(Source(PlatformPen('A', "right") + PlatformPen('B', "left"), map)));
    const Enemy* first = At(7, 12);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(RunUntil([] { return g_Player.m_bFinished != 0; }, 120));
    // Put under the first solid, not back at the start of the sub-step.
    EXPECT_EQ(g_Player.m_dY, first->m_dBottom + 1);
    EXPECT_NE(g_Player.m_dY, g_Player.m_dSavedY);
    EXPECT_EQ(g_Player.m_bContactL, 0);
    EXPECT_EQ(g_Player.m_bContactR, 0);
}

TEST_F(SolidsPlay, ASolidPressingThePlayerIntoAWallPutsHimBackAndKillsHim) {
    MapText map = Ground();
    map.Put(9, 12, '=').Put(9, 11, '=').Put(10, 12, 'P').Put(13, 12, 'B');
    ASSERT_TRUE(Start(Source(PlatformPen('B', "left"), map)));
    ASSERT_TRUE(RunUntil([] { return g_Player.m_bFinished != 0; }, 200));
    EXPECT_EQ(g_Player.m_bContactL, 1);
    EXPECT_EQ(g_Player.m_bContactR, 1);
    EXPECT_EQ(g_Player.m_dX, g_Player.m_dSavedX) << "restored to where the sub-step began";
    EXPECT_EQ(g_Player.m_dY, g_Player.m_dSavedY);
    EXPECT_GE(g_Player.m_dX, PixelColumn(10)) << "outside the wall";
}

// A solid that appears with switch 1 under the player start: a floor to ride
// while the switch is on, nothing while it is off.
class SwitchedSolid : public SolidsPlay, public ::testing::WithParamInterface<bool> {};

TEST_P(SwitchedSolid, IsAFloorOnlyWhileItsSwitchIsOn) {
    const bool on = GetParam();
    MapText map = Ground();
    map.Put(5, 8, 'P').Put(5, 9, 'S');
    ASSERT_TRUE(Start(Source(CharaPen('S', {{"^ﾌﾞﾛｯｸ@ｶ", "1"}, {"HP", "255"}, {"ﾋｺｳ", "1"}, {"ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", "1"}}),
                             map, on ? "switches = 1\n" : "")));
    EXPECT_EQ(g_Player.m_bRiding, on ? 1 : 0);
    for (int f = 0; f < 90; ++f) ASSERT_TRUE(Frame());
    const Enemy* s = At(5, 9);
    ASSERT_NE(s, nullptr);
    if (on)
        EXPECT_EQ(g_Player.m_dBottom, s->m_dY - 1);
    else
        EXPECT_EQ(play::Trunc(g_Player.m_dBottom) + 1, PixelRow(13)) << "fell through onto the floor";
}

INSTANTIATE_TEST_SUITE_P(Solids, SwitchedSolid, ::testing::Bool());

TEST_F(SolidsPlay, BodyContactTakesLifeOncePerThirtyFrames) {
    MapText map = Ground();
    map.Put(5, 12, 'P').Put(7, 12, 'E');
    ASSERT_TRUE(Start(Source(CharaPen('E', {{"^ﾀﾞﾒｰｼﾞ@", "1"}}), map)));
    const int life0 = g_Player.m_nLife;
    ASSERT_TRUE(HoldUntil(VK_RIGHT, [&] { return g_Player.m_nLife < life0; }, 60));
    const int f0 = Scene().m_nFrame;
    std::vector<int> hits{f0};
    int life = g_Player.m_nLife;
    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(Frame());
        ASSERT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
        if (g_Player.m_nLife != life) hits.push_back(Scene().m_nFrame);
        life = g_Player.m_nLife;
    }
    EXPECT_EQ(hits, (std::vector<int>{f0, f0 + 30, f0 + 60}));
    EXPECT_EQ(g_Player.m_nLife, life0 - 3);
}

// A flyer of impact 3 drifting left (its y speed 0) into the standing player
// pushes him straight left.
TEST_F(SolidsPlay, AKnockBackTravelsTheSumOfItsDecayingPush) {
    MapText map = Ground();
    map.Put(10, 12, 'P').Put(13, 12, 'E');
    ASSERT_TRUE(Start(Source(
        CharaPen('E', {{"ﾋｺｳ", "1"}, {"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "2"}, {"^ｽﾋﾟｰﾄﾞ@", "2"}, {"ｼｮｳｹﾞｷ", "3"}, {"HP", "255"}}), map)));
    const double x0 = g_Player.m_dX;
    ASSERT_TRUE(RunUntil([] { return g_Player.m_dPushX != 0; }, 120));
    EXPECT_LT(g_Player.m_dPushX, 0);
    ASSERT_TRUE(RunUntil([] { return g_Player.m_dPushX == 0; }, 30));
    ASSERT_EQ(Scene().m_nState, PLAYSTATE_PLAY);

    // Power 3 along (-s, 0), losing 1/N every sub-step after each move.
    const int n = N();
    double v = (std::sqrt(1 + 128.0 * n * 3) - 1) / (2.0 * n);
    double travel = 0;
    while (v > 0) {
        travel += v;
        v -= 1.0 / n;
        if (v < 0) v = 0;
    }
    EXPECT_NEAR(x0 - g_Player.m_dX, travel, 1e-9);
    EXPECT_NEAR(travel, 16 * 3, 2) << "about 16 pixels per unit of power";
}

TEST_F(SolidsPlay, ADefeatedCharacterPlaysElevenDeathFramesThenGoes) {
    MapText map = Ground();
    map.Put(5, 12, 'P').Put(8, 12, 'E');
    ASSERT_TRUE(Start(Source(CharaPen('E', {{"HP", "1"}}), map, "", "chara ^ﾀﾞﾒｰｼﾞ@ = 10\n")));
    ASSERT_NE(At(8, 12), nullptr);
    const int serial = At(8, 12)->m_nSerial;
    ASSERT_TRUE(HoldUntil(VK_RIGHT, [&] { return FindCharacter(serial) && FindCharacter(serial)->m_bFinished; }, 60));
    std::vector<int> frames{FindCharacter(serial)->m_nDeathFrames};
    while (FindCharacter(serial) && frames.size() < 20) {
        ASSERT_TRUE(Frame());
        frames.push_back(FindCharacter(serial) ? FindCharacter(serial)->m_nDeathFrames : -1);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}));
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
}

TEST_F(SolidsPlay, ADefeatedCharacterCarryingAClearItemClearsTheStage) {
    MapText map = Ground();
    map.Put(5, 12, 'P').Put(8, 12, 'E');
    ASSERT_TRUE(Start(Source(CharaPen('E', {{"HP", "1"}}, "left", "item = 3\nitem ^ｽﾃｰｼﾞｸﾘｱ@ = 0\n"), map, "",
                             "chara ^ﾀﾞﾒｰｼﾞ@ = 10\n")));
    EXPECT_TRUE(g_Items.empty()) << "the item is carried, not lying in the stage";
    ASSERT_TRUE(HoldUntil(VK_RIGHT, [] { return Scene().m_nState != PLAYSTATE_PLAY; }, 60));
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_TALLY);
    EXPECT_EQ(Scene().m_nNextStage, g_nStage + 1);
}

// A character appended to the list while the step walks it is visited by
// that same walk. At level 1 a frame is one sub-step: a solid ended by
// blocks sits inside a block, and the death sound of its end appends a copy
// of it, which the same walk ends too.
void AppendCopyOnFirstDeath(int n) {
    if (n != SOUND_DEATH) return;
    g_deaths.push_back(n);
    if (g_deaths.size() != 1) return;
    CharacterList& list = *g_lpCharacterList;
    Enemy copy = list.front();
    copy.m_nSerial = Scene().m_nCharaSerial++;
    list.push_back(copy);
    Enemy& c = list.back();
    c.CreateTimedList();
    c.MakeActionList();
    TeamCharas(&Scene(), c.m_nTeam).push_back(&c);
}

TEST_F(SolidsPlay, TheWalkVisitsCharactersAppendedDuringIt) {
    MapText map = Ground();
    map.Put(5, 12, 'P').Put(10, 11, 'X');
    ASSERT_TRUE(Start(Source(CharaPen('X', {{"^ﾌﾞﾛｯｸ@ｶ", "1"}, {"HP", "255"}, {"ﾋｺｳ", "3"}}, "left", "block = 1\n"), map,
                             "hit-level = 1\n")));
    ASSERT_EQ(N(), 1);
    ASSERT_EQ(g_lpCharacterList->size(), 1u);
    g_deaths.clear();
    SetSoundObserver(&AppendCopyOnFirstDeath);
    ASSERT_TRUE(Frame());
    SetSoundObserver(nullptr);
    EXPECT_EQ(Scene().m_nFrame, 1);
    EXPECT_EQ(g_deaths.size(), 2u) << "both ended in the one sub-step of frame 1";
    ASSERT_EQ(g_lpCharacterList->size(), 2u);
    for (const Enemy& e : *g_lpCharacterList) EXPECT_EQ(e.m_bFinished, 1);
}

} // namespace
