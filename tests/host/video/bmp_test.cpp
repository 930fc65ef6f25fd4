/*
 * Builds small BMP files byte by byte in memory, or through EncodeBmp8, and hands them to ReadBmp.
 * Accepted files are checked for top-first index order and for the colours ColorAt returns,
 * whatever row order the file uses. Refused files are mostly a good one with a single field or
 * length changed, so a failure points at one check. The last test damages headers at random and
 * then looks up each pixel of whatever still loads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "host/video/bmp.h"

using namespace host::video;

namespace {

// Stores the low 16 bits with the low byte first, as BMP fields need on a host of either byte
// order. at() throws if a test passes an offset beyond the buffer.
void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v.at(at) = uint8_t(x);
    v.at(at + 1) = uint8_t(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    Put16(v, at, x & 0xFFFF);
    Put16(v, at + 2, x >> 16);
}

// A BMP of any depth: header, colour table, rows as given (already padded).
std::vector<uint8_t> MakeBmp(int w, int h, int bpp, const std::vector<uint32_t>& table, const std::vector<uint8_t>& rows) {
    size_t off = 14 + 40 + table.size() * 4;
    std::vector<uint8_t> v(off + rows.size());
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 2, static_cast<uint32_t>(v.size()));
    Put32(v, 10, static_cast<uint32_t>(off));
    Put32(v, 14, 40);
    Put32(v, 18, static_cast<uint32_t>(w));
    Put32(v, 22, static_cast<uint32_t>(h));
    Put16(v, 26, 1);
    Put16(v, 28, static_cast<uint32_t>(bpp));
    Put32(v, 46, static_cast<uint32_t>(table.size()));
    for (size_t i = 0; i < table.size(); ++i) Put32(v, 54 + i * 4, table[i]);
    std::memcpy(v.data() + off, rows.data(), rows.size());
    return v;
}

} // namespace

TEST(Bmp, ReadsEachDepthBottomUpWithPaddedRows) {
    // 3 x 2 pictures; the file's first row is the bottom one.
    {
        // The leftmost pixel is the highest bit: 0xA0 is 1010 0000, giving 1 0 1 for the bottom
        // row, and 0x40 gives 0 1 0 for the top row. The top row comes first in index.
        auto f = MakeBmp(3, 2, 1, {0x000000, 0xFFFFFF}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0});
        Bitmap b;
        ASSERT_TRUE(ReadBmp(f.data(), f.size(), b));
        EXPECT_EQ(b.index, (std::vector<uint8_t>{0, 1, 0, 1, 0, 1}));
        EXPECT_EQ(b.ColorAt(1, 0), 0xFFFFFFu);
    }
    {
        // Two pixels share a byte with the left one in the high half, so 0x21 0x00 is 2 1 0. The
        // last half byte and two more bytes are padding.
        auto f = MakeBmp(3, 2, 4, {0x112233, 0x445566, 0x778899}, {0x01, 0x20, 0, 0, 0x21, 0x00, 0, 0});
        Bitmap b;
        ASSERT_TRUE(ReadBmp(f.data(), f.size(), b));
        EXPECT_EQ(b.index, (std::vector<uint8_t>{2, 1, 0, 0, 1, 2}));
        EXPECT_EQ(b.ColorAt(0, 0), 0x778899u);
    }
    {
        auto f = MakeBmp(3, 2, 8, {0, 0x0000FF, 0x00FF00}, {1, 1, 1, 0, 2, 0, 1, 0});
        Bitmap b;
        ASSERT_TRUE(ReadBmp(f.data(), f.size(), b));
        EXPECT_EQ(b.index, (std::vector<uint8_t>{2, 0, 1, 1, 1, 1}));
    }
    {
        // 24 bits: 9 bytes of pixels, padded to 12.
        std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
        auto f = MakeBmp(3, 2, 24, {}, rows);
        Bitmap b;
        ASSERT_TRUE(ReadBmp(f.data(), f.size(), b));
        // Pixels are stored blue, green, red. The top row is the second one in the file and starts
        // with 10, 11, 12, which reads as 0x0C0B0A.
        EXPECT_EQ(b.ColorAt(0, 0), 0x0C0B0Au);
        EXPECT_EQ(b.ColorAt(2, 1), 0x090807u);
    }
    {
        std::vector<uint8_t> rows(24);
        for (int i = 0; i < 24; ++i) rows[i] = uint8_t(i);
        auto f = MakeBmp(3, 2, 32, {}, rows);
        Bitmap b;
        ASSERT_TRUE(ReadBmp(f.data(), f.size(), b));
        EXPECT_EQ(b.ColorAt(0, 1), 0x020100u);
        // pixels[0] is the top left pixel, from file bytes 12 to 15, so its high byte is 15.
        // ColorAt leaves that byte out, as the line above shows with 0x020100 for bytes 0 to 3.
        EXPECT_EQ(b.pixels[0] >> 24, 15u);  // fourth byte kept
    }
}

// The same top-first indices must come back from both row orders. A width of 5 also makes each row
// carry three padding bytes.
TEST(Bmp, TopDownRowsAndOwnEncoderRoundTrip) {
    std::vector<PaletteEntry> table = {{0, 0, 0, 0}, {10, 20, 30, 0}, {40, 50, 60, 0}};
    std::vector<uint8_t> idx = {1, 2, 0, 2, 1, 0, 0, 0, 1, 2, 2, 1, 1, 1, 1};  // 5 x 3
    for (bool topDown : {false, true}) {
        auto f = EncodeBmp8(5, 3, table, idx, topDown);
        Bitmap b;
        ASSERT_TRUE(ReadBmp(f.data(), f.size(), b));
        EXPECT_EQ(b.index, idx);
        EXPECT_EQ(b.ColorAt(1, 0), 0x28323Cu);
    }
}

TEST(Bmp, RefusesOtherFormsAndTruncatedFiles) {
    auto good = MakeBmp(3, 2, 8, {0, 1}, std::vector<uint8_t>(8));
    Bitmap b;
    ASSERT_TRUE(ReadBmp(good.data(), good.size(), b));
    // Works on a copy, so each refused file differs from the good one in a single 16-bit field.
    // The value 0x4142 is stored low byte first and turns the signature into "BA", which leaves
    // the first letter right.
    auto with = [&](size_t at, uint32_t v16) {
        auto f = good;
        Put16(f, at, v16);
        return f;
    };
    for (auto f : {with(28, 16), with(28, 2), with(30, 1) /* RLE8 */, with(26, 2) /* planes */, with(0, 0x4142)}) {
        EXPECT_FALSE(ReadBmp(f.data(), f.size(), b));
    }
    auto cut = good;
    // The missing byte is only the padding of the last row, yet the file is refused: rows must be
    // present in full.
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(ReadBmp(cut.data(), cut.size(), b));
    auto zeroW = good;
    Put32(zeroW, 18, 0);
    EXPECT_FALSE(ReadBmp(zeroW.data(), zeroW.size(), b));
    auto huge = good;
    // At 8 bits per pixel this width gives a row size in bits that does not fit in 32 bits. A
    // wrapped product could look small enough for the file.
    Put32(huge, 18, 0x7FFFFFFF);
    EXPECT_FALSE(ReadBmp(huge.data(), huge.size(), b));
    // 20 bytes end in the middle of the width field, which covers offsets 18 to 21.
    EXPECT_FALSE(ReadBmp(good.data(), 20, b));
    EXPECT_FALSE(ReadBmpFile("/nonexistent/file.bmp", b));
    // A directory can be opened for reading on Linux, but reading from it fails, so this differs
    // from the missing path above.
    EXPECT_FALSE(ReadBmpFile("/tmp", b));
}

// The 12-byte core header: 16-bit sizes (a negative height is top-down) and
// three-byte table entries.
TEST(Bmp, ReadsTheCoreHeader) {
    std::vector<uint8_t> f(14 + 12 + 2 * 3 + 8);
    f[0] = 'B';
    f[1] = 'M';
    // The pixels begin right after two table entries. This header has no colour count, and 8 bits
    // alone would suggest 256 entries.
    Put32(f, 10, 14 + 12 + 6);
    Put32(f, 14, 12);
    Put16(f, 18, 2);
    // The 16 bits must be sign-extended; taken as unsigned they would mean 65534 rows.
    Put16(f, 20, 0xFFFE); // -2: top-down
    Put16(f, 22, 1);
    Put16(f, 24, 8);
    const uint8_t table[6] = {0x33, 0x22, 0x11, 0x66, 0x55, 0x44};
    std::memcpy(f.data() + 26, table, 6);
    const uint8_t rows[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    std::memcpy(f.data() + 32, rows, 8);
    Bitmap b;
    ASSERT_TRUE(ReadBmp(f.data(), f.size(), b));
    EXPECT_EQ(b.width, 2);
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(b.index, (std::vector<uint8_t>{1, 0, 0, 1}));
    EXPECT_EQ(b.ColorAt(0, 0), 0x445566u);
    EXPECT_EQ(b.ColorAt(1, 0), 0x112233u);
}

// 32 bits with channel masks: the standard masks after a 40-byte header or
// inside a longer one read as plain 32 bits; other masks, masks cut off and
// headers between 40 and 52 bytes are refused.
TEST(Bmp, ThirtyTwoBitsWithStandardMasks) {
    // Builds a file of one pixel. The masks sit at offsets 54 to 65 for each header size: after a
    // 40-byte header, inside one of 52 bytes or more. off is the larger of both ends, so the pixel
    // never overlaps the masks: 66 for a size of 40, 70 for 56 and 122 for 108.
    auto make = [](uint32_t hdrSize, uint32_t red) {
        const size_t masksEnd = 14 + 40 + 12;
        const size_t off = std::max<size_t>(14 + hdrSize, masksEnd);
        std::vector<uint8_t> f(off + 4);
        f[0] = 'B';
        f[1] = 'M';
        Put32(f, 10, static_cast<uint32_t>(off));
        Put32(f, 14, hdrSize);
        Put32(f, 18, 1);
        Put32(f, 22, 1);
        Put16(f, 26, 1);
        Put16(f, 28, 32);
        Put32(f, 30, 3);
        Put32(f, 54, red);
        Put32(f, 58, 0x0000FF00u);
        Put32(f, 62, 0x000000FFu);
        Put32(f, off, 0x00ABCDEFu);
        return f;
    };
    Bitmap b;
    for (uint32_t hdr : {40u, 56u, 108u}) {
        auto f = make(hdr, 0x00FF0000u);
        ASSERT_TRUE(ReadBmp(f.data(), f.size(), b)) << hdr;
        EXPECT_EQ(b.ColorAt(0, 0), 0xABCDEFu) << hdr;
    }
    auto other = make(40, 0x0000FF00u);
    EXPECT_FALSE(ReadBmp(other.data(), other.size(), b));
    // A 48-byte header ends at offset 62, so it would hold the red and green masks but not the
    // blue one.
    auto between = make(48, 0x00FF0000u);
    EXPECT_FALSE(ReadBmp(between.data(), between.size(), b));
    auto cut = make(40, 0x00FF0000u);
    // 62 bytes keep the red and green masks and lose the blue one.
    EXPECT_FALSE(ReadBmp(cut.data(), 14 + 40 + 8, b)) << "masks cut off";
}

// The fixed seed makes each run try the same 3000 files, so a failure can be repeated. Edits stay
// in the first 64 bytes, where the headers and the start of the colour table are, because changes
// to the pixels would seldom reach the size checks.
TEST(Bmp, MutatedFilesNeverReadOutOfBounds) {
    std::vector<PaletteEntry> table(16);
    std::vector<uint8_t> idx(7 * 5, 3);
    const auto good = EncodeBmp8(7, 5, table, idx);
    std::mt19937 rng(12345);
    for (int i = 0; i < 3000; ++i) {
        auto f = good;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) f[rng() % 64] = static_cast<uint8_t>(rng());
        // The new length is always below the old one and may be zero.
        if (rng() % 4 == 0) f.resize(rng() % f.size());
        Bitmap b;
        if (ReadBmp(f.data(), f.size(), b)) {
            // The pixel store must match the size the reader reports, since the loops below rely
            // on it. Each index in the good file is 3, so a changed colour count can leave ColorAt
            // with an index beyond the table.
            ASSERT_EQ(b.Indexed() ? b.index.size() : b.pixels.size(), size_t(b.width) * b.height);
            for (int y = 0; y < b.height; ++y)
                for (int x = 0; x < b.width; ++x) (void)b.ColorAt(x, y);
        }
    }
}
