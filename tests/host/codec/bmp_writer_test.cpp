// The BMP writer, byte for byte: the game's pictures and the tests' sheets
// are written by it.
#include "host/codec/bmp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The 54 header bytes the writer puts before the table.
Bytes Header(uint8_t fileSize, uint8_t offBits, uint8_t w, int32_t height, uint8_t bpp, uint8_t dataSize, uint8_t colors) {
    const uint32_t h = static_cast<uint32_t>(height);
    return {'B', 'M', fileSize, 0, 0, 0, 0, 0, 0, 0, offBits, 0, 0, 0, 40, 0, 0, 0, w, 0, 0, 0,
            uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), uint8_t(h >> 24),
            1, 0, bpp, 0, 0, 0, 0, 0, dataSize, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, colors, 0, 0, 0, 0, 0, 0, 0};
}

TEST(BmpWriter, EightBitsWithTableAndPaddedRows) {
    const std::vector<uint32_t> table = {0x112233, 0xAABBCC};
    const uint8_t index[6] = {0, 1, 0, 1, 1, 0}; // top row first
    for (bool topDown : {false, true}) {
        Bytes want = Header(70, 62, 3, topDown ? -2 : 2, 8, 8, 2);
        for (uint8_t v : {0x33, 0x22, 0x11, 0, 0xCC, 0xBB, 0xAA, 0}) want.push_back(v);
        const Bytes top = {0, 1, 0, 0}, bottom = {1, 1, 0, 0};
        for (const Bytes* row : {topDown ? &top : &bottom, topDown ? &bottom : &top})
            for (uint8_t v : *row) want.push_back(v);
        EXPECT_EQ(host::codec::EncodeBmp8(3, 2, table, index, topDown), want) << topDown;
    }
}

TEST(BmpWriter, TwentyFourBitsBlueFirstBottomUp) {
    const std::vector<uint32_t> px = {0x112233, 0x445566};  // one column, two rows
    Bytes want = Header(62, 54, 1, 2, 24, 8, 0);
    for (uint8_t v : {0x66, 0x55, 0x44, 0, 0x33, 0x22, 0x11, 0}) want.push_back(v);
    EXPECT_EQ(host::codec::EncodeBmp24(1, 2, px), want);
}

} // namespace
