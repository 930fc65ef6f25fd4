// Game paths onto the disk: CP932 names, backslashes, letter case.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "host/fs/path.h"
#include "host/text/cp932.h"

namespace {

namespace fs = std::filesystem;
using host::text::Utf8ToCp932;

// Gives each test a small folder tree and makes it the current folder, since the game paths in the
// tests are relative. The current folder belongs to the whole process, so it has to be put back
// afterwards.
class GamePaths : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_ = fs::path(::testing::TempDir()) / ("paths_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Wave");
        fs::create_directories(root_ / "data");
        std::ofstream(root_ / "Wave" / "ソード.wav") << "sword";
        std::ofstream(root_ / "data" / "Stage.DAT") << "stage";
        old_ = fs::current_path();
        fs::current_path(root_);
    }
    void TearDown() override {
        // Leave the folder before deleting it, or the process would be left in a current folder
        // that no longer exists.
        fs::current_path(old_);
        fs::remove_all(root_);
    }
    fs::path root_, old_;
};

TEST_F(GamePaths, TrailByte5CIsNotASeparatorAndCaseIsMatched) {
    // ソ is 0x83 0x5C in CP932.
    std::string game = Utf8ToCp932("wave\\ソード.wav");
    // "wave\\" is five bytes, so the character starts at 5. Its second byte equals a backslash,
    // and splitting byte by byte would cut the name in two.
    ASSERT_EQ(game.substr(5, 2), "\x83\x5C");
    EXPECT_EQ(host::fs::ToHostPath(game), "Wave/ソード.wav");
    FILE* f = host::fs::OpenFile(game, "rb");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, 5, f), 5u);
    std::fclose(f);
    EXPECT_STREQ(buf, "sword");
    EXPECT_EQ(host::fs::ToHostPath("DATA\\stage.dat"), "data/Stage.DAT");
    EXPECT_TRUE(host::fs::FileExists("data\\STAGE.dat"));
    // A missing name keeps the part that was not found as given.
    EXPECT_EQ(host::fs::ToHostPath("DATA\\new\\x.txt"), "data/new/x.txt");
}

TEST_F(GamePaths, RegularFilesOnly) {
    // On Linux fopen can open a folder for reading, so a non-null stream alone would not prove
    // that the path is a file.
    EXPECT_EQ(host::fs::OpenRegularFileForRead("data"), nullptr);
    FILE* f = host::fs::OpenRegularFileForRead("data\\stage.dat");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST_F(GamePaths, AtomicWriteReplacesWholeOrNothing) {
    ASSERT_TRUE(host::fs::WriteFileAtomic("data\\out.bin", "abc", 3));
    std::ifstream in(root_ / "data" / "out.bin");
    std::string s;
    in >> s;
    EXPECT_EQ(s, "abc");
    // Into a missing folder: fails and leaves no temporary file behind.
    EXPECT_FALSE(host::fs::WriteFileAtomic("nofolder\\out.bin", "abc", 3));
    EXPECT_FALSE(fs::exists(root_ / "nofolder"));
    int n = 0;
    // The comparison adds 1 for each name with ".tmp" anywhere in it. It also covers the
    // successful write above, whose temporary file must be gone too.
    for (auto& e : fs::directory_iterator(root_ / "data")) n += e.path().filename().string().find(".tmp") != std::string::npos;
    EXPECT_EQ(n, 0);
}

TEST_F(GamePaths, CurrentFolderInGameForm) {
    std::string cwd;
    ASSERT_TRUE(host::fs::GetCurrentDir(cwd));
    EXPECT_EQ(cwd.front(), '\\');
    EXPECT_EQ(cwd.find('/'), std::string::npos);
    // The game form has to lead back to the same absolute host path.
    EXPECT_EQ(host::fs::ToHostPath(cwd), fs::current_path().string());
    std::string back;
    EXPECT_FALSE(host::fs::ToGamePath("a\xF0\x9F\x98\x80", back)); // no CP932 form
}

} // namespace
