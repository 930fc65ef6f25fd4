/*
 * Runs the stage loader with its worker thread on a headless host and checks success, bad files,
 * time-out, quit and the search for the newest file version. A hook called on the worker can delay
 * it in virtual time or hold it in real time, which lets a test choose the moment the main thread
 * gives up waiting. Stages are told apart by their time field, and a failed load must leave the
 * caller's stage byte for byte as it was.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "host/core/headless.h"
#include "host/core/host.h"
#include "host/text/cp932.h"
#include "stage/loader_thread.h"
#include "stage/stage_file.h"
#include "tests/stage/old_fixture.h"
#include "tests/stage/stage_fixture.h"

namespace {

using stagetest::Messages;
using stagetest::Stage;

// Both switches are atomic because the test thread sets them while the worker reads them.
std::atomic<int> g_workerDelayMs{0};
std::atomic<bool> g_workerHold{false};

void SlowWorker() {
    // The main thread pumps its queue only inside the wait loop, after it has
    // noted the start time; meeting it there first keeps the virtual delay
    // from landing before that time is taken.
    host::RunOnMainThread([] {});
    // The delay runs on the host's clock, so ten seconds cost the test little real time. The hold
    // below sleeps in real time and keeps the worker alive until a test lets it go.
    if (g_workerDelayMs) host::Sleep(static_cast<uint32_t>(g_workerDelayMs.load()));
    while (g_workerHold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class Loader : public stagetest::StageDirTest {
protected:
    void SetUp() override {
        StageDirTest::SetUp();
        host::Install(host::headless::CreateHeadless(host::headless::Script{}));
        SetLoadWorkerHook(SlowWorker);
        g_workerDelayMs = 0;
        g_workerHold = false;
    }
    // The hold is dropped first, since a held worker would spin in the hook for ever. The hook and
    // the host go only after Exit, because the worker uses both.
    void TearDown() override {
        g_workerHold = false;
        g_LoadThread.Exit();
        SetLoadWorkerHook(nullptr);
        host::Uninstall();
        StageDirTest::TearDown();
    }
    int Load(Stage& s, const char* path, ReplayBuffer* in = nullptr, int flag = 0) {
        return g_LoadThread.Load(&s.header, &s.map, &s.pens, &s.blockNames, &s.charaNames, &s.itemNames, in, path,
                                 &s.undo, flag);
    }
    // Writes the stage out in file form so that one comparison covers the header, map, pens and
    // names. The undo cells are not part of it.
    static std::vector<uint8_t> Bytes(const Stage& s) {
        stage::ByteWriter w;
        BuildStageFile(w, s.header, s.map, s.pens, s.blockNames, s.charaNames, s.itemNames, nullptr);
        return w.Data();
    }
    void SaveTimed(const char* path, int time) {
        Stage s;
        s.header.m_nTime = time;
        ASSERT_EQ(SaveStageFile(&s.header, &s.map, &s.pens, &s.blockNames, &s.charaNames, &s.itemNames, nullptr, path),
                  1);
    }
};

TEST_F(Loader, LoadsOnTheWorkerAndTwoLoadsReuseTheObject) {
    SaveTimed("a.stg7k421", 111);
    SaveTimed("b.stg7k421", 222);
    Stage s;
    ASSERT_EQ(Load(s, "a.stg7k421", nullptr, 1), 1);
    EXPECT_EQ(s.header.m_nTime, 111);
    EXPECT_EQ(s.undo.size(), s.map.size());
    ASSERT_EQ(Load(s, "b.stg7k421"), 1);
    EXPECT_EQ(s.header.m_nTime, 222);
    // The first load, with flag 1, filled the undo cells; this one, with flag 0, must leave them
    // empty and not keep the old ones.
    EXPECT_TRUE(s.undo.empty());
    EXPECT_FALSE(g_LoadThread.hThread);
    EXPECT_EQ(Load(s, "missing.stg7k421"), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Loader, BadFileShowsItsMessageOnTheMainThread) {
    stagetest::WriteBytes("bad.stg7k421", {'4', '2', '1', 0, 1, 2});
    Stage s;
    const auto before = Bytes(s);
    EXPECT_EQ(Load(s, "bad.stg7k421"), 0);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Bytes(s), before);
}

TEST_F(Loader, NineSecondsSucceed) {
    SaveTimed("a.stg7k421", 321);
    // Just under the limit: 9900 ms still loads, while the 10000 ms of the next test times out.
    g_workerDelayMs = 9900;
    Stage s;
    ASSERT_EQ(Load(s, "a.stg7k421"), 1);
    EXPECT_EQ(s.header.m_nTime, 321);
    EXPECT_EQ(stagetest::Closes(), 0);
}

TEST_F(Loader, TimeOutAbandonsTheLoadAndTheWorkerNeverWritesTheStage) {
    SaveTimed("a.stg7k421", 456);
    g_workerDelayMs = 10000;
    // Without the hold the worker could finish right after its delay, and the second load below
    // would find nothing running to refuse it.
    g_workerHold = true;
    Stage s;
    const auto before = Bytes(s);
    EXPECT_EQ(Load(s, "a.stg7k421"), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], MemoryLoadErrorText());
    EXPECT_EQ(stagetest::Closes(), 1);
    // A second load while the worker still runs is refused.
    g_workerDelayMs = 0;
    EXPECT_EQ(Load(s, "a.stg7k421"), 0);
    EXPECT_EQ(Messages().size(), 2u);
    // The abandoned worker ends; the stage stays as it was.
    g_workerHold = false;
    while (!g_LoadThread.hThread->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Compared only after the worker has finished, so a late write would show: the file's time is
    // 456, a new stage's is 601.
    EXPECT_EQ(Bytes(s), before);
    // The next load collects it and runs.
    ASSERT_EQ(Load(s, "a.stg7k421"), 1);
    EXPECT_EQ(s.header.m_nTime, 456);
}

TEST_F(Loader, QuitDuringTheWaitFailsTheLoadAndIsKeptForTheMainLoop) {
    SaveTimed("a.stg7k421", 1);
    // The worker must not finish before the wait loop has seen the quit message, or the load could
    // succeed.
    g_workerHold = true;
    host::PostMessage(WM_QUIT);
    Stage s;
    const auto before = Bytes(s);
    EXPECT_EQ(Load(s, "a.stg7k421"), 0);
    EXPECT_EQ(Bytes(s), before);
    host::Message m;
    ASSERT_TRUE(host::PeekMessage(m, true));
    EXPECT_EQ(m.msg, WM_QUIT);
    g_workerHold = false;
}

TEST_F(Loader, VersionSearchPicksTheHighestAndFallsBackToTheEarlierEdition) {
    const std::string base = host::text::Utf8ToCp932("data\\通常1-1.stg7k");
    SaveTimed((base + "420").c_str(), 420);
    SaveTimed((base + "421").c_str(), 421);
    ASSERT_EQ(FindAndLoadStage(host::text::Utf8ToCp932("data\\通常1-1.stg7k").c_str()), 1);
    EXPECT_EQ(g_StageHeader.m_nTime, 421);

    // Only an earlier-edition file for stage 1-2.
    stagetest::WriteBytes("data/通常1-2.stg7_250", stagetest::MakeOldStageFile(false));
    ASSERT_EQ(FindAndLoadStage(host::text::Utf8ToCp932("data\\通常1-2.stg7k").c_str()), 1);
    EXPECT_EQ(g_StageHeader.m_nHeight, 21);
    EXPECT_EQ(g_StageHeader.m_nTime, 300);

    // A file that exists but is bad does not stop the search.
    stagetest::WriteBytes("data/通常1-1.stg7k500", {1, 2, 3});
    // 500 is above 421, so a search from the highest number down meets the bad file first and has
    // to go on to 421.
    ASSERT_EQ(FindAndLoadStage(host::text::Utf8ToCp932("data\\通常1-1.stg7k").c_str()), 1);
    EXPECT_EQ(g_StageHeader.m_nTime, 421);
    EXPECT_EQ(FindAndLoadStage("data\\none.stg7k"), 0);
}

} // namespace
