// Hooks the log and util libraries call back through once the devices exist.
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxlog.h"
#include "platform/gfx/internal.h"
#include "platform/util/filedialog.h"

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

// The file dialogs show entry 0 of the 8-bit palette black, and put it back
// from the palette as shown afterwards.
void PaletteEntryZeroBlack() {
    if (g_lpDDPalette) g_lpDDPalette->entries[0] = PALETTEENTRY{0, 0, 0, 0};
}
void PaletteEntryZeroBack() {
    if (g_lpDDPalette) g_lpDDPalette->entries[0] = g_PaletteBackup[0];
}

} // namespace

void GfxInstallHooks() {
    SetFileDialogPaletteHooks(&PaletteEntryZeroBlack, &PaletteEntryZeroBack);
    SetDDMesBoxHook(&MesBoxThroughDevices);
    SetFrameWaitD3DActive(lpDTCon != nullptr);
    SetFrameWaitTextHook(&OverlayText);
}
