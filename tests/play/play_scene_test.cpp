// The play scene in the real program loop on the headless host: a small
// stage of the user's is played in game mode 2, entered from the title
// through the construction menu's play entry, and its states are followed
// frame by frame: fade-in, intro and play, the pause menu, the time limit,
// lives and game over, a message window, a clear, and what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell_services.h"
#include "app/select_scene.h"
#include "app/title_scene.h"
#include "host/text/cp932.h"
#include "play/play_scene.h"
#include "stage/model.h"
#include "stage/stage_file.h"
#include "tests/app/shell_fixture.h"

namespace {

std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }
int Heard(int n) { return static_cast<int>(std::count(g_sounds.begin(), g_sounds.end(), n)); }

PlayScene& Scene() { return *g_SceneManager.m_lpPlay; }

// The stage as a test shapes it: the new stage (player start at column 1
// of the second row from the bottom, a floor and side walls) and the pens
// of the default palette to take definitions from.
using StageEdit = std::function<void(StageHeader&, std::vector<StageCell>&, const std::vector<StageCell>&)>;

StageCell& CellAt(const StageHeader& h, std::vector<StageCell>& map, int x, int y) {
    return map.at(static_cast<size_t>(x) + (static_cast<size_t>(y) << h.m_nWidthShift));
}

// The start cell of a new stage.
StageCell& StartCell(const StageHeader& h, std::vector<StageCell>& map) { return CellAt(h, map, 1, h.m_nHeight - 2); }

// An item of the default palette placed on the player start, so that the
// player touches it in the first sub-step of play.
void PutItemOnStart(const StageHeader& h, std::vector<StageCell>& map, const ItemDef& item) {
    StartCell(h, map).m_Item = item;
}

// Counts the pixels of a picture region that are not the colour key, and
// how many of them the screen shows at (x, y) (mirrored: the region read
// right to left, as the characters' mirrored sheets hold them).
struct Match {
    int opaque = 0, shown = 0;
    bool All() const { return opaque > 0 && shown == opaque; }
};
Match MatchOpaque(const std::vector<uint32_t>& screen, int x, int y, int w, int h, const host::video::Bitmap& pic,
                  int px, int py, bool mirrored = false) {
    static const uint32_t key = LoadPicture("bmp/Palette.bmp").ColorAt(0, 0) & 0xFFFFFF;
    Match m;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const uint32_t c = pic.ColorAt(px + (mirrored ? w - 1 - i : i), py + j) & 0xFFFFFF;
            if (c == key) continue;
            ++m.opaque;
            if ((screen.at(static_cast<size_t>(y + j) * 640 + x + i) & 0xFFFFFF) == c) ++m.shown;
        }
    return m;
}

// "user_data\Construction.cnst7k" with every entry and these lives for mode 2.
std::vector<int32_t> Construction(int lives) {
    std::vector<int32_t> c = {0, 1, 1, 1, 4, 8, 3, 3, lives, 0, 0, 0, 0, 60};
    c.resize(25, 0);
    return c;
}

class PlaySceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2); // DirectDraw in a window, 32 bits
        dir_.WriteInts("user_data/Construction.cnst7k", Construction(3));
        g_sounds.clear();
        SetSoundObserver(RecordSound);
    }
    void TearDown() override { SetSoundObserver(nullptr); }

    // Writes user_data/stg7/NAME as the new stage changed by edit; returns its full path.
    std::string WriteStage(const std::string& name, const StageEdit& edit = {}) {
        MakeDefaultPalette(&g_PartsTable, &g_szBlockNames, &g_szCharaNames, &g_szItemNames);
        StageHeader header{};
        std::vector<StageCell> map, undo, pens;
        NameTable b{}, c{}, i{};
        NewStage(&header, &map, &undo);
        MakeDefaultPalette(&pens, &b, &c, &i);
        if (edit) edit(header, map, pens);
        std::filesystem::create_directories(dir_.Path() / "user_data" / "stg7");
        const std::string rel = "user_data\\stg7\\" + name;
        EXPECT_EQ(SaveStageFile(&header, &map, &pens, &b, &c, &i, nullptr, rel.c_str()), 1);
        return (dir_.Path() / "user_data" / "stg7" / name).string();
    }

    // Taps a key and runs the frame that takes it and one more.
    static void Press(ShellRun& run, int vk) {
        const uint64_t f = run.Tap(vk);
        ASSERT_TRUE(run.RunTo(f));
        ASSERT_TRUE(run.RunTo(f + 1));
    }
    // Title, construction menu, its play entry with the scripted file: runs
    // until the select scene hands over; the next frame is the play scene's first.
    static void EnterPlay(ShellRun& run) {
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.RunTo(20));
        ASSERT_NE(g_SceneManager.m_lpTitle, nullptr);
        while (g_Cursor.nY != GAMEMODE_CONSTRUCTION) Press(run, VK_DOWN);
        Press(run, 'Z');
        for (int i = 0; i < 60 && !(g_SceneManager.m_lpSelect && g_SceneManager.m_lpSelect->m_nPhase == 1); ++i)
            ASSERT_TRUE(run.RunFrames(1));
        ASSERT_TRUE(run.RunFrames(1));
        ASSERT_EQ(g_Cursor.nY, 0); // the play entry
        Press(run, 'Z');
        for (int i = 0; i < 60 && g_nScene != SCENE_PLAY; ++i) ASSERT_TRUE(run.RunFrames(1));
        ASSERT_EQ(g_nScene, SCENE_PLAY);
    }
    // Runs frames until the play scene is in the state (at most limit frames).
    static void RunToState(ShellRun& run, int state, int limit = 400) {
        for (int i = 0; i < limit && !(g_SceneManager.m_lpPlay && Scene().m_nState == state); ++i)
            ASSERT_TRUE(run.RunFrames(1));
        ASSERT_NE(g_SceneManager.m_lpPlay, nullptr);
        ASSERT_EQ(Scene().m_nState, state);
    }
    // Enters play and runs to the first frame of state 2.
    void StartPlaying(ShellRun& run) {
        EnterPlay(run);
        RunToState(run, PLAYSTATE_PLAY, 200);
    }

    GameFolder dir_;
};

// --- states ------------------------------------------------------------------------

TEST_F(PlaySceneTest, FadeInThenIntroOfEightyFramesThenPlay) {
    host::headless::Script s;
    s.AnswerFile(WriteStage("plain.stg7k421"));
    ShellRun run(s);
    EnterPlay(run);

    // The state after each frame, as runs of equal states.
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(run.RunFrames(1));
        const int st = Scene().m_nState;
        if (runs.empty() || runs.back().first != st)
            runs.push_back({st, 1});
        else
            ++runs.back().second;
        if (st == PLAYSTATE_INTRO && Scene().m_nCount == 40) {
            // The intro label of mode 2: the stage picture and its number.
            const auto sp = LoadPicture("bmp/FontSP.bmp");
            EXPECT_TRUE(MatchOpaque(run.Picture(), 210, 224, 128, 32, sp, 192, 128).All());
            EXPECT_TRUE(MatchOpaque(run.Picture(), 402, 224, 32, 32, sp, 192 + 32 * g_nStage, 288).All());
        }
    }
    ASSERT_GE(runs.size(), 3u);
    // The first frame set up and began the fade; its 16th step ends it.
    EXPECT_EQ(runs[0], std::make_pair(int(PLAYSTATE_FADEIN), 15));
    EXPECT_EQ(runs[1], std::make_pair(int(PLAYSTATE_INTRO), 80));
    EXPECT_EQ(runs[2].first, PLAYSTATE_PLAY);
    EXPECT_EQ(runs.size(), 3u);
    // The intro's last frame enters play; play steps from the next one on.
    EXPECT_EQ(Scene().m_nFrame, runs[2].second - 1);
    EXPECT_EQ(g_nLives, 2); // the first of three lives entered play
    EXPECT_EQ(Heard(SOUND_SCREAM), 0);
}

TEST_F(PlaySceneTest, PlayFrameDrawsStatusBarAndPlayer) {
    host::headless::Script s;
    s.AnswerFile(WriteStage("plain.stg7k421"));
    ShellRun run(s);
    StartPlaying(run);
    ASSERT_TRUE(run.RunFrames(60)); // past the start label
    ASSERT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
    const auto& screen = run.Picture();

    const auto acc = LoadPicture("bmp/Accessory.bmp");
    EXPECT_TRUE(MatchOpaque(screen, 296, 3, 16, 16, acc, 112, 32).All()) << "collectable icon";
    EXPECT_TRUE(MatchOpaque(screen, 586, 3, 16, 16, acc, 96, 0).All()) << "lives icon";
    EXPECT_TRUE(MatchOpaque(screen, 554, 3, 16, 16, acc, 16 * g_Player.m_Def.m_nFlight, 32).All()) << "move icon";

    // The player stands (value 0 of its strip) where its screen rectangle says.
    const SpriteInfo& sp = g_Player.m_Sprite;
    ASSERT_EQ(sp.nDrawW, 32);
    ASSERT_GE(sp.nScrT, 24);
    ASSERT_LE(sp.nScrT + 32, 480);
    const auto sheet = LoadPicture("bmp/Character1.bmp");
    const int sx = g_Player.m_Def.m_nLife == 255 ? 128 : 0;
    const int sy = (sp.nImage % 13) * 32;
    const Match plain = MatchOpaque(screen, sp.nScrL, sp.nScrT, 32, 32, sheet, sx, sy);
    const Match mirrored = MatchOpaque(screen, sp.nScrL, sp.nScrT, 32, 32, sheet, sx, sy, true);
    EXPECT_TRUE(plain.All() || mirrored.All()) << plain.shown << "/" << plain.opaque << " " << mirrored.shown << "/"
                                               << mirrored.opaque;

    // The start label shows in the first 50 frames of play only.
    EXPECT_EQ(Scene().m_nCount, 50);
    EXPECT_FALSE(MatchOpaque(screen, 288, 224, 64, 32, LoadPicture("bmp/FontSP.bmp"), 192, 160).All());
}

// --- pause menu ----------------------------------------------------------------------

TEST_F(PlaySceneTest, PauseMenuContinuesRetriesAndGoesBack) {
    host::headless::Script s;
    s.AnswerFile(WriteStage("plain.stg7k421"));
    ShellRun run(s);
    StartPlaying(run);
    ASSERT_TRUE(run.RunFrames(10));
    const auto acc = LoadPicture("bmp/Accessory.bmp");

    auto pause = [&]() {
        g_sounds.clear();
        Press(run, VK_SPACE);
        ASSERT_EQ(Scene().m_nState, PLAYSTATE_PAUSE);
        EXPECT_EQ(Scene().m_nSavedState, PLAYSTATE_PLAY);
        EXPECT_EQ(Heard(SOUND_DECIDE), 1);
        // The cursor starts on continue, the third of three rows.
        EXPECT_EQ(g_Cursor.nY, 2);
        EXPECT_TRUE(MatchOpaque(run.Picture(), 240, 216 + 32, 16, 16, acc, 112, 0).All());
    };

    // Continue: back to play, the buttons held until released.
    pause();
    const int frame = Scene().m_nFrame;
    Press(run, 'Z');
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
    EXPECT_GE(Scene().m_nFrame, frame); // play resumes where it stopped

    // Button 2 returns as well.
    pause();
    Press(run, 'X');
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
    EXPECT_EQ(Heard(SOUND_CANCEL), 1);

    // Retry: the lives and score of the set-up, the stage again from its intro.
    pause();
    g_nLives = 7;
    Press(run, VK_UP);
    EXPECT_EQ(g_Cursor.nY, 1);
    Press(run, 'Z');
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_INTRO);
    EXPECT_EQ(g_nLives, 2);
    EXPECT_LE(Scene().m_nCount, 1);
    RunToState(run, PLAYSTATE_PLAY, 100);
    EXPECT_EQ(Scene().m_nFrame, 0);

    // The rows wrap: up from the first row is the last; back leads to the title.
    pause();
    Press(run, VK_UP);
    Press(run, VK_UP);
    EXPECT_EQ(g_Cursor.nY, 0);
    Press(run, VK_UP);
    EXPECT_EQ(g_Cursor.nY, 2);
    Press(run, VK_DOWN);
    EXPECT_EQ(g_Cursor.nY, 0);
    Press(run, 'Z');
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_FADEOUT);
    EXPECT_EQ(g_nNextScene, SCENE_TITLE);
    for (int i = 0; i < 30 && g_nScene != SCENE_TITLE; ++i) ASSERT_TRUE(run.RunFrames(1));
    EXPECT_EQ(g_nScene, SCENE_TITLE);
    EXPECT_EQ(g_nPrevScene, SCENE_PLAY);
}

TEST_F(PlaySceneTest, SpaceHeldReopensThePauseMenuAfterContinue) {
    host::headless::Script s;
    s.AnswerFile(WriteStage("plain.stg7k421"));
    ShellRun run(s);
    StartPlaying(run);
    const uint64_t f = run.NextFreeFrame();
    run.Script().Hold(VK_SPACE, f, f + 3);
    run.Script().Hold('Z', f + 1, f + 1);
    ASSERT_TRUE(run.RunTo(f));
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_PAUSE);
    ASSERT_TRUE(run.RunTo(f + 1)); // continue
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
    ASSERT_TRUE(run.RunTo(f + 2)); // the key is read as a level
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_PAUSE);
}

// --- time, lives, game over -------------------------------------------------------------

TEST_F(PlaySceneTest, TimeLimitKillsOnItsLastSecond) {
    host::headless::Script s;
    s.AnswerFile(WriteStage("time3.stg7k421", [](StageHeader& h, auto&, const auto&) { h.m_nTime = 3; }));
    ShellRun run(s);
    StartPlaying(run);
    EXPECT_EQ(Scene().m_nTime, 3);
    std::vector<int> countsAt;
    while (!g_Player.m_bFinished && Scene().m_nFrame < 400) {
        const size_t before = g_sounds.size();
        ASSERT_TRUE(run.RunFrames(1));
        for (size_t i = before; i < g_sounds.size(); ++i)
            if (g_sounds[i] == SOUND_COUNT) countsAt.push_back(Scene().m_nFrame);
        if (Scene().m_nFrame == 59) {
            EXPECT_EQ(Scene().m_nTime, 3);
        }
        if (Scene().m_nFrame == 60) {
            EXPECT_EQ(Scene().m_nTime, 2);
        }
    }
    EXPECT_EQ(Scene().m_nFrame, 180);
    EXPECT_EQ(Scene().m_nTime, 0);
    EXPECT_EQ(Heard(SOUND_SCREAM), 1);
    // The count sound on the frames the time ticked to 2 and to 1.
    EXPECT_EQ(countsAt, (std::vector<int>{60, 120}));

    // The death animation runs; no second scream while time stays out.
    ASSERT_TRUE(run.RunFrames(60));
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
    EXPECT_EQ(Heard(SOUND_SCREAM), 1);
}

TEST_F(PlaySceneTest, DeathsRestartWhileLivesLastThenGameOverLeadsToTheTitle) {
    dir_.WriteInts("user_data/Construction.cnst7k", Construction(2));
    host::headless::Script s;
    s.AnswerFile(WriteStage("time1.stg7k421", [](StageHeader& h, auto&, const auto&) { h.m_nTime = 1; }));
    ShellRun run(s);
    StartPlaying(run);
    EXPECT_EQ(g_nLives, 1);

    // First death: the stage again from its intro, one life used.
    RunToState(run, PLAYSTATE_INTRO, 400);
    EXPECT_EQ(Heard(SOUND_SCREAM), 1);
    EXPECT_EQ(g_nLives, 0);
    EXPECT_EQ(g_Player.m_bFinished, 0);
    EXPECT_EQ(Scene().m_nTime, 1);
    EXPECT_LE(Scene().m_nCount, 1);

    // Second death with no life left: game over, which waits for button 1.
    RunToState(run, PLAYSTATE_GAMEOVER, 400);
    EXPECT_EQ(Heard(SOUND_SCREAM), 2);
    ASSERT_TRUE(run.RunFrames(30));
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_GAMEOVER);
    EXPECT_TRUE(MatchOpaque(run.Picture(), 248, 224, 144, 32, LoadPicture("bmp/FontSP.bmp"), 192, 256).All());

    Press(run, 'Z');
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_FADEOUT);
    EXPECT_EQ(g_nNextScene, SCENE_TITLE);
    for (int i = 0; i < 30 && g_nScene != SCENE_TITLE; ++i) ASSERT_TRUE(run.RunFrames(1));
    EXPECT_EQ(g_nScene, SCENE_TITLE);
    EXPECT_EQ(g_nFrameRate, 60);
    ASSERT_TRUE(run.RunFrames(2));
    EXPECT_EQ(g_SceneManager.m_lpPlay, nullptr);
    ASSERT_NE(g_SceneManager.m_lpTitle, nullptr);
}

// --- messages and clear -------------------------------------------------------------------

struct MessageCase {
    const char* name;
    const char* text; // null: a pausing item without a text
};

class PlayMessage : public PlaySceneTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(PlayMessage, PausingItemWaitsForButtonOne) {
    const char* text = GetParam().text;
    host::headless::Script s;
    s.AnswerFile(WriteStage("message.stg7k421", [&](StageHeader& h, auto& map, const auto& pens) {
        ItemDef item = pens.at(2).m_Item;
        item.m_bPause = 1;
        if (text) SetItemText(item, text, static_cast<int>(std::strlen(text)) + 1);
        PutItemOnStart(h, map, item);
    }));
    ShellRun run(s);
    EnterPlay(run);
    RunToState(run, PLAYSTATE_MESSAGE, 200);
    EXPECT_EQ(Scene().m_Messages.size(), text ? 1u : 0u);
    EXPECT_TRUE(g_Items.empty()); // taken once
    const int frame = Scene().m_nFrame;

    ASSERT_TRUE(run.RunFrames(40));
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_MESSAGE);
    EXPECT_EQ(Scene().m_nFrame, frame); // play stands still
    if (text) {
        // The window sits in the middle of the screen with the text's size.
        const MessageRecord& m = Scene().m_Messages.front();
        EXPECT_STREQ(m.text, text);
        EXPECT_GE(m.width, 1);
        EXPECT_EQ(m.height, 17); // one line of 16 pixels, plus 1
    }

    g_sounds.clear();
    Press(run, 'Z');
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
    EXPECT_TRUE(Scene().m_Messages.empty());
    EXPECT_EQ(Heard(SOUND_DECIDE), 1);
    EXPECT_GT(Scene().m_nFrame, frame);
}

INSTANTIATE_TEST_SUITE_P(Texts, PlayMessage,
                         ::testing::Values(MessageCase{"WithText", "Hello"}, MessageCase{"WithoutText", nullptr}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlaySceneTest, ClearTalliesThePercentageAndLeavesAfterTheClearScreen) {
    host::headless::Script s;
    s.AnswerFile(WriteStage("goal.stg7k421", [](StageHeader& h, auto& map, const auto& pens) {
        ItemDef item = pens.at(3).m_Item;
        item.m_nScore = 1;
        item.m_nStageClear = 0;
        PutItemOnStart(h, map, item);
    }));
    ShellRun run(s);
    StartPlaying(run);
    EXPECT_EQ(Scene().m_nCollectTotal, 1);
    ASSERT_TRUE(run.RunFrames(1)); // the first sub-step takes the item
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_TALLY);
    EXPECT_EQ(Scene().m_nCollected, 1);
    // The tally's frame: 100 percent, one life for the hundred.
    ASSERT_TRUE(run.RunFrames(1));
    ASSERT_EQ(Scene().m_nState, PLAYSTATE_CLEAR);
    EXPECT_EQ(g_nClearPercent, 100);
    EXPECT_EQ(g_nScore, 100);
    EXPECT_EQ(g_nLives, 3);
    ASSERT_TRUE(run.RunFrames(1)); // the clear screen counts from its first frame
    EXPECT_EQ(Scene().m_nCount, 1);

    // Button 1 acts only from the 200th frame on.
    Press(run, 'Z');
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_CLEAR);
    while (Scene().m_nCount < 200) ASSERT_TRUE(run.RunFrames(1));
    ASSERT_TRUE(run.RunFrames(1));
    EXPECT_TRUE(MatchOpaque(run.Picture(), 256, 224, 128, 32, LoadPicture("bmp/FontSP.bmp"), 192, 192).All());
    Press(run, 'Z');
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_FADEOUT);
    EXPECT_EQ(g_nNextScene, SCENE_SELECT); // a single file, no series
}

} // namespace
