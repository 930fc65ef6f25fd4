// The editor's name dialog (111) and message dialog (112): the procedures,
// their limits, and the cutting of over-long message lines.
#pragma once

#include <cstdint>

#include "host/ui/dialog.h"

// The 32-byte name entry being edited (a block, character or item name).
extern char* g_lpNameDlgBuf;
// The message dialog's text, filled by the caller and read back after OK.
extern char g_szMessageDlg[2048];
// The message dialog's pause check box.
extern uint8_t g_bMessagePause;

constexpr int kNameDlgMaxBytes = 31;       // the name buffer holds 32 with its zero
constexpr int kMessageDlgMaxBytes = 2047;
constexpr int kMessageLineMaxBytes = 80;   // 40 full-width characters

class NameDlgProc : public host::ui::DialogProcedure {
public:
    void OnInitDialog(host::ui::DialogWindow& w) override;
    void OnCommand(host::ui::DialogWindow& w, int id, int code) override;
    bool OnKeyDown(host::ui::DialogWindow& w, int vk) override;
    void OnClose(host::ui::DialogWindow& w) override;
};

class MessageDlgProc : public host::ui::DialogProcedure {
public:
    void OnInitDialog(host::ui::DialogWindow& w) override;
    void OnCommand(host::ui::DialogWindow& w, int id, int code) override;
    bool OnKeyDown(host::ui::DialogWindow& w, int vk) override;
    void OnClose(host::ui::DialogWindow& w) override;
};

void NameDlgOnCommand(host::ui::DialogWindow& w, int id);
void MessageDlgOnCommand(host::ui::DialogWindow& w, int id);

// Run the dialogs modally over the game picture; 1 for OK, 0 otherwise.
// The caller brackets them with DDSetDialogMode.
int NameDialog();
int MessageDialog();

// Lines are separated by CR LF; each line keeps at most 80 bytes, cut
// before a double-byte character that would not fit whole.
void CutMessageLines(char* text);
