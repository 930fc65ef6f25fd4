/*
 * Turns BMP bytes from memory or disk into a Bitmap with the top row first. The headers are read
 * and checked, then the colour table is sized, then the pixel block is proved to lie inside the
 * input; the row loops after that index it without further checks. The result is built in a local
 * Bitmap and moved out at the end, so a refused picture leaves the caller's object untouched.
 */
#include "host/video/bmp.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "host/codec/bmp.h"
#include "host/codec/bytes.h"

namespace host::video {
namespace {

using host::codec::ByteReader;

constexpr int kMaxSide = 16384;
constexpr uint64_t kMaxPixels = 64u * 1024 * 1024;

} // namespace

// Does no range check on x or y, so the caller keeps them inside the picture. The mask drops the
// fourth byte that 32-bit files keep.
uint32_t Bitmap::ColorAt(int x, int y) const {
    size_t i = static_cast<size_t>(y) * width + x;
    if (!Indexed()) return pixels[i] & 0x00FFFFFFu;
    uint8_t k = index[i];
    if (k >= colors.size()) return 0;
    const PaletteEntry& e = colors[k];
    return uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
}

bool ReadBmp(const uint8_t* d, size_t size, Bitmap& out) {
    if (size < 14 + 12 || d[0] != 'B' || d[1] != 'M') return false;
    ByteReader in(d, size);
    in.Skip(10); // signature, file size, reserved
    uint32_t offBits = in.U32();
    uint32_t hdrSize = in.U32();
    if (hdrSize < 12 || hdrSize > size - 14) return false;
    // The header lies inside the file from here on.
    int64_t w, ht;
    uint32_t planes, bpp, compression = 0, clrUsed = 0;
    bool core = hdrSize < 40;
    if (core) {
        if (hdrSize != 12) return false;
        w = in.U16();
        // Read as signed, so 0xFFFF is -1: a top-down picture one row high.
        ht = static_cast<int16_t>(in.U16());
        planes = in.U16();
        bpp = in.U16();
    } else {
        w = in.I32();
        ht = in.I32();
        planes = in.U16();
        bpp = in.U16();
        compression = in.U32();
        in.Skip(12); // image size, resolution
        clrUsed = in.U32();
    }
    if (planes != 1) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    bool topDown = ht < 0;
    // ht is 64 bits wide, so even -2147483648 can be negated; the side limit below then refuses
    // it.
    if (topDown) ht = -ht;
    if (w <= 0 || ht <= 0 || w > kMaxSide || ht > kMaxSide || uint64_t(w) * uint64_t(ht) > kMaxPixels) return false;
    if (compression != 0) {
        // 32-bit files with the standard channel masks are plain 32-bit
        // pictures; the masks end a longer header or follow a 40-byte one.
        if (compression != 3 || bpp != 32) return false;
        // The masks start at byte 54, right behind a 40-byte header or inside one of 52 bytes or
        // more; a length in between would end part way through them.
        if (hdrSize < 52 && hdrSize != 40) return false;
        in.Seek(14 + 40);
        uint32_t red = in.U32(), green = in.U32(), blue = in.U32();
        if (!in.Ok() || red != 0x00FF0000u || green != 0x0000FF00u || blue != 0x000000FFu) return false;
    }

    Bitmap bm;
    bm.width = static_cast<int>(w);
    bm.height = static_cast<int>(ht);
    bm.bitCount = static_cast<int>(bpp);
    if (bpp <= 8) {
        uint32_t maxColors = 1u << bpp;
        uint32_t n = clrUsed == 0 || clrUsed > maxColors ? maxColors : clrUsed;
        size_t entry = core ? 3 : 4;
        size_t tableAt = 14 + hdrSize + (compression == 3 && hdrSize == 40 ? 12 : 0);
        // A table cut short by the pixel data keeps only the entries before it.
        size_t tableEnd = offBits > tableAt && offBits < size ? offBits : size;
        // With 8 bits, a 40-byte header and offBits 118 there is room for (118 - 54) / 4 = 16
        // entries, so n drops from 256 to 16.
        size_t avail = tableEnd > tableAt ? (tableEnd - tableAt) / entry : 0;
        if (avail < n) n = static_cast<uint32_t>(avail);
        bm.colors.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* q = d + tableAt + i * entry;
            bm.colors[i] = PaletteEntry{q[2], q[1], q[0], 0};
        }
    }
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    uint64_t stride = ((uint64_t(w) * bpp + 31) / 32) * 4;
    // This lets the loops below read rows unchecked. offBits > size is tested first so that size -
    // offBits cannot wrap.
    if (offBits < 14 + hdrSize || offBits > size || stride * uint64_t(ht) > size - offBits) return false;

    const uint8_t* px = d + offBits;
    if (bpp <= 8) bm.index.resize(size_t(w) * ht);
    else bm.pixels.resize(size_t(w) * ht);
    for (int y = 0; y < bm.height; ++y) {
        int srcRow = topDown ? y : bm.height - 1 - y;
        const uint8_t* r = px + stride * srcRow;
        size_t o = size_t(y) * bm.width;
        switch (bpp) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 takes byte 1, shifted right by 5.
            for (int x = 0; x < bm.width; ++x) bm.index[o + x] = (r[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            for (int x = 0; x < bm.width; ++x) bm.index[o + x] = (x & 1) ? (r[x >> 1] & 15) : (r[x >> 1] >> 4);
            break;
        case 8:
            std::memcpy(&bm.index[o], r, bm.width);
            break;
        case 24:
            for (int x = 0; x < bm.width; ++x)
                bm.pixels[o + x] = uint32_t(r[3 * x + 2]) << 16 | uint32_t(r[3 * x + 1]) << 8 | r[3 * x];
            break;
        case 32:
            for (int x = 0; x < bm.width; ++x) bm.pixels[o + x] = host::codec::GetLe32(r + 4 * x);
            break;
        }
    }
    out = std::move(bm);
    return true;
}

bool ReadBmpFile(const std::string& hostPath, Bitmap& out) {
    struct stat st {};
    // Tested before the open, since opening a named pipe for reading can block until a writer
    // comes.
    if (stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(hostPath.c_str(), "rb"), &std::fclose);
    if (!f) return false;
    if (st.st_size < 0 || st.st_size > 512LL * 1024 * 1024) return false;
    std::vector<uint8_t> buf(static_cast<size_t>(st.st_size));
    if (!buf.empty() && std::fread(buf.data(), 1, buf.size(), f.get()) != buf.size()) return false;
    return ReadBmp(buf.data(), buf.size(), out);
}

std::vector<uint8_t> EncodeBmp8(int w, int h, const std::vector<PaletteEntry>& table, const std::vector<uint8_t>& index,
                                bool topDown) {
    std::vector<uint32_t> xrgb;
    xrgb.reserve(table.size());
    for (const PaletteEntry& e : table) xrgb.push_back(uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
    // The codec gets index as a bare pointer without its length, so it has to hold the whole w by
    // h picture.
    return host::codec::EncodeBmp8(w, h, xrgb, index.data(), topDown);
}

} // namespace host::video
