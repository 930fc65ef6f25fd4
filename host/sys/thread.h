// Threads of the host: each has a thread id (for thread messages) from the
// moment it is created, so a message posted right after the start arrives.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace host {

class Thread {
public:
    // Starts fn on a new thread at once. Null when no thread could be made.
    static std::unique_ptr<Thread> Start(std::function<void()> fn);
    ~Thread(); // waits for the thread to end
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    uint32_t Id() const { return id_; }
    bool Finished() const { return done_->load(); }
    void Join();

private:
    Thread() = default;
    uint32_t id_ = 0;
    std::shared_ptr<std::atomic<bool>> done_;
    std::thread t_;
};

// Host threads still running (the headless clock keeps step with them).
int LiveThreadCount();

// Thread-id bookkeeping used by the message queues.
namespace detail {
uint32_t NewThreadId();
void AdoptThreadId(uint32_t id); // the calling thread takes this id
bool IsLiveThreadId(uint32_t id);
// Forgets the id and tells the thread-end hook, so that what was kept for
// the thread (its message queue) goes with it.
void ForgetThreadId(uint32_t id);
using ThreadEndHook = void (*)(uint32_t id);
void SetThreadEndHook(ThreadEndHook hook);
// The calling thread's id; 0 until it was given one.
uint32_t ThisThreadId();
} // namespace detail

} // namespace host
