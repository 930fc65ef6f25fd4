// Reading the picture back for the dialogs.
#include "platform/gfx/screen.h"

#include "host/video/present.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/internal.h"

using namespace host::video;

namespace {
// Copies the back buffer out as 0x00RRGGBB pixels: DDReadBackBufferXrgb reports the size first,
// even if the lock then fails, and Read converts the locked pixels, through the palette when there
// is one.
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
