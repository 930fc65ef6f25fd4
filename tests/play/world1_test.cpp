// World 1 of the built-in worlds played through in the real program loop,
// from the title: a scripted player holds right and jumps where the stages'
// routes say, through the four stages; the record then holds the world
// cleared and World 2 open.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "play/play_scene.h"
#include "stage/small_files.h"
#include "tests/app/shell_fixture.h"
#include "tests/play/play_fixture.h"

namespace {

std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }
int Heard(int n) { return static_cast<int>(std::count(g_sounds.begin(), g_sounds.end(), n)); }

PlayScene& Scene() { return *g_SceneManager.m_lpPlay; }

// Where each stage's route jumps: the player's left edge in stage pixels.
struct Route {
    int stage;
    std::vector<int> jumpAt;
};
const Route kRoutes[] = {
    {1, {352, 592, 896, 1120, 1408}},
    {2, {576, 800, 1104, 1424}},
    {3, {}},     // the lever and the button are on the way
    {4, {1024}}, // the springs throw him without a button
};
constexpr int kJumpHold = 30; // frames of button 1 for a full jump

double StageX() { return g_Player.m_dX - 32.0 * Scene().m_ScrollX.nPad; }

// Holds right from the first frame of play, and button 1 for kJumpHold
// frames each time the player passes a jump place, until the clear screen.
::testing::AssertionResult PlayToClear(ShellRun& run, const Route& route) {
    std::ostringstream jumps;
    size_t next = 0;
    int hold = 0;
    for (int i = 0; i < 1500; ++i) {
        const int state = Scene().m_nState;
        if (state == PLAYSTATE_CLEAR) return ::testing::AssertionSuccess();
        if (g_Player.m_bFinished || state == PLAYSTATE_INTRO || state == PLAYSTATE_GAMEOVER)
            return ::testing::AssertionFailure() << "stage 1-" << route.stage << ": the player died at x " << StageX()
                                                 << " on play frame " << Scene().m_nFrame << "; jumps" << jumps.str();
        if (state == PLAYSTATE_PLAY) {
            const uint64_t f = run.NextFreeFrame();
            run.Script().Hold(VK_RIGHT, f, f);
            if (hold > 0) {
                run.Script().Hold('Z', f, f);
                --hold;
            }
        }
        if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended";
        if (next < route.jumpAt.size() && StageX() >= route.jumpAt[next]) {
            jumps << " " << static_cast<int>(StageX()) << "@" << Scene().m_nFrame;
            hold = kJumpHold;
            ++next;
        }
    }
    return ::testing::AssertionFailure() << "stage 1-" << route.stage << " was not cleared; the player stands at x "
                                         << StageX() << "; jumps" << jumps.str();
}

class World1 : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2); // DirectDraw in a window, 32 bits
        // The record lives in the program between runs; this one starts from none.
        g_GameRecord = GameRecord{};
        g_sounds.clear();
        SetSoundObserver(RecordSound);
    }
    void TearDown() override { SetSoundObserver(nullptr); }

    // Runs until the select scene takes input (at most 200 frames).
    static void RunToSelect(ShellRun& run) {
        for (int i = 0; i < 200 && !(g_nScene == SCENE_SELECT && g_SceneManager.m_lpSelect &&
                                     g_SceneManager.m_lpSelect->m_nPhase == 1);
             ++i)
            ASSERT_TRUE(run.RunFrames(1));
        ASSERT_EQ(g_nScene, SCENE_SELECT);
        ASSERT_NE(g_SceneManager.m_lpSelect, nullptr);
        ASSERT_EQ(g_SceneManager.m_lpSelect->m_nPhase, 1);
        ASSERT_TRUE(run.RunFrames(1));
    }

    GameFolder dir_;
};

TEST_F(World1, PlayedThroughFromTheTitleClearsItAndOpensWorldTwo) {
    ShellRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_FALSE(dir_.Exists("user_data/Record.rec"));
    ASSERT_EQ(g_Construction.m_nWorlds, 4);

    // The title's first entry is the worlds; the list starts on World 1.
    for (int i = 0; i < 120 && !(g_SceneManager.m_lpTitle && g_SceneManager.m_lpTitle->m_nPhase == 1); ++i)
        ASSERT_TRUE(run.RunFrames(1));
    ASSERT_NE(g_SceneManager.m_lpTitle, nullptr);
    ASSERT_EQ(g_SceneManager.m_lpTitle->m_nEntryMode[g_Cursor.nY], GAMEMODE_WORLD);
    ASSERT_TRUE(playtest::Press(run, 'Z'));
    RunToSelect(run);
    EXPECT_EQ(g_GameRecord.m_nWorldsOpen, 1);
    ASSERT_EQ(g_Cursor.nY, 0);
    ASSERT_TRUE(playtest::Press(run, 'Z'));
    EXPECT_EQ(g_nWorld, 1);

    for (const Route& route : kRoutes) {
        SCOPED_TRACE("stage 1-" + std::to_string(route.stage));
        ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
        EXPECT_EQ(g_nGameMode, GAMEMODE_WORLD);
        EXPECT_EQ(g_nStage, route.stage);
        ASSERT_TRUE(PlayToClear(run, route));

        // The clear screen takes button 1 from its 200th frame on.
        while (Scene().m_nCount < 200) ASSERT_TRUE(run.RunFrames(1));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(Scene().m_nState, PLAYSTATE_FADEOUT);
        const bool last = route.stage == 4;
        EXPECT_EQ(g_nNextScene, last ? SCENE_SELECT : SCENE_PLAY);
        EXPECT_EQ(g_nStage, route.stage + (last ? 0 : 1)) << "there is no stage 1-5";
    }
    RunToSelect(run);

    // World 1 cleared with its score, World 2 opened.
    GameRecord rec;
    ASSERT_EQ(ReadGameRecord(&rec), 1);
    EXPECT_EQ(rec.m_bWorldClear[0], 1);
    EXPECT_EQ(rec.m_bWorldClear[1], 0);
    EXPECT_EQ(rec.m_nWorldsOpen, 2);
    EXPECT_GT(g_nScore, 0);
    EXPECT_EQ(rec.m_nWorldBest[0], g_nScore);

    // World 2 is listed and starts.
    EXPECT_EQ(g_SceneManager.m_lpSelect->ListCount(), 2);
    EXPECT_EQ(g_Cursor.nY, 0);
    ASSERT_TRUE(playtest::Press(run, VK_DOWN));
    ASSERT_EQ(g_Cursor.nY, 1);
    g_sounds.clear();
    ASSERT_TRUE(playtest::Press(run, 'Z'));
    EXPECT_EQ(Heard(SOUND_DECIDE), 1);
    EXPECT_EQ(Heard(SOUND_ERROR), 0);
    EXPECT_EQ(g_nWorld, 2);
    EXPECT_EQ(g_nNextScene, SCENE_PLAY);
}

} // namespace
