// Message queues, thread messages, main-thread work and the clock.
#include <gtest/gtest.h>

#include <atomic>

#include "host/core/dialogs.h"
#include "host/core/host.h"
#include "host/sys/thread.h"
#include "tests/driver/driver.h"

namespace {

// Both forms of PostMessage feed one queue, so the text message comes out after the plain one
// although it was posted through the other overload.
TEST(HostQueue, PostPeekInOrderAndPeekWithoutRemove) {
    testdriver::HeadlessSession s;
    host::PostMessage(WM_USER + 1, 2, 3);
    host::Message m;
    m.msg = WM_HOST_TEXTINPUT;
    m.text = "abc";
    host::PostMessage(m);
    host::Message out;
    // Passing false leaves the message in the queue, so the next peek gets the same one again.
    ASSERT_TRUE(host::PeekMessage(out, false));
    EXPECT_EQ(out.msg, WM_USER + 1u);
    ASSERT_TRUE(host::PeekMessage(out));
    EXPECT_EQ(out.wParam, 2u);
    EXPECT_EQ(out.lParam, 3);
    ASSERT_TRUE(host::PeekMessage(out));
    EXPECT_EQ(out.text, "abc");
    EXPECT_FALSE(host::PeekMessage(out));
}

// SendMessage and DispatchMessage call the window procedure directly, without the queue.
// SendMessage hands back the procedure's result, here 21 * 2 = 42.
TEST(HostQueue, SendAndDispatchReachTheWindowProc) {
    testdriver::HeadlessSession s;
    std::vector<uint32_t> seen;
    host::SetWindowProc([&](const host::Message& m) -> int64_t {
        seen.push_back(m.msg);
        return static_cast<int64_t>(m.wParam) * 2;
    });
    EXPECT_EQ(host::SendMessage(WM_USER, 21), 42);
    host::Message m;
    m.msg = WM_CLOSE;
    host::DispatchMessage(m);
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_USER, WM_CLOSE}));
}

TEST(HostQueue, PostFromAnotherThreadWakesWaitMessage) {
    testdriver::HeadlessSession s;
    auto t = host::Thread::Start([] { host::PostMessage(WM_USER + 7); });
    host::Message out;
    // Peeking comes before waiting, so a message posted early is found without a wait. WaitMessage
    // may return with nothing to take, hence the loop, and the bound keeps a lost message from
    // hanging the test.
    for (int i = 0; i < 1000 && !host::PeekMessage(out); ++i) host::WaitMessage();
    EXPECT_EQ(out.msg, WM_USER + 7u);
}

TEST(HostThreads, ThreadMessagesReachOnlyTheirThread) {
    testdriver::HeadlessSession s;
    // Keeps the thread away from its queue until the main thread has posted to it.
    std::atomic<bool> go{false};
    std::atomic<uint32_t> got{0};
    auto t = host::Thread::Start([&] {
        while (!go) std::this_thread::yield();
        host::Message m;
        while (!host::PeekThreadMessage(m)) std::this_thread::yield();
        got = m.msg;
    });
    ASSERT_TRUE(t);
    // The id is usable at once, before the thread ever looked at its queue.
    EXPECT_TRUE(host::PostThreadMessage(t->Id(), WM_QUIT));
    go = true;
    // After the join the thread has stored what it got and counts as finished, which the checks
    // below depend on.
    t->Join();
    EXPECT_TRUE(t->Finished());
    EXPECT_EQ(got.load(), WM_QUIT);
    host::Message m;
    EXPECT_FALSE(host::PeekThreadMessage(m)); // the main thread's queue is empty
    EXPECT_FALSE(host::PostThreadMessage(t->Id(), WM_QUIT)); // ended thread
    EXPECT_FALSE(host::PostThreadMessage(0, WM_QUIT));
}

TEST(HostThreads, RunOnMainThreadRunsInThePump) {
    testdriver::HeadlessSession s;
    EXPECT_TRUE(host::IsMainThread());
    std::atomic<bool> ranOnMain{false}, finished{false};
    auto t = host::Thread::Start([&] {
        EXPECT_FALSE(host::IsMainThread());
        // The call returns only after the work has run. The main thread reads ranOnMain as soon as
        // it sees finished, and the work refers to locals of this test.
        host::RunOnMainThread([&] { ranOnMain = host::IsMainThread(); });
        finished = true;
    });
    // Sleep on the main thread pumps handed-over work, so a waiting main
    // thread never deadlocks with a worker showing a message box.
    while (!finished) host::Sleep(1);
    EXPECT_TRUE(ranOnMain);
    int n = 0;
    host::RunOnMainThread([&] { ++n; }); // on the main thread: at once
    EXPECT_EQ(n, 1);
}

// Counts its instances, to see the state go with the host.
struct Counted : host::HostState {
    // Shared by all instances and back at 0 once each host has destroyed its state.
    static inline int live = 0;
    int value = 0;
    Counted() { ++live; }
    ~Counted() override { --live; }
};

// Answers No where the default provider answers Yes, so the result of a message box shows which of
// the two is installed.
struct AnswerNo : host::DialogProvider {
    int MessageBox(const std::string&, const std::string&, uint32_t) override { return IDNO; }
    bool FileDialog(const host::FileDialogRequest&, std::string&) override { return false; }
    host::LaunchDialogResult LaunchDialog(int, bool) override { return {}; }
    host::TextDialogResult TextDialog(const host::TextDialogRequest&) override { return {}; }
};

TEST(HostState, QueuesProcedureDialogsAndStateGoWithTheHost) {
    {
        testdriver::HeadlessSession s;
        // Neither this message nor the thread message below is read in this block, so both are
        // still queued when the host goes. The peeks under the second session show that they went
        // with it.
        host::PostMessage(WM_USER + 1);
        host::SetWindowProc([](const host::Message&) -> int64_t { return 5; });
        host::InstallDialogs(std::make_unique<AnswerNo>());
        host::State<Counted>().value = 7;
        EXPECT_EQ(host::State<Counted>().value, 7); // one per host
        EXPECT_EQ(Counted::live, 1);
        EXPECT_TRUE(host::PostThreadMessage(host::CurrentThreadId(), WM_USER + 2));
        EXPECT_EQ(host::Dialogs().MessageBox("q", "c", MB_YESNO), IDNO);
    }
    EXPECT_FALSE(host::Installed());
    EXPECT_EQ(Counted::live, 0);
    testdriver::HeadlessSession s;
    host::Message m;
    EXPECT_FALSE(host::PeekMessage(m));
    EXPECT_FALSE(host::PeekThreadMessage(m));
    // With the old procedure gone the result is 0, not 5.
    EXPECT_EQ(host::DispatchMessage(m), 0);
    EXPECT_EQ(host::Dialogs().MessageBox("q", "c", MB_YESNO), IDYES); // the default again
    EXPECT_EQ(host::State<Counted>().value, 0);
    EXPECT_TRUE(host::IsMainThread());
}

TEST(HostStateDeathTest, UsingTheHostBeforeOneIsInstalledStopsWithAMessage) {
    // The session of every earlier test in this process must have removed its host. EXPECT_DEATH
    // runs its statement in a child process, so the test goes on after each stop and matches the
    // text written to stderr.
    ASSERT_FALSE(host::Installed());
    EXPECT_DEATH(host::Get(), "no host is installed");
    EXPECT_DEATH(host::PostMessage(WM_USER), "PostMessage used while no host is installed");
    EXPECT_DEATH(host::Dialogs(), "no host is installed");
    EXPECT_DEATH(host::timeGetTime(), "no host is installed");
}

TEST(HostClock, VirtualClockAdvancesBySleepAndWraps) {
    host::headless::Script sc;
    // Starts the clock 16 ms before the 32-bit limit. A sleep of 0x20 (32 ms) takes the 64-bit
    // time to 0x100000010, while timeGetTime keeps the low 32 bits, 0x10.
    sc.clockStart = 0xFFFFFFF0ull;
    testdriver::HeadlessSession s(sc);
    EXPECT_EQ(host::timeGetTime(), 0xFFFFFFF0u);
    host::Sleep(0x20);
    EXPECT_EQ(host::Get().NowMs(), 0x100000010ull);
    EXPECT_EQ(host::timeGetTime(), 0x10u);
    // Differences across the wrap stay right in 32-bit arithmetic.
    EXPECT_EQ(host::timeGetTime() - 0xFFFFFFF0u, 0x20u);
}

} // namespace
