// Our BMP reader: 1, 4, 8, 24 and 32 bits per pixel, uncompressed, rows
// bottom-up or top-down, padded to 4 bytes, with or without a colour table.
// Anything else, or a file shorter than its header says, is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/codec/bmp.h"
#include "host/video/format.h"

namespace host::video {

struct Bitmap {
    int width = 0;
    int height = 0;
    int bitCount = 0;                    // 1, 4, 8, 24 or 32 as stored
    std::vector<PaletteEntry> colors;    // colour table (flags 0); empty above 8 bits
    std::vector<uint8_t> index;          // width * height indexes, top row first (<= 8 bits)
    std::vector<uint32_t> pixels;        // width * height 0x00RRGGBB, fourth byte kept at 32 bits, top row first (> 8 bits)

    bool Indexed() const { return bitCount <= 8; }
    // The colour of a pixel as 0x00RRGGBB; an index past the table is black.
    uint32_t ColorAt(int x, int y) const;
};

bool ReadBmp(const uint8_t* data, size_t size, Bitmap& out);
// hostPath is a path on this disk (UTF-8); only regular files are read.
bool ReadBmpFile(const std::string& hostPath, Bitmap& out);

// Writes a BMP through the codec's writer (8 bits with a table, or 24
// bits); used by tests and tools.
std::vector<uint8_t> EncodeBmp8(int width, int height, const std::vector<PaletteEntry>& table,
                                const std::vector<uint8_t>& index, bool topDown = false);
using host::codec::EncodeBmp24;

} // namespace host::video
