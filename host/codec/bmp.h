// The BMP writer: uncompressed, a 40-byte information header, 8 bits with
// a colour table or 24 bits. Pixels come top row first; the file stores
// them bottom-up unless topDown. (The reader is host/video/bmp.h.)
#pragma once

#include <cstdint>
#include <vector>

namespace host::codec {

// table: 0x00RRGGBB entries; index: width * height table numbers.
std::vector<uint8_t> EncodeBmp8(int width, int height, const std::vector<uint32_t>& table, const uint8_t* index,
                                bool topDown = false);
// xrgb: width * height 0x00RRGGBB pixels.
std::vector<uint8_t> EncodeBmp24(int width, int height, const std::vector<uint32_t>& xrgb);

} // namespace host::codec
