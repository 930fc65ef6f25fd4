// Pacing gates, the frame meter and the animation player on the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/util/anime.h"
#include "platform/util/timing.h"
#include "tests/driver/driver.h"

namespace {

struct Clocked : ::testing::Test {
    void SetUp() override { ResetFrameTiming(); }
    void TearDown() override {
        SetFrameWaitD3DActive(false);
        ResetFrameTiming();
    }
};

// Milliseconds (from the first call) at which gate() answered true, polling
// every millisecond for `span` ms.
template <class Gate>
std::vector<uint32_t> OpenTimes(Gate gate, uint32_t span) {
    std::vector<uint32_t> out;
    uint32_t t0 = host::timeGetTime();
    for (uint32_t i = 0; i < span; ++i) {
        if (gate()) out.push_back(host::timeGetTime() - t0);
        host::Sleep(1);
    }
    return out;
}

TEST_F(Clocked, TickGateOpensEveryWholePeriod) {
    testdriver::HeadlessSession s;
    host::Get(); // virtual clock at 0
    EXPECT_EQ(OpenTimes([] { return TickGate(60); }, 70), (std::vector<uint32_t>{0, 16, 32, 48, 64}));
    EXPECT_TRUE(TickGate(0));
    EXPECT_TRUE(TickGate(0));
}

TEST_F(Clocked, TickGateKeepsWorkingAcrossTheClockWrap) {
    host::headless::Script sc;
    sc.clockStart = 0xFFFFFFFFull - 20;
    testdriver::HeadlessSession s(sc);
    EXPECT_EQ(OpenTimes([] { return TickGate(60); }, 50), (std::vector<uint32_t>{0, 16, 32, 48}));
}

TEST_F(Clocked, FrameWaitReleasesOnTheRunsSchedule) {
    testdriver::HeadlessSession s;
    SetFrameWaitD3DActive(true);
    auto t = OpenTimes([] { return FrameWait(60, 0, nullptr); }, 1100);
    ASSERT_GE(t.size(), 62u);
    EXPECT_EQ(std::vector<uint32_t>(t.begin(), t.begin() + 5), (std::vector<uint32_t>{0, 17, 34, 50, 67}));
    EXPECT_EQ(t[59], 984u);  // 59 x 16.67 = 983.3: the 60th release
    // It started the next run at its own time, 984: that run's frame 0 is due
    // at once, its frame 1 at 984 + 16.67.
    EXPECT_EQ(t[60], 985u);
    EXPECT_EQ(t[61], 1001u);
}

// Release times (on the clock, from session start) of FrameWait(fps) polled
// every millisecond for `span` ms.
std::vector<uint32_t> Releases(uint32_t fps, uint32_t span) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < span; ++i) {
        if (FrameWait(fps, 0, nullptr)) out.push_back(host::timeGetTime());
        host::Sleep(1);
    }
    return out;
}

std::vector<uint32_t> Gaps(const std::vector<uint32_t>& t) {
    std::vector<uint32_t> g;
    for (size_t i = 1; i < t.size(); ++i) g.push_back(t[i] - t[i - 1]);
    return g;
}

TEST_F(Clocked, FrameWaitFollowsALowerRateAtOnce) {
    testdriver::HeadlessSession s;
    SetFrameWaitD3DActive(true);
    Releases(60, 750); // part of a run at 60: its count is past 30
    uint32_t last60 = host::timeGetTime() - 1;
    auto t = Releases(30, 2100);
    ASSERT_FALSE(t.empty());
    EXPECT_LE(t[0] - last60, 34u) << "the first frame at 30 waited";
    // 33 or 34 ms apart; a run of 30 ends with its next frame 1 ms later,
    // as a run at 60 does.
    int restarts = 0;
    for (uint32_t g : Gaps(t)) {
        if (g == 1) ++restarts;
        else EXPECT_TRUE(g == 33 || g == 34) << g;
    }
    EXPECT_LE(restarts, 3);
    EXPECT_GE(t.size(), 63u);
}

TEST_F(Clocked, FrameWaitFollowsAHigherRateAtOnce) {
    testdriver::HeadlessSession s;
    SetFrameWaitD3DActive(true);
    Releases(30, 500); // count about 15: at 60 those frames were due long ago
    auto t = Releases(60, 900);
    auto g = Gaps(t);
    ASSERT_GE(g.size(), 50u);
    for (size_t i = 1; i < g.size(); ++i) EXPECT_TRUE(g[i] == 16 || g[i] == 17) << i << ": " << g[i];
}

TEST_F(Clocked, FrameWaitResumesItsPaceAfterAStall) {
    struct Case {
        uint32_t before, fps;
    };
    for (Case c : {Case{60, 60}, Case{60, 30}}) {
        ResetFrameTiming();
        testdriver::HeadlessSession s;
        SetFrameWaitD3DActive(true);
        Releases(c.before, 500);
        Releases(c.fps, 300);
        host::Sleep(3000);
        uint32_t t0 = host::timeGetTime();
        auto t = Releases(c.fps, 900);
        ASSERT_GE(t.size(), 3u);
        // The held frame goes at once, at most one more comes early, then
        // frames are a period apart again.
        EXPECT_EQ(t[0], t0);
        double period = 1000.0 / c.fps;
        auto g = Gaps(t);
        for (size_t i = 1; i < g.size(); ++i)
            EXPECT_TRUE(g[i] == uint32_t(period) || g[i] == uint32_t(period) + 1) << c.fps << " fps, gap " << i << ": " << g[i];
        EXPECT_LE(t.size(), size_t(900 / period) + 3) << c.fps;
    }
}

TEST_F(Clocked, FrameWaitLetsEverythingThroughWithoutDirect3D) {
    testdriver::HeadlessSession s;
    SetFrameWaitD3DActive(false);
    EXPECT_TRUE(FrameWait(60, 0, nullptr));
    EXPECT_TRUE(FrameWait(60, 0, nullptr));
    SetFrameWaitD3DActive(true);
    EXPECT_TRUE(FrameWait(0, 0, nullptr));
}

TEST_F(Clocked, OverlayDrawsThroughTheHookOncePerRelease) {
    testdriver::HeadlessSession s;
    SetFrameWaitD3DActive(true);
    static int draws;
    static std::string last;
    draws = 0;
    SetFrameWaitTextHook([](void*, int x, int y, const char* text) {
        ++draws;
        last = text;
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 16);
    });
    int font = 0;
    int released = 0;
    for (int i = 0; i < 100; ++i) {
        released += FrameWait(60, 1, &font);
        host::Sleep(1);
    }
    EXPECT_EQ(draws, released);
    EXPECT_EQ(last.rfind("FPS-Ave 0(0)\ndwTime_OneSec 0\nnFrameCt_OneSec ", 0), 0u) << last;
    SetFrameWaitTextHook(nullptr);
}

TEST_F(Clocked, FpsMeterCountsWholeWindows) {
    testdriver::HeadlessSession s;
    // 60 calls a second: every 1000/60 ms on the schedule of whole ms.
    std::vector<uint32_t> reports;
    uint32_t t0 = host::timeGetTime();
    for (int k = 0; k < 600; ++k) {
        uint32_t due = t0 + static_cast<uint32_t>(k * 1000.0 / 60 + 0.999);
        while (host::timeGetTime() < due) host::Sleep(1);
        reports.push_back(GetFPS(1));
    }
    for (size_t i = 120; i < reports.size(); ++i) {
        EXPECT_GE(reports[i], 59u);
        EXPECT_LE(reports[i], 60u);
    }
    EXPECT_EQ(GetFPS(0), reports.back());
}

TEST_F(Clocked, CountFramesTicksEveryNth) {
    EXPECT_FALSE(CountFrames(0, 60));
    EXPECT_TRUE(CountFrames(2, 60));
    int ticks = 0;
    for (int i = 1; i <= 180; ++i) {
        bool t = CountFrames(1, 60);
        ticks += t;
        EXPECT_EQ(t, i % 60 == 0) << i;
        EXPECT_EQ(CountFrames(2, 60), i % 60 == 0) << i;
    }
    EXPECT_EQ(ticks, 3);
}

TEST_F(Clocked, ElapsedTimeKeepsItsValueUntilMeasured) {
    testdriver::HeadlessSession s;
    EXPECT_EQ(GetElapsedTime(0), 1u);
    host::Sleep(25);
    EXPECT_EQ(GetElapsedTime(1), 25u);
    host::Sleep(5);
    EXPECT_EQ(GetElapsedTime(0), 25u);
}

std::vector<int32_t> Steps(Anime& a, int n) {
    std::vector<int32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(Anime_Step(&a));
    return v;
}

TEST(AnimePlayer, HoldLoopAndJump) {
    static const AnimeCell hold[] = {{5, 3, 0}, {6, 2, 0}, {ANIME_HOLD, 0, 0}};
    static const AnimeCell loop[] = {{0, 2, 0}, {1, 2, 0}, {ANIME_LOOP, 0, 0}};
    static const AnimeCell jump[] = {{9, 1, 0}, {ANIME_JUMP, 0, 0}};
    static const AnimeCell shot[] = {{3, 2, 0}, {-4, 2147483647, 1}, {ANIME_HOLD, 0, 0}};
    static const AnimeCell* const table[] = {hold, loop, jump, shot};
    Anime a{};
    a.lpTable = table;
    a.nPatterns = 4;

    Anime_Set(&a, 0);
    EXPECT_EQ(Anime_Get(&a), 5);
    EXPECT_EQ(Steps(a, 7), (std::vector<int32_t>{5, 5, 6, 6, 6, 6, 6}));

    Anime_Set(&a, 1);
    EXPECT_EQ(Steps(a, 6), (std::vector<int32_t>{0, 1, 1, 0, 0, 1}));

    Anime_Set(&a, 2);
    EXPECT_EQ(Anime_PeekNext(&a), ANIME_JUMP); // codes are not interpreted by a peek
    EXPECT_EQ(Anime_Step(&a), 5);              // the jump lands on pattern 0, cell 0
    EXPECT_EQ(Anime_GetPattern(&a), 0);
    EXPECT_EQ(a.nCell, 0);

    Anime_Set(&a, 3); // -4 is no code: shown like any other value
    EXPECT_EQ(Steps(a, 3), (std::vector<int32_t>{3, -4, -4}));
}

TEST(AnimePlayer, PatternOutsideTheTableStartsPatternZero) {
    static const AnimeCell p0[] = {{7, 4, 0}, {ANIME_LOOP, 0, 0}};
    static const AnimeCell bad[] = {{1, 1, 0}, {ANIME_JUMP, 99, 0}};
    static const AnimeCell* const table[] = {p0, bad};
    Anime a{};
    a.lpTable = table;
    a.nPatterns = 2;
    Anime_Set(&a, 5);
    EXPECT_EQ(Anime_GetPattern(&a), 0);
    Anime_Set(&a, 1);
    EXPECT_EQ(Anime_Step(&a), 7);
    EXPECT_EQ(Anime_GetPattern(&a), 0);
    Anime_Set(&a, -1);
    EXPECT_EQ(Anime_Get(&a), 7);
}

} // namespace
