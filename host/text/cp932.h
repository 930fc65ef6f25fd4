// CP932 (Shift-JIS) <-> UTF-8. Inside the game every text is CP932 bytes;
// UTF-8 appears only at the host boundary.
#pragma once

#include <string>
#include <string_view>

namespace host::text {

// Converts CP932 bytes to UTF-8. Bytes that are not valid CP932 become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);
// Converts UTF-8 to CP932. Returns false (and converts what it can, with '?'
// for the rest) when a character has no CP932 form.
bool Utf8ToCp932(std::string_view utf8, std::string& out);
std::string Utf8ToCp932(std::string_view utf8);
// True when b is a CP932 lead byte (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsCp932Lead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace host::text
