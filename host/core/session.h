// What belongs to the installed host (inside host_core only): made by
// Install, destroyed by Uninstall.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "host/core/dialogs.h"
#include "host/core/host.h"

namespace host::detail {

// Work handed to the main thread by another one.
struct MainWork {
    std::function<void()> fn;
    bool done = false;
};

struct Session {
    std::unique_ptr<Host> host;
    uint32_t mainThreadId = 0;

    // The main window's queue and procedure.
    std::mutex queueMutex;
    std::condition_variable queueCv;
    std::deque<Message> queue;
    WindowProc proc;

    // Thread messages, one queue per thread id.
    std::mutex threadQueueMutex;
    std::map<uint32_t, std::deque<Message>> threadQueues;

    std::mutex workMutex;
    std::condition_variable workCv;
    std::deque<MainWork*> work;

    std::mutex dialogsMutex;
    std::unique_ptr<DialogProvider> dialogs;

    std::mutex statesMutex;
    std::map<const void*, std::unique_ptr<HostState>> states;
};

// The installed host's session; stops the process with `use` named when
// none is installed.
Session& CurrentSession(const char* use);

} // namespace host::detail
