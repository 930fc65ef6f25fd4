// Running the real program under a virtual X server: the server's screen
// dump, and whether the tools are there.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace xvfb {

// Reads four bytes most significant first, with no bounds check, so at + 3 must lie inside b.
inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Reads the X server's screen dump (XWD, 24-bit TrueColor, 32 bits a pixel).
inline bool ReadXwd(const std::filesystem::path& file, int& w, int& h, std::vector<uint32_t>& px) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves b empty and ends here too. The fixed fields read below
    // reach byte 79, so 100 bytes cover them.
    if (b.size() < 100) return false;
    const uint32_t headerSize = Be32(b, 0), byteOrder = Be32(b, 28), bpp = Be32(b, 44), pitch = Be32(b, 48);
    const uint32_t ncolors = Be32(b, 76);
    w = static_cast<int>(Be32(b, 16));
    h = static_cast<int>(Be32(b, 20));
    if (bpp != 32 || w <= 0 || h <= 0) return false;
    // Pixels follow the header and a colour table of 12 bytes an entry: a 160-byte header with 256
    // colours puts the first pixel at 160 + 3072 = 3232.
    const size_t start = headerSize + size_t(ncolors) * 12;
    if (b.size() < start + size_t(pitch) * h) return false;
    px.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &b[start + size_t(y) * pitch + size_t(x) * 4];
            uint32_t v = byteOrder == 0 ? (p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24))
                                        : ((uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
            // The top byte is padding; clearing it keeps black at 0, which CountLit relies on.
            px[size_t(y) * w + x] = v & 0xFFFFFF;
        }
    return true;
}

inline size_t CountLit(const std::vector<uint32_t>& px) {
    size_t n = 0;
    for (uint32_t v : px) n += v != 0;
    return n;
}

// The shell's exit status is 0 when it finds the tool.
inline bool Have(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

} // namespace xvfb
