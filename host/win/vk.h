// Virtual-key codes from SDL scancodes (physical keys, US positions), and
// key names for input scripts.
#pragma once

#include <string>
#include <string_view>

namespace host::win {

// The virtual-key code of an SDL scancode; 0 for keys that have none.
int VkFromScancode(int sdlScancode);
// Fills held[256] from SDL's keyboard state array (numKeys entries),
// including the side-less VK_SHIFT, VK_CONTROL and VK_MENU.
void VkSnapshotFromScancodes(const unsigned char* state, int numKeys, bool* held);
// Sets the side-less modifier entries from the sided ones (and keeps a
// side-less key that was set directly).
void DeriveGenericModifiers(bool* held);

// "LEFT", "RETURN", "Z", "F1", "VK_ESCAPE", "0x25", "37" ... (any case).
// -1 when the name is unknown or the number is outside 1..255.
int VkFromName(std::string_view name);
// The script name of a code ("LEFT", "Z", "0x5F" for unnamed ones).
std::string VkName(int vk);

} // namespace host::win
