/*
 * Forwards the stage code's system calls to the platform layer. Error boxes and close requests go
 * to a replacement sink when one is set, and then skip the real one.
 */
#include "stage/stage_sys.h"

#include <cstdio>
#include <string>

#include "host/core/host.h"
#include "host/fs/path.h"
#include "host/text/cp932.h"
#include "platform/log/log.h"

namespace stage {
namespace {

MessageSink g_MessageSink = nullptr;
CloseSink g_CloseSink = nullptr;

} // namespace

void DebugLine(const char* text) { DebugLog(text); }

void ErrorBox(const std::string& text) {
    if (g_MessageSink) {
        g_MessageSink(text);
        return;
    }
    ErrBox(text.c_str());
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
    // Cleared only after the open succeeds, so a failed open leaves out as it was.
    out.clear();
    unsigned char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Tested before the append, so out never exceeds maxBytes. With a limit of 100000, 65536 +
        // 34464 bytes pass; one byte more fails and leaves the earlier chunks in out.
        if (out.size() + n > maxBytes) {
            if (tooLarge) *tooLarge = true;
            ok = false;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

bool WriteWholeFile(const char* path, const std::vector<uint8_t>& data) {
    return host::fs::WriteFileAtomic(path, data.data(), data.size());
}

bool FileExists(const char* path) { return host::fs::FileExists(path); }

uint64_t RemainMemory() { return GetRemainMemory(); }

std::string Jp(const char* utf8) { return host::text::Utf8ToCp932(utf8); }

void SetMessageSink(MessageSink sink) { g_MessageSink = sink; }
void SetCloseSink(CloseSink sink) { g_CloseSink = sink; }

} // namespace stage
