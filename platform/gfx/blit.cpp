// Copies, stretches, fills and the two Direct3D batches.
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/video/blit.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxlog.h"
#include "platform/gfx/internal.h"

using namespace host::video;

// Filled by D3DFillRect while bBatch is set and drained by DDBoxBatchFlush. Boxes and sprites
// queue separately, so their relative order on screen follows the order of the two flushes, not of
// the drawing calls.
BoxBatch g_BoxBatch;
// Filled by DDBltStretch while bBatch is set and drained by DDBltBatchFlush.
SpriteBatch g_SpriteBatch;

namespace {

// Tests each link of the chain, so a null, unmade or released surface simply counts as not
// drawable.
bool Made3D(SD* sd) { return sd && sd->lpDT && sd->lpDT->lpSurface; }
DrawSurface* MadeDD(SD* sd) { return sd && sd->lpDDS ? sd->lpDDS->lpDDSurface : nullptr; }

// The value that stands for "clear" on a target: the context's transmit colour on the back buffer,
// 0 elsewhere. It compares pointers, so dst must already be resolved and redirected, and lpDTCon
// must be set.
uint32_t KeyClearColour(SD* dst) { return dst == &g_sdBackBuffer ? lpDTCon->dwTransmitARGB : 0u; }

// A null src gives an untextured quad; any other src must have passed Made3D, as lpDT is
// dereferenced here. Negative sw or sh go through unchanged and stand for a mirrored source.
Quad MakeQuad(int x, int y, int w, int h, SD* src, int sx, int sy, int sw, int sh, uint32_t vc, int cop, int aop) {
    Quad q;
    q.x = x;
    q.y = y;
    q.w = w;
    q.h = h;
    q.tex = src ? src->lpDT->lpSurface : nullptr;
    q.sx = sx;
    q.sy = sy;
    q.sw = sw;
    q.sh = sh;
    q.diffuse = vc;
    q.colorOp = cop;
    q.alphaOp = aop;
    return q;
}

// Clears on whatever target the device has current, so it must follow a successful
// D3DSetRenderTarget.
void ClearRect3D(int x, int y, int w, int h, uint32_t argb) {
    GfxRect r{x, y, x + w, y + h};
    lpDevice->Clear(&r, argb);
}

// Rows of the locked copy: n pixels, the texel of pixel k at s[k] (Contig)
// or s[cols[k]]; keyed: clear texels leave the target; convert: 1-5-5-5
// texels onto the 5-6-5 full-screen back buffer.
template <class P, bool Keyed, bool Convert, bool Contig> void SoftRow(P* d, const P* s, const int* cols, int n) {
    // The template flags are fixed per instantiation, which keeps the tests for key, format and
    // mapping out of the per-pixel work.
    for (int k = 0; k < n; ++k) {
        P v = Contig ? s[k] : s[cols[k]];
        bool shown = true;
        // A texel shows if it has any alpha at 32 bits, or its top bit set at 16. This has to
        // precede the conversion, which discards that bit.
        if constexpr (Keyed) shown = sizeof(P) == 4 ? (v >> 24) != 0 : (v & 0x8000) != 0;
        // Red and green move up one bit and blue stays; green's new lowest bit is left 0. White
        // 0x7FFF becomes 0xF800 | 0x07C0 | 0x1F = 0xFFDF.
        if constexpr (Convert) v = static_cast<P>(((v & 0x7C00) << 1) | ((v & 0x03E0) << 1) | (v & 0x1F));
        // A hidden texel writes the target's own value back, so the target must be readable as
        // well as writable.
        d[k] = shown ? v : d[k];
    }
}
using SoftRowFn = void (*)(void* d, const void* s, const int* cols, int n);
// Hides the pixel type behind void pointers so that both depths fit one function table.
template <class P, bool Keyed, bool Convert, bool Contig> void SoftRowOf(void* d, const void* s, const int* cols, int n) {
    SoftRow<P, Keyed, Convert, Contig>(static_cast<P*>(d), static_cast<const P*>(s), cols, n);
}
// [32 or 16 bits][keyed][convert][contiguous]
constexpr SoftRowFn kSoftRows[2][2][2][2] = {
    {{{&SoftRowOf<uint32_t, false, false, false>, &SoftRowOf<uint32_t, false, false, true>},
      {&SoftRowOf<uint32_t, false, false, false>, &SoftRowOf<uint32_t, false, false, true>}},
     {{&SoftRowOf<uint32_t, true, false, false>, &SoftRowOf<uint32_t, true, false, true>},
      {&SoftRowOf<uint32_t, true, false, false>, &SoftRowOf<uint32_t, true, false, true>}}},
    {{{&SoftRowOf<uint16_t, false, false, false>, &SoftRowOf<uint16_t, false, false, true>},
      {&SoftRowOf<uint16_t, false, true, false>, &SoftRowOf<uint16_t, false, true, true>}},
     {{&SoftRowOf<uint16_t, true, false, false>, &SoftRowOf<uint16_t, true, false, true>},
      {&SoftRowOf<uint16_t, true, true, false>, &SoftRowOf<uint16_t, true, true, true>}}},
};

// Locked copy for targets the device cannot render to, or sources in
// system memory. The source pixel of every column and row, and which of
// them lie inside both surfaces, are found once per call.
void SoftwareCopy(SD* dst, int x, int y, int w, int h, SD* src, int sx, int sy, int sw, int sh, int flags) {
    SurfaceLock ld, ls;
    // A failed lock draws nothing, and the caller is not told.
    if (!ld.Lock(dst) || !ls.Lock(src)) return;
    PixelBuffer& D = *ld.m_lpBuffer;
    const PixelBuffer& S = *ls.m_lpBuffer;
    const int bpp = D.BytesPerPixel();
    // Depths must match, as no row function converts between 16 and 32 bits. The size test also
    // protects the divisions by w and h below.
    if (bpp != S.BytesPerPixel() || (bpp != 2 && bpp != 4) || w <= 0 || h <= 0) return;
    const bool keyed = flags == 1;
    const bool convert = bpp == 2 && IsFullscreenBackBuffer(dst);
    const int DW = D.Width(), DH = D.Height(), SW = S.Width(), SH = S.Height();
    const bool unscaled = w == sw && h == sh;
    const double rx = double(sw) / w, ry = double(sh) / h;
    // Source column of destination column j, -1 where none is drawn.
    thread_local std::vector<int> cols, rows;
    // The vectors keep their capacity between calls on a thread. Old contents do no harm, since
    // the loops below overwrite every element.
    cols.resize(static_cast<size_t>(w));
    rows.resize(static_cast<size_t>(h));
    for (int j = 0; j < w; ++j) {
        int px = sx + j;
        bool take = true;
        if (!unscaled) {
            // Nearest-neighbour by truncation: 2 source columns over w = 4 give rx = 0.5 and o =
            // 0, 0, 1, 1.
            int o = static_cast<int>(j * rx);
            if (sw > 0) {
                take = !(o < 0 || o > sw - 1);
            } else {
                // A negative sw reads leftwards from sx, which is itself excluded. With sx = 4, sw
                // = -4, w = 4, o runs 0, -1, -2, -3 and the columns read are 3, 2, 1, 0. With sw =
                // 0 the test rejects every column.
                take = !(o < sw + 1 || o > 0);
                o -= 1;
            }
            px = sx + o;
        }
        // Checks source and destination bounds together, so any index that is not -1 can be used
        // later without another test.
        cols[j] = (take && px >= 0 && px < SW && x + j >= 0 && x + j < DW) ? px : -1;
    }
    for (int i = 0; i < h; ++i) {
        int py = unscaled ? sy + i : sy + static_cast<int>(i * ry);
        // Rows outside either surface get the same -1 mark and are skipped when copying.
        rows[i] = (py >= 0 && py < SH && y + i >= 0 && y + i < DH) ? py : -1;
    }
    // The columns drawn: one run (both mappings are monotonic).
    int j0 = 0;
    while (j0 < w && cols[j0] < 0) ++j0;
    int j1 = j0;
    while (j1 < w && cols[j1] >= 0) ++j1;
    // No visible column at all; cols[j0] must not be read in this case, as j0 may equal w.
    if (j0 >= j1) return;
    bool contig = true;
    // True only when the source advances by exactly one per pixel, so stretched and mirrored runs
    // normally go through the column list.
    for (int j = j0 + 1; j < j1 && contig; ++j) contig = cols[j] == cols[j0] + (j - j0);
    const SoftRowFn row = kSoftRows[bpp == 4 ? 0 : 1][keyed][convert][contig];
    const int n = j1 - j0;
    // Cannot be negative even for a negative x, because column j0 was accepted only with x + j0 >=
    // 0.
    const size_t dOff = static_cast<size_t>(x + j0) * bpp;
    for (int i = 0; i < h; ++i) {
        if (rows[i] < 0) continue;
        const uint8_t* s = S.Row<uint8_t>(rows[i]);
        // A contiguous run gets a pointer to its first source pixel; otherwise the pointer stays
        // at the row's start, because cols holds absolute columns.
        row(D.Row<uint8_t>(y + i) + dOff, contig ? s + static_cast<size_t>(cols[j0]) * bpp : s, cols.data() + j0, n);
    }
    // Columns past a gap in the run (the mappings leave none) one by one.
    const SoftRowFn one = kSoftRows[bpp == 4 ? 0 : 1][keyed][convert][0];
    for (int j = j1; j < w; ++j) {
        if (cols[j] < 0) continue;
        for (int i = 0; i < h; ++i)
            if (rows[i] >= 0) one(D.Row<uint8_t>(y + i) + static_cast<size_t>(x + j) * bpp, S.Row<uint8_t>(rows[i]), cols.data() + j, 1);
    }
}

} // namespace

// Clips both rectangles in place and returns whether anything is left to draw. The arguments may
// have been changed even when it returns false. Source sizes may be negative for mirroring,
// destination sizes may not.
bool DDClipBlt(SD* dst, int* x, int* y, int* w, int* h, SD* src, int* sx, int* sy, int* sw, int* sh) {
    if (*w <= 0 || *h <= 0 || *sw == 0 || *sh == 0) return false;
    const int dW = dst->nWidth, dH = dst->nHeight, sW = src->nWidth, sH = src->nHeight;
    // The signs are kept now because clipping rewrites sw and sh, and the final test needs the
    // original direction.
    const bool swNeg = *sw < 0, shNeg = *sh < 0;
    // Equal sizes need only integer shifts. Negative sizes cannot get in here, since w and h are
    // positive.
    if (*sw == *w && *sh == *h) {
        int left = std::max(*sx, 0), right = std::min(*sx + *sw, sW);
        int top = std::max(*sy, 0), bottom = std::min(*sy + *sh, sH);
        // What hangs off the left is cut from the source too: x = -10 with source 0 to 50 gives
        // left = 10, x = 0 and a width of 40.
        if (*x < 0) {
            left -= *x;
            *x = 0;
        }
        // May push right below left when x lies beyond the surface; the resulting negative width
        // is refused at the end.
        if (*x + (right - left) > dW) right = dW - *x + left;
        if (*y < 0) {
            top -= *y;
            *y = 0;
        }
        if (*y + (bottom - top) > dH) bottom = dH - *y + top;
        *sx = left;
        *sy = top;
        *sw = *w = right - left;
        *sh = *h = bottom - top;
    } else {
        int left = *sx, right = *sx + *sw, top = *sy, bottom = *sy + *sh;
        bool d3d = lpDTCon != nullptr;
        // A mirrored source has its start on the right. Swapping puts the edges in ascending order
        // for the min and max below, and they are swapped back afterwards.
        if (d3d && swNeg) std::swap(left, right);
        if (d3d && shNeg) std::swap(top, bottom);
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, sW);
        bottom = std::min(bottom, sH);
        *w = static_cast<int>(int64_t(*w) * (right - left) / *sw);
        // Dividing by a negative sw gives a negative width. With w = 100, sx = 50, sw = -50 and a
        // source 40 wide, 100 * 40 / -50 = -80 becomes 80, and the source ends as sx = 40, sw =
        // -40.
        if (*w < 0) *w = -*w;
        *h = static_cast<int>(int64_t(*h) * (bottom - top) / *sh);
        if (*h < 0) *h = -*h;
        if (d3d && swNeg) {
            *sx = right;
            *sw = left - right;
        } else {
            *sx = left;
            *sw = right - left;
        }
        if (d3d && shNeg) {
            *sy = bottom;
            *sh = top - bottom;
        } else {
            *sy = top;
            *sh = bottom - top;
        }
        // Only without a 3D context is a stretched copy cut to the destination here; with one, the
        // rectangle may still overhang dst on return.
        if (!d3d) {
            if (*x < 0) {
                if (*x + *w < 0 || *w == 0) {
                    *w = 0;
                    return false;
                }
                // Cuts the same fraction from the source, using w before it shrinks: x = -20, w =
                // 100, sx = 0, sw = 50 gives nsx = 10, then sw = 40 and w = 80.
                int nsx = static_cast<int>(*sx + double(-*x) / *w * *sw);
                *sw -= nsx - *sx;
                *sx = nsx;
                *w += *x;
                *x = 0;
            }
            // The new sw must likewise be worked out before w is replaced.
            if (*x + *w > dW) {
                if (*x >= dW || *w == 0) {
                    *w = 0;
                    return false;
                }
                *sw = static_cast<int>(double(dW - *x) / *w * *sw);
                *w = dW - *x;
            }
            if (*y < 0) {
                if (*y + *h < 0 || *h == 0) {
                    *h = 0;
                    return false;
                }
                int nsy = static_cast<int>(*sy + double(-*y) / *h * *sh);
                *sh -= nsy - *sy;
                *sy = nsy;
                *h += *y;
                *y = 0;
            }
            if (*y + *h > dH) {
                if (*y >= dH || *h == 0) {
                    *h = 0;
                    return false;
                }
                *sh = static_cast<int>(double(dH - *y) / *h * *sh);
                *h = dH - *y;
            }
        }
    }
    // A source size that reached zero or changed sign was clipped away entirely.
    if ((*sw > 0) == swNeg || *sw == 0) return false;
    if ((*sh > 0) == shNeg || *sh == 0) return false;
    return *w > 0 && *h > 0;
}

// Turns a request on a source with mirrored cells into a negative-size one. nRevWidth and
// nRevHeight are the cell sizes, 0 meaning that axis is not mirrored; pieces larger than a cell
// are left alone.
void D3DReverseRect(SD* src, int* sx, int* sy, int* sw, int* sh) {
    if (!lpDTCon || !src || !src->lpBase) return;
    int r = src->nRevWidth;
    if (r) {
        if (*sw == r) {
            *sx += *sw;
            *sw = -*sw;
        } else if (*sw < r) {
            *sx = *sx - 2 * (*sx % r) + r;
            *sw = -*sw;
        }
    }
    r = src->nRevHeight;
    if (r) {
        if (*sh == r) {
            *sy += *sh;
            *sh = -*sh;
        } else if (*sh < r) {
            *sy = *sy - 2 * (*sy % r) + r;
            *sh = -*sh;
        }
    }
}

void DDBltFast(SD* dst, int x, int y, int w, int h, SD* src, int sx, int sy, int flags) {
    if (lpDTCon) {
        // With a 3D context this is a stretch at equal sizes, so it shares the batching and the
        // software fallback.
        DDBltStretch(dst, x, y, w, h, src, sx, sy, w, h, flags);
        return;
    }
    DrawSurface* d = MadeDD(dst);
    DrawSurface* s = MadeDD(src);
    if (!d || !s) return;  // never made, or released
    // w and h are passed as both destination and source sizes. That works because equal sizes take
    // the branch that writes the same value to both.
    if (!DDClipBlt(dst, &x, &y, &w, &h, src, &sx, &sy, &w, &h)) return;
    d->CopyFast(x, y, s, GfxRect{sx, sy, sx + w, sy + h}, flags == 1);
}

// Returns 0 when the copy was refused and 1 when it was drawn, queued or handed to SoftwareCopy.
// Only flags == 1 selects the keyed copy outside the device path.
int DDBltStretch(SD* dst, int x, int y, int w, int h, SD* src, int sx, int sy, int sw, int sh, int flags) {
    D3DReverseRect(src, &sx, &sy, &sw, &sh);
    if (!lpDTCon) {
        DrawSurface* d = MadeDD(dst);
        DrawSurface* s = MadeDD(src);
        if (!d || !s) return 0;
        if (!DDClipBlt(dst, &x, &y, &w, &h, src, &sx, &sy, &sw, &sh)) return 0;
        GfxRect dr{x, y, x + w, y + h}, sr{sx, sy, sx + sw, sy + sh};
        return d->Copy(&dr, s, &sr, flags == 1) == kOk;
    }
    if (!dst || !src || !dst->lpDT || !src->lpDT) return 0;
    // Takes the pointer's address because it may substitute another surface, so every later test
    // must use the updated dst and src.
    DDResolveAlias(&dst);
    DDResolveAlias(&src);
    // In this mode the surfaces passed in are replaced, whatever they were, by a copy from the
    // virtual to the real back buffer.
    if (lpDTCon->bCopyingVirtual) {
        dst = &g_sdBackBuffer;
        src = &g_sdVirBackBuffer;
    } else {
        D3DRedirectBackBuffer(&dst);
        D3DRedirectBackBuffer(&src);
    }
    if (!Made3D(dst) || !Made3D(src)) return 0;  // never made, released, or lost
    if (!(dst->lpDT->bRenderTarget && src->lpDT->nMemoryType != DTMEMORYTYPE_SYSTEM)) {
        // Passed unclipped, since SoftwareCopy bounds each row and column itself. It writes at
        // once, even while a sprite batch is open, and so ahead of the sprites already queued.
        SoftwareCopy(dst, x, y, w, h, src, sx, sy, sw, sh, flags);
        return 1;
    }
    if (!DDClipBlt(dst, &x, &y, &w, &h, src, &sx, &sy, &sw, &sh)) return 0;
    if (g_SpriteBatch.bBatch) {
        // Stores the clipped rectangle with the colour and operations current now, so later
        // changes to lpDTCon do not alter it. Both surfaces are kept by pointer and must outlive
        // the flush.
        g_SpriteBatch.records.push_back(SpriteRecord{g_SpriteBatch.nCounter++, dst, src, x, y, w, h, sx, sy, sw, sh, flags,
                                                     lpDTCon->dwVertexColor, lpDTCon->nColorOp, lpDTCon->nAlphaOp, 0});
        return 1;
    }
    if (!D3DBeginScene() || !D3DSetRenderTarget(0, dst)) return 0;
    // An unkeyed copy must replace the whole rectangle, so the old picture is cleared first where
    // the source has colour-keyed texels.
    if (flags == 0 && src->lpDT->bColorKey) ClearRect3D(x, y, w, h, KeyClearColour(dst));
    lpDevice->Draw(MakeQuad(x, y, w, h, src, sx, sy, sw, sh, lpDTCon->dwVertexColor, lpDTCon->nColorOp, lpDTCon->nAlphaOp));
    GfxRestoreRenderTarget();
    return 1;
}

void DDFillRect(SD* dst, int x, int y, int w, int h, uint32_t pal) {
    if (lpDTCon) {
        D3DFillRect(dst, x, y, w, h, PalNumToRGB(pal));
        return;
    }
    DrawSurface* d = MadeDD(dst);
    if (!d) return;
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // Bounded by the pixel buffer itself, not by nWidth and nHeight.
    int x1 = std::min(x + w, d->pixels.Width()), y1 = std::min(y + h, d->pixels.Height());
    if (x0 >= x1 || y0 >= y1) return;
    GfxRect r{x0, y0, x1, y1};
    d->ColorFill(&r, PalNumToRGB(pal));
}

void DDClear(SD* dst, uint32_t pal) {
    if (!dst) return;
    DDFillRect(dst, 0, 0, dst->nWidth, dst->nHeight, pal);
}

void D3DFillRect(SD* dst, int x, int y, int w, int h, uint32_t colour) {
    if (!dst || !lpDTCon) return;
    DDResolveAlias(&dst);
    D3DRedirectBackBuffer(&dst);
    if (!Made3D(dst)) return;
    DT* dt = dst->lpDT;
    if (dt->bRenderTarget) {
        uint32_t keyValue = KeyClearColour(dst);
        // Filling with the clear value is done by a device clear instead of a quad. It happens
        // immediately, even during a box batch, so it lands before boxes queued earlier.
        if (dt->bColorKey && (g_nDDBpp == 16 || g_nDDBpp == 32) && colour == keyValue) {
            if (D3DBeginScene() && D3DSetRenderTarget(0, dst)) {
                ClearRect3D(x, y, w, h, keyValue);
                GfxRestoreRenderTarget();
            }
            return;
        }
        if (g_BoxBatch.bBatch) {
            // Queued unclipped, with the target already resolved and redirected, so the flush can
            // use it directly.
            g_BoxBatch.records.push_back(BoxRecord{dst, x, y, w, h, colour});
            return;
        }
        if (!D3DBeginScene() || !D3DSetRenderTarget(0, dst)) return;
        Quad q;
        q.x = x;
        q.y = y;
        q.w = w;
        q.h = h;
        q.diffuse = colour;
        lpDevice->Draw(q);
        GfxRestoreRenderTarget();
        return;
    }
    // Targets the device cannot render to are filled through a lock, also without waiting for the
    // batch.
    SurfaceLock lock;
    if (!lock.Lock(dst)) return;
    PixelBuffer& p = *lock.m_lpBuffer;
    uint32_t v = colour;
    if (p.BytesPerPixel() == 2) {
        const RGBFormat& f = g_SurfaceFormat;
        uint32_t a = colour >> 24, r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
        // Scales each 8-bit channel to its mask, an unshifted maximum, then shifts it into place.
        // With a mask of 31, 128 becomes 128 * 31 / 255 = 15. A mask of 0 drops the channel.
        v = (a * f.nAMask / 255) << f.nAShift | (r * f.nRMask / 255) << f.nRShift | (g * f.nGMask / 255) << f.nGShift |
            (b * f.nBMask / 255) << f.nBShift;
    }
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, p.Width()), y1 = std::min(y + h, p.Height());
    if (x0 < x1 && y0 < y1) FillRect(p, x0, y0, x1 - x0, y1 - y0, v);
}

// Discards anything still queued from an earlier batch.
void DDBoxBatchStart() {
    if (!lpDTCon) return;
    g_BoxBatch.bBatch = 1;
    g_BoxBatch.records.clear();
}

void DDBoxBatchFlush() {
    // Batching ends here too; otherwise later fills would keep being queued. Without a context,
    // leftover records wait until the next start clears them.
    if (!lpDTCon || g_BoxBatch.records.empty()) {
        g_BoxBatch.bBatch = 0;
        return;
    }
    auto& recs = g_BoxBatch.records;
    size_t i = 0;
    while (i < recs.size()) {
        // Groups only neighbours with the same target, which keeps the drawing order: targets A,
        // A, B, A make three runs and three target switches.
        size_t j = i + 1;
        while (j < recs.size() && recs[j].lpTarget == recs[i].lpTarget) ++j;
        if (!D3DBeginScene() || !D3DSetRenderTarget(0, recs[i].lpTarget)) {
            ++i;  // drop the run's first record, try the rest again
            continue;
        }
        for (size_t k = i; k < j; ++k) {
            Quad q;
            q.x = recs[k].x;
            q.y = recs[k].y;
            q.w = recs[k].w;
            q.h = recs[k].h;
            q.diffuse = recs[k].dwColor;
            lpDevice->Draw(q);
        }
        GfxRestoreRenderTarget();
        i = j;
    }
    recs.clear();
    g_BoxBatch.bBatch = 0;
}

// A non-zero bSort makes the flush order the records by nKey; otherwise they are drawn as
// recorded.
void DDBltBatchStart(int bSort) {
    if (!lpDTCon) return;
    g_SpriteBatch.bBatch = 1;
    g_SpriteBatch.bSort = bSort;
    g_SpriteBatch.records.clear();
    g_SpriteBatch.nCounter = 0;
}

void DDBltBatchFlush() {
    if (!lpDTCon || g_SpriteBatch.records.empty()) {
        g_SpriteBatch.bBatch = 0;
        return;
    }
    auto& recs = g_SpriteBatch.records;
    if (g_SpriteBatch.bSort)
        std::stable_sort(recs.begin(), recs.end(), [](const SpriteRecord& a, const SpriteRecord& b) { return a.nKey < b.nKey; });
    // Everything that must be equal for records to share one target setup and one clearing
    // decision. Rectangles may differ.
    auto same = [](const SpriteRecord& a, const SpriteRecord& b) {
        return a.lpSource == b.lpSource && a.lpTarget == b.lpTarget && a.dwVertexColor == b.dwVertexColor && a.nFlags == b.nFlags &&
               a.nColorOp == b.nColorOp && a.nAlphaOp == b.nAlphaOp && a.nSpare == b.nSpare;
    };
    size_t i = 0;
    while (i < recs.size()) {
        size_t j = i + 1;
        while (j < recs.size() && same(recs[j], recs[i])) ++j;
        const SpriteRecord& r0 = recs[i];
        // Surfaces are tested again because they may have been released or lost since recording. A
        // failure drops one record and regroups from the next.
        if (!Made3D(r0.lpSource) || !Made3D(r0.lpTarget) || !D3DBeginScene() || !D3DSetRenderTarget(0, r0.lpTarget)) {
            ++i;
            continue;
        }
        // All clears of a run come before its draws, so a later sprite's clear cannot wipe out an
        // earlier one of the same run.
        if (r0.nFlags == 0 && r0.lpSource->lpDT->bColorKey)
            for (size_t k = i; k < j; ++k) ClearRect3D(recs[k].x, recs[k].y, recs[k].w, recs[k].h, KeyClearColour(r0.lpTarget));
        for (size_t k = i; k < j; ++k) {
            const SpriteRecord& r = recs[k];
            lpDevice->Draw(MakeQuad(r.x, r.y, r.w, r.h, r.lpSource, r.sx, r.sy, r.sw, r.sh, r.dwVertexColor, r.nColorOp, r.nAlphaOp));
        }
        GfxRestoreRenderTarget();
        i = j;
    }
    // Emptied before batching is switched off, so a second flush finds nothing to draw again.
    recs.clear();
    g_SpriteBatch.nCounter = 0;
    g_SpriteBatch.bBatch = 0;
}
