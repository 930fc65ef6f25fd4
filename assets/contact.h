// Review sheets: each picture enlarged, with its grid and cell numbers,
// transparent pixels shown as a checkerboard.
#pragma once

#include <string>

#include "assets/image.h"
#include "assets/layout.h"

namespace assets {

bool WriteContactSheet(const std::string& path, const Image& img, const SheetLayout& layout);

} // namespace assets
