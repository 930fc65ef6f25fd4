// The title and stage-select scenes in the real program loop: menu entries,
// cursor rules, the fade of a hand-over frame by frame, the lists, paging,
// the construction menu and its loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "edit/edit_scene.h"
#include "play/play_scene.h"
#include "app/select_scene.h"
#include "app/title_scene.h"
#include "host/text/cp932.h"
#include "stage/loader_thread.h"
#include "stage/model.h"
#include "stage/small_files.h"
#include "stage/stage_file.h"
#include "tests/app/shell_fixture.h"

namespace {

std::vector<int> g_played;
void RecordSound(int n) { g_played.push_back(n); }

bool Played(int n) { return std::find(g_played.begin(), g_played.end(), n) != g_played.end(); }

// The construction file: music, entries, counts, lives, unlocks, frame rate.
std::vector<int32_t> Construction(int e0, int e1, int e2, int worlds = 4, int singles = 8) {
    std::vector<int32_t> c = {0, e0, e1, e2, worlds, singles, 3, 4, 5, 0, 0, 0, 0, 60};
    c.resize(25, 0);
    return c;
}

// The record file, through the record's own writer (the current folder is the game folder).
void WriteRecord(const GameRecord& rec) { ASSERT_EQ(WriteGameRecord(&rec), 1); }

// A built-in stage of its own: a new stage with the default palette (its
// player start and walls come from the default pens, so the stage plays).
void WriteStage(const char* cp932Path) {
    MakeDefaultPalette(&g_PartsTable, &g_szBlockNames, &g_szCharaNames, &g_szItemNames);
    StageHeader header{};
    std::vector<StageCell> map, undo, pens;
    NameTable b{}, c{}, i{};
    NewStage(&header, &map, &undo);
    MakeDefaultPalette(&pens, &b, &c, &i);
    ASSERT_EQ(SaveStageFile(&header, &map, &pens, &b, &c, &i, nullptr, cp932Path), 1);
}

// The play scene took the hand-over: its set-up ran on its first frame (it
// fades in now), and as a new game its first life entered play.
void ExpectNewGameStarted(int32_t fromScene, int32_t mode) {
    ASSERT_NE(g_SceneManager.m_lpPlay, nullptr);
    EXPECT_EQ(g_SceneManager.m_lpPlay->m_nState, PLAYSTATE_FADEIN);
    EXPECT_EQ(g_nPrevScene, fromScene);
    EXPECT_EQ(g_nGameMode, mode);
    EXPECT_EQ(g_nLives, g_nStartLives - 1);
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2); // DirectDraw in a window, 32 bits
        std::filesystem::create_directories(dir_.Path() / "data");
        for (int w = 1; w <= 4; ++w)
            WriteStage(host::text::Utf8ToCp932("data\\通常" + std::to_string(w) + "-1.stg7k421").c_str());
        WriteStage(host::text::Utf8ToCp932("data\\地獄1.stg7k421").c_str());
        g_played.clear();
        SetSoundObserver(RecordSound);
    }
    void TearDown() override { SetSoundObserver(nullptr); }

    // Starts and waits for the title's menu.
    void StartToTitle(ShellRun& run) {
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.RunTo(20));
        ASSERT_NE(g_SceneManager.m_lpTitle, nullptr);
        ASSERT_EQ(g_SceneManager.m_lpTitle->m_nPhase, 1);
    }
    // Taps a key and runs the frame that takes it.
    void Press(ShellRun& run, int vk) {
        const uint64_t f = run.Tap(vk);
        ASSERT_TRUE(run.RunTo(f));
        ASSERT_TRUE(run.RunTo(f + 1)); // a frame with the key up again
    }
    // From the title's menu to the select scene's main phase.
    void ChooseMode(ShellRun& run, int row) {
        while (g_Cursor.nY != row) Press(run, VK_DOWN);
        Press(run, 'Z');
        for (int i = 0; i < 60 && !(g_SceneManager.m_lpSelect && g_SceneManager.m_lpSelect->m_nPhase == 1); ++i)
            ASSERT_TRUE(run.RunFrames(1));
        ASSERT_NE(g_SceneManager.m_lpSelect, nullptr);
        ASSERT_EQ(g_SceneManager.m_lpSelect->m_nPhase, 1);
        ASSERT_TRUE(run.RunFrames(1));
    }
    // Runs until the scene number is n (a fade is 16 frames).
    void WaitScene(ShellRun& run, int n) {
        for (int i = 0; i < 60 && g_nScene != n; ++i) ASSERT_TRUE(run.RunFrames(1));
        ASSERT_EQ(g_nScene, n);
        ASSERT_TRUE(run.RunFrames(2));
    }

    GameFolder dir_;
};

// --- title -------------------------------------------------------------------------

struct EntryCase {
    int e0, e1, e2;
    std::vector<int> modes;
};

class TitleEntries : public SceneTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(TitleEntries, EntriesFollowTheConstructionFlags) {
    const auto& c = GetParam();
    dir_.WriteInts("user_data/Construction.cnst7k", Construction(c.e0, c.e1, c.e2));
    ShellRun run;
    StartToTitle(run);
    TitleScene* t = g_SceneManager.m_lpTitle;
    ASSERT_EQ(t->m_nEntryCount, static_cast<int>(c.modes.size()));
    for (size_t i = 0; i < c.modes.size(); ++i) EXPECT_EQ(t->m_nEntryMode[i], c.modes[i]) << i;

    // The rows of the entries carry labels; the rows below show the title picture.
    const auto title = LoadPicture("bmp/Title.bmp");
    for (int r = 0; r < 5; ++r) {
        const bool label = r < t->m_nEntryCount;
        EXPECT_EQ(!RegionShowsPicture(run.Picture(), 240, 320 + 32 * r, 160, 32, title, 240, 320 + 32 * r), label)
            << "row " << r;
    }
    // The cursor stands on row 0 at (208, 320).
    EXPECT_EQ(g_Cursor.nY, 0);
    EXPECT_EQ(g_Cursor.nPosX, 208);
    EXPECT_EQ(g_Cursor.nPosY, 320);
}

INSTANTIATE_TEST_SUITE_P(AllFlags, TitleEntries,
                         ::testing::Values(EntryCase{1, 1, 1, {0, 1, 2, 3, 4}}, EntryCase{0, 1, 1, {1, 2, 3, 4}},
                                           EntryCase{1, 0, 1, {0, 2, 3, 4}}, EntryCase{1, 1, 0, {0, 1, 3, 4}},
                                           EntryCase{0, 0, 1, {2, 3, 4}}, EntryCase{0, 1, 0, {1, 3, 4}},
                                           EntryCase{1, 0, 0, {0, 3, 4}}, EntryCase{0, 0, 0, {3, 4}}),
                         [](const auto& i) {
                             return "Flags" + std::to_string(i.param.e0) + std::to_string(i.param.e1) +
                                    std::to_string(i.param.e2);
                         });

struct CursorStart {
    int lastMode;
    int row;
};

class TitleCursorStart : public SceneTest, public ::testing::WithParamInterface<CursorStart> {};

TEST_P(TitleCursorStart, CursorStartsOnTheLastMode) {
    // Only the construction entry: replay and quit below it.
    dir_.WriteInts("user_data/Construction.cnst7k", Construction(0, 0, 1));
    ShellRun run;
    g_nGameMode = GetParam().lastMode;
    StartToTitle(run);
    EXPECT_EQ(g_Cursor.nY, GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Modes, TitleCursorStart,
                         ::testing::Values(CursorStart{2, 0}, CursorStart{0, 0}, CursorStart{1, 1}, CursorStart{3, 1}),
                         [](const auto& i) { return "LastMode" + std::to_string(i.param.lastMode); });

TEST_F(SceneTest, TitleMenuWrapsIgnoresButtonWithDirectionAndQuits) {
    ShellRun run;
    StartToTitle(run);
    Press(run, VK_UP);
    EXPECT_EQ(g_Cursor.nY, 4); // up from the first entry: quit
    Press(run, VK_DOWN);
    EXPECT_EQ(g_Cursor.nY, 0);

    // Button 1 on a frame whose direction passes the repeat filter does nothing.
    const uint64_t f = run.NextFreeFrame();
    run.Script().Hold(VK_DOWN, f, f + 2);
    run.Script().Hold('Z', f, f);
    ASSERT_TRUE(run.RunTo(f + 3));
    EXPECT_EQ(g_SceneManager.m_lpTitle->m_nPhase, 1);
    EXPECT_EQ(g_Cursor.nY, 1);
    EXPECT_FALSE(Played(SOUND_DECIDE));

    while (g_Cursor.nY != 4) Press(run, VK_DOWN);
    const uint64_t q = run.Tap('Z');
    EXPECT_FALSE(run.RunTo(q + 2)); // the quit entry closes the window
    EXPECT_TRUE(Played(SOUND_DECIDE));
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST_F(SceneTest, HandOverFadesOutAndInFrameByFrame) {
    ShellRun run;
    ASSERT_TRUE(run.Start());
    // A bright pixel of the title picture, away from the menu and the logo.
    const auto title = LoadPicture("bmp/Title.bmp");
    int px = 0, py = 100;
    unsigned best = 0;
    for (int y = 100; y < 300; ++y)
        for (int x = 0; x < 200; ++x) {
            uint32_t v = title.ColorAt(x, y);
            unsigned sum = (v >> 16 & 255) + (v >> 8 & 255) + (v & 255);
            if (sum > best) best = sum, px = x, py = y;
        }
    ASSERT_GT(best, 100u);
    const uint32_t full = title.ColorAt(px, py);
    auto expected = [&](double angle) {
        const int f = static_cast<int>(256 * std::sin(angle * M_PI / 180.0));
        uint32_t out = 0;
        for (int sh = 0; sh <= 16; sh += 8) out |= ((((full >> sh) & 255) * f) >> 8) << sh;
        return out;
    };

    // Fade-in: frame n is drawn at 6 (n - 1) degrees; the 16th completes it.
    for (int n = 1; n <= 16; ++n) {
        ASSERT_TRUE(run.RunTo(n));
        EXPECT_EQ(run.Pixel(px, py), expected(6.0 * (n - 1))) << "fade-in frame " << n;
        EXPECT_EQ(g_SceneManager.m_lpTitle->m_nPhase, n < 16 ? 0 : 1) << n;
    }
    ASSERT_TRUE(run.RunTo(18));
    ASSERT_EQ(run.Tap('Z'), 20u); // frame 20 decides: worlds
    ASSERT_TRUE(run.RunTo(20));
    EXPECT_EQ(g_SceneManager.m_lpTitle->m_nPhase, 2);
    EXPECT_EQ(g_nNextScene, SCENE_SELECT);
    EXPECT_EQ(run.Pixel(px, py), full); // nothing drawn on the frame of the decision

    // Fade-out: 15 steps at 90, 84 ... 6 degrees, the 16th at 0 completes it
    // and clears the picture with palette number 16.
    for (int n = 1; n <= 16; ++n) {
        ASSERT_TRUE(run.RunTo(20 + n));
        if (n < 16) {
            EXPECT_EQ(run.Pixel(px, py), expected(90.0 - 6 * (n - 1))) << "fade-out step " << n;
            EXPECT_EQ(g_nScene, SCENE_TITLE);
        }
    }
    EXPECT_EQ(g_nScene, SCENE_SELECT);
    EXPECT_EQ(g_nPrevScene, SCENE_TITLE);
    EXPECT_EQ(g_nGameMode, GAMEMODE_WORLD);
    const uint32_t clear = run.Pixel(320, 240);
    EXPECT_EQ(run.Pixel(px, py), clear);
    ASSERT_TRUE(run.RunTo(37));
    EXPECT_EQ(g_SceneManager.m_lpTitle, nullptr);
    ASSERT_NE(g_SceneManager.m_lpSelect, nullptr);
    EXPECT_EQ(g_SceneManager.m_lpSelect->m_nPhase, 0);
    ASSERT_TRUE(run.RunTo(52));
    EXPECT_EQ(g_SceneManager.m_lpSelect->m_nPhase, 1); // 16 fade-in frames, 37 to 52
}

TEST_F(SceneTest, TitleSetUpFailureClosesTheWindow) {
    dir_.Remove("bmp/Title.bmp");
    ShellRun run;
    ASSERT_TRUE(run.Start());
    EXPECT_FALSE(run.RunTo(5));
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_GE(run.Frame(), 1u); // the frame of the failure is still presented
}

// --- select ---------------------------------------------------------------------------

TEST_F(SceneTest, WorldListShowsBestAndClearedAndPages) {
    GameRecord rec;
    for (int i = 0; i < 100; ++i) rec.m_nWorldBest[i] = 10 * (i + 1);
    rec.m_nWorldsOpen = 12;
    rec.m_nSinglesOpen = 3;
    rec.m_bWorldClear[0] = rec.m_bWorldClear[2] = rec.m_bWorldClear[10] = 1; // worlds 1, 3 and 11 cleared
    WriteRecord(rec);
    dir_.WriteInts("user_data/Construction.cnst7k", Construction(1, 1, 1, 20, 8));
    ShellRun run;
    StartToTitle(run);
    ChooseMode(run, 0);
    SelectScene* s = g_SceneManager.m_lpSelect;
    EXPECT_EQ(s->m_nListTop, 0);
    EXPECT_EQ(g_Cursor.nY, 0);
    EXPECT_EQ(g_Cursor.nPosX, 32);
    EXPECT_EQ(g_Cursor.nPosY, 128);

    // Ten rows; the cleared mark only on cleared worlds; nothing below row 10.
    const auto win = LoadPicture("bmp/Window.bmp");
    // (The window's frame runs along the last screen row.)
    auto cellEmpty = [&](int x, int y) {
        return RegionShowsPicture(run.Picture(), x, y, 32, std::min(32, 479 - y), win, x - 1, y - 1);
    };
    for (int i = 0; i < 10; ++i) {
        const int y = 128 + 32 * i;
        EXPECT_FALSE(cellEmpty(64, y)) << "name of row " << i;
        EXPECT_EQ(!cellEmpty(544, y), i == 0 || i == 2) << "mark of row " << i;
    }
    EXPECT_TRUE(cellEmpty(64, 448));
    // "%3d P": 10 is printed in the second and third columns, 100 from the first.
    EXPECT_TRUE(cellEmpty(352, 128));
    EXPECT_FALSE(cellEmpty(384, 128));
    EXPECT_FALSE(cellEmpty(352, 128 + 32 * 9));

    Press(run, VK_RIGHT); // a page: 9 rows on, the top held to count - 10
    EXPECT_EQ(g_Cursor.nY, 9);
    EXPECT_EQ(s->m_nListTop, 2);
    Press(run, VK_RIGHT); // on the last page: the last row
    EXPECT_EQ(g_Cursor.nY, 11);
    EXPECT_EQ(s->m_nListTop, 2);
    EXPECT_EQ(g_Cursor.nPosY, 128 + 32 * 9);
    // World 11 (cleared) is now on row 8 of the screen.
    EXPECT_FALSE(cellEmpty(544, 128 + 32 * 8));
    Press(run, VK_DOWN); // no wrap
    EXPECT_EQ(g_Cursor.nY, 11);
    Press(run, VK_LEFT);
    EXPECT_EQ(g_Cursor.nY, 2);
    EXPECT_EQ(s->m_nListTop, 0);
    Press(run, VK_LEFT);
    EXPECT_EQ(g_Cursor.nY, 0);
    Press(run, VK_UP);
    EXPECT_EQ(g_Cursor.nY, 0);
}

// A remembered row below the first page (coming back from play) is brought into view.
TEST_F(SceneTest, RememberedListRowIsShownOnEntry) {
    GameRecord rec;
    rec.m_nWorldsOpen = 12;
    WriteRecord(rec);
    dir_.WriteInts("user_data/Construction.cnst7k", Construction(1, 1, 1, 20, 8));
    ShellRun run;
    StartToTitle(run);
    g_SceneManager.m_nListRow = 11;
    g_nGameMode = GAMEMODE_WORLD;
    g_nScene = SCENE_SELECT;
    ASSERT_TRUE(run.RunFrames(20));
    ASSERT_NE(g_SceneManager.m_lpSelect, nullptr);
    EXPECT_EQ(g_Cursor.nY, 11);
    EXPECT_EQ(g_SceneManager.m_lpSelect->m_nListTop, 2);
    EXPECT_EQ(g_Cursor.nPosY, 128 + 32 * 9);
}

TEST_F(SceneTest, MissingWorldFileGivesTheErrorSoundAndKeepsTheList) {
    GameRecord rec;
    rec.m_nWorldsOpen = 2;
    WriteRecord(rec);
    dir_.Remove("data");
    ShellRun run;
    StartToTitle(run);
    ChooseMode(run, 0);
    g_played.clear();
    Press(run, 'Z');
    EXPECT_TRUE(Played(SOUND_ERROR));
    EXPECT_FALSE(Played(SOUND_DECIDE));
    EXPECT_EQ(g_SceneManager.m_lpSelect->m_nPhase, 1);
    EXPECT_EQ(g_nWorld, 1);
}

TEST_F(SceneTest, WorldChoiceLoadsItsFirstStageAndHandsOverToPlay) {
    ShellRun run;
    StartToTitle(run);
    ChooseMode(run, 0);
    g_played.clear();
    Press(run, 'Z');
    EXPECT_TRUE(Played(SOUND_DECIDE));
    EXPECT_EQ(g_nWorld, 1);
    EXPECT_EQ(g_nStage, 1);
    EXPECT_EQ(g_nStartLives, g_Construction.m_nStartLives[0]);
    EXPECT_EQ(host::text::Cp932ToUtf8(g_szPlayFile), "data\\通常1-1.stg7k");
    EXPECT_GT(g_StageHeader.m_nWidth, 0);
    WaitScene(run, SCENE_PLAY);
    ASSERT_NE(g_SceneManager.m_lpPlay, nullptr);
    EXPECT_EQ(g_lpPlayScene, g_SceneManager.m_lpPlay);
    ExpectNewGameStarted(SCENE_SELECT, GAMEMODE_WORLD);
    EXPECT_EQ(g_SceneManager.m_nListRow, 0);
}

TEST_F(SceneTest, SingleStageListUsesItsOwnNamesAndLives) {
    ShellRun run;
    StartToTitle(run);
    ChooseMode(run, 1);
    Press(run, 'Z');
    EXPECT_EQ(g_nWorld, -1);
    EXPECT_EQ(g_nStage, 1);
    EXPECT_EQ(g_nStartLives, g_Construction.m_nStartLives[1]);
    EXPECT_EQ(host::text::Cp932ToUtf8(g_szPlayFile), "data\\地獄1.stg7k");
    WaitScene(run, SCENE_PLAY);
}

// The first world's first stage as a user's stage file.
std::string CopyUserStage(const GameFolder& dir, const std::string& name) {
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "data")) {
        const std::string f = e.path().filename().string();
        if (f.rfind("通常1-1.stg7k", 0) == 0) {
            dir.Write("user_data/stg7/" + name, dir.Read("data/" + f));
            return (dir.Path() / "user_data" / "stg7" / name).string();
        }
    }
    ADD_FAILURE() << "no built-in stage 1-1";
    return {};
}

TEST_F(SceneTest, ConstructionPlayLoadsTheChosenFile) {
    const std::string path = CopyUserStage(dir_, "mine-1.stg7k421");
    host::headless::Script s;
    s.CancelFile();
    s.AnswerFile(path);
    ShellRun run(s);
    StartToTitle(run);
    ChooseMode(run, 2);
    EXPECT_EQ(g_Cursor.nY, 0);
    host::ui::ClearAskedDialogs();

    Press(run, 'Z'); // cancelled: the menu stays
    EXPECT_EQ(g_SceneManager.m_lpSelect->m_nPhase, 1);
    const auto asked = host::ui::AskedDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, host::ui::AskedDialog::Kind::OpenFile);
    EXPECT_EQ(asked[0].folder, "user_data\\stg7\\");
    EXPECT_EQ(host::text::Cp932ToUtf8(asked[0].title), "読み込むファイルの選択");

    g_StageHeader.m_nWidth = 0;
    Press(run, 'Z');
    EXPECT_EQ(g_SceneManager.m_lpSelect->m_nPhase, 2);
    EXPECT_EQ(g_nWorld, -2);
    EXPECT_EQ(g_nStage, 1);
    EXPECT_EQ(g_nStartLives, g_Construction.m_nStartLives[2]);
    EXPECT_GT(g_StageHeader.m_nWidth, 0);
    EXPECT_EQ(std::string(g_szPlayFile), ".\\user_data\\stg7\\mine-1.stg7k421");
    EXPECT_EQ(std::string(g_StageFileInfo.m_szPlayBase), ".\\user_data\\stg7\\mine.");
    EXPECT_EQ(g_StageFileInfo.m_bSeries, 1);
    EXPECT_EQ(g_StageFileInfo.m_nPlayBest, 0);
    WaitScene(run, SCENE_PLAY);
    ExpectNewGameStarted(SCENE_SELECT, GAMEMODE_CONSTRUCTION);
}

TEST_F(SceneTest, ConstructionPlayOfAReplayFilePlaysItsStageAlone) {
    CopyUserStage(dir_, "src.stg7k421");
    ASSERT_EQ(LoadStageFile(&g_StageHeader, &g_StageCells, &g_PartsTable, &g_szBlockNames, &g_szCharaNames,
                            &g_szItemNames, nullptr, "user_data\\stg7\\src.stg7k421", &g_StageCellsUndo, 0),
              1);
    ReplayBuffer words;
    words.m_Words = {5, 6, 7};
    ASSERT_EQ(SaveStageFile(&g_StageHeader, &g_StageCells, &g_PartsTable, &g_szBlockNames, &g_szCharaNames,
                            &g_szItemNames, &words, "user_data\\rpl7\\r.rpl7k421"),
              1);
    host::headless::Script s;
    s.AnswerFile((dir_.Path() / "user_data/rpl7/r.rpl7k421").string());
    ShellRun run(s);
    StartToTitle(run);
    ChooseMode(run, 2);
    g_ReplayNow.m_Words.clear();
    g_StageHeader.m_nWidth = 0;
    Press(run, 'Z');
    EXPECT_EQ(g_SceneManager.m_lpSelect->m_nPhase, 2);
    EXPECT_GT(g_StageHeader.m_nWidth, 0);
    EXPECT_TRUE(g_ReplayNow.m_Words.empty());
}

TEST_F(SceneTest, ConstructionPlayOfABadFileShowsWhyAndStaysInTheMenu) {
    dir_.Write("user_data/stg7/bad.stg7k421", "not a stage");
    CopyUserStage(dir_, "good.stg7k421");
    host::headless::Script s;
    s.AnswerFile((dir_.Path() / "user_data/stg7/bad.stg7k421").string());
    s.AnswerFile((dir_.Path() / "user_data/stg7/good.stg7k421").string());
    ShellRun run(s);
    StartToTitle(run);
    ChooseMode(run, 2);
    const uint64_t q = run.Tap('Z');
    ASSERT_TRUE(run.RunTo(q + 10));
    EXPECT_EQ(run.Host().MessageBoxes().size(), 1u) << "the loader's message";
    EXPECT_EQ(g_nScene, SCENE_SELECT);
    EXPECT_NE(g_SceneManager.m_lpSelect->m_nPhase, 2);
    // Another file can be chosen at once.
    Press(run, 'Z');
    EXPECT_EQ(g_SceneManager.m_lpSelect->m_nPhase, 2);
    EXPECT_EQ(g_nNextScene, SCENE_PLAY);
}

TEST_F(SceneTest, ReplayEntryLoadsTheReplayWithItsWords) {
    // A replay: a stage file followed by its input words.
    CopyUserStage(dir_, "src.stg7k421");
    ASSERT_EQ(LoadStageFile(&g_StageHeader, &g_StageCells, &g_PartsTable, &g_szBlockNames, &g_szCharaNames,
                            &g_szItemNames, nullptr, "user_data\\stg7\\src.stg7k421", &g_StageCellsUndo, 0),
              1);
    ReplayBuffer words;
    words.m_Words = {1, 2, 3, 0x10000};
    ASSERT_EQ(SaveStageFile(&g_StageHeader, &g_StageCells, &g_PartsTable, &g_szBlockNames, &g_szCharaNames,
                            &g_szItemNames, &words, "user_data\\rpl7\\play.rpl7k421"),
              1);
    host::headless::Script s;
    s.CancelFile();
    s.AnswerFile((dir_.Path() / "user_data/rpl7/play.rpl7k421").string());
    ShellRun run(s);
    StartToTitle(run);
    while (g_Cursor.nY != 3) Press(run, VK_DOWN);
    Press(run, 'Z'); // cancelled: the menu stays
    EXPECT_EQ(g_SceneManager.m_lpTitle->m_nPhase, 1);
    g_ReplayNow.m_Words.clear();
    g_nStartLives = 2; // the title's replay entry leaves the counters as they were
    Press(run, 'Z');
    EXPECT_EQ(g_SceneManager.m_lpTitle->m_nPhase, 2);
    EXPECT_EQ(g_ReplayNow.m_Words, words.m_Words);
    EXPECT_EQ(g_nGameMode, GAMEMODE_REPLAY);
    WaitScene(run, SCENE_PLAY);
    ExpectNewGameStarted(SCENE_TITLE, GAMEMODE_REPLAY);
    // Playback keeps the words and starts again from the first one.
    EXPECT_EQ(g_ReplayNow.m_Words, words.m_Words);
    EXPECT_EQ(g_ReplayNow.m_nCursor, 0);
}

TEST_F(SceneTest, ConstructionMenuBackAndCancelReturnToTheConstructionEntry) {
    dir_.WriteInts("user_data/Construction.cnst7k", Construction(1, 0, 1));
    ShellRun run;
    StartToTitle(run);
    ChooseMode(run, 1); // the construction entry is row 1 here
    EXPECT_EQ(g_nGameMode, GAMEMODE_CONSTRUCTION);
    EXPECT_EQ(g_Cursor.nPosX, 32);
    Press(run, VK_DOWN);
    Press(run, VK_DOWN);
    EXPECT_EQ(g_Cursor.nY, 2);
    Press(run, 'Z'); // back
    WaitScene(run, SCENE_TITLE);
    ASSERT_TRUE(run.RunTo(run.Frame() + 20));
    EXPECT_EQ(g_Cursor.nY, 1);
    EXPECT_EQ(g_SceneManager.m_nFileMenuRow, 2);

    ChooseMode(run, 1);
    EXPECT_EQ(g_Cursor.nY, 0); // the title resets the remembered rows on a choice
    Press(run, 'X'); // button 2
    EXPECT_TRUE(Played(SOUND_CANCEL));
    WaitScene(run, SCENE_TITLE);
    ASSERT_TRUE(run.RunTo(run.Frame() + 20));
    EXPECT_EQ(g_Cursor.nY, 1);
}

TEST_F(SceneTest, ConstructionEditPreparesTheEditor) {
    ShellRun run;
    StartToTitle(run);
    ChooseMode(run, 2);
    Press(run, VK_DOWN);
    Press(run, 'Z');
    WaitScene(run, SCENE_EDIT);
    ASSERT_NE(g_SceneManager.m_lpEdit, nullptr);
    EXPECT_EQ(g_nPrevScene, SCENE_SELECT);
    EXPECT_EQ(g_SceneManager.m_nFileMenuRow, 1);
    EXPECT_EQ(g_StageHeader.m_nWidth, 32); // a new stage
    EXPECT_EQ(g_PartsTable.size(), 65u);
}

} // namespace

namespace {

void CloseFromTheWorker() {
    host::PostMessage(WM_CLOSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST_F(SceneTest, CloseDuringALoadEndsTheProgram) {
    ShellRun run;
    StartToTitle(run);
    ChooseMode(run, 0);
    SetLoadWorkerHook(CloseFromTheWorker);
    const uint64_t f = run.Tap('Z');
    const bool running = run.RunTo(f + 5);
    SetLoadWorkerHook(nullptr);
    EXPECT_FALSE(running);
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_FALSE(run.Host().HasWindow());
}

void QuitFromTheWorker() {
    host::PostMessage(WM_QUIT, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// A quit message taken by the loader's wait still ends the program.
TEST_F(SceneTest, QuitDuringALoadEndsTheProgram) {
    ShellRun run;
    StartToTitle(run);
    ChooseMode(run, 0);
    SetLoadWorkerHook(QuitFromTheWorker);
    const uint64_t f = run.Tap('Z');
    const bool running = run.RunTo(f + 5);
    SetLoadWorkerHook(nullptr);
    EXPECT_FALSE(running);
    EXPECT_EQ(run.ExitCode(), 0);
}

void SavePicture(ShellRun& run, const char* name) {
    std::filesystem::create_directories(APP_CAPTURE_DIR);
    const std::string path = std::string(APP_CAPTURE_DIR) + "/" + name;
    EXPECT_TRUE(host::headless::WritePng(path, run.Picture().data(), 640, 480)) << path;
    std::printf("capture: %s\n", path.c_str());
}

// Pictures of the front end for a person to look at.
TEST_F(SceneTest, CapturesOfTitleWorldListAndConstructionMenu) {
    GameRecord rec;
    for (int i = 0; i < 12; ++i) rec.m_nWorldBest[i] = 25 * i;
    rec.m_nWorldsOpen = 12;
    rec.m_nSinglesOpen = 3;
    rec.m_bWorldClear[0] = rec.m_bWorldClear[1] = rec.m_bWorldClear[4] = 1;
    WriteRecord(rec);
    ShellRun run;
    StartToTitle(run);
    SavePicture(run, "title.png");
    ChooseMode(run, 0);
    SavePicture(run, "worlds.png");
    Press(run, 'X');
    WaitScene(run, SCENE_TITLE);
    ASSERT_TRUE(run.RunTo(run.Frame() + 20));
    ChooseMode(run, 2);
    SavePicture(run, "construction.png");
}

} // namespace
