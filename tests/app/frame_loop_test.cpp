// The frame loop on the virtual clock: both pacing models, the frame-rate
// line, and no frames while the application is inactive.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "edit/edit_scene.h"
#include "play/play_scene.h"
#include "app/system_ini.h"
#include "app/title_scene.h"
#include "host/video/loss.h"
#include "tests/app/shell_fixture.h"

namespace {

// Host clock at the end of each presented frame.
std::vector<uint64_t> PresentTimes(ShellRun& run, int frames) {
    std::vector<uint64_t> t;
    for (int i = 0; i < frames; ++i) {
        EXPECT_TRUE(run.RunFrames(1));
        t.push_back(run.Host().NowMs());
    }
    return t;
}

std::vector<uint64_t> Steps(const std::vector<uint64_t>& t) {
    std::vector<uint64_t> d;
    for (size_t i = 1; i < t.size(); ++i) d.push_back(t[i] - t[i - 1]);
    return d;
}

struct PacingCase {
    const char* name;
    int d3d, window, vsync, rate;
};

class FramePacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(FramePacing, FramesFollowTheirSchedule) {
    const auto& c = GetParam();
    GameFolder dir;
    dir.SetIni(c.d3d, c.window, 32, c.vsync);
    std::vector<int32_t> con = {0, 1, 1, 1, 4, 8, 3, 3, 3, 0, 0, 0, c.rate != 60, c.rate};
    con.resize(25, 0);
    dir.WriteInts("user_data/Construction.cnst7k", con);
    ShellRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(g_nFrameRate, c.rate);
    ASSERT_TRUE(run.RunTo(5));
    const auto t = PresentTimes(run, 3 * c.rate);
    const auto d = Steps(t);
    std::string got;
    for (uint64_t x : d) got += std::to_string(x) + " ";
    if (c.vsync && (c.d3d || c.rate <= 60)) {
        // Vertical sync: the DirectDraw flip (rates up to 60) or the Direct3D
        // present waits for the display's 60 Hz blank.
        for (uint64_t x : d) ASSERT_TRUE(x == 16 || x == 17) << got;
        EXPECT_NEAR(static_cast<double>(t.back() - t.front()) / d.size(), 1000.0 / 60, 0.1) << got;
        return;
    }
    if (!c.d3d) {
        // DirectDraw otherwise: the tick gate alone, 1000 / rate whole ms
        // between frame starts; above 60 even a full screen does not flip.
        for (uint64_t x : d) ASSERT_EQ(x, static_cast<uint64_t>(1000 / c.rate)) << got;
        return;
    }
    // Direct3D without vertical sync: frame k of each run of `rate` frames
    // goes out once k * 1000 / rate ms (in doubles) have passed since the
    // run's start. The release that ends a run starts the next one there, so its
    // frame 0 is due at once and goes out with the loop's 1 ms sleep.
    size_t start = 0;
    while (start < d.size() && d[start] != 1) ++start;
    ASSERT_LT(start + c.rate, d.size()) << got;
    uint64_t runStart = t[start];
    for (size_t i = start + 1, k = 0; i < t.size(); ++i) {
        const uint64_t want =
            k == 0 ? runStart + 1 : runStart + static_cast<uint64_t>(std::ceil(k * (1000.0 / c.rate)));
        ASSERT_EQ(t[i], want) << "frame " << k << " of a run from " << runStart << ": " << got;
        if (++k == static_cast<size_t>(c.rate)) {
            k = 0;
            runStart = t[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, FramePacing,
                         ::testing::Values(PacingCase{"DirectDrawGate60", 0, 0, 0, 60},
                                           PacingCase{"DirectDrawFlip60", 0, 0, 1, 60},
                                           PacingCase{"DirectDrawNoFlip120", 0, 0, 1, 120},
                                           PacingCase{"DirectDrawWindow120", 0, 1, 0, 120},
                                           PacingCase{"DirectDrawGate30", 0, 0, 0, 30},
                                           PacingCase{"Direct3DSchedule60", 1, 1, 0, 60},
                                           PacingCase{"Direct3DVSync", 1, 1, 1, 60},
                                           PacingCase{"Direct3DSchedule30", 1, 1, 0, 30}),
                         [](const auto& i) { return std::string(i.param.name); });

// Region of the frame-rate line.
std::vector<uint32_t> FpsRegion(ShellRun& run) {
    std::vector<uint32_t> r;
    for (int y = 460; y < 476; ++y)
        for (int x = 584; x < 640; ++x) r.push_back(run.Pixel(x, y));
    return r;
}

std::vector<uint32_t> FpsRegionWith(int fps) {
    GameFolder dir;
    dir.SetIni(0, 0, 32, 0, fps);
    ShellRun run;
    EXPECT_TRUE(run.Start());
    EXPECT_TRUE(run.RunTo(80));
    return FpsRegion(run);
}

TEST(FrameLoop, FrameRateLineOnlyWithValueOne) {
    const auto off = FpsRegionWith(0);
    EXPECT_NE(FpsRegionWith(1), off);
    EXPECT_EQ(FpsRegionWith(2), off);
}

TEST(FrameLoop, NoFramesWhileInactive) {
    GameFolder dir;
    dir.SetIni(0, 1, 0, 2);
    ShellRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.RunTo(8));
    host::PostMessage(WM_ACTIVATEAPP, 0);
    int code = 0;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(MessageLoopStep(&code));
    const uint64_t frame = run.Frame(), now = run.Host().NowMs();
    const int phase = g_SceneManager.m_lpTitle->m_nPhase;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(MessageLoopStep(&code));
    EXPECT_EQ(run.Frame(), frame);
    EXPECT_EQ(run.Host().NowMs(), now);
    EXPECT_EQ(g_SceneManager.m_lpTitle->m_nPhase, phase);
    host::PostMessage(WM_ACTIVATEAPP, 1);
    EXPECT_TRUE(run.RunFrames(3));
}

TEST(FrameLoop, PlayToPlayKeepsTheSceneObject) {
    GameFolder dir;
    dir.SetIni(0, 1, 0, 2);
    ShellRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.RunTo(3));
    // A new stage to play (start cell and walls from the default pens).
    MakeDefaultPalette(&g_PartsTable, &g_szBlockNames, &g_szCharaNames, &g_szItemNames);
    NewStage(&g_StageHeader, &g_StageCells, &g_StageCellsUndo);
    g_nScene = SCENE_PLAY;
    ASSERT_TRUE(run.RunFrames(1));
    PlayScene* play = g_SceneManager.m_lpPlay;
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(g_lpPlayScene, play);
    EXPECT_EQ(g_SceneManager.m_lpTitle, nullptr);
    g_SceneManager.Create(SCENE_PLAY);
    EXPECT_EQ(g_SceneManager.m_lpPlay, play);
    ASSERT_TRUE(run.RunFrames(70));
    EXPECT_GE(play->m_nFps, 59); // the measured rate reaches the play scene
    g_nScene = 7;                 // no such scene: every object goes
    ASSERT_TRUE(run.RunFrames(1));
    EXPECT_EQ(g_SceneManager.m_lpPlay, nullptr);
    EXPECT_EQ(g_lpPlayScene, nullptr);
}

} // namespace

namespace {

struct LossCase {
    const char* name;
    int d3d, window;
};

class DeviceLoss : public ::testing::TestWithParam<LossCase> {};

// A lost device comes back (Direct3D through the restore message once the
// device can be reset, DirectDraw by the restore at the start of a frame)
// and the title shows as before.
TEST_P(DeviceLoss, TitleComesBackAfterTheLoss) {
    GameFolder dir;
    dir.SetIni(GetParam().d3d, GetParam().window, 32, 0);
    ShellRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.RunTo(25));
    const std::vector<uint32_t> before = run.Picture();
    host::video::SimulateDeviceLoss(3);
    ASSERT_TRUE(run.RunTo(40));
    EXPECT_EQ(run.Picture(), before);
    EXPECT_FALSE(run.Host().Minimized());
    EXPECT_EQ(g_SceneManager.m_lpTitle->m_nPhase, 1);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, DeviceLoss,
                         ::testing::Values(LossCase{"Direct3DWindow", 1, 1}, LossCase{"Direct3DFullScreen", 1, 0},
                                           LossCase{"DirectDrawWindow", 0, 1}, LossCase{"DirectDrawFullScreen", 0, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
