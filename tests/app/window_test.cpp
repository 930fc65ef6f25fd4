// The real program on the real (SDL) host under a virtual X server: it opens
// its window, shows frames, and closes cleanly when asked to.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/core/headless.h"
#include "tests/app/temp_folder.h"
#include "tests/app/xvfb.h"

namespace fs = std::filesystem;

using xvfb::CountLit;
using xvfb::Have;
using xvfb::ReadXwd;

TEST(AppWindow, OpensShowsFramesAndClosesOnRequest) {
    if (!Have("xvfb-run") || !Have("Xvfb")) GTEST_SKIP() << "no virtual X server";
    const char* gameDir = APP_GAME_DIR;
    const fs::path exe = fs::path(gameDir) / "game";
    ASSERT_TRUE(fs::exists(exe));

    // The program runs from its own folder, as the launcher starts it; a copy
    // keeps the build's folder clean.
    const fs::path work = fs::temp_directory_path() / ("app_window_" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "fb");
    CopyGameFolder(gameDir, work);

    const fs::path pidFile = work / "pid";
    pid_t runner = fork();
    ASSERT_GE(runner, 0);
    if (runner == 0) {
        chdir(work.c_str());
        setenv("XDG_RUNTIME_DIR", work.c_str(), 1); // its own instance lock
        // The sound goes to a file, to hear whether the title music plays.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (work / "audio.raw").c_str(), 1);
        // This test is about the window; the in-process runs check for leaks.
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        unsetenv("GAME_HOST");
        unsetenv("SDL_VIDEODRIVER");
        const std::string server = "-screen 0 640x480x24 -nolisten tcp -fbdir " + (work / "fb").string();
        const std::string inner = "./game & echo $! > " + pidFile.string() + "; wait $!";
        execlp("xvfb-run", "xvfb-run", "-a", "-s", server.c_str(), "sh", "-c", inner.c_str(), (char*)nullptr);
        _exit(127);
    }

    // Wait for the program and for a frame on the screen.
    pid_t game = 0;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    bool framed = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!game) {
            std::ifstream p(pidFile);
            if (!(p >> game)) game = 0;
        }
        if (game && ReadXwd(work / "fb" / "Xvfb_screen0", w, h, px) && w == 640 && h == 480) {
            framed = true;
            // Give the first scene time to fade in.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            ReadXwd(work / "fb" / "Xvfb_screen0", w, h, px);
            break;
        }
    }
    ASSERT_TRUE(framed) << "no screen from the virtual X server";
    ASSERT_GT(game, 0);
    EXPECT_EQ(kill(game, 0), 0) << "the program is not running";

    const fs::path png = work / "window.png";
    EXPECT_TRUE(host::headless::WritePng(png.string(), px.data(), w, h));
    std::printf("screen capture: %s (%zu lit pixels)\n", png.c_str(), CountLit(px));
    EXPECT_GT(CountLit(px), size_t(640 * 480 / 4)) << "the title is not on the screen";
    fs::create_directories(APP_CAPTURE_DIR);
    fs::copy_file(png, fs::path(APP_CAPTURE_DIR) / "window.png", fs::copy_options::overwrite_existing);

    // The title music is playing: the sound output is not silent.
    {
        std::ifstream a(work / "audio.raw", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        size_t loud = 0;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
            loud += v > 500 || v < -500;
        }
        EXPECT_GT(bytes.size(), 10000u) << "no sound output";
        EXPECT_GT(loud, 1000u) << "the title music is silent";
    }

    // A terminate request reaches the program as the window's close.
    kill(game, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(runner, &status, 0), runner);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream report(work / "Report.txt");
    std::string first;
    std::getline(report, first);
    EXPECT_EQ(first, "App : ver 421");
    fs::remove_all(work);
}
