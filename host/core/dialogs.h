// The dialogs the game asks the player through. Texts cross this boundary
// as CP932 bytes, as the game holds them; the provider converts for display.
//
// The foundation's provider answers from the headless script or shows the
// window system's own message box; the in-window dialog toolkit (host/ui)
// installs the full one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

struct FileDialogRequest {
    bool save = false;
    std::string initialDir;   // CP932, relative to the current folder
    std::string title;        // CP932
    std::string filter;       // CP932, "label\0pattern;pattern\0label\0pattern" (one NUL between pieces, none at the end)
    std::string defExt;       // CP932, without the dot; may be empty
    std::string initialName;  // CP932; save dialog with bKeepName
};

// Launch dialog 2000: which drawing mode, and whether to skip it next time.
struct LaunchDialogResult {
    bool ok = false;          // false: aborted
    int mode = 0;             // 0 or 1: the radio button chosen
    bool dontShowAgain = false;
};

// Name (111) and message (112) entry dialogs.
struct TextDialogRequest {
    int resourceId = 111;
    std::string text;         // CP932, the current value
    int maxBytes = 0;         // limit in CP932 bytes (without the terminator)
    bool multiLine = false;
    bool checkBox = false;    // the message dialog's check box state
};
struct TextDialogResult {
    bool ok = false;
    std::string text;         // CP932
    bool checkBox = false;
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    // MessageBoxA stand-in; returns IDOK, IDYES, IDNO, IDCANCEL, ...
    virtual int MessageBox(const std::string& textCp932, const std::string& captionCp932, uint32_t type) = 0;
    // true with the chosen CP932 path (at most 259 bytes); false on cancel.
    virtual bool FileDialog(const FileDialogRequest& req, std::string& pathCp932) = 0;
    virtual LaunchDialogResult LaunchDialog(int initialMode, bool initialDontShow) = 0;
    virtual TextDialogResult TextDialog(const TextDialogRequest& req) = 0;
};

// The installed host's provider (the default one until another is installed).
DialogProvider& Dialogs();
// Replaces the installed host's provider (null puts the default back); it
// goes with the host on Uninstall.
void InstallDialogs(std::unique_ptr<DialogProvider> p);
// The foundation's provider: scripted answers on the headless host (or the
// dialog's default when the script has none: a box's first button, file
// cancelled, launch with the initial choice, text cancelled); the window
// system's message box on the real host. A full provider may fall back on it.
std::unique_ptr<DialogProvider> MakeDefaultDialogs();

// What a box answers when nobody chooses: its first button.
int FirstButton(uint32_t type);

} // namespace host
