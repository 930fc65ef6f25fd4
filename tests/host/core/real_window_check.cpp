// Opens a real SDL window, presents a frame, pumps events, sets the icon,
// warps the pointer and closes it.
// Run under a display (CTest starts it through xvfb-run).
#include <cstdio>
#include <vector>

#include "host/core/host.h"
#include "host/win/sdl_host.h"

int main() {
    host::Install(host::win::CreateSdlHost());
    host::Host& h = host::Get();
    if (h.Kind() != host::Backend::Real || !h.CreateMainWindow("Game", false)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    std::vector<uint32_t> frame(640 * 480, 0x00204080);
    uint32_t start = host::timeGetTime();
    for (int i = 0; i < 10; ++i) {
        h.PresentFrame(frame.data(), 640, 480);
        host::Message m;
        while (host::PeekMessage(m)) {
        }
        host::Sleep(5);
    }
    bool ok = h.HasWindow() && h.FrameNumber() == 10 && h.LastFrame()[0] == 0x00204080 &&
              host::timeGetTime() - start >= 50;
    host::MousePos p;
    ok = ok && h.GetMouse(p);
    std::vector<uint32_t> icon(32 * 32, 0xFF40C080);
    h.SetWindowIcon(icon.data(), 32, 32);
    h.WarpMouse(100, 50);
    ok = ok && h.GetMouse(p) && p.x == 100 && p.y == 50;
    for (int i = 0; i < 5; ++i) {
        h.PumpEvents();
        host::Sleep(5);
    }
    // SDL's own pointer position maps back onto the same picture point.
    ok = ok && h.GetMouse(p) && p.x == 100 && p.y == 50;
    h.SetFullscreen(true);
    h.PresentFrame(frame.data(), 640, 480);
    h.SetFullscreen(false);
    h.DestroyMainWindow();
    ok = ok && !h.HasWindow();
    host::Uninstall();
    std::printf(ok ? "real window ok\n" : "real window FAILED\n");
    return ok ? 0 : 1;
}
