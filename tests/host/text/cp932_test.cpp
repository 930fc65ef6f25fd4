// CP932 <-> UTF-8.
#include <gtest/gtest.h>

#include "host/text/cp932.h"

namespace {

using host::text::Cp932ToUtf8;
using host::text::Utf8ToCp932;

TEST(Cp932, RoundTripsTheSystemsTexts) {
    struct Case {
        const char* utf8;
        const char* cp932;
    } cases[] = {
        {"abc\\~", "abc\\~"},                 // 0x5C and 0x7E stay ASCII (not yen / overline)
        {"ソード", "\x83\x5C\x81\x5B\x83\x68"},  // 0x5C as a trail byte
        {"ｱｲｳ", "\xB1\xB2\xB3"},               // half-width katakana
        {"エラー", "\x83\x47\x83\x89\x81\x5B"},
        {"～", "\x81\x60"},                    // Microsoft's mapping of the wave dash row
        {"①", "\x87\x40"},                     // NEC extension
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
    }
}

TEST(Cp932, InvalidInputIsReplacedNotDropped) {
    // A lone lead byte at the end, and an undefined pair in the middle.
    EXPECT_EQ(Cp932ToUtf8("a\x83"), "a\xEF\xBF\xBD");
    EXPECT_EQ(Cp932ToUtf8("a\x85\x40" "b"), "a\xEF\xBF\xBD" "b");
    std::string out;
    EXPECT_FALSE(Utf8ToCp932("x\xF0\x9F\x98\x80y", out)); // emoji: no CP932 form
    EXPECT_EQ(out, "x?y");
    EXPECT_FALSE(Utf8ToCp932("x\xFFy", out)); // not UTF-8
    EXPECT_EQ(out, "x?y");
    EXPECT_TRUE(host::text::IsCp932Lead(0x83));
    EXPECT_FALSE(host::text::IsCp932Lead(0xA1));
}

} // namespace
