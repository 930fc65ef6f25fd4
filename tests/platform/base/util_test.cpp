// Path functions on CP932 names, powers of two, file dialogs, the worker thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "host/core/dialogs.h"
#include "host/fs/path.h"
#include "host/text/cp932.h"
#include "platform/log/log.h"
#include "platform/util/filedialog.h"
#include "platform/util/pathutil.h"
#include "platform/util/pow2.h"
#include "platform/util/workthread.h"
#include "tests/driver/driver.h"

namespace {

namespace fs = std::filesystem;
using host::text::Utf8ToCp932;

// Checks the path, power of two, file dialog and worker thread helpers against fixed results. Sj
// turns the UTF-8 source text into CP932, where the second byte of a character can equal a
// backslash, so the path functions have to walk by characters and not by bytes. The dialog tests
// open no window: the answer comes from the headless script or from a provider that also records
// the request. The relative path and worker tests work in a directory of their own and return to
// the old one before deleting it.
std::string Sj(const char* utf8) { return Utf8ToCp932(utf8); }

// A search for the last 0x5C byte would cut the first name inside ソ and return "ード.wav", and would
// leave nothing of the second. A path that ends in a separator gives an empty name.
TEST(PathFunctions, StripDirectoryStepsOverTrailBytes) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {Sj("wave\\ソード.wav"), Sj("ソード.wav")}, // ソ ends in 0x5C
        {Sj("ソ"), Sj("ソ")},                       // no separator at all
        {"a\\b\\c.txt", "c.txt"},
        {"noslash", "noslash"},
        {"dir\\", ""},
    };
    for (const Case& c : cases) {
        char buf[MAX_PATH];
        std::snprintf(buf, sizeof buf, "%s", c.in.c_str());
        StripDirectory(buf);
        EXPECT_EQ(std::string(buf), c.out) << c.in;
    }
}

TEST(PathFunctions, ExtensionsAndVariants) {
    char dst[MAX_PATH];
    EXPECT_TRUE(ChangeExtension(dst, "dir.d\\file", "txt"));
    EXPECT_STREQ(dst, "dir.txt"); // the last dot of the whole path
    // A null extension removes the last one together with its dot.
    EXPECT_TRUE(ChangeExtension(dst, "a.b.c", nullptr));
    EXPECT_STREQ(dst, "a.b");
    // Failure still fills dst with the unchanged name, so a caller that ignores the result has a
    // usable string.
    EXPECT_FALSE(ChangeExtension(dst, "nodot", "txt"));
    EXPECT_STREQ(dst, "nodot");
    std::string kana = Sj("wave\\ソード.wav");
    EXPECT_TRUE(ChangeExtension(dst, kana.c_str(), "ogg"));
    EXPECT_EQ(std::string(dst), Sj("wave\\ソード.ogg"));

    EXPECT_TRUE(GetExtension(dst, "stage.stg7k"));
    EXPECT_STREQ(dst, "stg7k");
    EXPECT_FALSE(GetExtension(dst, "stage"));

    // The two numbers go in as digits after an underscore, in front of the last dot.
    EXPECT_TRUE(MakeVariantFileName(dst, "stage.dat", 1, 2));
    EXPECT_STREQ(dst, "stage_12.dat");
    EXPECT_FALSE(MakeVariantFileName(dst, "stage", 1, 2));
    std::string longExt = "a." + std::string(32, 'e');
    EXPECT_FALSE(MakeVariantFileName(dst, longExt.c_str(), 1, 2)); // over the 31-character extension buffer
    EXPECT_TRUE(MakeVariantFileName(dst, ("a." + std::string(31, 'e')).c_str(), 1, 2));
}

TEST(PathFunctions, LongPathsAreRefusedWithoutOverrun) {
    char dst[MAX_PATH];
    // 259 characters and the terminator fill MAX_PATH exactly. Keeping 250, then a dot, 13 letters
    // and the terminator, would need 265 bytes; the variant's "_12" would need 263.
    std::string full(259, 'a');
    full[250] = '.';
    EXPECT_FALSE(ChangeExtension(dst, full.c_str(), "longextension")); // would not fit
    EXPECT_EQ(std::string(dst), full);                                   // the plain copy
    EXPECT_FALSE(MakeVariantFileName(dst, full.c_str(), 1, 2));
    std::string tooLong(400, 'b'); // no terminator within 260 bytes
    tooLong[300] = '.';
    EXPECT_FALSE(ChangeExtension(dst, tooLong.c_str(), "x"));
    // An input that does not fit even as a copy leaves an empty string, unlike the refusal above,
    // which keeps the name.
    EXPECT_STREQ(dst, "");
    EXPECT_FALSE(GetExtension(dst, tooLong.c_str()));
    EXPECT_FALSE(MakeVariantFileName(dst, tooLong.c_str(), 1, 2));
}

// The current directory is "game" inside root_, so a path beside it can be reached through its
// parent.
class RelativePaths : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(::testing::TempDir()) / ("rel_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "game" / "user_data");
        old_ = fs::current_path();
        fs::current_path(root_ / "game");
        ASSERT_TRUE(host::fs::GetCurrentDir(cwd_));
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(root_);
    }
    // GetRelativePath edits its buffer in place. The text is handed back on failure too, so that a
    // test can see it was left alone.
    bool Rel(const std::string& in, std::string& out) {
        char buf[MAX_PATH];
        std::snprintf(buf, sizeof buf, "%s", in.c_str());
        bool ok = GetRelativePath(buf);
        out = buf;
        return ok;
    }
    fs::path root_, old_;
    std::string cwd_;
};

TEST_F(RelativePaths, Cases) {
    std::string out;
    ASSERT_TRUE(Rel(cwd_ + "\\stage.stg7k", out));
    EXPECT_EQ(out, ".\\stage.stg7k");
    ASSERT_TRUE(Rel(cwd_ + Sj("\\user_data\\ソード.stg7k"), out));
    EXPECT_EQ(out, Sj(".\\user_data\\ソード.stg7k"));
    // cwd_ is in the host's backslash form and ends in the plain ASCII name "game", so a byte
    // search finds the right separator here.
    std::string parent = cwd_.substr(0, cwd_.rfind('\\'));
    ASSERT_TRUE(Rel(parent + "\\other\\x.stg7k", out));
    EXPECT_EQ(out, "..\\other\\x.stg7k");
    EXPECT_FALSE(Rel("D:\\stages\\x.stg7k", out)); // another drive
    EXPECT_EQ(out, "D:\\stages\\x.stg7k");
    EXPECT_FALSE(Rel("relative\\x", out));
}

TEST(PowersOfTwo, Table) {
    // 0 is also the correct answer for 1, so the result does not tell 1 from a value that is no
    // power of two.
    for (uint32_t v : {0u, 1u, 3u, 6u, 0xFFFFFFFFu}) EXPECT_EQ(Log2Pow2(v), 0u) << v;
    EXPECT_EQ(Log2Pow2(1024), 10u);
    EXPECT_EQ(Log2Pow2(0x80000000u), 31u);
    EXPECT_EQ(Pow2(9), 512u);
    EXPECT_EQ(Pow2(31), 0x80000000u);
    // Shifting a 32-bit value by 32 or more is undefined in C++, so these results depend on a
    // range check.
    EXPECT_EQ(Pow2(32), 0u);
    EXPECT_EQ(BitMask(3), 8u);
    EXPECT_EQ(BitMask(40), 0u);
}

// Records what the dialog was asked.
struct RecordingDialogs : host::DialogProvider {
    host::FileDialogRequest last;
    std::string answer;
    int MessageBox(const std::string&, const std::string&, uint32_t) override { return IDOK; }
    bool FileDialog(const host::FileDialogRequest& req, std::string& path) override {
        // Recorded before the answer is looked at, so a cancelled dialog leaves its request as
        // well. An empty answer means cancel.
        last = req;
        if (answer.empty()) return false;
        path = answer;
        return true;
    }
    host::LaunchDialogResult LaunchDialog(int, bool) override { return {}; }
    host::TextDialogResult TextDialog(const host::TextDialogRequest&) override { return {}; }
};

TEST(FileDialogs, ScriptedAnswersBecomeFullPaths) {
    host::headless::Script sc;
    // The answers are used in order: the open dialog gets the file, the save dialog the cancel.
    sc.AnswerFile("user_data\\リプレイ.rep").CancelFile();
    testdriver::HeadlessSession s(sc);
    static int before, after;
    before = after = 0;
    SetFileDialogPaletteHooks([] { ++before; }, [] { ++after; });
    std::string cwd;
    ASSERT_TRUE(host::fs::GetCurrentDir(cwd));
    char buf[MAX_PATH] = "junk";
    ASSERT_EQ(OpenFileDialog(nullptr, buf, "user_data", "t", "Replay\0*.rep\0\0", "rep"), 1);
    EXPECT_EQ(std::string(buf), cwd + Sj("\\user_data\\リプレイ.rep"));
    std::snprintf(buf, sizeof buf, "keep.stg7k");
    EXPECT_EQ(SaveFileDialog(nullptr, buf, "user_data", "t", "S\0*.stg7k\0\0", "stg7k", 1), 0);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2); // after the dialog whether or not a file was chosen
    // The hooks are not tied to the session, so they are taken out by hand.
    SetFileDialogPaletteHooks(nullptr, nullptr);
}

TEST(FileDialogs, RequestCarriesFilterAndKeptName) {
    testdriver::HeadlessSession s;
    auto rec = std::make_unique<RecordingDialogs>();
    // Ownership passes to the host in the next line, so the plain pointer is taken first to reach
    // the record later.
    RecordingDialogs* r = rec.get();
    host::InstallDialogs(std::move(rec));
    r->answer = "\\abs\\file.stg7k";
    char buf[MAX_PATH] = "mine.stg7k";
    ASSERT_EQ(SaveFileDialog(nullptr, buf, "user_data", "Save", "Stage\0*.stg7k\0All\0*.*\0\0", "stg7k", 1), 1);
    EXPECT_STREQ(buf, "\\abs\\file.stg7k");
    EXPECT_TRUE(r->last.save);
    EXPECT_EQ(r->last.initialName, "mine.stg7k");
    // The length is given because a plain C string would end at the first zero: 5 + 7 + 3 + 3
    // characters and three separators make 21. The closing zeros are not passed on.
    EXPECT_EQ(r->last.filter, std::string("Stage\0*.stg7k\0All\0*.*", 21));
    EXPECT_EQ(r->last.defExt, "stg7k");
    std::snprintf(buf, sizeof buf, "mine.stg7k");
    // With 0 as the last argument the name in the buffer is not offered; with 1, above, it was.
    SaveFileDialog(nullptr, buf, "user_data", "Save", "\0", "", 0);
    EXPECT_EQ(r->last.initialName, "");
    r->answer.clear();
    std::snprintf(buf, sizeof buf, "x");
    EXPECT_EQ(OpenFileDialog(nullptr, buf, "", "", "\0", ""), 0);
    EXPECT_STREQ(buf, ""); // the open dialog clears the buffer first
    r->answer = "\\" + std::string(300, 'p'); // longer than the buffer: refused
    EXPECT_EQ(OpenFileDialog(nullptr, buf, "", "", "\0", ""), 0);
}

std::atomic<bool> g_sawQuit{false};
// Each turn without WM_QUIT raises a box that needs the main thread. Exit must therefore serve
// such requests while it waits, or the two threads would wait for each other.
uint32_t WorkerProc(void*) {
    for (;;) {
        host::Message m;
        if (host::PeekThreadMessage(m) && m.msg == WM_QUIT) {
            g_sawQuit = true;
            return 0;
        }
        ErrBox("worker box"); // shown through the main thread while Exit waits
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(Worker, ExitStopsTheThreadAndLogsItsSteps) {
    fs::path dir = fs::path(::testing::TempDir()) / ("wt_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path old = fs::current_path();
    fs::current_path(dir);
    {
        testdriver::HeadlessSession s;
        SetDebugLog(1, "Debug_Game.txt");
        std::ofstream("Debug_Game.txt").flush(); // empty, whether or not this is the run's first write
        WorkThread w;
        w.Exit(); // no thread: nothing, not even a log line
        EXPECT_EQ(fs::file_size("Debug_Game.txt"), 0u);
        // With no thread started, Resume still reports success.
        EXPECT_TRUE(w.Resume());
        ASSERT_TRUE(w.Start(WorkerProc));
        EXPECT_NE(w.dwThreadId, 0u);
        w.Exit();
        EXPECT_TRUE(g_sawQuit);
        EXPECT_EQ(w.hThread, nullptr);
        std::ifstream f("Debug_Game.txt");
        std::stringstream ss;
        ss << f.rdbuf();
        // Each step appears once, so the first Exit added nothing and the second ran through to
        // its end.
        EXPECT_EQ(ss.str(), "Exit A\nExit B\nExit C\nExit D\nExit E\n");
        // The log is switched off before its directory is deleted.
        SetDebugLog(0, "Debug_Game.txt");
    }
    fs::current_path(old);
    fs::remove_all(dir);
}

} // namespace
