/*
 * Answers the program's requests for dialogs and decides for each how it gets its answer.
 * UiDialogProvider moves the request to the main thread; on a headless host it then records the
 * request and looks for a scripted answer, next for scripted input that can drive the real dialog,
 * and last falls back to a fixed answer. On a real host without a window it uses a substitute that
 * needs none, or gives up. DialogBoxParam makes similar choices for a resource dialog run by the
 * caller's own procedure. The record of requests is shared state and is touched only under its
 * mutex.
 */
#include "host/ui/provider.h"

#include <mutex>

#include "host/core/headless.h"
#include "host/core/winconst.h"
#include "host/text/cp932.h"
#include "host/ui/filedialog.h"
#include "host/ui/messagebox.h"
#include "resources/dialogs.h"

namespace host::ui {

namespace {

// The record of asked dialogs belongs to the installed host.
struct AskedRecord : host::HostState {
    // Guards asked; adding, copying and clearing all take it.
    std::mutex mutex;
    std::vector<AskedDialog> asked;
};

// Keeps a record on a headless host only; on any other host the request is dropped here.
void Ask(AskedDialog a) {
    if (!host::headless::Current()) return;
    AskedRecord& r = host::State<AskedRecord>();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.asked.push_back(std::move(a));
}

// Dialogs are shown by the main thread; another thread waits for the answer.
template <class F>
auto OnMain(F f) -> decltype(f()) {
    // Already on the main thread, f runs directly and nothing is queued.
    if (host::IsMainThread()) return f();
    // f's result is written into r through the reference, so the result type needs a default
    // constructor and r must stay alive until RunOnMainThread returns.
    decltype(f()) r{};
    host::RunOnMainThread([&] { r = f(); });
    return r;
}

// Finds the first edit field of either kind. multi is written only when one is found, so callers
// set it beforehand; 0 means the dialog has no field.
int EditIdOf(const DialogDef& d, bool& multi) {
    for (const auto& c : d.controls)
        if (c.kind == ControlKind::Edit || c.kind == ControlKind::EditMulti) {
            multi = c.kind == ControlKind::EditMulti;
            return c.id;
        }
    return 0;
}

int KindId(const DialogDef& d, ControlKind k) {
    for (const auto& c : d.controls)
        if (c.kind == k) return c.id;
    return 0;
}

// Gives 0 when no button is marked as default, which callers can tell from a real id.
int DefaultButtonId(const DialogDef& d) {
    for (const auto& c : d.controls)
        if (c.kind == ControlKind::Button && c.defButton) return c.id;
    return 0;
}

// Behind DialogProvider::TextDialog: the resource's field and check box,
// the request's limit.
class TextDlgProc : public DialogProcedure {
public:
    explicit TextDlgProc(const TextDialogRequest& req) : req_(req) {}
    void OnInitDialog(DialogWindow& w) override {
        bool multi = false;
        edit_ = EditIdOf(w.Def(), multi);
        check_ = KindId(w.Def(), ControlKind::CheckBox);
        ok_ = DefaultButtonId(w.Def());
        // A limit of zero or less in the request leaves the field's own limit in force.
        if (req_.maxBytes > 0) w.SetLimit(edit_, static_cast<size_t>(req_.maxBytes));
        w.SetItemText(edit_, req_.text);
        if (check_) w.SetCheck(check_, req_.checkBox);
        // The result starts out as the request's values, so cancelling hands back the original
        // text and check state, not what was typed.
        result_.text = req_.text;
        result_.checkBox = req_.checkBox;
    }
    void OnCommand(DialogWindow& w, int id, int code) override {
        // Only clicks count. Clicks on other controls, such as the check box, match neither branch
        // below and leave the dialog open.
        if (code != kClicked) return;
        if (id == ok_) {
            result_.ok = true;
            result_.text = w.ItemText(edit_);
            if (check_) result_.checkBox = w.IsChecked(check_);
            w.End(1);
        } else if (id == w.Def().cancelId) {
            w.End(0);
        }
    }
    TextDialogResult Result() const { return result_; }

private:
    TextDialogRequest req_;
    TextDialogResult result_;
    int edit_ = 0, check_ = 0, ok_ = 0;
};

} // namespace

// True only on the real backend, so a headless run without a window can still go through the
// dialogs.
bool NoWindow() { return host::Get().Kind() == Backend::Real && !host::Get().HasWindow(); }

std::vector<AskedDialog> AskedDialogs() {
    AskedRecord& r = host::State<AskedRecord>();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A copy made under the lock, so the caller can read it while further dialogs are recorded.
    return r.asked;
}

void ClearAskedDialogs() {
    AskedRecord& r = host::State<AskedRecord>();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.asked.clear();
}

// --- the launch dialog -----------------------------------------------------------

void LaunchDlgProc::OnInitDialog(DialogWindow& w) {
    using namespace resources;
    w.SetCaption("");
    // The pointer goes to the dialog's top-left corner plus (181.9, 198.9)
    // picture pixels, truncated toward zero to whole pixels: (181, 198). The
    // frame is taken after the caption is set, since a caption bar moves it.
    Rect f = w.Frame();
    // Skipped when no host is installed, since there is no pointer to move then.
    if (host::Installed()) host::Get().WarpMouse(f.x + 181, f.y + 198);
    // Any mode other than 1 selects the IDC_LAUNCH_DDRAW button, the same rule OnDefault applies
    // to its result.
    int radio = mode_ == 1 ? IDC_LAUNCH_D3D : IDC_LAUNCH_DDRAW;
    w.CheckRadio(radio);
    w.SetCheck(IDC_LAUNCH_NODIALOG, dontShow_);
    w.SetFocus(radio);
    // Clears what an earlier run with this procedure left behind.
    result_ = {};
}

// Accepts the starting values held by the procedure; the state of the controls is not read.
void LaunchDlgProc::OnDefault(DialogWindow& w) {
    result_.ok = true;
    result_.mode = mode_ == 1 ? 1 : 0;
    result_.dontShowAgain = dontShow_;
    w.End(1);
}

void LaunchDlgProc::OnCommand(DialogWindow& w, int id, int code) {
    using namespace resources;
    if (code != kClicked) return;
    if (id == IDC_LAUNCH_START) {
        result_.ok = true;
        // Only one radio button is asked; whenever it is not checked the mode is 0.
        result_.mode = w.IsChecked(IDC_LAUNCH_D3D) ? 1 : 0;
        result_.dontShowAgain = w.IsChecked(IDC_LAUNCH_NODIALOG);
        w.End(1);
    } else if (id == IDC_LAUNCH_ABORT) {
        result_.ok = false;
        w.End(0);
    }
}

LaunchDialogResult RunLaunchDialog(int initialMode, bool initialDontShow, EventSource* src) {
    LaunchDlgProc proc(initialMode, initialDontShow);
    // The procedure keeps the answer, so RunDialog's return value is not needed and the result is
    // read after the window is gone.
    RunDialog(resources::ToDialogDef(*resources::FindDialog(resources::IDD_LAUNCH)), proc, src);
    return proc.Result();
}

TextDialogResult RunTextDialog(const TextDialogRequest& req, EventSource* src) {
    const resources::DlgTemplate* t = resources::FindDialog(req.resourceId);
    // Only the two text dialogs are accepted. An unknown id, or a known one such as IDD_LAUNCH, is
    // replaced by the template that fits multiLine.
    if (!t || (req.resourceId != resources::IDD_NAME && req.resourceId != resources::IDD_MESSAGE))
        t = resources::FindDialog(req.multiLine ? resources::IDD_MESSAGE : resources::IDD_NAME);
    TextDlgProc proc(req);
    RunDialog(resources::ToDialogDef(*t), proc, src);
    return proc.Result();
}

// --- resource dialogs with the caller's procedure ------------------------------------

int DialogBoxParam(int resourceId, DialogProcedure& proc, EventSource* src) {
    if (!host::IsMainThread()) {
        int r = -1;
        // Calls itself again on the main thread, where the check above lets it through. proc and
        // src are captured by reference, so they must last until the call returns.
        host::RunOnMainThread([&] { r = DialogBoxParam(resourceId, proc, src); });
        return r;
    }
    const resources::DlgTemplate* t = resources::FindDialog(resourceId);
    if (!t) return -1;
    DialogDef def = resources::ToDialogDef(*t);
    DialogWindow w(def, proc);
    // Started before any answer is looked for: the procedure's OnInitDialog may fill the field,
    // and the text is read from it below.
    w.Start();
    if (!src && NoWindow()) {
        // OnDefault may set a result without ending the dialog, so End follows with whatever
        // result stands.
        proc.OnDefault(w);
        w.End(w.Result());
        return w.Result();
    }
    // With a source from the caller h stays null, so nothing is recorded and no scripted answer is
    // used up.
    auto* h = src ? nullptr : host::headless::Current();
    if (h) {
        bool multi = false;
        int edit = EditIdOf(def, multi);
        int check = KindId(def, ControlKind::CheckBox);
        int ok = DefaultButtonId(def);
        AskedDialog a;
        a.kind = AskedDialog::Kind::Text;
        a.resourceId = resourceId;
        if (edit) a.text = w.ItemText(edit);
        // Recorded before an answer is sought, so the request is on record however the dialog
        // ends.
        Ask(a);
        if (edit) {
            TextDialogRequest req;
            req.resourceId = resourceId;
            req.text = w.ItemText(edit);
            // Taken from the live field, as the procedure may have changed the limit while
            // starting.
            req.maxBytes = static_cast<int>(w.Find(edit)->edit->Limit());
            req.multiLine = multi;
            req.checkBox = check && w.IsChecked(check);
            TextDialogResult r;
            if (h->TakeTextAnswer(req, r)) {
                // The answer is typed into the field, then OK or cancel is pressed.
                if (r.ok) {
                    w.SetItemText(edit, r.text);
                    if (check) w.SetCheck(check, r.checkBox);
                    // Goes through the procedure's own OnCommand, so its checks and its handling
                    // of the text run as for a pressed button.
                    w.Command(ok);
                } else {
                    w.Command(def.cancelId);
                }
                // The procedure may refuse the answer and stay open. No one would press again, so
                // the dialog is ended with 0.
                if (!w.Ended()) w.End(0);
                return w.Result();
            }
        }
        // With neither an answer nor input to come, the default is taken at once and the loop is
        // not entered.
        if (!HeadlessInputPending()) {
            proc.OnDefault(w);
            w.End(w.Result());
            return w.Result();
        }
    }
    // The window has already been started; RunDialog would build a second one and initialise the
    // procedure again.
    return RunWindow(w, src);
}

// --- the provider ------------------------------------------------------------------

UiDialogProvider::UiDialogProvider() : windowless_(host::MakeDefaultDialogs()) {}

// The drawn boxes take UTF-8, while the records and the windowless provider get the caller's CP932
// bytes unchanged.
int UiDialogProvider::MessageBox(const std::string& text, const std::string& caption, uint32_t type) {
    return OnMain([&]() -> int {
        std::string t = host::text::Cp932ToUtf8(text), c = host::text::Cp932ToUtf8(caption);
        if (auto* h = host::headless::Current()) {
            AskedDialog a;
            a.kind = AskedDialog::Kind::MessageBox;
            a.title = caption;
            a.text = text;
            a.type = type;
            Ask(a);
            int r = 0;
            // A scripted answer comes first. Otherwise the box may run in its own window if the
            // script asks for that, then over the picture if input is pending; with none left,
            // FirstButton answers without a box.
            if (!h->TakeMessageBoxAnswer(r)) {
                // Without a window, as on the real host when asked to.
                bool own = h->GetScript().boxesInOwnWindow && !h->HasWindow() && ShowMessageBoxInOwnWindow(t, c, type, r);
                if (!own) r = HeadlessInputPending() ? ShowMessageBox(t, c, type) : FirstButton(type);
            }
            // Recorded only now because the entry includes the answer, unlike the request recorded
            // by Ask above.
            h->RecordMessageBox({text, caption, type, r});
            return r;
        }
        if (NoWindow()) {
            // Before the game window exists: a small window of the box's own,
            // else the window system's box (which may lack Japanese glyphs).
            int r = 0;
            if (ShowMessageBoxInOwnWindow(t, c, type, r)) return r;
            return windowless_->MessageBox(text, caption, type);
        }
        return ShowMessageBox(t, c, type);
    });
}

// False means no path was chosen; each return of false in this function itself leaves pathCp932 as
// it was.
bool UiDialogProvider::FileDialog(const FileDialogRequest& req, std::string& pathCp932) {
    return OnMain([&]() -> bool {
        if (auto* h = host::headless::Current()) {
            AskedDialog a;
            a.kind = req.save ? AskedDialog::Kind::SaveFile : AskedDialog::Kind::OpenFile;
            a.title = req.title;
            a.folder = req.initialDir;
            a.filter = req.filter;
            a.defExt = req.defExt;
            a.name = req.initialName;
            Ask(a);
            host::headless::FileAnswer ans;
            if (h->TakeFileAnswer(ans)) {
                if (!ans.ok) return false;
                std::string p;
                // A scripted path with characters CP932 cannot hold counts as no choice.
                if (!host::text::Utf8ToCp932(ans.path, p)) return false;
                for (size_t i = 0; i < p.size(); ++i) {
                    // Two-byte characters are stepped over whole, so only single-byte slashes are
                    // turned: "a/b.txt" becomes "a\b.txt".
                    if (host::text::IsCp932Lead(static_cast<unsigned char>(p[i]))) { ++i; continue; }
                    if (p[i] == '/') p[i] = '\\';
                }
                // Keeps the same bound as RunFileDialog: 259 bytes and a terminating zero fill the
                // 260 of MAX_PATH.
                if (p.size() > 259) return false;
                pathCp932 = p;
                return true;
            }
            // With nothing left to drive the dialog, it counts as cancelled.
            if (!HeadlessInputPending()) return false;
        }
        if (NoWindow()) return false;
        return RunFileDialog(req, pathCp932);
    });
}

LaunchDialogResult UiDialogProvider::LaunchDialog(int initialMode, bool initialDontShow) {
    return OnMain([&]() -> LaunchDialogResult {
        if (auto* h = host::headless::Current()) {
            AskedDialog a;
            a.kind = AskedDialog::Kind::Launch;
            a.resourceId = resources::IDD_LAUNCH;
            a.mode = initialMode;
            Ask(a);
            LaunchDialogResult r;
            if (h->TakeLaunchAnswer(r)) return r;
            // Gives the same answer as LaunchDlgProc::OnDefault: accepted, with the starting
            // values.
            if (!HeadlessInputPending()) {
                r.ok = true;
                r.mode = initialMode == 1 ? 1 : 0;
                r.dontShowAgain = initialDontShow;
                return r;
            }
        }
        // Never true on a headless host, so a script with pending input goes on to the real dialog
        // below.
        if (NoWindow()) return windowless_->LaunchDialog(initialMode, initialDontShow);
        return RunLaunchDialog(initialMode, initialDontShow);
    });
}

TextDialogResult UiDialogProvider::TextDialog(const TextDialogRequest& req) {
    return OnMain([&]() -> TextDialogResult {
        if (auto* h = host::headless::Current()) {
            AskedDialog a;
            a.kind = AskedDialog::Kind::Text;
            a.resourceId = req.resourceId;
            a.text = req.text;
            Ask(a);
            TextDialogResult r;
            if (h->TakeTextAnswer(req, r)) {
                // A scripted answer never passes through the edit field, so the request's byte
                // limit is applied here.
                if (r.ok && req.maxBytes > 0) r.text.resize(Cp932FitPrefix(r.text, static_cast<size_t>(req.maxBytes)));
                return r;
            }
            // Unlike the launch dialog, a text dialog without input ends as cancelled and returns
            // the request's values.
            if (!HeadlessInputPending()) {
                r.ok = false;
                r.text = req.text;
                r.checkBox = req.checkBox;
                return r;
            }
        }
        if (NoWindow()) return windowless_->TextDialog(req);
        return RunTextDialog(req);
    });
}

// Ownership goes over with the unique_ptr; no pointer to the provider is kept here.
void InstallUiDialogs() { host::InstallDialogs(std::make_unique<UiDialogProvider>()); }

} // namespace host::ui
