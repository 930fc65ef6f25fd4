// The X display connection dying (the server gone, the window's client
// killed from outside): Xlib then calls its I/O error handler, whose default
// ends the process through exit(), running destructors that would talk to
// the dead display. Ours ends the process at once instead, touching nothing.
#include "host/win/display_watch.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace host::win {
namespace {

std::atomic<bool> g_gone{false};

int OnDisplayLost(Display*) {
    g_gone.store(true);
    static const char msg[] = "game: the connection to the display was lost\n";
    (void)!::write(2, msg, sizeof msg - 1);
    // Report.txt and the other logs are plain stdio files.
    std::fflush(nullptr);
    ::_exit(kExitDisplayLost);
}

} // namespace

void WatchDisplayConnection() { XSetIOErrorHandler(OnDisplayLost); }

bool DisplayGone() { return g_gone.load(); }

} // namespace host::win
