// The PNG writer: 0x00RRGGBB pixels, top row first, as an 8-bit RGB PNG
// (no filter, one zlib stream). Frame captures, presentation tests and the
// asset generator's review sheets all write through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host::codec {

// zlib's level: 6 for captures (fast), 9 for the review sheets (small).
constexpr int kPngLevelDefault = 6;

// Empty for no pixels, a size of 0 or less, or a failed compression.
std::vector<uint8_t> EncodePng(const uint32_t* xrgb, int width, int height, int level = kPngLevelDefault);
// hostPath is a path on this disk; false on any failure.
bool WritePng(const std::string& hostPath, const uint32_t* xrgb, int width, int height, int level = kPngLevelDefault);

} // namespace host::codec
