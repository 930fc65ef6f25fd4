/*
 * Builds complete BMP files in memory, as headers, an optional colour table and then the pixel
 * rows. Both encoders work out the padded row size first, because the header states sizes before
 * any pixel is written, and both hand back the writer's buffer by move.
 */
#include "host/codec/bmp.h"

#include "host/codec/bytes.h"

namespace host::codec {
namespace {

// File header and information header; a negative height stores rows top-down.
void Header(ByteWriter& w, int width, int height, int bpp, uint32_t colors, uint32_t dataSize) {
    // Where the pixels start: 54 bytes of headers plus 4 per colour, so 1078 for 256 colours.
    uint32_t off = 14 + 40 + colors * 4;
    w.U8('B');
    w.U8('M');
    w.U32(off + dataSize);
    w.U32(0);
    w.U32(off);
    w.U32(40);
    w.I32(width);
    w.I32(height);
    w.U16(1);
    w.U16(static_cast<uint16_t>(bpp));
    w.U32(0); // uncompressed
    w.U32(dataSize);
    w.U32(2835); // 72 dpi
    w.U32(2835);
    w.U32(colors);
    w.U32(0);
}

} // namespace

std::vector<uint8_t> EncodeBmp8(int w, int h, const std::vector<uint32_t>& table, const uint8_t* index, bool topDown) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 takes 8.
    const uint32_t stride = (static_cast<uint32_t>(w) + 3) & ~3u;
    ByteWriter out;
    out.Data().reserve(14 + 40 + table.size() * 4 + size_t(stride) * h);
    Header(out, w, topDown ? -h : h, 8, static_cast<uint32_t>(table.size()), stride * static_cast<uint32_t>(h));
    for (uint32_t c : table) {
        // Entries are stored blue, green, red, then a zero byte.
        out.U8(static_cast<uint8_t>(c));
        out.U8(static_cast<uint8_t>(c >> 8));
        out.U8(static_cast<uint8_t>(c >> 16));
        out.U8(0);
    }
    for (int i = 0; i < h; ++i) {
        // The source is top row first, so bottom-up output starts at row h - 1.
        int y = topDown ? i : h - 1 - i;
        out.Bytes(index + size_t(y) * w, size_t(w));
        out.Fill(0, stride - static_cast<uint32_t>(w));
    }
    return std::move(out.Data());
}

std::vector<uint8_t> EncodeBmp24(int w, int h, const std::vector<uint32_t>& xrgb) {
    // Three bytes a pixel, then rounded up: 5 pixels need 15 bytes and take 16.
    const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    ByteWriter out;
    out.Data().reserve(14 + 40 + size_t(stride) * h);
    Header(out, w, h, 24, 0, stride * static_cast<uint32_t>(h));
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = xrgb[size_t(y) * w + x];
            out.U8(static_cast<uint8_t>(c));
            out.U8(static_cast<uint8_t>(c >> 8));
            out.U8(static_cast<uint8_t>(c >> 16));
        }
        out.Fill(0, stride - static_cast<uint32_t>(w) * 3);
    }
    return std::move(out.Data());
}

} // namespace host::codec
