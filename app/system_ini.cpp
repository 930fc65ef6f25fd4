#include "app/system_ini.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/codec/bytes.h"
#include "host/fs/path.h"

SystemIni g_SystemIni;
BootData g_Boot = {1, 0};

namespace {

constexpr size_t kMaxToken = 2047;
constexpr const char* kBootPath = "user_data\\Boot.dat";

// Decimal like atoi, but held to the int32 range.
int32_t ToInt(const std::string& s) {
    errno = 0;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Reads one value: everything up to and including the next '=' is the key
// (ignored), then blanks are skipped and the value runs to a blank, '/', a
// line feed, a NUL or the end of the file.
bool ReadOneValue(FILE* fp, int32_t& out) {
    size_t keyLen = 0;
    for (;;) {
        int c = std::fgetc(fp);
        if (c == EOF) return false;
        if (c == '=') break;
        if (++keyLen > kMaxToken) return false;
    }
    int c = std::fgetc(fp);
    while (c == ' ' || c == '\t') c = std::fgetc(fp);
    std::string value;
    while (c != EOF && c != ' ' && c != '\t' && c != '/' && c != '\n' && c != '\0') {
        value.push_back(static_cast<char>(c));
        if (value.size() > kMaxToken) return false;
        c = std::fgetc(fp);
    }
    out = ToInt(value);
    return true;
}

} // namespace

void SetDefaultSystemIni(int32_t* values) {
    static constexpr int32_t kDefaults[INI_COUNT] = {0, 0, 0, 2, 0, 1, 0};
    for (int i = 0; i < INI_COUNT; ++i) values[i] = kDefaults[i];
}

int ReadSystemIni(const char* path, int32_t* values) {
    FILE* fp = host::fs::OpenRegularFileForRead(path);
    if (!fp) return 0;
    int32_t read[INI_COUNT] = {};
    bool ok = true;
    for (int i = 0; i < INI_COUNT && ok; ++i) ok = ReadOneValue(fp, read[i]);
    std::fclose(fp);
    if (!ok) return 0;
    for (int i = 0; i < INI_COUNT; ++i) values[i] = read[i];
    return 1;
}

int Boot_Load() {
    FILE* fp = host::fs::OpenRegularFileForRead(kBootPath);
    if (!fp) return 0;
    // Little-endian int32 fields; a short file fills only what it holds.
    uint8_t b[8];
    size_t n = std::fread(b, 1, sizeof b, fp);
    std::fclose(fp);
    host::codec::ByteReader r(b, n);
    int32_t v = r.I32();
    if (r.Ok()) g_Boot.nMode = v;
    v = r.I32();
    if (r.Ok()) g_Boot.bNoDialog = v;
    return 1;
}

int Boot_Save() {
    host::codec::ByteWriter w;
    w.I32(g_Boot.nMode);
    w.I32(g_Boot.bNoDialog);
    return host::fs::WriteFileAtomic(kBootPath, w.Data().data(), w.Data().size()) ? 1 : 0;
}
