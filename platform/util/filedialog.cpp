/*
 * Fills a request from the caller's C strings, shows the host's open or save dialog on the main
 * thread and copies the chosen path into the caller's buffer. Both entry points share RunDialog,
 * which calls the palette hooks around the dialog and answers 1 for a chosen file, 0 otherwise.
 */
#include "platform/util/filedialog.h"

#include <cstring>
#include <string>

#include "host/core/dialogs.h"
#include "host/core/host.h"
#include "host/fs/path.h"
#include "platform/util/pathutil.h"

namespace {

FileDialogPaletteHook g_before = nullptr, g_after = nullptr;

std::string Str(const char* s) { return s ? std::string(s, strnlen(s, 4096)) : std::string(); }

// The filter runs up to its double NUL; the pieces keep one NUL between
// them, without the last piece's terminator.
std::string Filter(const char* f) {
    std::string out;
    if (!f || !f[0]) return out;
    for (size_t i = 0; i < 8192; ++i) {
        if (f[i] == 0 && f[i + 1] == 0) break;
        out += f[i];
    }
    return out;
}

int RunDialog(host::FileDialogRequest& req, char* buf) {
    if (g_before) g_before();
    std::string path;
    bool ok = false;
    // ok and path are written by reference and read just below, so this call must not return
    // before the dialog has closed.
    host::RunOnMainThread([&] { ok = host::Dialogs().FileDialog(req, path); });
    if (g_after) g_after();
    if (!ok) return 0;
    // The dialog gives a full path; make one of a path relative to here.
    if (path.empty() || path[0] != '\\') {
        std::string cwd;
        if (!host::fs::GetCurrentDir(cwd)) return 0;
        if (!cwd.empty() && cwd.back() != '\\') cwd += '\\';
        // With the current directory "\game", "a.dat" becomes "\game\a.dat".
        path = cwd + path;
    }
    // At most 259 bytes fit beside the terminator; a longer path counts as no choice and leaves
    // buf as it was.
    if (path.size() >= static_cast<size_t>(MAX_PATH)) return 0;
    std::memcpy(buf, path.c_str(), path.size() + 1);
    return 1;
}

} // namespace

int OpenFileDialog(HWND, char* buf, const char* initialDir, const char* title, const char* filter, const char* defExt) {
    std::memset(buf, 0, MAX_PATH);
    host::FileDialogRequest req;
    req.save = false;
    req.initialDir = Str(initialDir);
    req.title = Str(title);
    req.filter = Filter(filter);
    req.defExt = Str(defExt);
    return RunDialog(req, buf);
}

int SaveFileDialog(HWND, char* buf, const char* initialDir, const char* title, const char* filter, const char* defExt,
                   int bKeepName) {
    host::FileDialogRequest req;
    // The name is read from buf before the dialog runs; buf is not cleared in this case, so a
    // cancelled dialog leaves the name in place.
    if (bKeepName) req.initialName = std::string(buf, strnlen(buf, MAX_PATH - 1));
    else std::memset(buf, 0, MAX_PATH);
    req.save = true;
    req.initialDir = Str(initialDir);
    req.title = Str(title);
    req.filter = Filter(filter);
    req.defExt = Str(defExt);
    int r = RunDialog(req, buf);
    return r;
}

void SetFileDialogPaletteHooks(FileDialogPaletteHook before, FileDialogPaletteHook after) {
    g_before = before;
    g_after = after;
}
