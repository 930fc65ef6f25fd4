// Hooks the log and util libraries call back through once the devices exist.
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxlog.h"
#include "platform/gfx/internal.h"

namespace {

// Message boxes in full screen go through dialog mode.
bool MesBoxThroughDevices(const char* text, const char* caption, uint32_t type, int* pResult) {
    if (!g_bDDInit || g_bDDWindowed) return false;
    int r = DDMesBox(text, caption, type);
    if (pResult) *pResult = r;
    return true;
}

// The pacer's statistics overlay in 8 x 16 bitmap-font cells.
void OverlayText(void* fontSD, int x, int y, const char* text) {
    DDDrawText(&g_sdBackBuffer, x, y, 8, 16, static_cast<SD*>(fontSD), text);
}

} // namespace

void GfxInstallHooks() {
    SetDDMesBoxHook(&MesBoxThroughDevices);
    SetFrameWaitD3DActive(lpDTCon != nullptr);
    SetFrameWaitTextHook(&OverlayText);
}
