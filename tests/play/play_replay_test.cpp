// Replays through the real program loop: a stage played live with scripted
// keys is saved with the words it recorded, opened again from the title's
// replay entry and must play the same frames; and a stage of values the
// editor never offers keeps running with a finite player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "host/text/cp932.h"
#include "play/play_scene.h"
#include "stage/stage_file.h"
#include "stage/stage_source.h"
#include "tests/app/shell_fixture.h"
#include "tests/play/play_fixture.h"

namespace {

PlayScene& Scene() { return *g_SceneManager.m_lpPlay; }

// What one play frame leaves behind.
struct FrameState {
    int frame = 0;
    uint64_t hash = 0;
    double x = 0, y = 0;
    bool operator==(const FrameState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FrameState& f) {
    return os << "frame " << f.frame << " hash " << f.hash << " at (" << f.x << ", " << f.y << ")";
}

// The state after the last presented frame when it was a frame of play.
bool PlayFrame(FrameState& out) {
    if (!g_SceneManager.m_lpPlay || Scene().m_nState != PLAYSTATE_PLAY || Scene().m_nFrame == 0) return false;
    out = {Scene().m_nFrame, PlayStateHash(), g_Player.m_dX, g_Player.m_dY};
    return true;
}

// A 64-column stage: a crate to jump over, then an item that makes the
// player fly (stopped by blocks) and a roof above the way on that stops him.
const char* const kReplayStage = R"(
[stage]
time = none
[pen P]
chara = 1
chara facing = right
chara page 1 ^ｱｸｼｮﾝ@ = ^ｼﾞｬﾝﾌﾟ@
chara page 1 ｼﾖｳ^ｷｰ@ = 1
chara page 1 ^ｼﾞｬﾝﾌﾟ@ﾘｮｸ = 5
[pen #]
block = 1
[pen F]
item = 4
item ﾋｺｳ = ^ﾌﾞﾛｯｸ@ﾆｱﾀﾙ
[map]
................................................................
................................................................
................................................................
................................................................
................................................................
........................#################.......................
................................................................
................................................................
................................................................
................................................................
................................................................
................................................................
..P....#.............F..........................................
################################################################
################################################################
)";

class PlayReplay : public ::testing::Test {
protected:
    void SetUp() override { dir_.SetIni(0, 1, 0, 2); }
    GameFolder dir_;
};

TEST_F(PlayReplay, RecordedPlayReplaysFrameByFrame) {
    constexpr int kFrames = 600;
    const std::string rel = playtest::WriteStage(dir_, "walkfly", kReplayStage);
    std::vector<FrameState> live;
    std::vector<bool> flying;
    bool bumped = false;
    {
        ShellRun run;
        ASSERT_TRUE(playtest::StartPlay(run, dir_, rel));
        ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
        ASSERT_GT(Scene().m_nFps, 5) << "the words of every play frame are recorded";
        const double groundY = g_Player.m_dY;
        const uint64_t b = run.NextFreeFrame();
        auto& s = run.Script();
        s.Hold(VK_RIGHT, b, b + 175);        // walk on to the item, jumping the crate
        s.Hold('Z', b + 15, b + 40);
        s.Hold(VK_UP, b + 185, b + 215);     // flying: up
        s.Hold(VK_LEFT, b + 225, b + 300);   // left and right together: no move
        s.Hold(VK_RIGHT, b + 225, b + 300);
        s.Hold(VK_RIGHT, b + 305, b + 360);  // right and up, against the roof
        s.Hold(VK_UP, b + 305, b + 360);
        s.Hold(VK_LEFT, b + 370, b + 430);   // left and right with up and button 1
        s.Hold(VK_RIGHT, b + 370, b + 430);
        s.Hold(VK_UP, b + 380, b + 400);
        s.Hold('Z', b + 370, b + 430);
        s.Hold(VK_LEFT, b + 440, b + 520);   // back left, then down to the floor
        s.Hold(VK_DOWN, b + 500, b + 600);

        FrameState f;
        while (static_cast<int>(live.size()) < kFrames) {
            ASSERT_TRUE(run.RunFrames(1));
            ASSERT_TRUE(PlayFrame(f)) << "play left state 2 after " << live.size() << " frames";
            ASSERT_EQ(f.frame, static_cast<int>(live.size()) + 1);
            live.push_back(f);
            flying.push_back(g_Player.m_bFly != 0);
            if (g_Player.m_bFly && g_Player.m_bContactT) bumped = true;
        }
        // The run did what it is meant to cover: a jump on foot, then flight
        // that stands still with both side keys held, and a block above.
        double highest = groundY;
        for (size_t i = 0; i < live.size() && !flying[i]; ++i) highest = std::min(highest, live[i].y);
        EXPECT_LT(highest, groundY - 40);
        for (size_t i = 240; i < 290; ++i) {
            ASSERT_TRUE(flying[i]);
            EXPECT_EQ(live[i].x, live[239].x) << "frame " << i + 1;
        }
        EXPECT_TRUE(bumped);
        ASSERT_EQ(g_ReplayNow.m_Words.size(), static_cast<size_t>(kFrames * g_StageHeader.m_nSubSteps));

        ASSERT_TRUE(playtest::SaveReplay(dir_, "walkfly"));
    }

    // The program again: the title's replay entry with the file (the play
    // counters, the starting lives among them, keep their values in between).
    ShellRun run;
    ASSERT_TRUE(playtest::StartReplay(run, dir_, "walkfly"));

    FrameState f;
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(run.RunFrames(1));
        ASSERT_TRUE(PlayFrame(f)) << "the replay left play after " << i << " frames";
        ASSERT_EQ(f, live[static_cast<size_t>(i)]) << "live: " << live[static_cast<size_t>(i)];
    }
    // Its words run out in the next frame: the replay starts over.
    ASSERT_TRUE(run.RunFrames(1));
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_FADEOUT);
    EXPECT_EQ(g_nNextScene, SCENE_PLAY);
}

// --- values from a stage file that the editor never offers ----------------------------------

// The player start (scale 0, maximum life 0, a jump of height -5 on button
// 1), a character of scale 0 behind him, and on his way an item of scale
// -1, an item that toggles switch 40 and a wall that appears with switch 40.
const char* const kOddStage = R"(
[stage]
time = none
[pen P]
chara = 1
chara facing = right
chara page 1 ^ｱｸｼｮﾝ@ = ^ｼﾞｬﾝﾌﾟ@
chara page 1 ｼﾖｳ^ｷｰ@ = 1
[pen E]
chara = 2
[pen S]
item = 5
[pen T]
item = 13
item ^ﾌﾗｸﾞ@ﾉｿｳｻﾎｳ = ﾊﾝﾃﾝｽﾙ
item ｿｳｻｽﾙ^ﾌﾗｸﾞ@ = 1
item ｼｭﾄｸ = ﾑｹﾞﾝ
[pen W]
block = 30
block ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@ = 1
[pen #]
block = 1
[map]
E.P...S..T...W......................
####################################
####################################
)";

TEST_F(PlayReplay, OutOfRangeStageValuesKeepThePlayerFinite) {
    StageModel model;
    std::string err;
    std::string text = kOddStage;
    // Twelve empty rows above the three of the source.
    text.insert(text.find("[map]\n") + 6, std::string(12, '\n'));
    ASSERT_TRUE(CompileStageSource(text, "odd.stage", model, err)) << err;
    auto cell = [&](int x, int y) -> StageCell& {
        return model.cells.at(static_cast<size_t>(x) + (static_cast<size_t>(y) << model.header.m_nWidthShift));
    };
    CharaDef& start = cell(2, 12).m_Chara;
    ASSERT_EQ(start.m_nKind, 1);
    start.m_nScale = 0;
    start.m_nLife = 0;
    start.m_Pages[0].m_nUseTime = -5; // the jump's height
    ASSERT_EQ(cell(0, 12).m_Chara.m_nKind, 2);
    cell(0, 12).m_Chara.m_nScale = 0;
    cell(6, 12).m_Item.m_nPlayerScale = -1;
    cell(9, 12).m_Item.m_nSwitchTarget = 40;
    cell(13, 12).m_Block.m_nSwitch = 40;
    std::filesystem::create_directories(dir_.Path() / "user_data" / "stg7");
    ASSERT_TRUE(WriteStageModelFile(model, "user_data\\stg7\\odd.stg7k421", err)) << err;

    ShellRun run;
    ASSERT_TRUE(playtest::StartPlay(run, dir_, "user_data\\stg7\\odd.stg7k421"));
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    const size_t items = g_Items.size();
    ASSERT_EQ(items, 2u);
    const double groundY = g_Player.m_dY;
    const int wallX = (13 + Scene().m_ScrollX.nPad) * 32;

    // Right over both items to the wall, then back to the character behind
    // the start, pressing the jump of height -5 all the way.
    const uint64_t b = run.NextFreeFrame();
    run.Script().Hold(VK_RIGHT, b, b + 150);
    run.Script().Hold(VK_LEFT, b + 200, b + 320);
    for (uint64_t f = b + 10; f < b + 400; f += 30) run.Script().Hold('Z', f, f + 12);
    bool scaled = false;
    for (int i = 0; i < 450; ++i) {
        ASSERT_TRUE(run.RunFrames(1)) << "frame " << i;
        const Player& p = g_Player;
        ASSERT_TRUE(std::isfinite(p.m_dX) && std::isfinite(p.m_dY) && std::isfinite(p.m_dRight) &&
                    std::isfinite(p.m_dBottom))
            << "frame " << i;
        for (const Enemy& e : *g_lpCharacterList)
            ASSERT_TRUE(std::isfinite(e.m_dX) && std::isfinite(e.m_dY)) << "frame " << i;
        if (p.m_Def.m_nScale == -1) scaled = true;
        if (i == 190) {
            // Scaled to -1, he still stands on the floor and stops at the wall.
            ASSERT_TRUE(scaled) << "the item of scale -1 was taken";
            EXPECT_LT(g_Items.size(), items);
            EXPECT_EQ(p.m_bFinished, 0);
            EXPECT_NEAR(p.m_dY, groundY, 1.0);
            EXPECT_LT(p.m_dRight, wallX);
            EXPECT_GT(p.m_dRight, wallX - 32);
        }
    }
}

} // namespace
