// Debug log, Report.txt, message boxes and the machine queries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "host/sys/thread.h"
#include "host/text/cp932.h"
#include "platform/log/log.h"
#include "tests/driver/driver.h"

namespace {

namespace fs = std::filesystem;

// Runs the log, message box and machine query functions and compares what they leave behind with
// exact text. The fixture moves each of its tests into an empty directory, the test writes through
// the log calls, and ReadAll fetches the file as raw bytes, so line ends and cuts are compared
// too. Boxes and posted messages are read back from the headless session. The log switch, the box
// hook and the current directory outlive a test, so TearDown puts them back. The last two tests
// need no files and check values against fixed records.
std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The session is a member, so it exists before SetUp and is still there when TearDown clears the
// hook.
class LogFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart. Tests of one process
        // share the name, which is why leftovers are removed first.
        dir_ = fs::path(::testing::TempDir()) / ("log_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        SetDebugLog(0, "Debug_Game.txt");
        SetDDMesBoxHook(nullptr);
        // The directory must be left before it is deleted, or the next SetUp would ask for a
        // current directory that no longer exists.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    fs::path dir_, old_;
    testdriver::HeadlessSession session;
};

TEST_F(LogFiles, DebugLogOffWritesNothingButFatalStillCloses) {
    SetDebugLog(0, "Debug_Game.txt");
    EXPECT_EQ(DebugLog("x"), 0);
    EXPECT_EQ(DebugLogF("%d", 1), 0);
    // With the log off the fatal call still posts WM_CLOSE. Finding exactly one message also shows
    // that the two calls before it post none.
    DebugLogFatal(nullptr, "boom %s", "now");
    EXPECT_FALSE(fs::exists("Debug_Game.txt"));
    auto m = session.DrainMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].msg, WM_CLOSE);
}

TEST_F(LogFiles, DebugLogOnAppendsLinesLiterally) {
    SetDebugLog(1, "dbg\\Debug_Game.txt");
    fs::create_directories("dbg");
    // "old run" must be gone at the end, so this test counts on no earlier debug log write in the
    // same process: only the first one truncates.
    std::ofstream("dbg/Debug_Game.txt") << "old run\n";
    // Used as a format, "% d" in this text would be a conversion with the space flag, so the exact
    // match shows that DebugLog does not format.
    EXPECT_EQ(DebugLog("100% done"), 1); // the first write of the run truncates
    DebugLogF("n=%d", 7);
    DebugLogS("s");
    EXPECT_EQ(ReadAll("dbg/Debug_Game.txt"), "100% done\nn=7\ns\n");
}

TEST_F(LogFiles, ReportLines) {
    ASSERT_EQ(CreateReport("Report.txt"), 1);
    ReportF("App : ver %s", "421");
    SetDebugLog(1, "Debug_Game.txt");
    std::ofstream("Debug_Game.txt").flush(); // there whether or not this is the run's first write
    EXPECT_EQ(ReportLogF("%s", "rate 100%"), 1); // "%" in the text stays as it is
    std::string longText(2000, 'a');
    ReportLogF("%s", longText.c_str()); // cut at 1023 bytes
    std::string rep = ReadAll("Report.txt");
    // The line end is added after the cut, so even a shortened text closes its line.
    EXPECT_EQ(rep, "App : ver 421\nrate 100%\n" + std::string(1023, 'a') + "\n");
    EXPECT_NE(ReadAll("Debug_Game.txt").find("rate 100%\n"), std::string::npos);
    ASSERT_EQ(CreateReport("Report.txt"), 1); // created afresh
    EXPECT_EQ(ReadAll("Report.txt"), "");
}

TEST_F(LogFiles, ReportErrShowsTheBoxAndAMissingReportSkipsEverything) {
    ASSERT_EQ(CreateReport("Report.txt"), 1);
    EXPECT_EQ(ReportErrF("DirectDrawCreateEx Err %d", 5), 1);
    auto boxes = session.Host().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "DirectDrawCreateEx Err 5");
    EXPECT_EQ(boxes[0].caption, host::text::Utf8ToCp932("エラー"));
    EXPECT_EQ(boxes[0].type, MB_OK);
    // Without the file the calls below return 0, do not create it again and, for ReportErrF, show
    // no box: the count stays at 1.
    fs::remove("Report.txt");
    EXPECT_EQ(ReportLogF("lost"), 0);
    EXPECT_EQ(ReportErrF("lost"), 0);
    EXPECT_EQ(ReportF("lost"), 0);
    EXPECT_EQ(WriteSystemReport(), 0);
    EXPECT_EQ(session.Host().MessageBoxes().size(), 1u);
    EXPECT_FALSE(fs::exists("Report.txt"));
    EXPECT_EQ(CreateReport("no\\such\\dir\\Report.txt"), 0);
}

TEST_F(LogFiles, SystemReportBlock) {
    ASSERT_EQ(CreateReport("Report.txt"), 1);
    ASSERT_EQ(WriteSystemReport(), 1);
    std::istringstream rep(ReadAll("Report.txt"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(rep, l);) lines.push_back(l);
    // One OS line, one CPU line, four memory lines and one disk line.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].rfind("OS : ", 0), 0u);
    EXPECT_NE(lines[0].find(" PID 2 Build "), std::string::npos);
    EXPECT_EQ(lines[1].rfind("CPU : ", 0), 0u);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 2), " 0"); // no clock measured headless
    double v = 0;
    char unit[8] = {};
    const char* fmts[] = {"Mem Total : %lf%2s", "Mem Free : %lf%2s", "Vir Total : %lf%2s", "Vir Free : %lf%2s",
                          "HD Free : %lf%2s"};
    for (int i = 0; i < 5; ++i) {
        // The result is 2 only when both the number and the unit were read; blanks that pad the
        // number are skipped.
        EXPECT_EQ(std::sscanf(lines[2 + i].c_str(), fmts[i], &v, unit), 2) << lines[2 + i];
        EXPECT_STREQ(unit, "MB");
    }
    EXPECT_NE(lines[2].find('.'), std::string::npos);   // %.3f
    EXPECT_EQ(lines[3].find('.'), std::string::npos);   // %3.f
}

TEST_F(LogFiles, MessageBoxesGoThroughTheHookOrTheHost) {
    session.Script().AnswerMessageBox(IDNO);
    EXPECT_EQ(MesBox("q", "c", MB_YESNO), IDNO);
    // Returning true means the hook has dealt with the box and set the answer, so the host does
    // not see this one.
    SetDDMesBoxHook([](const char*, const char*, uint32_t, int* r) {
        *r = IDCANCEL;
        return true;
    });
    EXPECT_EQ(MesBox("q", "c", MB_OKCANCEL), IDCANCEL);
    SetDDMesBoxHook([](const char*, const char*, uint32_t, int*) { return false; }); // windowed: the host's box
    EXPECT_EQ(ErrBoxF("%s %d", "code", 3), IDOK);
    EXPECT_EQ(DebugBoxF("never"), 0); // the debug log is off
    MemoryErrBox();
    auto boxes = session.Host().MessageBoxes();
    // Of the five calls, the one answered by the hook and the debug box do not reach the host.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text, "code 3");
    EXPECT_EQ(boxes[2].text, host::text::Utf8ToCp932("メモリが不足しています！"));
    auto m = session.DrainMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].msg, WM_CLOSE);
}

TEST_F(LogFiles, BoxFromTheWorkerIsShownOnTheMainThread) {
    std::atomic<bool> done{false};
    // The hook is a lambda without captures, so it can reach a static but not a local such as
    // done.
    static std::atomic<bool> onMain;
    onMain = false;
    SetDDMesBoxHook([](const char*, const char*, uint32_t, int*) {
        onMain = host::IsMainThread();
        return false;
    });
    // The hook can run on the main thread only from inside host::Sleep below; a wait that does not
    // go through the host would leave the worker stuck in ErrBox.
    auto t = host::Thread::Start([&] {
        ErrBox("from worker");
        done = true;
    });
    while (!done) host::Sleep(1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(session.Host().MessageBoxes().at(0).text, "from worker");
}

TEST(MachineQueries, OsNames) {
    struct Case {
        OsVersionRecord v;
        const char* name;
        int major, minor;
    } cases[] = {
        {{0, 3, 10, 0, "", nullptr}, "Windows 3.1  PID 0 Build 0", 1, 0},
        {{1, 4, 10, 2222, "A", nullptr}, "Windows 98 A PID 1 Build 2222", 1, 10},
        {{2, 5, 1, 2600, "Service Pack 3", nullptr}, "Windows XP Service Pack 3 PID 2 Build 2600", 5, 1},
        {{2, 6, 0, 6002, "SP2", nullptr}, "Windows Vista SP2 PID 2 Build 6002", 6, 0},
        {{2, 6, 1, 7601, "SP1", nullptr}, "Windows 7 SP1 PID 2 Build 7601", 6, 1},
        {{2, 6, 2, 9200, "", nullptr}, "  PID 2 Build 9200", 6, 2}, // unnamed: starts with a blank
        {{2, 6, 0, 5, "6.1.0-18-amd64", "Linux"}, "Linux 6.1.0-18-amd64 PID 2 Build 5", 6, 0},
    };
    for (const Case& c : cases) {
        char name[256];
        // The numbers returned are not always the record's: platform 0 with 3.10 gives 1.0,
        // platform 1 with 4.10 gives 1.10, platform 2 keeps its own.
        int ma = -1, mi = -1;
        FormatOSName(c.v, name, sizeof name, &ma, &mi);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(ma, c.major) << c.name;
        EXPECT_EQ(mi, c.minor) << c.name;
    }
    testdriver::HeadlessSession s;
    EXPECT_EQ(IsOSVersionOrLater(6, 0), 1);
    EXPECT_EQ(IsOSVersionOrLater(6, 1), 0);
    // The major number decides first: 5.9 counts as earlier than the session's 6.0 although 9 is
    // above 0.
    EXPECT_EQ(IsOSVersionOrLater(5, 9), 1);
}

TEST(MachineQueries, DdiVersionDiskCapAndMemory) {
    EXPECT_EQ(ParseDDIVersion("9.00"), 9);
    EXPECT_EQ(ParseDDIVersion("11"), 11);
    EXPECT_EQ(ParseDDIVersion(""), 99999);
    EXPECT_EQ(ParseDDIVersion("v9"), 99999);
    // Zero is treated like text without a leading number.
    EXPECT_EQ(ParseDDIVersion("0"), 99999);
    EXPECT_EQ(GetDDIVersion(), 9);
    EXPECT_EQ(CapDiskFree(3ull << 30), 2147483647u);
    char line[64];
    // The capped value is one byte short of 2048 MB, and rounding to no decimals brings it back to
    // 2048.
    std::snprintf(line, sizeof line, "HD Free : %3.fMB", CapDiskFree(3ull << 30) / 1048576.0);
    EXPECT_STREQ(line, "HD Free : 2048MB");
    EXPECT_EQ(CapDiskFree(12345), 12345u);
    MemoryStatus ms;
    GetMemoryStatus(&ms);
    EXPECT_EQ(ms.dwLength, 32u);
    EXPECT_GT(ms.dwTotalPhys, 0u);
    EXPECT_GT(GetRemainMemory(), 0u);
    EXPECT_GT(GetDiskFreeSpace(nullptr), 0u);
    testdriver::HeadlessSession s;
    CPUInfo cpu;
    GetCPUInfo(&cpu);
    EXPECT_EQ(cpu.dClock, 0.0); // not measured on the headless host
#if defined(__x86_64__)
    // CPUID gives the vendor as twelve characters, and SSE2 is part of every x86-64 processor.
    EXPECT_EQ(std::strlen(cpu.szVendor), 12u);
    EXPECT_EQ(cpu.bSSE2, 1);
#endif
}

} // namespace
