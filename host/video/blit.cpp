#include "host/video/blit.h"

#include <immintrin.h>

#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace host::video {

// ---- which loops run -------------------------------------------------------------

namespace {
BlitPath PathFromEnvironment() {
    const char* e = std::getenv("GAME_VIDEO_BLIT");
    if (e && !std::strcmp(e, "general")) return BlitPath::General;
    if (e && !std::strcmp(e, "sse2")) return BlitPath::Sse2;
    return BlitPath::Fastest;
}
bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
// Both are set before main; read earlier (by another file's start-up code)
// they are still zero: Fastest without AVX2, which draws the same pictures.
std::atomic<BlitPath> g_path{PathFromEnvironment()};
const bool g_avx2 = HasAvx2();

bool General() { return g_path.load(std::memory_order_relaxed) == BlitPath::General; }
// The table set of the fast loops: 1 for AVX2.
int Isa() { return g_avx2 && g_path.load(std::memory_order_relaxed) == BlitPath::Fastest ? 1 : 0; }
} // namespace

void SetBlitPath(BlitPath p) { g_path.store(p, std::memory_order_relaxed); }
BlitPath CurrentBlitPath() { return g_path.load(std::memory_order_relaxed); }

// ---- arithmetic shared by both paths ------------------------------------------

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
// Nearest-neighbour source of destination step j of n over a source span s.
inline int Sample(int j, int s, int n) { return FloorDiv(int64_t(2 * j + 1) * s, int64_t(2) * n); }

// Sample(j, s, n) for j = j0, j0 + 1, ... without a division per step: the
// quotient and a remainder in [0, 2n) carried along.
class Sampler {
public:
    Sampler() = default;
    Sampler(int j0, int s, int n) : den_(int64_t(2) * n) {
        int64_t num = int64_t(2 * j0 + 1) * s;
        q_ = FloorDiv(num, den_);
        r_ = num - q_ * den_;
        stepQ_ = FloorDiv(int64_t(2) * s, den_);
        stepR_ = int64_t(2) * s - stepQ_ * den_;
    }
    int Value() const { return static_cast<int>(q_); }
    void Next() {
        q_ += stepQ_;
        r_ += stepR_;
        if (r_ >= den_) {
            r_ -= den_;
            ++q_;
        }
    }

private:
    int64_t den_ = 1, q_ = 0, r_ = 0, stepQ_ = 0, stepR_ = 0;
};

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

// The quad pipeline's colour for one texel: the stage operations applied.
inline uint32_t Stage(const Quad& q, uint32_t tex) {
    uint32_t rgb = Combine(q.colorOp, tex, q.diffuse, false) & 0x00FFFFFFu;
    uint32_t a = Combine(q.alphaOp, tex, q.diffuse, true) & 0xFF000000u;
    return rgb | a;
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

uint32_t PixelMask(const PixelBuffer& b) {
    switch (b.BytesPerPixel()) {
    case 1: return 0xFFu;
    case 2: return 0xFFFFu;
    default: return 0xFFFFFFFFu;
    }
}

} // namespace

// ---- the general path -------------------------------------------------------------
// One pixel at a time through Get and Set and the format conversions: the
// reference every fast path below must equal.

namespace general {
namespace {

void Copy(PixelBuffer& dst, int dx, int dy, const PixelBuffer& src, int sx, int sy, int w, int h) {
    bool same = &dst == &src;
    for (int i = 0; i < h; ++i) {
        int r = (same && dy > sy) ? h - 1 - i : i;  // overlapping copies within one buffer
        for (int k = 0; k < w; ++k) {
            int j = (same && dy == sy && dx > sx) ? w - 1 - k : k;
            dst.Set(dx + j, dy + r, src.Get(sx + j, sy + r));
        }
    }
}

void CopyKeyed(PixelBuffer& dst, int dx, int dy, const PixelBuffer& src, int sx, int sy, int w, int h, uint32_t key) {
    key &= PixelMask(dst);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            uint32_t v = src.Get(sx + j, sy + i);
            if (v != key) dst.Set(dx + j, dy + i, v);
        }
}

void Stretch(PixelBuffer& dst, int dx, int dy, int dw, int dh, int x0, int y0, int x1, int y1, const PixelBuffer& src, int sx, int sy,
             int sw, int sh, bool keyed, uint32_t key) {
    key &= PixelMask(dst);
    for (int y = y0; y < y1; ++y) {
        int ty = sy + Sample(y - dy, sh, dh);
        for (int x = x0; x < x1; ++x) {
            uint32_t v = src.Get(sx + Sample(x - dx, sw, dw), ty);
            if (!keyed || v != key) dst.Set(x, y, v);
        }
    }
}

void Fill(PixelBuffer& dst, int x, int y, int w, int h, uint32_t raw) {
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) dst.Set(x + j, y + i, raw);
}

void BlendTowards(uint32_t* dst, const uint32_t* src, int n, int factor, int r, int g, int b) {
    // Byte lanes (blue, green, red, top): the top lane keeps its value.
    const uint16_t f = static_cast<uint16_t>(factor), inv = static_cast<uint16_t>(256 - factor);
    const uint16_t add[4] = {uint16_t((b & 255) * inv), uint16_t((g & 255) * inv), uint16_t((r & 255) * inv), 0};
    const uint16_t mul[4] = {f, f, f, 256};
    const uint8_t* s = reinterpret_cast<const uint8_t*>(src);
    uint8_t* d = reinterpret_cast<uint8_t*>(dst);
    for (int i = 0; i < n * 4; i += 4)
        for (int k = 0; k < 4; ++k) d[i + k] = static_cast<uint8_t>((add[k] + mul[k] * s[i + k]) >> 8);
}

// One field's result for every raw value 0 .. max (t holds max + 1).
void FieldTable(uint16_t* t, int shift, uint32_t max, int target, int factor) {
    const uint32_t inv = static_cast<uint32_t>(256 - factor), f = static_cast<uint32_t>(factor);
    t[0] = 0;
    for (uint32_t raw = 0; raw <= max && max > 0; ++raw) {
        uint32_t v = raw * 255 / max;
        uint32_t bl = (uint32_t(target) * inv + f * v) >> 8;
        t[raw] = static_cast<uint16_t>((bl * max / 255) << shift);
    }
}

void BlendTowards16(uint16_t* dst, const uint16_t* src, int n, int factor, int r, int g, int b, const ChannelLayout& l) {
    // Fields up to 8 bits use tables on the stack; wider ones (no format
    // has them) the heap.
    uint16_t small[3][256];
    std::vector<uint16_t> big[3];
    uint16_t* t[3];
    const uint32_t max[3] = {l.rMax, l.gMax, l.bMax};
    for (int i = 0; i < 3; ++i) {
        if (max[i] < 256) {
            t[i] = small[i];
        } else {
            big[i].resize(size_t(max[i]) + 1);
            t[i] = big[i].data();
        }
    }
    FieldTable(t[0], l.rShift, l.rMax, r, factor);
    FieldTable(t[1], l.gShift, l.gMax, g, factor);
    FieldTable(t[2], l.bShift, l.bMax, b, factor);
    for (int x = 0; x < n; ++x) {
        uint32_t p = src[x];
        dst[x] = static_cast<uint16_t>(t[0][(p >> l.rShift) & l.rMax] | t[1][(p >> l.gShift) & l.gMax] | t[2][(p >> l.bShift) & l.bMax]);
    }
}

// Quads onto 8-bit targets draw nothing.
void Quad(PixelBuffer& dst, const host::video::Quad& q, int x0, int y0, int x1, int y1) {
    const PixelFormat df = dst.Format();
    if (dst.BytesPerPixel() == 1) return;
    auto put = [&](int x, int y, uint32_t c) {
        uint32_t a = c >> 24;
        if (!q.blend || a == 255) dst.Set(x, y, FromArgb(c, df));
        else if (a != 0) dst.Set(x, y, FromArgb(BlendArgb(c, ToArgb(dst.Get(x, y), df), a), df));
    };
    if (!q.tex) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) put(x, y, q.diffuse);
        return;
    }
    const PixelBuffer& t = *q.tex;
    for (int y = y0; y < y1; ++y) {
        int v = Wrap(q.sy + Sample(y - q.y, q.sh, q.h), t.Height());
        for (int x = x0; x < x1; ++x) {
            int u = Wrap(q.sx + Sample(x - q.x, q.sw, q.w), t.Width());
            put(x, y, Stage(q, ToArgb(t.Get(u, v), t.Format())));
        }
    }
}

} // namespace
} // namespace general

// ---- fast rows --------------------------------------------------------------------

namespace {

// Where the texels of a destination row come from, found once per call:
// contiguous, contiguous right to left (mirrored), each texel twice (2x),
// or any other mapping through a column table.
enum class Cols : uint8_t { Contig, Reverse, Double, Gather };
constexpr int kColsCount = 4;

struct Span {
    int first = 0;               // texel of the first pixel (all but Gather)
    int phase = 0;               // Double: 1 when the first pixel is its texel's second copy
    const int* cols = nullptr;   // Gather: the texel of every pixel
};

// Per-call constants of a row loop.
struct RowCtx {
    Span span;
    uint32_t key = 0;            // keyed copies: the raw key
    uint32_t keepMask = ~0u;     // 32-bit targets: alpha dropped on XRGB
    const Quad* quad = nullptr;  // the pipeline's stage state
};

// Where the source rows of a block come from: straight (row i at
// base + i * pitch, the pitch negative for a picture read bottom up), or
// sampled (row i is offset + the sampler's value, wrapped into the height).
struct RowMap {
    const uint8_t* base = nullptr;
    ptrdiff_t pitch = 0;
    bool sampled = false;
    Sampler v;
    int offset = 0, height = 0;
};

// A block of h rows, n pixels from d on; the span says which columns of
// each source row (from its column 0) the pixels take.
using RectFn = void (*)(uint8_t* d, ptrdiff_t dPitch, const RowMap& rows, int n, int h, const RowCtx& c);

template <Cols C, class S> struct Fetch {
    const S* p;
    int phase;
    const int* cols;
    S operator()(int k) const {
        if constexpr (C == Cols::Contig) return p[k];
        else if constexpr (C == Cols::Reverse) return p[-k];
        else if constexpr (C == Cols::Double) return p[(k + phase) >> 1];
        else return p[cols[k]];
    }
};
template <Cols C, class S> Fetch<C, S> MakeFetch(const S* row, const Span& sp) {
    if constexpr (C == Cols::Gather) return {row, 0, sp.cols};
    else return {row + sp.first, sp.phase, nullptr};
}

#define GAME_INLINE inline __attribute__((always_inline))
// Code built for AVX2, chosen at run time (the attribute form both GCC and Clang take).
#define GAME_AVX2 __attribute__((target("avx2")))

// The row loop every operation has: one pixel function, inlined.
template <class Op, Cols C> GAME_INLINE void GenericRow(typename Op::D* d, const typename Op::S* row, int n, const RowCtx& c) {
    auto f = MakeFetch<C>(row, c.span);
    for (int k = 0; k < n; ++k) d[k] = Op::Px(f(k), d[k], c);
}

// ---- vectors ------------------------------------------------------------------
// The select loops are written once over GCC's generic vectors of W bytes
// and built twice: 16 bytes (every x86-64 processor) and 32 bytes (AVX2),
// the table of the second chosen at start-up where the processor has it.
// These helpers are always inlined, so no vector crosses a call (the
// warning about the calling convention of 32-byte vectors is off for the
// file: it is given where templates are instantiated).

template <class T, int W> struct VecOf {
    typedef T type __attribute__((vector_size(W)));
};
template <class T, int W> using Vec = typename VecOf<T, W>::type;

template <class T, int W> GAME_INLINE Vec<T, W> LoadV(const T* p) {
    Vec<T, W> v;
    std::memcpy(&v, p, W);
    return v;
}
template <class T, int W> GAME_INLINE void StoreV(T* p, const Vec<T, W>& v) { std::memcpy(p, &v, W); }

template <class T, int W> constexpr int kLanes = W / int(sizeof(T));
// Lane shuffles with constant indices (GCC and Clang both have this form).
template <class T, int W, size_t... I> GAME_INLINE Vec<T, W> ReverseLanes(const Vec<T, W>& v, std::index_sequence<I...>) {
    return __builtin_shufflevector(v, v, int(sizeof...(I) - 1 - I)...);
}
template <size_t Base, class T, int W, size_t... I>
GAME_INLINE Vec<T, W> TwiceLanes(const Vec<T, W>& v, std::index_sequence<I...>) {
    return __builtin_shufflevector(v, v, int(Base + I / 2)...);
}
template <class T, int W, size_t... I> GAME_INLINE Vec<T, W> FirstLane(const Vec<T, W>& v, std::index_sequence<I...>) {
    return __builtin_shufflevector(v, v, int(I * 0)...);
}
// The elements in reverse order (16-bit elements in 16 bytes by hand: the
// compiler would move them one by one).
template <class T, int W> GAME_INLINE Vec<T, W> ReverseV(const Vec<T, W>& v) {
    if constexpr (W == 16 && sizeof(T) == 2) {
        __m128i x = reinterpret_cast<__m128i>(v);
        x = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0x1B), 0x1B), 0x4E);
        return reinterpret_cast<Vec<T, W>>(x);
    } else {
        return ReverseLanes<T, W>(v, std::make_index_sequence<kLanes<T, W>>());
    }
}
// Every element of the low half twice; of the high half twice.
template <class T, int W> GAME_INLINE Vec<T, W> TwiceLo(const Vec<T, W>& v) {
    return TwiceLanes<0, T, W>(v, std::make_index_sequence<kLanes<T, W>>());
}
template <class T, int W> GAME_INLINE Vec<T, W> TwiceHi(const Vec<T, W>& v) {
    return TwiceLanes<kLanes<T, W> / 2, T, W>(v, std::make_index_sequence<kLanes<T, W>>());
}
// One value in every element: as a broadcast of 32-bit words, the form the
// compiler turns into a single instruction.
template <class T, int W> GAME_INLINE Vec<T, W> Splat(T v) {
    uint32_t w = sizeof(T) == 1 ? 0x01010101u * v : sizeof(T) == 2 ? 0x00010001u * v : v;
    using U = Vec<uint32_t, W>;
    return reinterpret_cast<Vec<T, W>>(FirstLane<uint32_t, W>(U{w}, std::make_index_sequence<kLanes<uint32_t, W>>()));
}

// ---- pixel operations ----------------------------------------------------------
// Px is the scalar form. Operations with kSelect are pure selects: the new
// pixel depends on the texel and the old pixel only, and doing it twice
// changes nothing, so a row's last vector may overlap the one before. Their
// V is the same for a vector of pixels, K its constant.

// Same-format keyed copy: the key leaves the target.
template <class T> struct KeyOp {
    using D = T;
    using S = T;
    static constexpr bool kSelect = true;
    static T Px(T s, T d, const RowCtx& c) { return s != static_cast<T>(c.key) ? s : d; }
    template <int W> GAME_INLINE static Vec<T, W> K(const RowCtx& c) { return Splat<T, W>(static_cast<T>(c.key)); }
    template <int W> GAME_INLINE static Vec<T, W> V(const Vec<T, W>& s, const Vec<T, W>& d, const Vec<T, W>& key) {
        return s == key ? d : s;
    }
};
// Same-format copy.
template <class T> struct CopyOp {
    using D = T;
    using S = T;
    static constexpr bool kSelect = true;
    static T Px(T s, T, const RowCtx&) { return s; }
    template <int W> GAME_INLINE static Vec<T, W> K(const RowCtx&) { return Vec<T, W>{}; }
    template <int W> GAME_INLINE static Vec<T, W> V(const Vec<T, W>& s, const Vec<T, W>&, const Vec<T, W>&) { return s; }
};
// A8R8G8B8 texels with the alpha of the white diffuse: opaque.
struct Opaque32 {
    using D = uint32_t;
    using S = uint32_t;
    static constexpr bool kSelect = true;
    static uint32_t Px(uint32_t s, uint32_t, const RowCtx& c) { return (s | 0xFF000000u) & c.keepMask; }
    template <int W> GAME_INLINE static Vec<uint32_t, W> K(const RowCtx& c) { return Splat<uint32_t, W>(c.keepMask); }
    template <int W>
    GAME_INLINE static Vec<uint32_t, W> V(const Vec<uint32_t, W>& s, const Vec<uint32_t, W>&, const Vec<uint32_t, W>& keep) {
        return (s | 0xFF000000u) & keep;
    }
};
// A8R8G8B8 texels known to be opaque or transparent: a select.
struct Select32 {
    using D = uint32_t;
    using S = uint32_t;
    static constexpr bool kSelect = true;
    static uint32_t Px(uint32_t s, uint32_t d, const RowCtx& c) { return (s >> 24) ? (s & c.keepMask) : d; }
    template <int W> GAME_INLINE static Vec<uint32_t, W> K(const RowCtx& c) { return Splat<uint32_t, W>(c.keepMask); }
    template <int W>
    GAME_INLINE static Vec<uint32_t, W> V(const Vec<uint32_t, W>& s, const Vec<uint32_t, W>& d, const Vec<uint32_t, W>& keep) {
        return (s >> 24) == 0 ? d : (s & keep);
    }
};
// A8R8G8B8 texels of any alpha, blended by it.
struct Blend32 {
    using D = uint32_t;
    using S = uint32_t;
    static uint32_t Px(uint32_t s, uint32_t d, const RowCtx& c) {
        uint32_t a = s >> 24;
        if (a == 255) return s & c.keepMask;
        if (a == 0) return d;
        return BlendArgb(s, d | ~c.keepMask, a) & c.keepMask;
    }
};
// A1R5G5B5 texels onto R5G6B5 or A1R5G5B5 targets, alpha from the texel or
// (Opaque) from the white diffuse.
template <bool To565, bool Opaque> struct Op1555 {
    using D = uint16_t;
    using S = uint16_t;
    static constexpr bool kSelect = true;
    static uint16_t Px(uint16_t s, uint16_t d, const RowCtx&) {
        if (!Opaque && !(s & 0x8000)) return d;
        return To565 ? Texel1555To565(s) : static_cast<uint16_t>(s | 0x8000);
    }
    template <int W> GAME_INLINE static Vec<uint16_t, W> K(const RowCtx&) { return Vec<uint16_t, W>{}; }
    template <int W> GAME_INLINE static Vec<uint16_t, W> V(const Vec<uint16_t, W>& s, const Vec<uint16_t, W>& d, const Vec<uint16_t, W>&) {
        Vec<uint16_t, W> c;
        if constexpr (To565) c = ((s & 0x7FE0) << 1) | ((s >> 4) & 0x20) | (s & 0x1F);
        else c = s | 0x8000;
        if constexpr (Opaque) return c;
        else return (s & 0x8000) != 0 ? c : d;
    }
};

// The quad pipeline for one texture and one target format, any stage state.
template <PixelFormat F> constexpr uint32_t ToArgbOf(uint32_t raw) {
    if constexpr (F == PixelFormat::RGB565) return Rgb565To8888(static_cast<uint16_t>(raw));
    else if constexpr (F == PixelFormat::ARGB1555) return Argb1555To8888(static_cast<uint16_t>(raw));
    else if constexpr (F == PixelFormat::XRGB8888) return raw | 0xFF000000u;
    else return raw;
}
template <PixelFormat F> constexpr uint32_t FromArgbOf(uint32_t argb) {
    if constexpr (F == PixelFormat::RGB565) return Argb8888To565(argb);
    else if constexpr (F == PixelFormat::ARGB1555) return Argb8888To1555(argb);
    else if constexpr (F == PixelFormat::XRGB8888) return argb & 0x00FFFFFFu;
    else return argb;
}
template <PixelFormat F> using PixelOf = std::conditional_t<BytesPerPixel(F) == 2, uint16_t, uint32_t>;

template <PixelFormat TF, PixelFormat DF> struct StageOp {
    using D = PixelOf<DF>;
    using S = PixelOf<TF>;
    static constexpr bool kSelect = false;
    static D Px(S s, D d, const RowCtx& c) {
        uint32_t col = Stage(*c.quad, ToArgbOf<TF>(s));
        uint32_t a = col >> 24;
        if (!c.quad->blend || a == 255) return static_cast<D>(FromArgbOf<DF>(col));
        if (a == 0) return d;
        return static_cast<D>(FromArgbOf<DF>(BlendArgb(col, ToArgbOf<DF>(d), a)));
    }
};

// ---- row loops ------------------------------------------------------------------

// One row of a select in vectors of W bytes; rows too short for them take
// half the width, and the last pixels of a 2x row are done one by one.
template <class Op, Cols C, int W> GAME_INLINE void SelectRow(typename Op::D* d, const typename Op::S* row, int n, const RowCtx& c) {
    using T = typename Op::D;
    static_assert(sizeof(T) == sizeof(typename Op::S));
    constexpr int L = kLanes<T, W>;
    if constexpr (W > 16) {
        if (n < (C == Cols::Double ? 2 * L : L)) {
            SelectRow<Op, C, W / 2>(d, row, n, c);
            return;
        }
    }
    const Vec<T, W> k = Op::template K<W>(c);
    const auto f = MakeFetch<C>(row, c.span);
    const T* p = f.p;
    if constexpr (C == Cols::Contig) {
        if (n >= L) {
            int j = 0;
            for (; j + L <= n; j += L) StoreV<T, W>(d + j, Op::template V<W>(LoadV<T, W>(p + j), LoadV<T, W>(d + j), k));
            if (j < n) StoreV<T, W>(d + n - L, Op::template V<W>(LoadV<T, W>(p + n - L), LoadV<T, W>(d + n - L), k));
            return;
        }
    } else if constexpr (C == Cols::Reverse) {
        if (n >= L) {
            int j = 0;
            for (; j + L <= n; j += L)
                StoreV<T, W>(d + j, Op::template V<W>(ReverseV<T, W>(LoadV<T, W>(p - j - (L - 1))), LoadV<T, W>(d + j), k));
            if (j < n) StoreV<T, W>(d + n - L, Op::template V<W>(ReverseV<T, W>(LoadV<T, W>(p - (n - 1))), LoadV<T, W>(d + n - L), k));
            return;
        }
    } else if constexpr (C == Cols::Double) {
        int j = 0;
        if (f.phase && n > 0) {
            d[0] = Op::Px(p[0], d[0], c);
            j = 1;
            ++p;
        }
        // From here pixel j takes texel p[(j - j0) / 2].
        const int j0 = j;
        for (; j + 2 * L <= n; j += 2 * L) {
            Vec<T, W> v = LoadV<T, W>(p + ((j - j0) >> 1));
            StoreV<T, W>(d + j, Op::template V<W>(TwiceLo<T, W>(v), LoadV<T, W>(d + j), k));
            StoreV<T, W>(d + j + L, Op::template V<W>(TwiceHi<T, W>(v), LoadV<T, W>(d + j + L), k));
        }
        for (; j < n; ++j) d[j] = Op::Px(p[(j - j0) >> 1], d[j], c);
        return;
    }
    GenericRow<Op, C>(d, row, n, c);
}

// Blended texels. A row whose alphas are all 0 or 255 (a picture drawn on
// a target, a mask) is a select: one pass finds that out, without a branch
// per vector, and the select follows; any other row is blended pixel by pixel.
template <Cols C, int W> GAME_INLINE void BlendRow32(uint32_t* d, const uint32_t* row, int n, const RowCtx& c) {
    using V = Vec<uint32_t, W>;
    using Q = Vec<uint64_t, W>;
    constexpr int L = kLanes<uint32_t, W>;
    const auto f = MakeFetch<C>(row, c.span);
    if constexpr (C == Cols::Contig) {
        // (alpha + 1) & 0xFE is 0 for alphas 0 and 255 only.
        V partial{};
        int j = 0;
        for (; j + L <= n; j += L) partial |= ((LoadV<uint32_t, W>(f.p + j) >> 24) + 1) & 0xFE;
        uint32_t tail = 0;
        for (; j < n; ++j) tail |= ((f.p[j] >> 24) + 1) & 0xFE;
        Q q = reinterpret_cast<Q>(partial);
        uint64_t any = tail;
        for (int i = 0; i < W / 8; ++i) any |= q[i];
        if (!any) {
            SelectRow<Select32, C, W>(d, row, n, c);
            return;
        }
    }
    for (int j = 0; j < n; ++j) d[j] = Blend32::Px(f(j), d[j], c);
}

template <class Op, Cols C, int W> GAME_INLINE void RowOf(typename Op::D* d, const typename Op::S* row, int n, const RowCtx& c) {
    if constexpr (std::is_same_v<Op, Blend32>) BlendRow32<C, W>(d, row, n, c);
    else if constexpr (Op::kSelect) SelectRow<Op, C, W>(d, row, n, c);
    else GenericRow<Op, C>(d, row, n, c);
}

template <class Op, Cols C, int W> GAME_INLINE void Rows(uint8_t* d, ptrdiff_t dPitch, const RowMap& map, int n, int h, const RowCtx& ctx) {
    // Copies no pixel store can alias, so their constants stay in registers.
    const RowCtx c = ctx;
    RowMap m = map;
    for (int i = 0; i < h; ++i) {
        const uint8_t* s;
        if (m.sampled) {
            s = m.base + Wrap(m.offset + m.v.Value(), m.height) * m.pitch;
            m.v.Next();
        } else {
            s = m.base + i * m.pitch;
        }
        RowOf<Op, C, W>(reinterpret_cast<typename Op::D*>(d + i * dPitch), reinterpret_cast<const typename Op::S*>(s), n, c);
    }
}
template <class Op, Cols C> void Rows16(uint8_t* d, ptrdiff_t dPitch, const RowMap& m, int n, int h, const RowCtx& c) {
    Rows<Op, C, 16>(d, dPitch, m, n, h, c);
}
template <class Op, Cols C>
__attribute__((target("avx2"))) void Rows32(uint8_t* d, ptrdiff_t dPitch, const RowMap& m, int n, int h, const RowCtx& c) {
    Rows<Op, C, 32>(d, dPitch, m, n, h, c);
}

// ---- the tables ---------------------------------------------------------------
// Every table exists twice: [0] with 16-byte vectors, [1] with AVX2.

using RectRow = std::array<RectFn, kColsCount>;
template <class Op, int Isa> constexpr RectRow RectsOf() {
    if constexpr (Isa == 0)
        return {&Rows16<Op, Cols::Contig>, &Rows16<Op, Cols::Reverse>, &Rows16<Op, Cols::Double>, &Rows16<Op, Cols::Gather>};
    else
        return {&Rows32<Op, Cols::Contig>, &Rows32<Op, Cols::Reverse>, &Rows32<Op, Cols::Double>, &Rows32<Op, Cols::Gather>};
}

// Same-format copies by pixel size (1, 2, 4 bytes) and key.
constexpr int SizeIndex(int bytes) { return bytes == 1 ? 0 : bytes == 2 ? 1 : 2; }
using CopyTable = std::array<std::array<RectRow, 2>, 3>;
template <int Isa> constexpr CopyTable MakeCopyTable() {
    return {{{RectsOf<CopyOp<uint8_t>, Isa>(), RectsOf<KeyOp<uint8_t>, Isa>()},
             {RectsOf<CopyOp<uint16_t>, Isa>(), RectsOf<KeyOp<uint16_t>, Isa>()},
             {RectsOf<CopyOp<uint32_t>, Isa>(), RectsOf<KeyOp<uint32_t>, Isa>()}}};
}
constexpr CopyTable kCopyRects[2] = {MakeCopyTable<0>(), MakeCopyTable<1>()};

// Quads: the plain sprite operations, then the pipeline for every texture
// and target format of 16 or 32 bits.
enum QuadOp : int {
    kQuadOpaque32,
    kQuadSelect32,
    kQuadBlend32,
    kQuad1555To565,
    kQuadOpaque1555To565,
    kQuad1555,
    kQuadOpaque1555,
    kQuadStage,  // + texture format index * 4 + target format index
};
constexpr PixelFormat kWideFormats[4] = {PixelFormat::XRGB8888, PixelFormat::ARGB8888, PixelFormat::RGB565, PixelFormat::ARGB1555};
constexpr int WideIndex(PixelFormat f) {
    for (int i = 0; i < 4; ++i)
        if (kWideFormats[i] == f) return i;
    return -1;
}
using QuadTable = std::array<RectRow, kQuadStage + 16>;
template <int Isa, int T> constexpr void PutStageRows(QuadTable& t) {
    constexpr PixelFormat tf = kWideFormats[T];
    t[kQuadStage + T * 4 + 0] = RectsOf<StageOp<tf, kWideFormats[0]>, Isa>();
    t[kQuadStage + T * 4 + 1] = RectsOf<StageOp<tf, kWideFormats[1]>, Isa>();
    t[kQuadStage + T * 4 + 2] = RectsOf<StageOp<tf, kWideFormats[2]>, Isa>();
    t[kQuadStage + T * 4 + 3] = RectsOf<StageOp<tf, kWideFormats[3]>, Isa>();
}
template <int Isa> constexpr QuadTable MakeQuadTable() {
    QuadTable t{};
    t[kQuadOpaque32] = RectsOf<Opaque32, Isa>();
    t[kQuadSelect32] = RectsOf<Select32, Isa>();
    t[kQuadBlend32] = RectsOf<Blend32, Isa>();
    t[kQuad1555To565] = RectsOf<Op1555<true, false>, Isa>();
    t[kQuadOpaque1555To565] = RectsOf<Op1555<true, true>, Isa>();
    t[kQuad1555] = RectsOf<Op1555<false, false>, Isa>();
    t[kQuadOpaque1555] = RectsOf<Op1555<false, true>, Isa>();
    PutStageRows<Isa, 0>(t);
    PutStageRows<Isa, 1>(t);
    PutStageRows<Isa, 2>(t);
    PutStageRows<Isa, 3>(t);
    return t;
}
constexpr QuadTable kQuadRects[2] = {MakeQuadTable<0>(), MakeQuadTable<1>()};

// The operation a textured quad takes; -1: the general path.
int QuadOpFor(const Quad& q, const PixelBuffer& t, const PixelBuffer& dst) {
    const PixelFormat tf = t.Format(), df = dst.Format();
    if (PlainTexture(q)) {
        const bool opaque = q.alphaOp == kOpDisable;  // alpha from the white diffuse
        if (tf == PixelFormat::ARGB8888 && dst.BytesPerPixel() == 4)
            return opaque ? kQuadOpaque32 : t.binaryAlpha ? kQuadSelect32 : kQuadBlend32;
        if (tf == PixelFormat::ARGB1555 && df == PixelFormat::RGB565) return opaque ? kQuadOpaque1555To565 : kQuad1555To565;
        if (tf == PixelFormat::ARGB1555 && df == PixelFormat::ARGB1555) return opaque ? kQuadOpaque1555 : kQuad1555;
    }
    int ti = WideIndex(tf), di = WideIndex(df);
    if (ti < 0 || di < 0) return -1;
    return kQuadStage + ti * 4 + di;
}

// ---- columns ----------------------------------------------------------------------

std::vector<int>& ColumnTable() {
    thread_local std::vector<int> t;
    return t;
}

// The pattern of a column table of n >= 1 entries.
Cols Classify(const int* cols, int n, Span& sp) {
    const int f = cols[0];
    bool contig = true, reverse = true, dbl0 = true, dbl1 = true;
    for (int k = 1; k < n; ++k) {
        int c = cols[k];
        contig &= c == f + k;
        reverse &= c == f - k;
        dbl0 &= c == f + (k >> 1);
        dbl1 &= c == f + ((k + 1) >> 1);
    }
    sp.first = f;
    sp.cols = cols;
    if (contig) return Cols::Contig;
    if (reverse) return Cols::Reverse;
    sp.phase = dbl0 ? 0 : 1;
    if (dbl0 || dbl1) return Cols::Double;
    return Cols::Gather;
}

// ---- solid quads -------------------------------------------------------------------
// Blends and fades compute in 16-bit lanes: SSE2, and AVX2 where the
// processor has it.

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
// m ? a : b, bit by bit.
inline __m128i Pick(__m128i m, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }

template <class P> void FillRows(PixelBuffer& dst, int x, int y, int w, int h, P v) {
    for (int i = 0; i < h; ++i) std::fill_n(dst.Row<P>(y + i) + x, w, v);
}

// Byte lanes in 16 bits: lane k (blue, green, red, top) of every 32-bit
// pixel becomes (add[k] + value * mul[k]) / 256, with round: plus its own
// high byte first (the rounding of Div255). Callers keep the sums below
// 65536.
struct Lanes {
    uint16_t add[4], mul[4];
    bool round;
};
inline uint8_t LanePx(uint8_t v, int k, const Lanes& c) {
    uint16_t t = static_cast<uint16_t>(c.add[k] + v * c.mul[k]);
    return static_cast<uint8_t>(c.round ? (t + (t >> 8)) >> 8 : t >> 8);
}
// n bytes, a whole number of pixels.
void LaneRowSse2(uint8_t* d, const uint8_t* s, int n, const Lanes& c) {
    const __m128i vadd = _mm_setr_epi16(short(c.add[0]), short(c.add[1]), short(c.add[2]), short(c.add[3]), short(c.add[0]),
                                        short(c.add[1]), short(c.add[2]), short(c.add[3]));
    const __m128i vmul = _mm_setr_epi16(short(c.mul[0]), short(c.mul[1]), short(c.mul[2]), short(c.mul[3]), short(c.mul[0]),
                                        short(c.mul[1]), short(c.mul[2]), short(c.mul[3]));
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(c.round ? -1 : 0);
    auto lanes = [&](__m128i v) {
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(v, vmul), vadd);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_and_si128(_mm_srli_epi16(t, 8), round)), 8);
    };
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i v = Load(s + i);
        Store(d + i, _mm_packus_epi16(lanes(_mm_unpacklo_epi8(v, zero)), lanes(_mm_unpackhi_epi8(v, zero))));
    }
    for (; i < n; ++i) d[i] = LanePx(s[i], i & 3, c);
}

// Sixteen 16-bit channel values times their lane's factor plus its share, / 256.
GAME_AVX2 inline __m256i LanesAvx2(__m256i v, __m256i vmul, __m256i vadd, __m256i round) {
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(v, vmul), vadd);
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_and_si256(_mm256_srli_epi16(t, 8), round)), 8);
}
GAME_AVX2 void LaneRowAvx2(uint8_t* d, const uint8_t* s, int n, const Lanes& c) {
    const __m256i vadd = _mm256_setr_epi16(short(c.add[0]), short(c.add[1]), short(c.add[2]), short(c.add[3]), short(c.add[0]),
                                           short(c.add[1]), short(c.add[2]), short(c.add[3]), short(c.add[0]), short(c.add[1]),
                                           short(c.add[2]), short(c.add[3]), short(c.add[0]), short(c.add[1]), short(c.add[2]),
                                           short(c.add[3]));
    const __m256i vmul = _mm256_setr_epi16(short(c.mul[0]), short(c.mul[1]), short(c.mul[2]), short(c.mul[3]), short(c.mul[0]),
                                           short(c.mul[1]), short(c.mul[2]), short(c.mul[3]), short(c.mul[0]), short(c.mul[1]),
                                           short(c.mul[2]), short(c.mul[3]), short(c.mul[0]), short(c.mul[1]), short(c.mul[2]),
                                           short(c.mul[3]));
    const __m256i zero = _mm256_setzero_si256(), round = _mm256_set1_epi16(c.round ? -1 : 0);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        // Unpacking and packing both work within 16-byte halves, so the
        // bytes come back in place.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_packus_epi16(LanesAvx2(_mm256_unpacklo_epi8(v, zero), vmul, vadd, round),
                                                LanesAvx2(_mm256_unpackhi_epi8(v, zero), vmul, vadd, round)));
    }
    if (i < n) LaneRowSse2(d + i, s + i, n - i, c);
}

using LaneRowFn = void (*)(uint8_t* d, const uint8_t* s, int n, const Lanes& c);
constexpr LaneRowFn kLaneRows[2] = {&LaneRowSse2, &LaneRowAvx2};

// 32 bits: the source's share of each channel is the same for every pixel,
// so each lane is (share + 128 + value * (255 - a)) rounded / 255, all in
// 16 bits (at most 255 * 255 + 128 before the rounding).
void SolidBlend32(PixelBuffer& dst, int x0, int y0, int x1, int y1, uint32_t c) {
    const uint32_t a = c >> 24, ia = 255 - a;
    const bool keepAlpha = dst.Format() == PixelFormat::ARGB8888;  // else the top byte stays 0
    const Lanes l{{uint16_t((c & 255) * a + 128), uint16_t(((c >> 8) & 255) * a + 128), uint16_t(((c >> 16) & 255) * a + 128),
                   uint16_t(keepAlpha ? a * a + 128 : 0)},
                  {uint16_t(ia), uint16_t(ia), uint16_t(ia), uint16_t(keepAlpha ? ia : 0)},
                  true};
    const LaneRowFn row = kLaneRows[Isa()];
    const int n = (x1 - x0) * 4;
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = reinterpret_cast<uint8_t*>(dst.Row<uint32_t>(y) + x0);
        row(p, p, n, l);
    }
}

// 16 bits: each field widened to 8 bits, blended as a 32-bit pixel would
// be, and narrowed; 1-5-5-5 alpha from a table of the two alpha values.
template <PixelFormat F> void SolidBlend16(PixelBuffer& dst, int x0, int y0, int x1, int y1, uint32_t c) {
    constexpr bool k565 = F == PixelFormat::RGB565;
    constexpr int rs = k565 ? 11 : 10, gBits = k565 ? 6 : 5;
    const uint32_t a = c >> 24, ia = 255 - a;
    const __m128i vr = _mm_set1_epi16(short(((c >> 16) & 255) * a + 128)), vg = _mm_set1_epi16(short(((c >> 8) & 255) * a + 128)),
                  vb = _mm_set1_epi16(short((c & 255) * a + 128)), via = _mm_set1_epi16(short(ia));
    const uint16_t alpha0 = static_cast<uint16_t>(FromArgbOf<F>(BlendArgb(c, 0x00000000u, a)) & 0x8000),
                   alpha1 = static_cast<uint16_t>(FromArgbOf<F>(BlendArgb(c, 0xFF000000u, a)) & 0x8000);
    const __m128i va0 = _mm_set1_epi16(short(alpha0)), va1 = _mm_set1_epi16(short(alpha1));
    // (widened * ia + source share + 128) / 255, rounded as Div255 does.
    auto blend = [&](__m128i w, __m128i share) {
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(w, via), share);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
    const int n = x1 - x0;
    for (int y = y0; y < y1; ++y) {
        uint16_t* d = dst.Row<uint16_t>(y) + x0;
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            __m128i p = Load(d + i);
            __m128i r = _mm_and_si128(_mm_srli_epi16(p, rs), m5);
            __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), gBits == 6 ? m6 : m5);
            __m128i b = _mm_and_si128(p, m5);
            r = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
            g = gBits == 6 ? _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4))
                           : _mm_or_si128(_mm_slli_epi16(g, 3), _mm_srli_epi16(g, 2));
            b = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
            r = _mm_slli_epi16(_mm_srli_epi16(blend(r, vr), 3), rs);
            g = _mm_slli_epi16(_mm_srli_epi16(blend(g, vg), 8 - gBits), 5);
            b = _mm_srli_epi16(blend(b, vb), 3);
            __m128i out = _mm_or_si128(_mm_or_si128(r, g), b);
            if constexpr (!k565) out = _mm_or_si128(out, Pick(_mm_srai_epi16(p, 15), va1, va0));
            Store(d + i, out);
        }
        for (; i < n; ++i) d[i] = static_cast<uint16_t>(FromArgbOf<F>(BlendArgb(c, ToArgbOf<F>(d[i]), a)));
    }
}

void SolidQuad(PixelBuffer& dst, int x0, int y0, int x1, int y1, const Quad& q) {
    const PixelFormat f = dst.Format();
    const uint32_t c = q.diffuse, a = c >> 24;
    const int bpp = dst.BytesPerPixel();
    if (bpp == 1) return;
    if (!q.blend || a == 255) {
        if (bpp == 4) FillRows<uint32_t>(dst, x0, y0, x1 - x0, y1 - y0, FromArgb(c, f));
        else FillRows<uint16_t>(dst, x0, y0, x1 - x0, y1 - y0, static_cast<uint16_t>(FromArgb(c, f)));
        return;
    }
    if (a == 0) return;
    if (bpp == 4) SolidBlend32(dst, x0, y0, x1, y1, c);
    else if (f == PixelFormat::RGB565) SolidBlend16<PixelFormat::RGB565>(dst, x0, y0, x1, y1, c);
    else SolidBlend16<PixelFormat::ARGB1555>(dst, x0, y0, x1, y1, c);
}

// ---- fades --------------------------------------------------------------------------

// Divisions by a constant as a 16-bit multiply-high and a shift, checked
// here for every dividend up to xmax.
struct Magic {
    uint16_t mul;
    int shift;
};
constexpr Magic FindMagic(uint32_t d, uint32_t xmax) {
    for (int sh = 0; sh < 16; ++sh) {
        uint64_t m = ((uint64_t(1) << (16 + sh)) + d - 1) / d;
        if (m > 0xFFFF) break;
        bool ok = true;
        for (uint32_t x = 0; x <= xmax && ok; ++x) ok = ((x * m) >> (16 + sh)) == x / d;
        if (ok) return {static_cast<uint16_t>(m), sh};
    }
    return {0, -1};
}
template <uint32_t D, uint32_t XMax> inline __m128i DivBy(__m128i x) {
    constexpr Magic m = FindMagic(D, XMax);
    static_assert(m.shift >= 0, "no 16-bit division for this divisor");
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(m.mul))), m.shift);
}

// One 16-bit field faded: raw * 255 / max, blended, then * max / 255, all
// within 16 bits for targets up to 255 and factors 0 .. 256.
template <int Shift, uint32_t Max> inline __m128i FadeField(__m128i p, __m128i f, __m128i share) {
    __m128i raw = _mm_and_si128(_mm_srli_epi16(p, Shift), _mm_set1_epi16(Max));
    __m128i v = DivBy<Max, Max * 255>(_mm_mullo_epi16(raw, _mm_set1_epi16(255)));
    __m128i bl = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, f), share), 8);
    __m128i out = DivBy<255, Max * 255>(_mm_mullo_epi16(bl, _mm_set1_epi16(Max)));
    return _mm_slli_epi16(out, Shift);
}

template <int RS, int GS, int BS, uint32_t RM, uint32_t GM, uint32_t BM>
void FadeRow16(uint16_t* d, const uint16_t* s, int n, int factor, int r, int g, int b) {
    const uint32_t inv = static_cast<uint32_t>(256 - factor);
    const __m128i f = _mm_set1_epi16(static_cast<short>(factor)), sr = _mm_set1_epi16(static_cast<short>(uint32_t(r) * inv)),
                  sg = _mm_set1_epi16(static_cast<short>(uint32_t(g) * inv)), sb = _mm_set1_epi16(static_cast<short>(uint32_t(b) * inv));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i p = Load(s + i);
        Store(d + i, _mm_or_si128(_mm_or_si128(FadeField<RS, RM>(p, f, sr), FadeField<GS, GM>(p, f, sg)), FadeField<BS, BM>(p, f, sb)));
    }
    if (i < n) {
        ChannelLayout l{RS, GS, BS, 0, RM, GM, BM, 0};
        general::BlendTowards16(d + i, s + i, n - i, factor, r, g, b, l);
    }
}

// The same sixteen pixels at a time.
template <uint32_t D, uint32_t XMax> GAME_AVX2 inline __m256i DivBy256(__m256i x) {
    constexpr Magic m = FindMagic(D, XMax);
    static_assert(m.shift >= 0, "no 16-bit division for this divisor");
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(m.mul))), m.shift);
}
template <int Shift, uint32_t Max> GAME_AVX2 inline __m256i FadeField256(__m256i p, __m256i f, __m256i share) {
    __m256i raw = _mm256_and_si256(_mm256_srli_epi16(p, Shift), _mm256_set1_epi16(Max));
    __m256i v = DivBy256<Max, Max * 255>(_mm256_mullo_epi16(raw, _mm256_set1_epi16(255)));
    __m256i bl = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(v, f), share), 8);
    __m256i out = DivBy256<255, Max * 255>(_mm256_mullo_epi16(bl, _mm256_set1_epi16(Max)));
    return _mm256_slli_epi16(out, Shift);
}
template <int RS, int GS, int BS, uint32_t RM, uint32_t GM, uint32_t BM>
GAME_AVX2 void FadeRow16Avx2(uint16_t* d, const uint16_t* s, int n, int factor, int r, int g, int b) {
    const uint32_t inv = static_cast<uint32_t>(256 - factor);
    const __m256i f = _mm256_set1_epi16(static_cast<short>(factor));
    const __m256i sr = _mm256_set1_epi16(static_cast<short>(uint32_t(r) * inv));
    const __m256i sg = _mm256_set1_epi16(static_cast<short>(uint32_t(g) * inv));
    const __m256i sb = _mm256_set1_epi16(static_cast<short>(uint32_t(b) * inv));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_or_si256(_mm256_or_si256(FadeField256<RS, RM>(p, f, sr), FadeField256<GS, GM>(p, f, sg)),
                                            FadeField256<BS, BM>(p, f, sb)));
    }
    if (i < n) FadeRow16<RS, GS, BS, RM, GM, BM>(d + i, s + i, n - i, factor, r, g, b);
}

template <int RS, int GS, int BS, uint32_t RM, uint32_t GM, uint32_t BM>
void FadeRow16Of(uint16_t* d, const uint16_t* s, int n, int factor, int r, int g, int b) {
    if (Isa()) FadeRow16Avx2<RS, GS, BS, RM, GM, BM>(d, s, n, factor, r, g, b);
    else FadeRow16<RS, GS, BS, RM, GM, BM>(d, s, n, factor, r, g, b);
}

// The lanes of BlendRowTowards: (target * (256 - factor) + value * factor)
// / 256, the top lane kept, below 65536 for factors 0 .. 256.
void FadeRow32(uint32_t* dst, const uint32_t* src, int n, int factor, int r, int g, int b) {
    const uint16_t f = static_cast<uint16_t>(factor), inv = static_cast<uint16_t>(256 - factor);
    const Lanes l{{uint16_t((b & 255) * inv), uint16_t((g & 255) * inv), uint16_t((r & 255) * inv), 0}, {f, f, f, 256}, false};
    kLaneRows[Isa()](reinterpret_cast<uint8_t*>(dst), reinterpret_cast<const uint8_t*>(src), n * 4, l);
}

bool SameLayout(const ChannelLayout& l, int rs, int gs, int bs, uint32_t rm, uint32_t gm, uint32_t bm) {
    return l.rShift == rs && l.gShift == gs && l.bShift == bs && l.rMax == rm && l.gMax == gm && l.bMax == bm;
}

} // namespace

// ---- the calls ------------------------------------------------------------------

void CopyRect(PixelBuffer& dst, int dx, int dy, const PixelBuffer& src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    dst.binaryAlpha = false;
    if (General()) {
        general::Copy(dst, dx, dy, src, sx, sy, w, h);
        return;
    }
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

void CopyRectKeyed(PixelBuffer& dst, int dx, int dy, const PixelBuffer& src, int sx, int sy, int w, int h, uint32_t key) {
    if (w <= 0 || h <= 0) return;
    dst.binaryAlpha = false;
    if (General() || &dst == &src) {
        general::CopyKeyed(dst, dx, dy, src, sx, sy, w, h, key);
        return;
    }
    const int bpp = dst.BytesPerPixel();
    RowCtx c;
    c.key = key;
    c.span.first = sx;
    RowMap rows;
    rows.base = src.Row<uint8_t>(sy);
    rows.pitch = src.PitchBytes();
    kCopyRects[Isa()][SizeIndex(bpp)][1][int(Cols::Contig)](dst.Row<uint8_t>(dy) + size_t(dx) * bpp, dst.PitchBytes(), rows, w, h, c);
}

namespace {
// The part [x0, x1) x [y0, y1) of a stretch onto (dx, dy, dw, dh).
void Stretch(PixelBuffer& dst, int dx, int dy, int dw, int dh, int x0, int y0, int x1, int y1, const PixelBuffer& src, int sx, int sy,
             int sw, int sh, bool keyed, uint32_t key) {
    dst.binaryAlpha = false;
    if (General() || &dst == &src) {
        general::Stretch(dst, dx, dy, dw, dh, x0, y0, x1, y1, src, sx, sy, sw, sh, keyed, key);
        return;
    }
    const int n = x1 - x0, j0 = x0 - dx, i0 = y0 - dy;
    RowCtx c;
    c.key = key;
    Cols cp;
    if (sw == dw || (sw > 0 && dw == 2 * sw)) {
        cp = sw == dw ? Cols::Contig : Cols::Double;
        c.span.first = sx + (sw == dw ? j0 : j0 >> 1);
        c.span.phase = sw == dw ? 0 : j0 & 1;
    } else {
        auto& cols = ColumnTable();
        cols.resize(static_cast<size_t>(n));
        Sampler u(j0, sw, dw);
        for (int k = 0; k < n; ++k, u.Next()) cols[k] = sx + u.Value();
        cp = Classify(cols.data(), n, c.span);
    }
    const int bpp = dst.BytesPerPixel();
    const RectFn fn = kCopyRects[Isa()][SizeIndex(bpp)][keyed ? 1 : 0][int(cp)];
    RowMap rows;
    rows.pitch = src.PitchBytes();
    if (sh == dh) {
        rows.base = src.Row<uint8_t>(sy + i0);
    } else {
        // Rows inside the source: no wrapping happens.
        rows.base = src.Bits();
        rows.sampled = true;
        rows.v = Sampler(i0, sh, dh);
        rows.offset = sy;
        rows.height = src.Height();
    }
    fn(dst.Row<uint8_t>(y0) + size_t(x0) * bpp, dst.PitchBytes(), rows, n, y1 - y0, c);
}
} // namespace

void StretchRect(PixelBuffer& dst, int dx, int dy, int dw, int dh, const PixelBuffer& src, int sx, int sy, int sw, int sh, bool keyed,
                 uint32_t key) {
    if (dw <= 0 || dh <= 0 || sw == 0 || sh == 0) return;
    Stretch(dst, dx, dy, dw, dh, dx, dy, dx + dw, dy + dh, src, sx, sy, sw, sh, keyed, key);
}

void StretchRectClipped(PixelBuffer& dst, int dx, int dy, int dw, int dh, const PixelBuffer& src, int sx, int sy, int sw, int sh,
                        bool keyed, uint32_t key) {
    if (dw <= 0 || dh <= 0 || sw == 0 || sh == 0) return;
    const int x0 = std::max(dx, 0), y0 = std::max(dy, 0);
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t(dx) + dw, dst.Width()));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t(dy) + dh, dst.Height()));
    if (x0 >= x1 || y0 >= y1) return;
    Stretch(dst, dx, dy, dw, dh, x0, y0, x1, y1, src, sx, sy, sw, sh, keyed, key);
}

void FillRect(PixelBuffer& dst, int x, int y, int w, int h, uint32_t raw) {
    if (w <= 0 || h <= 0) return;
    dst.binaryAlpha = false;
    if (General()) {
        general::Fill(dst, x, y, w, h, raw);
        return;
    }
    switch (dst.BytesPerPixel()) {
    case 1: FillRows<uint8_t>(dst, x, y, w, h, static_cast<uint8_t>(raw)); break;
    case 2: FillRows<uint16_t>(dst, x, y, w, h, static_cast<uint16_t>(raw)); break;
    default: FillRows<uint32_t>(dst, x, y, w, h, raw); break;
    }
}

void ClearRect(PixelBuffer& dst, int x, int y, int w, int h, uint32_t argb) {
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, dst.Width()), y1 = std::min(y + h, dst.Height());
    if (x0 >= x1 || y0 >= y1) return;
    FillRect(dst, x0, y0, x1 - x0, y1 - y0, FromArgb(argb, dst.Format()));
}

void DrawQuad(PixelBuffer& dst, const Quad& q) {
    if (q.w <= 0 || q.h <= 0 || dst.Empty()) return;
    const int x0 = std::max(q.x, 0), y0 = std::max(q.y, 0);
    const int x1 = std::min(q.x + q.w, dst.Width()), y1 = std::min(q.y + q.h, dst.Height());
    if (x0 >= x1 || y0 >= y1) return;
    dst.binaryAlpha = false;
    if (q.tex && q.tex->Empty()) return;
    if (General() || q.tex == &dst) {
        general::Quad(dst, q, x0, y0, x1, y1);
        return;
    }
    if (!q.tex) {
        SolidQuad(dst, x0, y0, x1, y1, q);
        return;
    }
    const PixelBuffer& t = *q.tex;
    const int op = QuadOpFor(q, t, dst);
    if (dst.BytesPerPixel() == 1) return;
    if (op < 0) {
        general::Quad(dst, q, x0, y0, x1, y1);
        return;
    }
    const int tw = t.Width(), th = t.Height();
    RowCtx c;
    c.quad = &q;
    c.keepMask = dst.Format() == PixelFormat::XRGB8888 ? 0x00FFFFFFu : 0xFFFFFFFFu;

    // Columns: one span for the whole quad.
    const int n = x1 - x0, j0 = x0 - q.x;
    // The common mappings straight from the rectangles (1:1 with texel
    // q.sx + j, mirrored with q.sx - 1 - j, doubled with q.sx + j / 2) when
    // they need no wrapping; any other through a table.
    Cols cp = Cols::Contig;
    const int last = j0 + n - 1;
    if (q.sw == q.w && q.sx + j0 >= 0 && q.sx + last < tw) {
        c.span.first = q.sx + j0;
    } else if (q.sw == -q.w && q.sx - 1 - j0 < tw && q.sx - 1 - last >= 0) {
        cp = Cols::Reverse;
        c.span.first = q.sx - 1 - j0;
    } else if (q.sw > 0 && q.w == 2 * q.sw && q.sx + (j0 >> 1) >= 0 && q.sx + (last >> 1) < tw) {
        cp = Cols::Double;
        c.span.first = q.sx + (j0 >> 1);
        c.span.phase = j0 & 1;
    } else {
        auto& cols = ColumnTable();
        cols.resize(static_cast<size_t>(n));
        Sampler u(j0, q.sw, q.w);
        for (int k = 0; k < n; ++k, u.Next()) cols[k] = Wrap(q.sx + u.Value(), tw);
        cp = Classify(cols.data(), n, c.span);
    }
    const RectFn fn = kQuadRects[Isa()][op][int(cp)];

    // Rows: straight down or up the texture when they need no wrapping.
    const int h = y1 - y0, i0 = y0 - q.y;
    RowMap rows;
    rows.pitch = t.PitchBytes();
    if (q.sh == q.h && q.sy + i0 >= 0 && q.sy + i0 + h <= th) {
        rows.base = t.Row<uint8_t>(q.sy + i0);
    } else if (q.sh == -q.h && q.sy - i0 - 1 < th && q.sy - i0 - h >= 0) {
        rows.base = t.Row<uint8_t>(q.sy - i0 - 1);
        rows.pitch = -rows.pitch;
    } else {
        rows.base = t.Bits();
        rows.sampled = true;
        rows.v = Sampler(i0, q.sh, q.h);
        rows.offset = q.sy;
        rows.height = th;
    }
    fn(dst.Row<uint8_t>(y0) + size_t(x0) * dst.BytesPerPixel(), dst.PitchBytes(), rows, n, h, c);
}

void BlendRowTowards(uint32_t* dst, const uint32_t* src, int n, int factor, int r, int g, int b) {
    if (n <= 0) return;
    if (General() || factor < 0 || factor > 256) general::BlendTowards(dst, src, n, factor, r, g, b);
    else FadeRow32(dst, src, n, factor, r, g, b);
}

void BlendRowTowards16(uint16_t* dst, const uint16_t* src, int n, int factor, int r, int g, int b, const ChannelLayout& l) {
    if (n <= 0) return;
    const bool inRange = factor >= 0 && factor <= 256 && r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255;
    if (!General() && inRange && SameLayout(l, 11, 5, 0, 31, 63, 31)) FadeRow16Of<11, 5, 0, 31, 63, 31>(dst, src, n, factor, r, g, b);
    else if (!General() && inRange && SameLayout(l, 10, 5, 0, 31, 31, 31))
        FadeRow16Of<10, 5, 0, 31, 31, 31>(dst, src, n, factor, r, g, b);
    else general::BlendTowards16(dst, src, n, factor, r, g, b, l);
}

} // namespace host::video
