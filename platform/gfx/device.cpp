// The two graphics devices: start parameters, contexts, creation and
// release, draw state, scene bracket, render targets, presentation.
#include <cstring>

#include "host/core/host.h"
#include "host/video/present.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxlog.h"
#include "platform/gfx/internal.h"

using namespace host::video;

// Brings up and tears down one of two drawing paths, Direct3D or DirectDraw, over a shared set of
// globals. DDInit stores the start parameters first, because D3DInit, DDInitFullScreen and
// DDInitWindow read settings back from here. A non-null lpDTCon marks the Direct3D path as live,
// and g_lpDD does the same for DirectDraw. A Direct3D frame runs from D3DBeginScene to D3DPresent,
// which closes the scene itself, while a DirectDraw frame is shown by DDFlipPrimary. DDRelease
// takes down whichever path is up, freeing surfaces and fonts before the device they belong to.
int g_bDDD3D = 0;
HWND g_hDDWnd = nullptr;
int g_nDDWidth = 0, g_nDDHeight = 0, g_nDDBpp = 0, g_nDDBytesPerPixel = 0;
int g_bDDWindowed = 0, g_nDDBackBuffers = 0, g_bDDVSync = 0, g_nDDRefresh = 0, g_bDDUseRefresh = 0;
SD* g_lpDDSurfaceTable = nullptr;
BitmapListEntry* g_lpDDBitmapList = nullptr;
int g_nDDSurfaceCount = 0;
uint32_t g_dwTransmit = 0;
int g_bDDInit = 0, g_bDDMadeOnce = 0;

void* g_lpD3D = nullptr;
Device3D* lpDevice = nullptr;
DrawDevice* g_lpDD = nullptr;
DrawPalette* g_lpDDPalette = nullptr;
DDClipper* g_lpDDClipper = nullptr;
GfxRect g_rcWindow{0, 0, 0, 0};
int g_nDesktopBpp = 32;

RGBFormat g_SurfaceFormat{};
RGBFormat g_BackBufferFormat{};
DTCon* lpDTCon = nullptr;
DDCon* g_lpDDCon = nullptr;
DeviceCaps g_DDDeviceCaps;

namespace {
// Only the address matters: g_lpD3D points here as a non-null mark that Direct3D is up, so
// DDRelease clears that pointer without deleting anything.
int g_d3dToken = 0;

// Mouse cursor count as ShowCursor keeps it: shown while 0 or more.
int g_nCursorCount = 0;
} // namespace

// Calls nest as with the Windows ShowCursor: after two hides from a count of 0 (now -2), one show
// gives -1 and the cursor stays hidden; a second show brings it back.
void GfxShowCursor(bool show) {
    g_nCursorCount += show ? 1 : -1;
    if (host::Installed()) host::Get().ShowMouseCursor(g_nCursorCount >= 0);
}
// Drives the count down to exactly -1 however many shows were pending, so a single
// GfxShowCursor(true) afterwards makes the cursor visible again.
void GfxHideCursorFully() {
    while (g_nCursorCount >= 0) GfxShowCursor(false);
    // Needed when the count was already negative: the loop then makes no call, and the host would
    // not be told.
    if (host::Installed()) host::Get().ShowMouseCursor(false);
}
// Mirror of GfxHideCursorFully: a count of -3 is raised to 0, the lowest value that still shows
// the cursor.
void GfxShowCursorFully() {
    while (g_nCursorCount < 0) GfxShowCursor(true);
    if (host::Installed()) host::Get().ShowMouseCursor(true);
}

// Returns false as soon as the chosen path fails; g_bDDInit and g_bDDMadeOnce are set and the
// hooks installed only after full success. The last parameter is ignored.
bool DDInit(int bD3D, HWND hWnd, int nWidth, int nHeight, int nBpp, int bVSync, int bWindowed, int nBackBuffers, int nRefresh,
            int bUseRefresh, SD* lpSurfaceTable, BitmapListEntry* lpBitmapList, int nCount, int) {
    g_bDDD3D = bD3D;
    g_hDDWnd = hWnd;
    g_nDDWidth = nWidth;
    g_nDDHeight = nHeight;
    g_nDDBpp = nBpp;
    // Whole bytes by integer division: 16 gives 2, 32 gives 4, and a depth under 8 gives 0.
    g_nDDBytesPerPixel = nBpp / 8;
    g_bDDVSync = bVSync;
    g_bDDWindowed = bWindowed;
    g_nDDBackBuffers = nBackBuffers;
    g_nDDRefresh = nRefresh;
    g_bDDUseRefresh = bUseRefresh;
    g_lpDDSurfaceTable = lpSurfaceTable;
    g_lpDDBitmapList = lpBitmapList;
    g_nDDSurfaceCount = nCount;

    if (bD3D) {
        if (!D3DInit()) return false;
    } else if (!bWindowed) {
        // The old setup has to go before the new context is made: DDRelease deletes g_lpDDCon, so
        // releasing later would destroy the fresh one.
        if (g_bDDMadeOnce) DDEnd();
        // A fall-back from Direct3D starts from a zeroed format, else the
        // DirectDraw shifts would be added to the Direct3D ones.
        g_SurfaceFormat = RGBFormat{};
        g_lpDDCon = new DDCon;
        if (!DDCheckInitError(DDInitFullScreen(hWnd, nWidth, nHeight, nBpp, nBackBuffers))) return false;
    } else {
        if (g_lpDD) g_lpDD->SetWindowed(nWidth, nHeight, nBpp);
        if (g_bDDMadeOnce) DDRelease();
        g_SurfaceFormat = RGBFormat{};
        g_lpDDCon = new DDCon;
        if (!DDCheckInitError(DDInitWindow(hWnd))) return false;
    }
    g_bDDInit = 1;
    // Stays 1 after DDRelease, unlike g_bDDInit, so a later DirectDraw start knows that an earlier
    // setup may need releasing.
    g_bDDMadeOnce = 1;
    GfxInstallHooks();
    return true;
}

// Builds the Direct3D path in dependency order: context, pixel formats, device, default states,
// back buffer, then the two surfaces that DDCreateSurface makes. Size, depth and window mode come
// from the globals DDInit has filled in, so it can't be called on its own beforehand.
bool D3DInit() {
    int ddi = GetDDIVersion();
    // Checked before anything is allocated, so this refusal leaves nothing to release.
    if (ddi < 9) {
        ReportLogF("%s%d", SJ("ビデオカードのドライバがDirectX9をサポートしていません！ "), ddi);
        return false;
    }
    g_lpD3D = &g_d3dToken;
    lpDTCon = new DTCon;
    lpDTCon->bPow2 = 0;
    lpDTCon->bSquareOnly = 0;
    lpDTCon->bDynamicTextures = 0;
    lpDTCon->lpsdRestingTarget = nullptr;
    lpDTCon->bVirtualBackBuffer = 0;
    lpDTCon->dwVertexColor = 0xFFFFFFFFu;
    lpDTCon->nColorOp = D3DTOP_MODULATE;
    // Only a starting value: D3DResetAlphaOp further down replaces it with D3DTOP_SELECTARG1
    // before this function ends.
    lpDTCon->nAlphaOp = D3DTOP_MODULATE;
    lpDTCon->strError.clear();

    PresentParams pp;
    pp.windowed = g_bDDWindowed != 0;
    pp.width = g_nDDWidth;
    pp.height = g_nDDHeight;
    pp.vsync = g_bDDVSync != 0;
    // The host's display runs at 60 Hz, so asking the desktop for 60 Hz
    // with vertical sync always succeeds here.

    lpDTCon->caps = g_DDDeviceCaps;
    lpDTCon->bPow2 = lpDTCon->caps.pow2;
    lpDTCon->bSquareOnly = lpDTCon->caps.squareOnly;
    lpDTCon->bDynamicTextures = lpDTCon->caps.dynamicTextures;

    // The depth picks back buffer, texture and shift/mask formats together, and they must agree.
    // At 16 bits a window uses 1555 and full screen 565, while textures stay 1555 in both so that
    // they keep an alpha bit. Depths other than 16 and 32 are refused before a device is made.
    if (g_nDDBpp == 16) {
        lpDTCon->fmtBackBuffer = g_bDDWindowed ? PixelFormat::ARGB1555 : PixelFormat::RGB565;
        lpDTCon->fmtTexture = PixelFormat::ARGB1555;
        // Shifts come first, then masks. In 1555 red has shift 10 and mask 31, so full red is 31
        // << 10 = 0x7C00; in 565 the shift is 11, giving 0xF800, and green has 6 bits (mask 63).
        g_SurfaceFormat = RGBFormat{10, 5, 0, 15, 31, 31, 31, 1};
        g_BackBufferFormat = g_bDDWindowed ? RGBFormat{10, 5, 0, 15, 31, 31, 31, 1} : RGBFormat{11, 5, 0, 16, 31, 63, 31, 0};
    } else if (g_nDDBpp == 32) {
        lpDTCon->fmtBackBuffer = PixelFormat::XRGB8888;
        lpDTCon->fmtTexture = PixelFormat::ARGB8888;
        g_SurfaceFormat = RGBFormat{16, 8, 0, 24, 255, 255, 255, 255};
    } else {
        return false;
    }
    pp.backBufferFormat = lpDTCon->fmtBackBuffer;

    lpDevice = new Device3D(pp, lpDTCon->caps);
    // The device must be current before the surfaces further down are created, and DDRelease
    // withdraws it again before deleting it.
    SetCurrentDevice3D(lpDevice);
    ReportLogF("Device HAL-HARD");
    ReportLogF("%s", lpDTCon->fmtBackBuffer == PixelFormat::XRGB8888 ? "X8R8G8B8"
                     : lpDTCon->fmtBackBuffer == PixelFormat::RGB565 ? "R5G6B5"
                                                                     : "A1R5G5B5");
    lpDTCon->pp = pp;
    lpDTCon->fmtDisplay = lpDTCon->fmtBackBuffer;

    D3DSetDefaultRenderState();
    D3DResetVertexColor();
    D3DResetColorOp();
    D3DResetAlphaOp();

    // The back buffer is not made by DDCreateSurface: its picture belongs to the device, so the
    // holder is filled in by hand with the size, format and render target mark that a created
    // surface would carry. D3DSetRenderTarget refuses a surface without that mark.
    SD& bb = g_sdBackBuffer;
    bb.CreateHolder();
    bb.nWidth = bb.nTexWidth = g_nDDWidth;
    bb.nHeight = bb.nTexHeight = g_nDDHeight;
    bb.nMemory = 0;
    bb.lpDT->nMemoryType = 0;
    std::strcpy(bb.szSurfaceType, "BackBuffer");
    bb.lpDT->bRenderTarget = 1;
    if (lpDevice->CreateVertexBuffer(&bb.lpDT->lpVB) != kOk) {
        ReportLogF("Back CreateVertexBuffer Err %x", 0u);
        return false;
    }
    bb.lpDT->lpSurface = lpDevice->AcquireBackBuffer();
    bb.lpDT->desc.Format = lpDTCon->fmtBackBuffer;
    bb.lpDT->desc.Width = g_nDDWidth;
    bb.lpDT->desc.Height = g_nDDHeight;
    // The back buffer takes number 0, and the counter is left at 1.
    bb.lpDT->nTexNo = 0;
    lpDTCon->nTexCounter = 1;

    // This first call only settles the flag and the resting target pointer. If g_sdVirBackBuffer
    // has no picture yet, the render target is not switched, which is why the call is repeated
    // once the surface has been created.
    D3DSetVirtualBackBuffer(0);
    if (DDCreateSurface(&g_sdVirBackBuffer, g_nDDWidth, g_nDDHeight, 0, 0, 0, 0, 0))
        std::strcpy(g_sdVirBackBuffer.szSurfaceType, "VirBackBuffer");
    if (DDCreateSurface(&g_sdWork, g_nDDWidth, g_nDDHeight, 0, 0, 0, 0, 0)) std::strcpy(g_sdWork.szSurfaceType, "WorkSD");
    // The resting target exists now.
    D3DSetVirtualBackBuffer(0);
    if (!g_bDDWindowed) GfxHideCursorFully();
    return true;
}

// Sets up a primary with an attached back buffer plus a work surface. The result is a DDINIT code
// that DDCheckInitError turns into a bool. An existing g_lpDD is reused, and a failure returns at
// once, leaving what was made so far for DDRelease.
int DDInitFullScreen(HWND hWnd, int nWidth, int nHeight, int nBpp, int nBackBuffers) {
    g_sdPrimary.nWidth = g_sdBackBuffer.nWidth = g_sdDDWork.nWidth = nWidth;
    g_sdPrimary.nHeight = g_sdBackBuffer.nHeight = g_sdDDWork.nHeight = nHeight;
    g_sdPrimary.nTexWidth = g_sdBackBuffer.nTexWidth = nWidth;
    g_sdPrimary.nTexHeight = g_sdBackBuffer.nTexHeight = nHeight;
    g_sdPrimary.nMemory = g_sdBackBuffer.nMemory = 0;
    g_sdDDWork.nMemory = 1;

    if (!g_lpDD) g_lpDD = new DrawDevice;
    SetCurrentDrawDevice(g_lpDD);
    if (g_bDDUseRefresh) {
        // With a refresh rate requested the mode is tried twice, and only a second failure counts:
        // the && skips the second attempt when the first one works.
        if (g_lpDD->SetDisplayMode(nWidth, nHeight, nBpp) != kOk && g_lpDD->SetDisplayMode(nWidth, nHeight, nBpp) != kOk) {
            ReportLogF("SetDisplayMode Err");
            return DDINIT_SETDISPLAYMODE_ERR;
        }
    } else if (g_lpDD->SetDisplayMode(nWidth, nHeight, nBpp) != kOk) {
        ReportLogF("SetDisplayMode Err");
        return DDINIT_SETDISPLAYMODE_ERR;
    }
    (void)nBackBuffers;  // one or two back buffers behave alike on this device
    g_sdPrimary.CreateHolder();
    if (g_lpDD->CreatePrimary(true, &g_sdPrimary.lpDDS->lpDDSurface) != kOk) {
        ReportLogF("Primary CreateSurface Err");
        return DDINIT_CREATESURFACE_ERR;
    }
    g_sdBackBuffer.CreateHolder();
    // Borrowed, not owned: this is the surface attached to the primary. ReleaseScreenSD depends on
    // the two pointers being equal to avoid freeing it twice.
    g_sdBackBuffer.lpDDS->lpDDSurface = g_sdPrimary.lpDDS->lpDDSurface->attached;
    if (!g_sdBackBuffer.lpDDS->lpDDSurface) {
        ReportLogF("GetAttachedSurface Err");
        return DDINIT_GETATTACHEDSURFACE_ERR;
    }
    if (!DDCreateSurface(&g_sdDDWork, nWidth, nHeight, 0, 1, 0, 0, 0)) return DDINIT_CREATESURFACE_ERR;

    g_lpDDPalette = g_lpDD->CreatePalette();
    // Placeholder colours until a real palette is set: entry i gets red and green i and no blue,
    // so entry 100 is (100, 100, 0). Entry 0 is then overwritten with pure blue.
    for (int i = 0; i < 256; ++i) g_lpDDPalette->entries[i] = PALETTEENTRY{uint8_t(i), uint8_t(i), 0, PC_RESERVED};
    g_lpDDPalette->entries[0] = PALETTEENTRY{0, 0, 255, PC_RESERVED};
    // Only depths up to 8 bits use the palette on the primary. Deeper modes need the channel
    // shifts instead, and DDInit has zeroed g_SurfaceFormat beforehand because DDGetRGBShift adds
    // to it.
    if (nBpp <= 8) {
        if (g_sdPrimary.lpDDS->lpDDSurface->SetPalette(g_lpDDPalette) != kOk) {
            ReportLogF("SetPalette Err");
            return DDINIT_SETPALETTE_ERR;
        }
    } else {
        DDGetRGBShift(&g_SurfaceFormat);
    }
    (void)hWnd;
    GfxHideCursorFully();
    return DDINIT_OK;
}

// The windowed counterpart of DDInitFullScreen. The primary has no flip chain here, so the back
// buffer is a surface of its own and DDFlipPrimary shows it by a copy.
int DDInitWindow(HWND hWnd) {
    // The client area in screen coordinates: the host's picture is the window.
    g_rcWindow = GfxRect{0, 0, g_nDDWidth, g_nDDHeight};
    int w = g_rcWindow.right - g_rcWindow.left, h = g_rcWindow.bottom - g_rcWindow.top;
    g_sdPrimary.nWidth = g_sdBackBuffer.nWidth = g_sdDDWork.nWidth = w;
    g_sdPrimary.nHeight = g_sdBackBuffer.nHeight = g_sdDDWork.nHeight = h;
    g_sdPrimary.nMemory = g_sdBackBuffer.nMemory = 0;
    g_sdDDWork.nMemory = 1;
    g_nDesktopBpp = 32;

    if (!g_lpDD) {
        g_lpDD = new DrawDevice;
        SetCurrentDrawDevice(g_lpDD);
    }
    // The desktop's format is the display's; this device shows any depth.
    g_lpDD->SetWindowed(w, h, g_nDDBpp);
    g_sdPrimary.CreateHolder();
    if (g_lpDD->CreatePrimary(false, &g_sdPrimary.lpDDS->lpDDSurface) != kOk) {
        ReportLogF("Primary CreateSurface Err");
        return DDINIT_CREATESURFACE_ERR;
    }
    if (!DDCreateSurface(&g_sdBackBuffer, w, h, 0, 0, 0, 0, 0)) return DDINIT_CREATESURFACE_ERR;
    if (!DDCreateSurface(&g_sdDDWork, w, h, 0, 1, 0, 0, 0)) return DDINIT_CREATESURFACE_ERR;

    g_lpDDPalette = g_lpDD->CreatePalette();
    for (int i = 0; i < 256; ++i) {
        // Windows keeps ten static colours at each end of a 256-colour palette, so only entries 10
        // to 245 get their own colour. For 0 to 9 and 246 to 255, PC_EXPLICIT makes the red field
        // a hardware palette index, which leaves the system colour in place.
        if (i >= 10 && i <= 245) g_lpDDPalette->entries[i] = PALETTEENTRY{uint8_t(i), uint8_t(i), 0, PC_RESERVED};
        else g_lpDDPalette->entries[i] = PALETTEENTRY{uint8_t(i), 0, 0, PC_EXPLICIT};
    }
    if (g_nDDBpp <= 8) {
        if (g_sdPrimary.lpDDS->lpDDSurface->SetPalette(g_lpDDPalette) != kOk) {
            ReportLogF("SetPalette Err");
            return DDINIT_SETPALETTE_ERR;
        }
    } else {
        DDGetRGBShift(&g_SurfaceFormat);
    }
    g_lpDDClipper = new DDClipper;
    g_lpDDClipper->hWnd = hWnd;
    GfxShowCursorFully();
    return DDINIT_OK;
}

// Logs the name of a failed step. A code not listed here, DDINIT_OK among them, counts as success,
// so a new error code needs its own case or DDInit will carry on after it.
bool DDCheckInitError(int nCode) {
    const char* name = nullptr;
    switch (nCode) {
    case DDINIT_CREATEEX_ERR: name = "CREATEEX_ERR"; break;
    case DDINIT_SETCOOPLEVEL_ERR: name = "SETCOOPLEVEL_ERR"; break;
    case DDINIT_SETDISPLAYMODE_ERR: name = "SETDISPLAYMODE_ERR"; break;
    case DDINIT_CREATESURFACE_ERR: name = "CREATESURFACE_ERR"; break;
    case DDINIT_GETATTACHEDSURFACE_ERR: name = "GETATTACHEDSURFACE_ERR"; break;
    case DDINIT_CREATEPALETTE_ERR: name = "CREATEPALETTE_ERR"; break;
    case DDINIT_SETPALETTE_ERR: name = "SETPALETTE_ERR"; break;
    case DDINIT_CLIPPER_ERR: name = "CLIPPER_ERR"; break;
    case DDINIT_SETHWND_ERR: name = "SETHWND_ERR"; break;
    case DDINIT_SETCLIPPER_ERR: name = "SETCLIPPER_ERR"; break;
    default: return true;
    }
    DebugLogF("%s", name);
    return false;
}

namespace {
// Drops the back buffer's borrowed pointer when it is the primary's attached surface, so that
// DDReleaseSD frees the holder but not the picture. The test reads the primary, so the back buffer
// must be released before it.
void ReleaseScreenSD(SD& sd) {
    if (sd.lpDDS) {
        // The attached back buffer goes with the primary.
        if (&sd == &g_sdBackBuffer && g_sdPrimary.lpDDS && g_sdPrimary.lpDDS->lpDDSurface &&
            g_sdPrimary.lpDDS->lpDDSurface->attached == sd.lpDDS->lpDDSurface)
            sd.lpDDS->lpDDSurface = nullptr;
    }
    DDReleaseSD(&sd);
}
} // namespace

// The two blocks are independent, and each does nothing if its path was never set up, so repeated
// calls are harmless. Both release the surface table, the screen surfaces and the fonts before the
// device itself.
void DDRelease() {
    if (g_lpDD) {
        for (int i = 0; i < g_nDDSurfaceCount && g_lpDDSurfaceTable; ++i) DDReleaseSurface(&g_lpDDSurfaceTable[i]);
        delete g_lpDDClipper;
        g_lpDDClipper = nullptr;
        if (g_lpDDPalette) g_lpDD->ReleasePalette(g_lpDDPalette);
        g_lpDDPalette = nullptr;
        ReleaseScreenSD(g_sdBackBuffer);
        ReleaseScreenSD(g_sdPrimary);
        DDReleaseSD(&g_sdDDWork);
        GfxReleaseFontObjects();
        // A count above zero means that something still holds on to the device, and the user gets
        // a message. Everything released above has to stay above this call, or the count would
        // include it.
        if (g_lpDD->Release() > 0) GfxMessageBox(SJ("解放漏れがあります"), "DirectDraw", MB_ICONHAND);
        // Withdrawn before the delete so that the current device pointer never refers to freed
        // memory.
        if (CurrentDrawDevice() == g_lpDD) SetCurrentDrawDevice(nullptr);
        delete g_lpDD;
        g_lpDD = nullptr;
        delete g_lpDDCon;
        g_lpDDCon = nullptr;
    }
    // Either pointer is enough, which also covers a D3DInit that gave up after creating its
    // context but before its device.
    if (lpDTCon || lpDevice) {
        for (int i = 0; i < g_nDDSurfaceCount && g_lpDDSurfaceTable; ++i) DDReleaseSurface(&g_lpDDSurfaceTable[i]);
        DDReleaseSD(&g_sdWork);
        DDReleaseSD(&g_sdVirBackBuffer);
        DDReleaseSD(&g_sdBackBuffer);
        GfxReleaseFontObjects();
        if (lpDevice) {
            if (CurrentDevice3D() == lpDevice) SetCurrentDevice3D(nullptr);
            delete lpDevice;
            lpDevice = nullptr;
        }
        g_lpD3D = nullptr;
        delete lpDTCon;
        lpDTCon = nullptr;
        g_TextureList.clear();
    }
    g_bDDInit = 0;
    SetFrameWaitD3DActive(false);
}

void DDEnd() { DDRelease(); }

void D3DSetDefaultRenderState() {
    // Culling off, no depth, alpha blending source-alpha / inverse source
    // alpha, point sampling with wrap addressing: fixed in the rasteriser.
}

void D3DResetVertexColor() {
    if (lpDTCon) lpDTCon->dwVertexColor = 0xFFFFFFFFu;
}
void D3DResetColorOp() {
    if (lpDTCon) lpDTCon->nColorOp = D3DTOP_MODULATE;
}
void D3DSetAlphaOp(int nOp) {
    if (lpDTCon) lpDTCon->nAlphaOp = nOp;
}
// The resting alpha operation is D3DTOP_SELECTARG1, unlike colour, which rests at D3DTOP_MODULATE.
void D3DResetAlphaOp() {
    if (lpDTCon) lpDTCon->nAlphaOp = D3DTOP_SELECTARG1;
}

// May be called again while a scene is open: bSceneOpen makes the repeat a plain success, so
// drawing code needn't track who opened it. A failed start leaves the flag clear, and the next
// call tries again.
bool D3DBeginScene() {
    if (!lpDevice || !lpDTCon) return false;
    if (lpDTCon->bSceneOpen) return true;
    Result r = lpDevice->BeginScene();
    if (r != kOk) {
        ReportLogF("BeginScene Err %x", static_cast<unsigned>(r));
        return false;
    }
    lpDTCon->bSceneOpen = 1;
    return true;
}

void D3DEndScene() {
    if (lpDevice && lpDTCon && lpDTCon->bSceneOpen) {
        lpDevice->EndScene();
        lpDTCon->bSceneOpen = 0;
    }
}

// Accepts only a surface marked bRenderTarget; anything else returns false and leaves the current
// target as it was. The first parameter is ignored.
bool D3DSetRenderTarget(int, SD* lpSD) {
    if (!lpDevice || !lpSD || !lpSD->lpDT || !lpSD->lpDT->bRenderTarget) return false;
    Result r = lpDevice->SetRenderTarget(lpSD->lpDT->lpSurface);
    if (r != kOk) {
        ReportLogF("SetRenderTarget Err %x (%s)", static_cast<unsigned>(r), lpSD->szFileName);
        return false;
    }
    return true;
}

void GfxRestoreRenderTarget() {
    if (lpDTCon && lpDTCon->lpsdRestingTarget) D3DSetRenderTarget(0, lpDTCon->lpsdRestingTarget);
}

// While the flag is on, drawing aimed at the back buffer is diverted to g_sdVirBackBuffer by
// D3DRedirectBackBuffer, and D3DPresent copies it across. The resting target is the one of the two
// surfaces that is not drawn to by name: the back buffer when on, the virtual one when off.
void D3DSetVirtualBackBuffer(int bOn) {
    if (!lpDTCon) return;
    // On switching off, what was drawn so far is copied first. Once the flag is clear D3DPresent
    // no longer makes that copy, and the picture would not reach the screen.
    if (lpDTCon->bVirtualBackBuffer && !bOn && g_sdVirBackBuffer.lpDT && g_sdVirBackBuffer.lpDT->lpSurface)
        D3DCopyVirtualBackBuffer(&g_sdBackBuffer, &g_sdVirBackBuffer);
    lpDTCon->bVirtualBackBuffer = bOn;
    lpDTCon->lpsdRestingTarget = bOn ? &g_sdBackBuffer : &g_sdVirBackBuffer;
    if (lpDTCon->lpsdRestingTarget->lpDT && lpDTCon->lpsdRestingTarget->lpDT->lpSurface)
        D3DSetRenderTarget(0, lpDTCon->lpsdRestingTarget);
}

// Changes only the caller's pointer, and only if it names g_sdBackBuffer while the virtual buffer
// is on. Returns 1 if it was swapped, otherwise 0.
int D3DRedirectBackBuffer(SD** lplpSD) {
    if (!lpDTCon || !lpDTCon->bVirtualBackBuffer || !lplpSD || *lplpSD != &g_sdBackBuffer) return 0;
    *lplpSD = &g_sdVirBackBuffer;
    return 1;
}

void D3DCopyVirtualBackBuffer(SD* lpDst, SD* lpSrc) {
    if (!lpDTCon) return;
    // The flag is up exactly for the length of the blit. The alpha operation is disabled for it
    // and then reset to the default, not to its earlier value, so a caller with a setting of its
    // own must set it again.
    lpDTCon->bCopyingVirtual = 1;
    D3DSetAlphaOp(D3DTOP_DISABLE);
    DDBltFast(lpDst, 0, 0, lpSrc->nWidth, lpSrc->nHeight, lpSrc, 0, 0, 0);
    D3DResetAlphaOp();
    lpDTCon->bCopyingVirtual = 0;
}

// Returns false only for a lost device, a missing lpDevice included; other results count as shown.
// With no Direct3D context there is nothing to do and it returns true.
bool D3DPresent(int nFrameRate, int bStats, SD* lpFontSD) {
    if (!lpDTCon) return true;
    if (lpDTCon->bVirtualBackBuffer) D3DCopyVirtualBackBuffer(&g_sdBackBuffer, &g_sdVirBackBuffer);
    // Without vertical sync nothing else holds the frame rate, so FrameWait is polled with 1 ms
    // sleeps until the frame is due. With vertical sync all three arguments go unused.
    if (!g_bDDVSync) {
        while (!FrameWait(static_cast<uint32_t>(nFrameRate), bStats, lpFontSD)) host::Sleep(1);
    }
    // The scene must be closed before Present, and only after the virtual buffer copy, which is
    // itself drawing.
    D3DEndScene();
    Result r = lpDevice ? lpDevice->Present() : kErrDeviceLost;
    if (r == kErrDeviceLost) {
        if (!g_bDDWindowed && host::Installed()) host::Get().MinimizeWindow();
        return false;
    }
    return true;
}

// Rounds up in place to a size the device accepts. With both limits set, 300x100 first becomes
// 512x128 and then 512x512; squaring second keeps the result a power of two.
void D3DAdjustTextureSize(int* lpWidth, int* lpHeight) {
    if (!lpDTCon) return;
    auto pow2 = [](int v) {
        // Zero, negative values and exact powers of two pass unchanged. For 300 the loop stops at
        // 256, the largest power not above it, and the result is twice that, 512.
        if (v <= 0 || (v & (v - 1)) == 0) return v;
        int hi = 1;
        while (hi <= v / 2) hi <<= 1;
        return hi * 2;
    };
    if (lpDTCon->bPow2) {
        *lpWidth = pow2(*lpWidth);
        *lpHeight = pow2(*lpHeight);
    }
    if (lpDTCon->bSquareOnly) {
        int m = *lpWidth > *lpHeight ? *lpWidth : *lpHeight;
        *lpWidth = *lpHeight = m;
    }
}

// Checks both sides before returning, so an image too large in each direction logs two messages. A
// side equal to the limit passes.
bool D3DCheckTextureSize(int nWidth, int nHeight) {
    if (!lpDTCon) return true;
    bool ok = true;
    if (nWidth > lpDTCon->caps.maxTextureWidth) {
        ReportLogF("%s%d%s", SJ("このビデオカードでは横幅"), lpDTCon->caps.maxTextureWidth,
                   SJ("を超える画像はサポートされていません！"));
        ok = false;
    }
    if (nHeight > lpDTCon->caps.maxTextureHeight) {
        ReportLogF("%s%d%s", SJ("このビデオカードでは縦幅"), lpDTCon->caps.maxTextureHeight,
                   SJ("を超える画像はサポートされていません！"));
        ok = false;
    }
    return ok;
}

void DDWaitForVerticalBlank() { WaitVerticalBlank(); }

// Full screen flips the chain; a windowed primary has no attached surface and takes the copy
// instead. bWait matters only for the flip.
bool DDFlipPrimary(int bWait) {
    if (!g_sdPrimary.lpDDS || !g_sdPrimary.lpDDS->lpDDSurface) return false;
    DrawSurface* p = g_sdPrimary.lpDDS->lpDDSurface;
    if (p->attached) return p->Flip(bWait != 0) == kOk;
    // No flip chain (windowed): show the back buffer by a copy.
    return DDBltToWindow();
}

bool DDBltToWindow() {
    if (!g_sdPrimary.lpDDS || !g_sdPrimary.lpDDS->lpDDSurface || !g_sdBackBuffer.lpDDS || !g_sdBackBuffer.lpDDS->lpDDSurface)
        return false;
    // The primary stands for the window's client area, so the window's
    // rectangle in screen coordinates lands at the primary's origin.
    GfxRect r{0, 0, g_rcWindow.right - g_rcWindow.left, g_rcWindow.bottom - g_rcWindow.top};
    // An empty window rectangle, as before DDInitWindow has run, passes a null destination instead
    // of a zero-sized one.
    const GfxRect* dst = r.right > 0 && r.bottom > 0 ? &r : nullptr;
    return g_sdPrimary.lpDDS->lpDDSurface->Copy(dst, g_sdBackBuffer.lpDDS->lpDDSurface, nullptr, false) == kOk;
}
