/*
 * Starts threads that carry a numeric id and keeps the set of ids in use. Start takes the id and
 * raises the count before the thread exists; the new thread adopts the id, runs fn, then drops the
 * id, lowers the count and sets its done flag, in that order.
 */
#include "host/sys/thread.h"

#include <mutex>
#include <set>

namespace host {
namespace {

std::atomic<uint32_t> g_nextId{1};
std::atomic<int> g_live{0};
std::atomic<detail::ThreadEndHook> g_endHook{nullptr};
std::mutex g_idMutex;
std::set<uint32_t>& LiveIds() {
    static std::set<uint32_t> ids;
    return ids;
}

} // namespace

namespace detail {
thread_local uint32_t t_threadId = 0;

uint32_t NewThreadId() {
    uint32_t id = g_nextId.fetch_add(1);
    std::lock_guard<std::mutex> lock(g_idMutex);
    LiveIds().insert(id);
    return id;
}
void AdoptThreadId(uint32_t id) { t_threadId = id; }
bool IsLiveThreadId(uint32_t id) {
    std::lock_guard<std::mutex> lock(g_idMutex);
    return LiveIds().count(id) != 0;
}
void ForgetThreadId(uint32_t id) {
    {
        // The lock ends before the hook runs, so a hook can call IsLiveThreadId without
        // deadlocking on this mutex.
        std::lock_guard<std::mutex> lock(g_idMutex);
        LiveIds().erase(id);
    }
    if (ThreadEndHook hook = g_endHook.load()) hook(id);
}
void SetThreadEndHook(ThreadEndHook hook) { g_endHook.store(hook); }
uint32_t ThisThreadId() { return t_threadId; }
} // namespace detail

std::unique_ptr<Thread> Thread::Start(std::function<void()> fn) {
    std::unique_ptr<Thread> t(new Thread());
    t->id_ = detail::NewThreadId();
    t->done_ = std::make_shared<std::atomic<bool>>(false);
    uint32_t id = t->id_;
    auto done = t->done_;
    g_live.fetch_add(1);
    try {
        t->t_ = std::thread([fn = std::move(fn), id, done]() {
            detail::AdoptThreadId(id);
            fn();
            detail::ForgetThreadId(id);
            g_live.fetch_sub(1);
            done->store(true);
        });
    } catch (...) {
        // No thread was made to run the closing steps, so the count and the id are taken back
        // here.
        g_live.fetch_sub(1);
        detail::ForgetThreadId(id);
        return nullptr;
    }
    return t;
}

Thread::~Thread() { Join(); }

void Thread::Join() {
    if (t_.joinable()) t_.join();
}

int LiveThreadCount() { return g_live.load(); }

} // namespace host
