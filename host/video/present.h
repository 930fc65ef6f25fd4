// Presentation: the finished picture, whatever its format and palette,
// becomes 0x00RRGGBB for the host's window or capture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/codec/png.h"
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

// Pictures as PNG files: the codec's writer.
using host::codec::EncodePng;
using host::codec::WritePng;

} // namespace host::video
