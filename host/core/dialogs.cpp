// The default dialog provider: the headless host answers from its script;
// the real host shows the window system's message box and answers the other
// dialogs with their defaults until the in-window toolkit installs the full
// provider. The provider installed belongs to the installed host.
#include "host/core/dialogs.h"

#include "host/core/headless.h"
#include "host/core/host.h"
#include "host/core/session.h"
#include "host/text/cp932.h"

namespace host {
namespace {


// Keeps no state of its own: scripted answers are queued in the headless host, which each call
// looks up afresh.
class DefaultDialogs : public DialogProvider {
public:
    int MessageBox(const std::string& text, const std::string& caption, uint32_t type) override {
        if (auto* h = headless::Current()) {
            int r = 0;
            // The box is recorded with its final answer whether that came from the script or from
            // the fallback.
            if (!h->TakeMessageBoxAnswer(r)) r = FirstButton(type);
            h->RecordMessageBox({text, caption, type, r});
            return r;
        }
        int r = FirstButton(type);
        // Only the system's box gets UTF-8; the headless record keeps the CP932 bytes.
        std::string t = text::Cp932ToUtf8(text), c = text::Cp932ToUtf8(caption);
        RunOnMainThread([&] { r = Get().ShowSystemMessageBox(t, c, type); });
        return r;
    }

    bool FileDialog(const FileDialogRequest& req, std::string& pathCp932) override {
        if (auto* h = headless::Current()) {
            headless::FileAnswer a;
            // A missing answer and a scripted cancel look the same to the caller, and pathCp932
            // stays untouched in both.
            if (!h->TakeFileAnswer(a) || !a.ok) return false;
            std::string p = text::Utf8ToCp932(a.path);
            // Going byte by byte is fine in CP932: a trail byte is 0x40 or higher, so it can't be
            // mistaken for '/' (0x2F).
            for (char& ch : p)
                if (ch == '/') ch = '\\';
            // Counted in CP932 bytes after the conversion: 259 pass, 260 count as a cancel.
            if (p.size() > 259) return false;
            pathCp932 = p;
            return true;
        }
        return false;
    }

    LaunchDialogResult LaunchDialog(int initialMode, bool initialDontShow) override {
        LaunchDialogResult r;
        if (auto* h = headless::Current())
            if (h->TakeLaunchAnswer(r)) return r;
        // Reached only without a scripted answer; a scripted abort has already returned with ok
        // false.
        r.ok = true;
        r.mode = initialMode;
        r.dontShowAgain = initialDontShow;
        return r;
    }

    TextDialogResult TextDialog(const TextDialogRequest& req) override {
        TextDialogResult r;
        if (auto* h = headless::Current())
            if (h->TakeTextAnswer(req, r)) {
                // A maxBytes of 0 means no limit.
                if (r.ok && req.maxBytes > 0 && static_cast<int>(r.text.size()) > req.maxBytes) {
                    // Cut at the limit without splitting a double-byte character.
                    size_t keep = 0;
                    // With maxBytes 3 and two double-byte characters, keep goes from 0 to 2, then
                    // 2 + 2 exceeds 3 and the loop stops: one whole character stays.
                    while (keep < r.text.size()) {
                        size_t step = text::IsCp932Lead(static_cast<unsigned char>(r.text[keep])) ? 2 : 1;
                        if (keep + step > static_cast<size_t>(req.maxBytes)) break;
                        keep += step;
                    }
                    r.text.resize(keep);
                }
                return r;
            }
        r.ok = false;
        r.text = req.text;
        r.checkBox = req.checkBox;
        return r;
    }
};

} // namespace

DialogProvider& Dialogs() {
    detail::Session& s = detail::CurrentSession("Dialogs");
    std::lock_guard<std::mutex> lock(s.dialogsMutex);
    // Created on first use. The reference outlives the lock, so callers must not hold it across
    // InstallDialogs, which destroys the provider it replaces.
    if (!s.dialogs) s.dialogs = std::make_unique<DefaultDialogs>();
    return *s.dialogs;
}

void InstallDialogs(std::unique_ptr<DialogProvider> p) {
    detail::Session& s = detail::CurrentSession("InstallDialogs");
    std::lock_guard<std::mutex> lock(s.dialogsMutex);
    s.dialogs = std::move(p);
}

std::unique_ptr<DialogProvider> MakeDefaultDialogs() { return std::make_unique<DefaultDialogs>(); }

int FirstButton(uint32_t type) {
    // The low four bits select the button set; icon flags sit above them. MB_YESNO with
    // MB_ICONQUESTION is 0x24, which masks to 4 and gives IDYES.
    switch (type & 0x0F) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

} // namespace host
