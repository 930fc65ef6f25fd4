#include "stage/stage_sys.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "host/core/host.h"
#include "host/fs/path.h"
#include "host/text/cp932.h"

namespace stage {
namespace {

MessageSink g_MessageSink = nullptr;
CloseSink g_CloseSink = nullptr;

} // namespace

void DebugLine(const char*) {}

void ErrorBox(const std::string& text) {
    if (g_MessageSink) {
        g_MessageSink(text);
        return;
    }
    std::fprintf(stderr, "%s\n", host::text::Cp932ToUtf8(text).c_str());
}

void PostClose() {
    if (g_CloseSink) {
        g_CloseSink();
        return;
    }
    host::PostMessage(WM_CLOSE);
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, size_t maxBytes, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    FILE* f = host::fs::OpenRegularFileForRead(path);
    if (!f) return false;
    out.clear();
    unsigned char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out.size() + n > maxBytes) {
            if (tooLarge) *tooLarge = true;
            ok = false;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

bool WriteWholeFile(const char* path, const std::vector<uint8_t>& data) {
    return host::fs::WriteFileAtomic(path, data.data(), data.size());
}

bool FileExists(const char* path) { return host::fs::FileExists(path); }

uint64_t RemainMemory() {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
}

std::string Jp(const char* utf8) { return host::text::Utf8ToCp932(utf8); }

void SetMessageSink(MessageSink sink) { g_MessageSink = sink; }
void SetCloseSink(CloseSink sink) { g_CloseSink = sink; }

} // namespace stage
