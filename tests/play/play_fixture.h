// Helpers of the play tests: a stage written as a source and compiled into
// the user stage folder of a game folder, and the way from the title
// through the construction menu's play entry into the play scene.
//
//   GameFolder dir;
//   dir.SetIni(0, 1, 0, 2);
//   const std::string rel = playtest::WriteStage(dir, "walk", "[pen P]\nchara = 1\n[map]\n...");
//   ShellRun run;
//   ASSERT_TRUE(playtest::StartPlay(run, dir, rel));
//   ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/select_scene.h"
#include "app/title_scene.h"
#include "host/text/cp932.h"
#include "play/play_scene.h"
#include "stage/stage_file.h"
#include "stage/stage_source.h"
#include "tests/app/shell_fixture.h"

namespace playtest {

// Compiles the source into user_data\stg7\NAME.stg7k421 of the folder and
// returns that path relative to it, in CP932 (empty, with a test failure,
// when the source does not compile). NAME is UTF-8.
inline std::string WriteStage(const GameFolder& dir, const std::string& name, const std::string& source) {
    std::filesystem::create_directories(dir.Path() / "user_data" / "stg7");
    const std::string rel = host::text::Utf8ToCp932("user_data\\stg7\\" + name + ".stg7k421");
    const std::string path = host::text::Utf8ToCp932((dir.Path() / "user_data" / "stg7" / (name + ".stg7k421")).string());
    std::string err;
    if (!WriteStageSourceFile(source, name + ".stage", path.c_str(), err)) {
        ADD_FAILURE() << err;
        return {};
    }
    return rel;
}

// Taps a key, runs the frame that takes it and one frame with it up again.
inline ::testing::AssertionResult Press(ShellRun& run, int vk) {
    const uint64_t f = run.Tap(vk);
    if (!run.RunTo(f) || !run.RunTo(f + 1)) return ::testing::AssertionFailure() << "the program ended";
    return ::testing::AssertionSuccess();
}

// Starts the program, chooses the construction entry of the title, answers
// the play entry's file dialog with the stage at cp932Rel (as WriteStage
// gives it) and runs until the play scene is the current scene.
inline ::testing::AssertionResult StartPlay(ShellRun& run, const GameFolder& dir, const std::string& cp932Rel) {
    std::string rel = host::text::Cp932ToUtf8(cp932Rel);
    for (char& c : rel)
        if (c == '\\') c = '/';
    run.Script().AnswerFile((dir.Path() / rel).string());

    if (!run.Start()) return ::testing::AssertionFailure() << "start-up ended the program";
    for (int i = 0; i < 120 && !(g_SceneManager.m_lpTitle && g_SceneManager.m_lpTitle->m_nPhase == 1); ++i)
        if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended on the title";
    TitleScene* title = g_SceneManager.m_lpTitle;
    if (!title || title->m_nPhase != 1) return ::testing::AssertionFailure() << "the title menu did not come up";
    int row = -1;
    for (int i = 0; i < title->m_nEntryCount; ++i)
        if (title->m_nEntryMode[i] == GAMEMODE_CONSTRUCTION) row = i;
    if (row < 0) return ::testing::AssertionFailure() << "the title has no construction entry";
    for (int i = 0; i < 10 && g_Cursor.nY != row; ++i)
        if (auto r = Press(run, VK_DOWN); !r) return r;
    if (g_Cursor.nY != row) return ::testing::AssertionFailure() << "the cursor did not reach the construction entry";
    if (auto r = Press(run, 'Z'); !r) return r;

    for (int i = 0; i < 120 && !(g_SceneManager.m_lpSelect && g_SceneManager.m_lpSelect->m_nPhase == 1); ++i)
        if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended on the way to the menu";
    if (!g_SceneManager.m_lpSelect || g_SceneManager.m_lpSelect->m_nPhase != 1)
        return ::testing::AssertionFailure() << "the construction menu did not come up";
    if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended on the menu";
    if (g_Cursor.nY != 0) return ::testing::AssertionFailure() << "the menu's cursor is not on the play entry";
    if (auto r = Press(run, 'Z'); !r) return r;

    for (int i = 0; i < 120 && !(g_nScene == SCENE_PLAY && g_SceneManager.m_lpPlay); ++i)
        if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended loading the stage";
    if (g_nScene != SCENE_PLAY || !g_SceneManager.m_lpPlay)
        return ::testing::AssertionFailure() << "the play scene did not start";
    return ::testing::AssertionSuccess();
}

// Runs until the play scene reaches the given state (PLAYSTATE_PLAY once the
// intro is over), for at most maxFrames frames.
inline ::testing::AssertionResult RunToPlayState(ShellRun& run, int state, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
        if (g_SceneManager.m_lpPlay && g_SceneManager.m_lpPlay->m_nState == state) return ::testing::AssertionSuccess();
        if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended";
    }
    return ::testing::AssertionFailure() << "the play scene did not reach state " << state;
}

// Saves the stage globals with the recorded input words as
// user_data\rpl7\NAME.rpl7k421 of the folder (NAME ASCII).
inline ::testing::AssertionResult SaveReplay(const GameFolder& dir, const std::string& name) {
    std::filesystem::create_directories(dir.Path() / "user_data" / "rpl7");
    const std::string rel = "user_data\\rpl7\\" + name + ".rpl7k421";
    if (SaveStageFile(&g_StageHeader, &g_StageCells, &g_PartsTable, &g_szBlockNames, &g_szCharaNames,
                      &g_szItemNames, &g_ReplayNow, rel.c_str()) != 1)
        return ::testing::AssertionFailure() << "the replay " << rel << " was not written";
    return ::testing::AssertionSuccess();
}

// Starts the program, answers the title's replay entry with the replay that
// SaveReplay wrote and runs until its play state (game mode 3).
inline ::testing::AssertionResult StartReplay(ShellRun& run, const GameFolder& dir, const std::string& name) {
    run.Script().AnswerFile((dir.Path() / "user_data" / "rpl7" / (name + ".rpl7k421")).string());
    if (!run.Start()) return ::testing::AssertionFailure() << "start-up ended the program";
    for (int i = 0; i < 120 && !(g_SceneManager.m_lpTitle && g_SceneManager.m_lpTitle->m_nPhase == 1); ++i)
        if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended on the title";
    TitleScene* title = g_SceneManager.m_lpTitle;
    if (!title || title->m_nPhase != 1) return ::testing::AssertionFailure() << "the title menu did not come up";
    for (int i = 0; i < 10 && title->m_nEntryMode[g_Cursor.nY] != GAMEMODE_REPLAY; ++i)
        if (auto r = Press(run, VK_DOWN); !r) return r;
    if (title->m_nEntryMode[g_Cursor.nY] != GAMEMODE_REPLAY)
        return ::testing::AssertionFailure() << "the cursor did not reach the replay entry";
    if (auto r = Press(run, 'Z'); !r) return r;
    for (int i = 0; i < 120 && !(g_nScene == SCENE_PLAY && g_SceneManager.m_lpPlay); ++i)
        if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended loading the replay";
    if (g_nScene != SCENE_PLAY || !g_SceneManager.m_lpPlay)
        return ::testing::AssertionFailure() << "the play scene did not start";
    if (g_nGameMode != GAMEMODE_REPLAY) return ::testing::AssertionFailure() << "not in replay mode";
    return RunToPlayState(run, PLAYSTATE_PLAY);
}

} // namespace playtest
