// Compile-time CP932 for the labels of the tables: ASCII passes through and
// half-width katakana U+FF61..U+FF9F map linearly onto bytes A1..DF. Any
// other character stops the compilation (it is not a constant expression).
#pragma once

#include <cstddef>

namespace stage {

// A NUL-terminated CP932 text of at most N - 1 bytes, usable in constant data.
template <std::size_t N>
struct SjisText {
    char s[N] = {};
    constexpr const char* c_str() const { return s; }
};

// Converts a UTF-8 literal of ASCII and half-width katakana to CP932.
template <std::size_t N = 64>
consteval SjisText<N> Sjis(const char* utf8) {
    SjisText<N> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; utf8[i] != 0;) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned cp = 0;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
            i += 3;
        } else {
            throw "label holds a character outside ASCII and half-width katakana";
        }
        char b = 0;
        if (cp < 0x80) {
            b = static_cast<char>(cp);
        } else if (cp >= 0xFF61 && cp <= 0xFF9F) {
            b = static_cast<char>(static_cast<unsigned char>(cp - 0xFF61 + 0xA1));
        } else {
            throw "label holds a character outside ASCII and half-width katakana";
        }
        if (o + 1 >= N) throw "label too long";
        out.s[o++] = b;
    }
    return out;
}

} // namespace stage
