/*
 * Asks the kernel, /proc and the processor for facts about the machine, keeping no state between
 * calls. QueryMemory reads the text and leaves the arithmetic to ParseMeminfo. A failure shows as
 * false with the output untouched, as default fields, or as a zero rate. The processor queries
 * have a body only on x86; elsewhere they return an absent CPU and 0.
 */
#include "host/sys/machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define HOST_HAVE_CPUID 1
#endif

namespace host::sys {

OsInfo QueryOs() {
    OsInfo info;
    struct utsname u;
    if (::uname(&u) == 0) {
        info.name = u.sysname;
        info.release = u.release;
        unsigned a = 0, b = 0, c = 0;
        // Only the third number is kept: "5.15.167-x" gives build 167, while "6.8" leaves it 0.
        // The major and minor fields keep their defaults.
        if (std::sscanf(u.release, "%u.%u.%u", &a, &b, &c) >= 1) info.build = c;
    }
    return info;
}

bool ParseMeminfo(const std::string& text, MemoryInfo& out) {
    std::istringstream in(text);
    std::string key;
    uint64_t total = 0, avail = 0, freeMem = 0, swapTotal = 0, swapFree = 0;
    bool haveTotal = false, haveAvail = false;
    std::string line;
    while (std::getline(in, line)) {
        char name[64];
        unsigned long long kb = 0;
        // Lines without a name, a colon and a number are skipped; the width 63 leaves room for the
        // NUL.
        if (std::sscanf(line.c_str(), "%63[^:]: %llu", name, &kb) != 2) continue;
        uint64_t bytes = static_cast<uint64_t>(kb) * 1024;
        if (!std::strcmp(name, "MemTotal")) { total = bytes; haveTotal = true; }
        else if (!std::strcmp(name, "MemAvailable")) { avail = bytes; haveAvail = true; }
        else if (!std::strcmp(name, "MemFree")) freeMem = bytes;
        else if (!std::strcmp(name, "SwapTotal")) swapTotal = bytes;
        else if (!std::strcmp(name, "SwapFree")) swapFree = bytes;
    }
    if (!haveTotal) return false;
    // Without a MemAvailable line, MemFree stands in.
    if (!haveAvail) avail = freeMem;
    out.totalPhys = total;
    out.availPhys = avail;
    out.totalVirtual = total + swapTotal;
    out.availVirtual = avail + swapFree;
    // The min keeps the unsigned subtraction from wrapping if avail exceeds total. With 8000 total
    // and 2000 available, the load is 6000 * 100 / 8000 = 75.
    out.memoryLoad = total ? static_cast<uint32_t>((total - std::min(avail, total)) * 100 / total) : 0;
    return true;
}

bool QueryMemory(MemoryInfo& out) {
    std::ifstream f("/proc/meminfo");
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    return ParseMeminfo(ss.str(), out);
}

bool QueryDiskFree(const std::string& utf8Path, uint64_t& bytes) {
    struct statvfs st;
    if (::statvfs(utf8Path.empty() ? "." : utf8Path.c_str(), &st) != 0) return false;
    // f_bavail leaves out blocks reserved for root and counts in f_frsize units, so 1000 blocks of
    // 4096 give 4096000 bytes.
    bytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    return true;
}

CpuId QueryCpu() {
    CpuId id;
#ifdef HOST_HAVE_CPUID
    unsigned a, b, c, d;
    if (!__get_cpuid(0, &a, &b, &c, &d) || a < 1) return id;
    id.present = true;
    char vendor[13];
    // Leaf 0 spells the vendor across EBX, EDX, ECX, so d is copied before c.
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    vendor[12] = 0;
    id.vendor = vendor;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        id.mmx = (d >> 23) & 1;
        id.sse = (d >> 25) & 1;
        id.sse2 = (d >> 26) & 1;
    }
    // Extended leaves have their own maximum, which must be checked before each is read.
    unsigned maxExt = __get_cpuid_max(0x80000000u, nullptr);
    if (maxExt >= 0x80000001u && __get_cpuid(0x80000001u, &a, &b, &c, &d)) {
        id.now3d = (d >> 31) & 1;
        id.now3dExt = (d >> 30) & 1;
    }
    if (maxExt >= 0x80000004u) {
        // Three leaves of 16 bytes fill 0 to 47; the zeroed last byte ends the string.
        char brand[49] = {};
        for (unsigned i = 0; i < 3; ++i) {
            __get_cpuid(0x80000002u + i, &a, &b, &c, &d);
            std::memcpy(brand + i * 16, &a, 4);
            std::memcpy(brand + i * 16 + 4, &b, 4);
            std::memcpy(brand + i * 16 + 8, &c, 4);
            std::memcpy(brand + i * 16 + 12, &d, 4);
        }
        id.brand = brand; // stops at the first NUL
    }
#endif
    return id;
}

double MeasureTscHz() {
#ifdef HOST_HAVE_CPUID
    using clock = std::chrono::steady_clock;
    auto q0 = clock::now();
    auto q1 = clock::now();
    unsigned long long t0 = __rdtsc();
    // A short interval is enough: both counters are read to the nanosecond,
    // and the window must not wait for the report.
    std::this_thread::sleep_for(std::chrono::milliseconds(kTscMeasureMs));
    auto q2 = clock::now();
    unsigned long long t1 = __rdtsc();
    // Elapsed time less the cost of one clock read.
    double secs = std::chrono::duration<double>((q2 - q1) - (q1 - q0)).count();
    if (secs <= 0) return 0;
    // For example, 150000000 ticks over 0.05 s give 3e9.
    return static_cast<double>(t1 - t0) / secs;
#else
    return 0;
#endif
}

} // namespace host::sys
