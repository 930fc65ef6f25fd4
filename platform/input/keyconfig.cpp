// The key table and its file, "user_data\CustomKey.dat" (read, never written).
#include <cstdio>
#include <vector>

#include "host/codec/bytes.h"
#include "host/fs/path.h"
#include "platform/input/input.h"

namespace {

using host::codec::ByteReader;
using host::codec::ByteWriter;

// The table's file image: eight assignments of 8 bytes, then three counts.
std::vector<uint8_t> Encode(const KeyConfig& t) {
    ByteWriter w;
    for (const KeyAssign& k : t.key) {
        w.I32(k.nDevice);
        w.U16(k.wCode);
        w.U16(k.wReserved);
    }
    w.I32(t.nKeys);
    w.I32(t.nJoysticks);
    w.I32(t.bUseKeyConfig);
    return std::move(w.Data());
}

void Decode(const std::vector<uint8_t>& b, KeyConfig& t) {
    ByteReader r(b);
    for (KeyAssign& k : t.key) {
        k.nDevice = r.I32();
        k.wCode = r.U16();
        k.wReserved = r.U16();
    }
    t.nKeys = r.I32();
    t.nJoysticks = r.I32();
    t.bUseKeyConfig = r.I32();
}

} // namespace

int LoadCustomKey(const char* path, KeyConfig* table) {
    FILE* f = host::fs::OpenRegularFileForRead(path ? path : "");
    if (!f) return 0;
    // A short file overwrites only its own bytes of the image.
    std::vector<uint8_t> image = Encode(*table);
    size_t n = std::fread(image.data(), 1, image.size(), f);
    std::fclose(f);
    (void)n;
    Decode(image, *table);
    return 1;
}

void SetDefaultKey(KeyConfig* table) {
    static const uint16_t codes[8] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 'Z', 'X', 'C', 'V'};
    for (int i = 0; i < 8; ++i) {
        table->key[i].nDevice = KEYDEV_KEYBOARD;
        table->key[i].wCode = codes[i];
    }
    table->nKeys = 8;
    table->nJoysticks = 1;
    table->bUseKeyConfig = 0;
}
