// The little-endian reader and writer every file format goes through.
#include "host/codec/bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using host::codec::ByteReader;
using host::codec::ByteWriter;

TEST(Bytes, WriterPutsEveryFieldLowByteFirst) {
    ByteWriter w;
    w.U8(0xAB);
    w.I8(-2);
    w.U16(0x1234);
    w.U32(0x89ABCDEFu);
    w.I32(-3);
    w.U64(0x0102030405060708ull);
    w.F64(1.0);
    w.Bytes("xy", 2);
    const int8_t s[2] = {-1, 5};
    w.I8s(s, 2);
    w.Fill(7, 3);
    // The fields take 1+1+2+4+4+8+8+2+2+3 = 35 bytes, with no padding and no length in front of
    // the raw runs. Negative values are two's complement, so -2 is 0xFE, and 1.0 is the IEEE
    // double 0x3FF0000000000000.
    const std::vector<uint8_t> want = {0xAB, 0xFE, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFD, 0xFF, 0xFF, 0xFF,
                                       8,    7,    6,    5,    4,    3,    2,    1,    0,    0,    0,    0,
                                       0,    0,    0xF0, 0x3F, 'x',  'y',  0xFF, 5,    7,    7,    7};
    EXPECT_EQ(w.Data(), want);
}

TEST(Bytes, ReaderGivesBackWhatTheWriterPut) {
    ByteWriter w;
    w.U8(200);
    w.I8(-100);
    w.U16(0xFFFE);
    w.U32(0xFFFFFFFFu);
    w.I32(-123456789);
    w.U64(0xFEDCBA9876543210ull);
    w.F64(-0.1);
    // NaN is unequal to itself, so reading it back needs isnan and not EXPECT_EQ.
    w.F64(std::nan(""));
    ByteReader r(w.Data());
    EXPECT_EQ(r.U8(), 200);
    EXPECT_EQ(r.I8(), -100);
    EXPECT_EQ(r.U16(), 0xFFFE);
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.I32(), -123456789);
    EXPECT_EQ(r.U64(), 0xFEDCBA9876543210ull);
    EXPECT_EQ(r.F64(), -0.1);
    EXPECT_TRUE(std::isnan(r.F64()));
    // Reading exactly up to the end is no failure; only a read beyond it clears Ok.
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(Bytes, PointerFieldsMatchTheStream) {
    uint8_t b[6] = {};
    host::codec::PutLe16(b, 0xBEEF);
    // The field covers b[2] to b[5], so its high byte 0x11 lands in b[5]. At offset 2 it need not
    // be aligned for a uint32_t.
    host::codec::PutLe32(b + 2, 0x11223344u);
    EXPECT_EQ(b[0], 0xEF);
    EXPECT_EQ(b[5], 0x11);
    EXPECT_EQ(host::codec::GetLe16(b), 0xBEEF);
    EXPECT_EQ(host::codec::GetLe32(b + 2), 0x11223344u);
    // The high bit of the top byte reads without sign extension.
    const uint8_t top[4] = {0, 0, 0, 0x80};
    EXPECT_EQ(host::codec::GetLe32(top), 0x80000000u);
}

// A read past the end fails, gives zero and stays failed: a parser checks
// once per section. Nothing is read outside the data.
TEST(Bytes, ShortReadsFailAndStayFailed) {
    const std::vector<uint8_t> three = {1, 2, 3};
    struct Case {
        const char* name;
        bool (*read)(ByteReader&);
    };
    // Each lambda returns true when the failing call gives its agreed result. Bytes(4) must leave
    // the target untouched, so d[0] stays 9. The second U16 has one byte left and must give 0, not
    // a value made from the lone 3.
    const Case cases[] = {
        {"U32 of three bytes", [](ByteReader& r) { return r.U32() == 0; }},
        {"U64", [](ByteReader& r) { return r.U64() == 0; }},
        {"F64", [](ByteReader& r) { return r.F64() == 0.0; }},
        {"Bytes(4)", [](ByteReader& r) { uint8_t d[4] = {9, 9, 9, 9}; return !r.Bytes(d, 4) && d[0] == 9; }},
        {"Skip(4)", [](ByteReader& r) { return !r.Skip(4); }},
        {"Seek(4)", [](ByteReader& r) { return !r.Seek(4); }},
        {"U16 after U16", [](ByteReader& r) { return r.U16() == 0x0201 && r.U16() == 0; }},
    };
    for (const Case& c : cases) {
        ByteReader r(three);
        EXPECT_TRUE(c.read(r)) << c.name;
        EXPECT_FALSE(r.Ok()) << c.name;
        // Bytes are still unread in these cases, yet a failed reader reports none left and refuses
        // even Has(0). The data holds no zero, so the 0 from U8 cannot be a byte that was really
        // read.
        EXPECT_EQ(r.Remaining(), 0u) << c.name;
        EXPECT_FALSE(r.Has(0)) << c.name;
        EXPECT_EQ(r.U8(), 0) << c.name << ": sticky";
    }
}

TEST(Bytes, SkipAndSeekMoveWithinTheData) {
    const std::vector<uint8_t> d = {1, 2, 3, 4, 5, 6};
    ByteReader r(d);
    EXPECT_TRUE(r.Skip(2));
    EXPECT_EQ(r.U8(), 3);
    EXPECT_TRUE(r.Seek(0));
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_TRUE(r.Seek(6)); // the end itself is a place
    EXPECT_TRUE(r.Has(0));
    EXPECT_FALSE(r.Has(1));
    EXPECT_TRUE(r.Ok());
    // A null pointer with size 0 is a valid empty reader. Reading zero bytes from it succeeds, and
    // the first real read fails.
    ByteReader empty(nullptr, 0);
    EXPECT_TRUE(empty.Bytes(nullptr, 0));
    EXPECT_EQ(empty.U8(), 0);
    EXPECT_FALSE(empty.Ok());
}

} // namespace
