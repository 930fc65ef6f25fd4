// The debug log. Each line opens the file, appends and closes it, so a line
// written before a crash is on disk.
#include "platform/log/log.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "host/core/host.h"
#include "host/fs/path.h"

namespace {

int g_bDebugLog = 0;
char g_szDebugLogPath[260] = "";
// Chooses the open mode: the first write empties the file with "wb", later writes keep its text
// and seek to the end.
bool g_bFirstWriteDone = false;

// Formats in two passes, the first only to measure. That pass uses up its argument list, so it
// works on a copy and leaves ap for the second. For "abc" n is 3, the buffer takes 4 bytes for the
// terminator, and the resize drops it again. A failed or empty format gives an empty string.
std::string VFormat(const char* format, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), format, ap);
    s.resize(static_cast<size_t>(n));
    return s;
}

// dst must hold 260 bytes: a longer path is cut to 259 and the terminator follows. Null is stored
// as an empty path.
void CopyPath(char* dst, const char* src) {
    if (!src) src = "";
    size_t n = strnlen(src, 259);
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

} // namespace

void SetDebugLog(int bOn, const char* path) {
    g_bDebugLog = bOn;
    CopyPath(g_szDebugLogPath, path);
}

int IsDebugLogOn() { return g_bDebugLog; }

int DebugLog(const char* text) {
    if (!g_bDebugLog) return 0;
    FILE* f = nullptr;
    if (!g_bFirstWriteDone) {
        g_bFirstWriteDone = true;
        f = host::fs::OpenFile(g_szDebugLogPath, "wb");
    } else {
        f = host::fs::OpenFile(g_szDebugLogPath, "r+b");
        if (f) std::fseek(f, 0, SEEK_END);
    }
    if (!f) return 0;
    std::fputs(text ? text : "", f);
    std::fputs("\n", f);
    std::fclose(f);
    return 1;
}

int DebugLogS(const char* text) { return DebugLog(text); }

int DebugLogF(const char* format, ...) {
    // Checked here as well as in DebugLog, so no text is formatted while the log is off.
    if (!g_bDebugLog) return 0;
    va_list ap;
    va_start(ap, format);
    std::string s = VFormat(format, ap);
    va_end(ap);
    return DebugLog(s.c_str());
}

void DebugLogFatal(HWND, const char* format, ...) {
    if (g_bDebugLog) {
        va_list ap;
        va_start(ap, format);
        std::string s = VFormat(format, ap);
        va_end(ap);
        DebugLog(s.c_str());
    }
    host::PostMessage(WM_CLOSE);
}
