// Surfaces and pictures: blank surfaces, pictures from BMP files with
// mirroring, table surfaces, the palette and transparent colour from the
// palette picture, locked pixel access.
#include <algorithm>
#include <cstring>

#include "host/core/dialogs.h"
#include "host/core/host.h"
#include "host/fs/path.h"
#include "host/video/bmp.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxlog.h"
#include "platform/gfx/internal.h"

using namespace host::video;

// Makes, fills, locks and releases surfaces for two back ends: a set lpDTCon selects Direct3D,
// otherwise DirectDraw is used. A picture goes through GfxReadPicture into a Bitmap and from there
// into a texture, or by way of DDCreateSurface and CopyBitmap into DirectDraw pixels.
// DDCreateSurfaceFromBitmapList drives this for rows of g_BitmapList, and DDReleaseSD takes a
// surface apart again. The pixel format in g_SurfaceFormat and the transparent colour kept by
// DDSetTransmit are shared, so both must be set before surfaces that depend on them are made.
std::string GfxHostPath(const char* cp932Path) { return host::fs::ToHostPath(cp932Path ? cp932Path : ""); }

bool GfxReadPicture(const char* cp932Path, Bitmap& out) {
    if (!cp932Path || !*cp932Path) return false;
    return ReadBmpFile(GfxHostPath(cp932Path), out);
}

int GfxMessageBox(const char* text, const char* caption, uint32_t type) {
    return host::Dialogs().MessageBox(text ? text : "", caption ? caption : "", type);
}

// The result points into the surface and ends with it. On Direct3D a shared surface has no pixels
// of its own and gives null, and for a render target this is the target itself, not the system
// copy that SurfaceLock hands out.
PixelBuffer* GfxPixels(SD* sd) {
    if (!sd) return nullptr;
    if (lpDTCon) return sd->lpDT ? sd->lpDT->lpSurface : nullptr;
    if (sd->lpDDS && sd->lpDDS->lpDDSurface) return &sd->lpDDS->lpDDSurface->pixels;
    return nullptr;
}

namespace {

// dst must have room for 260 bytes: longer texts are cut to 259 and the closing zero is added.
// Equal pointers are expected, since DDReloadBitmap passes a surface's own szFileName down to
// here; a null src gives an empty text.
void SetText(char* dst, const char* src) {
    if (dst == src) return;
    if (!src) src = "";
    size_t n = strnlen(src, 259);
    std::memmove(dst, src, n);
    dst[n] = 0;
}

// Posting WM_CLOSE only queues the end of the program, so control comes back and the caller must
// still return its failure.
void FatalTextureError() {
    if (lpDTCon && !lpDTCon->strError.empty()) ErrBoxF("%s", lpDTCon->strError.c_str());
    host::PostMessage(WM_CLOSE);
}

// Needs a made lpTexture and has to run again whenever the texture is replaced. The sizes come
// from level 0, not from the request, because callers copy them into nTexWidth and nTexHeight.
void FillDesc(DT* dt) {
    Texture* t = dt->lpTexture;
    dt->desc.Format = t->level0.Format();
    dt->desc.Width = t->level0.Width();
    dt->desc.Height = t->level0.Height();
    dt->desc.Pool = t->pool;
    dt->desc.Usage = t->renderTarget ? 1 : (t->pool == Pool::SystemMem ? 2 : 0);
}

// A new Direct3D surface (not a restore): its type and file texts, memory
// type and key switch, no device objects yet, and unless shared its
// texture number and vertex buffer. False when the vertex buffer failed
// (vbError is its Report.txt line).
bool StartSurface3D(SD* sd, const char* type, const char* file, int colorKey, int memType, int shared, const char* vbError) {
    DT* dt = sd->lpDT;
    SetText(sd->szSurfaceType, type);
    SetText(sd->szFileName, file);
    dt->nMemoryType = memType;
    dt->lpSurface = nullptr;
    dt->lpSystemSurface = nullptr;
    dt->lpTexture = nullptr;
    // Only the value 1 switches the key on; other non-zero values leave it off.
    dt->bColorKey = colorKey == 1;
    if (!shared) {
        // The number is what DDReleaseSD later uses to find the entry in g_TextureList. A vertex
        // buffer already in the holder is used again rather than made twice.
        dt->nTexNo = lpDTCon->nTexCounter++;
        if (!dt->lpVB && lpDevice->CreateVertexBuffer(&dt->lpVB) != kOk) {
            ReportLogF("%s", vbError);
            return false;
        }
    }
    return true;
}

// On a restore the first step is skipped, so names, number, vertex buffer and list entry survive
// and only the texture side is built again. The memory type is then the one kept in the holder,
// not the memType argument.
bool CreateBlank3D(SD* sd, int w, int h, int colorKey, int sysMem, int memType, int shared, int bRestore) {
    sd->CreateHolder();
    DT* dt = sd->lpDT;
    if (!bRestore && !StartSurface3D(sd, "OffScreen", "E", colorKey, memType, shared, "CreateVertexBuffer Err")) return false;
    // A shared surface draws from its base, so it gets sizes but no texture and no entry in
    // g_TextureList.
    if (shared) {
        sd->nWidth = sd->nTexWidth = w;
        sd->nHeight = sd->nTexHeight = h;
        sd->nMemory = sysMem;
        return true;
    }
    int tw = w, th = h;
    D3DAdjustTextureSize(&tw, &th);
    // A size the check rejects is only reported; creation is still tried.
    if (!D3DCheckTextureSize(tw, th)) ReportLogF("%s", SJ("上記の理由でテクスチャの描画が失敗する可能性があります。(空)"));
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
        dt->bRenderTarget = 1;
        Result r = lpDevice->CreateTexture(tw, th, true, Pool::Default, lpDTCon->fmtTexture, &dt->lpTexture);
        // Full video memory is not a failure here: changing the memory type makes the next block
        // build the texture in system memory. Other errors end the call.
        if (r == kErrOutOfVideoMemory) {
            ReportLogF("%s", SJ("VRAM不足のためシステムメモリにテクスチャを作成します。(空)"));
            dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
        } else if (r != kOk) {
            return false;
        }
    }
    // Reached both by request and by the fallback above, hence no else. A system texture that
    // lived through the device reset is kept; only a missing one is made.
    if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM && !(bRestore && dt->lpTexture)) {
        dt->bRenderTarget = 0;
        Result r = lpDevice->CreateTexture(tw, th, false, Pool::SystemMem, lpDTCon->fmtTexture, &dt->lpTexture);
        if (r != kOk) {
            ReportLogF("D3DXCreateTexture Err hr = %x", static_cast<unsigned>(r));
            FatalTextureError();
            return false;
        }
    }
    dt->lpSurface = &dt->lpTexture->level0;
    FillDesc(dt);
    // A render target is not locked directly: SurfaceLock reads it back into this plain surface
    // and uploads it afterwards. DDRestoreSurface does not release the copy, so a restore must not
    // make a second one.
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT && !bRestore) {
        Result r = lpDevice->CreatePlainSurface(dt->desc.Width, dt->desc.Height, dt->desc.Format, &dt->lpSystemSurface);
        if (r != kOk) {
            ReportLogF("CreateOffscreenPlainSurface Err hr = %x", static_cast<unsigned>(r));
            FatalTextureError();
            return false;
        }
    }
    sd->nWidth = w;
    sd->nHeight = h;
    sd->nTexWidth = dt->desc.Width;
    sd->nTexHeight = dt->desc.Height;
    // A new target is filled with the transparent colour so that it starts empty. The clear acts
    // on the current target, so the resting one has to be put back right after.
    if (dt->bRenderTarget && D3DSetRenderTarget(0, sd)) {
        lpDevice->Clear(nullptr, lpDTCon->dwTransmitARGB);
        GfxRestoreRenderTarget();
    }
    // On a restore the surface is in the list already, and a second entry would have it restored
    // twice.
    if (!bRestore) g_TextureList.push_back(sd);
    return true;
}

bool CreateBlankDD(SD* sd, int w, int h, int colorKey, int sysMem) {
    sd->CreateHolder();
    // Making a surface again in the same slot replaces the old one, which is released first.
    if (sd->lpDDS->lpDDSurface) {
        sd->lpDDS->lpDDSurface->Release();
        sd->lpDDS->lpDDSurface = nullptr;
    }
    DrawSurface* s = nullptr;
    bool inSystem = sysMem == 1;
    Result r = g_lpDD->CreateSurface(w, h, inSystem, &s);
    if (r != kOk) {
        // Only a failed request for video memory gets a second try, in system memory. inSystem
        // follows where the surface really ended up and is stored in nMemory below.
        if (!inSystem) {
            r = g_lpDD->CreateSurface(w, h, true, &s);
            inSystem = true;
            if (r != kOk) {
                ReportLogF("CreateSurface Video -> System Err");
                return false;
            }
        } else {
            ReportLogF("CreateSurface System Err");
            return false;
        }
    }
    sd->lpDDS->lpDDSurface = s;
    // The key is taken from g_dwTransmit at this moment, so DDSetTransmit must have run before a
    // keyed surface is made.
    if (colorKey == 1) s->SetColorKey(g_dwTransmit);
    sd->nWidth = sd->nTexWidth = w;
    sd->nHeight = sd->nTexHeight = h;
    DDFillRect(sd, 0, 0, w, h, 0);
    sd->nMemory = inSystem ? 1 : 0;
    return true;
}

} // namespace

// On DirectDraw memType, shared and bRestore have no effect. On Direct3D the call fails without a
// device even when the context exists.
bool DDCreateSurface(SD* sd, int w, int h, int colorKey, int sysMem, int memType, int shared, int bRestore) {
    if (!sd) return false;
    if (lpDTCon) return lpDevice && CreateBlank3D(sd, w, h, colorKey, sysMem, memType, shared, bRestore);
    if (!g_lpDD) return false;
    return CreateBlankDD(sd, w, h, colorKey, sysMem);
}

namespace {

// Direct3D: the picture's texture at tw x th with the transparent colour
// as key, in video memory or, when that is full, in system memory (kept
// over a restore). kOk or the device's code.
Result CreatePictureTexture(DT* dt, const Bitmap& bm, int tw, int th, const char* file, int bRestore) {
    const RGBTriple& k = g_nDDBpp == 16 ? lpDTCon->rgbTransmit16 : lpDTCon->rgbTransmit;
    // The key is an opaque ARGB colour: red 255, green 0 and blue 255 give 0xFFFF00FF. At 16 bits
    // it comes from rgbTransmit16, which holds full 8-bit components, while rgbTransmit then holds
    // narrow field values.
    uint32_t key = 0xFF000000u | uint32_t(k.rgbtRed) << 16 | uint32_t(k.rgbtGreen) << 8 | k.rgbtBlue;
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) {
        DebugLogF("%s", SJ("DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。"));
        dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
    }
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
        // Despite the memory type's name, a picture becomes a managed texture and not a render
        // target. With the flag at 0, SurfaceLock works on its pixels directly, without a system
        // copy.
        dt->bRenderTarget = 0;
        Result r = lpDevice->CreateTextureFromBitmap(bm, tw, th, Pool::Managed, lpDTCon->fmtTexture, key, &dt->lpTexture);
        if (r == kErrOutOfVideoMemory) {
            ReportLogF("%s(%s)", SJ("VRAM不足のためシステムメモリにテクスチャを作成します。"), file);
            dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
        } else if (r != kOk) {
            ReportLogF("%s(%s)", SJ("テクスチャの作成に失敗。"), file);
            return r;
        }
    }
    // Also takes over after the video memory fallback above. On a restore an existing system
    // texture is left alone, since the reset did not touch it.
    if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM && !(bRestore && dt->lpTexture)) {
        Result r = lpDevice->CreateTextureFromBitmap(bm, tw, th, Pool::SystemMem, lpDTCon->fmtTexture, key, &dt->lpTexture);
        if (r != kOk) {
            ReportLogF("D3DXCreateTextureFromFileEx Err %x %s", static_cast<unsigned>(r), file);
            FatalTextureError();
            return r;
        }
    }
    return kOk;
}

// Direct3D: the mirrored cells drawn from a second, unmirrored copy of the picture.
int MirrorPicture3D(SD* sd, const char* file, int colorKey, int bpp, int sysMem, int memType, int palMap, int revW, int revH) {
    SD tmp;
    // The zero cell sizes matter: the nested load must not mirror again, which would call this
    // function without end.
    int rc = DDCreateSurfaceFromFile(&tmp, file, colorKey, bpp, sysMem, memType, 0, palMap, 0, 0, 0);
    int result = SURFFILE_OK;
    if (rc != SURFFILE_OK || !CreateMirror(sd, &tmp, revW, revH)) {
        ReportLogF("CreateMirror Err");
        result = SURFFILE_MIRROR_ERR;
    }
    // Runs on failure as well, because a partly made copy can already own device objects. It also
    // takes the temporary out of g_TextureList before tmp goes out of scope.
    DDReleaseSurface(&tmp);
    return result;
}

// The picture is read even for a shared surface, since its sizes come from the file. nWidth and
// nHeight keep the picture's size, while nTexWidth and nTexHeight hold the texture's, which
// D3DAdjustTextureSize may have changed.
int CreatePicture3D(SD* sd, const char* file, int colorKey, int bpp, int sysMem, int memType, int shared, int palMap,
                    int revW, int revH, int bRestore) {
    sd->CreateHolder();
    DT* dt = sd->lpDT;
    if (!bRestore &&
        !StartSurface3D(sd, "OffScreenFromFile", file, colorKey, memType, shared, "CreateVertexBuffer Err 0"))
        return SURFFILE_CREATESURFACE_ERR;
    Bitmap bm;
    if (!GfxReadPicture(file, bm)) {
        // A missing name fails without a line in the report; only a named file that cannot be read
        // is logged.
        if (file && *file) ReportLogF("LoadImage Err %s", file);
        return SURFFILE_LOADIMAGE_ERR;
    }
    if (shared) {
        // No texture: the surface draws from its base.
        sd->nWidth = sd->nTexWidth = bm.width;
        sd->nHeight = sd->nTexHeight = bm.height;
        sd->nRevWidth = revW;
        sd->nRevHeight = revH;
        sd->nMemory = sysMem;
        return SURFFILE_OK;
    }
    int tw = bm.width, th = bm.height;
    D3DAdjustTextureSize(&tw, &th);
    if (!D3DCheckTextureSize(tw, th)) ReportLogF("%s(%s)", SJ("上記の理由でテクスチャの描画が失敗する可能性があります。"), file);
    if (Result r = CreatePictureTexture(dt, bm, tw, th, file, bRestore); r != kOk) return r;
    dt->lpSurface = &dt->lpTexture->level0;
    FillDesc(dt);
    sd->nWidth = bm.width;
    sd->nHeight = bm.height;
    sd->nTexWidth = dt->desc.Width;
    sd->nTexHeight = dt->desc.Height;
    int result = SURFFILE_OK;
    // A mirror error does not stop the work: the surface is still listed and its fields are filled
    // in, and the code is returned at the end.
    if (revW || revH) result = MirrorPicture3D(sd, file, colorKey, bpp, sysMem, memType, palMap, revW, revH);
    if (!bRestore) g_TextureList.push_back(sd);
    sd->nRevWidth = revW;
    sd->nRevHeight = revH;
    sd->nMemory = sysMem;
    // Comes last because the map is built by locking the finished texture and walking nWidth by
    // nHeight pixels. At 8 bits no map is built, as the pixels are palette numbers already.
    if (palMap && bpp != 8) DDMakePalNumMap(sd);
    return result;
}

// The file is read twice: here for the size the blank surface needs, and again in CopyBitmap for
// the pixels.
int CreatePictureDD(SD* sd, const char* file, int colorKey, int bpp, int sysMem, int palMap, int revW, int revH) {
    Bitmap bm;
    if (!GfxReadPicture(file, bm)) {
        DebugLogF("%s", file ? file : "");
        return SURFFILE_LOADIMAGE_ERR;
    }
    if (!DDCreateSurface(sd, bm.width, bm.height, colorKey, sysMem, 0, 0, 0)) return SURFFILE_CREATESURFACE_ERR;
    if (!CopyBitmap(sd, file, bpp, palMap, revW, revH)) return SURFFILE_LOADIMAGE_ERR;
    sd->nRevWidth = revW;
    sd->nRevHeight = revH;
    sd->nWidth = sd->nTexWidth = bm.width;
    sd->nHeight = sd->nTexHeight = bm.height;
    SetText(sd->szFileName, file);
    sd->nMemory = sysMem;
    return SURFFILE_OK;
}

} // namespace

// As in DDCreateSurface, lpDTCon picks the back end, and memType, shared and bRestore count on
// Direct3D only. The result is a SURFFILE_ code, or on Direct3D possibly the device's own code.
int DDCreateSurfaceFromFile(SD* sd, const char* file, int colorKey, int bpp, int sysMem, int memType, int shared, int palMap,
                            int revW, int revH, int bRestore) {
    if (!sd) return SURFFILE_CREATESURFACE_ERR;
    if (lpDTCon) {
        if (!lpDevice) return SURFFILE_CREATESURFACE_ERR;
        return CreatePicture3D(sd, file, colorKey, bpp, sysMem, memType, shared, palMap, revW, revH, bRestore);
    }
    if (!g_lpDD) return SURFFILE_CREATESURFACE_ERR;
    return CreatePictureDD(sd, file, colorKey, bpp, sysMem, palMap, revW, revH);
}

// Only the three listed codes count as failures. SURFFILE_MIRROR_ERR is not among them, so a
// picture whose mirroring failed still passes as loaded.
bool DDCheckSurfaceError(int nCode) {
    const char* name = nullptr;
    switch (nCode) {
    case SURFFILE_CREATESURFACE_ERR: name = "CREATESURFACE_ERR"; break;
    case SURFFILE_LOADIMAGE_ERR: name = "LOADIMAGE_ERR"; break;
    case SURFFILE_SETCOLORKEY_ERR: name = "SETCOLORKEY_ERR"; break;
    default: return true;
    }
    DebugLogF("%s", name);
    return false;
}

// Each number selects both the slot in table and the row in g_BitmapList. Numbers outside 0 to
// SURFACE_MAX - 1 are skipped without an error. The first row that fails and is not optional ends
// the run, and the surfaces made before it stay for the caller to release.
bool DDCreateSurfaceFromBitmapList(SD* table, const int* nums, int count) {
    if (!table || !nums) return false;
    for (int i = 0; i < count; ++i) {
        int s = nums[i];
        if (s < 0 || s >= SURFACE_MAX) continue;
        // Creation on Direct3D overwrites the device pointers in the holder, so the slot has to be
        // emptied first.
        DDReleaseSurface(&table[s]);
        const BitmapListEntry& row = g_BitmapList[s];
        // The file name E marks a blank surface with the row's own size; other names are loaded as
        // pictures.
        if (std::strcmp(row.file, "E") == 0) {
            if (!DDCreateSurface(&table[s], row.width, row.height, row.colorKey, row.sysMem, row.memType, row.shared, 0) &&
                !row.optional) {
                MemoryErrBox();
                return false;
            }
        } else {
            int rc = DDCreateSurfaceFromFile(&table[s], row.file, row.colorKey, g_nDDBpp, row.sysMem, row.memType, row.shared,
                                             row.palMap, row.revW, row.revH, 0);
            if (!DDCheckSurfaceError(rc) && !row.optional) {
                ErrBoxF("%s%s", row.file, SJ(" の読み込みに失敗！"));
                return false;
            }
        }
    }
    return true;
}

void DDReleaseSurface(SD* sd) { DDReleaseSD(sd); }

void DDReleaseSD(SD* sd) {
    if (!sd) return;
    if (sd->lpDT) {
        DT* dt = sd->lpDT;
        // A surface with a base draws from objects it does not own, so only its holder is deleted.
        // Releasing the texture here would take it from the base.
        if (!sd->lpBase) {
            if (dt->lpTexture) dt->lpTexture->Release();
            if (dt->lpVB && lpDevice) lpDevice->ReleaseVertexBuffer(dt->lpVB);
            if (dt->lpSystemSurface) dt->lpSystemSurface->Release();
            if (sd == &g_sdBackBuffer && lpDevice) lpDevice->ReleaseBackBuffer();
            if (dt->nTexNo != 0) {
                int no = dt->nTexNo;
                // Must happen before dt is deleted, because the comparison reads the number
                // through lpDT of each entry, this surface's included.
                g_TextureList.erase(std::remove_if(g_TextureList.begin(), g_TextureList.end(),
                                                   [no](SD* e) { return e->lpDT && e->lpDT->nTexNo == no; }),
                                    g_TextureList.end());
            }
            delete[] dt->lpPalNum;
        }
        delete dt;
        // Clearing the pointer lets a second release of the same surface find nothing to do.
        sd->lpDT = nullptr;
    }
    if (sd->lpDDS) {
        if (sd->lpDDS->lpDDSurface) sd->lpDDS->lpDDSurface->Release();
        delete[] sd->lpDDS->lpPalNum;
        delete sd->lpDDS;
        sd->lpDDS = nullptr;
    }
}

namespace {

// Where picture column x (row y) goes with mirroring in cells; -1 past
// the surface (a partial last cell is not copied).
inline int MirrorCoord(int v, int rev, int size) {
    // A cell size of 0 means no mirroring, and the early return also keeps it out of the divisions
    // below.
    if (!rev) return v;
    int c = v - v % rev, o = v % rev;
    // The cell start stays and the offset is turned round: with rev 32, 5 goes to 26 and 40 goes
    // to 32 + 23 = 55.
    int m = c + (rev - 1 - o);
    return m >= size ? -1 : m;
}

} // namespace

// On Direct3D, or without a file name, nothing is copied and the result is still true. A lost
// surface is refused. Besides the pixels, the sizes, cell sizes and name are stored, and
// DDReloadBitmap later works from them.
bool CopyBitmap(SD* sd, const char* file, int bpp, int palMap, int revW, int revH) {
    if (lpDTCon || !file || !*file) return true;
    Bitmap bm;
    if (!GfxReadPicture(file, bm)) return false;
    PixelBuffer* px = GfxPixels(sd);
    if (!px || (sd->lpDDS->lpDDSurface && sd->lpDDS->lpDDSurface->lost)) return false;
    int W = px->Width(), H = px->Height();
    if (bpp == 8) {
        // At 8 bits the surface must match the picture exactly; otherwise no pixel is copied and
        // the mismatch is logged.
        if (W != bm.width || H != bm.height) {
            DebugLogF("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", file, W, H, bm.width, bm.height);
        } else {
            for (int y = 0; y < bm.height; ++y) {
                int my = MirrorCoord(y, revH, H);
                if (my < 0) break;
                uint8_t* d = px->Row<uint8_t>(my);
                for (int x = 0; x < bm.width; ++x) {
                    int mx = MirrorCoord(x, revW, W);
                    // Ends the row instead of skipping one pixel. With 120 columns and cells of
                    // 32, column 96 maps to 127 and stops the loop, although column 104 would fit
                    // at 119; a partial cell thus stays out as a whole.
                    if (mx < 0) break;
                    // Palette numbers go over unchanged; a picture without them gives number 0
                    // throughout.
                    d[mx] = bm.Indexed() ? bm.index[size_t(y) * bm.width + x] : 0;
                }
            }
        }
    } else {
        bool trueColour16 = bpp == 16 && !bm.Indexed();
        const RGBFormat& f = g_SurfaceFormat;
        RGBTriple key = g_lpDDCon ? g_lpDDCon->rgbTransmitCopy : RGBTriple{};
        // Only the area common to surface and picture is filled, so neither is accessed past its
        // edge.
        int cw = std::min(W, bm.width), chh = std::min(H, bm.height);
        for (int y = 0; y < chh; ++y) {
            int my = MirrorCoord(y, revH, H);
            if (my < 0) break;
            for (int x = 0; x < cw; ++x) {
                int mx = MirrorCoord(x, revW, W);
                if (mx < 0) break;
                uint32_t c = bm.ColorAt(x, y);
                uint32_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
                uint32_t v;
                if (trueColour16) {
                    // Compared at full 8 bits before the colour is narrowed, so that only the
                    // exact key colour turns transparent and not its near neighbours.
                    if (b == key.rgbtBlue && g == key.rgbtGreen && r == key.rgbtRed) {
                        v = g_dwTransmit;
                    } else {
                        // Scales each component to its field: with nBMask 31, a blue of 200
                        // becomes 200 * 31 / 255 = 24.
                        v = (b * f.nBMask / 255) << f.nBShift | (g * f.nGMask / 255) << f.nGShift | (r * f.nRMask / 255) << f.nRShift;
                        // A colour that is not the key may still narrow to the key's value and
                        // would then vanish, so it is moved by one. With blue in the low five
                        // bits, 0xF800 becomes 0xF801, while 0xF81F goes down to 0xF81E because
                        // adding would carry into green.
                        if (v == g_dwTransmit) {
                            if (((v >> f.nBShift) & f.nBMask) == uint32_t(f.nBMask)) --v;
                            else ++v;
                        }
                    }
                } else if (bpp == 16) {
                    // Picture with a colour table: converted as the screen's colour.
                    v = (r >> (8 - std::min(8, __builtin_popcount(f.nRMask)))) << f.nRShift |
                        (g >> (8 - std::min(8, __builtin_popcount(f.nGMask)))) << f.nGShift |
                        (b >> (8 - std::min(8, __builtin_popcount(f.nBMask)))) << f.nBShift;
                } else {
                    v = c;
                }
                px->Set(mx, my, v);
            }
        }
    }
    sd->nWidth = sd->nTexWidth = bm.width;
    sd->nHeight = sd->nTexHeight = bm.height;
    sd->nRevWidth = revW;
    sd->nRevHeight = revH;
    SetText(sd->szFileName, file);
    // The map is built from the new pixels, so this has to follow the copy and the size fields.
    if (palMap && bpp != 8) return DDMakePalNumMap(sd);
    return true;
}

// Uses the name and cell sizes remembered in the surface. The 0 for palMap means an existing
// palette number map is left as it was.
bool DDReloadBitmap(SD* sd, int bpp) {
    if (!sd) return false;
    return CopyBitmap(sd, sd->szFileName, bpp, 0, sd->nRevWidth, sd->nRevHeight);
}

bool CreateMirror(SD* dst, SD* src, int revW, int revH) {
    // Mirroring is drawn here only on Direct3D and only across the width; other requests return
    // true with dst unchanged.
    if (!lpDTCon || revW == 0 || revH != 0) return true;
    if (dst->lpDT && dst->lpDT->bRenderTarget && D3DSetRenderTarget(0, dst)) {
        lpDevice->Clear(nullptr, 0);
        GfxRestoreRenderTarget();
    }
    // Each whole cell is drawn from its right edge with a negative width, which turns it round.
    // With width 100 and revW 32, cell 1 lands at 32 and reads leftwards from 64; three cells are
    // drawn and columns 96 to 99 are not.
    for (int i = 0; i < src->nWidth / revW; ++i)
        DDBltStretch(dst, i * revW, 0, revW, src->nHeight, src, i * revW + revW, 0, -revW, src->nHeight, 0);
    return true;
}

// Gives each pixel the number of the first palette entry with its colour, so duplicates resolve to
// the lowest number. A colour not in the palette gets 0, the same as a true match with entry 0.
// g_Palette must be loaded beforehand.
bool DDMakePalNumMap(SD* sd) {
    SurfaceLock lock;
    if (!lock.Lock(sd)) {
        MemoryErrBox();
        return false;
    }
    PixelBuffer& p = *lock.m_lpBuffer;
    // Rows are as long as the locked pitch, not nWidth, so readers of the map must step by the
    // same pitch. The zero fill covers the columns past the picture.
    size_t n = static_cast<size_t>(lock.m_nPitch) * p.Height();
    uint8_t* map = new uint8_t[n]();
    const RGBFormat& f = g_SurfaceFormat;
    for (int y = 0; y < std::min(sd->nHeight, p.Height()); ++y) {
        for (int x = 0; x < std::min(sd->nWidth, p.Width()); ++x) {
            uint32_t v = p.Get(x, y);
            uint8_t idx = 0;
            for (int e = 0; e < 256; ++e) {
                const PALETTEENTRY& pe = g_Palette[e];
                bool match;
                if (p.BytesPerPixel() == 2 && lpDTCon) {
                    // With the key on, a pixel of 0 is a transparent one and belongs to entry 0,
                    // whatever colour that entry has.
                    if (sd->lpDT->bColorKey && v == 0) { match = e == 0; }
                    else {
                        // Fields are widened to 8 bits before comparing: 24 in a 5-bit field gives
                        // 24 * 255 / 31 = 197. The palette must hold values widened in the same
                        // way, or the exact comparison fails.
                        uint32_t r = ((v >> f.nRShift) & f.nRMask) * 255 / f.nRMask, g = ((v >> f.nGShift) & f.nGMask) * 255 / f.nGMask,
                                 b = ((v >> f.nBShift) & f.nBMask) * 255 / f.nBMask;
                        match = pe.peRed == r && pe.peGreen == g && pe.peBlue == b;
                    }
                } else if (p.BytesPerPixel() == 2) {
                    match = DDPalToRGB16(pe) == v;
                } else {
                    match = pe.peRed == ((v >> 16) & 255) && pe.peGreen == ((v >> 8) & 255) && pe.peBlue == (v & 255);
                }
                if (match) { idx = static_cast<uint8_t>(e); break; }
            }
            map[size_t(y) * lock.m_nPitch + x] = idx;
        }
    }
    // The holder owns the map: the old one is deleted here and the last one by DDReleaseSD.
    uint8_t** slot = lpDTCon ? &sd->lpDT->lpPalNum : &sd->lpDDS->lpPalNum;
    delete[] *slot;
    *slot = map;
    return true;
}

bool DDLoadPaletteFromFile(PALETTEENTRY* pal, const char* file, int) {
    Bitmap bm;
    if (!GfxReadPicture(file, bm)) return false;
    bool tableRead = false;
    // tableRead stays false in this branch, so at 16, 24 or 32 bits the swatches are read as well.
    // A table with fewer than 256 colours leaves the remaining entries of pal alone.
    if (lpDTCon && bm.bitCount == 8) {
        for (size_t i = 0; i < bm.colors.size() && i < 256; ++i)
            pal[i] = PALETTEENTRY{bm.colors[i].peRed, bm.colors[i].peGreen, bm.colors[i].peBlue, 255};
    } else if (bm.bitCount == 8 && (bm.height < 16 || (!lpDTCon && g_nDDBpp == 8))) {
        for (size_t i = 0; i < bm.colors.size() && i < 256; ++i) {
            // Entries 0 to 9 and 246 to 255 are where Windows keeps its static colours, so they
            // are marked PC_EXPLICIT; the 236 between them are the program's own.
            uint8_t flags = (i >= 10 && i <= 245) ? PC_RESERVED : PC_EXPLICIT;
            pal[i] = PALETTEENTRY{bm.colors[i].peRed, bm.colors[i].peGreen, bm.colors[i].peBlue, flags};
        }
        tableRead = true;
    }
    if (!lpDTCon && g_nDDBpp == 8) DDSetHardwarePalette(0, 256, pal);
    if ((g_nDDBpp == 16 || g_nDDBpp == 24 || g_nDDBpp == 32) && !tableRead) {
        // The swatches lie at columns 0-15, rows 8-23: a smaller picture
        // cannot hold them and is refused.
        if (bm.width < 16 || bm.height < 24) {
            DebugLogF("DDLoadPaletteFromFile %s (%d,%d)", file, bm.width, bm.height);
            return false;
        }
        SD tmp;
        // The swatches are read through a temporary surface, so their colours have passed through
        // the display's pixel format before they reach pal.
        if (DDCreateSurfaceFromFile(&tmp, file, 0, g_nDDBpp, 1, 1, 0, 0, 0, 0, 0) == SURFFILE_OK) DDSetPalette_UnPal(pal, &tmp);
        DDReleaseSurface(&tmp);
    }
    return true;
}

// The transparent colour is the top-left pixel of the given picture, read back from a surface so
// that it has the form the display uses. Each way out releases the temporary surface.
bool DDSetTransmit(const char* file) {
    SD tmp;
    if (!DDCheckSurfaceError(DDCreateSurfaceFromFile(&tmp, file, 0, g_nDDBpp, 1, 1, 0, 0, 0, 0, 0))) {
        DebugLogF("%s%s", file, SJ(" 作成失敗！"));
        DDReleaseSurface(&tmp);
        return false;
    }
    if (lpDTCon) {
        SurfaceLock lock;
        if (!lock.Lock(&tmp)) {
            DebugLogF("%s", SJ("Lock 失敗！"));
            DDReleaseSurface(&tmp);
            return false;
        }
        uint32_t px = lock.m_lpBuffer->Get(0, 0);
        if (g_nDDBpp == 16) {
            g_dwTransmit = px;
            Bitmap bm;
            if (!GfxReadPicture(file, bm)) {
                lock.Unlock();
                DDReleaseSurface(&tmp);
                return false;
            }
            // Keeps colour 0 of the table at full 8 bits, because CreatePictureTexture compares
            // against picture colours and the 16-bit pixel has lost the low bits.
            if (bm.bitCount == 8 && !bm.colors.empty())
                lpDTCon->rgbTransmit16 = RGBTriple{bm.colors[0].peBlue, bm.colors[0].peGreen, bm.colors[0].peRed};
            const RGBFormat& f = g_SurfaceFormat;
            // Passes the raw field values, for example 0 to 31 for a 5-bit field; the other
            // overload widens them itself.
            DDSetTransmit(int((px >> f.nRShift) & f.nRMask), int((px >> f.nGShift) & f.nGMask), int((px >> f.nBShift) & f.nBMask));
            DebugLogF("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)", lpDTCon->wTransmit_16);
        } else {
            DDSetTransmit(int((px >> 16) & 255), int((px >> 8) & 255), int(px & 255));
        }
        // Unlock goes first because it reaches through the surface's holder, which the release
        // deletes.
        lock.Unlock();
        DDReleaseSurface(&tmp);
        return true;
    }
    DDLockDesc desc;
    void* bits = nullptr;
    if (!DDLock(&tmp, &desc, &bits, g_nDDBpp)) {
        DebugLogF("%s", SJ("Lock 失敗！"));
        DDReleaseSurface(&tmp);
        return false;
    }
    PixelBuffer* p = GfxPixels(&tmp);
    uint32_t px = p->Get(0, 0);
    g_dwTransmit = px;
    // The triple is in the order blue, green, red: 0x00112233 gives blue 0x33, green 0x22 and red
    // 0x11.
    if (g_nDDBpp == 32 && g_lpDDCon) g_lpDDCon->rgbTransmit = RGBTriple{uint8_t(px), uint8_t(px >> 8), uint8_t(px >> 16)};
    // The true-colour copy at 16 bits compares against the palette
    // picture's top-left colour.
    Bitmap bm;
    if (g_lpDDCon && GfxReadPicture(file, bm)) {
        uint32_t c = bm.ColorAt(0, 0);
        g_lpDDCon->rgbTransmitCopy = RGBTriple{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)};
    }
    DDUnlock(&tmp);
    DDReleaseSurface(&tmp);
    return true;
}

// Direct3D only. At 16 bits the arguments are field values, at other depths 8-bit components, and
// rgbTransmit stores them as given.
void DDSetTransmit(int r, int g, int b) {
    if (!lpDTCon) return;
    lpDTCon->rgbTransmit = RGBTriple{uint8_t(b), uint8_t(g), uint8_t(r)};
    DebugLogF("SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = %d,lpDTCon->rgbTransmit.rgbtBlue = %d", r, g,
              b);
    const RGBFormat& f = g_SurfaceFormat;
    if (g_nDDBpp == 16) {
        // Fields widened to 8 bits as the palette read widens them.
        uint32_t r8 = f.nRMask ? uint32_t(r) * 255 / f.nRMask : 0, g8 = f.nGMask ? uint32_t(g) * 255 / f.nGMask : 0,
                 b8 = f.nBMask ? uint32_t(b) * 255 / f.nBMask : 0;
        // With a 5-bit red mask of 31, a red of 31 becomes 255 and one of 16 becomes 131.
        lpDTCon->dwTransmitARGB = 0xFF000000u | r8 << 16 | g8 << 8 | b8;
    } else {
        lpDTCon->dwTransmitARGB = 0xFF000000u | uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(b & 255);
    }
    lpDTCon->dwTransmit_32 = 0;
    lpDTCon->wTransmit_16 = 0;
    if (g_nDDBpp == 16) {
        // The key with its alpha bit set, thus still opaque. With five-bit fields at 10, 5 and 0
        // and alpha at 15, red 31, green 0 and blue 31 give 0xFC1F.
        lpDTCon->wTransmitKey_16 = static_cast<uint16_t>((uint32_t(b) & f.nBMask) << f.nBShift | (uint32_t(g) & f.nGMask) << f.nGShift |
                                                         (uint32_t(r) & f.nRMask) << f.nRShift | 1u << f.nAShift);
    } else {
        lpDTCon->wTransmitKey_16 = 0;
        // Away from 16 bits a transparent pixel is 0; at 16 bits the value set by the caller
        // stays.
        g_dwTransmit = 0;
    }
}

// Nothing is held: the call only hands out the address and layout of the pixels. On Direct3D it
// returns true with desc and bits untouched, so callers must branch on lpDTCon first. A lost
// surface fails, and other depths than the four listed leave bits unset.
bool DDLock(SD* sd, DDLockDesc* desc, void** bits, int bpp) {
    if (lpDTCon) {
        DebugLogF("%s", SJ("D3DではDDLockは未対応"));
        return true;
    }
    if (!sd || !sd->lpDDS || !sd->lpDDS->lpDDSurface) return false;
    DrawSurface* s = sd->lpDDS->lpDDSurface;
    if (s->lost) return false;
    if (desc) {
        desc->lpSurface = s->pixels.Bits();
        desc->lPitch = s->pixels.PitchBytes();
        desc->dwWidth = s->pixels.Width();
        desc->dwHeight = s->pixels.Height();
    }
    if (bits && (bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) *bits = s->pixels.Bits();
    return true;
}

void DDUnlock(SD*) {}

bool SurfaceLock::Lock(SD* sd) {
    // One lock object holds one surface at a time, so an earlier lock is finished, upload
    // included, before the new one starts.
    Unlock();
    if (!sd) return false;
    if (lpDTCon) {
        // These two calls may exchange sd for another surface. The exchanged one is stored in
        // m_lpSD, so that Unlock writes back to the surface that was really read.
        DDResolveAlias(&sd);
        D3DRedirectBackBuffer(&sd);
        DT* dt = sd->lpDT;
        if (!dt || !dt->lpSurface || !lpDevice) return false;
        PixelBuffer* buf;
        // The caller works on a system copy of a render target, and its changes reach the target
        // only in Unlock. The back buffer is excepted and is accessed directly.
        if (dt->bRenderTarget && sd != &g_sdBackBuffer) {
            if (!dt->lpSystemSurface || lpDevice->ReadBack(*dt->lpSurface, dt->lpSystemSurface->pixels) != kOk) {
                DebugLogF("FAILED( lpDevice->GetRenderTargetData(lpSD->lpDT->lpSurface,lpSD->lpDT->lpSystemSurface) )");
                return false;
            }
            buf = &dt->lpSystemSurface->pixels;
        } else {
            buf = dt->lpSurface;
        }
        // The caller may write any alpha.
        buf->binaryAlpha = false;
        // Cleared on the target too, because the upload in Unlock brings the same arbitrary alpha
        // there.
        dt->lpSurface->binaryAlpha = false;
        m_lpSD = sd;
        m_lpBuffer = buf;
        m_lpBits = buf->Bits();
        // The pitch is in pixels, unlike lPitch of DDLock, which is in bytes.
        m_nPitch = buf->PitchPixels();
        m_nBpp = g_nDDBpp;
        m_nBytesPerPixel = g_nDDBpp / 8;
        return true;
    }
    DDLockDesc desc;
    void* bits = nullptr;
    if (!DDLock(sd, &desc, &bits, g_nDDBpp)) return false;
    m_lpSD = sd;
    m_lpBuffer = &sd->lpDDS->lpDDSurface->pixels;
    m_lpBits = bits;
    m_nPitch = m_lpBuffer->PitchPixels();
    m_nBpp = g_nDDBpp;
    m_nBytesPerPixel = g_nDDBpp / 8;
    return true;
}

void SurfaceLock::Unlock() {
    // With no lock held this does nothing, so it can be called repeatedly. While one is held, the
    // surface has to stay alive until here.
    if (!m_lpSD) return;
    if (lpDTCon && m_lpSD->lpDT) {
        DT* dt = m_lpSD->lpDT;
        // Matches the case in Lock that handed out the system copy. The upload happens even if the
        // caller only read, and a failed one is reported without keeping the lock.
        if (m_lpSD != &g_sdBackBuffer && dt->bRenderTarget && dt->lpSystemSurface && dt->lpSurface && lpDevice) {
            if (lpDevice->Upload(dt->lpSystemSurface->pixels, *dt->lpSurface) != kOk)
                DebugBoxF("FAILED( lpDevice->UpdateSurface(m_lpSD->lpDT->lpSystemSurface, NULL, m_lpSD->lpDT->lpSurface, NULL)");
        }
    }
    m_lpSD = nullptr;
    m_lpBuffer = nullptr;
    m_lpBits = nullptr;
}
