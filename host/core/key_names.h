// Names of virtual keys, as input scripts write them.
#pragma once

#include <string>
#include <string_view>

namespace host {

// "LEFT", "RETURN", "Z", "F1", "VK_ESCAPE", "0x25", "37" ... (any case).
// -1 when the name is unknown or the number is outside 1..255.
int VkFromName(std::string_view name);
// The script name of a code ("LEFT", "Z", "0x5F" for unnamed ones).
std::string VkName(int vk);

} // namespace host
