// "Report.txt": created afresh at start-up; every write appends and closes.
#include <cstdarg>
#include <cstring>
#include <string>

#include "host/fs/path.h"
#include "platform/log/log.h"

namespace {

// Empty until CreateReport succeeds; until then OpenReportForAppend gives null and the report
// writers answer 0.
char g_szReportPath[260] = "";

// Formats into a 1024-byte buffer; longer text is cut.
void Format1024(char (&buf)[1024], const char* format, va_list ap) {
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    if (n < 0) buf[0] = 0;
}

int ReportLine(const char* text) {
    FILE* f = OpenReportForAppend();
    if (!f) return 0;
    std::fputs(text, f);
    std::fputs("\n", f);
    std::fclose(f);
    return 1;
}

} // namespace

FILE* OpenReportForAppend() {
    if (!g_szReportPath[0]) return nullptr;
    // This mode keeps the text already written, and the seek places new text after it.
    FILE* f = host::fs::OpenFile(g_szReportPath, "r+b");
    if (f) std::fseek(f, 0, SEEK_END);
    return f;
}

int CreateReport(const char* path) {
    if (!path) return 0;
    size_t n = strnlen(path, 260);
    // A path that does not fit with its terminator is refused, not cut; 259 bytes is the longest
    // accepted.
    if (n >= 260) return 0;
    FILE* f = host::fs::OpenFile(path, "wb");
    if (!f) return 0;
    std::fclose(f);
    // Stored only after the file could be created, so a failed call leaves the earlier path in
    // use. The extra byte copies the terminator.
    std::memcpy(g_szReportPath, path, n + 1);
    return 1;
}

int ReportF(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    char buf[1024];
    Format1024(buf, format, ap);
    va_end(ap);
    return ReportLine(buf);
}

int ReportLogF(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    char buf[1024];
    Format1024(buf, format, ap);
    va_end(ap);
    if (!ReportLine(buf)) return 0;
    DebugLog(buf);
    return 1;
}

int ReportErrF(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    char buf[1024];
    Format1024(buf, format, ap);
    va_end(ap);
    // The report comes first: when it cannot be written, neither the debug line nor the box
    // follows.
    if (!ReportLine(buf)) return 0;
    DebugLog(buf);
    // The finished text goes on as plain text, not as a format, so a percent sign in it is not
    // read again.
    ErrBox(buf);
    return 1;
}

int WriteSystemReport() {
    FILE* f = OpenReportForAppend();
    if (!f) return 0;
    const double MB = 1048576.0;
    char name[256];
    GetOSName(name, nullptr, nullptr);
    std::fprintf(f, "OS : %s\n", name);
    CPUInfo cpu;
    GetCPUInfo(&cpu);
    // Hertz become whole megahertz, with the fraction dropped: 2405500000 prints as 2405. A
    // skipped measurement prints 0.
    std::fprintf(f, "CPU : %s %s %d\n", cpu.szVendor, cpu.szBrand, static_cast<int>(cpu.dClock * 0.000001));
    MemoryStatus ms;
    GetMemoryStatus(&ms);
    std::fprintf(f, "Mem Total : %.3fMB\n", ms.dwTotalPhys / MB);
    std::fprintf(f, "Mem Free : %3.fMB\n", ms.dwAvailPhys / MB);
    std::fprintf(f, "Vir Total : %.3fMB\n", ms.dwTotalVirtual / MB);
    std::fprintf(f, "Vir Free : %3.fMB\n", ms.dwAvailVirtual / MB);
    // GetDiskFreeSpace caps its answer, so this line shows at most 2048MB, however much is free.
    std::fprintf(f, "HD Free : %3.fMB\n", GetDiskFreeSpace(nullptr) / MB);
    std::fclose(f);
    return 1;
}
