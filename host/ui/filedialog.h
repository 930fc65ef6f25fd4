// The file open and save dialogs: a list of the folders and matching files
// of one folder, parent-folder navigation, a name field and the filter's
// label. A typed name chooses its entry in the list, and Down goes from the
// name into the list. They never change the current folder and create nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/dialogs.h"
#include "host/ui/modal.h"

namespace host::ui {

// Control ids of the file dialogs.
enum : int {
    kFileOk = 1,       // IDOK
    kFileCancel = 2,   // IDCANCEL
    kFileUp = 10,
    kFileList = 20,
    kFileName = 30,
    kFileFolder = 40,
    kFileType = 41,
};

// Windows-style wildcard match ('*', '?'), ignoring ASCII case. "*.*" also
// matches names without a dot.
bool MatchPattern(std::string_view pattern, std::string_view name);
// Any of the ';'-separated patterns.
bool MatchPatterns(std::string_view patterns, std::string_view name);
// The first label and pattern of a "label\0pattern\0..." filter.
void ParseFilter(std::string_view filter, std::string& label, std::string& patterns);

// Runs the dialog; true with the chosen path (CP932, at most 259 bytes).
bool RunFileDialog(const FileDialogRequest& req, std::string& pathCp932, EventSource* src = nullptr);

// The dialog's procedure, public for tests.
class FileDialogProc : public DialogProcedure {
public:
    FileDialogProc(const FileDialogRequest& req, EventSource* src);
    void OnInitDialog(DialogWindow& w) override;
    void OnCommand(DialogWindow& w, int id, int code) override;
    bool OnControlKey(DialogWindow& w, int id, int vk, uint32_t mods) override;
    const std::string& Path() const { return path_; }
    const std::filesystem::path& Folder() const { return folder_; }
    static DialogDef Def(const FileDialogRequest& req);

private:
    void Show(DialogWindow& w, const std::filesystem::path& folder, const std::string& selectName = {});
    void Up(DialogWindow& w);
    // The list entry the typed name names, or the first it begins; -1: none.
    // Typing chooses it in the list.
    int EntryForName(const DialogWindow& w) const;
    void Accept(DialogWindow& w);
    bool Finish(DialogWindow& w, const std::filesystem::path& p);
    int Box(const std::string& textUtf8, uint32_t type);

    FileDialogRequest req_;
    EventSource* src_;
    std::string label_, patterns_, title_;
    std::filesystem::path folder_;
    std::string path_;
};

} // namespace host::ui
