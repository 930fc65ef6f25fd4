#include "host/video/blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace host::video {
namespace {

inline int FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int>(q);
}
inline int Wrap(int v, int n) {
    if (static_cast<unsigned>(v) < static_cast<unsigned>(n)) return v;
    if (n <= 0) return 0;
    v %= n;
    return v < 0 ? v + n : v;
}

inline uint32_t Mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

// x / 255 rounded to nearest, for x up to 255 * 255.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline uint32_t BlendArgb(uint32_t s, uint32_t d, uint32_t a) {
    uint32_t ia = 255 - a;
    uint32_t r = Div255(((s >> 16) & 255) * a + ((d >> 16) & 255) * ia);
    uint32_t g = Div255(((s >> 8) & 255) * a + ((d >> 8) & 255) * ia);
    uint32_t b = Div255((s & 255) * a + (d & 255) * ia);
    uint32_t al = Div255(a * a + (d >> 24) * ia);
    return al << 24 | r << 16 | g << 8 | b;
}

inline uint32_t Combine(int op, uint32_t t, uint32_t dif, bool alpha) {
    switch (op) {
    case kOpSelectArg1: return t;
    case kOpModulate:
        if (alpha) return Mul255(t >> 24, dif >> 24) << 24;
        return Mul255((t >> 16) & 255, (dif >> 16) & 255) << 16 | Mul255((t >> 8) & 255, (dif >> 8) & 255) << 8 |
               Mul255(t & 255, dif & 255);
    case kOpSelectArg2:
    case kOpDisable:
    default: return dif;
    }
}

template <class P> inline void PutBlended(P* d, uint32_t argb, PixelFormat f) {
    uint32_t a = argb >> 24;
    if (a == 0) return;
    if (a == 255) { *d = static_cast<P>(FromArgb(argb, f)); return; }
    *d = static_cast<P>(FromArgb(BlendArgb(argb, ToArgb(*d, f), a), f));
}

std::vector<int>& ColumnTable() {
    thread_local std::vector<int> t;
    return t;
}

} // namespace

void CopyRect(PixelBuffer& dst, int dx, int dy, const PixelBuffer& src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    dst.binaryAlpha = false;
    int bpp = dst.BytesPerPixel();
    size_t n = static_cast<size_t>(w) * bpp;
    bool same = &dst == &src;
    for (int i = 0; i < h; ++i) {
        int r = (same && dy > sy) ? h - 1 - i : i;  // overlapping copies within one buffer
        uint8_t* d = dst.Row<uint8_t>(dy + r) + static_cast<size_t>(dx) * bpp;
        const uint8_t* s = src.Row<uint8_t>(sy + r) + static_cast<size_t>(sx) * bpp;
        std::memmove(d, s, n);
    }
}

#define GAME_VIDEO_CLONES __attribute__((target_clones("avx2", "default")))

namespace {

// Keyed rows as selects, not branches, so they vectorise; wider units are
// used where the processor has them.
GAME_VIDEO_CLONES void KeyedRow32(uint32_t* d, const uint32_t* s, int w, uint32_t key) {
    for (int j = 0; j < w; ++j) d[j] = s[j] != key ? s[j] : d[j];
}
GAME_VIDEO_CLONES void KeyedRow16(uint16_t* d, const uint16_t* s, int w, uint16_t key) {
    for (int j = 0; j < w; ++j) d[j] = s[j] != key ? s[j] : d[j];
}
GAME_VIDEO_CLONES void KeyedRow8(uint8_t* d, const uint8_t* s, int w, uint8_t key) {
    for (int j = 0; j < w; ++j) d[j] = s[j] != key ? s[j] : d[j];
}
// Texels with alpha 0 leave the target; the rest are opaque.
GAME_VIDEO_CLONES void AlphaSelectRow32(uint32_t* __restrict d, const uint32_t* __restrict s, int w, uint32_t keepMask) {
    for (int j = 0; j < w; ++j) d[j] = (s[j] >> 24) ? (s[j] & keepMask) : d[j];
}
// A whole rectangle of rows in one call (pitches in pixels).
GAME_VIDEO_CLONES void AlphaSelectRect32(uint32_t* __restrict d, int dPitch, const uint32_t* __restrict s, int sPitch, int w, int h,
                                         uint32_t keepMask) {
    for (int i = 0; i < h; ++i, d += dPitch, s += sPitch)
        for (int j = 0; j < w; ++j) d[j] = (s[j] >> 24) ? (s[j] & keepMask) : d[j];
}
GAME_VIDEO_CLONES void GatherRow32(uint32_t* out, const uint32_t* s, const int* cols, int w) {
    for (int j = 0; j < w; ++j) out[j] = s[cols[j]];
}
// Scaled rows: the texels gathered first, then selected.
void GatherSelectRow32(uint32_t* d, const uint32_t* s, const int* cols, int w, uint32_t keepMask) {
    thread_local std::vector<uint32_t> row;
    if (row.size() < static_cast<size_t>(w)) row.resize(static_cast<size_t>(w));
    GatherRow32(row.data(), s, cols, w);
    AlphaSelectRow32(d, row.data(), w, keepMask);
}
// Byte lanes blended with a constant: lane k becomes (add[k] + v * mul) / 255.
GAME_VIDEO_CLONES void SolidBlendRow32(uint8_t* p, int n, const uint16_t* add, const uint16_t* mul) {
    for (int i = 0; i < n; i += 4) {
        for (int k = 0; k < 4; ++k) {
            uint16_t t = static_cast<uint16_t>(add[k] + p[i + k] * mul[k]);
            p[i + k] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
        }
    }
}
GAME_VIDEO_CLONES uint32_t PartialAlpha(const uint32_t* s, int w) {
    uint32_t partial = 0;
    for (int j = 0; j < w; ++j) partial |= ((s[j] >> 24) + 1) & 0xFEu;
    return partial;
}
inline void KeyedRow(uint32_t* d, const uint32_t* s, int w, uint32_t key) { KeyedRow32(d, s, w, key); }
inline void KeyedRow(uint16_t* d, const uint16_t* s, int w, uint16_t key) { KeyedRow16(d, s, w, key); }
inline void KeyedRow(uint8_t* d, const uint8_t* s, int w, uint8_t key) { KeyedRow8(d, s, w, key); }

template <class P> void CopyKeyedT(PixelBuffer& dst, int dx, int dy, const PixelBuffer& src, int sx, int sy, int w, int h, P key) {
    for (int i = 0; i < h; ++i) {
        P* d = dst.Row<P>(dy + i) + dx;
        const P* s = src.Row<P>(sy + i) + sx;
        KeyedRow(d, s, w, key);
    }
}
template <class P>
void StretchT(PixelBuffer& dst, int dx, int dy, int dw, int dh, const PixelBuffer& src, int sx, int sy, int sw, int sh, bool keyed,
              P key) {
    auto& cols = ColumnTable();
    cols.resize(static_cast<size_t>(dw));
    for (int j = 0; j < dw; ++j) cols[j] = sx + FloorDiv(int64_t(2 * j + 1) * sw, int64_t(2) * dw);
    for (int i = 0; i < dh; ++i) {
        int ty = sy + FloorDiv(int64_t(2 * i + 1) * sh, int64_t(2) * dh);
        const P* s = src.Row<P>(ty);
        P* d = dst.Row<P>(dy + i) + dx;
        if (keyed) {
            for (int j = 0; j < dw; ++j) {
                P v = s[cols[j]];
                if (v != key) d[j] = v;
            }
        } else {
            for (int j = 0; j < dw; ++j) d[j] = s[cols[j]];
        }
    }
}
template <class P> void FillT(PixelBuffer& dst, int x, int y, int w, int h, P v) {
    for (int i = 0; i < h; ++i) std::fill_n(dst.Row<P>(y + i) + x, w, v);
}
} // namespace

void CopyRectKeyed(PixelBuffer& dst, int dx, int dy, const PixelBuffer& src, int sx, int sy, int w, int h, uint32_t key) {
    if (w <= 0 || h <= 0) return;
    dst.binaryAlpha = false;
    switch (dst.BytesPerPixel()) {
    case 1: CopyKeyedT<uint8_t>(dst, dx, dy, src, sx, sy, w, h, static_cast<uint8_t>(key)); break;
    case 2: CopyKeyedT<uint16_t>(dst, dx, dy, src, sx, sy, w, h, static_cast<uint16_t>(key)); break;
    default: CopyKeyedT<uint32_t>(dst, dx, dy, src, sx, sy, w, h, key); break;
    }
}

void StretchRect(PixelBuffer& dst, int dx, int dy, int dw, int dh, const PixelBuffer& src, int sx, int sy, int sw, int sh, bool keyed,
                 uint32_t key) {
    if (dw <= 0 || dh <= 0 || sw == 0 || sh == 0) return;
    dst.binaryAlpha = false;
    switch (dst.BytesPerPixel()) {
    case 1: StretchT<uint8_t>(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, keyed, static_cast<uint8_t>(key)); break;
    case 2: StretchT<uint16_t>(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, keyed, static_cast<uint16_t>(key)); break;
    default: StretchT<uint32_t>(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, keyed, key); break;
    }
}

void FillRect(PixelBuffer& dst, int x, int y, int w, int h, uint32_t raw) {
    if (w <= 0 || h <= 0) return;
    dst.binaryAlpha = false;
    switch (dst.BytesPerPixel()) {
    case 1: FillT<uint8_t>(dst, x, y, w, h, static_cast<uint8_t>(raw)); break;
    case 2: FillT<uint16_t>(dst, x, y, w, h, static_cast<uint16_t>(raw)); break;
    default: FillT<uint32_t>(dst, x, y, w, h, raw); break;
    }
}

void ClearRect(PixelBuffer& dst, int x, int y, int w, int h, uint32_t argb) {
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, dst.Width()), y1 = std::min(y + h, dst.Height());
    if (x0 >= x1 || y0 >= y1) return;
    FillRect(dst, x0, y0, x1 - x0, y1 - y0, FromArgb(argb, dst.Format()));
}

namespace {

// Texture sampled pixel as ARGB8888.
inline uint32_t Texel(const PixelBuffer& t, int x, int y) { return ToArgb(t.Get(x, y), t.Format()); }

template <class P> void QuadSolid(PixelBuffer& dst, int x0, int y0, int x1, int y1, uint32_t c, bool blend) {
    PixelFormat f = dst.Format();
    uint32_t a = c >> 24;
    if (!blend || a == 255) {
        FillT<P>(dst, x0, y0, x1 - x0, y1 - y0, static_cast<P>(FromArgb(c, f)));
        return;
    }
    if (a == 0) return;
    if constexpr (sizeof(P) == 4) {
        // 32 bits: the source's share of each channel is the same for every pixel.
        uint32_t ia = 255 - a;
        uint32_t sr = ((c >> 16) & 255) * a, sg = ((c >> 8) & 255) * a, sb = (c & 255) * a, sa = a * a;
        bool keepAlpha = f == PixelFormat::ARGB8888;
        // Byte by byte (blue, green, red, alpha), so the loop vectorises.
        // Without an alpha channel the top byte stays 0.
        const uint16_t add[4] = {uint16_t(sb + 128), uint16_t(sg + 128), uint16_t(sr + 128), uint16_t(keepAlpha ? sa + 128 : 0)};
        const uint16_t m = static_cast<uint16_t>(ia);
        const uint16_t mul[4] = {m, m, m, keepAlpha ? m : uint16_t(0)};
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = reinterpret_cast<uint8_t*>(dst.Row<uint32_t>(y) + x0);
            SolidBlendRow32(p, (x1 - x0) * 4, add, mul);
        }
        return;
    }
    if constexpr (sizeof(P) == 2) {
        // 16 bits: the blend of each field value, widened and narrowed as
        // a single pixel would be, looked up per field.
        ChannelLayout l = LayoutOf(f);
        uint16_t tr[64], tg[64], tb[64], ta[2] = {0, 0};
        auto fill = [&](uint16_t* t, int shift, uint32_t max) {
            for (uint32_t v = 0; v <= max; ++v) {
                uint32_t probe = FromArgb(BlendArgb(c, ToArgb(v << shift, f) | 0xFF000000u, a), f);
                t[v] = static_cast<uint16_t>(probe & (max << shift));
            }
        };
        fill(tr, l.rShift, l.rMax);
        fill(tg, l.gShift, l.gMax);
        fill(tb, l.bShift, l.bMax);
        if (l.aMax) {
            ta[0] = static_cast<uint16_t>(FromArgb(BlendArgb(c, 0x00000000u, a), f) & (l.aMax << l.aShift));
            ta[1] = static_cast<uint16_t>(FromArgb(BlendArgb(c, 0xFF000000u, a), f) & (l.aMax << l.aShift));
        }
        for (int y = y0; y < y1; ++y) {
            uint16_t* d = dst.Row<uint16_t>(y);
            for (int x = x0; x < x1; ++x) {
                uint32_t v = d[x];
                d[x] = static_cast<uint16_t>(tr[(v >> l.rShift) & l.rMax] | tg[(v >> l.gShift) & l.gMax] | tb[(v >> l.bShift) & l.bMax] |
                                             (l.aMax ? ta[(v >> l.aShift) & 1] : 0));
            }
        }
        return;
    }
    for (int y = y0; y < y1; ++y) {
        P* d = dst.Row<P>(y);
        for (int x = x0; x < x1; ++x) d[x] = static_cast<P>(FromArgb(BlendArgb(c, ToArgb(d[x], f), a), f));
    }
}

// An A1R5G5B5 texel on an R5G6B5 target, as the general pipeline gives it
// (fields widened to 8 bits, then narrowed): green's top bit repeats below.
inline uint16_t Texel1555To565(uint16_t c) {
    return static_cast<uint16_t>(((c & 0x7C00) << 1) | ((c & 0x03E0) << 1) | ((c >> 4) & 0x20) | (c & 0x1F));
}

// Texture alpha only, white diffuse: the common sprite and tile case.
bool PlainTexture(const Quad& q) {
    if (q.diffuse != 0xFFFFFFFFu || !q.blend) return false;
    bool colorTex = q.colorOp == kOpModulate || q.colorOp == kOpSelectArg1;
    bool alphaOk = q.alphaOp == kOpModulate || q.alphaOp == kOpSelectArg1 || q.alphaOp == kOpDisable;
    return colorTex && alphaOk;
}

} // namespace

void DrawQuad(PixelBuffer& dst, const Quad& q) {
    if (q.w <= 0 || q.h <= 0 || dst.Empty()) return;
    int x0 = std::max(q.x, 0), y0 = std::max(q.y, 0);
    int x1 = std::min(q.x + q.w, dst.Width()), y1 = std::min(q.y + q.h, dst.Height());
    if (x0 >= x1 || y0 >= y1) return;
    PixelFormat df = dst.Format();
    int dbpp = dst.BytesPerPixel();
    dst.binaryAlpha = false;

    if (!q.tex || q.tex->Empty()) {
        if (!q.tex) {
            if (dbpp == 4) QuadSolid<uint32_t>(dst, x0, y0, x1, y1, q.diffuse, q.blend);
            else if (dbpp == 2) QuadSolid<uint16_t>(dst, x0, y0, x1, y1, q.diffuse, q.blend);
        }
        return;
    }
    const PixelBuffer& t = *q.tex;
    int tw = t.Width(), th = t.Height();
    PixelFormat tf = t.Format();
    bool unscaledX = q.sw == q.w, unscaledY = q.sh == q.h;

    auto& cols = ColumnTable();
    cols.resize(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        int j = x - q.x;
        int u = unscaledX ? q.sx + j : q.sx + FloorDiv(int64_t(2 * j + 1) * q.sw, int64_t(2) * q.w);
        cols[x - x0] = Wrap(u, tw);
    }
    bool contiguous = unscaledX && cols.back() - cols.front() == x1 - x0 - 1;
    bool plain = PlainTexture(q);
    bool opaque = q.alphaOp == kOpDisable;  // alpha from the white diffuse

    // The common sprite: a picture's own rectangle, 1:1, onto a 32-bit target.
    if (plain && !opaque && t.binaryAlpha && tf == PixelFormat::ARGB8888 && dbpp == 4 && contiguous && unscaledY &&
        q.sy + (y0 - q.y) >= 0 && q.sy + (y1 - q.y) <= th) {
        uint32_t keepMask = df == PixelFormat::XRGB8888 ? 0x00FFFFFFu : 0xFFFFFFFFu;
        AlphaSelectRect32(dst.Row<uint32_t>(y0) + x0, dst.PitchPixels(), t.Row<uint32_t>(q.sy + (y0 - q.y)) + cols.front(),
                          t.PitchPixels(), x1 - x0, y1 - y0, keepMask);
        return;
    }

    for (int y = y0; y < y1; ++y) {
        int i = y - q.y;
        int v = unscaledY ? q.sy + i : q.sy + FloorDiv(int64_t(2 * i + 1) * q.sh, int64_t(2) * q.h);
        v = Wrap(v, th);
        if (plain && tf == PixelFormat::ARGB8888 && dbpp == 4) {
            const uint32_t* s = t.Row<uint32_t>(v);
            uint32_t* d = dst.Row<uint32_t>(y);
            uint32_t keepMask = df == PixelFormat::XRGB8888 ? 0x00FFFFFFu : 0xFFFFFFFFu;
            if (opaque) {
                if (contiguous) {
                    const uint32_t* sp = s + cols.front();
                    for (int x = x0; x < x1; ++x) d[x] = (sp[x - x0] | 0xFF000000u) & keepMask;
                } else {
                    for (int x = x0; x < x1; ++x) d[x] = (s[cols[x - x0]] | 0xFF000000u) & keepMask;
                }
                continue;
            }
            if (contiguous) {
                const uint32_t* sp = s + cols.front() - x0;
                // Pictures hold only opaque and transparent texels: a select.
                // Non-zero when some alpha is neither 0 nor 255.
                uint32_t partial = t.binaryAlpha ? 0 : PartialAlpha(sp + x0, x1 - x0);
                if (!partial) {
                    AlphaSelectRow32(d + x0, sp + x0, x1 - x0, keepMask);
                    continue;
                }
            }
            if (!contiguous && t.binaryAlpha) {
                GatherSelectRow32(d + x0, s, cols.data(), x1 - x0, keepMask);
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                uint32_t c = s[cols[x - x0]];
                uint32_t a = c >> 24;
                if (a == 255) d[x] = c & keepMask;
                else if (a != 0) d[x] = BlendArgb(c, ToArgb(d[x], df), a) & keepMask;
            }
            continue;
        }
        if (plain && tf == PixelFormat::ARGB1555 && dbpp == 2) {
            const uint16_t* s = t.Row<uint16_t>(v);
            uint16_t* d = dst.Row<uint16_t>(y);
            const int* cp = cols.data() - x0;
            if (contiguous) {
                const uint16_t* sp = s + cols.front() - x0;
                if (df == PixelFormat::RGB565) {
                    for (int x = x0; x < x1; ++x) {
                        uint16_t c = sp[x];
                        d[x] = (opaque || (c & 0x8000)) ? Texel1555To565(c) : d[x];
                    }
                } else {
                    for (int x = x0; x < x1; ++x) {
                        uint16_t c = sp[x];
                        d[x] = (opaque || (c & 0x8000)) ? static_cast<uint16_t>(c | 0x8000) : d[x];
                    }
                }
                continue;
            }
            if (df == PixelFormat::RGB565) {
                for (int x = x0; x < x1; ++x) {
                    uint16_t c = s[cp[x]];
                    d[x] = (opaque || (c & 0x8000)) ? Texel1555To565(c) : d[x];
                }
            } else {
                for (int x = x0; x < x1; ++x) {
                    uint16_t c = s[cp[x]];
                    d[x] = (opaque || (c & 0x8000)) ? static_cast<uint16_t>(c | 0x8000) : d[x];
                }
            }
            continue;
        }
        // General pipeline.
        for (int x = x0; x < x1; ++x) {
            uint32_t tex = Texel(t, cols[x - x0], v);
            uint32_t rgb = Combine(q.colorOp, tex, q.diffuse, false) & 0x00FFFFFFu;
            uint32_t a = Combine(q.alphaOp, tex, q.diffuse, true) & 0xFF000000u;
            uint32_t c = rgb | a;
            if (dbpp == 4) {
                uint32_t* d = dst.Row<uint32_t>(y) + x;
                if (!q.blend) *d = FromArgb(c, df);
                else PutBlended(d, c, df);
            } else if (dbpp == 2) {
                uint16_t* d = dst.Row<uint16_t>(y) + x;
                if (!q.blend) *d = static_cast<uint16_t>(FromArgb(c, df));
                else PutBlended(d, c, df);
            }
        }
    }
}

GAME_VIDEO_CLONES void BlendRowTowards(uint32_t* dst, const uint32_t* src, int n, int factor, int r, int g, int b) {
    // Byte lanes (blue, green, red, top): the top lane keeps its value.
    const uint16_t f = static_cast<uint16_t>(factor), inv = static_cast<uint16_t>(256 - factor);
    const uint16_t add[4] = {uint16_t((b & 255) * inv), uint16_t((g & 255) * inv), uint16_t((r & 255) * inv), 0};
    const uint16_t mul[4] = {f, f, f, 256};
    const uint8_t* s = reinterpret_cast<const uint8_t*>(src);
    uint8_t* d = reinterpret_cast<uint8_t*>(dst);
    for (int i = 0; i < n * 4; i += 4) {
        for (int k = 0; k < 4; ++k) d[i + k] = static_cast<uint8_t>((add[k] + mul[k] * s[i + k]) >> 8);
    }
}

} // namespace host::video
