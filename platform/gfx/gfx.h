// The graphics layer: surface descriptors and tables, both devices
// (Direct3D-like and DirectDraw-like, chosen by DDInit and fixed for the
// run), surfaces and pictures, blits, fills and batches, bitmap-font text,
// dialog mode, screen widgets and fades, device-loss restore.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/winconst.h"
#include "host/video/d3d.h"
#include "host/video/ddraw.h"

using PALETTEENTRY = host::video::PaletteEntry;
using GfxRect = host::video::Rect;

constexpr uint8_t PC_RESERVED = 1;
constexpr uint8_t PC_EXPLICIT = 2;

// ---- surface numbers ---------------------------------------------------------
enum SurfaceNumber : int {
    SURFACE_PALETTE = 0,
    SURFACE_DEBUG,
    SURFACE_FONT32,
    SURFACE_FONT16,
    SURFACE_FONT10,
    SURFACE_BLOCK,
    SURFACE_CHARA1,
    SURFACE_CHARA1_REV,
    SURFACE_CHARA2,
    SURFACE_CHARA2_REV,
    SURFACE_CHARA3,
    SURFACE_CHARA3_REV,
    SURFACE_CHARA4,
    SURFACE_CHARA4_REV,
    SURFACE_SHOT,
    SURFACE_CHARA1_SYS,
    SURFACE_CHARA1_SYS_REV,
    SURFACE_CHARA2_SYS,
    SURFACE_CHARA2_SYS_REV,
    SURFACE_CHARA3_SYS,
    SURFACE_CHARA3_SYS_REV,
    SURFACE_CHARA4_SYS,
    SURFACE_CHARA4_SYS_REV,
    SURFACE_SHOT_SYS,
    SURFACE_ITEM,
    SURFACE_ITEM_SYS,
    SURFACE_ACCESSORY,
    SURFACE_WINDOW,
    SURFACE_TITLE,
    SURFACE_FONTSP,
    SURFACE_BACK,
    SURFACE_WORK1,
    SURFACE_WORK2,
    SURFACE_MAX
};

constexpr int DTMEMORYTYPE_VIDEO_RT = 0;
constexpr int DTMEMORYTYPE_SYSTEM = 1;
constexpr int DTMEMORYTYPE_VIDEO_NORT = 2;

// Texture-stage operations (values as the draw state stores them).
constexpr int D3DTOP_DISABLE = 1;
constexpr int D3DTOP_SELECTARG1 = 2;
constexpr int D3DTOP_SELECTARG2 = 3;
constexpr int D3DTOP_MODULATE = 4;

// ---- descriptors -----------------------------------------------------------------
// Level-0 description of a texture.
struct TextureDesc {
    host::video::PixelFormat Format = host::video::PixelFormat::ARGB8888;
    int Type = 0;
    int Usage = 0;  // 1 render target, 2 dynamic
    host::video::Pool Pool = host::video::Pool::Managed;
    int MultiSampleType = 0;
    int MultiSampleQuality = 0;
    int Width = 0;
    int Height = 0;
};

struct DT {
    int32_t nTexNo = 0;
    host::video::PixelBuffer* lpSurface = nullptr;        // level 0 (or the device's back buffer)
    host::video::PlainSurface* lpSystemSurface = nullptr; // read-back copy of a render target
    host::video::VertexBuffer* lpVB = nullptr;
    host::video::Texture* lpTexture = nullptr;
    TextureDesc desc;
    int32_t nMemoryType = 0;
    int32_t bColorKey = 0;
    int32_t bRenderTarget = 0;
    uint8_t* lpPalNum = nullptr;
};

struct DDSurfHolder {
    host::video::DrawSurface* lpDDSurface = nullptr;
    uint8_t* lpPalNum = nullptr;
};

struct SD {
    DT* lpDT;
    DDSurfHolder* lpDDS;
    char szSurfaceType[260];
    int32_t nWidth, nHeight;
    int32_t nTexWidth, nTexHeight;
    char szFileName[260];
    int32_t nMemory;
    int32_t nRevWidth;
    int32_t nRevHeight;
    SD* lpBase;
    int32_t bLost;

    SD();
    void CreateHolder();
};

struct BitmapListEntry {
    char file[260];
    int32_t colorKey, sysMem, memType, shared, palMap, optional, revW, revH, width, height;
    BitmapListEntry& Set(const char* file, int colorKey, int sysMem, int memType, int shared, int palMap, int optional, int revW,
                         int revH, int width, int height);
};

struct RGBFormat {
    int32_t nRShift, nGShift, nBShift, nAShift;
    int32_t nRMask, nGMask, nBMask, nAMask;
};

struct RGBTriple {
    uint8_t rgbtBlue = 0, rgbtGreen = 0, rgbtRed = 0;
};

struct DTCon {
    host::video::PixelFormat fmtBackBuffer = host::video::PixelFormat::XRGB8888;
    host::video::PixelFormat fmtTexture = host::video::PixelFormat::ARGB8888;
    host::video::PresentParams pp;
    int32_t nAdapter = 0;
    int32_t devType = 1;
    host::video::PixelFormat fmtDisplay = host::video::PixelFormat::XRGB8888;
    host::video::DeviceCaps caps;
    int32_t bPow2 = 0;
    int32_t bSquareOnly = 0;
    int32_t bDynamicTextures = 0;
    int32_t bVirtualBackBuffer = 0;
    SD* lpsdRestingTarget = nullptr;
    int32_t bCopyingVirtual = 0;
    RGBTriple rgbTransmit;
    RGBTriple rgbTransmit16;
    uint32_t dwTransmit_32 = 0;
    uint32_t dwTransmitARGB = 0;
    uint16_t wTransmit_16 = 0;
    uint16_t wTransmitKey_16 = 0;
    int32_t bSceneOpen = 0;
    uint32_t dwVertexColor = 0xFFFFFFFFu;
    int32_t nColorOp = D3DTOP_MODULATE;
    int32_t nAlphaOp = D3DTOP_SELECTARG1;
    int32_t nTexCounter = 0;
    std::string strError;
};

struct DDCon {
    RGBTriple rgbTransmit;
    RGBTriple rgbTransmitCopy;
    int32_t nFontCount = 0;
};

// The windowed DirectDraw clipper: keeps copies onto the primary inside the window.
struct DDClipper {
    HWND hWnd = nullptr;
};

// ---- globals ---------------------------------------------------------------------
extern SD g_Surface[SURFACE_MAX];
extern BitmapListEntry g_BitmapList[SURFACE_MAX];
extern PALETTEENTRY g_Palette[256];
extern PALETTEENTRY g_PaletteBackup[256];
extern SD g_sdPrimary, g_sdBackBuffer, g_sdVirBackBuffer, g_sdWork, g_sdDDWork;
extern std::vector<SD*> g_TextureList;

extern int g_bDDD3D;
extern HWND g_hDDWnd;
extern int g_nDDWidth, g_nDDHeight, g_nDDBpp, g_nDDBytesPerPixel;
extern int g_bDDWindowed, g_nDDBackBuffers, g_bDDVSync, g_nDDRefresh, g_bDDUseRefresh;
extern SD* g_lpDDSurfaceTable;
extern BitmapListEntry* g_lpDDBitmapList;
extern int g_nDDSurfaceCount;
extern uint32_t g_dwTransmit;
extern int g_bDDInit, g_bDDMadeOnce;

extern void* g_lpD3D;                            // the Direct3D object (a token: the device is made directly)
extern host::video::Device3D* lpDevice;
extern host::video::DrawDevice* g_lpDD;
extern host::video::DrawPalette* g_lpDDPalette;
extern DDClipper* g_lpDDClipper;
extern GfxRect g_rcWindow;
extern int g_nDesktopBpp;

extern RGBFormat g_SurfaceFormat;
extern RGBFormat g_BackBufferFormat;
extern DTCon* lpDTCon;
extern DDCon* g_lpDDCon;

// Caps the Direct3D device is made with (tests change them before DDInit).
extern host::video::DeviceCaps g_DDDeviceCaps;

// ---- tables (surface descriptors and tables) --------------------------------------------
void MakeBitmapList();
void SetSurfaceBase();
void DDResolveAlias(SD** lplpSD);
uint32_t PalNumToRGB(uint32_t dwPalNum);

// ---- devices ---------------------------------------------------------------------
// Results of the DirectDraw set-up steps (DDInitFullScreen, DDInitWindow);
// DDCheckInitError writes the failing step's name to the debug log.
enum DDInitResult : int {
    DDINIT_OK = 0,
    DDINIT_CREATEEX_ERR = 1,
    DDINIT_SETCOOPLEVEL_ERR = 2,
    DDINIT_SETDISPLAYMODE_ERR = 3,
    DDINIT_CREATESURFACE_ERR = 4,
    DDINIT_GETATTACHEDSURFACE_ERR = 5,
    DDINIT_CREATEPALETTE_ERR = 6,
    DDINIT_SETPALETTE_ERR = 7,
    DDINIT_CLIPPER_ERR = 10,
    DDINIT_SETHWND_ERR = 11,
    DDINIT_SETCLIPPER_ERR = 12,
};

bool DDInit(int bD3D, HWND hWnd, int nWidth, int nHeight, int nBpp, int bVSync, int bWindowed, int nBackBuffers, int nRefresh,
            int bUseRefresh, SD* lpSurfaceTable, BitmapListEntry* lpBitmapList, int nCount, int nReserved);
bool D3DInit();
int DDInitFullScreen(HWND hWnd, int nWidth, int nHeight, int nBpp, int nBackBuffers);
int DDInitWindow(HWND hWnd);
bool DDCheckInitError(int nCode);
void DDRelease();
void DDEnd();
void D3DSetDefaultRenderState();
void D3DResetVertexColor();
void D3DResetColorOp();
void D3DSetAlphaOp(int nOp);
void D3DResetAlphaOp();
bool D3DBeginScene();
void D3DEndScene();
bool D3DSetRenderTarget(int nIndex, SD* lpSD);
void D3DSetVirtualBackBuffer(int bOn);
int D3DRedirectBackBuffer(SD** lplpSD);
void D3DCopyVirtualBackBuffer(SD* lpDst, SD* lpSrc);
bool D3DPresent(int nFrameRate, int bStats, SD* lpFontSD);
void D3DAdjustTextureSize(int* lpWidth, int* lpHeight);
bool D3DCheckTextureSize(int nWidth, int nHeight);

// DirectDraw presentation (the scene manager's calls on the primary surface).
void DDWaitForVerticalBlank();
// Flip of the primary surface; bWait waits for the vertical blank.
bool DDFlipPrimary(int bWait);
// Windowed: the back buffer onto the window's rectangle of the primary.
bool DDBltToWindow();

// ---- surfaces, pictures and pixel access -------------------------------------------------
struct DDLockDesc {
    void* lpSurface = nullptr;
    int32_t lPitch = 0;  // bytes per row
    int32_t dwWidth = 0, dwHeight = 0;
};

class SurfaceLock {
public:
    SurfaceLock() = default;
    explicit SurfaceLock(SD* lpSD) { Lock(lpSD); }
    ~SurfaceLock() { Unlock(); }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;
    bool Lock(SD* lpSD);
    void Unlock();

    SD* m_lpSD = nullptr;
    void* m_lpBits = nullptr;
    int m_nPitch = 0;           // pixels per row
    int m_nBpp = 0;
    int m_nBytesPerPixel = 0;
    host::video::PixelBuffer* m_lpBuffer = nullptr;  // the locked pixels
};

// Results of DDCreateSurfaceFromFile; DDCheckSurfaceError writes the names of
// the last three to the debug log. A negative result is the Direct3D
// device's code of a failed texture creation.
enum SurfaceFileResult : int {
    SURFFILE_OK = 0,
    SURFFILE_MIRROR_ERR = 1,         // Direct3D: making the mirrored cells failed
    SURFFILE_CREATESURFACE_ERR = 4,  // making the surface or its vertex buffer failed
    SURFFILE_LOADIMAGE_ERR = 8,      // reading or copying the picture failed
    SURFFILE_SETCOLORKEY_ERR = 9,    // known to the check; no step gives it
};

bool DDCreateSurface(SD* lpSD, int nWidth, int nHeight, int colorKey, int sysMem, int memType, int shared, int bRestore);
int DDCreateSurfaceFromFile(SD* lpSD, const char* szFile, int colorKey, int nBpp, int sysMem, int memType, int shared, int palMap,
                            int revW, int revH, int bRestore);
bool DDCheckSurfaceError(int nCode);
bool DDCreateSurfaceFromBitmapList(SD* lpTable, const int* lpNumbers, int nCount);
void DDReleaseSurface(SD* lpSD);
void DDReleaseSD(SD* lpSD);
bool DDLoadPaletteFromFile(PALETTEENTRY* lpPal, const char* szFile, int nUnused = 0);
bool DDSetTransmit(const char* szFile);
void DDSetTransmit(int r, int g, int b);
bool CopyBitmap(SD* lpSD, const char* szFile, int nBpp, int palMap, int revW, int revH);
bool DDReloadBitmap(SD* lpSD, int nBpp);
bool CreateMirror(SD* lpDst, SD* lpSrc, int revW, int revH);
bool DDMakePalNumMap(SD* lpSD);
bool DDLock(SD* lpSD, DDLockDesc* lpDesc, void** lplpBits, int nBpp);
void DDUnlock(SD* lpSD);

// ---- blits, fills and batches ----------------------------------------------------
struct BoxRecord {
    SD* lpTarget;
    int32_t x, y, w, h;
    uint32_t dwColor;
};

struct SpriteRecord {
    int32_t nKey;
    SD* lpTarget;
    SD* lpSource;
    int32_t x, y, w, h;
    int32_t sx, sy, sw, sh;
    int32_t nFlags;
    uint32_t dwVertexColor;
    int32_t nColorOp, nAlphaOp;
    int32_t nSpare;
};

struct BoxBatch {
    int32_t bBatch = 0;
    std::vector<BoxRecord> records;
    BoxBatch() = default;
};

struct SpriteBatch {
    int32_t bBatch = 0;
    std::vector<SpriteRecord> records;
    int32_t nCounter = 0;
    int32_t bSort = 0;
};

extern BoxBatch g_BoxBatch;
extern SpriteBatch g_SpriteBatch;

void DDBltFast(SD* lpDst, int x, int y, int w, int h, SD* lpSrc, int sx, int sy, int nFlags);
int DDBltStretch(SD* lpDst, int x, int y, int w, int h, SD* lpSrc, int sx, int sy, int sw, int sh, int nFlags);
void DDFillRect(SD* lpDst, int x, int y, int w, int h, uint32_t dwPalNum);
void DDClear(SD* lpDst, uint32_t dwPalNum);
void D3DFillRect(SD* lpDst, int x, int y, int w, int h, uint32_t dwColor);
void DDBoxBatchStart();
void DDBoxBatchFlush();
void DDBltBatchStart(int bSort);
void DDBltBatchFlush();
bool DDClipBlt(SD* lpDst, int* x, int* y, int* w, int* h, SD* lpSrc, int* sx, int* sy, int* sw, int* sh);
void D3DReverseRect(SD* lpSrc, int* sx, int* sy, int* sw, int* sh);

// ---- bitmap-font text and dialog mode ----------------------------------------------------
void DDDrawText(SD* lpDst, int x, int y, int cw, int ch, SD* lpFont, const char* szText);
void DDDrawTextF(SD* lpDst, int x, int y, int cw, int ch, SD* lpFont, const char* szFormat, ...)
    __attribute__((format(printf, 7, 8)));
bool DDSetDialogMode(int bOn);
int DDMesBox(const char* szText, const char* szCaption, uint32_t uType);

// ---- screen widgets and effects ---------------------------------------------------
void DDDrawFrame(SD* lpDst, int x, int y, int w, int h, int t, uint32_t pal);
void DDDrawWindow(SD* lpDst, int x, int y, int w, int h, SD* lpBg, int t, uint32_t pal);
void DDDrawWindowText(SD* lpDst, int x, int y, int w, int h, SD* lpBg, int t, uint32_t pal, SD* lpFont, int cw, int ch,
                      const char* szText, int nMargin);
void DDDrawNumber(SD* lpDst, int x, int y, int cw, int ch, SD* lpDigits, int sx, int sy, int nFlags, int nValue, int nDigits,
                  int bCentre);
void DDBltFlip(SD* lpDst, int x, int y, int w, int h, SD* lpFront, int fsx, int fsy, SD* lpBack, int bsx, int bsy, int sw, int sh,
               int nFlags, int nFrame, int nAxis);
void DDBltSplit(SD* lpDst, int x, int y, int w, int h, SD* lpSrc, int sx, int sy, int d, int nFlags);
void DDBltCircle(SD* lpDst, int x, int y, int halfW, int halfH, int r, int step, SD* lpSrc, int sx, int sy, int nFlags);
void PalBlend(PALETTEENTRY* lpOut, int nFirst, int nLast, int nFactor, int r, int g, int b, const PALETTEENTRY* lpIn);
void PalRotate(PALETTEENTRY* lpOut, int nFirst, int nLast, int n, int nDir, const PALETTEENTRY* lpIn);
bool DDFadeOut(PALETTEENTRY* lpOut, int nFirst, int nLast, int r, int g, int b, int nStep, const PALETTEENTRY* lpIn, int bReset);
bool DDFadeIn(PALETTEENTRY* lpOut, int nFirst, int nLast, int r, int g, int b, int nStep, const PALETTEENTRY* lpIn, int bReset);
bool DDFade_UnPal(SD* lpDst, int nFactor, int r, int g, int b, SD* lpSrc);
void DDSetPalette_UnPal(PALETTEENTRY* lpPal, SD* lpSD);
bool IsFullscreenBackBuffer(SD* lpSD);
// Sets hardware palette entries (8-bit DirectDraw): first .. first+count-1 from pal.
void DDSetHardwarePalette(int nFirst, int nCount, const PALETTEENTRY* lpPal);

// ---- device-loss restore and colour formats ---------------------------------------------
int DDRestoreSurface();
bool DDRestore();
void DDGetRGBShift(RGBFormat* lpFormat);
uint32_t DDPalToRGB16(const PALETTEENTRY& entry);
