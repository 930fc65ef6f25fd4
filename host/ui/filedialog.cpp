/*
 * Runs the open and save file dialogs over the host's file system while the game deals in CP932
 * paths with backslashes. RunFileDialog builds the layout and the procedure from one request and
 * runs them modally. Show lists a folder, OnCommand turns list and button events into moves or
 * into Accept, and Accept either changes folder or filter, or passes a finished path to Finish.
 * Names are UTF-8 with forward slashes on the host side; the name field and the returned path are
 * CP932. folder_ and patterns_ are the state shared between these steps, and folder_ is set by
 * Show alone.
 */
#include "host/ui/filedialog.h"

#include <algorithm>
#include <system_error>

#include "host/core/winconst.h"
#include "host/text/cp932.h"
#include "host/ui/messagebox.h"

namespace host::ui {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxPath = 259;  // bytes, without the terminator

// Folds ASCII letters only. Bytes of multi-byte UTF-8 characters pass through unchanged, so
// full-width or accented letters still differ by case.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool StartsNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

// Sort order for the list. Bytes compare as unsigned so that non-ASCII names come after ASCII
// ones; with a signed char they would come first. When one name begins the other, the shorter goes
// first.
bool LessNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = Lower(a[i]), y = Lower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

// Matches characters, not bytes, so "?" takes one whole Japanese character. At a star it tries the
// rest of the pattern at each later position: "*.txt" on "a.b.txt" fails at the first dot, because
// "b" is not "t", and succeeds at the second. Both lists must run out together for a match.
bool MatchFrom(const std::vector<std::string_view>& p, size_t pi, const std::vector<std::string_view>& n, size_t ni) {
    while (pi < p.size()) {
        if (p[pi] == "*") {
            while (pi < p.size() && p[pi] == "*") ++pi;
            if (pi == p.size()) return true;
            for (size_t k = ni; k <= n.size(); ++k)
                if (MatchFrom(p, pi, n, k)) return true;
            return false;
        }
        if (ni >= n.size()) return false;
        if (p[pi] != "?" && !EqualNoCase(p[pi], n[ni])) return false;
        ++pi;
        ++ni;
    }
    return ni == n.size();
}

// Converts before replacing. In CP932 a 0x5C byte may be the second half of a character, while in
// UTF-8 it is always a real backslash, so the replacement cannot split a character.
std::string GameToHost(std::string_view cp932) {
    std::string u = host::text::Cp932ToUtf8(cp932);
    std::replace(u.begin(), u.end(), '\\', '/');
    return u;
}

// Returns false when some character has no CP932 form; the path cannot then be handed to the game.
bool HostToGame(const std::string& utf8, std::string& cp932) {
    if (!host::text::Utf8ToCp932(utf8, cp932)) return false;
    // Separators only: a 0x5C trail byte of a double-byte character is left alone.
    for (size_t i = 0; i < cp932.size(); ++i) {
        if (host::text::IsCp932Lead(static_cast<unsigned char>(cp932[i]))) { ++i; continue; }
        if (cp932[i] == '/') cp932[i] = '\\';
    }
    return true;
}

// Joins and normalises a typed or given path, then matches each component
// that does not exist as written without regard to case.
fs::path Resolve(const fs::path& base, const std::string& utf8) {
    fs::path p(utf8);
    if (!p.is_absolute()) p = base / p;
    // Folds "." and ".." as text, before the disk is looked at, so ".." after a symbolic link
    // leads to the folder holding the link, not to the parent of its target.
    p = p.lexically_normal();
    fs::path out = p.root_path();
    std::error_code ec;
    for (const auto& comp : p.relative_path()) {
        // A trailing slash yields an empty last component. Skipping it makes "save/" resolve to
        // "save", so filename() on the result gives a name.
        if (comp.empty()) continue;
        fs::path next = out / comp;
        // An exact name wins over one that differs in case. If no entry matches, the component
        // stays as typed, which lets a save name a new file: "SAVE/New.dat" becomes "save/New.dat"
        // when only the folder "save" exists.
        if (!fs::exists(next, ec) && fs::is_directory(out, ec)) {
            for (const auto& e : fs::directory_iterator(out, ec)) {
                if (EqualNoCase(e.path().filename().string(), comp.string())) {
                    next = e.path();
                    break;
                }
            }
        }
        out = next;
    }
    return out;
}

// A default extension is appended only if it is one literal extension; a list such as "txt;dat" or
// a wildcard is not.
bool PlainExtension(const std::string& ext) {
    return !ext.empty() && ext.find_first_of("*?;. ") == std::string::npos;
}

} // namespace

bool MatchPattern(std::string_view pattern, std::string_view name) {
    // "*.*" means every file here. Taken literally by MatchFrom it would demand a dot and hide a
    // name like "README".
    if (pattern == "*.*" || pattern == "*") return true;
    return MatchFrom(SplitUtf8(pattern), 0, SplitUtf8(name), 0);
}

bool MatchPatterns(std::string_view patterns, std::string_view name) {
    size_t start = 0;
    // For "*.txt; *.dat", 12 bytes long, the pieces start at 0 and 6. After the last one start
    // becomes 13, past the size, which ends the loop. Spaces around a piece are dropped and empty
    // pieces match nothing.
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string_view::npos) end = patterns.size();
        std::string_view p = patterns.substr(start, end - start);
        while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
        while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
        if (!p.empty() && MatchPattern(p, name)) return true;
        start = end + 1;
    }
    return false;
}

// The filter is label, NUL, patterns, NUL, and so on, and only the first pair is used:
// "Text\0*.txt\0All\0*.*" gives "Text" and "*.txt". The view's length must cover the embedded
// NULs. Without a NUL the whole filter is the label and the patterns fall back to "*.*".
void ParseFilter(std::string_view filter, std::string& label, std::string& patterns) {
    size_t z = filter.find('\0');
    label = std::string(filter.substr(0, z));
    patterns.clear();
    if (z != std::string_view::npos) {
        std::string_view rest = filter.substr(z + 1);
        patterns = std::string(rest.substr(0, rest.find('\0')));
    }
    if (patterns.empty()) patterns = "*.*";
}

FileDialogProc::FileDialogProc(const FileDialogRequest& req, EventSource* src) : req_(req), src_(src) {
    std::string label, patterns;
    ParseFilter(req.filter, label, patterns);
    // Split first, then converted: patterns are matched against UTF-8 host names, and labels are
    // shown as UTF-8.
    label_ = host::text::Cp932ToUtf8(label);
    patterns_ = host::text::Cp932ToUtf8(patterns);
    title_ = req.title.empty() ? (req.save ? "名前を付けて保存" : "開く") : host::text::Cp932ToUtf8(req.title);
}

DialogDef FileDialogProc::Def(const FileDialogRequest& req) {
    DialogDef d;
    // With its frame 576 x 416 pixels, from (32, 32) to (607, 447): the
    // scenes that open a file dialog draw their titles and menu cursors
    // from x 32 and y 32 on, so none of them shows in part beside it.
    d.width = 570;
    d.height = 388;
    d.caption = req.title.empty() ? (req.save ? "名前を付けて保存" : "開く") : host::text::Cp932ToUtf8(req.title);
    d.cancelId = kFileCancel;
    // Controls are appended in call order, which is the tab order. The fixed captions take
    // negative ids because nothing addresses them later.
    auto add = [&](int id, ControlKind k, Rect r, std::string text, bool def = false) {
        ControlDef c;
        c.id = id;
        c.kind = k;
        c.rect = r;
        c.text = std::move(text);
        c.defButton = def;
        if (k == ControlKind::Edit) c.limit = kMaxPath;
        d.controls.push_back(c);
    };
    // Tab order: the list, the name field, the buttons.
    add(kFileList, ControlKind::List, {10, 36, 550, 274}, "");
    add(kFileName, ControlKind::Edit, {110, 318, 340, 28}, "");
    add(kFileOk, ControlKind::Button, {460, 318, 100, 28}, req.save ? "保存" : "開く", true);
    add(kFileCancel, ControlKind::Button, {460, 352, 100, 28}, "キャンセル");
    add(kFileUp, ControlKind::Button, {480, 6, 80, 24}, "上へ");
    add(-1, ControlKind::Label, {10, 10, 50, 16}, "場所:");
    add(kFileFolder, ControlKind::Label, {60, 10, 410, 16}, "");
    add(-2, ControlKind::Label, {10, 324, 100, 16}, "ファイル名:");
    add(-3, ControlKind::Label, {10, 358, 120, 16}, "ファイルの種類:");
    add(kFileType, ControlKind::Label, {130, 358, 320, 16}, "");
    return d;
}

// The starting folder is the one in the proposed name, else initialDir, else the current
// directory. A candidate that is not an existing folder is passed over. Relative ones are resolved
// against the current directory, so a folder in the name is not taken relative to initialDir.
void FileDialogProc::OnInitDialog(DialogWindow& w) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    fs::path start = cwd;
    if (!req_.initialDir.empty()) {
        fs::path p = Resolve(cwd, GameToHost(req_.initialDir));
        if (fs::is_directory(p, ec)) start = p;
    }
    std::string name = req_.save ? req_.initialName : std::string();
    if (!name.empty()) {
        // A proposed name with a folder opens in that folder.
        std::string u = GameToHost(name);
        size_t slash = u.rfind('/');
        if (slash != std::string::npos) {
            // The slash stays in the folder part so that "/a.dat" gives "/" and not an empty path.
            fs::path dir = Resolve(cwd, u.substr(0, slash + 1));
            if (fs::is_directory(dir, ec)) start = dir;
            u = u.substr(slash + 1);
        }
        host::text::Utf8ToCp932(u, name);
    }
    w.SetCaption(title_);
    w.SetItemText(kFileType, label_);
    w.SetItemText(kFileName, name);
    Show(w, start);
    w.SetFocus(kFileName);
}

void FileDialogProc::Show(DialogWindow& w, const fs::path& folder, const std::string& selectName) {
    folder_ = folder.lexically_normal();
    // A path ending in a slash has an empty filename. Dropping the slash lets Up read the folder's
    // own name to select it in the parent.
    if (folder_.has_relative_path() && folder_.filename().empty()) folder_ = folder_.parent_path();
    std::vector<std::string> dirs, files;
    std::error_code ec;
    // With the error code form, a folder that cannot be opened gives an empty listing instead of
    // an exception.
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
        std::string n = e.path().filename().string();
        std::string cp;
        if (n.empty() || n[0] == '.') continue;
        if (!host::text::Utf8ToCp932(n, cp)) continue;  // cannot be named to the game
        std::error_code ec2;
        if (e.is_directory(ec2))
            dirs.push_back(n);
        else if (e.is_regular_file(ec2) && MatchPatterns(patterns_, n))
            files.push_back(n);
    }
    std::sort(dirs.begin(), dirs.end(), LessNoCase);
    std::sort(files.begin(), files.end(), LessNoCase);
    std::vector<ListEntry> items;
    if (folder_ != folder_.root_path()) items.push_back({"..", true});
    for (auto& d : dirs) items.push_back({d, true});
    for (auto& f : files) items.push_back({f, false});
    int sel = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (!selectName.empty() && items[i].text == selectName) sel = static_cast<int>(i);
    w.SetListItems(kFileList, std::move(items), sel);
    // A long folder path shows its end, where the names that matter are.
    std::string shown = folder_.string();
    const ControlDef* label = nullptr;
    for (const auto& c : w.Def().controls)
        if (c.id == kFileFolder) label = &c;
    if (label && Face().Width(shown, w.Def().textSize) > label->rect.w) {
        auto chars = SplitUtf8(shown);
        size_t from = 0;
        std::string tail;
        // Each round drops one more leading character: "/data/save" is tried as "…data/save", then
        // "…ata/save". Cutting by whole characters keeps the UTF-8 valid, and the loop stops at a
        // bare "…" at the latest.
        do {
            tail = "…";
            for (size_t k = ++from; k < chars.size(); ++k) tail += chars[k];
        } while (from < chars.size() && Face().Width(tail, w.Def().textSize) > label->rect.w);
        shown = tail;
    }
    w.SetItemText(kFileFolder, shown);
}

// Goes to the parent and selects the folder just left. At the root it does nothing.
void FileDialogProc::Up(DialogWindow& w) {
    if (folder_ == folder_.root_path()) return;
    std::string child = folder_.filename().string();
    Show(w, folder_.parent_path(), child);
}

int FileDialogProc::Box(const std::string& text, uint32_t type) { return ShowMessageBox(text, title_, type, src_); }

bool FileDialogProc::OnControlKey(DialogWindow& w, int id, int vk, uint32_t mods) {
    if (id != kFileName || vk != VK_DOWN || mods) return false;
    // Down from the name goes into the list, onto its first entry when none is chosen.
    w.SetFocus(kFileList);
    // The focus has to move first, since KeyDown acts on the focused control.
    if (w.ListSel(kFileList) < 0) w.KeyDown(VK_DOWN);
    return true;
}

int FileDialogProc::EntryForName(const DialogWindow& w) const {
    // Only leading spaces go. A trailing one may be the middle of a name, as in "my " on the way
    // to "my file".
    std::string typed = host::text::Cp932ToUtf8(w.ItemText(kFileName));
    while (!typed.empty() && typed.front() == ' ') typed.erase(typed.begin());
    const auto* items = w.ListItems(kFileList);
    if (!items || typed.empty() || typed.find_first_of("/\\*?") != std::string::npos) return -1;
    // The entry of that name, else the first that begins with it.
    for (size_t i = 0; i < items->size(); ++i)
        if ((*items)[i].text != ".." && EqualNoCase((*items)[i].text, typed)) return static_cast<int>(i);
    // A separate pass, so that a full match beats an earlier partial one: typing "data" picks the
    // file "data" although the folder "data_old" is listed above it.
    for (size_t i = 0; i < items->size(); ++i)
        if ((*items)[i].text != ".." && StartsNoCase((*items)[i].text, typed)) return static_cast<int>(i);
    return -1;
}

void FileDialogProc::OnCommand(DialogWindow& w, int id, int code) {
    const auto* items = w.ListItems(kFileList);
    int sel = w.ListSel(kFileList);
    // Points into the list's own entries, which Show replaces; it must not be read after a call to
    // Show or Up.
    const ListEntry* e = (items && sel >= 0 && sel < static_cast<int>(items->size())) ? &(*items)[sel] : nullptr;
    switch (id) {
    case kFileName:
        // SetListSel sends no kSelChange, so the match found while typing does not overwrite the
        // half-typed name.
        if (code == kEditChange) w.SetListSel(kFileList, EntryForName(w));
        break;
    case kFileList:
        if (code == kSelChange && e && !e->folder) {
            std::string cp;
            host::text::Utf8ToCp932(e->text, cp);
            w.SetItemText(kFileName, cp);
        } else if (code == kActivate && e) {
            if (e->folder) {
                // A name typed to choose this folder has done its work.
                if (EntryForName(w) == sel) w.SetItemText(kFileName, "");
                if (e->text == "..") Up(w);
                else Show(w, folder_ / e->text);
            } else {
                // The entry's whole name, also when a typed name chose it.
                std::string cp;
                // The result needs no check, as Show lists only names that convert to CP932.
                host::text::Utf8ToCp932(e->text, cp);
                w.SetItemText(kFileName, cp);
                Accept(w);
            }
        } else if (code == kListBack) {
            Up(w);
        }
        break;
    case kFileUp:
        Up(w);
        break;
    case kFileOk:
        Accept(w);
        break;
    case kFileCancel:
        w.End(0);
        break;
    default:
        break;
    }
}

// Tests run from navigation to choice: empty name, wildcard, existing folder, then file. Only the
// last can end the dialog; the others, and each refused name, leave it open.
void FileDialogProc::Accept(DialogWindow& w) {
    std::string typed = w.ItemText(kFileName);
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    while (!typed.empty() && typed.front() == ' ') typed.erase(typed.begin());
    std::error_code ec;
    if (typed.empty()) {
        // An empty name opens the folder chosen in the list.
        const auto* items = w.ListItems(kFileList);
        int sel = w.ListSel(kFileList);
        if (items && sel >= 0 && sel < static_cast<int>(items->size()) && (*items)[sel].folder) {
            if ((*items)[sel].text == "..") Up(w);
            else Show(w, folder_ / (*items)[sel].text);
        }
        return;
    }
    std::string utf8 = GameToHost(typed);
    if (utf8.find_first_of("*?") != std::string::npos) {
        // A wildcard name becomes the list's filter.
        patterns_ = utf8;
        w.SetItemText(kFileName, "");
        Show(w, folder_);
        return;
    }
    fs::path p = Resolve(folder_, utf8);
    if (fs::is_directory(p, ec)) {
        w.SetItemText(kFileName, "");
        Show(w, p);
        return;
    }
    std::string shown = p.filename().string();
    bool plainExt = PlainExtension(host::text::Cp932ToUtf8(req_.defExt));
    std::string ext = "." + host::text::Cp932ToUtf8(req_.defExt);
    if (!req_.save) {
        // The name as typed comes first. With the default extension "txt", "note" opens the file
        // "note" if it exists, else "note.txt"; a name that already has a dot is never extended.
        if (!fs::is_regular_file(p, ec) && plainExt && shown.find('.') == std::string::npos) {
            fs::path q = Resolve(folder_, utf8 + ext);
            if (fs::is_regular_file(q, ec)) p = q;
        }
        if (!fs::is_regular_file(p, ec)) {
            Box(shown + "\nファイルが見つかりません。\nファイル名を確認して再度実行してください。",
                MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        Finish(w, p);
        return;
    }
    if (plainExt && shown.find('.') == std::string::npos) {
        // Resolved again with the extension, so an existing "Note.TXT" is found for "note" and the
        // overwrite question below applies to it.
        p = Resolve(folder_, utf8 + ext);
        shown = p.filename().string();
    }
    // The dialog creates no folders, so the parent must already exist.
    if (shown.empty() || !fs::is_directory(p.parent_path(), ec)) {
        Box(p.parent_path().string() + "\nパスが存在しません。\nパスを確認してください。", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Checked a second time because the added extension may have turned the name into that of a
    // folder.
    if (fs::is_directory(p, ec)) {
        w.SetItemText(kFileName, "");
        Show(w, p);
        return;
    }
    if (fs::exists(p, ec)) {
        if (Box(shown + " は既に存在します。\n上書きしますか?", MB_YESNO | MB_ICONEXCLAMATION | 0x100) != IDYES) return;
    }
    Finish(w, p);
}

// The one place that stores the path and ends with 1. On failure it shows a message and the dialog
// stays open for another name.
bool FileDialogProc::Finish(DialogWindow& w, const fs::path& p) {
    std::string cp;
    if (!HostToGame(p.string(), cp)) {
        Box(p.filename().string() + "\nこのファイル名は使用できません。", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The field's limit covers only what was typed. A 20-byte name in a 250-byte folder makes 271
    // bytes with the separator, over the limit of 259.
    if (cp.size() > kMaxPath) {
        Box(p.filename().string() + "\nパスが長すぎます。", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    path_ = cp;
    w.End(1);
    return true;
}

bool RunFileDialog(const FileDialogRequest& req, std::string& pathCp932, EventSource* src) {
    FileDialogProc proc(req, src);
    DialogDef d = FileDialogProc::Def(req);
    int r = RunDialog(d, proc, src);
    // Any result but 1 counts as no choice, and the caller's pathCp932 is then left untouched.
    if (r != 1) return false;
    pathCp932 = proc.Path();
    return true;
}

} // namespace host::ui
