// Stage set-up (axes and limits, block map, characters, items and riding
// links, counters), item effects in their order, the clear bonus, the next
// stage of every game mode with its record files, and the replay buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/shell_services.h"
#include "host/core/headless.h"
#include "host/core/host.h"
#include "host/text/cp932.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "stage/loader_thread.h"
#include "stage/model.h"
#include "stage/stage_file.h"
#include "tests/stage/stage_fixture.h"

namespace {

using host::text::Utf8ToCp932;

// The stage globals as a 32 x 15 stage at level 10: a player start at (1, 13)
// over a floor row, run in a scratch folder on the headless host.
class Setup : public stagetest::StageDirTest {
protected:
    void SetUp() override {
        // The folder comes first and the host second, and TearDown undoes them in the opposite
        // order. A test that adds its own globals should reset them here, since they outlive the
        // fixture object.
        StageDirTest::SetUp();
        host::Install(host::headless::CreateHeadless(host::headless::Script{}));
        InitNewStageHeader(&g_StageHeader);
        g_StageCells.assign(32 * 15, StageCell{});
        CharaDef& start = Cell(1, 13).m_Chara;
        start.m_nKind = 1;
        start.m_nGraphic = 1;
        start.m_nFacing = 1;
        start.m_nScale = 1;
        start.m_nLife = 10;
        // Row 14 is the bottom row, cells 448 to 479 of the list. The start at (1, 13) therefore
        // stands directly on it.
        for (int x = 0; x < 32; ++x) {
            BlockDef& b = Cell(x, 14).m_Block;
            b.m_nBlockNo = 1;
            b.m_nHitType = 2;
            // A block lets through the team it names here. -1 names none of the teams, which are
            // numbered from 0, so the floor holds for each of them.
            b.m_nPassTeam = -1;
        }
        g_nGameMode = GAMEMODE_WORLD;
        g_bTestPlay = 0;
        g_nWorld = 1;
        g_nStage = 1;
        g_nLives = 3;
        g_nScore = 0;
        g_GameRecord = GameRecord{};
        g_Construction = ConstructionConfig{};
        std::memset(&g_StageFileInfo, 0, sizeof g_StageFileInfo);
        g_ReplayNow = ReplayBuffer{};
        g_ReplayPrev = ReplayBuffer{};
        std::memset(&g_Input, 0, sizeof g_Input);
        scene_ = std::make_unique<PlayScene>();
        // ReplayBuffer::Record works through this global pointer and records nothing while it is
        // null, so the scene has to be published here as well as kept in scene_.
        g_lpPlayScene = scene_.get();
    }
    void TearDown() override {
        // The global pointer is cleared before the scene is destroyed, so nothing reached during
        // the rest of the teardown can follow it into freed memory. The loader thread is ended
        // while the host is still installed.
        g_lpPlayScene = nullptr;
        scene_.reset();
        DestroyCharacterList();
        g_LoadThread.Exit();
        host::Uninstall();
        StageDirTest::TearDown();
    }

    // The shift stands for a stage width of 32, so (1, 13) is cell 417. at() throws for an index
    // past the list, but an x of 32 would silently land in the next row.
    StageCell& Cell(int x, int y) { return g_StageCells.at(static_cast<size_t>(x + (y << 5))); }
    // Runs set-up on the current globals. Changes made to the header or the cells take effect on
    // the play at the next call, which is why several tests edit them and call this again.
    void SetStage() { S().SetStage(&g_StageHeader, &g_StageCells, &g_lpCharacterList, &g_Items); }
    PlayScene& S() { return *scene_; }

    // An item effect that changes nothing.
    static ItemDefData Neutral() {
        ItemDefData d{};
        d.m_nItemNo = 1;
        // Zero would be a real order here: it clears the stage and names the following one. An
        // effect without a clear therefore needs -1.
        d.m_nStageClear = -1;
        d.m_nWarpX = d.m_nWarpY = -1;
        // In these fields 0 is a value to apply, so "leave as it is" needs its own number. A
        // horizontal scroll of 0 goes back to following the player, while -127 keeps the present
        // scrolling.
        for (int8_t* b : {&d.m_nPlayerScale, &d.m_nPlayerFlight, &d.m_nPlayerSpeed, &d.m_nScrollX, &d.m_nPlayerDamage,
                          &d.m_nPlayerImpact, &d.m_nPlayerInertia, &d.m_nPlayerMaxSpeed, &d.m_nScrollY})
            *b = -127;
        return d;
    }
    static Item MakeItem(const ItemDefData& d) {
        Item it;
        // The picture number must not be 0, because ApplyEffect ignores an item without a picture.
        it.m_Sprite.nImage = d.m_nItemNo;
        // The definition is copied, so a later change to the caller's record needs a new MakeItem.
        it.m_ItemDef = d;
        return it;
    }
    // A stage file whose time limit marks which one was loaded.
    static void SaveMarked(const std::string& utf8Path, int time) {
        stagetest::Stage s;
        s.header.m_nTime = time;
        // The file functions take CP932 paths, hence the conversion. A failed ASSERT leaves just
        // this helper, and the calling test runs on with the failure recorded.
        ASSERT_EQ(SaveStageFile(&s.header, &s.map, &s.pens, &s.blockNames, &s.charaNames, &s.itemNames, nullptr,
                                Utf8ToCp932(utf8Path.c_str()).c_str()),
                  1);
    }
    static bool HostFileExists(const std::string& utf8Path) { return std::filesystem::exists(utf8Path); }

    std::unique_ptr<PlayScene> scene_;
};

// The padding is 16 columns on each side and 10 rows above and below. Across, 32 + 2 x 16 gives 64
// cells or 2048 pixels, and the stage lies from 16 x 32 = 512 to 48 x 32 = 1536. Down, 15 + 2 x 10
// gives 35 cells, with the stage from 320 to 800.
TEST_F(Setup, AxesWithoutScrollLimitsKeepThePaddingOutOfView) {
    g_StageHeader.m_nFrameRate = 30;
    g_StageHeader.m_nTime = 120;
    Cell(3, 14).m_Block.m_nSwitch = 5;
    g_ReplayNow.m_Words = {7, 8, 9};
    g_ReplayNow.m_nCursor = 3;
    SetStage();

    const ScrollAxis& x = S().m_ScrollX;
    EXPECT_EQ(x.nPad, 16);
    EXPECT_EQ(x.nPaddedPx, 2048);
    EXPECT_EQ(x.nPaddedCells, 64);
    // The shift replaces a multiplication by the row length, as 1 << 6 is 64. It works because the
    // padded width is a power of two.
    EXPECT_EQ(x.nPaddedShift, 6);
    EXPECT_EQ(x.nStageMin, 512);
    EXPECT_EQ(x.nStageMax, 1536);
    EXPECT_EQ(x.nMin, 512);
    EXPECT_EQ(x.nMax, 1536);
    const ScrollAxis& y = S().m_ScrollY;
    EXPECT_EQ(y.nPad, 10);
    EXPECT_EQ(y.nPaddedPx, 480 + 640);
    EXPECT_EQ(y.nPaddedCells, 35);
    EXPECT_EQ(y.nStageMin, 320);
    EXPECT_EQ(y.nStageMax, 800);
    EXPECT_EQ(y.nMin, 320);
    EXPECT_EQ(y.nMax, 800);
    // The player near the left edge: the view starts at the stage's first column.
    EXPECT_EQ(x.dPos, 512);
    // The stage is exactly as tall as the view, 800 - 320 = 480, so this is the one vertical
    // position that shows no padding.
    EXPECT_EQ(y.dPos, 320);

    ASSERT_EQ(g_BlockMap.size(), 64u * 35u);
    // CellIndex takes padded coordinates. Stage cell (3, 14) becomes (19, 24), and forgetting
    // either offset would read a different cell.
    const BlockDef& floor = g_BlockMap[static_cast<size_t>(S().CellIndex(3 + 16, 14 + 10))];
    EXPECT_EQ(floor.m_nHitType, 2);
    // Switches count from 1 and mask bits from 0, so switch 5 is bit 4. A block with no switch has
    // an empty mask, as the next check shows.
    EXPECT_EQ(floor.m_dwSwitchMask, 1u << 4);
    EXPECT_EQ(g_BlockMap[static_cast<size_t>(S().CellIndex(2 + 16, 14 + 10))].m_dwSwitchMask, 0u);
    EXPECT_EQ(g_BlockMap[static_cast<size_t>(S().CellIndex(15, 24))].m_nHitType, 0) << "the border is empty";

    EXPECT_EQ(g_Player.m_nSerial, 0);
    // The player takes serial 0 and the counter then stands at 1, the number the first other
    // character gets.
    EXPECT_EQ(S().m_nCharaSerial, 1);
    ASSERT_EQ(S().m_TeamCharas.size(), 8u);
    EXPECT_EQ(S().m_TeamCharas[0].front(), &g_Player);
    EXPECT_EQ(S().m_nTime, 120);
    EXPECT_EQ(g_nFrameRate, 30);
    EXPECT_EQ(g_nRetryLives, 3);
    // The play so far moved to the previous buffer; recording starts afresh.
    EXPECT_EQ(g_ReplayPrev.m_Words, (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(g_ReplayPrev.m_nCursor, 3);
    EXPECT_TRUE(g_ReplayNow.m_Words.empty());
    EXPECT_EQ(g_ReplayNow.m_nCursor, 0);
}

// The far limit is the view's far edge and not its origin. A start column of 5 plus the 20 columns
// of a 640-pixel view gives 25 x 32 + 512 = 1312. Down, the same sum adds 10 rows of padding and
// 15 rows of view: (3 + 25) x 32 = 896.
TEST_F(Setup, ScrollLimitsSpeedsAndAForcedFrameRate) {
    StageHeader& h = g_StageHeader;
    h.m_nScrollMinX = 2;
    h.m_nScrollMaxX = 5;
    h.m_nScrollMinY = 1;
    h.m_nScrollMaxY = 3;
    h.m_nScrollX = 121;
    h.m_nScrollY = 5;
    h.m_nFrameRate = 30;
    g_Construction.m_bForceFrameRate = 1;
    g_nFrameRate = 60;
    SetStage();
    EXPECT_EQ(S().m_ScrollX.nMin, 2 * 32 + 512);
    EXPECT_EQ(S().m_ScrollX.nMax, (5 + 20) * 32 + 512);
    EXPECT_EQ(S().m_ScrollY.nMin, (1 + 10) * 32);
    EXPECT_EQ(S().m_ScrollY.nMax, (3 + 25) * 32);
    // The value 121 is no speed but stands for a fixed view, so the speed stays 0.
    EXPECT_EQ(S().m_ScrollX.bFixed, 1);
    EXPECT_EQ(S().m_ScrollX.dSpeed, 0);
    EXPECT_EQ(S().m_ScrollY.bFixed, 0);
    // A scroll value counts tenths of a pixel per frame and is divided by the 10 sub-steps, so 5
    // becomes 0.05 pixel per sub-step.
    EXPECT_DOUBLE_EQ(S().m_ScrollY.dSpeed, 5 * 0.1 / 10);
    // The header asks for 30, but the forced rate of 60 set before the call stays. Without that
    // flag the header's rate is taken, as in the test before.
    EXPECT_EQ(g_nFrameRate, 60);

    // A far limit before the near one is raised to it.
    h.m_nScrollMinX = 30;
    h.m_nScrollMaxX = 0;
    SetStage();
    // The near limit is 30 x 32 + 512 = 1472. The far one would come to 20 x 32 + 512 = 1152,
    // which lies before it, so it is raised to 1472 and the range is never negative.
    EXPECT_EQ(S().m_ScrollX.nMin, 30 * 32 + 512);
    EXPECT_EQ(S().m_ScrollX.nMax, S().m_ScrollX.nMin);
}

TEST_F(Setup, CharactersCarryTheirItemsAndCollectablesAreCounted) {
    // Free items of score 5 and -2.
    Cell(4, 13).m_Item.m_nItemNo = 1;
    Cell(4, 13).m_Item.m_nScore = 5;
    Cell(6, 13).m_Item.m_nItemNo = 2;
    Cell(6, 13).m_Item.m_nScore = -2;
    // A character with two clones carrying an item of score 3.
    StageCell& c = Cell(8, 13);
    c.m_Chara.m_nKind = 2;
    c.m_Chara.m_nGraphic = 3;
    c.m_Chara.m_nScale = 1;
    c.m_Chara.m_nLife = 5;
    c.m_Chara.m_nTeam = 1;
    // Two clones are made in addition to the character itself, so this cell yields three entries
    // in the list.
    c.m_Chara.m_nCloneCount = 2;
    c.m_Chara.m_nSpeed = 4;
    c.m_Chara.m_nCloneSpeed = 1;
    c.m_Item.m_nItemNo = 3;
    c.m_Item.m_nScore = 3;
    SetStage();

    ASSERT_EQ(g_Items.size(), 2u) << "the carried item is not a free one";
    ASSERT_NE(g_lpCharacterList, nullptr);
    ASSERT_EQ(g_lpCharacterList->size(), 3u);
    int speed = 4, serial = 1;
    // The order of the list matters here: speeds run 4, 5, 6 and serials 1, 2, 3. A clone built
    // from the original instead of its predecessor would repeat the speed 5.
    for (const Enemy& e : *g_lpCharacterList) {
        EXPECT_EQ(e.m_Def.m_nSpeed, speed++) << "each clone steps from the one before";
        EXPECT_EQ(e.m_nSerial, serial++);
        EXPECT_EQ(e.m_Item.m_ItemDef.m_nScore, 3);
    }
    EXPECT_EQ(S().m_nItemSerial, 3);
    // Negative scores count towards the total, and a carried item counts once for each of its
    // three carriers: 5 - 2 + 9 = 12.
    EXPECT_EQ(S().m_nCollectTotal, 5 - 2 + 3 * 3);
    EXPECT_EQ(S().m_nCollected, 0);
    EXPECT_EQ(S().m_TeamCharas[1].size(), 3u);
}

TEST_F(Setup, PlayerStartOnASolidCharacterRidesIt) {
    // The fixture's start stands where the carrier goes. Resetting the whole record removes the
    // second player start and keeps its other fields out of the carrier.
    Cell(1, 13).m_Chara = CharaDef{};
    CharaDef& start = Cell(1, 12).m_Chara;
    start.m_nKind = 1;
    start.m_nGraphic = 1;
    start.m_nScale = 1;
    start.m_nLife = 10;
    CharaDef& lift = Cell(1, 13).m_Chara;
    lift.m_nKind = 2;
    lift.m_nGraphic = 2;
    lift.m_nScale = 1;
    lift.m_nLife = 255;
    lift.m_bSolid = 1;
    SetStage();
    ASSERT_EQ(g_lpCharacterList->size(), 1u);
    const Enemy& carrier = g_lpCharacterList->front();
    EXPECT_EQ(g_Player.m_bRiding, 1);
    // The link is kept as a serial number together with the carrier's x at that moment. Set-up
    // makes it at once, so the player does not begin the play falling.
    EXPECT_EQ(g_Player.m_nRideSerial, carrier.m_nSerial);
    EXPECT_EQ(g_Player.m_dRideX, carrier.m_dX);
    EXPECT_EQ(g_Player.m_bFalling, 0);
}

// ApplyEffect works through the fields in a fixed order and may return early. The score is added
// first, then 5 - 10 is held at 0 and ends the effect with death, so the stage clear is not
// reached.
TEST_F(Setup, TimeOutStopsTheEffectAfterTheScore) {
    SetStage();
    S().m_nTime = 5;
    ItemDefData d = Neutral();
    d.m_nScore = 7;
    d.m_nTimeChange = -10;
    d.m_nStageClear = 0;
    d.m_nSound = 2;
    Item it = MakeItem(d);
    EXPECT_EQ(S().ApplyEffect(&it), EFFECT_DEATH);
    EXPECT_EQ(S().m_nCollected, 7);
    EXPECT_EQ(S().m_nTime, 0);
    EXPECT_EQ(S().m_nNextStage, 0) << "nothing after the time change runs";

    // Without a time limit the change does nothing and the clear is named.
    S().m_nTime = TIME_UNLIMITED;
    EXPECT_EQ(S().ApplyEffect(&it), EFFECT_CLEAR);
    EXPECT_EQ(S().m_nTime, TIME_UNLIMITED);
    // A clear value of 0 names the stage after the current one, here 2.
    EXPECT_EQ(S().m_nNextStage, g_nStage + 1);

    // No picture, taking byte 2, or a switched-off item: nothing at all.
    Item none = MakeItem(d);
    none.m_Sprite.nImage = 0;
    Item untakable = MakeItem(d);
    untakable.m_ItemDef.m_nPickUp = 2;
    Item off = MakeItem(d);
    // The item belongs to switch 4, which is bit 3, and that switch is off in the scene.
    off.m_dwSwitchMask = 0x8;
    for (const Item* i : {&none, &untakable, &off}) EXPECT_EQ(S().ApplyEffect(i), EFFECT_NONE);
    EXPECT_EQ(S().ApplyEffect(nullptr), EFFECT_NONE);
    // The two effects that ran added 7 each. The four refused calls must leave the sum alone.
    EXPECT_EQ(S().m_nCollected, 14);
}

// The change is a percentage of the maximum life, so -100 takes all 10 points of the start's life
// and kills the player.
TEST_F(Setup, LifeInPercentOfTheMaximum) {
    SetStage();
    ItemDefData d = Neutral();
    d.m_nLifeChange = -100;
    Item it = MakeItem(d);
    EXPECT_EQ(S().ApplyEffect(&it), EFFECT_DEATH);

    // A life of 255 marks a character that cannot be hurt. It is written to the start cell, so
    // set-up has to run again before the player has it.
    Cell(1, 13).m_Chara.m_nLife = 255;
    SetStage();
    EXPECT_EQ(S().ApplyEffect(&it), EFFECT_NONE) << "an invulnerable player loses nothing";
}

// Operation 0 clears, 1 sets and 2 toggles. Switch n is bit n - 1, so switch 3 is 0x4 and switch
// 32 the top bit. Number 33 has no bit in the mask and must be turned away, because shifting a
// 32-bit value by 32 is undefined in C++.
TEST_F(Setup, SwitchSetClearAndToggle) {
    SetStage();
    struct Case {
        int op, target;
        uint32_t before, after;
    };
    const Case cases[] = {
        {1, 3, 0x0, 0x4}, {1, 3, 0x4, 0x4}, {0, 3, 0x5, 0x1},  {0, 3, 0x1, 0x1},
        {2, 3, 0x1, 0x5}, {2, 3, 0x5, 0x1}, {1, 32, 0x0, 0x80000000u}, {1, 33, 0x1, 0x1}, // no switch 33
    };
    for (const Case& c : cases) {
        ItemDefData d = Neutral();
        d.m_nSwitchOp = static_cast<int8_t>(c.op);
        d.m_nSwitchTarget = static_cast<int8_t>(c.target);
        Item it = MakeItem(d);
        S().m_dwSwitch = c.before;
        EXPECT_EQ(S().ApplyEffect(&it), EFFECT_NONE);
        EXPECT_EQ(S().m_dwSwitch, c.after) << "op " << c.op << " switch " << c.target;
    }
}

TEST_F(Setup, ScrollChangeAndMessageAnswer) {
    SetStage();
    ItemDefData d = Neutral();
    d.m_nScrollX = 121;
    d.m_nScrollY = 20;
    Item it = MakeItem(d);
    EXPECT_EQ(S().ApplyEffect(&it), EFFECT_NONE);
    EXPECT_EQ(S().m_ScrollX.bFixed, 1);
    // 20 tenths are 2 pixels per frame, spread over 10 sub-steps.
    EXPECT_DOUBLE_EQ(S().m_ScrollY.dSpeed, 2.0 / 10);

    // Back to following: the view is centred on the player within its limits.
    g_Player.m_dX = 1000.5;
    d.m_nScrollX = 0;
    d.m_nScrollY = -127;
    d.m_bPause = 1;
    it = MakeItem(d);
    // The pause flag makes the answer a message, yet the scroll change of the same item is still
    // carried out.
    EXPECT_EQ(S().ApplyEffect(&it), EFFECT_MESSAGE);
    EXPECT_EQ(S().m_ScrollX.bFixed, 0);
    EXPECT_EQ(S().m_ScrollX.dSpeed, 0);
    // Half the view less half the body is taken from the player's x. With a 32-pixel body that is
    // 1000.5 - 304 = 696.5. The fraction is kept, and the result lies within 512 to 896, so no
    // limit changes it.
    EXPECT_DOUBLE_EQ(S().m_ScrollX.dPos, 1000.5 - (320 - (g_Player.m_nBodyW >> 1)));
    EXPECT_DOUBLE_EQ(S().m_ScrollY.dSpeed, 2.0 / 10);
}

// Going from 180 to 320 passes both 200 and 300 but earns a single life. The best score sits at
// world number - 1 and is written to the record file at once.
TEST_F(Setup, ClearBonusGivesOneLifeAndKeepsTheBest) {
    SetStage();
    g_nScore = 180;
    g_nClearPercent = 140;
    g_nLives = 3;
    S().AddStageBonus();
    EXPECT_EQ(g_nScore, 320);
    EXPECT_EQ(g_nLives, 4) << "one life however many hundreds were passed";
    EXPECT_EQ(g_GameRecord.m_nWorldBest[0], 320);
    EXPECT_TRUE(HostFileExists("user_data/Record.rec"));

    // Adding 100 takes the score from 320 to 420 and past 400, which would earn a life, but the
    // count stops at 99.
    g_nLives = 99;
    g_nClearPercent = 100;
    S().AddStageBonus();
    EXPECT_EQ(g_nLives, 99);
}

TEST_F(Setup, NextWorldStageLoadsOrEndsTheWorld) {
    SaveMarked("data/通常1-2.stg7k421", 222);
    SetStage();
    // These words belong to the stage just left. Moving on must empty them, which the check below
    // can show only if something was there.
    g_ReplayPrev.m_Words = {1, 2};
    S().m_nNextStage = 2;
    EXPECT_EQ(S().NextStage(), SCENE_PLAY);
    EXPECT_EQ(g_nStage, 2);
    EXPECT_EQ(std::string(g_szPlayFile), Utf8ToCp932("data\\通常1-2.stg7k"));
    // The marker proves that the header now comes from the file of stage 2.
    EXPECT_EQ(g_StageHeader.m_nTime, 222);
    EXPECT_TRUE(g_ReplayPrev.m_Words.empty());

    // A stage that exists but does not load leaves the world open.
    stagetest::WriteBytes("data/通常1-3.stg7k421", {1, 2, 3});
    S().m_nNextStage = 3;
    // A file that is present but broken and a file that is absent both lead back to the selection.
    // They differ in the record: only the absent one means the world has been played to its end,
    // so here nothing is marked or saved.
    EXPECT_EQ(S().NextStage(), SCENE_SELECT);
    EXPECT_EQ(g_nStage, 2);
    EXPECT_EQ(g_GameRecord.m_bWorldClear[0], 0);
    EXPECT_FALSE(HostFileExists("user_data/Record.rec"));

    // No next stage: the world is cleared and the next one opened.
    S().m_nNextStage = 4;
    // There is no file for stage 4, so world 1 is marked at index 0 and the number of open worlds
    // rises from 1 to 2. g_nStage stays on the last stage that was loaded.
    EXPECT_EQ(S().NextStage(), SCENE_SELECT);
    EXPECT_EQ(g_nStage, 2);
    EXPECT_EQ(g_GameRecord.m_bWorldClear[0], 1);
    EXPECT_EQ(g_GameRecord.m_nWorldsOpen, 2);
    EXPECT_TRUE(HostFileExists("user_data/Record.rec"));

    // The last world opens no further than the construction file's count.
    g_nWorld = 4;
    g_GameRecord.m_nWorldsOpen = 4;
    EXPECT_EQ(S().NextStage(), SCENE_SELECT);
    EXPECT_EQ(g_GameRecord.m_nWorldsOpen, 4);
}

// Clearing stage 3 while three are open opens the fourth. Clearing stage 1 afterwards marks it as
// cleared but opens nothing, since it is not the newest. Flags are kept at stage number - 1.
TEST_F(Setup, NextSingleStageOpensOnlyFromTheNewestOne) {
    g_nGameMode = GAMEMODE_SINGLE;
    g_nWorld = -1;
    g_GameRecord.m_nSinglesOpen = 3;
    g_nStage = 3;
    EXPECT_EQ(S().NextStage(), SCENE_SELECT);
    EXPECT_EQ(g_GameRecord.m_nSinglesOpen, 4);
    EXPECT_EQ(g_GameRecord.m_bSingleClear[2], 1);
    g_nStage = 1;
    EXPECT_EQ(S().NextStage(), SCENE_SELECT);
    EXPECT_EQ(g_GameRecord.m_nSinglesOpen, 4);
    EXPECT_EQ(g_GameRecord.m_bSingleClear[0], 1);
    g_nStage = 8;
    g_GameRecord.m_nSinglesOpen = 8;
    EXPECT_EQ(S().NextStage(), SCENE_SELECT);
    EXPECT_EQ(g_GameRecord.m_nSinglesOpen, 8) << "at most the construction file's count";
    // A stage number outside the record's table changes no entry.
    g_nStage = 0;
    EXPECT_EQ(S().NextStage(), SCENE_SELECT);
}

TEST_F(Setup, UserSeriesContinuesAndKeepsItsBestScore) {
    g_nGameMode = GAMEMODE_CONSTRUCTION;
    g_nWorld = -2;
    g_bTestPlay = 1;
    // A test play goes back to the editor before any series or record is looked at.
    EXPECT_EQ(S().NextStage(), SCENE_EDIT);
    g_bTestPlay = 0;
    EXPECT_EQ(S().NextStage(), SCENE_SELECT) << "not a series";

    SaveMarked("user_data/stg7/a-2.stg7k421", 333);
    // The base name keeps its final dot. For the next stage the number goes in front of that dot,
    // so "a." leads to "a-2.stg7k".
    std::snprintf(g_StageFileInfo.m_szPlayBase, sizeof g_StageFileInfo.m_szPlayBase, "%s", "user_data\\stg7\\a.");
    g_StageFileInfo.m_bSeries = 1;
    // Score and best are both 50, so the checks below meet the tie, which counts as good enough to
    // save.
    g_StageFileInfo.m_nPlayBest = 50;
    g_nScore = 50;
    SetStage();
    S().m_nNextStage = 2;
    EXPECT_EQ(S().NextStage(), SCENE_PLAY);
    EXPECT_EQ(std::string(g_szPlayFile), "user_data\\stg7\\a-2.stg7k");
    EXPECT_EQ(g_StageHeader.m_nTime, 333);
    // The best score is written when the series ends, not after each of its stages.
    EXPECT_FALSE(HostFileExists("user_data/stg7/a.erc"));

    // The missing continuation ends the series; an equal score is kept again.
    S().m_nNextStage = 3;
    EXPECT_EQ(S().NextStage(), SCENE_SELECT);
    EXPECT_EQ(g_nStage, 2);
    EXPECT_TRUE(HostFileExists("user_data/stg7/a.erc"));

    // Past stage 9 the series ends without a search.
    std::filesystem::remove("user_data/stg7/a.erc");
    // The record was removed just above, so finding it again proves that this ending wrote it too.
    S().m_nNextStage = 10;
    EXPECT_EQ(S().NextStage(), SCENE_SELECT);
    EXPECT_TRUE(HostFileExists("user_data/stg7/a.erc"));
}

TEST_F(Setup, ReplayModePlaysAgainAndSetUpRestartsIt) {
    g_nGameMode = GAMEMODE_REPLAY;
    g_ReplayNow.m_Words = {1, 2, 3};
    g_ReplayNow.m_nCursor = 2;
    g_nScore = 40;
    // Replay mode has no next stage to look for: the same stage is played again from the words
    // already held.
    EXPECT_EQ(S().NextStage(), SCENE_PLAY);
    EXPECT_EQ(g_ReplayNow.m_Words.size(), 3u) << "nothing is emptied";
    SetStage();
    EXPECT_EQ(g_ReplayNow.m_Words.size(), 3u);
    // In the other modes set-up moves the words to the previous buffer. In replay mode it must
    // keep them and just rewind the cursor, or there would be nothing left to play.
    EXPECT_EQ(g_ReplayNow.m_nCursor, 0);
    EXPECT_TRUE(g_ReplayPrev.m_Words.empty());
    EXPECT_EQ(g_nScore, 0);
}

// One word holds one input: directions in the low 16 bits and buttons in the high 16, so 0x2 and
// 0x3 pack to 0x00030002.
TEST_F(Setup, ReplayRecordPlayAndSlide) {
    ReplayBuffer r;
    InputState in{};
    in.wDir = 0x2;
    in.wButton = 0x3;

    // Nothing is recorded without a scene or while the measured rate is 5 or less.
    g_lpPlayScene = nullptr;
    r.Record(&in);
    g_lpPlayScene = scene_.get();
    S().m_nFps = 5;
    r.Record(&in);
    EXPECT_TRUE(r.m_Words.empty());

    // The list is cut to cursor + 1 words.
    S().m_nFps = 60;
    r.m_Words = {1, 2, 3, 4, 5};
    r.m_nCursor = 3;
    // The word goes to index 3 and the old words 4 and 5 are dropped, so recording from an earlier
    // point leaves no stale input behind it.
    r.Record(&in);
    EXPECT_EQ(r.m_Words, (std::vector<int32_t>{1, 2, 3, 0x00030002}));
    EXPECT_EQ(r.m_nCursor, 4);
    // A cursor past the end pads with zero words.
    r.m_nCursor = 6;
    // Words 4 and 5 are filled with zero, which plays as no input, and the new word lands at index
    // 6.
    r.Record(&in);
    EXPECT_EQ(r.m_Words, (std::vector<int32_t>{1, 2, 3, 0x00030002, 0, 0, 0x00030002}));

    // Playback delivers the words, then ends; an empty replay ends at once.
    ReplayBuffer p;
    // The first word has its top bit set and is negative as a signed number. The buttons must
    // still come out as 0x8001.
    p.m_Words = {static_cast<int32_t>(0x80010008u), 0x00000001};
    InputState out{};
    EXPECT_EQ(p.Play(&out), 0);
    EXPECT_EQ(out.wDir, 0x8);
    EXPECT_EQ(out.wButton, 0x8001);
    EXPECT_EQ(p.Play(&out), 0);
    EXPECT_EQ(out.wDir, 0x1);
    EXPECT_EQ(out.wButton, 0);
    EXPECT_EQ(p.Play(&out), 1);
    ReplayBuffer empty;
    EXPECT_EQ(empty.Play(&out), 1);

    // A slide copies the words and the cursor; onto itself nothing changes.
    ReplayBuffer prev;
    prev.m_Words = {9, 9, 9, 9, 9, 9};
    prev.Slide(&p);
    EXPECT_EQ(prev.m_Words, p.m_Words);
    EXPECT_EQ(prev.m_nCursor, 2);
    // Sliding a buffer onto itself needs care in Slide: emptying the target before copying would
    // lose the words.
    prev.Slide(&prev);
    EXPECT_EQ(prev.m_Words, p.m_Words);
}

TEST_F(Setup, PlayTextIsCutOnACharacterBoundary) {
    // The buffer is full of 'x' so that strlen gives the right length only if CopyPlayText writes
    // the terminator itself.
    std::vector<char> out(PLAY_TEXT_SIZE, 'x');
    // 2046 single bytes, then a two-byte character that would end past 2047.
    std::string text(2046, 'a');
    text += Utf8ToCp932("あ");
    CopyPlayText(out.data(), text.c_str());
    EXPECT_EQ(std::strlen(out.data()), 2046u);
    // Here the two-byte character ends exactly at 2047 and is kept whole, and the "b" after it is
    // what gets cut.
    text = std::string(2045, 'a') + Utf8ToCp932("あ") + "b";
    CopyPlayText(out.data(), text.c_str());
    EXPECT_EQ(std::strlen(out.data()), 2047u);
    // A null text is allowed and gives an empty string.
    CopyPlayText(out.data(), nullptr);
    EXPECT_EQ(out[0], '\0');
}

} // namespace
