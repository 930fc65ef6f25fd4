// The installed host, the message queues, thread messages, the main-thread
// work queue and the clock shortcuts.
#include "host/core/host.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "host/core/headless.h"
#include "host/sys/thread.h"

namespace host {
namespace {

std::unique_ptr<Host> g_host;
// The program uninstalls its host before it returns from main. A host
// still installed when the process exits some other way is let go, not
// destroyed: its display may be gone, and the system takes back the rest.
struct LetGoAtExit {
    ~LetGoAtExit() { (void)g_host.release(); }
} g_letGoAtExit;
std::atomic<uint32_t> g_mainThreadId{0};

// The main window's queue.
std::mutex g_queueMutex;
std::condition_variable g_queueCv;
std::deque<Message> g_queue;

WindowProc g_proc;

// Thread messages, one queue per thread id.
std::mutex g_threadQueueMutex;
std::map<uint32_t, std::deque<Message>> g_threadQueues;

// Work handed to the main thread.
struct MainWork {
    std::function<void()> fn;
    bool done = false;
};
std::mutex g_workMutex;
std::condition_variable g_workCv;
std::deque<MainWork*> g_work;

} // namespace

Host& Get() {
    if (!g_host) Install(headless::CreateHeadless(headless::Script{}));
    return *g_host;
}

bool Installed() { return g_host != nullptr; }

void Install(std::unique_ptr<Host> h) {
    g_mainThreadId.store(CurrentThreadId());
    g_host = std::move(h);
    if (auto* hh = dynamic_cast<headless::HeadlessHost*>(g_host.get())) hh->Start();
}

void Uninstall() {
    g_host.reset();
    g_proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        g_queue.clear();
    }
    std::lock_guard<std::mutex> lock(g_threadQueueMutex);
    g_threadQueues.clear();
}

HWND MainWindowHandle() {
    static HostWindowTag tag;
    return g_host && g_host->HasWindow() ? &tag : nullptr;
}

// --- main window queue --------------------------------------------------

void PostMessage(uint32_t msg, uint64_t wParam, int64_t lParam) {
    Message m;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    PostMessage(std::move(m));
}

void PostMessage(Message m) {
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        g_queue.push_back(std::move(m));
    }
    g_queueCv.notify_all();
}

bool PeekMessage(Message& out, bool remove) {
    // Like the system's own peek, this is where pending input turns into
    // messages, and where the main thread does work handed to it.
    if (IsMainThread() && g_host) {
        PumpMainThreadQueue();
        g_host->PumpEvents();
    }
    std::lock_guard<std::mutex> lock(g_queueMutex);
    if (g_queue.empty()) return false;
    out = g_queue.front();
    if (remove) g_queue.pop_front();
    return true;
}

void WaitMessage() {
    for (;;) {
        if (IsMainThread()) {
            PumpMainThreadQueue();
            if (g_host) g_host->PumpEvents();
        }
        std::unique_lock<std::mutex> lock(g_queueMutex);
        if (!g_queue.empty()) return;
        g_queueCv.wait_for(lock, std::chrono::milliseconds(5));
        if (!g_queue.empty()) return;
        // Nothing can arrive on the headless host but from other threads;
        // return so the caller's loop goes on (a spurious wake is allowed).
        if (g_host && g_host->Kind() == Backend::Headless) return;
    }
}

void SetWindowProc(WindowProc proc) { g_proc = std::move(proc); }

int64_t DispatchMessage(const Message& m) {
    if (!g_proc) return 0;
    WindowProc proc = g_proc; // the procedure may replace itself
    return proc(m);
}

int64_t SendMessage(uint32_t msg, uint64_t wParam, int64_t lParam) {
    Message m;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    if (IsMainThread()) return DispatchMessage(m);
    int64_t r = 0;
    RunOnMainThread([&] { r = DispatchMessage(m); });
    return r;
}

// --- thread messages ------------------------------------------------------

namespace detail {
extern thread_local uint32_t t_threadId;
void DropThreadQueue(uint32_t id) {
    std::lock_guard<std::mutex> lock(g_threadQueueMutex);
    g_threadQueues.erase(id);
}
} // namespace detail

namespace {
// Forgets a plain thread's id when it ends (host threads do this themselves).
struct ThreadIdGuard {
    uint32_t id = 0;
    ~ThreadIdGuard() {
        if (id) {
            detail::ForgetThreadId(id);
            detail::DropThreadQueue(id);
        }
    }
};
thread_local ThreadIdGuard t_guard;
} // namespace

uint32_t CurrentThreadId() {
    if (detail::t_threadId == 0) {
        detail::t_threadId = detail::NewThreadId();
        t_guard.id = detail::t_threadId;
    }
    return detail::t_threadId;
}

bool PostThreadMessage(uint32_t threadId, uint32_t msg, uint64_t wParam, int64_t lParam) {
    if (threadId == 0 || !detail::IsLiveThreadId(threadId)) return false;
    Message m;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    std::lock_guard<std::mutex> lock(g_threadQueueMutex);
    g_threadQueues[threadId].push_back(std::move(m));
    return true;
}

bool PeekThreadMessage(Message& out, bool remove) {
    uint32_t id = CurrentThreadId();
    std::lock_guard<std::mutex> lock(g_threadQueueMutex);
    auto it = g_threadQueues.find(id);
    if (it == g_threadQueues.end() || it->second.empty()) return false;
    out = it->second.front();
    if (remove) it->second.pop_front();
    return true;
}

// --- main-thread work ----------------------------------------------------

bool IsMainThread() {
    uint32_t main = g_mainThreadId.load();
    return main == 0 || main == CurrentThreadId();
}

void RunOnMainThread(const std::function<void()>& fn) {
    if (IsMainThread()) {
        fn();
        return;
    }
    MainWork w;
    w.fn = fn;
    {
        std::lock_guard<std::mutex> lock(g_workMutex);
        g_work.push_back(&w);
    }
    g_queueCv.notify_all(); // wake a main thread waiting for messages
    std::unique_lock<std::mutex> lock(g_workMutex);
    g_workCv.wait(lock, [&] { return w.done; });
}

void PumpMainThreadQueue() {
    if (!IsMainThread()) return;
    for (;;) {
        MainWork* w = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_workMutex);
            if (g_work.empty()) return;
            w = g_work.front();
            g_work.pop_front();
        }
        w->fn();
        {
            std::lock_guard<std::mutex> lock(g_workMutex);
            w->done = true;
        }
        g_workCv.notify_all();
    }
}

// --- clock ----------------------------------------------------------------

uint32_t timeGetTime() { return static_cast<uint32_t>(Get().NowMs()); }

void Sleep(uint32_t ms) {
    Host& h = Get();
    if (IsMainThread()) PumpMainThreadQueue();
    h.SleepMs(ms);
}

} // namespace host
