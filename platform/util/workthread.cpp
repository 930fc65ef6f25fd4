#include "platform/util/workthread.h"

#include "host/core/host.h"
#include "platform/log/log.h"

bool WorkThread::Start(WorkThreadProc proc) {
    if (!proc) return false;
    hThread = host::Thread::Start([proc] { proc(nullptr); });
    if (!hThread) return false;
    dwThreadId = hThread->Id();
    return true;
}

// Threads are never created suspended here, so there is nothing to resume.
bool WorkThread::Resume() { return true; }

void WorkThread::Exit() {
    if (!hThread) return;
    while (!Resume()) {
    }
    DebugLogF("Exit A");
    host::PostThreadMessage(dwThreadId, WM_QUIT, 0, 0);
    DebugLogF("Exit B");
    DebugLogF("Exit C");
    // Sleep on the main thread also runs work the worker hands over
    // (a message box), so the worker can always finish.
    while (!hThread->Finished()) host::Sleep(1);
    DebugLogF("Exit D");
    hThread.reset();
    DebugLogF("Exit E");
}
