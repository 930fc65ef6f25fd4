// Compile-time CP932 for menu texts: ASCII passes through and half-width
// katakana U+FF61..U+FF9F map onto bytes A1..DF. Anything else does not
// compile.
#pragma once

#include <cstddef>

template <std::size_t N>
struct KanaText {
    char s[N] = {};
    constexpr operator const char*() const { return s; }
};

template <std::size_t N = 64>
consteval KanaText<N> Kana(const char* utf8) {
    KanaText<N> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; utf8[i] != 0;) {
        unsigned c = static_cast<unsigned char>(utf8[i]);
        unsigned cp = 0;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
            i += 3;
        } else {
            throw "not ASCII or half-width katakana";
        }
        if (cp >= 0x80 && (cp < 0xFF61 || cp > 0xFF9F)) throw "not ASCII or half-width katakana";
        if (o + 1 >= N) throw "text too long";
        out.s[o++] = static_cast<char>(cp < 0x80 ? cp : cp - 0xFF61 + 0xA1);
    }
    return out;
}
