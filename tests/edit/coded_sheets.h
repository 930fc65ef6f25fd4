// Coded picture sheets for the editor's drawing tests: every cell of a
// sheet has its own colour, whose red byte names the sheet and whose green
// and blue bytes give the cell's column and row, so a probed pixel tells
// which sheet and cell was copied there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/video/bmp.h"
#include "tests/app/shell_fixture.h"

namespace edittest {

enum SheetId {
    kBlock = 1, kChara1, kChara2, kChara3, kChara4, kItem, kAccessory, kFontSp, kFont10, kFont16, kBack, kShot
};

constexpr uint32_t Coded(int sheet, int cx, int cy) {
    return (static_cast<uint32_t>(0x10 + sheet) << 16) | (static_cast<uint32_t>(cx) << 8) | static_cast<uint32_t>(cy);
}
inline int SheetOf(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF) - 0x10; }

// The column of a mirrored character sheet that shows source column x
// (each 32-pixel column is mirrored in place).
constexpr int Mirrored(int x) { return 32 * (x / 32) + 31 - x % 32; }

inline void WriteCodedSheet(const GameFolder& dir, const std::string& rel, int w, int h, int sheet, int cell) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = Coded(sheet, x / cell, y / cell);
    const auto bytes = host::video::EncodeBmp24(w, h, px);
    dir.Write(rel, std::string(bytes.begin(), bytes.end()));
}

// The sheets the editor draws from, in the folder's copy of the game.
inline void WriteCodedSheets(const GameFolder& dir) {
    WriteCodedSheet(dir, "bmp/Block.bmp", 320, 416, kBlock, 16);
    for (int i = 0; i < 4; ++i)
        WriteCodedSheet(dir, "bmp/Character" + std::to_string(i + 1) + ".bmp", 544, 416, kChara1 + i, 16);
    WriteCodedSheet(dir, "bmp/Item.bmp", 384, 416, kItem, 16);
    WriteCodedSheet(dir, "bmp/Accessory.bmp", 512, 400, kAccessory, 16);
    WriteCodedSheet(dir, "bmp/FontSP.bmp", 640, 400, kFontSp, 16);
    WriteCodedSheet(dir, "bmp/Font10.bmp", 160, 160, kFont10, 10);
    WriteCodedSheet(dir, "bmp/Font16.bmp", 256, 256, kFont16, 16);
    WriteCodedSheet(dir, "bmp/背景＿草原.bmp", 640, 480, kBack, 16);
    WriteCodedSheet(dir, "bmp/Shot.bmp", 96, 480, kShot, 16);
}

} // namespace edittest
