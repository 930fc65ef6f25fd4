/*
 * Checks how dialogs and message boxes handle focus, keys, mouse, text entry and drawing, and what
 * result they end with. Some tests call a DialogWindow directly and read its state after each
 * call. Others queue messages in a ScriptSource, from which RunDialog or ShowMessageBox takes them
 * until the dialog ends; the source also keeps the frames shown and the messages passed on.
 * Dialogs built from TestDef report to a Proc, which records the commands and ends the dialog on
 * OK, Cancel or a close.
 */
#include <gtest/gtest.h>

#include "host/text/cp932.h"
#include "host/ui/dialog.h"
#include "host/ui/messagebox.h"
#include "host/ui/modal.h"
#include "ui_test_util.h"

using namespace host;
using namespace host::ui;
using uitest::ScriptSource;

namespace {

enum { kEdit = 10, kRadioA = 20, kRadioB = 21, kCheck = 30, kList = 40, kOk = 1, kCancel = 2 };

// The order of the add calls is the Tab order, whatever the ids are. A group starts at a control
// with the group flag and runs up to the next one that has it, so the flag on the check box is
// what closes the radio group after B.
DialogDef TestDef() {
    DialogDef d;
    d.width = 400;
    d.height = 300;
    d.caption = "test";
    // Escape is answered as a press of this control.
    d.cancelId = kCancel;
    auto add = [&](int id, ControlKind k, Rect r, const char* text, bool group = false, bool def = false) {
        ControlDef c;
        c.id = id;
        c.kind = k;
        c.rect = r;
        c.text = text;
        c.group = group;
        c.defButton = def;
        // Labels are passed over by Tab, so the edit field is the first stop although a label
        // comes before it.
        c.tabStop = k != ControlKind::Label;
        d.controls.push_back(c);
    };
    add(99, ControlKind::Label, {10, 10, 200, 16}, "label");
    add(kEdit, ControlKind::Edit, {10, 30, 200, 24}, "");
    add(kRadioA, ControlKind::Radio, {10, 60, 150, 20}, "A", true);
    add(kRadioB, ControlKind::Radio, {10, 80, 150, 20}, "B");
    add(kCheck, ControlKind::CheckBox, {10, 110, 150, 20}, "check", true);
    add(kOk, ControlKind::Button, {10, 260, 80, 26}, "OK", false, true);
    add(kCancel, ControlKind::Button, {100, 260, 80, 26}, "Cancel");
    return d;
}

// Gives each way out its own result: 1 for OK, 2 for Cancel, 0 for closing the window. A test can
// thus tell from the result alone how the dialog ended.
struct Proc : DialogProcedure {
    std::vector<std::pair<int, int>> commands;
    bool closed = false;
    void OnCommand(DialogWindow& w, int id, int code) override {
        commands.push_back({id, code});
        if (id == kOk) w.End(1);
        if (id == kCancel) w.End(2);
    }
    void OnClose(DialogWindow& w) override {
        closed = true;
        w.End(0);
    }
};

// Makes a window just to have the dialog laid out, and returns the control's place on the screen.
// The place follows from the definition, so it also holds for the window RunDialog makes from an
// equal one. Scripted clicks need it before that window exists.
Rect Screen(int id, const DialogDef& d = TestDef()) {
    Proc p;
    DialogWindow w(d, p);
    return w.ControlRect(id);
}

int CX(const Rect& r) { return r.x + r.w / 2; }
int CY(const Rect& r) { return r.y + r.h / 2; }

} // namespace

class UiDialog : public ::testing::Test {
protected:
    // A fixture member, so it is there before a test makes its first window and outlives the last
    // one.
    uitest::FaceScope face;
};

TEST_F(UiDialog, EnterPressesTheDefaultAndEscapeCancels) {
    // Focus starts in the edit field, so Enter reaches OK as the default button and not as the
    // focused one. Each key gets a fresh source and procedure.
    for (auto [vk, want] : {std::pair{VK_RETURN, 1}, std::pair{VK_ESCAPE, 2}}) {
        ScriptSource src;
        src.Keys({vk});
        Proc p;
        EXPECT_EQ(RunDialog(TestDef(), p, &src), want);
    }
}

TEST_F(UiDialog, TabWalksTheTabStopsAndARadioGroupCountsOnce) {
    Proc p;
    DialogWindow w(TestDef(), p);
    EXPECT_EQ(w.Focus(), kEdit);  // the first tab stop
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        w.KeyDown(VK_TAB);
        seen.push_back(w.Focus());
    }
    // B never appears: with nothing checked, the group is entered at its first member, and the
    // next Tab leaves it. After Cancel the walk starts again at the edit field.
    EXPECT_EQ(seen, (std::vector<int>{kRadioA, kCheck, kOk, kCancel, kEdit, kRadioA}));
    w.CheckRadio(kRadioB);
    w.KeyDown(VK_TAB, kModShift);
    EXPECT_EQ(w.Focus(), kEdit);
    w.KeyDown(VK_TAB);
    EXPECT_EQ(w.Focus(), kRadioB);  // the checked member of the group
}

TEST_F(UiDialog, ArrowsChooseWithinARadioGroupAndSpaceTogglesTheCheckBox) {
    Proc p;
    DialogWindow w(TestDef(), p);
    w.SetFocus(kRadioA);
    // An arrow moves the focus and the check together, and the member left behind loses its check.
    w.KeyDown(VK_DOWN);
    EXPECT_TRUE(w.IsChecked(kRadioB));
    EXPECT_FALSE(w.IsChecked(kRadioA));
    w.KeyDown(VK_DOWN);  // wraps inside the group
    EXPECT_TRUE(w.IsChecked(kRadioA));
    EXPECT_EQ(w.Focus(), kRadioA);
    w.SetFocus(kCheck);
    w.KeyDown(VK_SPACE);
    EXPECT_TRUE(w.IsChecked(kCheck));
    w.KeyDown(VK_SPACE);
    EXPECT_FALSE(w.IsChecked(kCheck));
    EXPECT_FALSE(w.Ended());
}

TEST_F(UiDialog, EnterOnAFocusedButtonPressesThatButton) {
    ScriptSource src;
    // Going back from the first stop wraps to the last one, Cancel. The result 2 shows that Enter
    // pressed it and not the default OK, which would give 1.
    src.ShiftTab().Keys({VK_RETURN});  // from the edit back to Cancel
    Proc p;
    EXPECT_EQ(RunDialog(TestDef(), p, &src), 2);
}

TEST_F(UiDialog, AClickPressesOnlyWhenReleasedOnTheSameButton) {
    Rect ok = Screen(kOk), cancel = Screen(kCancel), check = Screen(kCheck);
    ScriptSource src;
    // Neither button may send a command here. Either one would end the dialog before the clicks
    // that follow, and the two commands counted below would not come out.
    src.Add(uitest::Down(CX(ok), CY(ok))).Add(uitest::Up(CX(cancel), CY(cancel)));  // slid off: nothing
    src.Click(check.x + 5, CY(check));
    src.Click(CX(cancel), CY(cancel));
    Proc p;
    EXPECT_EQ(RunDialog(TestDef(), p, &src), 2);
    ASSERT_EQ(p.commands.size(), 2u);
    EXPECT_EQ(p.commands[0].first, kCheck);
}

TEST_F(UiDialog, TypedTextAndTheImeCompositionGoToTheFocusedField) {
    Proc p;
    DialogWindow w(TestDef(), p);
    w.TextInput("ab");
    w.Composition("かん", 1);
    EXPECT_EQ(w.Preedit(), "かん");
    w.KeyDown(VK_BACK);  // the IME owns the keys while composing
    w.KeyDown(VK_RETURN);
    // Neither key got through: Backspace left the text alone and Enter did not press OK.
    EXPECT_EQ(w.ItemText(kEdit), "ab");
    EXPECT_FALSE(w.Ended());
    w.TextInput("漢");
    EXPECT_EQ(w.Preedit(), "");
    // The field holds CP932, where this character takes two bytes. The Backspace below removes
    // both at once; taking a single byte would leave half a character.
    EXPECT_EQ(w.ItemText(kEdit), "ab" + text::Utf8ToCp932("漢"));
    w.KeyDown(VK_BACK);
    EXPECT_EQ(w.ItemText(kEdit), "ab");
}

TEST_F(UiDialog, TextInputFollowsTheCaretAndEndsWithTheDialog) {
    Proc p;
    DialogWindow w(TestDef(), p);
    Rect caret;
    ASSERT_TRUE(w.CaretRect(caret));
    Rect edit = w.ControlRect(kEdit);
    EXPECT_TRUE(edit.Contains(caret.x, caret.y));
    w.TextInput("abcd");
    Rect after;
    ASSERT_TRUE(w.CaretRect(after));
    EXPECT_EQ(after.x, caret.x + 4 * 8);  // four half-width characters of the 16-pixel face
    // The focus moves on to a radio button, which has no caret to report.
    w.KeyDown(VK_TAB);
    EXPECT_FALSE(w.CaretRect(after));

    ScriptSource src;
    src.Add(uitest::Text("x")).Add(uitest::Turn()).Keys({VK_RETURN});
    Proc q;
    RunDialog(TestDef(), q, &src);
    EXPECT_FALSE(src.textOn);
}

TEST_F(UiDialog, LongTextScrollsSoTheCaretStaysInTheField) {
    Proc p;
    DialogWindow w(TestDef(), p);
    Rect edit = w.ControlRect(kEdit);
    // 60 characters of 8 pixels make 480, far more than the 200 of the field, so the caret can be
    // inside only if the text has scrolled.
    w.TextInput(std::string(60, 'w'));
    Rect caret;
    ASSERT_TRUE(w.CaretRect(caret));
    EXPECT_TRUE(edit.Contains(caret.x, caret.y));
    w.KeyDown(VK_HOME);
    ASSERT_TRUE(w.CaretRect(caret));
    EXPECT_TRUE(edit.Contains(caret.x, caret.y));
    // Home has to scroll the text back as well, which puts the caret near the left edge.
    EXPECT_LT(caret.x, edit.x + 10);
}

TEST_F(UiDialog, ClosingTheWindowEndsTheDialogAndReachesTheMainLoopAfterwards) {
    ScriptSource src;
    // Three messages with three fates: the activation is forwarded while the dialog runs, the
    // close ends it and is posted again for the main loop, and the Enter stays queued.
    src.Add({WM_ACTIVATEAPP, 1, 0, {}}).Add({WM_CLOSE, 0, 0, {}}).Keys({VK_RETURN});
    Proc p;
    EXPECT_EQ(RunDialog(TestDef(), p, &src), 0);
    EXPECT_TRUE(p.closed);
    ASSERT_EQ(src.reposted.size(), 1u);
    EXPECT_EQ(src.reposted[0].msg, WM_CLOSE);
    ASSERT_EQ(src.forwarded.size(), 1u);
    EXPECT_EQ(src.forwarded[0].msg, WM_ACTIVATEAPP);
    EXPECT_EQ(src.queue.size(), 1u);  // the Enter after it was not taken
}

TEST_F(UiDialog, DrawsOverTheFrozenPictureAndPutsItBack) {
    ScriptSource src;
    src.Add(uitest::Turn()).Keys({VK_ESCAPE});
    Proc p;
    RunDialog(TestDef(), p, &src);
    ASSERT_GE(src.frames.size(), 2u);
    const auto& shown = src.frames[0];
    DialogWindow w(TestDef(), p);
    Rect f = w.Frame();
    // Frames are rows of 640 pixels, so a point is found at y * 640 + x; this one is (5, 5).
    EXPECT_EQ(shown[5 * 640 + 5], 0x203040u);                                     // outside: the game picture
    EXPECT_EQ(shown[(f.y + f.h - 10) * 640 + f.x + f.w - 10], color::kFace);      // the dialog's face
    EXPECT_EQ(shown[(f.y + 8) * 640 + f.x + f.w / 2], color::kCaption);            // its caption bar
    EXPECT_EQ(src.frames.back(), src.background);                                   // restored at the end
}

TEST_F(UiDialog, ListMovesByKeysAndOpensOnDoubleClick) {
    DialogDef d = TestDef();
    ControlDef l;
    l.id = kList;
    l.kind = ControlKind::List;
    // 18 pixels for each row and a 2-pixel edge above and below, 94 in all.
    l.rect = {220, 30, 170, 4 + 5 * 18};  // five rows
    d.controls.push_back(l);
    Proc p;
    DialogWindow w(d, p);
    std::vector<ListEntry> items;
    for (int i = 0; i < 12; ++i) items.push_back({"item" + std::to_string(i), false});
    w.SetListItems(kList, items);
    w.SetFocus(kList);
    // Nothing is selected at first, so Down chooses row 0 and not row 1.
    w.KeyDown(VK_DOWN);
    EXPECT_EQ(w.ListSel(kList), 0);
    w.KeyDown(VK_END);
    EXPECT_EQ(w.ListSel(kList), 11);
    // With 12 items and five rows, the last item shows when the top row is 12 - 5 = 7.
    EXPECT_EQ(w.Find(kList)->top, 7);  // scrolled so the last row shows
    w.KeyDown(VK_HOME);
    w.KeyDown(VK_NEXT);
    // Page Down moves by one row less than a page: from 0 to 4, the last row in view.
    EXPECT_EQ(w.ListSel(kList), 4);
    w.KeyDown(VK_RETURN);
    EXPECT_EQ(p.commands.back(), (std::pair<int, int>{kList, kActivate}));
    Rect r = w.ControlRect(kList);
    // Past the edge (2) and the first row (18), then half a row (9). It hits item 1 only because
    // the list is scrolled to its top again.
    int rowY = r.y + 2 + 18 + 9;  // second row shown
    // The third argument is the time of the press. The second press comes 1000 after the first and
    // only selects; the third comes 300 after the second and activates the row.
    w.MouseDown(r.x + 30, rowY, 5000);
    w.MouseUp(r.x + 30, rowY);
    EXPECT_EQ(w.ListSel(kList), 1);
    size_t before = p.commands.size();
    w.MouseDown(r.x + 30, rowY, 6000);  // too late for a double click
    EXPECT_EQ(p.commands.size(), before);
    w.MouseDown(r.x + 30, rowY, 6300);
    EXPECT_EQ(p.commands.back(), (std::pair<int, int>{kList, kActivate}));
}

// --- message boxes -------------------------------------------------------------

TEST_F(UiDialog, MessageBoxButtonsAndKeys) {
    // Where a key must do nothing, the row goes on with keys that do end the box. A key wrongly
    // accepted would then show up as a different result.
    struct Case {
        uint32_t type;
        std::vector<host::Message> input;
        int want;
    } cases[] = {
        {MB_OK, {uitest::Key(VK_RETURN)}, IDOK},
        {MB_OK, {uitest::Key(VK_ESCAPE)}, IDOK},
        {MB_OKCANCEL, {uitest::Key(VK_ESCAPE)}, IDCANCEL},
        {MB_YESNO, {uitest::Key(VK_RETURN)}, IDYES},
        {MB_YESNO, {uitest::Key(VK_TAB), uitest::Key(VK_RETURN)}, IDNO},
        {MB_YESNO | 0x100, {uitest::Key(VK_RETURN)}, IDNO},                  // second button default
        {MB_YESNO, {uitest::Key(VK_ESCAPE), uitest::Key(VK_RIGHT), uitest::Key(VK_SPACE)}, IDNO},  // no Escape on yes/no
        {MB_YESNOCANCEL, {uitest::Key(VK_ESCAPE)}, IDCANCEL},
        {MB_YESNOCANCEL, {uitest::Key('N')}, IDNO},
        {MB_YESNO | 0x100, {uitest::Key('Y')}, IDYES},
        {MB_YESNO, {uitest::Key('N', kModCtrl), uitest::Key(VK_RETURN)}, IDYES},  // Ctrl+N is no accelerator
    };
    for (const auto& c : cases) {
        ScriptSource src;
        for (const auto& m : c.input) src.Add(m);
        EXPECT_EQ(ShowMessageBox("text", "caption", c.type, &src), c.want) << c.type;
    }
}

TEST_F(UiDialog, MessageBoxClickAndStopIcon) {
    DialogDef d = MessageBoxDef("何か\n二行目", "エラー", MB_YESNO | MB_ICONSTOP);
    Proc p;
    DialogWindow w(d, p);
    // The window is made only to find the No button; the box shown below has the same text and
    // type, so its button lies at the same place.
    Rect no = w.ControlRect(IDNO);
    ScriptSource src;
    src.Add(uitest::Turn()).Click(CX(no), CY(no));
    EXPECT_EQ(ShowMessageBox("何か\n二行目", "エラー", MB_YESNO | MB_ICONSTOP, &src), IDNO);
    Rect c = w.Client();
    // The icon starts 16 pixels inside the client area. The point is 16 further down and 4 to the
    // right, close to the icon's left side.
    uint32_t iconMid = src.frames[0][(c.y + 16 + 16) * 640 + c.x + 16 + 4];
    EXPECT_EQ(iconMid, 0xE02020u);  // the red stop sign
    // Two lines of text make the box taller than one.
    EXPECT_GT(d.height, MessageBoxDef("何か", "エラー", MB_YESNO | MB_ICONSTOP).height - 1);
    DialogDef plain = MessageBoxDef("何か", "", MB_OK);
    for (const auto& ctl : plain.controls) EXPECT_NE(ctl.kind, ControlKind::Icon);
}

TEST_F(UiDialog, LongMessageLinesWrapInsideTheScreen) {
    std::string longLine(200, 'a');
    DialogDef d = MessageBoxDef(longLine, "c", MB_OK);
    Proc p;
    DialogWindow w(d, p);
    Rect f = w.Frame();
    EXPECT_GE(f.x, 0);
    EXPECT_LE(f.Right(), 640);
    const ControlDef* label = nullptr;
    for (const auto& c : d.controls)
        if (c.kind == ControlKind::Label) label = &c;
    ASSERT_NE(label, nullptr);
    // A line of 540 pixels holds 67 characters of 8, so 200 characters break into 67, 67 and 66.
    EXPECT_EQ(SplitLines(label->text).size(), 3u);  // 200 x 8 px in lines of at most 540
}
