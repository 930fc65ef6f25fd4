// The picture makers: each returns finished sheets in the game palette.
#pragma once

#include <string>
#include <vector>

#include "assets/image.h"

namespace assets {

std::vector<Image> MakeCharacterSheets();  // Character1-4
Image MakeBlockSheet();
Image MakeItemSheet();
Image MakeShotSheet();
Image MakeAccessorySheet();
Image MakeWindowPicture();
// The title scene, with the hero and friends taken from the finished sheets.
Image MakeTitlePicture(const std::vector<Image>& charaSheets, const Image& blockSheet);
Image MakeBackground(int n);  // 0-9, in the order of the background table
Image MakePalettePicture();

// Bitmap fonts and the heading sheet need a TrueType font file.
struct FontFiles {
    std::string gothic;        // monospaced: cell glyphs
    std::string proportional;  // headings
};
bool MakeFontSheets(const FontFiles& f, Image& font32, Image& font16, Image& font10, Image& debug);
bool MakeFontSPSheet(const FontFiles& f, Image& out);

} // namespace assets
