// Virtual-key codes from SDL scancodes (physical keys, US positions).
#pragma once

namespace host::win {

// The virtual-key code of an SDL scancode; 0 for keys that have none.
int VkFromScancode(int sdlScancode);
// Fills held[256] from SDL's keyboard state array (numKeys entries),
// including the side-less VK_SHIFT, VK_CONTROL and VK_MENU.
void VkSnapshotFromScancodes(const unsigned char* state, int numKeys, bool* held);
// Sets the side-less modifier entries from the sided ones (and keeps a
// side-less key that was set directly).
void DeriveGenericModifiers(bool* held);

} // namespace host::win
