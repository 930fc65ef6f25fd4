// Inner loops of the software video device. Callers clip first where the
// function says so; the quad rasteriser clips to the destination itself.
#pragma once

#include <cstdint>

#include "host/video/surface.h"

namespace host::video {

// Same-format copies of a rectangle that lies inside both buffers.
void CopyRect(PixelBuffer& dst, int dx, int dy, const PixelBuffer& src, int sx, int sy, int w, int h);
// Same, skipping source pixels whose raw value equals key.
void CopyRectKeyed(PixelBuffer& dst, int dx, int dy, const PixelBuffer& src, int sx, int sy, int w, int h, uint32_t key);
// Nearest-neighbour scaling of (sx, sy, sw, sh) onto (dx, dy, dw, dh); both
// rectangles inside their buffers, all sizes positive.
void StretchRect(PixelBuffer& dst, int dx, int dy, int dw, int dh, const PixelBuffer& src, int sx, int sy, int sw, int sh,
                 bool keyed, uint32_t key);
// Row of 32-bit pixels blended towards (r, g, b): each channel becomes
// (target * (256 - factor) + factor * value) / 256; the top byte is kept.
void BlendRowTowards(uint32_t* dst, const uint32_t* src, int n, int factor, int r, int g, int b);

// Raw fill of a rectangle inside the buffer.
void FillRect(PixelBuffer& dst, int x, int y, int w, int h, uint32_t raw);

// Texture-stage operations of the quad pipeline.
enum StageOp : int { kOpDisable = 1, kOpSelectArg1 = 2, kOpSelectArg2 = 3, kOpModulate = 4 };

// One pre-transformed quad covering the pixels (x .. x+w-1, y .. y+h-1),
// point-sampled from (sx, sy, sw, sh) of tex with wrap addressing (a
// negative sw or sh reads mirrored), combined with the diffuse colour by the
// stage operations and blended onto dst by its alpha (source alpha, inverse
// source alpha). tex null: colour and alpha are the diffuse colour's.
struct Quad {
    int x = 0, y = 0, w = 0, h = 0;
    const PixelBuffer* tex = nullptr;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    uint32_t diffuse = 0xFFFFFFFFu;
    int colorOp = kOpModulate;
    int alphaOp = kOpSelectArg1;
    bool blend = true;
};
void DrawQuad(PixelBuffer& dst, const Quad& q);

// Fills a rectangle (clipped to the buffer) with an ARGB colour converted to
// the buffer's format, no blending (a device clear).
void ClearRect(PixelBuffer& dst, int x, int y, int w, int h, uint32_t argb);

} // namespace host::video
