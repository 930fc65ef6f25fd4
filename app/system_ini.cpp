#include "app/system_ini.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    unsigned char b[4];
    if (std::fread(b, 1, 4, fp) == 4)
        g_Boot.nMode = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
    if (std::fread(b, 1, 4, fp) == 4)
        g_Boot.bNoDialog = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
    std::fclose(fp);
    return 1;
}

int Boot_Save() {
    unsigned char b[8];
    const uint32_t v[2] = {static_cast<uint32_t>(g_Boot.nMode), static_cast<uint32_t>(g_Boot.bNoDialog)};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k) b[i * 4 + k] = static_cast<unsigned char>(v[i] >> (8 * k));
    return host::fs::WriteFileAtomic(kBootPath, b, sizeof b) ? 1 : 0;
}
