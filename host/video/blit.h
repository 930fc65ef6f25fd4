// Inner loops of the software video device. Callers clip first where the
// function says so; the quad rasteriser clips to the destination itself.
// Each call picks its row loop once, from a table, and never re-decides per
// row or pixel.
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
// The same onto a destination rectangle that may reach outside dst: only
// its part inside is drawn, each pixel from the source pixel the whole
// rectangle gives it.
void StretchRectClipped(PixelBuffer& dst, int dx, int dy, int dw, int dh, const PixelBuffer& src, int sx, int sy, int sw, int sh,
                        bool keyed, uint32_t key);
// Row of 32-bit pixels blended towards (r, g, b): each channel becomes
// (target * (256 - factor) + factor * value) / 256; the top byte is kept.
void BlendRowTowards(uint32_t* dst, const uint32_t* src, int n, int factor, int r, int g, int b);
// The same for 16-bit pixels of the given layout, field by field: a field
// is widened to 8 bits as raw * 255 / max, blended as above, and narrowed
// as value * max / 255; fields of max 0 and the alpha bits come out 0.
void BlendRowTowards16(uint16_t* dst, const uint16_t* src, int n, int factor, int r, int g, int b, const ChannelLayout& layout);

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

// The loops every call above takes: the fastest this processor has (AVX2
// where it is there), the 16-byte vector loops every x86-64 processor has,
// or the general path, one pixel at a time through the format conversions,
// which the others match pixel for pixel. Fastest unless the environment
// says GAME_VIDEO_BLIT=sse2 or GAME_VIDEO_BLIT=general; tests set it.
enum class BlitPath : uint8_t { Fastest, Sse2, General };
void SetBlitPath(BlitPath path);
BlitPath CurrentBlitPath();

} // namespace host::video
