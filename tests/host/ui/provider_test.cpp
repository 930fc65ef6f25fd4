// The dialogs on the headless host: scripted answers, and dialogs driven by
// scripted keys, clicks and typed text.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "edit/edit_dialogs.h"
#include "host/core/headless.h"
#include "host/text/cp932.h"
#include "host/ui/messagebox.h"
#include "host/ui/provider.h"
#include "resources/dialogs.h"
#include "ui_test_util.h"

using namespace host;
using namespace host::ui;
using host::headless::Script;

namespace {
std::string Sj(const std::string& utf8) { return text::Utf8ToCp932(utf8); }

// Finds where a control of a resource dialog lies, for scripted clicks. The window is built just
// to be measured and is never run.
Rect ControlOf(int dialogId, int controlId) {
    DialogProcedure p;
    DialogWindow w(resources::ToDialogDef(*resources::FindDialog(dialogId)), p);
    return w.ControlRect(controlId);
}
} // namespace

// Runs each test on a scripted host of its own. The script is completed first and then moved into
// the host by Start, so keys added later would have no effect.
class UiHeadless : public ::testing::Test {
protected:
    void Start(Script s) {
        host::Install(host::headless::CreateHeadless(std::move(s)));
        InstallUiDialogs();
        // Tests compare the size of this log and index it from 0, so entries from earlier dialogs
        // have to go.
        ClearAskedDialogs();
    }
    void TearDown() override {
        // The tests that loop over cases uninstall the host after each one, so there may be none
        // left here.
        if (host::Installed()) host::Uninstall();
    }
    // Valid only between Start and Uninstall, since it dereferences the current host.
    host::headless::HeadlessHost& H() { return *host::headless::Current(); }
    uitest::FaceScope face;
};

// The dialog opens on mode 1, Direct3D, and one Down makes it mode 0.
TEST_F(UiHeadless, LaunchDialogByKeys) {
    Script s;
    s.Press(VK_DOWN, 2);   // Direct3D -> DirectDraw
    s.Press(VK_TAB, 3);    // the check box
    s.Press(VK_SPACE, 4);
    s.Press(VK_RETURN, 5); // start
    Start(s);
    LaunchDialogResult r = Dialogs().LaunchDialog(1, false);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.mode, 0);
    EXPECT_TRUE(r.dontShowAgain);
    auto asked = AskedDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, AskedDialog::Kind::Launch);
    // The log holds the mode the dialog was opened with, not the one chosen in it.
    EXPECT_EQ(asked[0].mode, 1);
}

TEST_F(UiHeadless, LaunchDialogMovesThePointerWhenItOpens) {
    Script s;
    s.Press(VK_RETURN, 3);
    Start(s);
    // Puts the pointer far from its target, so a dialog that doesn't move it fails the test.
    H().SetMouse(5, 5);
    DialogProcedure p;
    // A second window from the same resource supplies the frame, because the real one is already
    // gone when LaunchDialog returns.
    DialogWindow w(resources::ToDialogDef(*resources::FindDialog(resources::IDD_LAUNCH)), p);
    w.SetCaption("");
    Rect f = w.Frame();
    EXPECT_TRUE(Dialogs().LaunchDialog(0, false).ok);
    MousePos m;
    ASSERT_TRUE(H().GetMouse(m));
    EXPECT_EQ(m.x, f.x + 181); // (181.9, 198.9) from the corner, truncated
    EXPECT_EQ(m.y, f.y + 198);
}

// One script serves both dialogs: the first ends at the click in frame 2, which leaves the Escape
// in frame 10 for the second.
TEST_F(UiHeadless, LaunchDialogAbortedByClickOrEscape) {
    Rect abort = ControlOf(resources::IDD_LAUNCH, resources::IDC_LAUNCH_ABORT);
    Script s;
    s.Click(2, abort.x + 5, abort.y + 5);
    s.Press(VK_ESCAPE, 10);
    Start(s);
    EXPECT_FALSE(Dialogs().LaunchDialog(0, true).ok);
    EXPECT_FALSE(Dialogs().LaunchDialog(0, true).ok);
}

TEST_F(UiHeadless, ScriptedAnswersComeFirstAndDefaultsWithoutInput) {
    Script s;
    // The first call of each kind uses up its answer. The second round then gets the defaults: the
    // first button, no file, and the launch settings that were passed in.
    s.AnswerLaunch(1, true);
    s.AnswerFile("user_data/stg7/a.stg7k421");
    s.AnswerMessageBox(IDNO);
    Start(s);
    LaunchDialogResult l = Dialogs().LaunchDialog(0, false);
    EXPECT_TRUE(l.ok && l.mode == 1 && l.dontShowAgain);
    FileDialogRequest req;
    req.initialDir = "user_data\\stg7\\";
    req.title = Sj("読み込むファイルの選択");
    req.filter = std::string("F\0*.stg7k*\0", 11);
    std::string path;
    ASSERT_TRUE(Dialogs().FileDialog(req, path));
    // The scripted path was written with slashes and comes back with the game's backslashes.
    EXPECT_EQ(path, "user_data\\stg7\\a.stg7k421");
    EXPECT_EQ(Dialogs().MessageBox(Sj("本文"), Sj("題"), MB_YESNO), IDNO);
    // Nothing scripted any more: defaults, at once.
    EXPECT_EQ(Dialogs().MessageBox("t", "c", MB_YESNO), IDYES);
    EXPECT_FALSE(Dialogs().FileDialog(req, path));
    LaunchDialogResult d = Dialogs().LaunchDialog(1, false);
    EXPECT_TRUE(d.ok && d.mode == 1 && !d.dontShowAgain);
    auto asked = AskedDialogs();
    // Three scripted and three default dialogs, in the order of the calls, so 1 is the first file
    // dialog and 2 the first message box. Scripted answers are logged like the others.
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(asked[1].kind, AskedDialog::Kind::OpenFile);
    EXPECT_EQ(asked[1].title, req.title);
    EXPECT_EQ(asked[1].folder, req.initialDir);
    EXPECT_EQ(asked[1].filter, req.filter);
    EXPECT_EQ(asked[2].text, Sj("本文"));
    ASSERT_EQ(H().MessageBoxes().size(), 2u);
    EXPECT_EQ(H().MessageBoxes()[0].result, IDNO);
}

TEST_F(UiHeadless, MessageBoxFromAnotherThreadIsShownByTheMainThread) {
    Script s;
    s.Press(VK_TAB, 3);
    s.Press(VK_RETURN, 4);  // "no"
    Start(s);
    std::atomic<int> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The result is stored before done is set, so the loop below can't end ahead of the
        // answer.
        result = Dialogs().MessageBox(Sj("読めません"), Sj("エラー"), MB_YESNO | MB_ICONSTOP);
        done = true;
    });
    // The worker waits in MessageBox until this thread shows the box, so the queue must be pumped
    // here. Joining at once would wait for ever.
    while (!done) {
        host::PumpMainThreadQueue();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(result, IDNO);
}

// Fifteen characters of two bytes are 30 bytes, which leaves room for the NUL in name. The
// sixteenth is dropped whole.
TEST_F(UiHeadless, NameTypedLongerThanFifteenDoubleByteCharactersIsCut) {
    char name[32] = "old";
    // NameDialog takes its initial text from this buffer and writes the accepted name back into
    // it, so it has to point to a live array before each call.
    g_lpNameDlgBuf = name;
    Script s;
    s.Press(VK_BACK, 2).Press(VK_BACK, 3).Press(VK_BACK, 4);
    s.Type(5, "あいうえおかきくけこさしすせそた");
    s.Press(VK_RETURN, 6);
    Start(s);
    EXPECT_EQ(NameDialog(), 1);
    EXPECT_EQ(std::string(name), Sj("あいうえおかきくけこさしすせそ"));
    auto asked = AskedDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].resourceId, 111);
    EXPECT_EQ(asked[0].text, "old");
}

// A scripted answer is cut like typed text: "ab" and 14 characters make 30 bytes, and the
// fifteenth would take bytes 31 and 32. The second call uses up CancelText and leaves those 30
// bytes as they were.
TEST_F(UiHeadless, ScriptedNameGoesThroughTheDialogsLimit) {
    char name[32] = "old";
    g_lpNameDlgBuf = name;
    Script s;
    s.AnswerText("ab" + std::string("あいうえおかきくけこさしすせそ"));  // byte 31 would split the last one
    s.CancelText();
    Start(s);
    EXPECT_EQ(NameDialog(), 1);
    EXPECT_EQ(std::string(name), "ab" + Sj("あいうえおかきくけこさしすせ"));
    EXPECT_EQ(std::strlen(name), 30u);
    EXPECT_EQ(NameDialog(), 0);
    EXPECT_EQ(std::strlen(name), 30u);
}

// The typed "zz" must not reach the buffer: after Cancel it still holds the old name.
TEST_F(UiHeadless, NameCancelledByClickLeavesTheName) {
    char name[32] = "keep";
    g_lpNameDlgBuf = name;
    Rect cancel = ControlOf(resources::IDD_NAME, resources::IDC_CANCEL);
    Script s;
    s.Type(2, "zz");
    s.Click(3, cancel.x + 5, cancel.y + 5);
    Start(s);
    EXPECT_EQ(NameDialog(), 0);
    EXPECT_STREQ(name, "keep");
}

TEST_F(UiHeadless, MessageWithLineBreaksIsCutPerLine) {
    // Both globals keep their values from one dialog to the next, so the test sets its own
    // starting point.
    std::strcpy(g_szMessageDlg, "");
    g_bMessagePause = 0;
    Script s;
    s.Type(2, std::string(100, 'a'));
    s.Press(VK_RETURN, 3);  // a line break inside the field
    s.Type(4, "次の行");
    s.Press(VK_TAB, 5).Press(VK_SPACE, 6);  // the pause check box
    s.Press(VK_TAB, 7).Press(VK_RETURN, 8); // OK
    Start(s);
    EXPECT_EQ(MessageDialog(), 1);
    // The first line loses 20 of its 100 letters, and the second is counted on its own. Return
    // adds the break while the focus is in the field, so the two Tabs are needed before the same
    // key can press OK.
    EXPECT_EQ(std::string(g_szMessageDlg), std::string(80, 'a') + "\r\n" + Sj("次の行"));
    EXPECT_EQ(g_bMessagePause, 1);
}

TEST_F(UiHeadless, ClosingTheWindowDuringADialogCancelsIt) {
    char name[32] = "keep";
    g_lpNameDlgBuf = name;
    Script s;
    s.Type(2, "typed");
    s.QuitAfter(4);
    s.Press(VK_RETURN, 50);  // never reached
    Start(s);
    EXPECT_EQ(NameDialog(), 0);
    EXPECT_STREQ(name, "keep");
    host::Message m;
    // The dialog ends at the close but leaves the message in the queue, so the caller's own loop
    // sees it too.
    ASSERT_TRUE(host::PeekMessage(m));
    EXPECT_EQ(m.msg, WM_CLOSE);
}

TEST_F(UiHeadless, ProviderTextDialogKeepsTheRequestsLimitAndCheckBox) {
    Script s;
    s.Type(2, "defghijklmn");
    s.Press(VK_TAB, 3).Press(VK_SPACE, 4);
    s.Press(VK_TAB, 5).Press(VK_RETURN, 6);
    Start(s);
    TextDialogRequest req;
    req.resourceId = 112;
    req.text = "abc";
    req.maxBytes = 10;
    req.multiLine = true;
    TextDialogResult r = Dialogs().TextDialog(req);
    EXPECT_TRUE(r.ok);
    // Typed text goes after the initial "abc". 3 and 11 bytes make 14, and maxBytes keeps 10,
    // which drops "klmn".
    EXPECT_EQ(r.text, "abcdefghij");
    EXPECT_TRUE(r.checkBox);
    ASSERT_EQ(AskedDialogs().size(), 1u);
    EXPECT_EQ(AskedDialogs()[0].text, "abc");
}

TEST_F(UiHeadless, AKeyHeldAsTheDialogOpensPressesNothingUntilReleased) {
    struct Case {
        const char* what;
        void (*script)(Script&);
        int want;
        const char* name;
    } cases[] = {
        {"held Escape and its auto-repeat neither cancel nor close",
         [](Script& s) {
             // Escape is down from frame 1 to 10, and the presses at 4 and 6 are its repeats. If
             // one were accepted, the result would be 0 and the name still "old".
             s.Hold(VK_ESCAPE, 1, 10).Press(VK_ESCAPE, 4).Press(VK_ESCAPE, 6);
             s.Type(12, "new").Press(VK_RETURN, 13);
         },
         1, "oldnew"},
        {"after its release Escape cancels again",
         [](Script& s) { s.Hold(VK_ESCAPE, 1, 5).Press(VK_ESCAPE, 8).Press(VK_RETURN, 10); }, 0, "old"},
    };
    for (const auto& c : cases) {
        char name[32] = "old";
        g_lpNameDlgBuf = name;
        Script s;
        c.script(s);
        Start(s);
        EXPECT_EQ(NameDialog(), c.want) << c.what;
        EXPECT_STREQ(name, c.name) << c.what;
        host::Message m;
        bool closed = false;
        // Reads the queue to its end. A WM_CLOSE in it would mean that the Escape had got past the
        // dialog and asked the game's window to close.
        while (host::PeekMessage(m))
            if (m.msg == WM_CLOSE) closed = true;
        EXPECT_FALSE(closed) << c.what;
        // The next case brings its own script, so this host has to go before Start installs
        // another.
        host::Uninstall();
    }
}

TEST_F(UiHeadless, ShiftTabPressedAndReleasedBeforeTheDialogLooksIsShiftTab) {
    Script s;
    s.Hold(VK_SHIFT, 1, 1).Press(VK_TAB, 1);
    s.Press(VK_RETURN, 4);
    Start(s);
    // Frames 1 and 2 both reach the queue before the box reads it: by then
    // Shift is up again, and only the Tab's own message knows it was held.
    host::Get().PumpEvents();
    host::Get().PresentFrame(nullptr, 0, 0);
    host::Get().PumpEvents();
    ASSERT_FALSE(host::Get().KeyHeld(VK_SHIFT));
    // A plain Tab from Yes would reach No, so IDCANCEL can come only from a Tab that still counts
    // as shifted.
    EXPECT_EQ(Dialogs().MessageBox("t", "c", MB_YESNOCANCEL), IDCANCEL);  // from Yes back to Cancel
}

TEST_F(UiHeadless, WhenTheScriptRunsOutAnOpenDialogTakesItsDefaultAnswer) {
    // Each dialog takes a key that leaves it open; then nothing more comes.
    struct Case {
        const char* what;
        void (*script)(Script&);
        void (*run)();
    } cases[] = {
        {"message box: its first button", [](Script& s) { s.Press(VK_TAB, 2); },
         [] { EXPECT_EQ(Dialogs().MessageBox("t", "c", MB_YESNOCANCEL), IDYES); }},
        {"file dialog: cancelled", [](Script& s) { s.Type(2, "typed.stg7k421"); },
         [] {
             FileDialogRequest req;
             req.filter = std::string("F\0*.*\0", 6);
             std::string path = "kept";
             EXPECT_FALSE(Dialogs().FileDialog(req, path));
             EXPECT_EQ(path, "kept");
         }},
        {"text dialog: cancelled", [](Script& s) { s.Type(2, "xyz").Press(VK_TAB, 3).Press(VK_SPACE, 4); },
         [] {
             TextDialogRequest req;
             req.resourceId = 112;
             req.text = "abc";
             req.multiLine = true;
             TextDialogResult r = Dialogs().TextDialog(req);
             EXPECT_FALSE(r.ok);
             EXPECT_EQ(r.text, "abc");
             EXPECT_FALSE(r.checkBox);
         }},
        {"launch dialog: started with its initial choice",
         [](Script& s) { s.Press(VK_DOWN, 2).Press(VK_TAB, 3).Press(VK_SPACE, 4); },
         [] {
             LaunchDialogResult r = Dialogs().LaunchDialog(1, false);
             EXPECT_TRUE(r.ok);
             EXPECT_EQ(r.mode, 1);
             EXPECT_FALSE(r.dontShowAgain);
         }},
        {"name dialog through DialogBoxParam: cancelled", [](Script& s) { s.Type(2, "zz"); },
         [] {
             char name[32] = "keep";
             g_lpNameDlgBuf = name;
             EXPECT_EQ(NameDialog(), 0);
             EXPECT_STREQ(name, "keep");
         }},
        {"message dialog through DialogBoxParam: cancelled", [](Script& s) { s.Type(2, "zz"); },
         [] {
             std::strcpy(g_szMessageDlg, "keep");
             EXPECT_EQ(MessageDialog(), 0);
             EXPECT_STREQ(g_szMessageDlg, "keep");
         }},
        {"launch dialog through DialogBoxParam: started with its initial choice",
         [](Script& s) { s.Press(VK_UP, 2).Press(VK_TAB, 3).Press(VK_SPACE, 4); },
         [] {
             // Starts at mode 0 with the box ticked, the reverse of the earlier launch case, so
             // that Up and Space both have something to change.
             LaunchDlgProc proc(0, true);
             EXPECT_EQ(DialogBoxParam(resources::IDD_LAUNCH, proc), 1);
             EXPECT_TRUE(proc.Result().ok);
             EXPECT_EQ(proc.Result().mode, 0);
             EXPECT_TRUE(proc.Result().dontShowAgain);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        c.script(s);
        Start(s);
        c.run();
        // The scripted keys begin in frame 2, so a lower number would mean that the default came
        // back before the dialog had seen them.
        EXPECT_GE(H().FrameNumber(), 2u);  // the dialog ran and took the keys
        host::Uninstall();
    }
}

TEST_F(UiHeadless, WithoutAWindowAMessageBoxGetsAWindowOfItsOwn) {
    const std::string text = "既に起動しています", caption = "二重起動";
    DialogProcedure p;
    // MessageBoxDef takes the UTF-8 text as it is, while the call through Dialogs() below needs it
    // in CP932.
    DialogWindow probe(MessageBoxDef(text, caption, MB_YESNO), p);
    // The probe lies somewhere inside the game's picture, but the real box fills its own window
    // from (0, 0). The click therefore subtracts the frame's corner from the button's position.
    const Rect f = probe.Frame(), no = probe.ControlRect(IDNO);
    Script s;
    s.boxesInOwnWindow = true;
    // Captured one frame before the click that ends the box.
    s.Capture(2);
    s.Click(3, no.x - f.x + 5, no.y - f.y + 5);  // in the small window's own pixels
    Start(s);
    ASSERT_FALSE(H().HasWindow());
    EXPECT_EQ(Dialogs().MessageBox(Sj(text), Sj(caption), MB_YESNO), IDNO);
    EXPECT_FALSE(H().HasWindow());  // made for the box and gone with it
    EXPECT_EQ(H().WindowTitle(), caption);
    EXPECT_EQ(H().WindowWidth(), f.w);
    EXPECT_EQ(H().WindowHeight(), f.h);
    ASSERT_EQ(H().Captures().count(2), 1u);
    const auto& shot = H().Captures().at(2);
    ASSERT_EQ(shot.size(), static_cast<size_t>(f.w * f.h));
    // Pixels are stored row by row, so this is the middle of row 8. The next check reads column 2
    // in the fourth row from the bottom.
    EXPECT_EQ(shot[8 * f.w + f.w / 2], color::kCaption);             // the caption bar at the top
    EXPECT_EQ(shot[(f.h - 4) * f.w + 2], color::kFace);              // the face to the bottom corner
    // Unanswered, it takes its first button like any headless box.
    host::Uninstall();
    Script quiet;
    quiet.boxesInOwnWindow = true;
    Start(quiet);
    EXPECT_EQ(Dialogs().MessageBox(Sj(text), Sj(caption), MB_OK), IDOK);
    // The frame is as large as the box's own window, not the game's picture.
    EXPECT_EQ(H().FrameWidth(), H().WindowWidth());
    EXPECT_FALSE(H().HasWindow());
}
