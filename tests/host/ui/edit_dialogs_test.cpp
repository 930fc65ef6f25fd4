/*
 * Checks that CutMessageLines shortens each line of a CP932 message to at most 80 bytes, keeping
 * the line breaks and never leaving half a double-byte character. Cut lends it a writable copy of
 * the text, and Sj makes the Japanese input from UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "edit/edit_dialogs.h"
#include "host/text/cp932.h"

namespace {
std::string Cut(std::string s) {
    // The text is cut in place, so it needs a writable array with its own terminator.
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back('\0');
    CutMessageLines(buf.data());
    return buf.data();
}
std::string Sj(const char* utf8) { return host::text::Utf8ToCp932(utf8); }
} // namespace

TEST(EditCutMessageLines, KeepsEightyBytesPerLine) {
    struct Case {
        std::string in, want;
    } cases[] = {
        {std::string(100, 'a') + "\r\nshort", std::string(80, 'a') + "\r\nshort"},
        {std::string(100, 'b'), std::string(80, 'b')},
        {std::string(80, 'c') + "\r\n" + std::string(81, 'd'), std::string(80, 'c') + "\r\n" + std::string(80, 'd')},
        {"", ""},
        {"\r\n\r\n", "\r\n\r\n"},
        {"end\r", "end\r"},  // a break at the very end stays inside the text
        // A double-byte character that would straddle byte 80 goes whole.
        {std::string(79, 'e') + Sj("漢字"), std::string(79, 'e')},
        {std::string(78, 'f') + Sj("漢字"), std::string(78, 'f') + Sj("漢")},
    };
    for (const auto& c : cases) EXPECT_EQ(Cut(c.in), c.want) << c.in.size();
}

// 41 characters of two bytes make 82, so both lines lose just their last one: the count starts
// again after the break.
TEST(EditCutMessageLines, FortyFullWidthCharactersFitALine) {
    std::string line;
    for (int i = 0; i < 41; ++i) line += Sj("あ");
    std::string want;
    for (int i = 0; i < 40; ++i) want += Sj("あ");
    EXPECT_EQ(Cut(line + "\r\n" + line), want + "\r\n" + want);
}
