/*
 * Tests the file dialog at three levels: the pattern and filter helpers called directly, a
 * DialogWindow given keys by hand, and complete runs with a ScriptSource or on the headless host.
 * StageOpen and StageSave supply the requests, and the fixture makes a small folder tree the
 * current folder, so the relative folders in the requests resolve there. Answers come back in
 * CP932 with backslashes while disk names and typed text are UTF-8, and GamePath turns a disk path
 * into the expected answer. Several tests also check that the disk is left as it was.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/core/headless.h"
#include "host/text/cp932.h"
#include "host/ui/filedialog.h"
#include "host/ui/provider.h"
#include "ui_test_util.h"

using namespace host;
using namespace host::ui;
using uitest::ScriptSource;
namespace fs = std::filesystem;

namespace {

std::string Sj(const std::string& utf8) { return text::Utf8ToCp932(utf8); }

// The CP932 form of an absolute path on this disk, as the dialog answers it.
std::string GamePath(const fs::path& p) {
    // The order is harmless to Japanese names: '/' is 0x2F, below the range of CP932 trail bytes,
    // so the loop can't hit half of a double-byte character.
    std::string s = Sj(p.string());
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

FileDialogRequest StageOpen() {
    FileDialogRequest r;
    r.initialDir = "USER_DATA\\stg7\\";  // found without regard to case
    r.title = Sj("読み込むファイルの選択");
    // The filter has a NUL between its parts, so the length is passed. Built from the bare
    // literal, the string would stop after the label.
    r.filter = std::string("StageFile ( *.stg7k*;*.stg7_* )\0*.stg7k*;*.stg7_*\0", 49);
    r.defExt = "stg7k*;stg7_*";
    return r;
}

FileDialogRequest StageSave() {
    FileDialogRequest r;
    r.save = true;
    r.initialDir = "user_data\\stg7\\";
    r.title = Sj("保存先のファイルの選択");
    // 24 bytes of label, a NUL, 10 bytes of pattern and a last NUL make 36.
    r.filter = std::string("StageFile ( *.stg7k421 )\0*.stg7k421\0", 36);
    r.defExt = "stg7k421";
    return r;
}

} // namespace

// Gives each test a fresh folder tree as its current folder. The names cover mixed case, both
// stage extensions, a text file the stage filters must hide, a file two folders down and a
// Japanese name.
class UiFileDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X's, so this has to be an array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/ui_filedialog_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        // TearDown returns here, so it is read before the current folder changes.
        old_ = fs::current_path();
        fs::current_path(root_);
        fs::create_directories("user_data/stg7/sub/deeper");
        fs::create_directories("user_data/stg7/Zfolder");
        for (const char* f : {"user_data/stg7/a.stg7k421", "user_data/stg7/B.STG7K300", "user_data/stg7/old.stg7_300",
                              "user_data/stg7/notes.txt", "user_data/stg7/sub/deeper/target.stg7k421",
                              "user_data/stg7/日本語.stg7k421"})
            std::ofstream(f) << "x";
        stg7_ = root_ / "user_data/stg7";
    }
    void TearDown() override {
        // Leaves the tree before it is deleted, so that the next test doesn't start in a folder
        // that is gone.
        fs::current_path(old_);
        fs::remove_all(root_);
    }
    // Reads the dialog's list without running the dialog. Start has to come first, and the entries
    // are returned in list order, with a slash after each folder.
    std::vector<std::string> Names(const FileDialogRequest& req) {
        FileDialogProc proc(req, nullptr);
        DialogWindow w(FileDialogProc::Def(req), proc);
        w.Start();
        std::vector<std::string> out;
        for (const auto& e : *w.ListItems(kFileList)) out.push_back(e.text + (e.folder ? "/" : ""));
        return out;
    }

    uitest::FaceScope face;
    fs::path root_, old_, stg7_;
};

// The whole name has to match, so *.mid rejects title.midi. A ? needs exactly one character, and
// *.* also takes a name without a dot.
TEST(UiFilePattern, MatchesLikeTheCommonDialogWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool want;
    } cases[] = {
        {"*.stg7k*", "a.stg7k421", true},  {"*.stg7k*", "A.STG7K421", true}, {"*.stg7k*", "a.stg7_300", false},
        {"*.mid", "Title.MID", true},      {"*.mid", "title.midi", false},    {"*.*", "noext", true},
        {"a?c", "abc", true},              {"a?c", "ac", false},              {"*", "", true},
        {"*.plt7k", "日本.plt7k", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchPattern(c.pattern, c.name), c.want) << c.pattern << " " << c.name;
    // The patterns are separated by semicolons, and a space after one doesn't count.
    EXPECT_TRUE(MatchPatterns("*.stg7k*; *.stg7_*", "x.stg7_300"));
    EXPECT_FALSE(MatchPatterns("*.stg7k*;*.stg7_*", "x.txt"));
    std::string label, pats;
    // Of the two pairs in these 24 bytes, just the first comes back.
    ParseFilter(std::string("Label\0*.a;*.b\0Other\0*.c\0", 24), label, pats);
    EXPECT_EQ(label, "Label");
    EXPECT_EQ(pats, "*.a;*.b");
}

// In plain byte order Zfolder would come before sub and B before a. The list ignores case, within
// the folders and then within the files. notes.txt fits neither pattern and is left out.
TEST_F(UiFileDialog, ListsParentFoldersThenMatchingFiles) {
    EXPECT_EQ(Names(StageOpen()), (std::vector<std::string>{"../", "sub/", "Zfolder/", "a.stg7k421", "B.STG7K300",
                                                            "old.stg7_300", "日本語.stg7k421"}));
    FileDialogRequest midi = StageOpen();
    midi.initialDir = "no\\such\\folder";  // a missing folder starts in the current one
    midi.filter = std::string("MidiFile ( *.mid )\0*.mid\0", 25);
    EXPECT_EQ(Names(midi), (std::vector<std::string>{"../", "user_data/"}));
}

TEST_F(UiFileDialog, AFileTwoFoldersDownIsChosenByKeys) {
    ScriptSource src;
    src.Add(uitest::Text("sub")).Keys({VK_RETURN});  // a folder name opens the folder
    // Shift+Tab goes from the name to the list. Nothing is chosen there yet, so the first Down
    // lands on ".." and the second on the folder.
    src.ShiftTab().Keys({VK_DOWN, VK_DOWN, VK_RETURN});  // list: "..", "deeper"
    // The focus is still in the list after a folder opens, so no further Tab is needed.
    src.Keys({VK_DOWN, VK_DOWN, VK_RETURN});             // "..", "target.stg7k421"
    std::string path;
    ASSERT_TRUE(RunFileDialog(StageOpen(), path, &src));
    EXPECT_EQ(path, GamePath(stg7_ / "sub/deeper/target.stg7k421"));
    EXPECT_EQ(fs::current_path(), root_);  // the current folder never changes
}

TEST_F(UiFileDialog, MouseOpensFoldersAndGoesUp) {
    FileDialogRequest req = StageOpen();
    // This window is never run. It gives the control positions, which hold for the real dialog
    // because both are built for the same request.
    FileDialogProc probe(req, nullptr);
    DialogWindow w(FileDialogProc::Def(req), probe);
    Rect list = w.ControlRect(kFileList), up = w.ControlRect(kFileUp), ok = w.ControlRect(kFileOk);
    // Skips a 2 pixel edge and one row of 18 pixels, then goes 8 pixels into the next. Row 0 is
    // "..".
    int row1 = list.y + 2 + 18 + 8;  // "sub"
    ScriptSource src;
    src.Click(list.x + 40, row1).Click(list.x + 40, row1);  // double click: into sub
    src.Add(uitest::Turn());
    src.Click(up.x + 10, up.y + 10);                        // back up, "sub" chosen
    src.Add(uitest::Turn());
    // Going up has left "sub" chosen, so the file needs a click of its own. It is in row 3, after
    // "..", "sub" and "Zfolder".
    int row3 = list.y + 2 + 3 * 18 + 8;                     // "a.stg7k421"
    src.Add({WM_MOUSEMOVE, 0, uitest::XY(0, 0), {}}).Click(list.x + 40, row3);
    src.Click(ok.x + 10, ok.y + 10);
    std::string path;
    ASSERT_TRUE(RunFileDialog(req, path, &src));
    EXPECT_EQ(path, GamePath(stg7_ / "a.stg7k421"));
}

TEST_F(UiFileDialog, OpenRequiresAnExistingFile) {
    ScriptSource src;
    src.Add(uitest::Text("missing.stg7k421")).Keys({VK_RETURN});  // a box says so
    src.Add(uitest::Turn()).Keys({VK_RETURN});                    // closes the box
    src.Add(uitest::Turn()).Keys({VK_ESCAPE});                    // cancels the dialog
    // A dialog that ends without a choice must leave the caller's path alone.
    std::string path = "unchanged";
    EXPECT_FALSE(RunFileDialog(StageOpen(), path, &src));
    EXPECT_EQ(path, "unchanged");
    // Nothing left over means that the dialog was still open after the box and took the Escape.
    EXPECT_TRUE(src.queue.empty());
    EXPECT_FALSE(fs::exists(stg7_ / "missing.stg7k421"));
}

// The typed name has no extension, so defExt makes it new.stg7k421. No such file exists, hence no
// overwrite question.
TEST_F(UiFileDialog, SaveAppendsTheDefaultExtensionAndCreatesNothing) {
    ScriptSource src;
    src.Add(uitest::Text("new")).Keys({VK_RETURN});
    std::string path;
    ASSERT_TRUE(RunFileDialog(StageSave(), path, &src));
    EXPECT_EQ(path, GamePath(stg7_ / "new.stg7k421"));
    EXPECT_FALSE(fs::exists(stg7_ / "new.stg7k421"));
}

// The extension is added before the check for an existing file, so "a" asks about a.stg7k421. "No"
// goes back to the dialog with the name still in place, which is why the next Return asks again.
// "Yes" has to be reached with Tab first.
TEST_F(UiFileDialog, OverwriteAnsweredNoKeepsTheDialogOpen) {
    ScriptSource src;
    src.Add(uitest::Text("a")).Keys({VK_RETURN});  // a.stg7k421 exists: asked
    src.Add(uitest::Turn()).Keys({VK_RETURN});     // "no" is the default
    src.Add(uitest::Turn()).Keys({VK_RETURN});     // asked again
    src.Add(uitest::Turn()).Keys({VK_TAB, VK_RETURN});  // "yes"
    std::string path;
    ASSERT_TRUE(RunFileDialog(StageSave(), path, &src));
    EXPECT_EQ(path, GamePath(stg7_ / "a.stg7k421"));
    std::ifstream in(stg7_ / "a.stg7k421");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "x");  // the dialog itself wrote nothing
}

// With initialDir empty, the folder can come only from initialName. sub holds no x.stg7k421, so a
// single Return accepts the name without a question.
TEST_F(UiFileDialog, SaveProposesTheGivenNameInItsFolder) {
    FileDialogRequest req = StageSave();
    req.initialDir = "";
    req.initialName = "user_data\\stg7\\sub\\x.stg7k421";
    ScriptSource src;
    src.Keys({VK_RETURN});
    std::string path;
    ASSERT_TRUE(RunFileDialog(req, path, &src));
    EXPECT_EQ(path, GamePath(stg7_ / "sub/x.stg7k421"));
}

// The answer has the spelling found on disk, .stg7k421, and not the capitals that were typed.
TEST_F(UiFileDialog, JapaneseNamesComeBackInCp932) {
    ScriptSource src;
    src.Add(uitest::Text("日本語.STG7K421")).Keys({VK_RETURN});  // case is matched on disk
    std::string path;
    ASSERT_TRUE(RunFileDialog(StageOpen(), path, &src));
    EXPECT_EQ(path, GamePath(stg7_ / "日本語.stg7k421"));
    EXPECT_NE(path.find(Sj("日本語")), std::string::npos);
}

TEST_F(UiFileDialog, APathLongerThanTheGameCanHoldIsRefused) {
    // Each name alone stays below the usual 255 byte limit of a file system, but the whole path
    // comes to 296 bytes: 25 for the temporary folder, 16 for /user_data/stg7/, 241 for the two
    // long folders and 14 for the rest. The platform dialog tests pass buffers of 260.
    fs::path deep = stg7_ / std::string(120, 'd') / std::string(120, 'e');
    fs::create_directories(deep);
    std::ofstream(deep / "long.stg7k421") << "x";
    FileDialogRequest req = StageOpen();
    ScriptSource src;
    src.Add(uitest::Text((deep / "long.stg7k421").string())).Keys({VK_RETURN});
    src.Add(uitest::Turn()).Keys({VK_RETURN});  // the box
    src.Add(uitest::Turn()).Keys({VK_ESCAPE});
    std::string path;
    EXPECT_FALSE(RunFileDialog(req, path, &src));
    EXPECT_TRUE(src.queue.empty());
}

TEST_F(UiFileDialog, ALongFolderPathShowsItsEndWithinItsLabel) {
    fs::path deep = stg7_ / std::string(60, 'x') / "last";
    fs::create_directories(deep);
    FileDialogRequest req = StageOpen();
    // This folder is written with slashes, where the other requests use backslashes; the dialog
    // takes both.
    req.initialDir = (deep.lexically_relative(root_)).string();
    FileDialogProc proc(req, nullptr);
    DialogWindow w(FileDialogProc::Def(req), proc);
    w.Start();
    std::string shown = w.ItemText(kFileFolder);
    // rfind at position 0 asks whether the text begins with the ellipsis. The front of the path
    // gives way and the last folder stays readable.
    EXPECT_EQ(shown.rfind("…", 0), 0u);
    EXPECT_EQ(shown.substr(shown.size() - 5), "/last");
    // The label's width comes from the same definition the window was built from, so the check
    // follows a change of layout.
    for (const auto& c : FileDialogProc::Def(req).controls) {
        if (c.id == kFileFolder) {
            EXPECT_LE(Face().Width(shown, 16), c.rect.w);
        }
    }
}

TEST_F(UiFileDialog, TypingANameChoosesItsEntryWithoutRewritingTheName) {
    FileDialogRequest req = StageOpen();
    FileDialogProc proc(req, nullptr);
    DialogWindow w(FileDialogProc::Def(req), proc);
    w.Start();
    // Names the entry selected in the list, or "-" when the selection is negative, which means
    // none.
    auto chosen = [&] {
        int sel = w.ListSel(kFileList);
        return sel < 0 ? std::string("-") : (*w.ListItems(kFileList))[sel].text;
    };
    // The steps build on one another, since the name is not cleared between them: "x" makes "zx",
    // and the two Backspaces of the next step remove just that.
    struct Step {
        const char* typed;  // added to the name; '<' is a Backspace
        const char* want;
    } steps[] = {
        {"b", "B.STG7K300"},  // the first entry that begins so, without regard to case
        {"<", "-"},           // an empty name chooses nothing
        {"z", "Zfolder"},     // folders too
        {"x", "-"},           // nothing begins with "zx"
        {"<<old.stg7_300", "old.stg7_300"},
        {"<<<<<<<<<<<<.", "-"},  // ".." is never chosen by name
    };
    for (const auto& st : steps) {
        for (const char* p = st.typed; *p; ++p) {
            if (*p == '<') w.KeyDown(VK_BACK);
            else w.TextInput(std::string(1, *p));
        }
        EXPECT_EQ(chosen(), st.want) << st.typed;
    }
    // Empties what the last step left. "b." still begins B.STG7K300, so a dialog that completed
    // names would show the whole of it here.
    w.SetItemText(kFileName, "");
    w.TextInput("b.");
    EXPECT_EQ(w.ItemText(kFileName), "b.");  // the name stays as typed
}

// Five stops make the full circle, so the fifth press is back at the name and the second loop
// starts where the first did. Shift+Tab visits them in exactly the reverse order.
TEST_F(UiFileDialog, TabAndShiftTabCycleTheListTheNameAndTheButtons) {
    FileDialogRequest req = StageOpen();
    FileDialogProc proc(req, nullptr);
    DialogWindow w(FileDialogProc::Def(req), proc);
    w.Start();
    ASSERT_EQ(w.Focus(), kFileName);
    std::vector<int> forward, back;
    for (int i = 0; i < 5; ++i) {
        w.KeyDown(VK_TAB);
        forward.push_back(w.Focus());
    }
    for (int i = 0; i < 5; ++i) {
        w.KeyDown(VK_TAB, host::kModShift);
        back.push_back(w.Focus());
    }
    EXPECT_EQ(forward, (std::vector<int>{kFileOk, kFileCancel, kFileUp, kFileList, kFileName}));
    EXPECT_EQ(back, (std::vector<int>{kFileList, kFileUp, kFileCancel, kFileOk, kFileName}));
}

TEST_F(UiFileDialog, CoversTheTitlesAndCursorsOfTheScenesBelow) {
    // The select scene and the editor draw their titles and menu cursors
    // from (32, 32) on; the dialog is drawn over their last picture.
    for (const auto& req : {StageOpen(), StageSave()}) {
        FileDialogProc proc(req, nullptr);
        DialogWindow w(FileDialogProc::Def(req), proc);
        Rect f = w.Frame();
        // The frame has to span at least (32, 32) to (608, 448) of the 640 by 480 picture, or
        // parts of the old titles would show around it.
        EXPECT_LE(f.x, 32);
        EXPECT_LE(f.y, 32);
        EXPECT_GE(f.Right(), 640 - 32);
        EXPECT_GE(f.Bottom(), 480 - 32);
    }
}

// The same dialogs on the headless host, driven by the script's keys.
class UiFileDialogHeadless : public UiFileDialog {
protected:
    // The script is moved into the host, so its keys must all be added before this call, and
    // Dialogs() is used only after it.
    void Run(host::headless::Script s) {
        host::Install(host::headless::CreateHeadless(std::move(s)));
        InstallUiDialogs();
    }
    // The base class must still be called, as it restores the current folder and deletes the tree.
    // Installed() covers a test that ended before Run.
    void TearDown() override {
        if (host::Installed()) host::Uninstall();
        UiFileDialog::TearDown();
    }
};

// The number given with each key is its frame. Down from the name enters the list at the entry the
// typed text has chosen, so the arrows don't have to search for it.
TEST_F(UiFileDialogHeadless, TypedNameThenDownIntoTheListAndEnterThroughFolders) {
    host::headless::Script s;
    s.Type(2, "SU");                                             // chooses "sub"
    s.Press(VK_DOWN, 3).Press(VK_RETURN, 5);                     // into the list on "sub", open it
    s.Press(VK_DOWN, 7).Press(VK_DOWN, 9).Press(VK_RETURN, 11);  // "..", "deeper", open
    s.Press(VK_TAB, 13).Type(14, "t");                           // the name chooses the file in part
    s.Press(VK_DOWN, 15).Press(VK_RETURN, 17);                   // Enter on the entry opens the whole name
    Run(s);
    std::string path;
    ASSERT_TRUE(Dialogs().FileDialog(StageOpen(), path));
    EXPECT_EQ(path, GamePath(stg7_ / "sub/deeper/target.stg7k421"));
}

// With an empty name there is no entry to enter the list at, so Down starts at row 0. Going up
// selects the folder just left, and that is why the bare Return at frame 6 leads back into stg7.
TEST_F(UiFileDialogHeadless, DownIntoAListWithNothingChosenTakesItsFirstEntry) {
    host::headless::Script s;
    s.Press(VK_DOWN, 2).Press(VK_RETURN, 4);  // ".." comes first: up into user_data, on "stg7"
    s.Press(VK_RETURN, 6);                    // Enter on that folder opens it again
    s.Press(VK_TAB, 8).Type(9, "a.stg7k421").Press(VK_RETURN, 10);  // the list, then the name
    Run(s);
    std::string path;
    ASSERT_TRUE(Dialogs().FileDialog(StageOpen(), path));
    EXPECT_EQ(path, GamePath(stg7_ / "a.stg7k421"));
}

// If the repeats at frames 3, 5 and 7 got through, the name would be zzza.stg7k421, which doesn't
// exist, and no path would come back. The text at frame 12 counts because Z is up after frame 10.
TEST_F(UiFileDialogHeadless, AKeyHeldAsTheDialogOpensTypesNothingUntilReleased) {
    host::headless::Script s;
    s.Hold('Z', 1, 10);  // Z chose the menu entry that opened the dialog
    for (uint64_t f : {3, 5, 7}) s.Press('Z', f).Type(f, "z");  // its auto-repeat
    s.Type(12, "a.stg7k421").Press(VK_RETURN, 13);
    Run(s);
    std::string path;
    ASSERT_TRUE(Dialogs().FileDialog(StageOpen(), path));
    EXPECT_EQ(path, GamePath(stg7_ / "a.stg7k421"));
}

// Once the input is used up, the open question counts as "no" and the dialog as cancelled, so a
// script that is too short can't end in an overwrite.
TEST_F(UiFileDialogHeadless, KeysRunningOutAtTheOverwriteQuestionOverwriteNothing) {
    host::headless::Script s;
    s.Type(2, "a").Press(VK_RETURN, 3);  // a.stg7k421 exists: asked, "no" the default
    Run(s);
    std::string path = "kept";
    EXPECT_FALSE(Dialogs().FileDialog(StageSave(), path));  // then the dialog is cancelled
    EXPECT_EQ(path, "kept");
}
