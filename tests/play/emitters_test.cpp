// The emitters and their formations on a constructed scene: camera at
// (512, 320), an owner drawn 32 x 32 with its top-left at view (300, 200),
// 16-pixel shots of speed 4. The expected places and speeds are worked out
// from the formation rules; the shots keep per-sub-step speeds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "play/emitters.h"
#include "play/enemy.h"
#include "play/item.h"
#include "play/play_scene.h"
#include "play/player.h"
#include "stage/model.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Both helpers take degrees, anticlockwise from rightward. World y grows downward, so the expected
// vertical speeds below use -4 * Sin: a shot at 90 degrees has vy = -4 and goes up.
double Cos(double deg) { return std::cos(deg * kPi / 180.0); }
double Sin(double deg) { return std::sin(deg * kPi / 180.0); }

// Owner's view rectangle and the camera.
constexpr int L = 300, T = 200, R = 331, B = 231, DW = 32, DH = 32;
// The camera is the world position of the view's top-left corner, so a view place plus (CX, CY)
// gives the world place. The owner's drawn left edge 300 is world x 812.
constexpr int CX = 512, CY = 320;

// One expected shot: the world position of its top-left corner and its velocity. Positions are
// integers because they are compared exactly.
struct Expect {
    int x, y;
    double vx, vy;  // per drawn frame
};

class Emitters : public ::testing::Test {
protected:
    // Builds the smallest scene the emitters run on. The header comes first, as CheckShots later
    // reads the sub-step count from it.
    void SetUp() override {
        InitNewStageHeader(&g_StageHeader);
        scene_ = std::make_unique<PlayScene>();
        g_lpPlayScene = scene_.get();
        ScrollAxis& x = scene_->m_ScrollX;
        x.nAxis = 0;
        x.nView = 640;
        x.nPaddedPx = 2048;
        x.dPos = CX;
        ScrollAxis& y = scene_->m_ScrollY;
        y.nAxis = 1;
        y.nView = 480;
        y.nPaddedPx = 1120;
        y.dPos = CY;
        // 64 columns by 35 rows of 32-pixel cells, matching the padded sizes above: 2048 / 32 = 64
        // and 1120 / 32 = 35.
        g_BlockMap.assign(64 * 35, BlockDef{});
        DestroyCharacterList();
        g_lpCharacterList = new CharacterList();
        // The team lists are indexed by team number, so they need one slot for each team before a
        // shot or character can be registered.
        scene_->m_TeamCharas.assign(TEAM_COUNT, {});
        scene_->m_TeamShots.assign(TEAM_COUNT, {});
        scene_->m_nFps = 60;
        owner_.m_nKind = 2;
        owner_.m_nFacing = 1;
        owner_.m_dX = CX + L;
        owner_.m_dY = CY + T;
        owner_.m_nBodyW = owner_.m_nBodyH = 32;
        // Right and bottom edges are inclusive, hence +31 for a 32-pixel body.
        owner_.m_dRight = owner_.m_dX + 31;
        owner_.m_dBottom = owner_.m_dY + 31;
        owner_.m_Sprite.nDrawW = DW;
        owner_.m_Sprite.nDrawH = DH;
    }
    void TearDown() override {
        list_.clear();
        g_lpPlayScene = nullptr;
        scene_.reset();
        DestroyCharacterList();
        FreeBlockMap();
    }

    // Makes a shot page; the summon test overwrites the kind with 3 for characters or 4 for items.
    // Directions are 0 front, 1 back, 2 left, 3 right, 4 up and 5 down. Formations are 0 straight
    // A, 1 straight B, 2 fan, 3 lightning, 4 explosion and 5 siege. Arguments are narrowed to
    // int8_t, so they must fit in -128 to 127. Fields not set here stay zero, which means no
    // repeats and no aiming.
    static ActionRecord Page(int formation, int value, int count, int dir, int speed = 4) {
        ActionRecord r{};
        r.page.m_nKind = 1;
        r.page.m_nGraphic = 0;
        r.page.m_nScale = 1;
        r.page.m_nSpeed = static_cast<int8_t>(speed);
        r.page.m_nCount = static_cast<int8_t>(count);
        r.page.m_nFormation = static_cast<int8_t>(formation);
        r.page.m_nFormValue = static_cast<int8_t>(value);
        r.page.m_nDirection = static_cast<int8_t>(dir);
        r.page.m_nTeam = 0;
        return r;
    }

    // Compares list_ with the expected shots in emission order, so a formation that emits the
    // right shots in another order fails.
    void CheckShots(const std::vector<Expect>& want, const std::string& name) {
        SCOPED_TRACE(name);
        // Stops this helper on a size mismatch, which keeps want[i] below within bounds.
        ASSERT_EQ(list_.size(), want.size());
        // Shots move once per sub-step, so their stored velocity times the sub-steps gives the
        // per-frame velocity in Expect.
        const double s = g_StageHeader.m_dSubSteps;
        size_t i = 0;
        for (const Shot& shot : list_) {
            SCOPED_TRACE("shot " + std::to_string(i));
            EXPECT_EQ(shot.m_dX, want[i].x);
            EXPECT_EQ(shot.m_dY, want[i].y);
            EXPECT_NEAR(shot.m_dVX * s, want[i].vx, 1e-9);
            EXPECT_NEAR(shot.m_dVY * s, want[i].vy, 1e-9);
            ++i;
        }
        // The emitted shots must also be registered with team 0. A leftover fan probe, or shots
        // kept from an earlier case, would make this count too high.
        EXPECT_EQ(TeamShots(scene_.get(), 0).size(), want.size());
    }

    // Owns the scene; g_lpPlayScene only borrows it and is set to null before the scene is
    // destroyed.
    std::unique_ptr<PlayScene> scene_;
    Character owner_;
    ShotList list_;
};

TEST_F(Emitters, FormationsPlaceAndSpeedEveryShot) {
    struct Case {
        const char* name;
        ActionRecord rec;
        int facing;
        std::vector<Expect> want;
    };
    // Start points: right of the owner x 844, left of it 795, centred x 820,
    // centre line y 528, above it y 503, below it y 552; feet y0 = 536.
    auto fan = [](int n, int g, double a) {
        std::vector<Expect> v;
        // The fan is symmetric about angle a. An odd count puts a shot on a itself: n = 3, g = 30
        // gives -30, 0, 30. An even count straddles it: n = 2 gives -15, 15.
        const double first = n % 2 ? a - (n / 2) * g : a - (n / 2 - 0.5) * g;
        for (int i = 0; i < n; ++i) {
            const double t = first + i * g;
            v.push_back({844, 528, 4 * Cos(t), -4 * Sin(t)});
        }
        return v;
    };
    // Two clones after the original, each 2 faster than the one before, all from the same start
    // point.
    ActionRecord repeats = Page(0, 0, 1, 3);
    repeats.page.m_nCloneCount = 2;
    repeats.page.m_nCloneSpeed = 2;
    // Straight lines space their shots 16 * (gap + 1) pixels apart: gap 1 gives 32, gap 2 gives
    // 48. Lightning starts at the view edge the shots fly away from, so leftward ones start at 512
    // + 640 - 16 = 1136. Its value counts lanes 128 pixels apart, centred on the owner's line, and
    // value 0 still gives two lanes. Its count adds further ranks 16 pixels inward.
    std::vector<Case> cases = {
        {"straight A right", Page(0, 1, 3, 3), 1, {{844, 496, 4, 0}, {844, 528, 4, 0}, {844, 560, 4, 0}}},
        {"straight A back of a right-facing owner", Page(0, 0, 1, 1), 1, {{795, 528, -4, 0}}},
        {"straight A front of a left-facing owner", Page(0, 0, 1, 0), 0, {{795, 528, -4, 0}}},
        {"straight A down, n 2 gap 1", Page(0, 1, 2, 5), 1, {{804, 552, 0, 4}, {836, 552, 0, 4}}},
        {"straight A up", Page(0, 0, 1, 4), 1, {{820, 503, 0, -4}}},
        {"straight B up, facing left", Page(1, 1, 2, 4), 0, {{795, 536, 0, -4}, {795, 504, 0, -4}}},
        {"straight B down, facing right", Page(1, 0, 1, 5), 1, {{844, 536, 0, 4}}},
        {"straight B right", Page(1, 2, 2, 3), 1, {{844, 536, 4, 0}, {844, 488, 4, 0}}},
        {"fan of 3 at 30", Page(2, 30, 3, 3), 1, fan(3, 30, 0)},
        {"fan of 2 at 30", Page(2, 30, 2, 3), 1, fan(2, 30, 0)},
        {"fan of 1 up", Page(2, 30, 1, 4), 1, {{820, 503, 0, -4}}},
        {"fan of 0", Page(2, 30, 0, 3), 1, {}},
        {"lightning left 2 x 3",
         Page(3, 3, 2, 2),
         1,
         {{1136, 528, -4, 0}, {1136, 400, -4, 0}, {1136, 656, -4, 0}, {1120, 528, -4, 0}, {1120, 400, -4, 0},
          {1120, 656, -4, 0}}},
        {"lightning right 1 x 4", Page(3, 4, 1, 3), 1,
         {{512, 464, 4, 0}, {512, 592, 4, 0}, {512, 336, 4, 0}, {512, 720, 4, 0}}},
        {"lightning right 1 x 0", Page(3, 0, 1, 3), 1, {{512, 464, 4, 0}, {512, 592, 4, 0}}},
        {"lightning down 2 x 1", Page(3, 1, 2, 5), 1, {{820, 320, 0, 4}, {820, 336, 0, 4}}},
        {"lightning up 1 x 1", Page(3, 1, 1, 4), 1, {{820, 784, 0, -4}}},
        {"repeats at speeds 4, 6, 8", repeats, 1, {{844, 528, 4, 0}, {844, 528, 6, 0}, {844, 528, 8, 0}}},
    };
    for (Case& c : cases) {
        list_.clear();
        // The team lists are separate from list_ and hold pointers to shots, so both are emptied
        // between cases.
        for (auto& team : scene_->m_TeamShots) team.clear();
        owner_.m_nFacing = c.facing;
        EmitShots(&list_, &owner_, &c.rec, nullptr);
        CheckShots(c.want, c.name);
    }
}

// The rings: the cosine and sine of the quarter turns are not exact. At
// these places the residue is below the precision of the sum, so the places
// are whole; the speeds keep it (the shot leaving up drifts sideways).
TEST_F(Emitters, RingsKeepTheirFloatingResidues) {
    // Four shots 90 degrees apart from the owner's centre, the first at 90 degrees because the
    // direction is up.
    ActionRecord burst = Page(4, 0, 4, 4);
    EmitShots(&list_, &owner_, &burst, nullptr);
    std::vector<Expect> want;
    for (int i = 0; i < 4; ++i) want.push_back({820, 528, 4 * Cos(90 + i * 90.0), -4 * Sin(90 + i * 90.0)});
    CheckShots(want, "explosion up");
    // Up, left, down, right in that order.
    auto it = list_.begin();
    EXPECT_LT(it->m_dVY, 0);
    // cos(90 degrees) comes out near 6e-17 in doubles. CheckShots' tolerance of 1e-9 would accept
    // an exact zero too, so the residue is checked here.
    EXPECT_NE(it->m_dVX, 0.0);
    EXPECT_GT(it->m_dVX, 0.0);
    EXPECT_LT((++it)->m_dVX, 0);
    EXPECT_GT((++it)->m_dVY, 0);
    EXPECT_GT((++it)->m_dVX, 0);

    list_.clear();
    for (auto& team : scene_->m_TeamShots) team.clear();
    // Value 10 means a radius of 10 * 16 = 160 pixels. The shots start on the ring and fly inward,
    // so the velocity is the negated outward direction: the one at 180 degrees starts at x 820 -
    // 160 = 660 and moves right.
    ActionRecord siege = Page(5, 10, 4, 2);
    EmitShots(&list_, &owner_, &siege, nullptr);
    // Centred place (820, 528), radius 160, first at 180 degrees.
    CheckShots({{660, 528, 4, 4 * Sin(180)},
                {820, 688, -4 * Cos(270), -4},
                {980, 528, -4, 4 * Sin(360)},
                {820, 368, -4 * Cos(450), 4}},
               "siege left");

    // A target gives the centre: drawn at view (100, 100).
    list_.clear();
    for (auto& team : scene_->m_TeamShots) team.clear();
    // Only the target's drawn rectangle is filled in. A 16-pixel shot centred on it lies at view
    // 100 + 16 - 8 = 108, which is world (620, 428).
    Character target;
    target.m_nKind = 1;
    target.m_Sprite.nScrL = 100;
    target.m_Sprite.nScrT = 100;
    target.m_Sprite.nDrawW = target.m_Sprite.nDrawH = 32;
    // With radius 0 the shot starts on the centre itself, and its inward velocity for direction
    // right is still leftward.
    ActionRecord near = Page(5, 0, 1, 3);
    EmitShots(&list_, &owner_, &near, &target);
    CheckShots({{620, 428, -4, 0}}, "siege on a target");
}

// Before the real shots a fan makes a probe shot to find the start point. The probe takes serial
// 10, the shots take 11 to 13, and the next free serial is 14.
TEST_F(Emitters, FanProbeUsesASerialAndLeavesNoTrace) {
    scene_->m_nShotSerial = 10;
    ActionRecord fan = Page(2, 30, 3, 3);
    EmitShots(&list_, &owner_, &fan, nullptr);
    ASSERT_EQ(list_.size(), 3u);
    EXPECT_EQ(scene_->m_nShotSerial, 14);
    int serial = 11;
    for (const Shot& s : list_) EXPECT_EQ(s.m_nSerial, serial++);
    EXPECT_EQ(TeamShots(scene_.get(), 0).size(), 3u);
    // The probe must be gone from the team list as well as from the shot list.
    for (const Shot* s : TeamShots(scene_.get(), 0)) EXPECT_NE(s->m_nSerial, 10);
}

TEST_F(Emitters, AimedFanCentresOnThePlayer) {
    // The probe's centre (852, 536); the player's 100 right and 100 below.
    g_Player.m_dX = 936;
    g_Player.m_dY = 620;
    g_Player.m_nBodyW = g_Player.m_nBodyH = 32;
    ActionRecord fan = Page(2, 30, 3, 3);
    // Move type 1 turns the fan's centre line toward the player instead of along the page's
    // direction.
    fan.page.m_nMoveType = 1;
    EmitShots(&list_, &owner_, &fan, nullptr);
    std::vector<Expect> want;
    for (int i = 0; i < 3; ++i) {
        // The player is 100 right and 100 below the probe's centre, which is -45 degrees with y
        // downward. The three shots leave at -75, -45 and -15.
        const double t = -45 - 30 + i * 30;
        want.push_back({844, 528, 4 * Cos(t), -4 * Sin(t)});
    }
    CheckShots(want, "aimed fan");
}

// Rejected pages must leave no shot. list_ is not cleared between cases, since it has to stay
// empty throughout.
TEST_F(Emitters, BadFormationDirectionOrFrameRateEmitNothing) {
    for (int f : {6, 7, 100, -1}) {
        ActionRecord r = Page(f, 1, 3, 3);
        EmitShots(&list_, &owner_, &r, nullptr);
        EXPECT_TRUE(list_.empty()) << "formation " << f;
    }
    for (int f = 0; f < FORMATION_COUNT; ++f) {
        for (int dir : {6, 11, -1}) {
            ActionRecord r = Page(f, 1, 3, dir);
            EmitShots(&list_, &owner_, &r, nullptr);
            EXPECT_TRUE(list_.empty()) << "formation " << f << " direction " << dir;
        }
    }
    // Serials are untouched too, so the rejection happens before even the fan's probe is made.
    EXPECT_EQ(scene_->m_nShotSerial, 0);
    scene_->m_nFps = 5;
    // The same page gives three shots at 60 frames per second in the formations test, so here only
    // the frame rate can stop it.
    ActionRecord r = Page(0, 1, 3, 3);
    EmitShots(&list_, &owner_, &r, nullptr);
    EXPECT_TRUE(list_.empty());
    EXPECT_EQ(scene_->m_nShotSerial, 0);
}

TEST_F(Emitters, EdgeStartPosPerDirection) {
    // EdgeStartPos is called directly here, so the test itself first updates the owner's screen
    // rectangle.
    owner_.CalcScreenRect();
    struct Case {
        // The expected start coordinate lies along the direction's own axis: x for left and right,
        // y for up and down. A shot placed before the owner is offset by its own 16 pixels plus 1,
        // one placed after it by 1 only.
        int dir, pos, sign;
    };
    for (const Case& c : {Case{2, CX + L - 1 - 16, -1}, Case{3, CX + R + 1, 1}, Case{4, CY + T - 1 - 16, -1},
                          Case{5, CY + B + 1, 1}, Case{6, -7, -7}}) {
        EmitShape shape{16, 16, c.dir};
        // The -7 values are markers: an unknown direction such as 6 must leave both outputs
        // unwritten.
        int pos = -7, sign = -7;
        EdgeStartPos(&pos, &sign, &owner_, &shape);
        EXPECT_EQ(pos, c.pos) << c.dir;
        EXPECT_EQ(sign, c.sign) << c.dir;
    }
}

// Summons: a fan of two characters at the start point beside the owner,
// then a line of items. The appended characters are reached by a walk over
// the character list that is under way when they are summoned.
TEST_F(Emitters, SummonsAppendToTheListsDuringTheWalk) {
    // The parts table is global, so it is copied here and put back at the end.
    const std::vector<StageCell> saved = g_PartsTable;
    // The page's graphic number picks the table entry; entry 1 serves as both the character and
    // the item to summon.
    g_PartsTable.assign(2, StageCell{});
    CharaDef& pen = g_PartsTable[1].m_Chara;
    pen.m_nKind = 2;
    pen.m_nGraphic = 1;
    pen.m_nScale = 1;
    pen.m_nLife = 1;
    pen.m_nFacing = 1;
    pen.m_nFlight = 1;
    g_PartsTable[1].m_Item.m_nItemNo = 1;

    Enemy first;
    first.m_nKind = 2;
    first.m_nSerial = 1;
    g_lpCharacterList->push_back(first);
    scene_->m_nCharaSerial = 2;
    // A fan with angle 0 between its members, so both characters appear at the same place.
    ActionRecord summon = Page(2, 0, 2, 3);
    summon.page.m_nKind = 3;
    summon.page.m_nGraphic = 1;
    int visited = 0;
    // end() is read again on each pass, so characters appended during the walk are reached by it:
    // one original plus two summoned makes three visits.
    for (auto it = g_lpCharacterList->begin(); it != g_lpCharacterList->end(); ++it) {
        // Only the original summons. If the new characters did so too, each would append two more
        // and the walk would not end.
        if (it->m_nSerial == 1) EmitCharacters(&owner_, &summon, nullptr);
        ++visited;
    }
    EXPECT_EQ(visited, 3);
    ASSERT_EQ(g_lpCharacterList->size(), 3u);
    EXPECT_EQ(scene_->m_nCharaSerial, 4);
    EXPECT_EQ(scene_->m_nShotSerial, 0);  // no probe for a summon
    // 32-pixel objects: right of the owner at x 844, y 528 - 16 + 8 = 520.
    auto it = std::next(g_lpCharacterList->begin());
    for (int serial : {2, 3}) {
        EXPECT_EQ(it->m_nSerial, serial);
        // m_dX is the body's position; taking off the sprite offset gives the drawn left edge,
        // which is what the formation places.
        EXPECT_EQ(it->m_dX - it->m_Sprite.nOffX, 844);
        EXPECT_EQ(it->m_dY - it->m_Sprite.nOffY, 520);
        ++it;
    }

    // Items are counted relative to what the global list already holds.
    const size_t items = g_Items.size();
    ActionRecord drop = Page(0, 0, 2, 5);
    drop.page.m_nKind = 4;
    drop.page.m_nGraphic = 1;
    EmitItems(&owner_, &drop, nullptr);
    EXPECT_EQ(g_Items.size(), items + 2);
    // Drops the two new items from the end, leaving the list at its former length.
    g_Items.resize(items);
    g_PartsTable = saved;
}

}  // namespace
