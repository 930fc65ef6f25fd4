// Presentation: the finished picture, whatever its format and palette,
// becomes 0x00RRGGBB for the host's window or capture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/video/surface.h"

namespace host::video {

// Converts the whole buffer; pal is used for I8 (null: grey ramp).
void ToXrgb(const PixelBuffer& src, const Palette* pal, std::vector<uint32_t>& out);
// Converts and hands the picture to host::Get().PresentFrame. A buffer of
// another size than 640 x 480 is cut or padded with black at the edges.
void PresentToHost(const PixelBuffer& src, const Palette* pal);

// The host's vertical blank: a 60 Hz tick of the host clock. Waits until
// the next tick begins.
void WaitVerticalBlank();

// A small PNG encoder (8-bit RGB, zlib) for captures and tests.
bool WritePng(const std::string& hostPath, const uint32_t* xrgb, int width, int height);
std::vector<uint8_t> EncodePng(const uint32_t* xrgb, int width, int height);

} // namespace host::video
