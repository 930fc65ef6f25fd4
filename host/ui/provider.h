// The in-window dialogs as the process's dialog provider, and the entry
// points the game calls directly: the launch dialog and the resource
// dialogs run with the game's own procedures (the editor's name and
// message dialogs).
//
// On the headless host a dialog takes the script's answer when it has one;
// otherwise, while the script still has keys or clicks to deliver, the
// dialog runs and takes them; otherwise, or when they run out while it is
// open, it gets its default (a box's first button, cancel, the launch
// dialog's initial choice). Every dialog asked for on the headless host is
// recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/dialogs.h"
#include "host/ui/modal.h"

namespace host::ui {

// Before the game window exists (or after it is gone) the real host has
// nowhere to draw: a message box then gets a small window of its own (the
// window system's own box when that cannot be made), and the other dialogs
// give their defaults.
class UiDialogProvider : public DialogProvider {
public:
    UiDialogProvider();
    int MessageBox(const std::string& textCp932, const std::string& captionCp932, uint32_t type) override;
    bool FileDialog(const FileDialogRequest& req, std::string& pathCp932) override;
    LaunchDialogResult LaunchDialog(int initialMode, bool initialDontShow) override;
    TextDialogResult TextDialog(const TextDialogRequest& req) override;

private:
    std::unique_ptr<DialogProvider> windowless_;
};

// True when the real host has no window to draw a dialog in.
bool NoWindow();

// Installs UiDialogProvider with host::InstallDialogs.
void InstallUiDialogs();

// Runs resource dialog 111, 112 or 2000 with a procedure of the caller's
// (DialogBoxParamA). Returns the procedure's result, -1 when the resource
// does not exist. Safe from any thread: the main thread shows it. With no
// input to come it gives the procedure's OnDefault answer.
int DialogBoxParam(int resourceId, DialogProcedure& proc, EventSource* src = nullptr);

// The launch dialog's procedure. initialMode 1 selects Direct3D.
class LaunchDlgProc : public DialogProcedure {
public:
    LaunchDlgProc(int initialMode, bool initialDontShow) : mode_(initialMode), dontShow_(initialDontShow) {}
    void OnInitDialog(DialogWindow& w) override;
    void OnCommand(DialogWindow& w, int id, int code) override;
    // Starts with the choice it opened with.
    void OnDefault(DialogWindow& w) override;
    LaunchDialogResult Result() const { return result_; }

private:
    int mode_;
    bool dontShow_;
    LaunchDialogResult result_;
};
LaunchDialogResult RunLaunchDialog(int initialMode, bool initialDontShow, EventSource* src = nullptr);

// The generic name or message entry behind DialogProvider::TextDialog.
TextDialogResult RunTextDialog(const TextDialogRequest& req, EventSource* src = nullptr);

// What the installed headless host was asked, oldest first (texts CP932);
// the record goes with the host.
struct AskedDialog {
    enum class Kind { MessageBox, OpenFile, SaveFile, Launch, Text } kind = Kind::MessageBox;
    int resourceId = 0;
    std::string title;    // caption of a box, title of a file dialog
    std::string text;     // a box's text; a text dialog's initial text
    std::string folder;   // file dialogs: initial folder
    std::string filter;   // file dialogs: the filter as passed
    std::string defExt;
    std::string name;     // save dialog: proposed name
    uint32_t type = 0;    // box type
    int mode = 0;         // launch dialog: initial mode
};
std::vector<AskedDialog> AskedDialogs();
void ClearAskedDialogs();

} // namespace host::ui
