// The window icon (resource 103): 32 x 32 pixels of 0xAARRGGBB, drawn here
// in code: a grass-topped block with a round red hero standing on it.
#pragma once

#include <cstdint>
#include <vector>

namespace resources {

constexpr int IDI_GAME = 103;
constexpr int kIconSize = 32;

// Row-major, kIconSize x kIconSize, alpha 0 outside the picture.
const std::vector<uint32_t>& WindowIcon();

} // namespace resources
