// The real host over SDL2: one window showing the 640 x 480 picture scaled
// with its aspect kept (nearest neighbour), SDL's keyboard, mouse and
// joysticks, the real clock, SDL's own message box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/core/host.h"

namespace host::win {

std::unique_ptr<Host> CreateSdlHost();

// Maps a point of a window of winW x winH onto the picture of picW x picH
// shown letterboxed in it (exposed for tests).
MousePos WindowToPicture(int x, int y, int winW, int winH, int picW = 640, int picH = 480);
// The inverse: a window point that WindowToPicture maps onto picture point
// (x, y); exact whenever the picture is shown at least at its own size.
MousePos PictureToWindow(int x, int y, int winW, int winH, int picW = 640, int picH = 480);

} // namespace host::win
