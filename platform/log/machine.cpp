// Machine queries for the report, answered by the host.
#include <cstring>
#include <string>

#include "host/core/host.h"
#include "host/fs/path.h"
#include "host/sys/machine.h"
#include "platform/log/log.h"

void FormatOSName(const OsVersionRecord& v, char* name, size_t size, int* pMajor, int* pMinor) {
    // These values stay only for a platformId other than 0, 1 or 2 without a host name; the base
    // name is then empty.
    int major = 5, minor = 1;
    const char* base = "";
    // The host's own name wins over platformId, and its version numbers pass through unchanged.
    if (v.hostName) {
        base = v.hostName;
        major = static_cast<int>(v.major);
        minor = static_cast<int>(v.minor);
    } else if (v.platformId == 0) {
        base = "Windows 3.1";
        major = 1;
        minor = 0;
    } else if (v.platformId == 1) {
        if (v.minor == 0) base = "Windows 95";
        else if (v.minor == 10) base = "Windows 98";
        else if (v.minor == 90) base = "Windows Me";
        // This family answers major 1, not v.major, so it ranks below the NT family in
        // IsOSVersionOrLater: minor 10 gives 1.10, which fails a test for 5.0.
        major = 1;
        minor = static_cast<int>(v.minor);
    } else if (v.platformId == 2) {
        if (v.major == 3) base = "Windows NT 3.51";
        else if (v.major == 4) base = "Windows NT 4.0";
        else if (v.major == 5 && v.minor == 0) base = "Windows 2000";
        else if (v.major == 5 && v.minor == 1) base = "Windows XP";
        else if (v.major == 5 && v.minor == 2) base = "Windows XP Professional x64 Edition ?";
        else if (v.major == 6 && v.minor == 0) base = "Windows Vista";
        else if (v.major == 6 && v.minor == 1) base = "Windows 7";
        major = static_cast<int>(v.major);
        minor = static_cast<int>(v.minor);
    }
    if (name && size)
        std::snprintf(name, size, "%s %s PID %d Build %d", base, v.servicePack ? v.servicePack : "",
                      static_cast<int>(v.platformId), static_cast<int>(v.build));
    if (pMajor) *pMajor = major;
    if (pMinor) *pMinor = minor;
}

void GetOSName(char* name, int* pMajor, int* pMinor) {
    host::sys::OsInfo os = host::sys::QueryOs();
    // The record only borrows the strings of os, so os must live until FormatOSName has returned.
    // An empty name becomes null, which selects the naming by platformId.
    OsVersionRecord v{os.platformId, os.major, os.minor, os.build, os.release.c_str(),
                      os.name.empty() ? nullptr : os.name.c_str()};
    // No size is passed in, so a caller's buffer must have the full 256 bytes. A null name gets
    // size 0 and only the version is answered.
    FormatOSName(v, name, name ? 256 : 0, pMajor, pMinor);
}

int IsOSVersionOrLater(int major, int minor) {
    int ma = 0, mi = 0;
    GetOSName(nullptr, &ma, &mi);
    // The minor number counts only when the majors are equal: 6.0 is later than 5.1 but not than
    // 6.1.
    return (ma > major || (ma == major && mi >= minor)) ? 1 : 0;
}

void GetMemoryStatus(MemoryStatus* status) {
    if (!status) return;
    // Cleared first, so after a failed query each figure but dwLength reads 0, and GetRemainMemory
    // answers 0.
    std::memset(status, 0, sizeof *status);
    status->dwLength = 32;
    host::sys::MemoryInfo m;
    if (!host::sys::QueryMemory(m)) return;
    status->dwMemoryLoad = m.memoryLoad;
    status->dwTotalPhys = m.totalPhys;
    status->dwAvailPhys = m.availPhys;
    // The page file fields repeat the virtual memory figures; the host query is read for no
    // separate ones.
    status->dwTotalPageFile = m.totalVirtual;
    status->dwAvailPageFile = m.availVirtual;
    status->dwTotalVirtual = m.totalVirtual;
    status->dwAvailVirtual = m.availVirtual;
}

uint64_t GetRemainMemory() {
    MemoryStatus ms;
    GetMemoryStatus(&ms);
    return ms.dwAvailPhys;
}

// Caps at the largest signed 32-bit value, so the result stays positive in an int: 3 GB free is
// answered as 2147483647.
uint32_t CapDiskFree(uint64_t bytes) { return bytes > 2147483647ull ? 2147483647u : static_cast<uint32_t>(bytes); }

uint32_t GetDiskFreeSpace(const char* path) {
    uint64_t bytes = 0;
    std::string p = path ? host::fs::ToHostPath(path) : std::string();
    if (!host::sys::QueryDiskFree(p, bytes)) {
        // A file that does not exist yet: ask for its folder.
        size_t slash = p.rfind('/');
        // The slash is kept: "save/a.dat" is asked again as "save/", and a bare file name as the
        // empty path. Only this one step up is tried, and an empty path that failed is not asked
        // twice.
        if (p.empty() || !host::sys::QueryDiskFree(slash == std::string::npos ? "" : p.substr(0, slash + 1), bytes))
            return 0;
    }
    return CapDiskFree(bytes);
}

double MeasureCPUClock() {
    // The measurement takes a short while of real time; a host on a virtual
    // clock (tests, scripted runs) skips it and reports 0.
    if (!host::Get().RealTime()) return 0;
    return host::sys::MeasureTscHz();
}

void GetCPUInfo(CPUInfo* info) {
    if (!info) return;
    std::memset(info, 0, sizeof *info);
    host::sys::CpuId id = host::sys::QueryCpu();
    if (id.present) {
        std::snprintf(info->szVendor, sizeof info->szVendor, "%s", id.vendor.c_str());
        std::snprintf(info->szBrand, sizeof info->szBrand, "%s", id.brand.c_str());
        info->bMMX = id.mmx;
        info->bSSE = id.sse;
        info->bSSE2 = id.sse2;
        info->b3DNow = id.now3d;
        info->b3DNowExt = id.now3dExt;
    }
    // Measured even when the processor query found nothing, so the clock can be known while the
    // names are empty.
    info->dClock = MeasureCPUClock();
}

// Reads the leading digits only, so "9.0c" gives 9. Null, text that does not start with a digit,
// and zero all answer 99999.
int ParseDDIVersion(const char* text) {
    if (!text) return 99999;
    char buf[101];
    std::snprintf(buf, sizeof buf, "%s", text); // at most 100 bytes
    int n = 0;
    const char* p = buf;
    if (*p < '0' || *p > '9') return 99999;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p - '0');
        // Stops before n can overflow: n is at most 99999 before a step, so it never passes
        // 999999.
        if (n > 99999) break;
        ++p;
    }
    return n == 0 ? 99999 : n;
}

int GetDDIVersion() { return ParseDDIVersion(host::sys::DdiVersionText()); }
