// Key table file: any file fills the table's image from its first bytes
// (a short file leaves the rest as it was); whatever counts and devices
// the table holds, the multi-player reader stays inside its records and
// gives one direction per axis and buttons 1-4 only.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/core/headless.h"
#include "platform/input/input.h"

namespace {

const std::string& InputPath() {
    static const std::string path = "/tmp/fuzz_customkey_" + std::to_string(::getpid()) + ".dat";
    return path;
}

// A script-free headless host with a few keys held, stick 0 pushed left
// and down with two buttons, stick 2 centred, the others absent.
host::headless::HeadlessHost& Host() {
    static host::headless::HeadlessHost* h = [] {
        auto owned = host::headless::CreateHeadless(host::headless::Script{});
        host::headless::HeadlessHost* p = owned.get();
        host::Install(std::move(owned));
        for (int vk : {VK_LEFT, VK_UP, int('Z'), int('C'), 0xFF}) p->SetKey(vk, true);
        host::JoyInfo pushed;
        pushed.x = 0;
        pushed.y = 65535;
        pushed.buttons = 0x5;
        p->SetJoystick(0, true, pushed);
        p->SetJoystick(2, true);
        return p;
    }();
    return *h;
}

void Put32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The table as file bytes.
void Image(const KeyConfig& t, uint8_t* b) {
    for (int i = 0; i < 8; ++i) {
        Put32(b + i * 8, t.key[i].nDevice);
        Put16(b + i * 8 + 4, t.key[i].wCode);
        Put16(b + i * 8 + 6, t.key[i].wReserved);
    }
    Put32(b + 64, t.nKeys);
    Put32(b + 68, t.nJoysticks);
    Put32(b + 72, t.bUseKeyConfig);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Host();
    const std::string& path = InputPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    KeyConfig table;
    SetDefaultKey(&table);
    for (KeyAssign& k : table.key) k.wReserved = 0x1234;
    uint8_t expect[KEYCONFIG_FILE_SIZE];
    Image(table, expect);
    std::memcpy(expect, data, size < sizeof expect ? size : sizeof expect);
    if (!LoadCustomKey(path.c_str(), &table)) std::abort();
    ::unlink(path.c_str());
    uint8_t got[KEYCONFIG_FILE_SIZE];
    Image(table, got);
    if (std::memcmp(got, expect, sizeof got) != 0) std::abort();

    g_KeyConfig = table;
    g_KeyConfig.bUseKeyConfig = 1;
    for (int players : {1, 4}) {
        InputState in[4];
        std::memset(in, 0, sizeof in);
        for (InputState& s : in) s.wDir = s.wButton = 0xFFFF;
        if (!GetInputMulti(in, players)) std::abort();
        for (int i = 0; i < 4; ++i) {
            if (i >= players) {
                if (in[i].wDir != 0xFFFF || in[i].wButton != 0xFFFF) std::abort();
                continue;
            }
            const uint16_t d = in[i].wDir;
            if ((d & ~0xFu) || ((d & 3) == 3) || ((d & 12) == 12) || (in[i].wButton & ~0xFu)) std::abort();
            if (in[i].nDirCode < 1 || in[i].nDirCode > 9) std::abort();
        }
    }
    return 0;
}
