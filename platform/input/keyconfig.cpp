// The key table and its file, "user_data\CustomKey.dat" (read, never written).
#include <cstring>

#include "host/fs/path.h"
#include "platform/input/input.h"

namespace {

void Put32(unsigned char* p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}
void Put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
int32_t Get32(const unsigned char* p) {
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void Encode(const KeyConfig& t, unsigned char* b) {
    for (int i = 0; i < 8; ++i) {
        Put32(b + i * 8, t.key[i].nDevice);
        Put16(b + i * 8 + 4, t.key[i].wCode);
        Put16(b + i * 8 + 6, t.key[i].wReserved);
    }
    Put32(b + 64, t.nKeys);
    Put32(b + 68, t.nJoysticks);
    Put32(b + 72, t.bUseKeyConfig);
}

void Decode(const unsigned char* b, KeyConfig& t) {
    for (int i = 0; i < 8; ++i) {
        t.key[i].nDevice = Get32(b + i * 8);
        t.key[i].wCode = Get16(b + i * 8 + 4);
        t.key[i].wReserved = Get16(b + i * 8 + 6);
    }
    t.nKeys = Get32(b + 64);
    t.nJoysticks = Get32(b + 68);
    t.bUseKeyConfig = Get32(b + 72);
}

} // namespace

int LoadCustomKey(const char* path, KeyConfig* table) {
    FILE* f = host::fs::OpenRegularFileForRead(path ? path : "");
    if (!f) return 0;
    // A short file overwrites only its own bytes of the image.
    unsigned char image[KEYCONFIG_FILE_SIZE];
    Encode(*table, image);
    size_t n = std::fread(image, 1, sizeof image, f);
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
