// Characters other than the player, unit by unit on a constructed scene:
// the group byte and its activation, the condition bytes, the first-cycle
// rule and the action-cycle machine, the dying animation's end, and the
// body and hit-box sizes of the set-up.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

#include "app/system_ini.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "stage/model.h"
#include "tests/play/scene_fixture.h"

namespace {

// A 32 x 15 stage with a padded map of 64 x 35 empty cells and the camera
// on the stage's top-left corner; N = 2 sub-steps per drawn frame.
class EnemyTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitNewStageHeader(&g_StageHeader);
        SetHitLevel(&g_StageHeader, 2);
        scene_ = std::make_unique<PlayScene>();
        g_lpPlayScene = scene_.get();
        playtest::SetUpSmallStage(scene_.get());
        savedIni_ = g_SystemIni;
    }
    void TearDown() override {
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
    // Set up as the stage set-up does, in node-stable storage.
    Enemy& Make(const CharaDef& d, int column = 3, int row = 5) {
        Enemy local;
        local.SetParameter(7, &d, nullptr);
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

    std::unique_ptr<PlayScene> scene_;
    SystemIni savedIni_{};
    std::list<Enemy> list_;
};

TEST_F(EnemyTest, GroupByteGivesGroupTriggerModeAndAxes) {
    struct Case {
        int byte;
        uint32_t bits;
        int mode, skipX, skipY;
    } cases[] = {
        {0, 0, 0, 0, 0},          {1, 0, 0, 0, 1},          {2, 0, 0, 1, 0},         // none, A, axes
        {3, 0, 1, 0, 0},          {4, 0, 1, 0, 1},          {5, 0, 1, 1, 0},         // none, B
        {6, 1u << 0, 0, 0, 0},    {7, 1u << 0, 0, 0, 1},    {12, 1u << 2, 0, 0, 0},  // groups 1, 3, A
        {65, 1u << 19, 0, 1, 0},  {66, 1u << 0, 1, 0, 0},   {72, 1u << 2, 1, 0, 0},  // 20 A, 1 and 3 B
        {125, 1u << 19, 1, 1, 0}, {126, 0, 2, 1, 1},                                 // 20 B, always
        {127, 0, 2, 1, 1},        {-1, 0, 2, 1, 1},         {-128, 0, 2, 1, 1},      // above 126
    };
    for (const Case& c : cases) {
        CharaDef d = Def();
        d.m_nGroup = static_cast<int8_t>(c.byte);
        const Enemy& e = Make(d);
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(e.m_dwGroupBits, c.bits);
        EXPECT_EQ(e.m_nTriggerMode, c.mode);
        EXPECT_EQ(e.m_bSkipViewX, c.skipX);
        EXPECT_EQ(e.m_bSkipViewY, c.skipY);
    }
    CharaDef d = Def();
    d.m_nSwitch = 5;
    EXPECT_EQ(Make(d).m_dwSwitchMask, 1u << 4);
    EXPECT_EQ(Make(Def()).m_dwSwitchMask, 0u);
}

// One sub-step of activation as the play step runs it.
std::vector<int> Activate(std::vector<Enemy*> list) {
    uint32_t bits = 0;
    for (Enemy* e : list) e->m_bInView = e->CheckSwitch(&bits);
    std::vector<int> runs;
    for (Enemy* e : list) runs.push_back(e->CheckTrigger(bits));
    return runs;
}

TEST_F(EnemyTest, ActivationByViewGroupAndMode) {
    // Group 3 in mode A (byte 12) in view, group 3 in mode B (byte 72) far
    // right, no group mode A (byte 0) far right, an X-only mode B (byte 4)
    // in view horizontally but far below, and an always-running one (126).
    CharaDef a = Def(), b = Def(), lone = Def(), xOnly = Def(), always = Def();
    a.m_nGroup = 12;
    b.m_nGroup = 72;
    lone.m_nGroup = 0;
    xOnly.m_nGroup = 4;
    always.m_nGroup = 126;
    Enemy &ea = Make(a, 3, 5), &eb = Make(b, 28, 5), &el = Make(lone, 28, 5), &ex = Make(xOnly, 5, 60),
          &ew = Make(always, 31, 40);
    scene_->m_ScrollX.dPos = 512;  // columns 0-19 in view
    EXPECT_EQ(Activate({&ea, &eb, &el, &ex, &ew}), (std::vector<int>{1, 1, 0, 1, 1}));

    // The view leaves both of group 3: the mode-B one counts as in view for
    // good and lends its group bit; the X-only one keeps running as well.
    scene_->m_ScrollX.dPos = 600;
    ea.m_dX = eb.m_dX = ex.m_dX = 520;  // left of the view
    ea.FixX();
    eb.FixX();
    ex.FixX();
    EXPECT_EQ(Activate({&ea, &eb, &el, &ex, &ew}), (std::vector<int>{1, 1, 0, 1, 1}));
    EXPECT_EQ(eb.m_bInView, 1);

    // A lone mode-A character runs only in view; on foot, once activated, it
    // keeps running while it falls.
    el.m_bFly = 0;
    el.m_dX = 700;
    el.FixX();
    EXPECT_EQ(Activate({&el}), std::vector<int>{1});
    el.m_dX = 1400;
    el.FixX();
    EXPECT_EQ(Activate({&el}), std::vector<int>{1}) << "activated and falling";
    el.m_bFalling = 0;
    EXPECT_EQ(Activate({&el}), std::vector<int>{0});
}

TEST_F(EnemyTest, ConditionBytesReadUnsigned) {
    struct Case {
        int byte, type, dist;
    } cases[] = {
        {0, 0, 0},    {-1, 1, 0},   {-2, 2, 0},    {1, 3, 0},    {11, 3, 320},  {12, 4, 0},
        {22, 4, 320}, {23, 5, 32},  {32, 5, 320},  {33, 6, 32},  {42, 6, 320},  {127, 6, 95 * 32},
        {-128, 9, 9}, {-3, 9, 9}, // 128 and 253 leave both as they were
    };
    for (const Case& c : cases) {
        int32_t dist = 9, type = 9;
        Enemy::DecodeCondition(&dist, &type, static_cast<int8_t>(c.byte));
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(dist, c.dist);
    }

    // The territory byte and a page's start condition go the same way.
    CharaDef d = Def();
    d.m_nTerritory = -1;
    d.m_Pages[0] = Page(5, 0, 1, 1);
    d.m_Pages[0].m_nTerritory = -2;
    const Enemy& e = Make(d);
    EXPECT_EQ(e.m_nTerritoryType, 1);
    ASSERT_EQ(e.m_lpActions->size(), 1u);
    EXPECT_EQ(e.m_lpActions->front().nCondType, 2);

    // Ridden by the player: type 1 holds only while ridden, type 2 latches.
    Player p;
    p.m_bRiding = 1;
    p.m_nRideSerial = e.m_nSerial;
    int32_t latchA = 0, latchB = 0;
    EXPECT_EQ(e.TestCondition(&p, &latchA, 0, 1), 1);
    EXPECT_EQ(e.TestCondition(&p, &latchB, 0, 2), 1);
    p.m_bRiding = 0;
    EXPECT_EQ(e.TestCondition(&p, &latchA, 0, 1), 0);
    EXPECT_EQ(e.TestCondition(&p, &latchB, 0, 2), 1);
}

TEST_F(EnemyTest, FirstCycleRuleOfWindingUpKinds) {
    // N = 2: a frame count f is 2f sub-steps, the wind-up 60.
    struct Case {
        int kind, timing, interval, useTime, ini;
        int coolDown, remain, extra;
    } cases[] = {
        {1, 0, 20, 3, 0, 180, 0, 0},   // 120 frames shortened by 30
        {1, 0, 20, 3, 1, 180, 0, 0},
        {1, 20, 20, 3, 0, 180, 36, 0}, // cycle already running: first effect at once
        {1, 20, 20, 3, 1, 300, 60, 0},
        {1, 18, 20, 3, 0, 180, 60, 0}, // 12 frames of wind-up left
        {3, 18, 20, 3, 1, 276, 36, 0},
        {4, 4, 4, 1, 0, -12, 12, -12}, // interval below the wind-up, timing at the interval
        {1, 2, 4, 1, 0, -12, 36, 0},
        {5, 20, 20, 3, 0, 0, 0, 0},    // other kinds keep their times
    };
    for (const Case& c : cases) {
        g_SystemIni.nValue[INI_FIRSTCYCLE] = c.ini;
        CharaDef d = Def();
        d.m_Pages[4] = Page(c.kind, c.timing, c.interval, c.useTime);
        d.m_Pages[4].m_nSpeed = 9;
        const Enemy& e = Make(d);
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " timing " << c.timing << " interval " << c.interval
                                        << " ini " << c.ini);
        ASSERT_EQ(e.m_lpActions->size(), 1u);
        const ActionRecord& r = e.m_lpActions->front();
        EXPECT_EQ(r.nCoolDown, c.coolDown);
        EXPECT_EQ(r.nRemain, c.remain);
        EXPECT_EQ(r.nExtra, c.extra);
        EXPECT_EQ(r.page.m_nSpeed, c.kind == 3 ? 1 : 9);
    }
}

// Runs DoActions for one sub-step (the shot handler counts the remaining
// time down); answers whether this step was the first effect of its cycle
// (nRemain at the use length before the handler's count).
bool StepWithShotCount(Enemy& e) {
    e.DoActions(&g_Player, nullptr);
    const ActionRecord& r = e.m_lpActions->front();
    return r.nUseLen > 0 && r.nRemain == r.nUseLen - 1;
}

TEST_F(EnemyTest, ActionCycleMachineOfAShotPage) {
    // Interval 20 (240 sub-steps), timing 0, use time 3 (36), N = 2: the
    // first cycle starts at sub-step 180 with 36 + 60 remaining; every
    // further one 240 sub-steps later; the first volley of each comes 60
    // sub-steps after its start (the first at sub-step 240, drawn frame 120).
    for (int ini : {0, 1}) {
        SCOPED_TRACE(ini);
        g_SystemIni.nValue[INI_FIRSTCYCLE] = ini;
        CharaDef d = Def();
        d.m_Pages[0] = Page(1, 0, 20, 3);
        Enemy& e = Make(d);
        const ActionRecord& r = e.m_lpActions->front();
        std::vector<int> effects;
        for (int k = 1; k <= 700; ++k) {
            if (StepWithShotCount(e)) effects.push_back(k);
            int ready = 0, coolDown, remain; // after the step
            if (k < 180) {
                coolDown = 180 - k;
                remain = 0;
            } else {
                const int j = (k - 180) % 240;
                coolDown = 240 - j;
                remain = j < 96 ? 96 - j - 1 : 0;
            }
            ASSERT_EQ(r.nReady, ready) << "sub-step " << k;
            ASSERT_EQ(r.nCoolDown, coolDown) << "sub-step " << k;
            ASSERT_EQ(r.nRemain, remain) << "sub-step " << k;
        }
        EXPECT_EQ(effects, (std::vector<int>{240, 480}));
        EXPECT_EQ(e.m_nLife, 10) << "a shot page pays its cost in its handler";
    }

    // Timing at the interval with the seventh value 0: the first effect on
    // the first sub-step.
    g_SystemIni.nValue[INI_FIRSTCYCLE] = 0;
    CharaDef d = Def();
    d.m_Pages[0] = Page(1, 20, 20, 3);
    Enemy& e = Make(d);
    EXPECT_TRUE(StepWithShotCount(e));

    // A short interval with timing at it: the extra steps shorten the
    // second cycle only (12 use + 48 interval - 12, then 12 + 48).
    d.m_Pages[0] = Page(1, 4, 4, 1);
    Enemy& f = Make(d);
    const ActionRecord& r = f.m_lpActions->front();
    std::vector<int> starts;
    int last = r.nRemain;
    for (int k = 1; k <= 200; ++k) {
        StepWithShotCount(f);
        if (r.nRemain + 1 > last) starts.push_back(r.nRemain + 1);
        last = r.nRemain;
    }
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[0], 48);
    EXPECT_EQ(starts[1], 60);
    EXPECT_EQ(starts[2], 60);
}

TEST_F(EnemyTest, CyclesOfOtherKindsPayTheirCostAtTheStart) {
    // A move page with life cost 3 on life 2 dies at its first start; a jump
    // page's first cycle is free.
    CharaDef d = Def();
    d.m_nLife = 2;
    d.m_Pages[0] = Page(5, 1, 1, 1);
    d.m_Pages[0].m_nLifeCost = 3;
    Enemy& e = Make(d);
    EXPECT_EQ(e.DoActions(&g_Player, nullptr), 1);
    EXPECT_EQ(e.m_nLife, 0);

    d.m_nLife = 10;
    d.m_Pages[0] = Page(2, 1, 1, 1);
    Enemy& j = Make(d);
    EXPECT_EQ(j.DoActions(&g_Player, nullptr), 0);
    EXPECT_EQ(j.m_nLife, 10);
    EXPECT_EQ(j.m_lpActions->front().nRemain, j.m_lpActions->front().nUseLen);
}

TEST_F(EnemyTest, DrawDeadEndsOnTheEleventhDrawnFrame) {
    Enemy& e = Make(Def());
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(e.DrawDead(nullptr, 0), 0) << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(e.DrawDead(nullptr, 1), 0);
    EXPECT_EQ(e.m_nDeathFrames, 10);
    EXPECT_EQ(e.DrawDead(nullptr, 0), 1);
    EXPECT_EQ(e.DrawDead(nullptr, 1), 0);

    Enemy& hidden = Make(Def());
    hidden.m_bTransparent = 1;
    EXPECT_EQ(hidden.DrawDead(nullptr, 1), 1);
}

TEST_F(EnemyTest, SizesAndHitBoxesBySolidByteAndScale) {
    struct Case {
        int solid, scale;
        int bodyW, bodyH, offX, offY, drawW;
        int a[4], b[4];
    } cases[] = {
        {0, 1, 16, 30, 8, 2, 32, {2, 8, 12, 22}, {0, 0, 16, 30}},
        {1, 1, 32, 32, 0, 0, 32, {2, 8, 12, 22}, {0, 0, 32, 32}},
        {0, 2, 32, 60, 16, 4, 64, {4, 16, 24, 44}, {0, 0, 32, 60}},
        {1, 2, 64, 64, 0, 0, 64, {0, 0, 64, 64}, {0, 0, 64, 64}},
        {0, 0, 16, 30, 8, 2, 32, {2, 8, 12, 22}, {0, 0, 16, 30}}, // scale byte 0 reads as 1
        {2, 1, 16, 30, 8, 2, 32, {2, 8, 12, 22}, {0, 0, 32, 32}}, // not offered: small body, solid boxes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "solid " << c.solid << " scale " << c.scale);
        CharaDef d = Def();
        d.m_bSolid = static_cast<int8_t>(c.solid);
        d.m_nScale = static_cast<int8_t>(c.scale);
        const Enemy& e = Make(d, 3, 5);
        EXPECT_EQ(e.m_nBodyW, c.bodyW);
        EXPECT_EQ(e.m_nBodyH, c.bodyH);
        EXPECT_EQ(e.m_Sprite.nOffX, c.offX);
        EXPECT_EQ(e.m_Sprite.nOffY, c.offY);
        EXPECT_EQ(e.m_Sprite.nDrawW, c.drawW);
        EXPECT_EQ(e.m_Sprite.nDrawH, c.drawW);
        EXPECT_EQ((std::vector<int>{e.m_HitA.dx, e.m_HitA.dy, e.m_HitA.w, e.m_HitA.h}),
                  (std::vector<int>(c.a, c.a + 4)));
        EXPECT_EQ((std::vector<int>{e.m_HitB.dx, e.m_HitB.dy, e.m_HitB.w, e.m_HitB.h}),
                  (std::vector<int>(c.b, c.b + 4)));
        // Placed on cell (3, 5) of the stage: the bottom on the cell's last
        // row, the base body's centre where scale 1 has it; world boxes follow.
        EXPECT_EQ(e.m_dBottom, (5 + 10) * 32 + 31);
        const double centre = (3 + 16) * 32 + 0.5 + 16;
        EXPECT_EQ(e.m_dX + (e.m_nBodyBaseW >> 1) * (c.scale < 1 ? 1 : c.scale), centre);
        EXPECT_EQ(e.m_HitA.box.x0, play::Trunc(e.m_dX) + c.a[0]);
        EXPECT_EQ(e.m_HitB.box.y1, play::Trunc(e.m_dY) + c.b[1] + c.b[3] - 1);
    }
}

TEST_F(EnemyTest, ACopyHasNoListsOfItsOwn) {
    CharaDef d = Def();
    d.m_Pages[0] = Page(5, 1, 1, 1);
    const Enemy& e = Make(d);
    ASSERT_TRUE(e.m_lpActions);
    ASSERT_TRUE(e.m_lpContacts);
    const Enemy copy(e);
    EXPECT_FALSE(copy.m_lpActions);
    EXPECT_FALSE(copy.m_lpContacts);
    EXPECT_EQ(copy.m_dX, e.m_dX);
}

} // namespace
