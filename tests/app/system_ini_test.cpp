// "System.ini" by position and "user_data\Boot.dat".
#include <gtest/gtest.h>

#include <string>

#include "app/system_ini.h"
#include "tests/app/temp_folder.h"

namespace {

// These tests write small files into a scratch folder and check how System.ini and Boot.dat are
// turned into numbers. ReadSystemIni takes the value after each "=" in order, whatever the key,
// and either fills all seven values and returns 1 or changes none and returns 0. The Boot.dat test
// passes through the global g_Boot, so it sets the struct before each step to tell loaded values
// from old ones.
struct IniCase {
    const char* name;
    std::string text;
    int result;
    int32_t values[INI_COUNT];
};

// No case has -9 in its text, so a -9 left in the array means that the reader did not write there.
const int32_t kUntouched[INI_COUNT] = {-9, -9, -9, -9, -9, -9, -9};

class SystemIniRead : public ::testing::TestWithParam<IniCase> {};

TEST_P(SystemIniRead, ReadsByPosition) {
    const IniCase& c = GetParam();
    TempFolder dir("ini");
    dir.Write("System.ini", c.text);
    int32_t v[INI_COUNT];
    for (int i = 0; i < INI_COUNT; ++i) v[i] = kUntouched[i];
    EXPECT_EQ(ReadSystemIni("System.ini", v), c.result);
    for (int i = 0; i < INI_COUNT; ++i) EXPECT_EQ(v[i], c.values[i]) << "value " << i;
}

// Also follows the overlong key and value below, so that those cases fail although seven good
// values come after.
const std::string kPlain = "Direct3D=1\nWindow=1\nBpp=16\nVSync=0\nUnused=5\nFPS=1\nFirst=1\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemIniRead,
    ::testing::Values(
        IniCase{"Plain", kPlain, 1, {1, 1, 16, 0, 5, 1, 1}},
        IniCase{"CrLf", "a=0\r\nb=1\r\nc=32\r\nd=2\r\ne=0\r\nf=2\r\ng=0\r\n", 1, {0, 1, 32, 2, 0, 2, 0}},
        IniCase{"BlanksAfterEquals", "a= \t2\nb=  0\nc=\t8\nd= 1\ne= 0\nf= 1\ng= 0\n", 1, {2, 0, 8, 1, 0, 1, 0}},
        IniCase{"SlashComment", "a=1//Direct3D\nb=0 /window\nc=32/ depth\nd=1\ne=0\nf=0\ng=1\n", 1, {1, 0, 32, 1, 0, 0, 1}},
        // A comment holding "=" is taken for the next key: every later value shifts.
        IniCase{"CommentWithEquals", "a=1 /x=7\nb=0\nc=32\nd=1\ne=0\nf=0\ng=1\n", 1, {1, 7, 0, 32, 1, 0, 0}},
        IniCase{"EndAfterLastDigits", "a=1\nb=1\nc=0\nd=2\ne=0\nf=1\ng=3", 1, {1, 1, 0, 2, 0, 1, 3}},
        IniCase{"KeysAndCommentLinesIgnored", "; drawing\n[Game]\nDirect3D=0\nWindow=1\nBpp=0\nVSync=2\nX=0\nFPS=1\nY=0\n", 1,
                {0, 1, 0, 2, 0, 1, 0}},
        IniCase{"SignedAndJunk", "a=-1\nb=12abc\nc=abc\nd=99999999999\ne=0\nf=1\ng=0\n", 1, {-1, 12, 0, INT32_MAX, 0, 1, 0}},
        IniCase{"EndsBeforeSeventh", "a=1\nb=1\nc=0\nd=2\ne=0\nf=1\n", 0,
                {-9, -9, -9, -9, -9, -9, -9}},
        IniCase{"LongKey", std::string(2048, 'k') + "=1\n" + kPlain, 0, {-9, -9, -9, -9, -9, -9, -9}},
        IniCase{"LongValue", "a=" + std::string(2048, '1') + "\n" + kPlain, 0, {-9, -9, -9, -9, -9, -9, -9}}),
    [](const ::testing::TestParamInfo<IniCase>& i) { return std::string(i.param.name); });

TEST(SystemIni, MissingFileLeavesValues) {
    TempFolder dir("ini");
    int32_t v[INI_COUNT] = {4, 4, 4, 4, 4, 4, 4};
    EXPECT_EQ(ReadSystemIni("System.ini", v), 0);
    EXPECT_EQ(v[0], 4);
    // The defaults are a separate step for the caller, since a failed read does not set them.
    SetDefaultSystemIni(v);
    const int32_t want[INI_COUNT] = {0, 0, 0, 2, 0, 1, 0};
    for (int i = 0; i < INI_COUNT; ++i) EXPECT_EQ(v[i], want[i]);
}

TEST(BootData, SavedAndLoadedAsTwoLittleEndianInts) {
    TempFolder dir("boot");
    // Writing any file here creates user_data, the folder that Boot_Save writes into.
    dir.Write("user_data/.keep", "");
    g_Boot = {1, 0};
    EXPECT_EQ(Boot_Load(), 0); // missing: the initial values stay
    EXPECT_EQ(g_Boot.nMode, 1);
    EXPECT_EQ(g_Boot.bNoDialog, 0);

    g_Boot = {0, 1};
    ASSERT_EQ(Boot_Save(), 1);
    EXPECT_EQ(dir.Read("user_data/Boot.dat"), std::string("\0\0\0\0\1\0\0\0", 8));

    dir.Write("user_data/Boot.dat", std::string("\x01\x00\x00\x00\x05\x00\x00\x00", 8));
    ASSERT_EQ(Boot_Load(), 1);
    EXPECT_EQ(g_Boot.nMode, 1);
    // The flag comes back as stored, 5, and is not reduced to 1.
    EXPECT_EQ(g_Boot.bNoDialog, 5);

    // Every byte in its place, the sign kept.
    g_Boot = {-2, 0x01020304};
    ASSERT_EQ(Boot_Save(), 1);
    // In two's complement -2 is FFFFFFFE, so its lowest byte FE comes first; 0x01020304 is stored
    // as 04 03 02 01.
    EXPECT_EQ(dir.Read("user_data/Boot.dat"), std::string("\xFE\xFF\xFF\xFF\x04\x03\x02\x01", 8));
    // Cleared so that the values checked next can only come from the file.
    g_Boot = {0, 0};
    ASSERT_EQ(Boot_Load(), 1);
    EXPECT_EQ(g_Boot.nMode, -2);
    EXPECT_EQ(g_Boot.bNoDialog, 0x01020304);

    // A short file fills only what it holds.
    g_Boot = {7, 7};
    // Four bytes make the mode 0; the fifth is not a whole int, so the flag keeps its 7 and the
    // load still returns 1.
    dir.Write("user_data/Boot.dat", std::string("\x00\x00\x00\x00\x01", 5));
    ASSERT_EQ(Boot_Load(), 1);
    EXPECT_EQ(g_Boot.nMode, 0);
    EXPECT_EQ(g_Boot.bNoDialog, 7);
}

} // namespace
