// The PNG writer: a file any reader takes, holding exactly the pixels given.
#include "host/codec/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// PNG stores its integers high byte first. The casts come before the shifts because a uint8_t
// promotes to int, where a high byte of 0x80 or more shifted by 24 would reach the sign bit. The
// caller makes sure that four bytes exist at `at`.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

struct Png {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> header;  // IHDR's data
    std::vector<uint8_t> rows;    // the inflated image data
    std::vector<std::string> chunks;
};

// Walks the chunks, checking each length and CRC, and inflates the image data.
Png Decode(const std::vector<uint8_t>& f) {
    Png p;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_TRUE(f.size() >= 8 && std::equal(signature, signature + 8, f.begin()));
    std::vector<uint8_t> z;
    size_t at = 8;
    // A chunk has 12 bytes besides its data: length, type and CRC, four each. IEND, with no data,
    // is just these 12.
    while (at + 12 <= f.size()) {
        const uint32_t len = Be32(f, at);
        EXPECT_LE(at + 12 + len, f.size());
        // EXPECT_LE only records the failure and goes on, so this break is what keeps the CRC and
        // the copies below inside the file.
        if (at + 12 + len > f.size()) break;
        const std::string type(f.begin() + at + 4, f.begin() + at + 8);
        // The CRC covers the type and the data but not the length field, hence the start at +4 and
        // the count len + 4.
        const uLong crc = crc32(0L, f.data() + at + 4, static_cast<uInt>(len + 4));
        EXPECT_EQ(Be32(f, at + 8 + len), static_cast<uint32_t>(crc)) << type;
        p.chunks.push_back(type);
        if (type == "IHDR") p.header.assign(f.begin() + at + 8, f.begin() + at + 8 + len);
        // The image is one zlib stream that may be split over several IDAT chunks, so the parts
        // are joined before inflating.
        if (type == "IDAT") z.insert(z.end(), f.begin() + at + 8, f.begin() + at + 8 + len);
        at += 12 + len;
    }
    EXPECT_EQ(at, f.size()) << "nothing after the last chunk";
    if (p.header.size() == 13) {
        p.width = Be32(p.header, 0);
        p.height = Be32(p.header, 4);
        // A row is one filter byte plus three bytes a pixel: 3x2 pixels give 2 * (3 * 3 + 1) = 20.
        // uncompress takes n as the room and returns the real length in it, so a short stream
        // shrinks rows and a long one fails.
        uLongf n = static_cast<uLongf>(p.height) * (p.width * 3 + 1);
        p.rows.resize(n);
        EXPECT_EQ(uncompress(p.rows.data(), &n, z.data(), static_cast<uLong>(z.size())), Z_OK);
        p.rows.resize(n);
    }
    return p;
}

TEST(Png, HoldsThePixelsAsUnfilteredRgbRows) {
    const std::vector<uint32_t> px = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0xAB000000u | 0x010203};
    for (int level : {host::codec::kPngLevelDefault, 9}) {
        const Png p = Decode(host::codec::EncodePng(px.data(), 3, 2, level));
        EXPECT_EQ(p.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"})) << level;
        EXPECT_EQ(p.width, 3u);
        EXPECT_EQ(p.height, 2u);
        ASSERT_EQ(p.header.size(), 13u);
        // After width and height come bit depth 8, colour type 2 (RGB), then compression, filter
        // method and interlace, all 0.
        EXPECT_EQ(std::vector<uint8_t>(p.header.begin() + 8, p.header.end()), (std::vector<uint8_t>{8, 2, 0, 0, 0}))
            << "8-bit RGB, no interlace";
        // The fourth byte of a pixel is dropped.
        const std::vector<uint8_t> want = {0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF,
                                           0, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 1, 2, 3};
        EXPECT_EQ(p.rows, want) << level;
    }
}

TEST(Png, RefusesNothingToWrite) {
    const uint32_t one = 0;
    EXPECT_TRUE(host::codec::EncodePng(nullptr, 1, 1).empty());
    EXPECT_TRUE(host::codec::EncodePng(&one, 0, 1).empty());
    EXPECT_TRUE(host::codec::EncodePng(&one, 1, -1).empty());
    EXPECT_FALSE(host::codec::WritePng(::testing::TempDir() + "/none.png", &one, 0, 0));
    EXPECT_FALSE(host::codec::WritePng("/nonexistent-folder/x.png", &one, 1, 1));
}

TEST(Png, WritesTheEncodedBytesToTheFile) {
    const std::vector<uint32_t> px(40 * 30, 0x336699);
    const std::string path = ::testing::TempDir() + "/codec_png_test.png";
    ASSERT_TRUE(host::codec::WritePng(path, px.data(), 40, 30));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // This holds only while WritePng and EncodePng use the same default level and equal pixels
    // encode to equal bytes.
    EXPECT_EQ(file, host::codec::EncodePng(px.data(), 40, 30));
    std::remove(path.c_str());
}

} // namespace
