// Message boxes: the graphics layer's box in full-screen DirectX, else the
// host's. Boxes are always shown on the main thread.
#include <cstdarg>
#include <string>

#include "host/core/dialogs.h"
#include "host/core/host.h"
#include "host/text/cp932.h"
#include "platform/log/log.h"

namespace {

DDMesBoxHook g_ddMesBox = nullptr;

} // namespace

void SetDDMesBoxHook(DDMesBoxHook hook) { g_ddMesBox = hook; }

int MesBox(const char* text, const char* caption, uint32_t type) {
    int result = 0;
    std::string t = text ? text : "", c = caption ? caption : "";
    // The lambda uses t, c and result by reference, so it must have run to its end before MesBox
    // returns.
    host::RunOnMainThread([&] {
        // A hook that answers true has shown the box and supplied the result, so the host's box is
        // skipped.
        if (g_ddMesBox && g_ddMesBox(t.c_str(), c.c_str(), type, &result)) return;
        result = host::Dialogs().MessageBox(t, c, type);
    });
    return result;
}

int ErrBox(const char* text) {
    // Converted once, on the first call, and kept for later boxes.
    static const std::string caption = host::text::Utf8ToCp932("エラー");
    return MesBox(text, caption.c_str(), MB_OK);
}

int ErrBoxF(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    // Text past 1023 bytes is cut; a failed format shows an empty box.
    if (std::vsnprintf(buf, sizeof buf, format, ap) < 0) buf[0] = 0;
    va_end(ap);
    return ErrBox(buf);
}

int DebugBoxF(const char* format, ...) {
    // With the debug log off no box appears and the answer is 0.
    if (!IsDebugLogOn()) return 0;
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    if (std::vsnprintf(buf, sizeof buf, format, ap) < 0) buf[0] = 0;
    va_end(ap);
    return ErrBox(buf);
}

void MemoryErrBox() {
    static const std::string text = host::text::Utf8ToCp932("メモリが不足しています！");
    // The box comes before the close request, so the message is shown before the window is asked
    // to close.
    ErrBox(text.c_str());
    host::PostMessage(WM_CLOSE);
}

