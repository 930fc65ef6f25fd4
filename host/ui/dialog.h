// Modal dialogs drawn inside the game window: a dialog is a list of
// controls laid out in pixels, a procedure that reacts to commands, and a
// window object that holds the controls' state, the focus and the keyboard
// and mouse handling. RunDialog (modal.h) runs one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/canvas.h"
#include "host/ui/textedit.h"

namespace host::ui {

enum class ControlKind {
    Label,      // static text; "\n" breaks lines
    Button,     // push button
    Radio,      // automatic radio button; a group runs from one with `group` set
    CheckBox,   // automatic check box
    Edit,       // one-line text field
    EditMulti,  // multi-line text field; Enter breaks the line
    List,       // scrolling list of entries (the file dialogs)
    Icon,       // message-box icon; `text` names it: "stop", "question", "warning", "info"
};

struct ControlDef {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    Rect rect;               // pixels, relative to the dialog's client area
    std::string text;        // UTF-8
    bool tabStop = true;
    bool group = false;      // first control of a radio group
    bool defButton = false;  // the default push button (Enter)
    size_t limit = 30000;    // edit fields: bytes of CP932
    int accel = 0;           // a key that presses it while no text field has the focus
};

struct DialogDef {
    int width = 0, height = 0;  // client area in pixels
    std::string caption;        // UTF-8; empty: no caption bar
    int cancelId = 0;           // the command Escape sends (0: none)
    int textSize = 16;          // cell height of the dialog's text
    std::vector<ControlDef> controls;
};

// Command notification codes passed with OnCommand.
enum : int {
    kClicked = 0,      // a button, radio button or check box was pressed
    kSelChange = 1,    // a list's selection moved
    kActivate = 2,     // a list entry was opened (double click, Enter)
    kListBack = 3,     // Backspace in a list (the file dialogs go up a folder)
    kEditChange = 4,   // an edit field's text changed
};

struct ListEntry {
    std::string text;  // UTF-8
    bool folder = false;
};

class DialogWindow;

// What a dialog does; the window calls these as the player acts.
class DialogProcedure {
public:
    virtual ~DialogProcedure() = default;
    virtual void OnInitDialog(DialogWindow& w) {}
    virtual void OnCommand(DialogWindow& w, int id, int code) {}
    // A key that no control took (only when no control has the focus).
    virtual bool OnKeyDown(DialogWindow& w, int vk) { return false; }
    // A key for the focused control `id` before the control takes it (Tab,
    // Escape and Enter are the dialog's); true when the procedure took it.
    // mods: kModShift, kModCtrl, kModAlt.
    virtual bool OnControlKey(DialogWindow& w, int id, int vk, uint32_t mods) { return false; }
    // The dialog is being closed from outside (the window is closing).
    virtual void OnClose(DialogWindow& w);
    // No input can come any more (a headless script ran out): the dialog
    // takes its default answer. Unless overridden, it is closed as by OnClose.
    virtual void OnDefault(DialogWindow& w);
};

struct Control {
    ControlDef def;
    bool checked = false;
    bool enabled = true;
    bool pressed = false;  // mouse held on it
    std::unique_ptr<TextBuffer> edit;
    int scrollX = 0;       // edit fields: pixels scrolled left
    int scrollLine = 0;    // multi-line fields: first line shown
    std::vector<ListEntry> items;
    int sel = -1, top = 0; // list selection and first row shown
};

class DialogWindow {
public:
    DialogWindow(const DialogDef& def, DialogProcedure& proc);
    // Gives the procedure its OnInitDialog; RunDialog calls it once.
    void Start() { proc_.OnInitDialog(*this); }

    // --- for procedures ----------------------------------------------------
    std::string ItemText(int id) const;             // edits: CP932; others UTF-8
    void SetItemText(int id, std::string_view text); // edits: CP932; others UTF-8
    bool IsChecked(int id) const;
    void SetCheck(int id, bool on);
    void CheckRadio(int id);                         // clears the rest of its group
    void SetFocus(int id);
    int Focus() const;                               // id, or 0 with none
    void SetCaption(std::string_view utf8) { def_.caption = utf8; }
    void SetEnabled(int id, bool on);
    void SetLimit(int id, size_t bytes);
    void SetListItems(int id, std::vector<ListEntry> items, int sel = -1);
    // Selects an entry (-1: none) and scrolls it into view, without a kSelChange.
    void SetListSel(int id, int sel);
    int ListSel(int id) const;
    const std::vector<ListEntry>* ListItems(int id) const;
    void End(int result);
    bool Ended() const { return ended_; }
    int Result() const { return result_; }
    DialogProcedure& Procedure() { return proc_; }
    // Sends a command as the control would (a button press, ...).
    void Command(int id, int code = kClicked);

    // --- input -----------------------------------------------------------------
    // mods: the modifiers held with the key (kModShift, kModCtrl, kModAlt).
    void KeyDown(int vk, uint32_t mods = 0);
    void TextInput(std::string_view utf8);
    void Composition(std::string_view utf8, int caretChars);
    void MouseDown(int x, int y, uint64_t nowMs);
    void MouseUp(int x, int y);
    void MouseMove(int x, int y);
    void Wheel(int steps);

    // --- drawing and layout ------------------------------------------------------
    void Draw(Canvas& c);
    Rect Frame() const;              // whole dialog on screen
    Rect Client() const;             // client area on screen
    Rect ControlRect(int id) const;  // on screen
    // Where the IME candidate window goes: the caret of the focused edit
    // field; false when no edit field has the focus.
    bool CaretRect(Rect& out);
    const std::string& Preedit() const { return preedit_; }

    Control* Find(int id);
    const Control* Find(int id) const;
    const DialogDef& Def() const { return def_; }

private:
    int IndexOf(int id) const;
    void MoveFocus(int dir);
    void FocusIndex(int idx);
    void Activate(Control& c);
    void EditKey(Control& c, int vk);
    void ListKey(Control& c, int vk);
    void ListSelect(Control& c, int sel);
    int ListRows(const Control& c) const;
    int RowHeight() const { return def_.textSize + 2; }
    void ScrollEditToCaret(Control& c);
    size_t EditHit(Control& c, int x, int y);
    int HitTest(int x, int y) const;
    void DrawControl(Canvas& cv, Control& c, bool focused);
    void DrawEdit(Canvas& cv, Control& c, const Rect& r, bool focused);
    void DrawList(Canvas& cv, Control& c, const Rect& r, bool focused);
    void DrawIcon(Canvas& cv, const Control& c, const Rect& r);

    DialogDef def_;
    DialogProcedure& proc_;
    std::vector<Control> controls_;
    int focus_ = -1;
    int pressed_ = -1;
    bool ended_ = false;
    int result_ = 0;
    std::string preedit_;
    int preeditCaret_ = 0;
    uint64_t lastClickMs_ = 0;
    int lastClickRow_ = -1;
    int lastClickCtl_ = -1;
};

// Line breaks "\n" (or "\r\n") split a label's text.
std::vector<std::string> SplitLines(std::string_view utf8);

// Colours of the dialogs.
namespace color {
constexpr uint32_t kFace = 0xD4D0C8;
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDark = 0x404040;
constexpr uint32_t kText = 0x000000;
constexpr uint32_t kGrayText = 0x808080;
constexpr uint32_t kWindow = 0xFFFFFF;
constexpr uint32_t kCaption = 0x0A246A;
constexpr uint32_t kCaptionText = 0xFFFFFF;
constexpr uint32_t kSelect = 0x0A246A;
constexpr uint32_t kSelectText = 0xFFFFFF;
} // namespace color

} // namespace host::ui
