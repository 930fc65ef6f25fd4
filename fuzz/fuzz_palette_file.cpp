// Palette reader: any bytes are refused, leaving the records untouched, or
// read and written back to bytes that read the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "stage/small_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<StageCell> pens(3);
    static NameTable b, c, i;
    std::memset(b, 'k', sizeof b);
    char version[4] = {};
    std::string err;
    if (!ParsePaletteFile(bytes, pens, b, c, i, version, err)) {
        if (pens.size() != 3 || b[64][31] != 'k') std::abort();
        return 0;
    }
    stage::ByteWriter w;
    BuildPaletteFile(w, pens, b, c, i);
    std::vector<StageCell> again;
    NameTable b2, c2, i2;
    if (!ParsePaletteFile(w.Data(), again, b2, c2, i2, version, err)) std::abort();
    stage::ByteWriter w2;
    BuildPaletteFile(w2, again, b2, c2, i2);
    if (w2.Data() != w.Data()) std::abort();
    return 0;
}
