// The built-in stages as shipped: the worlds and single stages the
// construction file counts exist with a replay each; every shipped replay
// clears its stage in replay mode; and each world played from the title
// with its stages' input runs as keys clears, opening the next world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "app/select_scene.h"
#include "host/text/cp932.h"
#include "play/play_scene.h"
#include "stage/small_files.h"
#include "stage/stage_source.h"
#include "tests/app/shell_fixture.h"
#include "tests/play/play_fixture.h"
#include "tests/play/replay_runner.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path GameDir() { return fs::path(APP_GAME_DIR); }
fs::path StageSourceDir() { return fs::path(GAME_SOURCE_DIR_PATH) / "assets" / "stages"; }

// The built-in stage names as on disk (UTF-8), without extension.
std::string WorldStage(int w, int s) { return "通常" + std::to_string(w) + "-" + std::to_string(s); }
std::string SingleStage(int n) { return "地獄" + std::to_string(n); }

// The construction file of the game folder (zero counts when unreadable).
ConstructionConfig Construction() {
    ConstructionConfig c;
    const std::string path = (GameDir() / "user_data" / "Construction.cnst7k").string();
    if (ReadConstruction(path.c_str(), &c) != 1) c.m_nWorlds = c.m_nSingles = 0;
    return c;
}

// Every built-in stage: the worlds' stages in order, then the singles.
std::vector<std::string> ShippedStages() {
    std::vector<std::string> names;
    const ConstructionConfig c = Construction();
    for (int w = 1; w <= c.m_nWorlds; ++w)
        for (int s = 1; fs::exists(GameDir() / "data" / (WorldStage(w, s) + ".stg7k421")); ++s)
            names.push_back(WorldStage(w, s));
    for (int n = 1; n <= c.m_nSingles; ++n) names.push_back(SingleStage(n));
    return names;
}

TEST(BuiltInStages, TheConstructionFileCountsWhatShipsAndEachStageHasItsReplay) {
    const ConstructionConfig c = Construction();
    EXPECT_EQ(c.m_nWorlds, 4);
    EXPECT_EQ(c.m_nSingles, 8);
    for (int w = 1; w <= c.m_nWorlds; ++w)
        for (int s = 1; s <= 4; ++s)
            EXPECT_TRUE(fs::exists(GameDir() / "data" / (WorldStage(w, s) + ".stg7k421"))) << WorldStage(w, s);
    for (const std::string& name : ShippedStages()) {
        SCOPED_TRACE(name);
        const std::string stage = ReadBytes(GameDir() / "data" / (name + ".stg7k421"));
        const std::string replay = ReadBytes(GameDir() / "user_data" / "rpl7" / (name + ".rpl7k421"));
        ASSERT_FALSE(stage.empty());
        // A replay is the stage file followed by its words.
        ASSERT_GT(replay.size(), stage.size() + 4);
        EXPECT_EQ(replay.compare(0, stage.size(), stage), 0) << "the replay holds another stage";
    }
}

// One shipped replay per test, played in replay mode to its clear.
class ShippedReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedReplay, ClearsItsStage) {
    const std::string& name = GetParam();
    replayrun::GameCopy dir(GameDir(), replayrun::Ini(0, 0));
    replayrun::Program run;
    std::string err;
    ASSERT_TRUE(run.OpenReplay(dir.Path() / "user_data" / "rpl7" / (name + ".rpl7k421"), err)) << name << ": " << err;
    const replayrun::Outcome o = run.RunToEnd(30000, [](int) {});
    EXPECT_EQ(o.end, replayrun::End::Clear) << name << ": " << o.text;
}

// Test names in ASCII: World2_3, Single5.
std::string ReplayTestName(const ::testing::TestParamInfo<std::string>& i) {
    const std::string& n = i.param;
    const std::string world = "通常", single = "地獄";
    if (n.compare(0, world.size(), world) == 0) {
        std::string rest = n.substr(world.size());
        for (char& c : rest)
            if (c == '-') c = '_';
        return "World" + rest;
    }
    if (n.compare(0, single.size(), single) == 0) return "Single" + n.substr(single.size());
    return "Stage" + std::to_string(i.index);
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ShippedReplay, ::testing::ValuesIn(ShippedStages()), ReplayTestName);

// The input run of a world stage's source, one word per drawn frame.
std::vector<uint32_t> FrameWords(int w, int s) {
    std::vector<StageSourceText> texts;
    for (const fs::path& p : {StageSourceDir() / ("world" + std::to_string(w) + ".pens"),
                              StageSourceDir() / ("world" + std::to_string(w) + "-" + std::to_string(s) + ".stage")})
        texts.push_back({p.filename().string(), ReadBytes(p)});
    StageModel model;
    std::string err;
    EXPECT_TRUE(CompileStageSources(texts, model, err)) << err;
    std::vector<uint32_t> frames;
    const size_t n = static_cast<size_t>(model.header.m_nSubSteps);
    for (size_t i = 0; i < model.words.size(); i += n) frames.push_back(static_cast<uint32_t>(model.words[i]));
    return frames;
}

// Holds the keys of one input word for host frame f.
void HoldWord(ShellRun& run, uint32_t word, uint64_t f) {
    static const int kDirKeys[4] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
    static const int kButtonKeys[4] = {'Z', 'X', 'C', 'V'};
    for (int i = 0; i < 4; ++i) {
        if (word & (1u << i)) run.Script().Hold(kDirKeys[i], f, f);
        if (word & (1u << (16 + i))) run.Script().Hold(kButtonKeys[i], f, f);
    }
}

PlayScene& Scene() { return *g_SceneManager.m_lpPlay; }

class BuiltInWorld : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2);
        // The record opens the worlds up to this one.
        g_GameRecord = GameRecord{};
        g_GameRecord.m_nWorldsOpen = GetParam();
        ASSERT_EQ(WriteGameRecord(&g_GameRecord), 1);
    }
    GameFolder dir_;
};

// Runs until the select scene takes input.
::testing::AssertionResult RunToSelect(ShellRun& run) {
    for (int i = 0; i < 300; ++i) {
        if (g_nScene == SCENE_SELECT && g_SceneManager.m_lpSelect && g_SceneManager.m_lpSelect->m_nPhase == 1)
            return run.RunFrames(1) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "ended";
        if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended";
    }
    return ::testing::AssertionFailure() << "the select scene did not come up";
}

TEST_P(BuiltInWorld, PlayedFromTheTitleWithItsInputRunsClearsAndOpensTheNext) {
    const int world = GetParam();
    ShellRun run;
    ASSERT_TRUE(run.Start());
    for (int i = 0; i < 120 && !(g_SceneManager.m_lpTitle && g_SceneManager.m_lpTitle->m_nPhase == 1); ++i)
        ASSERT_TRUE(run.RunFrames(1));
    ASSERT_EQ(g_SceneManager.m_lpTitle->m_nEntryMode[g_Cursor.nY], GAMEMODE_WORLD);
    ASSERT_TRUE(playtest::Press(run, 'Z'));
    ASSERT_TRUE(RunToSelect(run));
    ASSERT_EQ(g_SceneManager.m_lpSelect->ListCount(), world);
    for (int i = 1; i < world; ++i) ASSERT_TRUE(playtest::Press(run, VK_DOWN));
    ASSERT_EQ(g_Cursor.nY, world - 1);
    ASSERT_TRUE(playtest::Press(run, 'Z'));
    ASSERT_EQ(g_nWorld, world);

    for (int stage = 1;; ++stage) {
        const std::string name = WorldStage(world, stage);
        SCOPED_TRACE(name);
        const std::vector<uint32_t> words = FrameWords(world, stage);
        ASSERT_FALSE(words.empty());
        ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
        ASSERT_EQ(g_nStage, stage);
        ASSERT_EQ(Scene().m_nFrame, 0);
        // The host takes a frame's keys when the frame before it is
        // presented: the first frame of play gets its keys now.
        HoldWord(run, words[0], run.Frame() + 1);
        for (size_t k = 1; Scene().m_nState == PLAYSTATE_PLAY; ++k) {
            ASSERT_LE(k, words.size() + 1) << "not cleared when the run ended; the player is at ("
                                          << replayrun::StageX() << ", " << replayrun::StageY() << ")";
            if (k < words.size()) HoldWord(run, words[k], run.Frame() + 2);
            ASSERT_TRUE(run.RunFrames(1));
            ASSERT_FALSE(g_Player.m_bFinished) << "the player died on play frame " << Scene().m_nFrame;
        }
        ASSERT_EQ(Scene().m_nState, PLAYSTATE_TALLY) << "play frame " << Scene().m_nFrame;
        // Live play recorded the run the source gives, up to the sub-step
        // of the clear.
        const size_t n = static_cast<size_t>(g_StageHeader.m_nSubSteps);
        ASSERT_GT(g_ReplayNow.m_Words.size(), 0u);
        ASSERT_LE(g_ReplayNow.m_Words.size(), words.size() * n);
        for (size_t i = 0; i < g_ReplayNow.m_Words.size(); ++i)
            ASSERT_EQ(static_cast<uint32_t>(g_ReplayNow.m_Words[i]), words[i / n])
                << "word " << i;

        while (Scene().m_nCount < 200) ASSERT_TRUE(run.RunFrames(1));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(Scene().m_nState, PLAYSTATE_FADEOUT);
        if (g_nNextScene == SCENE_SELECT) {
            EXPECT_GE(stage, 4);
            break;
        }
        ASSERT_EQ(g_nNextScene, SCENE_PLAY);
    }
    ASSERT_TRUE(RunToSelect(run));

    GameRecord rec;
    ASSERT_EQ(ReadGameRecord(&rec), 1);
    EXPECT_EQ(rec.m_bWorldClear[world - 1], 1);
    const int open = world < 4 ? world + 1 : 4;
    EXPECT_EQ(rec.m_nWorldsOpen, open);
    EXPECT_EQ(g_SceneManager.m_lpSelect->ListCount(), open) << "the list shows the opened world";
}

INSTANTIATE_TEST_SUITE_P(Worlds, BuiltInWorld, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return "World" + std::to_string(i.param); });

} // namespace
