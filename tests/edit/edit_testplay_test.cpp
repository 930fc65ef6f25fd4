// Test play through the real program loop: the edited stage (loaded, then
// painted) is played from the main menu and from the toolbar, and a clear or
// the pause menu's back entry brings the editor back with the stage as it
// was and the view on the player start.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "host/core/headless.h"
#include "stage/model.h"
#include "tests/edit/edit_fixture.h"

namespace {

std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }

constexpr int kTestPlayButtonX = 112, kTestPlayButtonY = 420;

bool SameCells(const std::vector<StageCell>& a, const std::vector<StageCell>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i].m_Block, &b[i].m_Block, sizeof(BlockDef)) != 0) return false;
        if (std::memcmp(&a[i].m_Chara, &b[i].m_Chara, sizeof(CharaDef)) != 0) return false;
        if (std::memcmp(static_cast<const ItemDefData*>(&a[i].m_Item), static_cast<const ItemDefData*>(&b[i].m_Item),
                        sizeof(ItemDefData)) != 0)
            return false;
    }
    return true;
}

// A 64-column stage: the player at (30, 12) on a floor, a goal ten cells
// to his right.
std::string GoalStage() {
    std::string s = "[stage]\ntime = none\n[pen P]\nchara = 1\nchara facing = right\nchara HP = 255\n"
                    "[pen #]\nblock = 1\n[pen F]\nitem = 32\nitem ^ｽﾃｰｼﾞｸﾘｱ@ = ﾂｷﾞﾉ^ｽﾃｰｼﾞ@ﾍ\n[map]\n";
    s += std::string(12, '\n');
    s += std::string(30, '.') + "P" + std::string(9, '.') + "F" + std::string(23, '.') + "\n";
    s += std::string(64, '#') + "\n" + std::string(64, '#') + "\n";
    return s;
}

class EditTestPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2);
        g_sounds.clear();
        SetSoundObserver(RecordSound);
    }
    void TearDown() override {
        SetSoundObserver(nullptr);
        g_bTestPlay = 0;
    }

    static void ToRow(ShellRun& run, int row) {
        for (int i = 0; i < 20 && g_Cursor.nY != row; ++i)
            ASSERT_TRUE(playtest::Press(run, g_Cursor.nY < row ? VK_DOWN : VK_UP));
        ASSERT_EQ(g_Cursor.nY, row);
    }

    // The editor with the goal stage loaded by the file menu and one block
    // painted high up, out of the player's way; the map screen of blocks.
    void Prepare(ShellRun& run) {
        const std::string rel = playtest::WriteStage(dir_, "goal", GoalStage());
        ASSERT_FALSE(rel.empty());
        ASSERT_TRUE(edittest::StartEditor(run));
        ASSERT_NO_FATAL_FAILURE(ToRow(run, 16));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_FILEMENU);
        run.Script().AnswerFile((dir_.Path() / "user_data" / "stg7" / "goal.stg7k421").string());
        ASSERT_NO_FATAL_FAILURE(ToRow(run, 3));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(g_StageHeader.m_nWidth, 64);
        ASSERT_TRUE(playtest::Press(run, 'X'));
        ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_BLOCKS));
        // One block in window cell (5, 2) (stage column 25).
        EditScene& ed = edittest::Editor();
        ASSERT_EQ(ed.m_nViewX, 20);
        const int x = 32 + 16 * 5 + 8, y = 112 + 16 * 2 + 8;
        // The first pen with a block (the floor's).
        int pen = 1;
        while (pen < STAGE_PENS && g_PartsTable[pen].m_Block.m_nBlockNo == 0) ++pen;
        ASSERT_LT(pen, 39);
        ASSERT_TRUE(edittest::Click(run, 448 + 32 * (pen / 13) + 16, 64 + 32 * (pen % 13) + 16));
        const uint64_t f = edittest::MoveMouse(run, x, y);
        run.Script().MouseDown(f + 1, host::headless::MouseButton::Left);
        run.Script().MouseUp(f + 3, host::headless::MouseButton::Left);
        ASSERT_TRUE(run.RunTo(f + 4));
        ASSERT_EQ(g_StageCells.at(2 * 64 + 25).m_Block.m_nBlockNo, g_PartsTable[pen].m_Block.m_nBlockNo);
        edited_ = g_StageCells;
        path_ = g_szStagePath;
    }

    // Runs from the editor's fade-out into the play scene's play state.
    void RunIntoPlay(ShellRun& run) {
        EXPECT_EQ(g_bTestPlay, 1);
        EXPECT_STREQ(g_szPlayFile, path_.c_str()) << "replays are named after the edited stage";
        EXPECT_EQ(g_nNextScene, SCENE_PLAY);
        for (int i = 0; i < 120 && !(g_nScene == SCENE_PLAY && g_SceneManager.m_lpPlay); ++i)
            ASSERT_TRUE(run.RunFrames(1));
        ASSERT_EQ(g_nScene, SCENE_PLAY);
        ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
        EXPECT_TRUE(SameCells(edited_, g_StageCells)) << "the play scene plays the stage in memory";
        EXPECT_EQ(g_StageHeader.m_nWidth, 64);
    }

    // Runs until the editor's main menu is back; checks the stage and the view.
    void ExpectBackInTheEditor(ShellRun& run) {
        EXPECT_EQ(g_nNextScene, SCENE_EDIT);
        for (int i = 0; i < 300 && !(g_nScene == SCENE_EDIT && g_SceneManager.m_lpEdit &&
                                     g_SceneManager.m_lpEdit->m_nState == EDITSTATE_MAINMENU);
             ++i)
            ASSERT_TRUE(run.RunFrames(1));
        ASSERT_EQ(g_nScene, SCENE_EDIT);
        ASSERT_TRUE(run.RunFrames(1));
        EXPECT_TRUE(SameCells(edited_, g_StageCells));
        EXPECT_EQ(g_StageHeader.m_nWidth, 64);
        EXPECT_STREQ(g_szStagePath, path_.c_str());
        // The start (30, 12): view (20, 0), the map cursor on (10, 12) of the window.
        EditScene& ed = edittest::Editor();
        EXPECT_EQ(ed.m_nViewX, 20);
        EXPECT_EQ(ed.m_nViewY, 0);
        // The mouse away from the map, which would move the cursor.
        edittest::MoveMouse(run, 400, 300);
        ASSERT_TRUE(run.RunFrames(3));
        ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_CHARAS));
        EXPECT_EQ(g_Cursor.nX, 10);
        EXPECT_EQ(g_Cursor.nY, 12);
        EXPECT_EQ(g_bTestPlay, 1) << "set until the stage select starts";
    }

    GameFolder dir_;
    std::vector<StageCell> edited_;
    std::string path_;
};

TEST_F(EditTestPlayTest, TheMenuEntryPlaysTheEditedStageAndAClearReturns) {
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(Prepare(run));
    ASSERT_TRUE(playtest::Press(run, 'X'));
    ASSERT_NO_FATAL_FAILURE(ToRow(run, 15));
    g_sounds.clear();
    ASSERT_TRUE(playtest::Press(run, 'Z'));
    EXPECT_EQ(g_sounds, std::vector<int>{SOUND_DECIDE});
    EXPECT_EQ(edittest::Editor().m_nState, EDITSTATE_FADEOUT);
    ASSERT_NO_FATAL_FAILURE(RunIntoPlay(run));

    // Walk right onto the goal, then take the clear screen after its 200 frames.
    const uint64_t b = run.NextFreeFrame();
    run.Script().Hold(VK_RIGHT, b, b + 300);
    for (int i = 0; i < 320 && g_SceneManager.m_lpPlay->m_nState != PLAYSTATE_CLEAR; ++i) ASSERT_TRUE(run.RunFrames(1));
    ASSERT_EQ(g_SceneManager.m_lpPlay->m_nState, PLAYSTATE_CLEAR);
    ASSERT_TRUE(run.RunTo(b + 302));
    ASSERT_TRUE(run.RunFrames(210));
    ASSERT_TRUE(playtest::Press(run, 'Z'));
    ASSERT_EQ(g_SceneManager.m_lpPlay->m_nState, PLAYSTATE_FADEOUT);
    ASSERT_NO_FATAL_FAILURE(ExpectBackInTheEditor(run));

    std::filesystem::create_directories(APP_CAPTURE_DIR);
    const std::string png = std::string(APP_CAPTURE_DIR) + "/edit_testplay_return.png";
    EXPECT_TRUE(host::headless::WritePng(png, run.Picture().data(), 640, 480)) << png;
    std::printf("capture: %s\n", png.c_str());
}

TEST_F(EditTestPlayTest, TheToolbarButtonPlaysAndThePausesBackEntryReturns) {
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(Prepare(run));
    g_sounds.clear();
    ASSERT_TRUE(edittest::Click(run, kTestPlayButtonX, kTestPlayButtonY));
    ASSERT_FALSE(g_sounds.empty());
    EXPECT_EQ(g_sounds.front(), SOUND_DECIDE);
    EXPECT_EQ(edittest::Editor().m_nState, EDITSTATE_FADEOUT);
    ASSERT_NO_FATAL_FAILURE(RunIntoPlay(run));

    // Space pauses; in test play of game mode 2 the three entries start at x 224.
    const uint64_t s = run.NextFreeFrame();
    run.Script().Hold(VK_SPACE, s, s);
    ASSERT_TRUE(run.RunTo(s + 2));
    ASSERT_EQ(g_SceneManager.m_lpPlay->m_nState, PLAYSTATE_PAUSE);
    EXPECT_EQ(g_Cursor.nY, 2) << "continue";
    EXPECT_EQ(g_Cursor.nPosX, 224);
    ASSERT_NO_FATAL_FAILURE(ToRow(run, 0));
    ASSERT_TRUE(playtest::Press(run, 'Z'));
    ASSERT_EQ(g_SceneManager.m_lpPlay->m_nState, PLAYSTATE_FADEOUT);
    ASSERT_NO_FATAL_FAILURE(ExpectBackInTheEditor(run));
}

} // namespace
