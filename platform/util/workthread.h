// The one worker thread a load runs on.
#pragma once

#include <cstdint>
#include <memory>

#include "host/sys/thread.h"

using WorkThreadProc = uint32_t (*)(void* param);

struct WorkThread {
    uint32_t dwThreadId = 0;
    std::unique_ptr<host::Thread> hThread; // null when no thread runs

    // Starts proc at once with a null parameter; true when a thread was made.
    bool Start(WorkThreadProc proc);
    bool Resume();
    // Posts WM_QUIT to the thread and waits, a millisecond at a time, until
    // it has ended. Nothing happens when no thread exists.
    void Exit();
};
