// The built program as a process: started from another folder, refused as
// a second instance, and losing its display under a virtual X server.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/core/headless.h"
#include "host/sys/instance.h"
#include "tests/app/temp_folder.h"
#include "tests/app/xvfb.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A scratch folder with a copy of the game in game/.
class Work {
public:
    explicit Work(const std::string& tag) {
        dir_ = fs::temp_directory_path() / (tag + "_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "fb");
        CopyGameFolder(APP_GAME_DIR, Game());
    }
    ~Work() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& Dir() const { return dir_; }
    fs::path Game() const { return dir_ / "game"; }

private:
    fs::path dir_;
};

// The child's side of a run: its own lock folder, sanitizer leak checks off
// (the in-process runs check for leaks), then the command.
[[noreturn]] void ExecIn(const fs::path& cwd, const fs::path& lockDir, const std::vector<std::string>& argv) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("XDG_RUNTIME_DIR", lockDir.c_str(), 1);
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Runs `inner` (a shell command, in the game's folder) under a virtual X
// server whose screen dump goes to fb/.
pid_t StartUnderXvfb(const Work& w, const std::string& inner) {
    pid_t runner = fork();
    if (runner == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("GAME_HOST");
        unsetenv("SDL_VIDEODRIVER");
        const std::string server = "-screen 0 640x480x24 -nolisten tcp -fbdir " + (w.Dir() / "fb").string();
        ExecIn(w.Game(), w.Dir(), {"xvfb-run", "-a", "-s", server, "sh", "-c", inner});
    }
    return runner;
}

// Waits for the screen to show at least `lit` lit pixels; the screen then.
bool WaitForScreen(const Work& w, size_t lit, std::vector<uint32_t>& px) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int sw = 0, sh = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (xvfb::ReadXwd(w.Dir() / "fb" / "Xvfb_screen0", sw, sh, px) && sw == 640 && sh == 480 &&
            xvfb::CountLit(px) >= lit)
            return true;
    }
    return false;
}

int WaitExit(pid_t runner) {
    int status = 0;
    if (waitpid(runner, &status, 0) != runner || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The game's own exit status, written by the inner shell ("code").
int GameCode(const Work& w) {
    std::ifstream in(w.Game() / "code");
    int code = -1;
    return (in >> code) ? code : -1;
}

const char kRunGame[] = "./game 2> err.txt & G=$!; echo $G > pid; wait $G; echo $? > code";

bool HaveXvfb() { return xvfb::Have("xvfb-run") && xvfb::Have("Xvfb"); }

} // namespace

TEST(Process, StartedFromAnotherFolderWorksInItsOwn) {
    Work w("proc_folder");
    fs::create_directories(w.Dir() / "elsewhere");
    std::ofstream(w.Dir() / "script.txt") << "quit 30\n";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("GAME_HOST", "headless", 1);
        setenv("GAME_SCRIPT", (w.Dir() / "script.txt").c_str(), 1);
        ExecIn(w.Dir() / "elsewhere", w.Dir(), {(w.Game() / "game").string()});
    }
    EXPECT_EQ(WaitExit(child), 0);
    EXPECT_EQ(ReadText(w.Game() / "Report.txt").rfind("App : ver 421", 0), 0u) << "the report is in the game's folder";
    EXPECT_FALSE(fs::exists(w.Dir() / "elsewhere" / "Report.txt"));
}

TEST(Process, SecondInstanceShowsItsWarningInAWindowAndFails) {
    if (!HaveXvfb()) GTEST_SKIP() << "no virtual X server";
    Work w("proc_second");
    // The first instance: the lock every copy of the game takes.
    setenv("XDG_RUNTIME_DIR", w.Dir().c_str(), 1);
    host::InstanceLock first;
    ASSERT_TRUE(first.Acquire());
    unsetenv("XDG_RUNTIME_DIR");

    const pid_t runner = StartUnderXvfb(w, kRunGame);
    ASSERT_GT(runner, 0);
    std::vector<uint32_t> px;
    const bool shown = WaitForScreen(w, 2000, px);
    if (shown) {
        // A small window, not the game's full picture.
        int minX = 640, maxX = -1;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (px[size_t(y) * 640 + x]) minX = std::min(minX, x), maxX = std::max(maxX, x);
        EXPECT_LT(maxX - minX + 1, 600) << "the warning is drawn in a window of its own size";
        const fs::path png = w.Dir() / "second_instance.png";
        EXPECT_TRUE(host::headless::WritePng(png.string(), px.data(), 640, 480));
        fs::create_directories(APP_CAPTURE_DIR);
        fs::copy_file(png, fs::path(APP_CAPTURE_DIR) / "second_instance.png", fs::copy_options::overwrite_existing);
    }
    // Closing the box (here through the terminate request) ends the program.
    pid_t game = 0;
    std::ifstream(w.Game() / "pid") >> game;
    if (game > 0) kill(game, SIGTERM);
    EXPECT_EQ(WaitExit(runner), 0);
    EXPECT_TRUE(shown) << "no warning on the screen";
    EXPECT_EQ(GameCode(w), 1) << ReadText(w.Game() / "err.txt");
}

TEST(Process, WindowKilledFromOutsideEndsCleanly) {
    if (!HaveXvfb() || !xvfb::Have("xkill") || !xvfb::Have("xwininfo")) GTEST_SKIP() << "no virtual X server or X tools";
    Work w("proc_kill");
    // Once told to, the inner shell kills the game's window from outside:
    // the X server drops the game's connection.
    const std::string inner =
        "./game 2> err.txt & G=$!; echo $G > pid; while [ ! -f go ]; do sleep 0.1; done; "
        "xkill -id $(xwininfo -root -children | awk '/\"Game\"/ {print $1; exit}') > /dev/null 2>&1; "
        "wait $G; echo $? > code";
    const pid_t runner = StartUnderXvfb(w, inner);
    ASSERT_GT(runner, 0);
    std::vector<uint32_t> px;
    const bool shown = WaitForScreen(w, 640 * 480 / 4, px);
    std::ofstream(w.Game() / "go") << "1";
    const int shell = WaitExit(runner);
    ASSERT_TRUE(shown) << "no title on the screen";
    EXPECT_EQ(shell, 0);
    const std::string err = ReadText(w.Game() / "err.txt");
    EXPECT_EQ(GameCode(w), 1) << err; // ended by itself, not by a signal (128 + n)
    EXPECT_NE(err.find("connection to the display was lost"), std::string::npos) << err;
}
