// What the in-window dialogs need of the graphics layer: the frame being
// drawn as 0x00RRGGBB, and the 8-bit palette kept and put back around a
// dialog.
#pragma once

#include <cstdint>
#include <vector>

// The current back buffer (the frozen game picture while a dialog is up),
// 0x00RRGGBB, g_nDDWidth x g_nDDHeight. False when no device is made.
bool DDReadBackBufferXrgb(std::vector<uint32_t>& out, int* pWidth = nullptr, int* pHeight = nullptr);
// The picture as shown: the primary surface in DirectDraw full screen
// (after a flip), else the back buffer.
bool DDReadScreenXrgb(std::vector<uint32_t>& out);

// 8-bit DirectDraw: keeps the hardware palette, and puts it back. Other
// modes do nothing.
void DDKeepPalette();
void DDRestoreKeptPalette();
// Sets one hardware palette entry (8-bit DirectDraw only).
void DDSetPaletteEntry(int index, uint8_t r, uint8_t g, uint8_t b);
