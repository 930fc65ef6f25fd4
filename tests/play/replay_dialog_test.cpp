// The replay dialogs through the real program loop: F1 and F2 during play
// save the current and the previous attempt through the save dialog, and
// what they save replays frame by frame in game mode 3; the proposed names;
// the error sound of an empty buffer; replays that end at once; and time
// spent in a dialog that must not cost the recording any words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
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

using host::ui::AskedDialog;

std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }
int Heard(int n) { return static_cast<int>(std::count(g_sounds.begin(), g_sounds.end(), n)); }

PlayScene& Scene() { return *g_SceneManager.m_lpPlay; }
int N() { return g_StageHeader.m_nSubSteps; }

// Frames of a save dialog run by keys: about three seconds of dialog time.
constexpr uint64_t kDialogFrames = 200;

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

std::vector<AskedDialog> SaveDialogs() {
    std::vector<AskedDialog> out;
    for (const AskedDialog& a : host::ui::AskedDialogs())
        if (a.kind == AskedDialog::Kind::SaveFile) out.push_back(a);
    return out;
}

size_t DialogsAsked() { return host::ui::AskedDialogs().size(); }

// The dialog answer for user_data\rpl7\NAME.rpl7k421 of the folder.
std::string ReplayAnswer(const GameFolder& dir, const std::string& name) {
    return (dir.Path() / "user_data" / "rpl7" / (name + ".rpl7k421")).string();
}

// The input words of user_data\rpl7\NAME.rpl7k421 (NAME ASCII).
std::vector<int32_t> SavedWords(const std::string& name) {
    StageModel model;
    std::string err;
    bool oom = false;
    const std::string rel = "user_data\\rpl7\\" + name + ".rpl7k421";
    EXPECT_EQ(ReadStageModel(rel.c_str(), true, model, err, oom), 1) << rel << ": " << err;
    return model.words;
}

std::vector<std::string> ReplayFolder(const GameFolder& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "user_data" / "rpl7"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsPrefix(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The player with his jump on button 1.
const char* const kPlayerPen = R"(
[pen P]
chara = 1
chara facing = right
chara HP = 255
chara page 1 ^ｱｸｼｮﾝ@ = ^ｼﾞｬﾝﾌﾟ@
chara page 1 ｼﾖｳ^ｷｰ@ = 1
chara page 1 ^ｼﾞｬﾝﾌﾟ@ﾘｮｸ = 5
[pen #]
block = 1
)";

// A stage of the pens above and `pens`: twelve empty rows, then the three given.
std::string Source(const std::string& pens, const std::string& r12, const std::string& r13, const std::string& r14) {
    std::string s = std::string("[stage]\ntime = none\n") + kPlayerPen + pens + "[map]\n" + std::string(12, '\n');
    return s + r12 + "\n" + r13 + "\n" + r14 + "\n";
}

// A goal on the way that clears the stage.
const char* const kGoalPen = R"(
[pen F]
item = 32
item ^ｽﾃｰｼﾞｸﾘｱ@ = ﾂｷﾞﾉ^ｽﾃｰｼﾞ@ﾍ
)";

// Harmless characters whose first page fires a shot every few frames: shots
// are emitted only while the measured rate is above 5.
const char* const kShooterPen = R"(
[pen e]
chara = 2
chara facing = left
chara ^ﾀﾞﾒｰｼﾞ@ = 0
chara HP = 255
)";

// The run of the F1 tests: a crate to jump and three shooters.
std::string WriteShooters(const GameFolder& dir, const std::string& name) {
    StageModel model;
    std::string err;
    EXPECT_TRUE(CompileStageSource(Source(kShooterPen, "..P....#.....e.......e.......e....", std::string(34, '#'),
                                          std::string(34, '#')),
                                   name + ".stage", model, err))
        << err;
    int k = 0;
    for (StageCell& c : model.cells) {
        if (c.m_Chara.m_nKind != 2) continue;
        ActionPage& p = c.m_Chara.m_Pages[0];
        p.m_nKind = 1;
        p.m_nKey = 0;
        p.m_nInterval = static_cast<int8_t>(9 + 4 * k);
        p.m_nUseTime = 1;
        p.m_nScale = 1;
        p.m_nDamage = 0;
        p.m_nSpeed = 3;
        p.m_nCount = 1;
        p.m_nFormValue = 2;
        p.m_nDirection = static_cast<int8_t>(3 + 2 * k++);
        p.m_nTeam = -1;
    }
    EXPECT_EQ(k, 3);
    std::filesystem::create_directories(dir.Path() / "user_data" / "stg7");
    const std::string rel = "user_data\\stg7\\" + name + ".stg7k421";
    EXPECT_TRUE(WriteStageModelFile(model, rel.c_str(), err)) << err;
    return rel;
}

// "user_data\Construction.cnst7k" with every entry, no music and three lives.
std::vector<int32_t> Construction() {
    std::vector<int32_t> c = {0, 1, 1, 1, 4, 8, 3, 3, 3, 0, 0, 0, 0, 60};
    c.resize(25, 0);
    return c;
}

class ReplayDialog : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2);
        dir_.WriteInts("user_data/Construction.cnst7k", Construction());
        std::filesystem::create_directories(dir_.Path() / "user_data" / "rpl7");
        g_sounds.clear();
        SetSoundObserver(RecordSound);
    }
    void TearDown() override { SetSoundObserver(nullptr); }

    // Runs n frames; every frame of play is kept by its frame number, and
    // on each the recording holds exactly one word per sub-step played.
    void Play(ShellRun& run, int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(run.RunFrames(1));
            FrameState f;
            if (!PlayFrame(f)) continue;
            ASSERT_GT(Scene().m_nFps, 5) << "frame " << f.frame;
            ASSERT_EQ(g_ReplayNow.m_Words.size(), static_cast<size_t>(f.frame) * static_cast<size_t>(N()))
                << "frame " << f.frame;
            live_.emplace(f.frame, f);
        }
    }

    // Runs until frame `frame` was presented, as Play does.
    void PlayTo(ShellRun& run, uint64_t frame) {
        while (run.Frame() < frame) ASSERT_NO_FATAL_FAILURE(Play(run, 1));
    }

    // A key (F1) down for one frame opens the save dialog, run by keys and
    // confirmed with Return after kDialogFrames of its frames; `during` goes
    // down half-way through the dialog and is held until as long after it.
    // took: the virtual time of the frame that showed the dialog.
    void SaveThroughDialog(ShellRun& run, uint64_t& took, int key = VK_F1, int during = 0) {
        const size_t asked = DialogsAsked();
        const uint64_t f = run.Tap(key);
        run.Script().Hold(VK_RETURN, f + kDialogFrames, f + kDialogFrames);
        if (during) run.Script().Hold(during, f + kDialogFrames / 2, f + 2 * kDialogFrames);
        ASSERT_NO_FATAL_FAILURE(PlayTo(run, f - 1));
        const uint64_t t0 = run.Host().NowMs();
        ASSERT_NO_FATAL_FAILURE(Play(run, 1));
        took = run.Host().NowMs() - t0;
        ASSERT_EQ(DialogsAsked(), asked + 1) << "one dialog";
        EXPECT_GE(run.Frame(), f + kDialogFrames) << "the dialog ran to its Return";
    }

    GameFolder dir_;
    std::map<int, FrameState> live_;
};

// --- F1 during play ------------------------------------------------------------------------

TEST_F(ReplayDialog, F1SavesThePlayInProgressAndItReplaysFrameByFrame) {
    const std::string rel = WriteShooters(dir_, "run");
    std::vector<int32_t> recorded;
    size_t shots = 0;
    {
        ShellRun run;
        ASSERT_TRUE(playtest::StartPlay(run, dir_, rel));
        ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
        g_sounds.clear();

        // On over the crate.
        uint64_t b = run.NextFreeFrame();
        run.Script().Hold(VK_RIGHT, b, b + 59);
        run.Script().Hold('Z', b + 15, b + 35);
        ASSERT_NO_FATAL_FAILURE(Play(run, 60));

        // F1 held for eleven frames: one dialog, answered at once.
        run.Script().AnswerFile(ReplayAnswer(dir_, "held"));
        b = run.NextFreeFrame();
        run.Script().Hold(VK_F1, b, b + 10);
        run.Script().Hold(VK_LEFT, b, b + 30);
        ASSERT_NO_FATAL_FAILURE(PlayTo(run, b));
        const size_t heldWords = static_cast<size_t>(Scene().m_nFrame) * static_cast<size_t>(N());
        ASSERT_NO_FATAL_FAILURE(Play(run, 40));
        ASSERT_EQ(SaveDialogs().size(), 1u);
        EXPECT_EQ(Heard(SOUND_DECIDE), 1);

        // Two saves through dialogs that take seconds each, the second two
        // frames after the first: the frame meter must not read a stall.
        uint64_t took = 0;
        ASSERT_NO_FATAL_FAILURE(SaveThroughDialog(run, took));
        EXPECT_GE(took, 2500u);
        ASSERT_NO_FATAL_FAILURE(Play(run, 1));
        ASSERT_NO_FATAL_FAILURE(SaveThroughDialog(run, took));
        EXPECT_GE(took, 2500u);
        ASSERT_NO_FATAL_FAILURE(Play(run, 1));

        // Playing on: back right, jumping, with the shooters firing.
        b = run.NextFreeFrame();
        run.Script().Hold(VK_RIGHT, b, b + 100);
        run.Script().Hold('Z', b + 30, b + 50);
        run.Script().Hold('Z', b + 90, b + 95);
        for (int i = 0; i < 120; ++i) {
            ASSERT_NO_FATAL_FAILURE(Play(run, 1));
            shots = std::max(shots, Scene().m_ShotList.size());
        }

        // The last save, answered at once.
        run.Script().AnswerFile(ReplayAnswer(dir_, "final"));
        ASSERT_NO_FATAL_FAILURE(PlayTo(run, run.Tap(VK_F1)));
        recorded = g_ReplayNow.m_Words;

        const auto saves = SaveDialogs();
        ASSERT_EQ(saves.size(), 4u);
        EXPECT_EQ(saves[1].name, "run_00.rpl7k421");
        EXPECT_EQ(saves[2].name, "run_01.rpl7k421") << "run_00 was saved by the dialog before";
        EXPECT_EQ(Heard(SOUND_DECIDE), 4);
        EXPECT_EQ(SavedWords("held").size(), heldWords);
        EXPECT_TRUE(IsPrefix(SavedWords("held"), recorded));
        EXPECT_TRUE(IsPrefix(SavedWords("run_00"), recorded));
        EXPECT_TRUE(IsPrefix(SavedWords("run_01"), recorded));
        ASSERT_EQ(SavedWords("final"), recorded);
    }
    EXPECT_GT(shots, 0u) << "the shooters fired";
    ASSERT_FALSE(live_.empty());
    const int lastFrame = live_.rbegin()->first;
    ASSERT_EQ(recorded.size(), static_cast<size_t>(lastFrame) * static_cast<size_t>(g_StageHeader.m_nSubSteps));

    // Game mode 3: the same state on every frame, then the words run out.
    ShellRun run;
    ASSERT_TRUE(playtest::StartReplay(run, dir_, "final"));
    FrameState f;
    for (int i = 1; i <= lastFrame; ++i) {
        ASSERT_TRUE(run.RunFrames(1));
        ASSERT_TRUE(PlayFrame(f)) << "the replay left play after " << i - 1 << " frames";
        ASSERT_EQ(f.frame, i);
        ASSERT_EQ(f, live_.at(i)) << "live: " << live_.at(i);
    }
    ASSERT_TRUE(run.RunFrames(1));
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_FADEOUT);
    EXPECT_EQ(g_nNextScene, SCENE_PLAY);
}

// --- the clear screen ----------------------------------------------------------------------

TEST_F(ReplayDialog, F1OnTheClearScreenSavesAReplayThatReachesTheClear) {
    const std::string rel = playtest::WriteStage(dir_, "goal", Source(kGoalPen, "..P....#....F....",
                                                                      std::string(17, '#'), std::string(17, '#')));
    uint64_t clearHash = 0;
    std::vector<int32_t> recorded;
    {
        ShellRun run;
        ASSERT_TRUE(playtest::StartPlay(run, dir_, rel));
        ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
        const uint64_t b = run.NextFreeFrame();
        run.Script().Hold(VK_RIGHT, b, b + 300);
        run.Script().Hold('Z', b + 5, b + 25);
        for (int i = 0; i < 300 && Scene().m_nState != PLAYSTATE_CLEAR; ++i) {
            FrameState f;
            ASSERT_TRUE(run.RunFrames(1));
            if (PlayFrame(f)) live_.emplace(f.frame, f);
        }
        ASSERT_EQ(Scene().m_nState, PLAYSTATE_CLEAR);
        clearHash = PlayStateHash();
        ASSERT_TRUE(run.RunFrames(20));
        ASSERT_FALSE(g_ReplayNow.m_Words.empty());
        recorded = g_ReplayNow.m_Words;

        g_sounds.clear();
        run.Script().AnswerFile(ReplayAnswer(dir_, "cleared"));
        const int count = Scene().m_nCount;
        ASSERT_TRUE(playtest::Press(run, VK_F1));
        EXPECT_EQ(SaveDialogs().size(), 1u);
        EXPECT_EQ(Heard(SOUND_DECIDE), 1);
        EXPECT_EQ(Scene().m_nState, PLAYSTATE_CLEAR);
        EXPECT_EQ(Scene().m_nCount, count + 2) << "of three frames the one of the dialog ends at once";
        ASSERT_EQ(SavedWords("cleared"), recorded);
    }
    ASSERT_FALSE(live_.empty());

    ShellRun run;
    ASSERT_TRUE(playtest::StartReplay(run, dir_, "cleared"));
    FrameState f;
    for (int i = 0; i < 300 && Scene().m_nState != PLAYSTATE_CLEAR; ++i) {
        ASSERT_TRUE(run.RunFrames(1));
        if (!PlayFrame(f)) continue;
        ASSERT_TRUE(live_.count(f.frame)) << "frame " << f.frame << " was not played live";
        ASSERT_EQ(f, live_.at(f.frame)) << "live: " << live_.at(f.frame);
    }
    ASSERT_EQ(Scene().m_nState, PLAYSTATE_CLEAR);
    EXPECT_EQ(f.frame, live_.rbegin()->first);
    EXPECT_EQ(PlayStateHash(), clearHash);
}

// --- F2 ------------------------------------------------------------------------------------

TEST_F(ReplayDialog, F2SavesThePreviousAttemptAndNothingBeforeTheFirstDeath) {
    const std::string rel = playtest::WriteStage(dir_, "pit", Source("", "..P...............",
                                                                     "######...#########", "######...#########"));
    ShellRun run;
    ASSERT_TRUE(playtest::StartPlay(run, dir_, rel));
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    ASSERT_TRUE(run.RunFrames(5));
    g_sounds.clear();
    host::ui::ClearAskedDialogs();

    // No previous attempt yet: the error sound, no dialog, and play goes on.
    const int frame = Scene().m_nFrame;
    ASSERT_TRUE(playtest::Press(run, VK_F2));
    EXPECT_EQ(Heard(SOUND_ERROR), 1);
    EXPECT_EQ(Heard(SOUND_DECIDE), 0);
    EXPECT_EQ(DialogsAsked(), 0u);
    EXPECT_EQ(Scene().m_nFrame, frame + 3) << "every frame played";

    // Into the pit; the stage starts again and the attempt is the previous one.
    run.Script().Hold(VK_RIGHT, run.NextFreeFrame(), run.NextFreeFrame() + 40);
    for (int i = 0; i < 200 && !g_Player.m_bFinished; ++i) ASSERT_TRUE(run.RunFrames(1));
    ASSERT_TRUE(g_Player.m_bFinished);
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_INTRO));
    const std::vector<int32_t> attempt = g_ReplayPrev.m_Words;
    ASSERT_GT(attempt.size(), 40u * static_cast<size_t>(N()));
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    ASSERT_TRUE(run.RunFrames(10));
    ASSERT_FALSE(g_ReplayNow.m_Words.empty());

    // F2 through a dialog that takes seconds; F1 goes down while it is open
    // and is still held when it closes: that opens no second dialog.
    g_sounds.clear();
    uint64_t took = 0;
    ASSERT_NO_FATAL_FAILURE(SaveThroughDialog(run, took, VK_F2, VK_F1));
    ASSERT_TRUE(run.RunFrames(kDialogFrames + 20));
    EXPECT_EQ(DialogsAsked(), 1u);
    EXPECT_EQ(Heard(SOUND_DECIDE), 1);
    EXPECT_EQ(Heard(SOUND_ERROR), 0);
    ASSERT_EQ(SaveDialogs().size(), 1u);
    EXPECT_EQ(SaveDialogs()[0].name, "pit_00.rpl7k421");
    EXPECT_EQ(SavedWords("pit_00"), attempt);
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
}

// --- the save dialog and its proposed name ----------------------------------------------------

TEST_F(ReplayDialog, CancelledSaveWritesNothingAndPlayGoesOn) {
    const std::string rel = playtest::WriteStage(dir_, "a", Source("", "..P.......", std::string(10, '#'),
                                                                   std::string(10, '#')));
    dir_.Write("user_data/rpl7/a_00.rpl7k421", "taken");
    const auto before = ReplayFolder(dir_);
    ShellRun run;
    ASSERT_TRUE(playtest::StartPlay(run, dir_, rel));
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    ASSERT_TRUE(run.RunFrames(5));
    g_sounds.clear();
    host::ui::ClearAskedDialogs();

    run.Script().CancelFile();
    const int frame = Scene().m_nFrame;
    ASSERT_TRUE(playtest::Press(run, VK_F1));
    const auto saves = SaveDialogs();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].name, "a_01.rpl7k421");
    EXPECT_EQ(saves[0].folder, "user_data\\rpl7\\");
    EXPECT_EQ(saves[0].title, Cp932("保存先のファイルの選択"));
    EXPECT_EQ(saves[0].filter, std::string("ReplayFile ( *.rpl7k421 )\0*.rpl7k421", 36));
    EXPECT_EQ(saves[0].defExt, "rpl7k421");
    EXPECT_EQ(Heard(SOUND_DECIDE), 1);
    EXPECT_EQ(Scene().m_nFrame, frame + 2) << "of three frames the one of the dialog ends at once";

    ASSERT_TRUE(run.RunFrames(10));
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
    EXPECT_EQ(Scene().m_nFrame, frame + 12);
    EXPECT_EQ(ReplayFolder(dir_), before);
}

TEST_F(ReplayDialog, ProposedNamesTakeTheFirstFreeNumber) {
    for (int x = 0; x <= 8; ++x)
        for (int y = 0; y <= 8; ++y)
            dir_.Write("user_data/rpl7/full_" + std::to_string(x) + std::to_string(y) + ".rpl7k421", "taken");
    dir_.Write("user_data/rpl7/a_00.rpl7k421", "taken");
    ShellRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.RunFrames(5));

    const struct {
        std::string stage, name; // CP932
    } cases[] = {
        {"user_data\\stg7\\a.stg7k421", "a_01.rpl7k421"},
        {"user_data\\stg7\\full.stg7k421", "full_88.rpl7k421"},      // all 81 taken: the last
        {".\\user_data\\stg7.d\\noext", "noext_00.rpl7k421"},         // no extension; a dot in the folder
        {Cp932("data\\通常1-1.stg7k"), Cp932("通常1-1_00.rpl7k421")},
        {Cp932("user_data\\stg7\\ソロ.stg7k421"), Cp932("ソロ_00.rpl7k421")}, // a trail byte 0x5C
        {"", ""},
    };
    for (const auto& c : cases) {
        run.Script().CancelFile();
        host::ui::ClearAskedDialogs();
        char out[MAX_PATH];
        EXPECT_EQ(ReplaySaveDialog(out, c.stage.c_str()), 0);
        const auto saves = SaveDialogs();
        ASSERT_EQ(saves.size(), 1u) << c.stage;
        EXPECT_EQ(saves[0].name, c.name) << c.stage;
    }
    run.Script().CancelFile();
    host::ui::ClearAskedDialogs();
    char out[MAX_PATH];
    EXPECT_EQ(ReplaySaveDialog(out, nullptr), 0);
    ASSERT_EQ(SaveDialogs().size(), 1u);
    EXPECT_EQ(SaveDialogs()[0].name, "");
}

// --- game mode 3 ---------------------------------------------------------------------------

TEST_F(ReplayDialog, ReplaysEndWithTheirWordsAndF1DoesNothingInThem) {
    StageModel model;
    std::string err;
    ASSERT_TRUE(CompileStageSource(Source("", "..P.......", std::string(10, '#'), std::string(10, '#')),
                                   "still.stage", model, err))
        << err;
    ReplayBuffer empty, still;
    still.m_Words.assign(300, 0);
    for (auto [buffer, name] : {std::pair{&empty, "empty"}, std::pair{&still, "still"}}) {
        const std::string path = std::string("user_data\\rpl7\\") + name + ".rpl7k421";
        ASSERT_EQ(SaveStageFile(&model.header, &model.cells, &model.pens, &model.blockNames, &model.charaNames,
                                &model.itemNames, buffer, path.c_str()),
                  1);
    }

    {
        // An empty replay ends on its first sub-step and starts over.
        ShellRun run;
        ASSERT_TRUE(playtest::StartReplay(run, dir_, "empty"));
        ASSERT_TRUE(run.RunFrames(1));
        EXPECT_EQ(Scene().m_nState, PLAYSTATE_FADEOUT);
        EXPECT_EQ(Scene().m_nFrame, 1);
        EXPECT_EQ(g_nNextScene, SCENE_PLAY);
    }

    ShellRun run;
    ASSERT_TRUE(playtest::StartReplay(run, dir_, "still"));
    ASSERT_TRUE(run.RunFrames(5));
    g_sounds.clear();
    host::ui::ClearAskedDialogs();
    const int frame = Scene().m_nFrame;
    run.Script().Hold(VK_F1, run.NextFreeFrame(), run.NextFreeFrame() + 4);
    run.Script().Hold(VK_F2, run.NextFreeFrame() + 6, run.NextFreeFrame() + 8);
    ASSERT_TRUE(run.RunFrames(12));
    EXPECT_EQ(DialogsAsked(), 0u);
    EXPECT_TRUE(g_sounds.empty());
    EXPECT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
    EXPECT_EQ(Scene().m_nFrame, frame + 12) << "no frame of the replay ended early";
}

} // namespace
