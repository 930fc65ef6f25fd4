// CP932 <-> UTF-8 over iconv. glibc's "CP932" is Microsoft's table: 0x5C is
// the backslash and 0x7E the tilde (its "SHIFT_JIS" maps them to yen and
// overline, which would break paths), and NEC/IBM extensions are included.
#include "host/text/cp932.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace host::text {
namespace {

// One descriptor per direction and thread; iconv descriptors are not
// safe to share between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; stops at an invalid or unconvertible
    // sequence. Returns the number of input bytes consumed.
    size_t Run(std::string_view in, std::string& out, bool& stopped) {
        stopped = false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[512];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                stopped = true;
                break;
            }
        }
        // Flush any shift state (none for these encodings, but harmless).
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        return in.size() - srcLeft;
    }

private:
    iconv_t cd_;
};

Converter& ToUtf8() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}
Converter& FromUtf8() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

// Length of the UTF-8 sequence starting with b (1 for a stray byte).
size_t Utf8SeqLen(unsigned char b) {
    if (b >= 0xF0 && b <= 0xF4) return 4;
    if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
    if (b >= 0xC2) return 2;
    return 1;
}

} // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    Converter& c = ToUtf8();
    if (!c.ok()) {
        // No iconv table: keep ASCII, replace the rest.
        for (unsigned char b : cp932) out += b < 0x80 ? std::string(1, static_cast<char>(b)) : "\xEF\xBF\xBD";
        return out;
    }
    while (!cp932.empty()) {
        bool stopped = false;
        size_t used = c.Run(cp932, out, stopped);
        cp932.remove_prefix(used);
        if (!stopped) break;
        // Invalid byte or pair: one replacement character, then go on.
        size_t skip = 1;
        if (IsCp932Lead(static_cast<unsigned char>(cp932[0])) && cp932.size() >= 2) {
            unsigned char t = static_cast<unsigned char>(cp932[1]);
            if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) skip = 2;
        }
        out += "\xEF\xBF\xBD";
        cp932.remove_prefix(std::min(skip, cp932.size()));
    }
    return out;
}

bool Utf8ToCp932(std::string_view utf8, std::string& out) {
    out.clear();
    Converter& c = FromUtf8();
    bool clean = true;
    if (!c.ok()) {
        for (unsigned char b : utf8) {
            if (b < 0x80) out += static_cast<char>(b);
            else if (Utf8SeqLen(b) > 1 || b >= 0xC0) { out += '?'; clean = false; }
        }
        return clean;
    }
    while (!utf8.empty()) {
        bool stopped = false;
        size_t used = c.Run(utf8, out, stopped);
        utf8.remove_prefix(used);
        if (!stopped) break;
        clean = false;
        out += '?';
        utf8.remove_prefix(std::min(Utf8SeqLen(static_cast<unsigned char>(utf8[0])), utf8.size()));
    }
    return clean;
}

std::string Utf8ToCp932(std::string_view utf8) {
    std::string out;
    Utf8ToCp932(utf8, out);
    return out;
}

} // namespace host::text
