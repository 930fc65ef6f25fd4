// Watches the X display connection of the real host.
#pragma once

namespace host::win {

// The exit code when the display goes away under the program.
constexpr int kExitDisplayLost = 1;

// Installs the handler for a lost X connection; call once the video
// subsystem is up on X11.
void WatchDisplayConnection();
bool DisplayGone();

} // namespace host::win
