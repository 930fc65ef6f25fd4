// The installed host with its session: message queues, thread messages, the
// main-thread work queue, the window procedure; and the clock shortcuts.
#include "host/core/host.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/core/dialogs.h"
#include "host/core/session.h"
#include "host/sys/thread.h"

namespace host {
namespace {

// The program uninstalls its host before it returns from main. A host
// still installed when the process exits some other way is left as it is,
// not destroyed: its display may be gone, and the system takes back the rest.
std::atomic<detail::Session*> g_session{nullptr};
// Held while a session is published or taken away, and by the thread-end
// hook, so a thread ending during Uninstall never touches a dying session.
std::mutex g_installMutex;

[[noreturn]] void NoHost(const char* use) {
    std::fprintf(stderr, "host: %s used while no host is installed (host::Install comes first)\n", use);
    std::fflush(stderr);
    std::abort();
}

// A thread's message queue goes when the thread ends.
void DropThreadQueue(uint32_t id) {
    std::lock_guard<std::mutex> lock(g_installMutex);
    detail::Session* s = g_session.load();
    if (!s) return;
    std::lock_guard<std::mutex> qlock(s->threadQueueMutex);
    s->threadQueues.erase(id);
}

// Forgets a plain thread's id when it ends (host threads do this themselves).
struct ThreadIdGuard {
    uint32_t id = 0;
    ~ThreadIdGuard() {
        if (id) detail::ForgetThreadId(id);
    }
};
thread_local ThreadIdGuard t_guard;

} // namespace

namespace detail {
Session& CurrentSession(const char* use) {
    Session* s = g_session.load();
    if (!s) NoHost(use);
    return *s;
}

HostState& StateSlot(const void* key, std::unique_ptr<HostState> (*make)()) {
    Session& s = CurrentSession("host state");
    std::lock_guard<std::mutex> lock(s.statesMutex);
    std::unique_ptr<HostState>& p = s.states[key];
    if (!p) p = make();
    return *p;
}
} // namespace detail

using detail::CurrentSession;
using detail::Session;

void Host::PresentRows(int width, int height, const FrameRows& rows) {
    if (width <= 0 || height <= 0) return;
    thread_local std::vector<uint32_t> frame;
    frame.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows(y, frame.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
    PresentFrame(frame.data(), width, height);
}

int Host::ShowSystemMessageBox(const std::string&, const std::string&, uint32_t type) { return FirstButton(type); }

Host& Get() { return *CurrentSession("the host").host; }

bool Installed() { return g_session.load() != nullptr; }

void Install(std::unique_ptr<Host> h) {
    if (!h) {
        std::fprintf(stderr, "host: Install was given no host\n");
        std::abort();
    }
    Uninstall();
    auto s = std::make_unique<Session>();
    s->host = std::move(h);
    s->mainThreadId = CurrentThreadId();
    detail::SetThreadEndHook(&DropThreadQueue);
    {
        std::lock_guard<std::mutex> lock(g_installMutex);
        g_session.store(s.release());
    }
    Get().OnInstalled();
}

void Uninstall() {
    Session* s = g_session.load();
    if (!s) return;
    // Work a waiting thread handed over still runs, so nobody is left blocked.
    if (CurrentThreadId() == s->mainThreadId) PumpMainThreadQueue();
    {
        std::lock_guard<std::mutex> lock(g_installMutex);
        s = g_session.exchange(nullptr);
    }
    delete s; // the other libraries' state and the dialogs first, the host last
}

HWND MainWindowHandle() {
    static HostWindowTag tag;
    return CurrentSession("MainWindowHandle").host->HasWindow() ? &tag : nullptr;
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
    Session& s = CurrentSession("PostMessage");
    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        s.queue.push_back(std::move(m));
    }
    s.queueCv.notify_all();
}

bool PeekMessage(Message& out, bool remove) {
    Session& s = CurrentSession("PeekMessage");
    // Like the system's own peek, this is where pending input turns into
    // messages, and where the main thread does work handed to it.
    if (IsMainThread()) {
        PumpMainThreadQueue();
        s.host->PumpEvents();
    }
    std::lock_guard<std::mutex> lock(s.queueMutex);
    if (s.queue.empty()) return false;
    out = s.queue.front();
    if (remove) s.queue.pop_front();
    return true;
}

void WaitMessage() {
    Session& s = CurrentSession("WaitMessage");
    for (;;) {
        if (IsMainThread()) {
            PumpMainThreadQueue();
            s.host->PumpEvents();
        }
        std::unique_lock<std::mutex> lock(s.queueMutex);
        if (!s.queue.empty()) return;
        s.queueCv.wait_for(lock, std::chrono::milliseconds(5));
        if (!s.queue.empty()) return;
        // On a virtual clock no device input comes by waiting, only messages
        // of other threads; return so the caller's loop goes on (a spurious
        // wake is allowed).
        if (!s.host->RealTime()) return;
    }
}

void SetWindowProc(WindowProc proc) { CurrentSession("SetWindowProc").proc = std::move(proc); }

int64_t DispatchMessage(const Message& m) {
    Session& s = CurrentSession("DispatchMessage");
    if (!s.proc) return 0;
    WindowProc proc = s.proc; // the procedure may replace itself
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

uint32_t CurrentThreadId() {
    uint32_t id = detail::ThisThreadId();
    if (id == 0) {
        id = detail::NewThreadId();
        detail::AdoptThreadId(id);
        t_guard.id = id;
    }
    return id;
}

bool PostThreadMessage(uint32_t threadId, uint32_t msg, uint64_t wParam, int64_t lParam) {
    Session& s = CurrentSession("PostThreadMessage");
    if (threadId == 0 || !detail::IsLiveThreadId(threadId)) return false;
    Message m;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    std::lock_guard<std::mutex> lock(s.threadQueueMutex);
    s.threadQueues[threadId].push_back(std::move(m));
    return true;
}

bool PeekThreadMessage(Message& out, bool remove) {
    Session& s = CurrentSession("PeekThreadMessage");
    uint32_t id = CurrentThreadId();
    std::lock_guard<std::mutex> lock(s.threadQueueMutex);
    auto it = s.threadQueues.find(id);
    if (it == s.threadQueues.end() || it->second.empty()) return false;
    out = it->second.front();
    if (remove) it->second.pop_front();
    return true;
}

// --- main-thread work ----------------------------------------------------

bool IsMainThread() { return CurrentSession("IsMainThread").mainThreadId == CurrentThreadId(); }

void RunOnMainThread(const std::function<void()>& fn) {
    Session& s = CurrentSession("RunOnMainThread");
    if (IsMainThread()) {
        fn();
        return;
    }
    detail::MainWork w;
    w.fn = fn;
    {
        std::lock_guard<std::mutex> lock(s.workMutex);
        s.work.push_back(&w);
    }
    s.queueCv.notify_all(); // wake a main thread waiting for messages
    std::unique_lock<std::mutex> lock(s.workMutex);
    s.workCv.wait(lock, [&] { return w.done; });
}

void PumpMainThreadQueue() {
    Session& s = CurrentSession("PumpMainThreadQueue");
    if (!IsMainThread()) return;
    for (;;) {
        detail::MainWork* w = nullptr;
        {
            std::lock_guard<std::mutex> lock(s.workMutex);
            if (s.work.empty()) return;
            w = s.work.front();
            s.work.pop_front();
        }
        w->fn();
        {
            std::lock_guard<std::mutex> lock(s.workMutex);
            w->done = true;
        }
        s.workCv.notify_all();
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
