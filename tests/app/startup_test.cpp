// Start-up and shutdown of the real program on the headless host: the
// report, the single instance, every failure path, the launch dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "app/system_ini.h"
#include "host/sys/instance.h"
#include "host/text/cp932.h"
#include "tests/app/shell_fixture.h"

namespace {

// Each test makes a scratch game folder, shapes its System.ini or files, starts the program
// in-process through ShellRun, and then checks the program's globals, exit code, recorded dialogs
// and files. The GameFolder is declared before the ShellRun so that it is destroyed after it: a
// run still going is closed by ShellRun's destructor, which needs the folder to be current.
// Program state is global and outlives a test, so ShellRun's constructor resets the scene
// variables and the dialog list. Helpers split the report into lines and turn the program's texts
// into UTF-8.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The program's texts are CP932, while the expected strings here are UTF-8, so texts are converted
// before they are compared.
std::string Utf8(const std::string& cp932) { return host::text::Cp932ToUtf8(cp932); }

// Keeps message boxes only, in the order asked; a launch dialog does not count. The list is
// cleared when a ShellRun is constructed, so it covers the latest run.
std::vector<std::string> BoxTexts(ShellRun& run) {
    std::vector<std::string> out;
    for (const auto& d : host::ui::AskedDialogs())
        if (d.kind == host::ui::AskedDialog::Kind::MessageBox) out.push_back(Utf8(d.text));
    return out;
}

TEST(StartUp, ReportLinesInOrderThenTitleAndCleanEnd) {
    GameFolder dir;
    // Bpp 0 and VSync 2 leave the choice to start-up; the decided values, 32 and 0 here, replace
    // them in g_SystemIni.
    dir.SetIni(0, 1, 0, 2);
    ShellRun run;
    ASSERT_TRUE(run.Start());
    // Start-up decided: DirectDraw in a window at the desktop's depth, no vertical sync.
    EXPECT_EQ(g_SystemIni.nValue[INI_DIRECT3D], 0);
    EXPECT_EQ(g_SystemIni.nValue[INI_BPP], 32);
    EXPECT_EQ(g_SystemIni.nValue[INI_VSYNC], 0);
    EXPECT_EQ(g_bWindowed, 1);
    EXPECT_EQ(g_bTimerPacing, 1);
    EXPECT_EQ(g_nFrameRate, 60);
    EXPECT_TRUE(IsDirectDraw());
    EXPECT_TRUE(g_Surface[SURFACE_DEBUG].lpDDS != nullptr);

    ASSERT_TRUE(run.RunTo(30));
    EXPECT_EQ(g_nScene, SCENE_TITLE);
    ASSERT_NE(g_SceneManager.m_lpTitle, nullptr);
    // The music can be switched off in the construction data, and then there is no track to
    // expect.
    if (g_Construction.m_bMusic) {
        EXPECT_EQ(g_Midi.nTrackId, 0); // the title music plays
    }
    run.Close();
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(g_SceneManager.m_lpTitle, nullptr);
    EXPECT_EQ(g_lpDDCon, nullptr);

    const auto lines = Lines(dir.Read("Report.txt"));
    const std::vector<std::string> prefixes = {"App : ver 421", "OS : ",      "CPU : ",    "Mem Total : ",
                                               "Mem Free : ",   "Vir Total : ", "Vir Free : ", "HD Free : ",
                                               "Mode : Window", "Bpp : 32",  "VRAM Total : ", "VRAM Free : ",
                                               "RR : 60"};
    // The loop below indexes by prefix, so a short report has to stop the test here.
    ASSERT_GE(lines.size(), prefixes.size());
    // rfind from position 0 can match only at the start of the line. What follows the prefix
    // differs between machines, and further lines after these are allowed.
    for (size_t i = 0; i < prefixes.size(); ++i) EXPECT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << lines[i];
    EXPECT_TRUE(BoxTexts(run).empty());
}

TEST(StartUp, SecondInstanceIsRefused) {
    GameFolder dir;
    dir.SetIni(0, 1, 0, 2);
    host::InstanceLock other;
    // The lock file lives under XDG_RUNTIME_DIR, which GameFolder has just pointed at the scratch
    // folder. Taken before that, the lock would be in another place and the run would not meet it.
    ASSERT_TRUE(other.Acquire());
    ShellRun run;
    EXPECT_FALSE(run.Start());
    EXPECT_EQ(run.ExitCode(), kExitStartFailed);
    EXPECT_FALSE(run.Host().HasWindow());
    const auto asked = host::ui::AskedDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(Utf8(asked[0].text), "既に起動しています");
    EXPECT_EQ(Utf8(asked[0].title), "二重起動");
    // The report is still written before the check.
    EXPECT_EQ(Lines(dir.Read("Report.txt")).at(0), "App : ver 421");
}

// System.ini missing, or there but not a file that can be read.
class StartUpNoIni : public ::testing::TestWithParam<bool> {};

TEST_P(StartUpNoIni, MessageThenTheGameGoesOnWithDefaults) {
    GameFolder dir;
    dir.Remove("System.ini");
    // A directory of that name exists but cannot be read as a file. Unlike file permissions, this
    // also works when the tests run as root.
    if (GetParam()) std::filesystem::create_directories(dir.Path() / "System.ini");
    ShellRun run;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(BoxTexts(run), std::vector<std::string>{"System.ini の読み込みに失敗しました！"});
    EXPECT_NE(Utf8(dir.Read("Report.txt")).find("System.ini の読み込みに失敗しました！"), std::string::npos);
    // Defaults: DirectDraw full screen, 8 bits per pixel, vertical sync off from 6.0 on.
    EXPECT_EQ(g_bWindowed, 0);
    // With no depth given, DirectDraw full screen takes 8 bits, where Direct3D full screen takes
    // 32.
    EXPECT_EQ(g_nScreenBpp, 8);
    EXPECT_EQ(g_SystemIni.nValue[INI_VSYNC], 0);
    EXPECT_EQ(g_SystemIni.nValue[INI_FPS], 1);
    EXPECT_TRUE(run.Host().IsFullscreen());
    // The title fades in through the 8-bit palette: dark at first, the
    // palette as loaded once the fade has completed.
    auto same = [] {
        // Only the three colours are compared; peFlags may differ.
        for (int i = 0; i < 256; ++i)
            if (g_PaletteBackup[i].peRed != g_Palette[i].peRed || g_PaletteBackup[i].peGreen != g_Palette[i].peGreen ||
                g_PaletteBackup[i].peBlue != g_Palette[i].peBlue)
                return false;
        return true;
    };
    ASSERT_TRUE(run.RunTo(5));
    EXPECT_FALSE(same());
    auto level = [](const PALETTEENTRY& e) { return e.peRed + e.peGreen + e.peBlue; };
    // The brightest loaded entry is the one to test, since a black entry cannot get darker and
    // would never show the fade.
    int bright = 0;
    for (int i = 1; i < 256; ++i)
        if (level(g_Palette[i]) > level(g_Palette[bright])) bright = i;
    EXPECT_LT(level(g_PaletteBackup[bright]), level(g_Palette[bright]));
    ASSERT_TRUE(run.RunTo(20));
    EXPECT_TRUE(same());
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUpNoIni, ::testing::Values(false, true),
                         [](const auto& i) { return std::string(i.param ? "Unreadable" : "Missing"); });

// One row of the table: name becomes the test's suffix, the three numbers go into System.ini, and
// message is the expected text in UTF-8.
struct RefusedMode {
    const char* name;
    int d3d, window, bpp;
    const char* message;
};

class StartUpRefused : public ::testing::TestWithParam<RefusedMode> {};

TEST_P(StartUpRefused, ScreenModeMessageEndsTheProgram) {
    const auto& c = GetParam();
    GameFolder dir;
    dir.SetIni(c.d3d, c.window, c.bpp, 0);
    ShellRun run;
    EXPECT_FALSE(run.Start());
    EXPECT_EQ(run.ExitCode(), kExitStartFailed);
    // Comparing the whole list also proves that no second box followed the first.
    EXPECT_EQ(BoxTexts(run), std::vector<std::string>{c.message});
    EXPECT_EQ(g_lpDDCon, nullptr);
    EXPECT_EQ(lpDTCon, nullptr);
}

// The desktop of the headless host is 32 bits deep. A 16-bit window is a supported depth that does
// not match it and gets the first text; the 8-bit window, 24-bit DirectDraw and 8-bit Direct3D
// rows get the second.
const char* kWindowDepth = "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！";
const char* kOtherMode = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";

INSTANTIATE_TEST_SUITE_P(Cases, StartUpRefused,
                         ::testing::Values(RefusedMode{"DirectDrawWindow16", 0, 1, 16, kWindowDepth},
                                           RefusedMode{"Direct3DWindow16", 1, 1, 16, kWindowDepth},
                                           RefusedMode{"DirectDrawWindow8", 0, 1, 8, kOtherMode},
                                           RefusedMode{"DirectDrawFull24", 0, 0, 24, kOtherMode},
                                           RefusedMode{"Direct3DFull8", 1, 0, 8, kOtherMode}),
                         [](const auto& i) { return std::string(i.param.name); });

// file is a path in the scratch folder with forward slashes, while message quotes the program's
// own spelling with backslashes.
struct MissingFile {
    const char* name;
    const char* file;
    const char* message;
};

class StartUpMissing : public ::testing::TestWithParam<MissingFile> {};

TEST_P(StartUpMissing, StartUpShowsWhyAndFails) {
    GameFolder dir;
    dir.SetIni(0, 1, 0, 2);
    // The folder starts as a full copy, so this file is the only thing missing and the single
    // message must be about it.
    dir.Remove(GetParam().file);
    ShellRun run;
    EXPECT_FALSE(run.Start());
    EXPECT_EQ(run.ExitCode(), kExitStartFailed);
    EXPECT_EQ(BoxTexts(run), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(g_lpDDCon, nullptr); // shut down after the partial start
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpMissing,
    ::testing::Values(MissingFile{"Palette", "bmp/Palette.bmp", "bmp\\Palette.bmp の読み込みに失敗！"},
                      MissingFile{"DebugFont", "bmp/Debug.bmp", "bmp\\Debug.bmp の読み込みに失敗！"},
                      MissingFile{"SoundEffect", "wave/決定.wav", "効果音の読み込みに失敗しました！"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(StartUp, ReportThatCannotBeWrittenShowsWhyAndFails) {
    GameFolder dir;
    dir.SetIni(0, 1, 0, 2);
    std::filesystem::create_directories(dir.Path() / "Report.txt"); // in the way of the file
    ShellRun run;
    EXPECT_FALSE(run.Start());
    EXPECT_EQ(run.ExitCode(), kExitStartFailed);
    ASSERT_EQ(BoxTexts(run).size(), 1u);
    // Only the start is compared, which leaves the program free to add details after it.
    EXPECT_EQ(BoxTexts(run)[0].rfind("Report.txt を作成できません！", 0), 0u);
}

TEST(StartUp, LaunchDialogAbortedEndsTheProgram) {
    GameFolder dir;
    // Direct3D=2 makes start-up ask with the launch dialog; a saved Boot.dat could skip it, so
    // that file is removed as well.
    dir.SetIni(2, 1, 0, 2);
    dir.Remove("user_data/Boot.dat");
    host::headless::Script s;
    // The answer has to be in the script before the run, because the dialog is asked inside Start.
    s.AbortLaunch();
    ShellRun run(s);
    EXPECT_FALSE(run.Start());
    EXPECT_EQ(run.ExitCode(), kExitOk); // the player's own choice
    const auto asked = host::ui::AskedDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, host::ui::AskedDialog::Kind::Launch);
    EXPECT_EQ(asked[0].mode, 1); // no Boot.dat: Direct3D selected
    // An aborted dialog leaves no saved choice behind.
    EXPECT_FALSE(dir.Exists("user_data/Boot.dat"));
}

TEST(StartUp, LaunchDialogChoiceIsSavedAndSkipsTheDialogNextTime) {
    GameFolder dir;
    dir.SetIni(2, 1, 0, 2);
    dir.Remove("user_data/Boot.dat");
    {
        host::headless::Script s;
        // Answers mode 0, DirectDraw, and asks for no dialog next time; these are the two numbers
        // later found in Boot.dat.
        s.AnswerLaunch(0, true);
        ShellRun run(s);
        ASSERT_TRUE(run.Start());
        EXPECT_TRUE(IsDirectDraw());
        EXPECT_EQ(g_SystemIni.nValue[INI_DIRECT3D], 0);
        run.Close();
    }
    // The length is given because the text begins with zero bytes and would otherwise be empty.
    // Mode 0 comes first, then the flag 1, four bytes each.
    EXPECT_EQ(dir.Read("user_data/Boot.dat"), std::string("\0\0\0\0\1\0\0\0", 8));
    {
        // No answer is scripted this time, and the new ShellRun has emptied the dialog list, so an
        // empty list means the saved choice was used.
        ShellRun run;
        ASSERT_TRUE(run.Start());
        EXPECT_TRUE(host::ui::AskedDialogs().empty());
        EXPECT_TRUE(IsDirectDraw());
        run.Close();
    }
}

TEST(StartUp, Direct3DWindowAndFullScreenChooseTheirDepth) {
    GameFolder dir;
    dir.SetIni(1, 0, 0, 2);
    ShellRun run;
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(IsDirect3D());
    EXPECT_EQ(g_nScreenBpp, 32);
    // The same VSync 2 that became 0 for the DirectDraw window becomes 1 here.
    EXPECT_EQ(g_SystemIni.nValue[INI_VSYNC], 1);
    EXPECT_TRUE(run.Host().IsFullscreen());
    EXPECT_TRUE(run.RunTo(20));
    EXPECT_NE(g_SceneManager.m_lpTitle, nullptr);
}

// Direct3D that cannot start, after its context was made.
bool Direct3DFails(int bD3D, HWND hWnd, int w, int h, int bpp, int vsync, int windowed, int backs, int refresh,
                   int useRefresh, SD* table, BitmapListEntry* list, int count, int reserved) {
    // The real call runs first, so the fallback has to cope with Direct3D state that already
    // exists. A DirectDraw call keeps its true result.
    const bool ok = DDInit(bD3D, hWnd, w, h, bpp, vsync, windowed, backs, refresh, useRefresh, table, list, count, reserved);
    return ok && !bD3D;
}

TEST(StartUp, Direct3DThatCannotStartFallsBackToDirectDraw) {
    GameFolder dir;
    dir.SetIni(1, 0, 0, 2);
    SetDDInitForTests(Direct3DFails);
    ShellRun run;
    const bool started = run.Start();
    // The hook is global and is taken out before the assertion, which would otherwise leave the
    // test early with the hook still set for later tests.
    SetDDInitForTests(nullptr);
    ASSERT_TRUE(started);
    EXPECT_TRUE(IsDirectDraw());
    EXPECT_EQ(g_SystemIni.nValue[INI_DIRECT3D], 0);
    EXPECT_EQ(g_nScreenBpp, 32); // the depth chosen for Direct3D full screen
    EXPECT_EQ(g_nDDBpp, 32);
    EXPECT_TRUE(run.Host().IsFullscreen());
    EXPECT_TRUE(run.RunTo(20));
    EXPECT_NE(g_SceneManager.m_lpTitle, nullptr);
}

TEST(StartUp, ConstructionAndRecordCountsAreHeldToTheTables) {
    GameFolder dir;
    dir.SetIni(0, 1, 0, 2);
    // Music off, all entries, 500 worlds, -3 singles, lives, unlock both, forced rate -5.
    std::vector<int32_t> c = {0, 1, 1, 1, 500, -3, 3, 3, 3, 0, 1, 1, 1, -5};
    // The 14 values above are padded with zeros to 25; WriteInts puts the four version bytes in
    // front, 104 bytes in all.
    c.resize(25, 0);
    dir.WriteInts("user_data/Construction.cnst7k", c);
    ShellRun run;
    ASSERT_TRUE(run.Start());
    // 500 is cut to 100 and -3 is raised to 0, and the record's open counts follow the same
    // limits.
    EXPECT_EQ(g_Construction.m_nWorlds, 100);
    EXPECT_EQ(g_Construction.m_nSingles, 0);
    EXPECT_EQ(g_GameRecord.m_nWorldsOpen, 100);
    EXPECT_EQ(g_GameRecord.m_nSinglesOpen, 0);
    // The forced rate of -5 is not used and the rate stays 60.
    EXPECT_EQ(g_nFrameRate, 60);
    EXPECT_EQ(g_Midi.bEnable, 0);
}

TEST(StartUp, EscapeClosesFromTheTitle) {
    GameFolder dir;
    dir.SetIni(0, 1, 0, 2);
    ShellRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.RunTo(20));
    // The repeats of an Escape held since before (the one that cancelled a
    // dialog) do not close.
    host::Message repeat;
    repeat.msg = WM_KEYDOWN;
    repeat.wParam = VK_ESCAPE;
    // In a key message the low bits hold the repeat count, 1 here, and bit 30 says the key was
    // already down.
    repeat.lParam = 1 | (int64_t{1} << 30);
    host::PostMessage(repeat);
    ASSERT_TRUE(run.RunTo(22));
    // From frame 22 the tap lands on frame 24, so the program must have ended before frame 25 is
    // reached.
    run.Tap(VK_ESCAPE);
    EXPECT_FALSE(run.RunTo(25));
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_FALSE(run.Host().HasWindow());
}

} // namespace
