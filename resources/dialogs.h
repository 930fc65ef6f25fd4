// The game's dialog resources: the launch dialog (2000), the name dialog
// (111) and the message dialog (112), in dialog units as designed, and
// their conversion to the pixel layout the in-window dialogs use.
#pragma once

#include <string>
#include <vector>

#include "host/ui/dialog.h"

namespace resources {

enum : int {
    IDD_LAUNCH = 2000,
    IDC_LAUNCH_START = 2002,
    IDC_LAUNCH_ABORT = 2003,
    IDC_LAUNCH_D3D = 2005,
    IDC_LAUNCH_DDRAW = 2006,
    IDC_LAUNCH_NODIALOG = 2007,

    IDD_NAME = 111,
    IDD_MESSAGE = 112,
    IDC_EDIT_NAME = 1001,
    IDC_OK = 1002,
    IDC_CANCEL = 1003,
    IDC_LABEL = 1004,
    IDC_EDIT_MESSAGE = 1005,
    IDC_PAUSE = 1006,
};

struct DlgItem {
    int id;
    host::ui::ControlKind kind;
    int x, y, w, h;        // dialog units
    const char* text;      // UTF-8
    bool tabStop;
    bool group;
    bool defButton;
};

struct DlgTemplate {
    int id;
    int w, h;              // dialog units
    int cancelId;          // the command Escape sends
    std::vector<DlgItem> items;
};

// Null when the resource does not exist.
const DlgTemplate* FindDialog(int id);
// One dialog unit is this many pixels, across and down.
constexpr int kUnitPx = 2;
host::ui::DialogDef ToDialogDef(const DlgTemplate& t);

} // namespace resources
