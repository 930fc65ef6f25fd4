// Combat end to end in the real program loop: a firing player among a crowd
// of shooting characters replays frame by frame, and action bytes the editor
// never offers keep the stage running.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "play/play_scene.h"
#include "stage/stage_file.h"
#include "stage/stage_source.h"
#include "tests/play/play_fixture.h"

namespace {

// Dereferences the scene pointer unchecked, so call it only while a play scene exists; PlayFrame
// tests the pointer first for that reason.
PlayScene& Scene() { return *g_SceneManager.m_lpPlay; }
int N() { return g_StageHeader.m_nSubSteps; }

// The player's shot list is held by pointer and may be null, which counts as no shots.
size_t PlayerShots() { return g_Player.m_pShotList ? g_Player.m_pShotList->size() : 0; }

bool Finite(const GameObject& o) {
    return std::isfinite(o.m_dX) && std::isfinite(o.m_dY) && std::isfinite(o.m_dRight) && std::isfinite(o.m_dBottom);
}

// 64 x 15 cells with a floor, the player start at column 2 and 100 flyers of
// one harmless pen over rows 1-7; the bytes of the shot pages are set on the
// compiled model.
std::string CrowdSource() {
    // The floor fills rows 13 and 14, so the player start on row 12 stands directly on it.
    std::vector<std::string> rows(15, std::string(64, '.'));
    rows[13] = rows[14] = std::string(64, '=');
    rows[12][2] = 'P';
    int n = 0;
    // Even rows start at column 6 and odd ones at 7, in steps of 4, which gives 15 flyers a row.
    // Six full rows make 90, and the cap of 100 ends row 7 after 10.
    for (int y = 1; y <= 7 && n < 100; ++y)
        for (int x = 6 + y % 2; x < 64 && n < 100; x += 4, ++n) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = 'e';
    std::string s =
        "[stage]\nwidth = 64\nheight = 15\ntime = none\n"
        "[pen P]\nchara = 1\nchara facing = right\nchara HP = 255\n"
        "[pen =]\nblock = 1\n"
        "[pen e]\nchara = 2\nchara facing = left\nchara ｲﾄﾞｳ^ﾀｲﾌﾟ@ = 2\nchara ﾋｺｳ = 1\nchara ^ｽﾋﾟｰﾄﾞ@ = 1\n"
        "chara ^ｸﾞﾙｰﾌﾟ@ = 126\nchara ^ﾀﾞﾒｰｼﾞ@ = 0\nchara HP = 255\n"
        "[map]\n";
    for (const auto& r : rows) s += r + "\n";
    return s + "[end]\n";
}

// Sets up one page as a harmless shot. The arguments are narrowed to int8_t, so they must stay
// within -128 to 127; fields not named here keep what the compiled stage gave them.
void ShotPage(ActionPage& p, int key, int formation, int count, int interval, int direction) {
    p.m_nKind = 1;
    p.m_nKey = static_cast<int8_t>(key);
    p.m_nInterval = static_cast<int8_t>(interval);
    p.m_nUseTime = 1;
    p.m_nGraphic = 0;
    p.m_nScale = 1;
    p.m_nDamage = 0;
    p.m_nMoveType = 0;
    p.m_nSpeed = 3;
    p.m_nCount = static_cast<int8_t>(count);
    p.m_nFormation = static_cast<int8_t>(formation);
    p.m_nFormValue = 2;
    p.m_nDirection = static_cast<int8_t>(direction);
    p.m_nTeam = -1;
}

// Compiles the crowd, lets `edit` change the cells' records and writes the file.
template <class Edit>
std::string WriteCrowd(const GameFolder& dir, const std::string& name, Edit edit) {
    // The checks here are EXPECT because ASSERT needs a function returning void; after a failed
    // compile the code goes on to the cells.
    StageModel model;
    std::string err;
    EXPECT_TRUE(CompileStageSource(CrowdSource(), name + ".stage", model, err)) << err;
    int k = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 64; ++x) {
            // Cells lie row by row with a power-of-two stride: with a shift of 6, column 2 of row
            // 12 is at 2 + 768 = 770.
            CharaDef& c = model.cells.at(static_cast<size_t>(x) + (static_cast<size_t>(y) << model.header.m_nWidthShift)).m_Chara;
            // The player's cell is passed as -1. The flyers are numbered from 0 without gaps, row
            // by row from the left, so an edit can vary its bytes by k.
            if (y == 12 && x == 2) edit(c, -1);
            else if (y >= 1 && y <= 7 && c.m_nKind == 2) edit(c, k++);
        }
    std::filesystem::create_directories(dir.Path() / "user_data" / "stg7");
    const std::string rel = "user_data\\stg7\\" + name + ".stg7k421";
    EXPECT_TRUE(WriteStageModelFile(model, rel.c_str(), err)) << err;
    return rel;
}

// Equality compares the doubles exactly, with no tolerance, so a replay has to reproduce each
// position to the bit.
struct FrameState {
    int frame = 0;
    uint64_t hash = 0;
    double x = 0, y = 0;
    size_t shots = 0;
    bool operator==(const FrameState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FrameState& f) {
    return os << "frame " << f.frame << " hash " << f.hash << " player (" << f.x << ", " << f.y << ") " << f.shots
              << " shots";
}

// Returns false and leaves `out` alone when there is no scene, play has ended, or no frame has
// been stepped yet. The shot count adds the player's own list to the scene's.
bool PlayFrame(FrameState& out) {
    if (!g_SceneManager.m_lpPlay || Scene().m_nState != PLAYSTATE_PLAY || Scene().m_nFrame == 0) return false;
    out = {Scene().m_nFrame, PlayStateHash(), g_Player.m_dX, g_Player.m_dY, PlayerShots() + Scene().m_ShotList.size()};
    return true;
}

class Combat : public ::testing::Test {
protected:
    void SetUp() override { dir_.SetIni(0, 1, 0, 2); }
    GameFolder dir_;
};

TEST_F(Combat, AFiringPlayerAmongAShootingCrowdReplaysFrameByFrame) {
    constexpr int kFrames = 600;
    // For example, flyer 7 gets formation 1, 4 shots, interval 20 and direction 7.
    const std::string rel = WriteCrowd(dir_, "combat", [](CharaDef& c, int k) {
        if (k < 0) ShotPage(c.m_Pages[0], 1, 0, 1, 4, 0);
        else ShotPage(c.m_Pages[0], 0, k % 6, 1 + k % 4, 20 + k % 7, k % 12);
    });
    // Declared outside the block so that it outlives the live run, which ends there; the replay
    // below gets a ShellRun of its own.
    std::vector<FrameState> live;
    {
        ShellRun run;
        ASSERT_TRUE(playtest::StartPlay(run, dir_, rel));
        ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
        ASSERT_GT(Scene().m_nFps, 5);
        ASSERT_EQ(g_lpCharacterList->size(), 100u);
        const uint64_t b = run.NextFreeFrame();
        run.Script().Hold('Z', b, b + kFrames);
        run.Script().Hold(VK_RIGHT, b + 100, b + 300);
        run.Script().Hold(VK_LEFT, b + 350, b + 450);
        FrameState f;
        size_t most = 0, mostPlayer = 0;
        while (static_cast<int>(live.size()) < kFrames) {
            ASSERT_TRUE(run.RunFrames(1));
            ASSERT_TRUE(PlayFrame(f)) << "play left state 2 after " << live.size() << " frames";
            live.push_back(f);
            most = std::max(most, f.shots);
            mostPlayer = std::max(mostPlayer, PlayerShots());
        }
        EXPECT_GT(mostPlayer, 0u) << "the player fired";
        // In the frame with the highest total, the player had at most mostPlayer shots, so an
        // excess over 50 must come from the scene's list.
        EXPECT_GT(most, mostPlayer + 50) << "the crowd fired";
        // One input word is recorded for each sub-step, so 4 sub-steps a frame would give 2400
        // words.
        ASSERT_EQ(g_ReplayNow.m_Words.size(), static_cast<size_t>(kFrames * N()));
        ASSERT_TRUE(playtest::SaveReplay(dir_, "combat"));
    }

    ShellRun run;
    ASSERT_TRUE(playtest::StartReplay(run, dir_, "combat"));
    FrameState f;
    // No keys are scripted here: the input comes from the replay file. The first frame that
    // differs stops the test and is printed beside the live one.
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(run.RunFrames(1));
        ASSERT_TRUE(PlayFrame(f)) << "the replay left play after " << i << " frames";
        ASSERT_EQ(f, live[static_cast<size_t>(i)]) << "live: " << live[static_cast<size_t>(i)];
    }
}

// Formation 6, 7 and -1, shot movement 9, action kind 30 and graphic and
// sound bytes of 100 on the player's and the characters' pages.
TEST_F(Combat, ActionBytesOutOfRangeKeepTheStageRunning) {
    const std::string rel = WriteCrowd(dir_, "oddshots", [](CharaDef& c, int k) {
        const int8_t forms[] = {6, 7, -1, 0, 3, 5};
        // Adding 6 keeps the index from going negative for the player's -1, which picks the last
        // entry, formation 5; flyer 0 picks formation 6.
        ShotPage(c.m_Pages[0], k < 0 ? 1 : 0, forms[(k + 6) % 6], 3, 5, (k + 1) % 12);
        // The remainder keeps the sign in C++, so the player's shots get movement -1, while flyers
        // 0, 3, 6 and so on get 9.
        c.m_Pages[0].m_nMoveType = static_cast<int8_t>(k % 3 == 0 ? 9 : k % 9);
        c.m_Pages[0].m_nGraphic = static_cast<int8_t>(k % 4 == 1 ? 100 : 0);
        ShotPage(c.m_Pages[1], k < 0 ? 2 : 0, 1, 2, 7, 3);
        // These bytes must be set after ShotPage, which writes kind 1 and graphic 0. Odd flyers
        // and the player (-1 % 2 is -1, not zero) get kind 30, even flyers 100.
        c.m_Pages[1].m_nKind = static_cast<int8_t>(k % 2 ? 30 : 100);
        c.m_Pages[1].m_Unused7[0] = 100;
        c.m_Pages[1].m_nGraphic = 100;
    });
    ShellRun run;
    ASSERT_TRUE(playtest::StartPlay(run, dir_, rel));
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    const uint64_t b = run.NextFreeFrame();
    run.Script().Hold('Z', b, b + 400);
    run.Script().Hold('X', b + 50, b + 300);
    run.Script().Hold(VK_RIGHT, b + 100, b + 250);
    // Checking after each frame names the first one where play ends or a coordinate turns infinite
    // or NaN.
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(run.RunFrames(1)) << "frame " << i;
        ASSERT_EQ(Scene().m_nState, PLAYSTATE_PLAY) << "frame " << i;
        ASSERT_TRUE(Finite(g_Player)) << "frame " << i;
        for (const Enemy& e : *g_lpCharacterList) ASSERT_TRUE(Finite(e)) << "frame " << i;
        for (const Shot& s : Scene().m_ShotList) ASSERT_TRUE(Finite(s)) << "frame " << i;
        if (g_Player.m_pShotList) {
            for (const Shot& s : *g_Player.m_pShotList) ASSERT_TRUE(Finite(s)) << "frame " << i;
        }
    }
}

} // namespace
