/*
 * Runs the name and message dialogs and carries their text between the edit controls and the
 * global buffers. The caller fills g_lpNameDlgBuf, or g_szMessageDlg and g_bMessagePause, before
 * the call, and OnInitDialog loads the controls from them. OK and the Enter key share one path,
 * which writes the buffers and ends with 1. Cancel and close end with 0 and leave the buffers as
 * they were.
 */
#include "edit/edit_dialogs.h"

#include <cstring>
#include <string>

#include "host/core/host.h"
#include "host/core/winconst.h"
#include "host/text/cp932.h"
#include "host/ui/provider.h"
#include "host/ui/textedit.h"
#include "resources/dialogs.h"

char* g_lpNameDlgBuf = nullptr;
char g_szMessageDlg[2048] = {};
uint8_t g_bMessagePause = 0;

using host::ui::DialogWindow;
using namespace resources;

namespace {

// Copies at most maxBytes of text, ending on a character boundary, and the zero.
void CopyCut(char* dst, const std::string& text, size_t maxBytes) {
    // dst must have room for maxBytes + 1 bytes, since the zero comes after the cut text.
    size_t n = host::ui::Cp932FitPrefix(text, maxBytes);
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

} // namespace

void NameDlgOnCommand(DialogWindow& w, int id) {
    if (id == IDC_OK) {
        if (g_lpNameDlgBuf) CopyCut(g_lpNameDlgBuf, w.ItemText(IDC_EDIT_NAME), kNameDlgMaxBytes);
        w.End(1);
    } else if (id == IDC_CANCEL) {
        w.End(0);
    }
}

void NameDlgProc::OnInitDialog(DialogWindow& w) {
    w.SetLimit(IDC_EDIT_NAME, kNameDlgMaxBytes);
    // The read stops after 32 bytes, so an entry that fills its buffer without a zero does not run
    // into what follows it.
    w.SetItemText(IDC_EDIT_NAME, g_lpNameDlgBuf ? std::string(g_lpNameDlgBuf, strnlen(g_lpNameDlgBuf, 32)) : "");
}

void NameDlgProc::OnCommand(DialogWindow& w, int id, int code) {
    if (code == host::ui::kClicked) NameDlgOnCommand(w, id);
}

bool NameDlgProc::OnKeyDown(DialogWindow& w, int vk) {
    if (vk == VK_RETURN) {
        NameDlgOnCommand(w, IDC_OK);
        return true;
    }
    if (vk == VK_ESCAPE) {
        host::PostMessage(WM_CLOSE);
        return true;
    }
    return false;
}

void NameDlgProc::OnClose(DialogWindow& w) { w.End(0); }

void MessageDlgOnCommand(DialogWindow& w, int id) {
    if (id == IDC_OK) {
        g_bMessagePause = w.IsChecked(IDC_PAUSE) ? 1 : 0;
        CopyCut(g_szMessageDlg, w.ItemText(IDC_EDIT_MESSAGE), kMessageDlgMaxBytes);
        // Runs after the copy because it works in place on zero-terminated text; it can only
        // shorten it.
        CutMessageLines(g_szMessageDlg);
        w.End(1);
    } else if (id == IDC_CANCEL) {
        w.End(0);
    }
}

void MessageDlgProc::OnInitDialog(DialogWindow& w) {
    w.SetLimit(IDC_EDIT_MESSAGE, kMessageDlgMaxBytes);
    w.SetItemText(IDC_EDIT_MESSAGE, std::string(g_szMessageDlg, strnlen(g_szMessageDlg, sizeof g_szMessageDlg)));
    w.SetCheck(IDC_PAUSE, g_bMessagePause != 0);
}

void MessageDlgProc::OnCommand(DialogWindow& w, int id, int code) {
    if (code == host::ui::kClicked) MessageDlgOnCommand(w, id);
}

bool MessageDlgProc::OnKeyDown(DialogWindow& w, int vk) {
    if (vk == VK_RETURN) {
        MessageDlgOnCommand(w, IDC_OK);
        return true;
    }
    if (vk == VK_ESCAPE) {
        host::PostMessage(WM_CLOSE);
        return true;
    }
    return false;
}

void MessageDlgProc::OnClose(DialogWindow& w) { w.End(0); }

int NameDialog() {
    NameDlgProc proc;
    return host::ui::DialogBoxParam(IDD_NAME, proc) == 1 ? 1 : 0;
}

int MessageDialog() {
    MessageDlgProc proc;
    return host::ui::DialogBoxParam(IDD_MESSAGE, proc) == 1 ? 1 : 0;
}

void CutMessageLines(char* text) {
    if (!text) return;
    size_t len = std::strlen(text);
    // out never passes in, so the kept bytes can be written over the same buffer.
    size_t in = 0, out = 0, count = 0;
    while (in < len) {
        if (text[in] == '\r') {
            // The break and the byte after it (its LF) stay; a new line starts.
            text[out++] = text[in++];
            if (in < len) text[out++] = text[in++];
            count = 0;
            continue;
        }
        // A lead byte that ends the text or stands before a CR counts as one byte, so the CR is
        // still seen as a line break.
        size_t n = host::text::IsCp932Lead(static_cast<unsigned char>(text[in])) && in + 1 < len && text[in + 1] != '\r' ? 2 : 1;
        // With 79 bytes kept, a double-byte character would make 81, so it goes whole, along with
        // the rest of its line.
        if (count + n > static_cast<size_t>(kMessageLineMaxBytes)) {
            // Drop the rest of the line, up to its CR or the end of the text.
            while (in < len && text[in] != '\r') ++in;
            continue;
        }
        for (size_t k = 0; k < n; ++k) text[out++] = text[in++];
        count += n;
    }
    text[out] = '\0';
}
