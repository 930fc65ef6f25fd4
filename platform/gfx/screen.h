// What the in-window dialogs need of the graphics layer: the frame being
// drawn as 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <vector>

// The current back buffer (the frozen game picture while a dialog is up),
// 0x00RRGGBB, g_nDDWidth x g_nDDHeight. False when no device is made.
bool DDReadBackBufferXrgb(std::vector<uint32_t>& out, int* pWidth = nullptr, int* pHeight = nullptr);
