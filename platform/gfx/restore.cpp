// Device-loss restore for both back ends, and the DirectDraw colour formats.
#include <cstring>

#include "host/core/host.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxlog.h"
#include "platform/gfx/internal.h"

using namespace host::video;

namespace {
// Brings surfaces back after a lost device, with one entry point for each back end that only logs
// on the other. DDRestoreSurface drops device objects, resets the device and makes the listed
// textures again; DDRestore restores the existing DirectDraw surfaces in place. In both, IsPicture
// decides whether the content can come from a file again or the surface is only marked with bLost.
// DDGetRGBShift and DDPalToRGB16 deal with the position and width of the colour fields in a pixel.
bool IsPicture(const SD* sd) { return sd->szFileName[0] != 0 && std::strcmp(sd->szFileName, "E") != 0; }
} // namespace

int DDRestoreSurface() {
    if (!lpDTCon) {
        DebugLogF("%s", SJ("DDではDDRestoreSurfaceは未対応"));
        return 1;
    }
    if (!lpDevice) return 0;
    DebugLogF("Restore In");
    for (SD* sd : g_TextureList) {
        DT* dt = sd->lpDT;
        // System memory textures stay as they are through the reset. The others must go before it,
        // and their pointers are cleared so that a retry after a failed reset does not release
        // them twice.
        if (!dt || dt->nMemoryType == DTMEMORYTYPE_SYSTEM) continue;
        if (dt->lpTexture) dt->lpTexture->Release();
        dt->lpTexture = nullptr;
        dt->lpSurface = nullptr;
    }
    int i = 0;
    for (Font* f : g_FontList) {
        DebugLogF("Font i = %d", i++);
        f->OnLostDevice();
    }
    if (g_sdBackBuffer.lpDT) {
        lpDevice->ReleaseBackBuffer();
        g_sdBackBuffer.lpDT->lpSurface = nullptr;
    }
    DebugLogF("a-");
    // Reset is tried only in the state that asks for it; in any other the call ends with the
    // objects already let go, and a later call can start again.
    if (lpDevice->TestCooperativeLevel() != kErrDeviceNotReset) {
        DebugLogF("%s", SJ("復旧失敗…リセット可能な状態ではありません…"));
        return 0;
    }
    DebugLogF("a");
    if (lpDevice->Reset() != kOk) return 0;
    lpDTCon->bSceneOpen = 0;
    D3DSetDefaultRenderState();
    if (g_sdBackBuffer.lpDT) g_sdBackBuffer.lpDT->lpSurface = lpDevice->AcquireBackBuffer();

    std::vector<SD*> list = g_TextureList;  // a mirror's temporary joins and leaves the list
    i = 0;
    for (SD* sd : list) {
        DebugLogF("i = %d lpSD->szSurfaceType = %s lpSD->szFileName = %s Size = (%d,%d)", i++, sd->szSurfaceType, sd->szFileName,
                  sd->nWidth, sd->nHeight);
        DT* dt = sd->lpDT;
        if (!dt) continue;
        if (IsPicture(sd)) {
            char file[260];
            std::memcpy(file, sd->szFileName, sizeof file);
            // The final 1 marks a restore: texture number, vertex buffer and place in
            // g_TextureList stay as they are. A surface with a base gets its sizes only, no
            // texture.
            if (DDCreateSurfaceFromFile(sd, file, dt->bColorKey, g_nDDBpp, sd->nMemory, dt->nMemoryType, sd->lpBase != nullptr, 0,
                                        sd->nRevWidth, sd->nRevHeight, 1) != SURFFILE_OK)
                DebugLogF("Err");
        } else {
            if (!DDCreateSurface(sd, sd->nWidth, sd->nHeight, dt->bColorKey, sd->nMemory, dt->nMemoryType, sd->lpBase != nullptr, 1))
                DebugLogF("Err");
            sd->bLost = 1;
        }
    }
    // The resting render target is a texture made again just now.
    GfxRestoreRenderTarget();
    for (Font* f : g_FontList) f->Restore();
    if (!g_bDDWindowed && host::Installed()) host::Get().RestoreWindow();
    DebugLogF("Restore Out");
    return 1;
}

bool DDRestore() {
    if (lpDTCon) {
        DebugLogF("%s", SJ("D3DではDDRestoreは未対応"));
        return true;
    }
    DrawSurface* primary = g_sdPrimary.lpDDS ? g_sdPrimary.lpDDS->lpDDSurface : nullptr;
    // The primary stands for the whole set: while it is not lost, the other surfaces are not
    // looked at.
    if (!primary || !primary->IsLost()) return true;
    primary->Restore();
    DrawSurface* back = g_sdBackBuffer.lpDDS ? g_sdBackBuffer.lpDDS->lpDDSurface : nullptr;
    if (back && back->IsLost()) back->Restore();
    for (SD& sd : g_Surface) {
        DrawSurface* s = sd.lpDDS ? sd.lpDDS->lpDDSurface : nullptr;
        if (!s || !s->IsLost()) continue;
        s->Restore();
        if (sd.nMemory == 0) {
            if (IsPicture(&sd)) DDReloadBitmap(&sd, g_nDDBpp);
            else sd.bLost = 1;
        }
    }
    if (g_nDDBpp == 8) DDSetHardwarePalette(0, 256, g_PaletteBackup);
    for (Font* f : g_FontList) f->Restore();
    return true;
}

void DDGetRGBShift(RGBFormat* fmt) {
    if (!g_lpDD || !fmt) return;
    ChannelLayout l = LayoutOf(g_lpDD->DisplayFormat());
    int bits = g_lpDD->DisplayBpp();
    // Counts shift up from its value on entry, so fmt must come in zeroed. For the mask 0xF800 it
    // steps to 11 and leaves 0x1F as the field mask.
    auto walk = [bits](uint32_t mask, int32_t& shift, int32_t& outMask) {
        if (!mask) return;
        for (int b = 0; b < bits; ++b) {
            if (mask & (1u << b)) {
                outMask = static_cast<int32_t>(mask >> shift);
                return;
            }
            ++shift;
        }
    };
    if (g_lpDD->DisplayFormat() == PixelFormat::I8) return;
    walk(l.rMax << l.rShift, fmt->nRShift, fmt->nRMask);
    walk(l.gMax << l.gShift, fmt->nGShift, fmt->nGMask);
    walk(l.bMax << l.bShift, fmt->nBShift, fmt->nBMask);
}

uint32_t DDPalToRGB16(const PALETTEENTRY& e) {
    if (lpDTCon) {
        DebugLogF("%s", SJ("DDPalToRGB16はDirect3Dでは未対応"));
        return 0;
    }
    const RGBFormat& f = g_SurfaceFormat;
    // Components are masked, not scaled: with nRMask 0x1F a peRed of 20 stays 20 and moves up by
    // nRShift.
    return (uint32_t(e.peBlue) & uint32_t(f.nBMask)) << f.nBShift | (uint32_t(e.peGreen) & uint32_t(f.nGMask)) << f.nGShift |
           (uint32_t(e.peRed) & uint32_t(f.nRMask)) << f.nRShift;
}
