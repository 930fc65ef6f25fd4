// Frames, windows, numbers, the card-flip, split and circle blits, palette
// blending and rotation, the fades and the palette swatch read.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/video/blit.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxlog.h"
#include "platform/gfx/internal.h"

using namespace host::video;

// The four bars lie inside the w by h rectangle and overlap at the corners, which does no harm
// with a single colour. They are sent as one batch.
void DDDrawFrame(SD* dst, int x, int y, int w, int h, int t, uint32_t pal) {
    DDBoxBatchStart();
    DDFillRect(dst, x, y, w, t, pal);
    DDFillRect(dst, x, y + h - t, w, t, pal);
    DDFillRect(dst, x, y, t, h, pal);
    DDFillRect(dst, x + w - t, y, t, h, pal);
    DDBoxBatchFlush();
}

// The background fills exactly w by h and the frame lies outside it. With w 100 and t 2, the frame
// starts at x - 2 and is 104 wide.
void DDDrawWindow(SD* dst, int x, int y, int w, int h, SD* bg, int t, uint32_t pal) {
    DDBltFast(dst, x, y, w, h, bg, 0, 0, 0);
    DDDrawFrame(dst, x - t, y - t, w + 2 * t, h + 2 * t, t, pal);
}

void DDDrawWindowText(SD* dst, int x, int y, int w, int h, SD* bg, int t, uint32_t pal, SD* font, int cw, int ch, const char* text,
                      int margin) {
    DDDrawWindow(dst, x, y, w, h, bg, t, pal);
    DDDrawText(dst, x + margin, y, cw, ch, font, text);
}

// Draws a number right-aligned in a field of nDigits cells, or centred with bCentre. Negative
// values are shown as 0. For 42 in five cells of width 8, the offset is 24, or 12 when centred.
void DDDrawNumber(SD* dst, int x, int y, int cw, int ch, SD* digits, int sx, int sy, int flags, int value, int nDigits, int bCentre) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value < 0 ? 0 : value);
    int count = static_cast<int>(std::strlen(buf));
    int off = 0;
    // A number with more digits than the field is drawn whole from x and runs past the right end.
    if (count < nDigits) {
        off = (nDigits - count) * cw;
        if (bCentre) off /= 2;
    }
    // The digit glyphs must lie side by side from 0 to 9, starting at sx.
    for (int i = 0; i < count; ++i) DDBltFast(dst, x + off + i * cw, y, cw, ch, digits, sx + (buf[i] - '0') * cw, sy, flags);
}

// Shows one frame of a card turning by squeezing the picture towards its middle line, across for
// axis 0 and down for axis 1. With size 64, frames 0 to 31 narrow the front from 64 to 2 pixels,
// 32 to 95 widen and narrow the back, and 96 to 127 widen the front again. A full turn is
// therefore twice the size in frames.
void DDBltFlip(SD* dst, int x, int y, int w, int h, SD* front, int fsx, int fsy, SD* back, int bsx, int bsy, int sw, int sh, int flags,
               int frame, int axis) {
    int size = axis == 0 ? w : axis == 1 ? h : 0;
    int u = size / 2;
    // Stops a size below 2 and an unknown axis, both of which would otherwise divide by zero
    // below.
    if (u <= 0) return;
    int v = (frame / u) % 2 == 0 ? frame % u : u - (frame % u) - 1;
    // Adding half the size moves the change of side to the moment when the card is thinnest.
    bool useBack = ((frame + u) / size) % 2 != 0;
    SD* src = useBack ? back : front;
    int sx = useBack ? bsx : fsx, sy = useBack ? bsy : fsy;
    if (axis == 0) DDBltStretch(dst, x + v, y, w - 2 * v, h, src, sx, sy, sw, sh, flags);
    else DDBltStretch(dst, x, y + v, w, h - 2 * v, src, sx, sy, sw, sh, flags);
}

// Draws the four quarters of a picture, each pushed diagonally outwards by d pixels; with d at 0
// they join up again. Width and height should be even, since the halves round down.
void DDBltSplit(SD* dst, int x, int y, int w, int h, SD* src, int sx, int sy, int d, int flags) {
    int hw = w / 2, hh = h / 2;
    DDBltBatchStart(1);
    DDBltFast(dst, x - d, y - d, hw, hh, src, sx, sy, flags);
    DDBltFast(dst, x + hw + d, y - d, hw, hh, src, sx + hw, sy, flags);
    DDBltFast(dst, x - d, y + hh + d, hw, hh, src, sx, sy + hh, flags);
    DDBltFast(dst, x + hw + d, y + hh + d, hw, hh, src, sx + hw, sy + hh, flags);
    DDBltBatchFlush();
}

namespace {
// Half the width of a circle of radius r at a given row, from Pythagoras. For r 10 and row 6 it is
// the root of 64, which is 8. The squares are taken in 64 bits so that a large radius cannot
// overflow.
int HalfChord(int r, int row) {
    int64_t q = int64_t(r) * r - int64_t(row) * row;
    int hc = q > 0 ? static_cast<int>(std::floor(std::sqrt(static_cast<double>(q)))) : 0;
    // Keeps the widest rows one pixel short of the radius: r 10 at row 0 gives 9, not 10.
    return std::min(hc, r - 1);
}
} // namespace

// Copies a round piece of src, where x, y and sx, sy are the centres in the target and the source.
// The circle is cut to a window of halfW and halfH around the centre, and sideways also to the
// source's width. step is the height of the strips it is built from.
void DDBltCircle(SD* dst, int x, int y, int halfW, int halfH, int r, int step, SD* src, int sx, int sy, int flags) {
    if (r <= 0 || step <= 0 || !src) return;
    // Must come before nWidth is read, so that the limits belong to the surface that is really
    // drawn.
    DDResolveAlias(&src);
    int wl = std::max(sx - halfW, 0), wr = std::min(sx + halfW, src->nWidth);
    auto run = [&](int row, int height, int hc) {
        int srcx = sx - hc, dstx = x - hc, width = 2 * hc;
        // Cutting on the left moves source and target by the same amount, so the remaining pixels
        // keep their place.
        if (srcx < wl) {
            int s = wl - srcx;
            srcx += s;
            dstx += s;
            width -= s;
        }
        if (srcx + width > wr) width = wr - srcx;
        if (width <= 0) return;
        if (lpDTCon) DDBltStretch(dst, dstx, y + row, width, height, src, srcx, sy + row, width, height, flags);
        else DDBltFast(dst, dstx, y + row, width, height, src, srcx, sy + row, flags);
    };
    DDBltBatchStart(1);
    if (step == 1) {
        for (int i = r - 1; i >= -r; --i) {
            // Rows run from high to low, so a row past the lower edge is skipped while the first
            // one above the upper edge ends the loop.
            if (i >= halfH) continue;
            if (i < -halfH) break;
            run(i, 1, HalfChord(r, i));
        }
    } else {
        for (int h = r - step; h >= -r; h -= step) {
            if (h >= halfH) continue;
            if (h + step <= -halfH) break;
            int top = h;
            // A strip that crosses the window edge is slid inside rather than shortened. With
            // halfH 10 and step 4, a strip at 8 moves to 6 and covers rows 6 to 9. It may overlap
            // its neighbour, which draws the same source rows there.
            if (top + step > halfH) top = halfH - step;
            else if (top < -halfH) top = -halfH;
            // The width is taken at the middle row of the strip and used for its whole height.
            run(top, step, HalfChord(r, top + step / 2));
        }
    }
    DDBltBatchFlush();
}

// Mixes palette entries with one colour: factor 256 keeps the input and 0 gives pure r, g, b. With
// factor 128, a red of 200 mixed with 0 becomes 100. in and out may be the same table.
void PalBlend(PALETTEENTRY* out, int first, int last, int factor, int r, int g, int b, const PALETTEENTRY* in) {
    first = std::max(first, 0);
    last = std::min(last, 255);
    for (int i = first; i <= last; ++i) {
        PALETTEENTRY e = in[i];
        out[i].peRed = static_cast<uint8_t>((r * (256 - factor) + factor * e.peRed) >> 8);
        out[i].peGreen = static_cast<uint8_t>((g * (256 - factor) + factor * e.peGreen) >> 8);
        out[i].peBlue = static_cast<uint8_t>((b * (256 - factor) + factor * e.peBlue) >> 8);
        // Marks the entry as one that changes often, so Windows does not match other programs'
        // colours to it.
        out[i].peFlags = PC_RESERVED;
    }
}

void PalRotate(PALETTEENTRY* out, int first, int last, int n, int dir, const PALETTEENTRY* in) {
    if (g_nDDBpp != 8 && g_nDDBpp != 16 && g_nDDBpp != 32) return;
    PALETTEENTRY src[256];
    // The copy lets in and out be the same table. The whole table is written to out first, so
    // entries outside the range arrive unchanged.
    std::memcpy(src, in, sizeof src);
    std::memcpy(out, src, sizeof src);
    first = std::max(first, 0);
    last = std::min(last, 255);
    int len = last - first + 1;
    if (len <= 0 || (dir != 0 && dir != 1)) return;
    // Brings any shift into 0 to len - 1, negative ones included: with len 10, a shift of -3
    // becomes 7.
    int k = ((n % len) + len) % len;
    for (int i = 0; i < len; ++i) {
        // Direction 0 moves entries up and 1 moves them down, wrapping inside the range. With len
        // 10 and k 3, place 8 goes to 1 in direction 0, and place 1 goes to 8 in direction 1.
        int to = dir == 0 ? (i + k) % len : (i - k + len) % len;
        out[first + to] = src[first + i];
    }
}

// pal is indexed by the full colour number, so pass the start of the table and not the entry for
// first.
void DDSetHardwarePalette(int first, int count, const PALETTEENTRY* pal) {
    if (!g_lpDDPalette) return;
    for (int i = std::max(first, 0); i < first + count && i < 256; ++i) g_lpDDPalette->entries[i] = pal[i];
}

namespace {
// Fade progress in degrees, with element 0 for Direct3D and 1 for DirectDraw. The starting values,
// 90 for out and 0 for in, also mean that no fade is running.
double g_dFadeOutAngle[2] = {90.0, 90.0};
double g_dFadeInAngle[2] = {0.0, 0.0};

// Draws one fade frame. The sine of the angle is the share of the picture left, so 90 shows it in
// full and 0 hides it.
void FadeDraw(PALETTEENTRY* out, int first, int last, int r, int g, int b, const PALETTEENTRY* in, double angle) {
    double s = std::sin(angle * 3.14159265358979323846 / 180.0);
    if (lpDTCon) {
        SD* target = &g_sdBackBuffer;
        // The call can change which surface target names, so the holder and size are read from
        // target afterwards.
        D3DRedirectBackBuffer(&target);
        if (!target->lpDT || !target->lpDT->lpSurface || !D3DBeginScene() || !D3DSetRenderTarget(0, target)) return;
        Quad q;
        q.x = 0;
        q.y = 0;
        q.w = target->nWidth;
        q.h = target->nHeight;
        // The fade here is a black quad over the picture, and r, g, b are not used. At 30 degrees
        // the sine is one half and the alpha is 128.
        q.diffuse = uint32_t(255 - static_cast<int>(255 * s)) << 24;
        q.colorOp = kOpSelectArg2;
        q.alphaOp = kOpSelectArg2;
        lpDevice->Draw(q);
        GfxRestoreRenderTarget();
        return;
    }
    int factor = static_cast<int>(256 * s);
    if (g_nDDBpp == 8) {
        PalBlend(out, first, last, factor, r, g, b, in);
        DDSetHardwarePalette(first, last - first + 1, out);
    } else {
        // Each frame is blended afresh from the copy in g_sdDDWork, so rounding does not build up
        // from frame to frame.
        DDFade_UnPal(&g_sdBackBuffer, factor, r, g, b, &g_sdDDWork);
    }
}

void KeepBackBuffer() {
    if (!lpDTCon && g_nDDBpp >= 16)
        DDBltFast(&g_sdDDWork, 0, 0, g_sdBackBuffer.nWidth, g_sdBackBuffer.nHeight, &g_sdBackBuffer, 0, 0, 0);
}
} // namespace

// Draws one step per call and returns true on the call that draws the fully faded frame. With step
// 30 the angles are 90, 60, 30 and 0, so the fourth call returns true. step must be above zero or
// the fade does not end. bReset jumps straight to the last frame.
bool DDFadeOut(PALETTEENTRY* out, int first, int last, int r, int g, int b, int step, const PALETTEENTRY* in, int bReset) {
    double& angle = g_dFadeOutAngle[lpDTCon ? 0 : 1];
    // The picture is saved at the resting angle, before this call draws, because later the back
    // buffer already holds faded pixels. The test must stay above the reset, which changes the
    // angle.
    if (angle == 90.0) KeepBackBuffer();
    if (bReset) angle = 0.0;
    FadeDraw(out, first, last, r, g, b, in, angle);
    if (angle > 0.0) {
        angle = std::max(0.0, angle - step);
        return false;
    }
    angle = 90.0;
    return true;
}

// The mirror of DDFadeOut, running from 0 up to 90 degrees. The finished picture must already be
// in the back buffer at the first call, since it is copied there and then covered. bReset shows
// the full picture at once.
bool DDFadeIn(PALETTEENTRY* out, int first, int last, int r, int g, int b, int step, const PALETTEENTRY* in, int bReset) {
    double& angle = g_dFadeInAngle[lpDTCon ? 0 : 1];
    if (angle == 0.0) KeepBackBuffer();
    if (bReset) angle = 90.0;
    FadeDraw(out, first, last, r, g, b, in, angle);
    if (angle < 90.0) {
        angle = std::min(90.0, angle + step);
        return false;
    }
    angle = 0.0;
    return true;
}

// Blends src towards a colour into dst over the area both share. False means a lock failed or the
// pixel sizes differ. Direct3D mode logs a message, draws nothing and still returns true.
bool DDFade_UnPal(SD* dst, int factor, int r, int g, int b, SD* src) {
    if (lpDTCon) {
        DebugLogF("%s", SJ("D3DではDDFade_UnPalは未対応"));
        return true;
    }
    SurfaceLock ld, ls;
    if (!ld.Lock(dst) || !ls.Lock(src)) return false;
    PixelBuffer& D = *ld.m_lpBuffer;
    const PixelBuffer& S = *ls.m_lpBuffer;
    if (D.BytesPerPixel() != S.BytesPerPixel()) return false;
    int W = std::min(D.Width(), S.Width()), H = std::min(D.Height(), S.Height());
    if (D.BytesPerPixel() == 4) {
        for (int y = 0; y < H; ++y) BlendRowTowards(D.Row<uint32_t>(y), S.Row<uint32_t>(y), W, factor, r, g, b);
    } else if (D.BytesPerPixel() == 2) {
        // Each field blended through 8 bits.
        const RGBFormat& fm = g_SurfaceFormat;
        const ChannelLayout l{fm.nRShift, fm.nGShift, fm.nBShift, fm.nAShift, uint32_t(std::max(fm.nRMask, 0)),
                              uint32_t(std::max(fm.nGMask, 0)), uint32_t(std::max(fm.nBMask, 0)), uint32_t(std::max(fm.nAMask, 0))};
        for (int y = 0; y < H; ++y) BlendRowTowards16(D.Row<uint16_t>(y), S.Row<uint16_t>(y), W, factor, r, g, b, l);
    }
    return true;
}

// Reads 256 colours from a swatch of 16 by 16 pixels whose top left is at column 0, row 8. The
// pixel at column 3, row 10 sets entry 35. Pixels outside the surface leave their entries alone.
void DDSetPalette_UnPal(PALETTEENTRY* pal, SD* sd) {
    SurfaceLock lock;
    if (!lock.Lock(sd)) {
        DebugLogF("DDSetPalette_UnPal Lock Err");
        return;
    }
    const PixelBuffer& p = *lock.m_lpBuffer;
    const RGBFormat& f = g_SurfaceFormat;
    for (int k = 0; k < 16; ++k) {
        for (int c = 0; c < 16; ++c) {
            if (!p.Inside(c, 8 + k)) continue;
            uint32_t v = p.Get(c, 8 + k);
            PALETTEENTRY& e = pal[16 * k + c];
            if (p.BytesPerPixel() == 2) {
                uint32_t rr = (v >> f.nRShift) & f.nRMask, gg = (v >> f.nGShift) & f.nGMask, bb = (v >> f.nBShift) & f.nBMask;
                // Direct3D needs full 8-bit channels, so a 5-bit 16 becomes 131. DirectDraw keeps
                // the raw field, which PalNumToRGB expects. A pixel with zero alpha leaves its
                // entry unchanged.
                if (lpDTCon) {
                    if (!((v >> f.nAShift) & f.nAMask)) continue;
                    rr = rr * 255 / f.nRMask;
                    gg = gg * 255 / f.nGMask;
                    bb = bb * 255 / f.nBMask;
                }
                e.peRed = uint8_t(rr);
                e.peGreen = uint8_t(gg);
                e.peBlue = uint8_t(bb);
            } else if (p.BytesPerPixel() == 4) {
                if (lpDTCon && (v >> 24) == 0) continue;
                e = PALETTEENTRY{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
            }
        }
    }
}

bool IsFullscreenBackBuffer(SD* sd) { return sd == &g_sdBackBuffer && !g_bDDWindowed; }
