// The mouse for the editor. The host gives the position in picture
// coordinates already, windowed or full screen.
#include "platform/input/input.h"

namespace {
// Each latch is set by the poll that reports a push and cleared by a later poll that finds the
// button up. Both are shared by all callers, so one press is reported once, whichever MouseState
// receives it.
int g_bLeftLatch = 0, g_bRightLatch = 0;
} // namespace

int GetMouseState(MouseState* mouse, int flags, int bWindowed) {
    host::MousePos p;
    if (!host::Get().GetMouse(p)) return 0;
    mouse->pt.x = p.x;
    mouse->pt.y = p.y;
    (void)bWindowed;
    int prevLeft = mouse->bLeft, prevRight = mouse->bRight;
    if (flags & 1) {
        mouse->bLeft = KeyDown(VK_LBUTTON) ? 1 : 0;
        mouse->bRight = KeyDown(VK_RBUTTON) ? 1 : 0;
    }
    if (flags & 2) {
        auto push = [](int held, int& latch) {
            if (!held) {
                latch = 0;
                return 0;
            }
            if (latch) return 0;
            latch = 1;
            return 1;
        };
        mouse->bLeftPush = push(KeyDown(VK_LBUTTON), g_bLeftLatch);
        mouse->bRightPush = push(KeyDown(VK_RBUTTON), g_bRightLatch);
    }
    if (flags & 4) {
        // The previous state was saved before the held state was refreshed, so a release shows
        // only when flag 1 is set in the same call.
        mouse->bLeftRelease = (prevLeft == 1 && mouse->bLeft == 0) ? 1 : 0;
        mouse->bRightRelease = (prevRight == 1 && mouse->bRight == 0) ? 1 : 0;
    }
    return 1;
}
