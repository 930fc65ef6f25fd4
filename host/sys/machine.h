// What the start-up report says about the machine. Answers that change the
// game's behaviour are fixed here: OS version 6.0 or later, desktop depth 32,
// display-driver DDI version 9.
#pragma once

#include <cstdint>
#include <string>

namespace host::sys {

struct OsInfo {
    std::string name;        // "Linux"
    std::string release;     // kernel release, in place of a service-pack text
    uint32_t platformId = 2; // the NT family
    uint32_t major = 6;
    uint32_t minor = 0;
    uint32_t build = 0;
};
OsInfo QueryOs();

struct MemoryInfo {
    uint64_t totalPhys = 0;
    uint64_t availPhys = 0;
    uint64_t totalVirtual = 0; // RAM plus swap
    uint64_t availVirtual = 0;
    uint32_t memoryLoad = 0;   // percent in use
};
bool QueryMemory(MemoryInfo& out);
// Parses /proc/meminfo text (exposed for tests).
bool ParseMeminfo(const std::string& text, MemoryInfo& out);

// Bytes free for this user on the file system holding path ("" = current folder).
bool QueryDiskFree(const std::string& utf8Path, uint64_t& bytes);

struct CpuId {
    bool present = false;
    std::string vendor;   // 12 characters of leaf 0
    std::string brand;    // 48 bytes of the brand leaves, NULs dropped
    bool mmx = false, sse = false, sse2 = false, now3d = false, now3dExt = false;
};
CpuId QueryCpu();
// Time-stamp counter ticks per second of real time (0 when the counter
// cannot be read), measured over kTscMeasureMs.
constexpr int kTscMeasureMs = 50;
double MeasureTscHz();

inline int DesktopDepth() { return 32; }
inline const char* DdiVersionText() { return "9"; }

} // namespace host::sys
