// Reading the picture back for the dialogs, and keeping the 8-bit palette.
#include "platform/gfx/screen.h"

#include "host/video/present.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/internal.h"

using namespace host::video;

namespace {
Palette g_kept{};
bool g_hasKept = false;

bool Read(SD* sd, std::vector<uint32_t>& out) {
    SurfaceLock lock;
    if (!lock.Lock(sd)) return false;
    ToXrgb(*lock.m_lpBuffer, g_lpDDPalette ? &g_lpDDPalette->entries : nullptr, out);
    return true;
}
} // namespace

bool DDReadBackBufferXrgb(std::vector<uint32_t>& out, int* pWidth, int* pHeight) {
    if (!g_bDDInit) return false;
    if (pWidth) *pWidth = g_sdBackBuffer.nWidth;
    if (pHeight) *pHeight = g_sdBackBuffer.nHeight;
    return Read(&g_sdBackBuffer, out);
}

bool DDReadScreenXrgb(std::vector<uint32_t>& out) {
    if (!g_bDDInit) return false;
    if (!lpDTCon && !g_bDDWindowed) return Read(&g_sdPrimary, out);
    return Read(&g_sdBackBuffer, out);
}

void DDKeepPalette() {
    if (!g_lpDDPalette || g_nDDBpp != 8) return;
    g_kept = g_lpDDPalette->entries;
    g_hasKept = true;
}

void DDRestoreKeptPalette() {
    if (!g_lpDDPalette || !g_hasKept) return;
    g_lpDDPalette->entries = g_kept;
    g_hasKept = false;
}

void DDSetPaletteEntry(int index, uint8_t r, uint8_t g, uint8_t b) {
    if (!g_lpDDPalette || g_nDDBpp != 8 || index < 0 || index > 255) return;
    g_lpDDPalette->entries[index] = PaletteEntry{r, g, b, g_lpDDPalette->entries[index].peFlags};
}
