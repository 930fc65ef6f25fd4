// Progression through the real program loop: deaths by pits and deadly
// floors with the lives they use, the worlds of game mode 0 from the title
// to the record file, and a series of the user's stage files with its best
// score. The stages are small sources written into the game folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "host/text/cp932.h"
#include "play/play_scene.h"
#include "stage/small_files.h"
#include "stage/stage_source.h"
#include "tests/app/shell_fixture.h"
#include "tests/play/play_fixture.h"

namespace {

std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }
int Heard(int n) { return static_cast<int>(std::count(g_sounds.begin(), g_sounds.end(), n)); }

PlayScene& Scene() { return *g_SceneManager.m_lpPlay; }

// The player with his jump on button 1, a solid floor, a deadly block, a gem
// and a goal that clears on to the next stage.
const char* const kPens = R"(
[pen P]
chara = 1
chara facing = right
chara page 1 ^ｱｸｼｮﾝ@ = ^ｼﾞｬﾝﾌﾟ@
chara page 1 ｼﾖｳ^ｷｰ@ = 1
chara page 1 ^ｼﾞｬﾝﾌﾟ@ﾘｮｸ = 5
[pen G]
chara = 1
chara facing = right
item = 32
item ^ｽﾃｰｼﾞｸﾘｱ@ = ﾂｷﾞﾉ^ｽﾃｰｼﾞ@ﾍ
item ^ｽｺｱ@ = 1
[pen #]
block = 1
[pen X]
block = 2
block ^ﾀｲﾌﾟ@ = ｿｸｼ
[pen *]
item = 1
item ^ｽｺｱ@ = 1
)";

// A stage of the pens above: the settings, then the map rows from the top.
std::string Source(const std::string& settings, const std::vector<std::string>& rows) {
    std::string s = "[stage]\n" + settings + "\n" + kPens + "[map]\n";
    for (const std::string& r : rows) s += r + "\n";
    return s;
}

// 15 rows: twelve empty ones above the three given.
std::vector<std::string> Rows(const std::string& r12, const std::string& r13, const std::string& r14) {
    std::vector<std::string> rows(12, "");
    rows.push_back(r12);
    rows.push_back(r13);
    rows.push_back(r14);
    return rows;
}

// "user_data\Construction.cnst7k" with every entry, no music and these lives in every mode.
std::vector<int32_t> Construction(int lives) {
    std::vector<int32_t> c = {0, 1, 1, 1, 4, 8, lives, lives, lives, 0, 0, 0, 0, 60};
    c.resize(25, 0);
    return c;
}

// The player's body in stage columns (left and right edge).
int StageColumn(double px) { return (static_cast<int>(px) >> 5) - Scene().m_ScrollX.nPad; }

class PlayProgress : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2);
        dir_.WriteInts("user_data/Construction.cnst7k", Construction(3));
        // The record lives in the program between runs; every test starts from none.
        g_GameRecord = GameRecord{};
        g_sounds.clear();
        SetSoundObserver(RecordSound);
    }
    void TearDown() override { SetSoundObserver(nullptr); }

    // Replaces the built-in worlds by the given stages of World 1 (1-1, 1-2, ...).
    void WriteWorld(const std::vector<std::string>& sources) {
        for (const auto& e : std::filesystem::directory_iterator(dir_.Path() / "data"))
            if (e.path().filename().string().rfind("通常", 0) == 0) std::filesystem::remove(e.path());
        for (size_t i = 0; i < sources.size(); ++i) {
            const std::string name = "通常1-" + std::to_string(i + 1);
            if (sources[i].empty()) continue;
            const std::string path = host::text::Utf8ToCp932((dir_.Path() / "data" / (name + ".stg7k421")).string());
            std::string err;
            EXPECT_TRUE(WriteStageSourceFile(sources[i], name + ".stage", path.c_str(), err)) << err;
        }
    }

    // Title, World 1 in the world list, until the play scene is current.
    static ::testing::AssertionResult EnterWorld(ShellRun& run) {
        if (!run.Start()) return ::testing::AssertionFailure() << "start-up ended the program";
        for (int i = 0; i < 120 && !(g_SceneManager.m_lpTitle && g_SceneManager.m_lpTitle->m_nPhase == 1); ++i)
            if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended on the title";
        TitleScene* title = g_SceneManager.m_lpTitle;
        if (!title || title->m_nPhase != 1) return ::testing::AssertionFailure() << "no title menu";
        if (title->m_nEntryMode[g_Cursor.nY] != GAMEMODE_WORLD)
            return ::testing::AssertionFailure() << "the cursor is not on the worlds";
        if (auto r = playtest::Press(run, 'Z'); !r) return r;
        for (int i = 0; i < 120 && !(g_SceneManager.m_lpSelect && g_SceneManager.m_lpSelect->m_nPhase == 1); ++i)
            if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended on the way to the list";
        if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended on the list";
        if (g_Cursor.nY != 0) return ::testing::AssertionFailure() << "the list's cursor is not on World 1";
        if (auto r = playtest::Press(run, 'Z'); !r) return r;
        for (int i = 0; i < 120 && !(g_nScene == SCENE_PLAY && g_SceneManager.m_lpPlay); ++i)
            if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended loading the stage";
        if (g_nScene != SCENE_PLAY) return ::testing::AssertionFailure() << "the play scene did not start";
        return ::testing::AssertionSuccess();
    }

    // From play to the clear screen's 200th frame, then button 1: the scene
    // fades out towards the next stage's scene.
    static void ClearAndGoOn(ShellRun& run) {
        ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_CLEAR));
        while (Scene().m_nCount < 200) ASSERT_TRUE(run.RunFrames(1));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(Scene().m_nState, PLAYSTATE_FADEOUT);
    }

    // Runs until the current scene is the given one (at most 200 frames).
    static void RunToScene(ShellRun& run, int scene) {
        for (int i = 0; i < 200 && g_nScene != scene; ++i) ASSERT_TRUE(run.RunFrames(1));
        ASSERT_EQ(g_nScene, scene);
    }

    GameFolder dir_;
};

// --- deaths ---------------------------------------------------------------------------------

TEST_F(PlayProgress, PitKillsOnceAndARestartRebuildsTheStageUntilTheLivesRunOut) {
    dir_.WriteInts("user_data/Construction.cnst7k", Construction(2));
    const std::string rel = playtest::WriteStage(dir_, "pit", Source("time = none", Rows(
        "..P..*......................",
        "########...#################",
        "########...#################")));
    ShellRun run;
    ASSERT_TRUE(playtest::StartPlay(run, dir_, rel));
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    EXPECT_EQ(g_nLives, 1);
    const double startX = g_Player.m_dX, startY = g_Player.m_dY;
    ASSERT_EQ(g_Items.size(), 1u);
    run.Script().Hold(VK_RIGHT, run.NextFreeFrame(), host::headless::kForever);

    // Into the pit: the gem on the way is taken; one scream for the fall,
    // however long the player drops while his death is shown.
    for (int i = 0; i < 300 && !g_Player.m_bFinished; ++i) ASSERT_TRUE(run.RunFrames(1));
    ASSERT_TRUE(g_Player.m_bFinished);
    EXPECT_EQ(Scene().m_nCollected, 1);
    EXPECT_TRUE(g_Items.empty());
    const int col = StageColumn(g_Player.m_dX);
    EXPECT_GE(col, 8);
    EXPECT_LE(col, 10);
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_INTRO));
    EXPECT_EQ(Heard(SOUND_SCREAM), 1);

    // The stage again: the player at his start, the gem back, one life used.
    EXPECT_EQ(g_nLives, 0);
    EXPECT_EQ(g_Player.m_bFinished, 0);
    EXPECT_EQ(g_Player.m_dX, startX);
    EXPECT_EQ(g_Player.m_dY, startY);
    EXPECT_EQ(g_Items.size(), 1u);
    EXPECT_EQ(Scene().m_nCollected, 0);

    // The second fall with no life left ends the game.
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_GAMEOVER));
    EXPECT_EQ(Heard(SOUND_SCREAM), 2);
}

TEST_F(PlayProgress, SolidCellOutranksTheDeadlyOneBesideItThenTheDeadlyFloorKills) {
    const std::string rel = playtest::WriteStage(dir_, "deadly", Source("time = none", Rows(
        "..P.........................",
        "#####X######################",
        "############################")));
    ShellRun run;
    ASSERT_TRUE(playtest::StartPlay(run, dir_, rel));
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    ASSERT_LT(g_Player.m_nBodyW, 32);

    // Step right a frame at a time until the body stands across column 4
    // (solid) and column 5 (deadly).
    for (int i = 0; i < 40 && StageColumn(g_Player.m_dRight) < 5; ++i) ASSERT_TRUE(playtest::Press(run, VK_RIGHT));
    ASSERT_EQ(StageColumn(g_Player.m_dX), 4);
    ASSERT_EQ(StageColumn(g_Player.m_dRight), 5);
    const double y = g_Player.m_dY;
    ASSERT_TRUE(run.RunFrames(60));
    EXPECT_EQ(g_Player.m_bFinished, 0);
    EXPECT_EQ(Heard(SOUND_SCREAM), 0);
    EXPECT_NEAR(g_Player.m_dY, y, 1.0) << "standing, not sinking";

    // Wholly over the deadly cell: dead at once, with one scream.
    for (int i = 0; i < 20 && !g_Player.m_bFinished; ++i) ASSERT_TRUE(playtest::Press(run, VK_RIGHT));
    ASSERT_TRUE(g_Player.m_bFinished);
    EXPECT_EQ(StageColumn(g_Player.m_dX), 5);
    EXPECT_EQ(StageColumn(g_Player.m_dRight), 5);
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_INTRO));
    EXPECT_EQ(Heard(SOUND_SCREAM), 1);
}

// --- worlds (game mode 0) -----------------------------------------------------------------------

TEST_F(PlayProgress, WorldStagesFollowEachOtherAndTheLastOneClearsTheWorld) {
    WriteWorld({Source("time = 300", Rows("..G", "####", "####")),
                Source("time = 200", Rows("....G", "######", "######"))});
    ShellRun run;
    ASSERT_TRUE(EnterWorld(run));
    EXPECT_EQ(g_nWorld, 1);
    EXPECT_EQ(g_nStage, 1);
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    EXPECT_EQ(Scene().m_nTime, 300);
    PlayScene* scene = g_SceneManager.m_lpPlay;

    // 1-1 cleared: the play scene runs again with 1-2.
    ClearAndGoOn(run);
    EXPECT_EQ(g_nNextScene, SCENE_PLAY);
    EXPECT_EQ(g_nStage, 2);
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    EXPECT_EQ(g_nScene, SCENE_PLAY);
    EXPECT_EQ(g_SceneManager.m_lpPlay, scene);
    EXPECT_EQ(Scene().m_nTime, 200);
    EXPECT_EQ(g_nScore, 100);
    GameRecord rec;
    ASSERT_EQ(ReadGameRecord(&rec), 1) << "the best score so far";
    EXPECT_EQ(rec.m_nWorldBest[0], 100);
    EXPECT_EQ(rec.m_bWorldClear[0], 0) << "the world is not over yet";

    // 1-2 cleared and no 1-3: the world is cleared and the next one opened.
    ClearAndGoOn(run);
    EXPECT_EQ(g_nNextScene, SCENE_SELECT);
    EXPECT_EQ(g_nStage, 2);
    ASSERT_EQ(ReadGameRecord(&rec), 1);
    EXPECT_EQ(rec.m_bWorldClear[0], 1);
    EXPECT_EQ(rec.m_bWorldClear[1], 0);
    EXPECT_EQ(rec.m_nWorldsOpen, 2);
    EXPECT_EQ(rec.m_nWorldBest[0], 200);
    RunToScene(run, SCENE_SELECT);
}

TEST_F(PlayProgress, NextWorldStageThatDoesNotLoadLeavesTheWorldOpen) {
    WriteWorld({Source("time = 300", Rows("..G", "####", "####"))});
    dir_.Write("data/通常1-2.stg7k421", std::string("421\0garbage", 11));
    ShellRun run;
    ASSERT_TRUE(EnterWorld(run));
    ClearAndGoOn(run);
    EXPECT_EQ(g_nNextScene, SCENE_SELECT);
    EXPECT_EQ(g_nStage, 1);
    EXPECT_EQ(g_GameRecord.m_bWorldClear[0], 0);
    EXPECT_EQ(g_GameRecord.m_nWorldsOpen, 1);
    EXPECT_FALSE(run.Host().MessageBoxes().empty()) << "the bad file is reported";
    RunToScene(run, SCENE_SELECT);
    // The best score of the world is kept; its clear flag is not.
    GameRecord rec;
    ASSERT_EQ(ReadGameRecord(&rec), 1);
    EXPECT_EQ(rec.m_nWorldBest[0], 100);
    EXPECT_EQ(rec.m_bWorldClear[0], 0);
    EXPECT_EQ(rec.m_nWorldsOpen, 1);
}

// --- a series of the user's stage files (game mode 2) -------------------------------------------

TEST_F(PlayProgress, UserSeriesGoesOnToItsNextFileAndKeepsTheScoreAtItsEnd) {
    // x-1: the goal and a gem left behind (50 percent); x-2: the goal alone.
    const std::string rel = playtest::WriteStage(dir_, "x-1", Source("time = 300", Rows(
        "..G........*", "############", "############")));
    playtest::WriteStage(dir_, "x-2", Source("time = 200", Rows("....G", "######", "######")));
    ShellRun run;
    ASSERT_TRUE(playtest::StartPlay(run, dir_, rel));
    EXPECT_EQ(g_StageFileInfo.m_bSeries, 1);
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    EXPECT_EQ(Scene().m_nTime, 300);

    ClearAndGoOn(run);
    EXPECT_EQ(g_nClearPercent, 50);
    EXPECT_EQ(g_nNextScene, SCENE_PLAY);
    EXPECT_EQ(g_nStage, 2);
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    EXPECT_EQ(g_nScene, SCENE_PLAY);
    EXPECT_EQ(Scene().m_nTime, 200);

    // No x-3: the series ends with the sum of its clear percentages kept.
    ClearAndGoOn(run);
    EXPECT_EQ(g_nNextScene, SCENE_SELECT);
    EXPECT_EQ(g_nScore, 150);
    StageFileInfo info{};
    std::strcpy(info.m_szPlayBase, "user_data\\stg7\\x.");
    ASSERT_EQ(ReadStageBestScore(&info), 1);
    EXPECT_EQ(info.m_nPlayBest, 150);
    EXPECT_TRUE(dir_.Exists("user_data/stg7/x.erc"));
    RunToScene(run, SCENE_SELECT);
}

} // namespace
