// The headless host: scripts, messages per frame, captures, dialog answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "host/core/dialogs.h"
#include "host/core/headless.h"
#include "host/core/key_names.h"
#include "host/text/cp932.h"
#include "host/win/environment.h"
#include "host/win/sdl_host.h"
#include "host/win/vk.h"
#include "tests/driver/driver.h"

using host::headless::Script;

namespace {

Script Parse(const std::string& text) {
    Script s;
    std::string err;
    // EXPECT_TRUE does not stop the test, so after a parse error the caller still gets whatever s
    // holds.
    EXPECT_TRUE(host::headless::ParseScript(text, s, err)) << err;
    return s;
}

TEST(HeadlessScript, KeysHeldAndPressedPerFrameWithMessages) {
    testdriver::HeadlessSession s(Parse("hold 1-2 RIGHT\n"
                                        "press 2 z\n"
                                        "hold 3- 0x26   # up from frame 3 on\n"));
    // A new session is already in frame 1: the script's first frame can be seen before any
    // StepFrame.
    auto& h = s.Host();
    EXPECT_TRUE(h.KeyHeld(VK_RIGHT));
    EXPECT_FALSE(h.KeyHeld('Z'));
    auto m = s.DrainMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].msg, WM_KEYDOWN);
    EXPECT_EQ(m[0].wParam, static_cast<uint64_t>(VK_RIGHT));

    s.StepFrame(); // frame 2
    EXPECT_TRUE(h.KeyHeld(VK_RIGHT));
    EXPECT_TRUE(h.KeyHeld('Z'));
    m = s.DrainMessages();
    // RIGHT is still held but brings no second message. Only the new key is reported, so one
    // message is left for Z.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].wParam, static_cast<uint64_t>('Z'));

    s.StepFrame(); // frame 3
    EXPECT_FALSE(h.KeyHeld(VK_RIGHT));
    EXPECT_FALSE(h.KeyHeld('Z'));
    EXPECT_TRUE(h.KeyHeld(VK_UP));
    m = s.DrainMessages();
    // RIGHT and Z end with frame 2, and their releases come before the press that starts in frame
    // 3.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].msg, WM_KEYUP);
    EXPECT_EQ(m[1].msg, WM_KEYUP);
    EXPECT_EQ(m[2].msg, WM_KEYDOWN);
    EXPECT_EQ(m[2].wParam, static_cast<uint64_t>(VK_UP));
    s.StepFrames(100);
    EXPECT_TRUE(h.KeyHeld(VK_UP));
}

TEST(HeadlessScript, RepeatedPressGivesAKeyDownEachFrame) {
    testdriver::HeadlessSession s(Parse("press 1 DOWN\npress 2 DOWN\n"));
    auto m = s.DrainMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].lParam, 1);
    s.StepFrame();
    m = s.DrainMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].msg, WM_KEYDOWN);
    // The low word is the repeat count 1 and bit 30 says the key was down before. Presses in
    // neighbouring frames join up, so no WM_KEYUP comes between them.
    EXPECT_EQ(m[0].lParam, 1 | (int64_t{1} << 30)); // never released: an auto-repeat
}

TEST(HeadlessScript, LinesAddedBetweenFramesStillCount) {
    testdriver::HeadlessSession s;
    s.StepFrame();
    // Frame() counts finished frames. It is 1 after one step while the game is in frame 2, hence
    // the + 1. The host must look at the script again when asked, because KeyHeld sees the new
    // line without another step.
    s.Script().Press(VK_RETURN, s.Frame() + 1); // the frame the game is now in
    EXPECT_TRUE(s.Host().KeyHeld(VK_RETURN));
    auto m = s.DrainMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].msg, WM_KEYDOWN);
    s.StepFrame();
    EXPECT_FALSE(s.Host().KeyHeld(VK_RETURN));
}

TEST(HeadlessScript, MouseTextAndSideLessModifiers) {
    testdriver::HeadlessSession s(Parse("click 1 100 200\n"
                                        "type 2 ソード\\n2\n"
                                        "hold 2 LSHIFT\n"));
    auto& h = s.Host();
    host::MousePos p;
    ASSERT_TRUE(h.GetMouse(p));
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 200);
    EXPECT_TRUE(h.KeyHeld(VK_LBUTTON));
    auto m = s.DrainMessages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].msg, WM_MOUSEMOVE);
    EXPECT_EQ(m[1].msg, WM_LBUTTONDOWN);
    // Mouse messages pack x into the low word and y into the high word: 100 + 200 * 65536 =
    // 13107300.
    EXPECT_EQ(m[1].lParam, 100 | (200 << 16));
    s.StepFrame();
    EXPECT_FALSE(h.KeyHeld(VK_LBUTTON));
    EXPECT_TRUE(h.KeyHeld(VK_SHIFT));
    m = s.DrainMessages();
    // The key message comes first although its line is last in the script. Holding LSHIFT gives
    // one key message, not one for the left key and another for plain Shift. The click from frame
    // 1 is released here, as a click lasts one frame.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].msg, WM_KEYDOWN);
    EXPECT_EQ(m[1].msg, WM_LBUTTONUP); // the frame's events in script order
    EXPECT_EQ(m[2].msg, WM_HOST_TEXTINPUT);
    // The C++ literal holds a backslash and an n; the script parser turns the pair into a line
    // break. The text arrives as UTF-8, not CP932.
    EXPECT_EQ(m[2].text, "ソード\n2");
}

TEST(HeadlessScript, KeyMessagesCarryTheModifiersHeldInTheirFrame) {
    testdriver::HeadlessSession s(Parse("hold 1-2 RSHIFT\n"
                                        "hold 2 CONTROL\n"
                                        "press 2 TAB\n"
                                        "press 3 A\n"
                                        "hold 3 LMENU\n"));
    // Finds the first message for this key and message type and returns its modifiers. A missing
    // message is a test failure, and 0xFFu is then returned only to have a value. Its u matters:
    // both returns must deduce the same type.
    auto mods = [](const std::vector<host::Message>& m, uint64_t vk, uint32_t msg) {
        for (const auto& x : m)
            if (x.wParam == vk && x.msg == msg) return x.mods;
        ADD_FAILURE() << "no message for key " << vk;
        return 0xFFu;
    };
    auto m = s.DrainMessages();
    EXPECT_EQ(mods(m, VK_SHIFT, WM_KEYDOWN), host::kModShift);
    s.StepFrame();
    m = s.DrainMessages();
    EXPECT_EQ(mods(m, VK_TAB, WM_KEYDOWN), host::kModShift | host::kModCtrl);
    s.StepFrame();
    m = s.DrainMessages();
    // Releases carry the frame's modifiers too: Shift and Ctrl are up here,
    // Alt is down, so these are system-key messages.
    EXPECT_EQ(mods(m, VK_SHIFT, WM_SYSKEYUP), host::kModAlt);
    EXPECT_EQ(mods(m, 'A', WM_SYSKEYDOWN), host::kModAlt);
    s.StepFrame();
    // Frame 4 holds nothing. Alt went up together with A, so the release is a plain WM_KEYUP
    // without modifiers, unlike the presses in frame 3.
    EXPECT_EQ(mods(s.DrainMessages(), 'A', WM_KEYUP), 0u);
}

TEST(HeadlessScript, WarpedPointerHoldsUntilTheScriptMovesIt) {
    testdriver::HeadlessSession s(Parse("down 2 left\nmouse 3 7 8\n"));
    auto& h = s.Host();
    h.SetMouseKnown(false);
    // The warp makes the position known again after SetMouseKnown(false), which is why GetMouse
    // succeeds below.
    h.WarpMouse(318, 343);
    host::MousePos p;
    ASSERT_TRUE(h.GetMouse(p));
    EXPECT_EQ(p.x, 318);
    EXPECT_EQ(p.y, 343);
    EXPECT_TRUE(s.DrainMessages().empty()); // no input of its own
    s.StepFrame();
    auto m = s.DrainMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].msg, WM_LBUTTONDOWN); // pressed where the pointer was put
    // The script's `down 2 left` names no position, so the message takes the warped one. In frame
    // 3 the mouse line replaces it.
    EXPECT_EQ(m[0].lParam, 318 | (343 << 16));
    s.StepFrame();
    ASSERT_TRUE(h.GetMouse(p));
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 8);
}

TEST(HeadlessScript, JoystickPresenceAndRanges) {
    testdriver::HeadlessSession s(Parse("joystick 1\njoy 2-3 0 0 65535 5\n"));
    auto& h = s.Host();
    host::JoyInfo j;
    EXPECT_TRUE(h.JoyGetPos(0, j)); // present, centred before its range
    // The axes run from 0 to 65535, and 65535 / 2 rounded down is 32767.
    EXPECT_EQ(j.x, 32767u);
    EXPECT_EQ(j.buttons, 0u);
    EXPECT_TRUE(h.JoyGetPos(1, j));
    EXPECT_FALSE(h.JoyGetPos(2, j));
    s.StepFrame();
    ASSERT_TRUE(h.JoyGetPos(0, j));
    EXPECT_EQ(j.x, 0u);
    EXPECT_EQ(j.y, 65535u);
    EXPECT_EQ(j.buttons, 5u);
}

TEST(HeadlessScript, QuitPostsCloseAfterTheLastFrameAndCapturesAreKept) {
    testdriver::HeadlessSession s(Parse("capture 2\nquit 3\n"));
    std::vector<uint32_t> px(640 * 480, 0x00112233);
    s.StepFrame();
    // This step ends frame 2 and hands over its picture, the one that `capture 2` asks for. The
    // first step needed none.
    s.StepFrame(&px);
    // Empties the queue, so that the single message found after the next step must come from `quit
    // 3`.
    s.DrainMessages();
    s.StepFrame();
    auto m = s.DrainMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].msg, WM_CLOSE);
    // The captures are keyed by frame number. The count is asserted first because at(2) would
    // throw if the picture were missing.
    ASSERT_EQ(s.Host().Captures().count(2), 1u);
    EXPECT_EQ(s.Host().Captures().at(2)[5], 0x00112233u);
    EXPECT_EQ(s.Frame(), 3u);
}

TEST(HeadlessScript, CaptureWritesPng) {
    std::string dir = ::testing::TempDir();
    testdriver::HeadlessSession s(Parse("capture 1\n"), dir);
    std::vector<uint32_t> px(640 * 480, 0x00FF0000);
    s.StepFrame(&px);
    // The name carries the frame number padded to six digits. Byte 0 of a PNG file is 0x89, so the
    // letters are read from byte 1.
    std::ifstream f(dir + "/frame_000001.png", std::ios::binary);
    ASSERT_TRUE(f.good());
    char sig[8];
    f.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

TEST(HeadlessScript, BadLinesAreRefusedWithTheLineNumber) {
    // Among these are a frame 0, though frames start at 1, an axis above 65535, a range that runs
    // backwards and a click without its y.
    const char* bad[] = {"hold 1 NOSUCHKEY", "press 0 Z", "quit", "joy 1 0 70000 0", "frobnicate 3",
                         "hold 5-2 Z", "click 1 10"};
    for (const char* text : bad) {
        Script s;
        std::string err;
        EXPECT_FALSE(host::headless::ParseScript(std::string("# ok\n") + text, s, err)) << text;
        EXPECT_EQ(err.rfind("line 2:", 0), 0u) << err;
    }
}

TEST(HeadlessScript, FaultsInsideALineAreNamed) {
    // An open range such as 5- is fine for hold but not for capture. `quit 0` and `joy 1 16 0 0`
    // have the right word count yet a value out of range, and they are answered with the usage
    // line of their command.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"frobnicate 3", "line 1: unknown command frobnicate"},
        {"capture 2 5-", "line 1: bad frame 5-"},
        {"capture 1-200000", "line 1: bad frame 1-200000"},
        {"press 1-2 Z", "line 1: press takes one frame"},
        {"hold 1 Z NOSUCHKEY", "line 1: unknown key NOSUCHKEY"},
        {"down 1 left 5 y", "line 1: bad position"},
        {"quit 0", "line 1: quit FRAME"},
        {"joy 1 16 0 0", "line 1: joy FRAME ID X Y [BUTTONS] (axes 0..65535)"},
    };
    for (const auto& c : cases) {
        Script s;
        std::string err;
        EXPECT_FALSE(host::headless::ParseScript(c.line, s, err)) << c.line;
        EXPECT_EQ(err, c.error) << c.line;
    }
}

// Every command the usage text lists takes a good line and refuses a wrong
// word count with its own usage line.
TEST(HeadlessScript, EveryUsageLineParsesAndIsTheErrorForAWrongWordCount) {
    struct Lines {
        const char* good;
        const char* wrongCount; // null: any count is taken
    };
    // A new script command needs an entry here as well as in the usage text, or the loop below
    // stops at its usage line. `text` has no wrong count, because even the bare word is accepted.
    const std::map<std::string, Lines> lines = {
        {"quit", {"quit 5", "quit 5 6"}},
        {"clock", {"clock 1000", "clock"}},
        {"capture", {"capture 1 3-5", "capture"}},
        {"hold", {"hold 1-3 LEFT", "hold 1"}},
        {"press", {"press 2 z x", "press 2"}},
        {"type", {"type 3 hi there", "type 3"}},
        {"mouse", {"mouse 1 10 20", "mouse 1 10"}},
        {"down", {"down 1 left 5 6", "down 1 left 5"}},
        {"up", {"up 2 right", "up 2"}},
        {"click", {"click 1 10 20 middle", "click 1 10 20 left 1"}},
        {"wheel", {"wheel 1 -2", "wheel 1"}},
        {"joystick", {"joystick 3", "joystick 3 4"}},
        {"joy", {"joy 1-4 0 100 200 3", "joy 1 0 100"}},
        {"post", {"post 1 0x100 1 2", "post 1 0x100 1 2 3"}},
        {"msgbox", {"msgbox yes", "msgbox yes no"}},
        {"file", {"file a/b.stg7k", "file"}},
        {"launch", {"launch 1 0", "launch 1 0 0"}},
        {"text", {"text name", nullptr}},
        {"textcheck", {"textcheck 1 name", "textcheck"}},
    };
    std::istringstream usage(host::headless::ScriptUsage());
    std::string u;
    std::map<std::string, int> listed;
    while (std::getline(usage, u)) {
        // The first word is the command. Without a space find gives npos, and substr then takes
        // the whole line.
        std::string name = u.substr(0, u.find(' '));
        ++listed[name];
        auto it = lines.find(name);
        ASSERT_NE(it, lines.end()) << "no example line for: " << u;
        Script s;
        std::string err;
        EXPECT_TRUE(host::headless::ParseScript(it->second.good, s, err)) << err;
        if (!it->second.wrongCount) continue;
        EXPECT_FALSE(host::headless::ParseScript(it->second.wrongCount, s, err)) << it->second.wrongCount;
        // The error must repeat the usage line word for word, which keeps the help text and the
        // parser's messages the same.
        EXPECT_EQ(err, "line 1: " + u);
    }
    // The loop above catches usage lines without an example; this catches the reverse. operator[]
    // creates a 0 for a command that was not listed, so the comparison with 1 fails for missing
    // and doubled ones alike.
    for (const auto& [name, l] : lines) EXPECT_EQ(listed[name], 1) << name << " listed once in the usage";
}

TEST(HeadlessDialogs, AnswersComeFromTheScriptThenDefaults) {
    testdriver::HeadlessSession s(Parse("msgbox no\n"
                                        "file user_data/ソード.stg7k\n"
                                        "file cancel\n"
                                        "launch 1 1\n"
                                        "text 名前\n"));
    auto& d = host::Dialogs();
    // Each kind of dialog uses up its own answers in script order. The calls below therefore
    // depend on their sequence: the second box finds no answer left and falls back to its default.
    EXPECT_EQ(d.MessageBox("q", "c", MB_YESNO), IDNO);
    EXPECT_EQ(d.MessageBox("q2", "c", MB_YESNO), IDYES); // none left: the first button
    auto boxes = s.Host().MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "q");
    EXPECT_EQ(boxes[0].result, IDNO);

    std::string path;
    ASSERT_TRUE(d.FileDialog({}, path));
    // The script is UTF-8 with forward slashes, while the game receives CP932 with backslashes.
    EXPECT_EQ(path, host::text::Utf8ToCp932("user_data\\ソード.stg7k"));
    EXPECT_FALSE(d.FileDialog({}, path));
    // Both calls return false for different reasons: the first uses up `file cancel`, the second
    // finds the list empty, which counts as cancelling.
    EXPECT_FALSE(d.FileDialog({}, path));

    auto l = d.LaunchDialog(0, false);
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.mode, 1);
    EXPECT_TRUE(l.dontShowAgain);

    host::TextDialogRequest req;
    req.text = "old";
    // Each of the two characters takes two bytes in CP932, so a limit of 2 keeps exactly the
    // first.
    req.maxBytes = 2; // cuts before the second double-byte character
    req.checkBox = true;
    auto t = d.TextDialog(req);
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.text, host::text::Utf8ToCp932("名"));
    EXPECT_TRUE(t.checkBox);
    t = d.TextDialog(req);
    EXPECT_FALSE(t.ok);
    // With no answer left the dialog is cancelled and gives back the text it was opened with.
    EXPECT_EQ(t.text, "old");
}

TEST(VirtualKeys, NamesAndScancodes) {
    struct Case {
        const char* name;
        int vk;
    } cases[] = {{"LEFT", VK_LEFT}, {"vk_escape", VK_ESCAPE}, {"z", 'Z'}, {"7", '7'}, {"F12", 0x7B},
                 {"F24", 0x87},     {"NUMPAD5", 0x65},      {"0x41", 'A'}, {"37", VK_LEFT}, {"ENTER", VK_RETURN}};
    // A single digit is the key with that label, so "7" is 0x37. Longer numbers are key codes:
    // "37" is decimal and equals 0x25, VK_LEFT. Letter case and a leading vk_ make no difference.
    for (const Case& c : cases) EXPECT_EQ(host::VkFromName(c.name), c.vk) << c.name;
    EXPECT_EQ(host::VkFromName("F25"), -1);
    EXPECT_EQ(host::VkFromName("0x100"), -1);
    EXPECT_EQ(host::VkFromName(host::VkName(VK_OEM_102)), VK_OEM_102);
    // SDL scancodes (USB usage numbers): A=4, 1=30, Return=40, F1=58, Left=80, KP 0=98.
    EXPECT_EQ(host::win::VkFromScancode(4), 'A');
    EXPECT_EQ(host::win::VkFromScancode(30), '1');
    // In scancodes 0 follows 9, but in key codes '0' comes before '1', so one fixed offset cannot
    // map the digits.
    EXPECT_EQ(host::win::VkFromScancode(39), '0');
    EXPECT_EQ(host::win::VkFromScancode(40), VK_RETURN);
    EXPECT_EQ(host::win::VkFromScancode(58), VK_F1);
    EXPECT_EQ(host::win::VkFromScancode(80), VK_LEFT);
    EXPECT_EQ(host::win::VkFromScancode(98), VK_NUMPAD0);
    EXPECT_EQ(host::win::VkFromScancode(225), VK_LSHIFT);
    EXPECT_EQ(host::win::VkFromScancode(-1), 0);
    unsigned char state[512] = {};
    state[225] = 1; // left shift
    // The array is not initialised, so the snapshot must write false for keys that are up; the
    // check of VK_CONTROL relies on it.
    bool held[256];
    host::win::VkSnapshotFromScancodes(state, 512, held);
    EXPECT_TRUE(held[VK_SHIFT]);
    EXPECT_TRUE(held[VK_LSHIFT]);
    EXPECT_FALSE(held[VK_CONTROL]);
}

TEST(RealHostMapping, LetterboxIsUndone) {
    using host::win::WindowToPicture;
    auto p = WindowToPicture(0, 0, 640, 480);
    EXPECT_EQ(p.x, 0);
    p = WindowToPicture(1279, 959, 1280, 960); // doubled
    // The picture is 640x480 whatever the window size. Here the scale is 2, and 1279 / 2 rounded
    // down gives the last column, 639.
    EXPECT_EQ(p.x, 639);
    EXPECT_EQ(p.y, 479);
    p = WindowToPicture(320, 0, 1280, 480); // 320 px bars left and right
    EXPECT_EQ(p.x, 0);
    p = WindowToPicture(100, 0, 1280, 480); // in the bar: outside the picture
    EXPECT_LT(p.x, 0);
}

TEST(RealHostMapping, WarpTargetsMapBackOntoThePicturePoint) {
    using host::win::PictureToWindow;
    using host::win::WindowToPicture;
    auto w = PictureToWindow(0, 0, 1280, 480); // past the left bar
    EXPECT_EQ(w.x, 320);
    EXPECT_EQ(w.y, 0);
    struct Size {
        // None of the windows is smaller than the picture, so every picture column and row has a
        // window pixel of its own. In a smaller window several would share one and could not map
        // back. Sizes such as 1000x700 give fractional scales, where wrong rounding would land on
        // a neighbour.
        int w, h;
    } sizes[] = {{640, 480}, {1280, 960}, {1280, 480}, {960, 720}, {1000, 700}, {1366, 768}, {2561, 1441}};
    for (const Size& z : sizes) {
        for (int x = 0; x < 640; ++x) {
            auto p = WindowToPicture(PictureToWindow(x, 0, z.w, z.h).x, 0, z.w, z.h);
            ASSERT_EQ(p.x, x) << z.w << "x" << z.h;
        }
        for (int y = 0; y < 480; ++y) {
            auto q = PictureToWindow(0, y, z.w, z.h);
            ASSERT_EQ(WindowToPicture(q.x, q.y, z.w, z.h).y, y) << z.w << "x" << z.h;
        }
    }
}

} // namespace

namespace {

TEST(HostEnvironment, HeadlessHostWithScriptFromTheEnvironment) {
    std::string path = ::testing::TempDir() + "/env_script.txt";
    // The temporary stream is closed at the end of this statement, so the script is on disk before
    // the host reads it.
    std::ofstream(path) << "hold 1 SPACE\nquit 1\n";
    ::setenv("GAME_HOST", "headless", 1);
    ::setenv("GAME_SCRIPT", path.c_str(), 1);
    ::setenv("GAME_CAPTURE_DIR", ::testing::TempDir().c_str(), 1);
    auto h = host::CreateFromEnvironment();
    ::unsetenv("GAME_HOST");
    ::unsetenv("GAME_SCRIPT");
    ::unsetenv("GAME_CAPTURE_DIR");
    ASSERT_EQ(h->Kind(), host::Backend::Headless);
    // Clears any host installed earlier before this one goes in. After the move h is empty, so the
    // key is asked through host::Get().
    host::Uninstall();
    host::Install(std::move(h));
    EXPECT_TRUE(host::Get().KeyHeld(VK_SPACE));
    host::Uninstall();
}

TEST(HostEnvironmentDeathTest, BadScriptStopsWithTheErrorAndTheUsage) {
    // In this style the child process starts the test program again and runs this test from the
    // top up to EXPECT_EXIT, so it writes the script and sets the variables itself. The exit ends
    // the child only, and the parent compares its code and error output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string path = ::testing::TempDir() + "/bad_env_script.txt";
    std::ofstream(path) << "quit 1\nfrobnicate 1\n";
    ::setenv("GAME_HOST", "headless", 1);
    ::setenv("GAME_SCRIPT", path.c_str(), 1);
    EXPECT_EXIT(host::CreateFromEnvironment(), ::testing::ExitedWithCode(2),
                "line 2: unknown command frobnicate\nscript commands:\nquit FRAME\nclock MS\n");
    ::unsetenv("GAME_HOST");
    ::unsetenv("GAME_SCRIPT");
}

} // namespace
