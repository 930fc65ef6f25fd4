// The action kinds of the characters on a constructed scene (timing of the
// volleys, costs, jump, warp, turn-around, transparency), and the shot
// passes of the team hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <vector>

#include "app/shell_services.h"
#include "app/system_ini.h"
#include "platform/sound/sound.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "play/player.h"
#include "stage/model.h"
#include "tests/play/scene_fixture.h"

namespace {

std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }
int CountSound(int n) { return static_cast<int>(std::count(g_sounds.begin(), g_sounds.end(), n)); }

// A 32 x 15 stage with a padded map of 64 x 35 empty cells and the camera
// on the stage's top-left corner; N = 2 sub-steps per drawn frame.
class EnemyActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitNewStageHeader(&g_StageHeader);
        SetHitLevel(&g_StageHeader, 2);
        scene_ = std::make_unique<PlayScene>();
        g_lpPlayScene = scene_.get();
        scene_->m_nFps = 60;
        playtest::SetUpSmallStage(scene_.get());
        savedIni_ = g_SystemIni;
        g_sounds.clear();
        SetSoundObserver(&RecordSound);
    }
    void TearDown() override {
        SetSoundObserver(nullptr);
        for (auto& l : scene_->m_TeamShots) l.clear();
        for (auto& l : scene_->m_TeamCharas) l.clear();
        scene_->m_ShotList.clear();
        list_.clear();
        g_SystemIni = savedIni_;
        g_lpPlayScene = nullptr;
        scene_.reset();
        FreeBlockMap();
    }

    // A flying, harmless character definition.
    static CharaDef Def() {
        CharaDef d{};
        d.m_nKind = 2;
        d.m_nGraphic = 2;
        d.m_nScale = 1;
        d.m_nLife = 10;
        d.m_nFlight = 1;
        d.m_nGroup = 126;
        return d;
    }
    Enemy& Make(const CharaDef& d, int column = 3, int row = 5) {
        Enemy local;
        local.SetParameter(serial_++, &d, nullptr);
        local.SetPos(column, row, 1);
        list_.push_back(local);
        Enemy& e = list_.back();
        e.SetSpeed();
        e.CreateTimedList();
        e.MakeActionList();
        return e;
    }
    static ActionPage Page(int kind, int timing, int interval, int useTime) {
        ActionPage p{};
        p.m_nKind = static_cast<int8_t>(kind);
        p.m_nTiming = static_cast<int8_t>(timing);
        p.m_nInterval = static_cast<int8_t>(interval);
        p.m_nUseTime = static_cast<int8_t>(useTime);
        return p;
    }
    // One straight shot forward.
    static ActionPage ShotPage(int timing, int interval, int useTime) {
        ActionPage p = Page(1, timing, interval, useTime);
        p.m_nScale = 1;
        p.m_nCount = 1;
        p.m_nSpeed = 4;
        return p;
    }
    int Step(Enemy& e) { return e.DoActions(&g_Player, &scene_->m_ShotList); }

    std::unique_ptr<PlayScene> scene_;
    SystemIni savedIni_{};
    std::list<Enemy> list_;
    int serial_ = 7;
};

TEST_F(EnemyActionsTest, FirstVolleyOnDrawnFrame120ForBothFirstCycleRules) {
    for (int ini : {0, 1}) {
        SCOPED_TRACE(ini);
        g_SystemIni.nValue[INI_FIRSTCYCLE] = ini;
        scene_->m_ShotList.clear();
        for (auto& l : scene_->m_TeamShots) l.clear();
        CharaDef d = Def();
        d.m_Pages[0] = ShotPage(0, 20, 1);
        Enemy& e = Make(d);
        int first = 0;
        for (int k = 1; k <= 300 && first == 0; ++k) {
            Step(e);
            if (!scene_->m_ShotList.empty()) first = k;
        }
        EXPECT_EQ(first, 240); // sub-step 240 = drawn frame 120 at N = 2
        EXPECT_EQ(scene_->m_ShotList.size(), 1u);
    }
}

TEST_F(EnemyActionsTest, ThreeVolleysSixFramesApartCostPaidOnce) {
    CharaDef d = Def();
    d.m_Pages[0] = ShotPage(0, 20, 3);
    d.m_Pages[0].m_nLifeCost = 2;
    Enemy& e = Make(d);
    std::vector<int> volleys;
    std::vector<int> life;
    for (int k = 1; k <= 500; ++k) {
        const size_t before = scene_->m_ShotList.size();
        Step(e);
        if (scene_->m_ShotList.size() != before) {
            volleys.push_back(k);
            life.push_back(e.m_nLife);
        }
    }
    // The cycle starts at 180; 60 sub-steps (30 frames) of wind-up.
    EXPECT_EQ(volleys, (std::vector<int>{240, 252, 264, 480, 492}));
    EXPECT_EQ(life, (std::vector<int>{8, 8, 8, 6, 6}));
}

TEST_F(EnemyActionsTest, LethalCostStillEmitsThenDies) {
    CharaDef d = Def();
    d.m_nLife = 2;
    d.m_Pages[0] = ShotPage(0, 20, 3);
    d.m_Pages[0].m_nLifeCost = 3;
    Enemy& e = Make(d);
    int died = 0;
    for (int k = 1; k <= 300 && died == 0; ++k)
        if (Step(e)) died = k;
    EXPECT_EQ(died, 240);
    EXPECT_EQ(e.m_nLife, 0);
    EXPECT_EQ(scene_->m_ShotList.size(), 1u);
}

TEST_F(EnemyActionsTest, JumpWaitsWhileAirborne) {
    CharaDef d = Def();
    d.m_nFlight = 0;
    d.m_Pages[0] = Page(2, 20, 20, 3);
    Enemy& e = Make(d);
    const ActionRecord& r = e.m_lpActions->front();
    ASSERT_LT(r.dSpeed, 0);
    e.m_dVY = 1; // in the air, falling freely (not flagged as knocked back)
    for (int k = 0; k < 5; ++k) Step(e);
    EXPECT_EQ(r.nRemain, r.nUseLen);
    EXPECT_EQ(e.m_bJumped, 0);
    EXPECT_DOUBLE_EQ(e.m_dVY, 1);

    // Landed on a rider's mount: the jump happens on that sub-step, once.
    e.Land();
    e.m_bRiding = 1;
    Step(e);
    EXPECT_DOUBLE_EQ(e.m_dVY, r.dSpeed);
    EXPECT_EQ(e.m_bJumped, 1);
    EXPECT_EQ(e.m_bRiseEnded, 1);
    EXPECT_EQ(e.m_bRiding, 0);
    EXPECT_EQ(e.m_bJumpedOnce, 1);
    EXPECT_EQ(r.nRemain, 0);
}

TEST_F(EnemyActionsTest, WarpIntoABlockIsUndoneSilently) {
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked);
        g_BlockMap.assign(64 * 35, BlockDef{});
        g_sounds.clear();
        CharaDef d = Def();
        d.m_nFlight = 0; // blocks stop it
        d.m_nFacing = 1;
        d.m_Pages[0] = Page(8, 20, 20, 2); // 32 pixels to the right
        d.m_Pages[0].m_nDirection = 3;
        Enemy& e = Make(d);
        const double x0 = e.m_dX;
        if (blocked) {
            const int col = e.m_nCellR + 1;
            for (int row = 0; row < 35; ++row) {
                BlockDef& b = g_BlockMap[static_cast<size_t>(col + (row << 6))];
                b.m_nBlockNo = 1;
                b.m_nHitType = 2;
                b.m_nPassTeam = -1;
            }
        }
        for (int k = 0; k < 10; ++k) Step(e);
        EXPECT_DOUBLE_EQ(e.m_dX, blocked ? x0 : x0 + 32);
        EXPECT_EQ(CountSound(SOUND_INVISIBLE), blocked ? 0 : 1);
        EXPECT_EQ(e.m_lpActions->front().nRemain, 0);
    }
}

TEST_F(EnemyActionsTest, TurnAroundWithUseTimeTwoFlipsTwice) {
    CharaDef d = Def();
    d.m_nFacing = 1;
    d.m_Pages[0] = Page(10, 20, 20, 2);
    Enemy& e = Make(d);
    const int facing0 = e.m_nFacing;
    std::vector<int> flips;
    int last = facing0;
    for (int k = 1; k <= 40; ++k) {
        Step(e);
        if (e.m_nFacing != last) flips.push_back(k);
        last = e.m_nFacing;
    }
    EXPECT_EQ(flips, (std::vector<int>{1, 13})); // every 6 drawn frames from the first step
    EXPECT_EQ(e.m_nFacing, facing0);
}

TEST_F(EnemyActionsTest, TurnAroundTurnsTheMoversBack) {
    // N = 2; one turning step of the handler on a character facing right.
    struct Case {
        int type, phase;
        int facing, leg, phaseAfter, dirX, dirY;
        double vx, vy, speed;
    } cases[] = {
        {3, 0, 0, 7, 0, 1, 1, -2, 0, 2},         // the way back as long as the way out
        {6, 0, 0, 7, 0, 1, 1, 0, -2, 2},
        {8, 100, 0, 356, 620, -1, -1, 0, 0, -2}, // 0 <= p < 90 N
        {8, 200, 0, 356, 160, 1, -1, 0, 0, -2},  // 90 N <= p < 180 N
        {8, 400, 0, 716, 320, -1, 1, 0, 0, -2},  // 180 N <= p < 270 N
        {8, 600, 0, 356, 120, -1, -1, 0, 0, -2}, // 270 N <= p < 360 N
        {8, 720, 0, 4, 720, 1, 1, 0, 0, -2},     // outside: only the speed
        {0, 0, 0, 4, 0, 1, 1, 0, 0, 2},          // others: only the facing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.phase);
        CharaDef d = Def();
        d.m_nFacing = 1;
        d.m_nMoveType = static_cast<int8_t>(c.type);
        Enemy& e = Make(d);
        e.m_nFacing = 1;
        e.m_nMoveSpan = 10;
        e.m_nLegCount = 4;
        e.m_nWavePhase = c.phase;
        e.m_dSpeed = 2;
        e.m_dVX = e.m_dVY = 0;
        ActionRecord r{};
        r.nUseStep = 12;
        r.nUseLen = 24;
        r.nRemain = 12;
        EXPECT_EQ(g_EnemyActionTable[10](&e, &r, &g_Player, nullptr), 0);
        EXPECT_EQ(r.nRemain, 11);
        EXPECT_EQ(e.m_nFacing, c.facing);
        EXPECT_EQ(e.m_nLegCount, c.leg);
        EXPECT_EQ(e.m_nWavePhase, c.phaseAfter);
        EXPECT_EQ(e.m_nCircleDirX, c.dirX);
        EXPECT_EQ(e.m_nCircleDirY, c.dirY);
        EXPECT_DOUBLE_EQ(e.m_dVX, c.vx);
        EXPECT_DOUBLE_EQ(e.m_dVY, c.vy);
        EXPECT_DOUBLE_EQ(e.m_dSpeed, c.speed);
    }
}

TEST_F(EnemyActionsTest, TransparencyForTheUseTimeWithOneSound) {
    CharaDef d = Def();
    d.m_Pages[0] = Page(9, 20, 20, 1);
    Enemy& e = Make(d);
    std::vector<int> hidden;
    for (int k = 1; k <= 20; ++k) {
        Step(e);
        hidden.push_back(e.m_bActTransparent);
    }
    std::vector<int> want(20, 0);
    std::fill(want.begin(), want.begin() + 12, 1);
    EXPECT_EQ(hidden, want);
    EXPECT_EQ(CountSound(SOUND_INVISIBLE), 1);
}

// ---- team hits: shots ----------------------------------------------------------

class ShotHitsTest : public EnemyActionsTest {
protected:
    // An on-screen character of team 1 whose core covers (x, 0)-(x + 31, 31).
    Enemy& Target(double x, int life = 10, int solid = 0) {
        CharaDef d = Def();
        d.m_nTeam = 1;
        d.m_nLife = static_cast<uint8_t>(life);
        d.m_bSolid = static_cast<int8_t>(solid);
        Enemy& e = Make(d);
        e.m_nLife = life;
        e.m_bOnScreen = 1;
        e.m_HitB.box = DRect{x, 0, x + 31, 31};
        TeamCharas(scene_.get(), 1).push_back(&e);
        return e;
    }
    // A team-0 shot of power 2 over (x0, 0)-(x1, 31); kind 11 is the sword.
    Shot* Fire(double x0, double x1, int kind = 1, int team = 0) {
        ShotRecord rec{};
        rec.b[1] = 1;
        rec.b[2] = 2;
        rec.b[16] = static_cast<int8_t>(team);
        Shot s;
        s.Init(scene_->m_nShotSerial++, nullptr, kind, &rec, x0, 0, 0, 0);
        s.m_nTeam = team;
        s.m_bOnScreen = 1;
        s.m_dX = x0;
        s.m_dY = 0;
        s.m_dRight = x1;
        s.m_dBottom = 31;
        AddShotToList(&scene_->m_ShotList, s);
        return &scene_->m_ShotList.back();
    }
    bool Alive(const Shot* s) const {
        for (const Shot& x : scene_->m_ShotList)
            if (&x == s) return true;
        return false;
    }
    int Hits() { return scene_->HitTeams(&g_Player, g_lpCharacterList); }
};

TEST_F(ShotHitsTest, SwordHitsEachCharacterOncePerSwing) {
    const Enemy& e = Target(100);
    Shot* sword = Fire(90, 140, 11);
    ASSERT_EQ(sword->m_bFree, 0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Hits(), 0);
    EXPECT_EQ(e.m_nLife, 8);
    EXPECT_TRUE(Alive(sword));
    EXPECT_EQ(CountSound(SOUND_DAMAGE), 1);

    // The hit list holds serials: a character put where a defeated one was
    // is another character to the same swing.
    TeamCharas(scene_.get(), 1).clear();
    list_.clear();
    Enemy& next = Target(100);
    Hits();
    EXPECT_EQ(next.m_nLife, 8);

    // The next swing is a new shot with its own hit list.
    scene_->RemoveShotFromTeam(sword);
    scene_->m_ShotList.clear();
    Fire(90, 140, 11);
    Hits();
    EXPECT_EQ(next.m_nLife, 6);
}

TEST_F(ShotHitsTest, FreeShotHitsTwoCharactersOfOneTeamThenEnds) {
    Enemy& a = Target(100);
    Enemy& b = Target(110);
    Shot* s = Fire(105, 120);
    Hits();
    EXPECT_EQ(a.m_nLife, 8);
    EXPECT_EQ(b.m_nLife, 8);
    EXPECT_FALSE(Alive(s));
    EXPECT_TRUE(TeamShots(scene_.get(), 0).empty());

    // Same team: never hurt.
    Shot* own = Fire(105, 120, 1, 1);
    Hits();
    EXPECT_EQ(a.m_nLife, 8);
    EXPECT_TRUE(Alive(own));
}

TEST_F(ShotHitsTest, CharacterPierceAndTheSolids) {
    struct Case {
        int solid, life, pierceChara, pierce;
        int lifeAfter;
        bool shotStays;
        int damageSounds;
    } cases[] = {
        {0, 10, 1, 0, 8, true, 1},     // passes through an ordinary character
        {1, 10, 1, 0, 8, false, 1},    // ends on a solid one
        {1, 10, 1, 1, 8, true, 1},     // unless it also pierces
        {1, 255, 0, 1, 255, true, 0},  // piercing: an invulnerable solid is not touched
        {1, 255, 0, 0, 255, false, 0}, // not piercing: no damage, no sound, ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.solid << " " << c.life << " " << c.pierceChara << " " << c.pierce);
        g_sounds.clear();
        Enemy& v = Target(100, c.life, c.solid);
        Shot* s = Fire(105, 120);
        s->m_Record.b[18] = static_cast<int8_t>(c.pierceChara);
        s->m_bPierce = c.pierce;
        const double x0 = v.m_dX, y0 = v.m_dY;
        Hits();
        Hits();
        EXPECT_EQ(v.m_nLife, c.lifeAfter);
        EXPECT_EQ(Alive(s), c.shotStays);
        EXPECT_EQ(CountSound(SOUND_DAMAGE), c.damageSounds);
        if (c.life == 255) {
            EXPECT_DOUBLE_EQ(v.m_dPushX, 0);
            EXPECT_DOUBLE_EQ(v.m_dX, x0);
            EXPECT_DOUBLE_EQ(v.m_dY, y0);
        }
        for (auto& l : scene_->m_TeamShots) l.clear();
        for (auto& l : scene_->m_TeamCharas) l.clear();
        scene_->m_ShotList.clear();
    }
}

TEST_F(ShotHitsTest, VanishingShotsEndOnOtherTeamsShots) {
    // Team 2 vanishing against team 3 ordinary: only the vanishing one ends.
    Shot* d = Fire(100, 130, 1, 2);
    Shot* v = Fire(110, 140, 1, 3);
    d->m_bVanish = 1;
    Hits();
    EXPECT_FALSE(Alive(d));
    EXPECT_TRUE(Alive(v));

    // Both vanishing: both end; neither vanishing: both stay.
    Shot* e = Fire(100, 130, 1, 2);
    e->m_bVanish = 1;
    v->m_bVanish = 1;
    Hits();
    EXPECT_FALSE(Alive(e));
    EXPECT_FALSE(Alive(v));

    Shot* f = Fire(100, 130, 1, 2);
    Shot* g = Fire(110, 140, 1, 3);
    Hits();
    EXPECT_TRUE(Alive(f));
    EXPECT_TRUE(Alive(g));
}

} // namespace
