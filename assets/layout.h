// Every picture the game reads: its file, size, whether it is keyed, the
// cells the program copies from it and the cells that must stay empty.
#pragma once

#include <string>
#include <vector>

namespace assets {

struct Cell {
    int x, y, w, h;
    std::string what;
};

struct SheetLayout {
    std::string file;   // under the game folder, UTF-8, '/' separators
    int width, height;
    bool keyed;         // drawn with the colour key; unkeyed pictures never hold it
    std::vector<Cell> filled;  // each must hold a picture
    std::vector<Cell> empty;   // each must stay all transparent
    int gridW = 32, gridH = 32; // grid of the contact sheet
};

// Number of pictures in a block, character or item sheet (1-51; 0 is empty).
constexpr int kPictures = 51;
constexpr int kShotPictures = 27;

// The ten backgrounds: Japanese name first, English second.
struct BackName {
    const char* japanese;
    const char* english;
};
extern const BackName kBackNames[10];

std::vector<SheetLayout> AllSheets();

} // namespace assets
