// Stage sources: what the text compiles into, the defaults it leaves, the
// errors it reports with their lines, and the built World 1 files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/text/cp932.h"
#include "stage/model.h"
#include "stage/schema.h"
#include "stage/stage_source.h"

namespace {

// Turns a column and row into an index by shifting the row by the width's power of two: at width
// 64 the shift is 6, so (2, 1) is cell 66. An index past the vector throws, but an x beyond the
// width lands in a later row.
const StageCell& At(const StageModel& m, int x, int y) { return m.cells.at(x + (y << m.header.m_nWidthShift)); }

// Uses EXPECT because gtest's ASSERT macros need a void function. When the text does not compile,
// the test is marked failed with the compiler's message and the model is returned as it stands, so
// the checks after it may fail too.
StageModel Compile(const std::string& text) {
    StageModel m;
    std::string err;
    EXPECT_TRUE(CompileStageSource(text, "test.stage", m, err)) << err;
    return m;
}

// The player pen most sources use.
const char* kPlayer =
    "[pen P]\n"
    "chara = 1\n";

// Each setting differs from the new stage's default where the tests show one, so a setting that is
// ignored cannot pass by chance. The doubled escaping in the midi line reaches the compiler as two
// backslashes inside quotes, which its own escape rule turns into one.
TEST(StageSource, HeaderSettingsReachTheRecord) {
    const StageModel m = Compile(std::string(kPlayer) +
                                 "[stage]\n"
                                 "width = 40            # rounded up to 64\n"
                                 "height = 20\n"
                                 "background = 7\n"
                                 "time = 150\n"
                                 "switches = 1 3 32\n"
                                 "scroll-x = -12\n"
                                 "scroll-y = fixed\n"
                                 "scroll-limit-x = 2 40\n"
                                 "scroll-limit-y = -1 5\n"
                                 "midi = \"midi\\\\曲.mid\"\n"
                                 "gravity = 0.3\n"
                                 "hit-level = 15\n"
                                 "frame-rate = 50\n"
                                 "[map]\n"
                                 "P\n");
    const StageHeader& h = m.header;
    EXPECT_EQ(std::memcmp(m.version, "421", 4), 0);
    // Forty columns round up to the next power of two. The pixel width and the shift follow from
    // the rounded value, 64 * 32 = 2048 and 2^6 = 64, and the cell vector has the rounded size as
    // well.
    EXPECT_EQ(h.m_nWidth, 64);
    EXPECT_EQ(h.m_nWidthPx, 2048);
    EXPECT_EQ(h.m_nWidthShift, 6);
    EXPECT_EQ(h.m_nHeight, 20);
    EXPECT_EQ(h.m_nHeightPx, 640);
    EXPECT_EQ(m.cells.size(), 64u * 20u);
    EXPECT_EQ(h.m_nBackNo, 7);
    EXPECT_EQ(h.m_nTime, 150);
    // Switch n sets bit n - 1, so 1, 3 and 32 give 0x1 + 0x4 + 0x80000000.
    EXPECT_EQ(h.m_dwSwitch, 0x80000005u);
    EXPECT_EQ(h.m_nScrollX, -12);
    // A plain number is stored as it is, while the word "fixed" on the next line becomes the value
    // 121.
    EXPECT_EQ(h.m_nScrollY, 121);
    EXPECT_EQ(h.m_nScrollMinX, 2);
    EXPECT_EQ(h.m_nScrollMaxX, 40);
    EXPECT_EQ(h.m_nScrollMinY, -1);
    EXPECT_EQ(h.m_nScrollMaxY, 5);
    // The source text is UTF-8 but the record holds CP932, so the expected path goes through the
    // same conversion.
    EXPECT_EQ(std::string(h.m_szMidi), host::text::Utf8ToCp932("midi\\曲.mid"));
    EXPECT_EQ(h.m_dGravity, 0.3);
    EXPECT_EQ(h.m_nFrameRate, 50);
    // The derived fields of hit level 15 with gravity 0.3.
    EXPECT_EQ(h.m_nHitLevel, 15);
    EXPECT_EQ(h.m_nSubSteps, 5);
    EXPECT_EQ(h.m_dSpeedCap, 12.0);
    // The gravity step is the gravity divided by the square of the substeps, here 5 * 5. The
    // doubles are compared exactly, so the compiler must reach the result by the same division.
    EXPECT_EQ(h.m_dGravityStep, 0.3 / 25);
}

TEST(StageSource, DefaultsFollowTheNewStageAndTheMapSize) {
    // The first row is 33 dots wide, one column more than a width of 32 can hold. The blank lines
    // after P must not count as map rows, and the two real rows are then padded to the minimum
    // height of 15.
    const StageModel m = Compile(std::string(kPlayer) + "[map]\n" + std::string(33, '.') + "\nP\n\n\n");
    const StageHeader& h = m.header;
    EXPECT_EQ(h.m_nWidth, 64); // 33 columns round up
    EXPECT_EQ(h.m_nHeight, 15); // two rows; the blank ones at the end are not rows
    EXPECT_EQ(h.m_nTime, 601);
    EXPECT_EQ(h.m_nScrollMinX, -1);
    EXPECT_EQ(h.m_nScrollMaxY, -1);
    EXPECT_EQ(h.m_dGravity, 0.4);
    EXPECT_EQ(h.m_nFrameRate, 60);
    EXPECT_EQ(h.m_nSubSteps, 10);
    EXPECT_EQ(h.m_dGravityStep, 0.4 / 100);
    EXPECT_EQ(h.m_szMidi[0], 0);
    // The pen table is the default palette.
    std::vector<StageCell> pens;
    // The default names are only needed to make the call. Blocks and characters are compared as
    // raw bytes, but items are left out because their text is held through m_Text, where equal
    // texts need not give equal bytes.
    NameTable b, c, i;
    MakeDefaultPalette(&pens, &b, &c, &i);
    ASSERT_EQ(m.pens.size(), 65u);
    for (int n = 0; n < 65; ++n) {
        EXPECT_EQ(std::memcmp(&m.pens[n].m_Block, &pens[n].m_Block, sizeof(BlockDef)), 0) << n;
        EXPECT_EQ(std::memcmp(&m.pens[n].m_Chara, &pens[n].m_Chara, sizeof(CharaDef)), 0) << n;
    }
    EXPECT_EQ(m.blockNames[1][0], 0);
}

// Pens: parts from the default palette, parameters by label with or without
// markup, values by number or name, pages, the message and its pause flag.
TEST(StageSource, PensReachTheCellsByLabel) {
    // Order matters inside a page: the jump action comes first, because the label for its power
    // exists only once the page is a jump. Pages count from 1 in the text and from 0 in the
    // record. A space in the map is an empty cell like a dot, so the last pen lands at column 2,
    // row 2.
    const StageModel m = Compile(
        "[pen P]\n"
        "chara = 1\n"
        "chara facing = right\n"
        "chara HP = ﾑﾃｷ                 # a value name of an unsigned byte\n"
        "chara ^ｽﾋﾟｰﾄﾞ@ = 6\n"
        "chara page 1 ｱｸｼｮﾝ = ^ｼﾞｬﾝﾌﾟ@\n"
        "chara page 1 ｼﾖｳ^ｷｰ@ = 1\n"
        "chara page 1 ^ｼﾞｬﾝﾌﾟ@ﾘｮｸ = 5     # the label of page byte 5 under a jump\n"
        "chara page 12 ^ｱｸｼｮﾝ@ = 1\n"
        "chara page 12 ｼﾖｳｷｰ#1 = -1\n"
        "chara page 12 ^ｽﾋﾟｰﾄﾞ@ = -3\n"
        "[pen ^]\n"
        "block = 25\n"
        "block ｱｸｼｮﾝ = 1\n"
        "block ｼﾞｬﾝﾌﾟﾘｮｸ = 12\n"
        "block ﾑｺｳｾｲﾘｮｸ = 3\n"
        "[pen !]\n"
        "item = 30\n"
        "item ｼｭﾄｸ = ﾑｹﾞﾝ\n"
        "item ^ﾀｲﾑ@ﾍﾝｶ = -20\n"
        "item ｷｮﾀﾞｲｶ = ｿﾉﾏﾏ\n"
        "item message = \"看板 \\\"A\\\"\\n2行目\\\\\"\n"
        "item pause = 1\n"
        "item page 2 ^ｱｸｼｮﾝ@ = 8\n"
        "[pen x]                         # a block with an item on it\n"
        "block = 4\n"
        "item = 9\n"
        "item ^ｽﾃｰｼﾞｸﾘｱ@ = 3\n"
        "[map]\n"
        "..x\n"
        ".P!\n"
        "  ^\n");
    const CharaDef& p = At(m, 1, 1).m_Chara;
    EXPECT_EQ(p.m_nKind, 1);
    EXPECT_EQ(p.m_nGraphic, 1);
    EXPECT_EQ(p.m_nFacing, 1);
    // The value name stands for 255, which fits only because the life field is read as an unsigned
    // byte; the allowed range is 1 to 255.
    EXPECT_EQ(p.m_nLife, 255);
    EXPECT_EQ(p.m_nSpeed, 6);
    EXPECT_EQ(p.m_Pages[0].m_nKind, 2);
    EXPECT_EQ(p.m_Pages[0].m_nKey, 1);
    EXPECT_EQ(p.m_Pages[0].m_nUseTime, 5);
    EXPECT_EQ(p.m_Pages[11].m_nKind, 1);
    // The label was given without markup and with #1, which picks the first parameter bearing that
    // label. Its value -1 must survive although the page has an action.
    EXPECT_EQ(p.m_Pages[11].m_nKey, -1);
    EXPECT_EQ(p.m_Pages[11].m_nSpeed, -3);

    const BlockDef& spring = At(m, 2, 2).m_Block;
    EXPECT_EQ(spring.m_nBlockNo, 25);
    // The hit type is not set in the source; it comes along with block 25 from the default
    // palette. The fields after it are the ones set by label.
    EXPECT_EQ(spring.m_nHitType, 2);
    EXPECT_EQ(spring.m_nGimmick, 1);
    EXPECT_EQ(spring.m_nGimmickValue, 12);
    EXPECT_EQ(spring.m_nPassTeam, 3);
    // A pen with only a block leaves the cell's character and item empty, which a graphic and an
    // item number of 0 stand for.
    EXPECT_EQ(At(m, 2, 2).m_Chara.m_nGraphic, 0);
    EXPECT_EQ(At(m, 2, 2).m_Item.m_nItemNo, 0);

    const ItemDef& sign = At(m, 2, 1).m_Item;
    EXPECT_EQ(sign.m_nItemNo, 30);
    EXPECT_EQ(sign.m_nPickUp, 1);
    EXPECT_EQ(sign.m_nTimeChange, -20);
    // The value name is stored as -127, the same number that a player field gets when it is not
    // given at all, as the defaults test shows for the speed.
    EXPECT_EQ(sign.m_nPlayerScale, -127);
    EXPECT_EQ(sign.m_bPause, 1);
    EXPECT_EQ(sign.m_Pages[1].m_nKind, 8);
    // The escape \n becomes a carriage return and a line feed in the record, while escaped quotes
    // and backslashes become single characters.
    const std::string text = host::text::Utf8ToCp932("看板 \"A\"\r\n2行目\\");
    ASSERT_NE(sign.m_Text.Get(), nullptr);
    EXPECT_EQ(std::string(sign.m_Text.Get()), text);
    // The length counts CP932 bytes, not characters, and includes the terminator; the buffer size
    // must agree with it.
    EXPECT_EQ(sign.m_nTextLen, static_cast<int>(text.size() + 1));
    EXPECT_EQ(sign.m_Text.Size(), sign.m_nTextLen);

    EXPECT_EQ(At(m, 2, 0).m_Block.m_nBlockNo, 4);
    EXPECT_EQ(At(m, 2, 0).m_Item.m_nItemNo, 9);
    EXPECT_EQ(At(m, 2, 0).m_Item.m_nStageClear, 3);
    // Empty cells hold nothing.
    EXPECT_EQ(At(m, 0, 2).m_Block.m_nBlockNo, 0);
    // This cell lies outside the three drawn rows and columns but inside the padded map, so it
    // exists and must be empty.
    EXPECT_EQ(At(m, 5, 5).m_Item.m_nItemNo, 0);
}

// Parameters not given take the schema's defaults for the final record.
TEST(StageSource, MissingParametersTakeTheDefaultsOfTheFinalRecord) {
    // Defaults can depend on other values in the same record, so they are filled in after the
    // given ones are known. The two blocks show it: the same field becomes 7 under action 1 and 3
    // under action 6.
    const StageModel m = Compile(
        "[pen P]\n"
        "chara = 1\n"
        "chara page 1 ^ｱｸｼｮﾝ@ = ^ｼﾞｬﾝﾌﾟ@\n"
        "[pen ^]\n"
        "block = 25\n"
        "block ^ｱｸｼｮﾝ@ = 1\n"
        "[pen >]\n"
        "block = 24\n"
        "block ^ｱｸｼｮﾝ@ = 6\n"
        "[pen e]\n"
        "chara = 9\n"
        "chara ｲﾄﾞｳ^ﾀｲﾌﾟ@ = 3\n"
        "[pen i]\n"
        "item = 3\n"
        "[map]\n"
        "P^>ei\n");
    const CharaDef& p = At(m, 0, 0).m_Chara;
    EXPECT_EQ(p.m_nTeam, 1);
    EXPECT_EQ(p.m_nScale, 1);
    EXPECT_EQ(p.m_nLife, 10);
    EXPECT_EQ(p.m_nSpeed, 4);
    EXPECT_EQ(p.m_nFacing, 0);
    EXPECT_EQ(p.m_Pages[0].m_nUseTime, 7); // a jump's height defaults to 7
    EXPECT_EQ(p.m_Pages[0].m_nInterval, 0);
    // The player's first page is in use and its missing key becomes 0, whereas the enemy's
    // untouched fifth page below has the key -1 that marks it as unused.
    EXPECT_EQ(p.m_Pages[0].m_nKey, 0);
    EXPECT_EQ(p.m_Pages[1].m_nKind, 0);
    EXPECT_EQ(At(m, 1, 0).m_Block.m_nGimmickValue, 7); // spring power
    EXPECT_EQ(At(m, 2, 0).m_Block.m_nGimmickValue, 3); // conveyor speed
    EXPECT_EQ(At(m, 1, 0).m_Block.m_nPassTeam, -1);
    const CharaDef& e = At(m, 3, 0).m_Chara;
    EXPECT_EQ(e.m_nKind, 2);
    EXPECT_EQ(e.m_nGraphic, 9);
    EXPECT_EQ(e.m_nTeam, 2);
    EXPECT_EQ(e.m_nMoveRange, 3); // movement type 3's default range
    EXPECT_EQ(e.m_Pages[4].m_nKey, -1);
    const ItemDef& i = At(m, 4, 0).m_Item;
    EXPECT_EQ(i.m_nStageClear, -1);
    EXPECT_EQ(i.m_nWarpX, -1);
    EXPECT_EQ(i.m_nPlayerSpeed, -127);
    // An item without a message has length 0 and a null pointer, not an empty string, which would
    // have length 1.
    EXPECT_EQ(i.m_nTextLen, 0);
    EXPECT_EQ(i.m_Text.Get(), nullptr);
}

TEST(StageSource, PalettePensReplaceOnlyTheirParts) {
    // A palette line copies the parts that the pen defines into that slot and leaves the others as
    // they were. Pen S is not drawn in the map, so a pen can exist for the palette alone.
    const StageModel m = Compile(
        "[pen P]\n"
        "chara = 1\n"
        "chara page 1 ^ｱｸｼｮﾝ@ = 2\n"
        "chara page 1 ｼﾖｳ^ｷｰ@ = 1\n"
        "palette = 1\n"
        "[pen S]\n"
        "block = 25\n"
        "block ^ｱｸｼｮﾝ@ = 1\n"
        "item = 7\n"
        "palette = 64\n"
        "[map]\n"
        "P\n");
    // Slot 1 receives a character only, so its block and item must still be the default ones.
    EXPECT_EQ(m.pens[1].m_Chara.m_Pages[0].m_nKind, 2);
    EXPECT_EQ(m.pens[1].m_Block.m_nBlockNo, 1); // the default pen's block stays
    EXPECT_EQ(m.pens[1].m_Item.m_nItemNo, 1);
    EXPECT_EQ(m.pens[64].m_Block.m_nBlockNo, 25);
    EXPECT_EQ(m.pens[64].m_Block.m_nGimmick, 1);
    EXPECT_EQ(m.pens[64].m_Item.m_nItemNo, 7);
    // Pen S has a block and an item but no character, so slot 64 keeps the default palette's
    // graphic 51.
    EXPECT_EQ(m.pens[64].m_Chara.m_nGraphic, 51);
    EXPECT_EQ(m.pens[2].m_Block.m_nBlockNo, 2);
}

// Several texts compile as one; messages name their own text.
TEST(StageSource, SharedPenFileComesFirst) {
    StageModel m;
    std::string err;
    ASSERT_TRUE(CompileStageSources({{"pens.txt", "[pen #]\nblock = 3\n[pen P]\nchara = 1\n"},
                                     {"stage.txt", "[map]\nP\n##\n"}},
                                    m, err))
        << err;
    EXPECT_EQ(At(m, 1, 1).m_Block.m_nBlockNo, 3);
    EXPECT_FALSE(CompileStageSources({{"pens.txt", "[pen #]\nblock = 3\n"}, {"stage.txt", "\n[map]\n##\n"}}, m, err));
    EXPECT_EQ(err, "stage.txt:2: the map holds no player start (a pen with 'chara = 1')");
}

TEST(StageSource, WrittenFileReadsBackThroughTheStageLibrary) {
    const std::string path = (std::filesystem::temp_directory_path() / "stage_source_test.stg7k421").string();
    std::string err;
    ASSERT_TRUE(WriteStageSourceFile("[stage]\ntime = 77\n[pen P]\nchara = 1\n[pen !]\nitem = 30\n"
                                     "item message = \"hi\"\n[map]\n..!\nP\n",
                                     "t.stage", path.c_str(), err))
        << err;
    StageModel m;
    bool oom = false;
    // The result 1 means the file was read, and err is printed if it was not. The model comes from
    // the file on disk, so the writer and the reader are tested together.
    ASSERT_EQ(ReadStageModel(path.c_str(), false, m, err, oom), 1) << err;
    std::filesystem::remove(path);
    EXPECT_EQ(m.header.m_nTime, 77);
    EXPECT_EQ(At(m, 0, 1).m_Chara.m_nKind, 1);
    ASSERT_NE(At(m, 2, 0).m_Item.m_Text.Get(), nullptr);
    EXPECT_STREQ(At(m, 2, 0).m_Item.m_Text.Get(), "hi");

    // The source is valid, so the error can only come from the folder that does not exist.
    EXPECT_FALSE(WriteStageSourceFile("[pen P]\nchara = 1\n[map]\nP\n", "t.stage", "/no/such/folder/x.stg7k421", err));
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
}

// Lines count from 1 in the whole text, including the pen lines put in front. The first member
// doubles as the gtest name, so it must be unique and made of letters and digits.
struct BadSource {
    const char* what;
    std::string text;
    int line;
    const char* message; // part of the message
};

class StageSourceErrors : public ::testing::TestWithParam<BadSource> {};

TEST_P(StageSourceErrors, FailWithFileLineAndMessage) {
    const BadSource& b = GetParam();
    StageModel m;
    // 12345 lies outside the allowed 1 to 601, so no compiled source could produce it, and finding
    // it afterwards proves that the model was not written.
    m.header.m_nTime = 12345;
    std::string err;
    ASSERT_FALSE(CompileStageSource(b.text, "bad.stage", m, err));
    const std::string where = "bad.stage:" + std::to_string(b.line) + ": ";
    // A reverse search from position 0 can match only at the start, so this requires the file and
    // line to come first in the message, for example "bad.stage:4: ".
    EXPECT_EQ(err.rfind(where, 0), 0u) << err;
    EXPECT_NE(err.find(b.message), std::string::npos) << err;
    EXPECT_EQ(m.header.m_nTime, 12345); // the model is left alone
}

const std::string P = "[pen P]\nchara = 1\n"; // lines 1-2
const std::string M = "[map]\nP\n";

// An error tied to a line reports that line, but one that shows only once the text is complete
// needs another place: a map without a start is reported at its [map] line, and a source without a
// map at its last line, even if that is a comment. Limits are tested just outside the edge, such
// as 260 bytes for a path of at most 259.
INSTANTIATE_TEST_SUITE_P(
    Table, StageSourceErrors,
    ::testing::Values(
        BadSource{"OutsideSection", "time = 3\n", 1, "outside any section"},
        BadSource{"UnknownSection", P + "[stuff]\n", 3, "unknown section '[stuff]'"},
        BadSource{"NoEquals", "[stage]\nwidth 64\n", 2, "expected 'key = value'"},
        BadSource{"UnknownSetting", "[stage]\ncolour = 3\n", 2, "unknown stage setting 'colour'"},
        BadSource{"SettingTwice", "[stage]\ntime = 3\n\ntime = 4\n", 4, "given twice"},
        BadSource{"SecondStage", "[stage]\n[stage]\n", 2, "a second [stage]"},
        BadSource{"TimeRange", P + "[stage]\ntime = 0\n" + M, 4, "outside 1..601"},
        BadSource{"TimeWord", P + "[stage]\ntime = never\n" + M, 4, "or 'none'"},
        BadSource{"Background", P + "[stage]\nbackground = 10\n" + M, 4, "outside 0..9"},
        BadSource{"Gravity", P + "[stage]\ngravity = 0.9\n" + M, 4, "outside 0.1..0.8"},
        BadSource{"GravityText", P + "[stage]\ngravity = 0.4x\n" + M, 4, "expects a number"},
        BadSource{"HitLevel", P + "[stage]\nhit-level = 20\n" + M, 4, "outside 1..19"},
        BadSource{"FrameRate", P + "[stage]\nframe-rate = 29\n" + M, 4, "outside 30..120"},
        BadSource{"Switch", P + "[stage]\nswitches = 1 33\n" + M, 4, "not '33'"},
        BadSource{"ScrollLimit", P + "[stage]\nscroll-limit-x = 0 13\n" + M, 4, "13 is outside -1..12"},
        BadSource{"ScrollLimitForm", P + "[stage]\nscroll-limit-y = 0\n" + M, 4, "two numbers"},
        BadSource{"QuotedNumber", "[stage]\nwidth = \"64\"\n", 2, "no quoted text"},
        BadSource{"Midi", P + "[stage]\nmidi = " + std::string(260, 'a') + "\n" + M, 4, "longer than 259"},
        BadSource{"RowTooWide", P + "[stage]\nwidth = 2\n" + "[map]\nP..\n", 6, "more than width = 2"},
        BadSource{"WidthRange", P + "[stage]\nwidth = 513\n" + M, 4, "outside 1..512"},
        BadSource{"TooManyRows", P + "[stage]\nheight = 15\n[map]\nP\n" + [] {
            std::string rows;
            for (int i = 0; i < 15; ++i) rows += ".\n";
            return rows;
        }(), 21, "more than height = 15"},
        BadSource{"UnknownPen", P + "[map]\nP\n.x.\n", 5, "no pen 'x' (column 2)"},
        BadSource{"DotPen", "[pen .]\n", 1, "cannot be a pen"},
        BadSource{"PenName", "[pen ab]\n", 1, "one character"},
        BadSource{"PenTwice", P + "[pen P]\n", 3, "defined twice (first at bad.stage:1)"},
        BadSource{"PenKey", P + "colour = 1\n", 3, "unknown pen setting 'colour'"},
        BadSource{"PenBase", P + "block = 65\n", 3, "outside 0..64"},
        BadSource{"PartMissing", P + "block ^ﾀｲﾌﾟ@ = 1\n" + M, 3, "the pen has no block"},
        BadSource{"UnknownLabel", P + "chara ^ﾀｲﾌﾟ@ = 1\n" + M, 3, "chara has no parameter labelled '^ﾀｲﾌﾟ@'"},
        BadSource{"LabelNumber", P + "chara HP#2 = 1\n" + M, 3, "names only 1 parameter"},
        BadSource{"OutOfRange", P + "chara ^ｽﾋﾟｰﾄﾞ@ = 21\n" + M, 3, "is outside its range 0..20"},
        BadSource{"UnsignedRange", P + "chara HP = 0\n" + M, 3, "outside its range 1..255"},
        BadSource{"NotApplying", P + "chara ｲﾄﾞｳ^ﾀｲﾌﾟ@ = 1\n" + M, 3, "does not apply here"},
        BadSource{"FixedTiming", P + "chara page 1 ^ｱｸｼｮﾝ@ = 1\nchara page 1 ｼﾖｳ^ｷｰ@ = 2\n" +
                                     "chara page 1 ^ﾀｲﾐﾝｸﾞ@ = 5\n" + M,
                  5, "outside its range 0..0"},
        BadSource{"KindLabelTooEarly", P + "chara page 1 ^ｼﾞｬﾝﾌﾟ@ﾘｮｸ = 5\nchara page 1 ^ｱｸｼｮﾝ@ = 2\n" + M, 3,
                  "chara page 1 has no parameter labelled '^ｼﾞｬﾝﾌﾟ@ﾘｮｸ'"},
        BadSource{"ValueName", P + "chara ﾋｺｳ = ﾄﾌﾞ\n" + M, 3, "neither a number nor a value name"},
        BadSource{"ParamTwice", P + "chara ^ｽﾋﾟｰﾄﾞ@ = 3\nchara ｽﾋﾟｰﾄﾞ = 4\n" + M, 4, "given twice"},
        BadSource{"PageNumber", P + "chara page 13 ^ｱｸｼｮﾝ@ = 2\n", 3, "numbered 1-12"},
        BadSource{"BlockPage", "[pen #]\nblock = 1\nblock page 1 ^ｱｸｼｮﾝ@ = 2\n", 3, "a block has no action pages"},
        BadSource{"Facing", P + "chara facing = up\n" + M, 3, "'right' or 'left'"},
        BadSource{"MessageUnquoted", P + "[pen !]\nitem = 30\nitem message = hi\n" + M, 5, "quoted text"},
        BadSource{"MessageEscape", P + "[pen !]\nitem = 30\nitem message = \"a\\tb\"\n", 5, "unknown escape"},
        BadSource{"MessageOpen", P + "[pen !]\nitem = 30\nitem message = \"ab\n", 5, "no closing"},
        BadSource{"MessageLong", P + "[pen !]\nitem = 30\nitem message = \"" + std::string(2048, 'a') + "\"\n" + M,
                  5, "longer than 2047 bytes"},
        BadSource{"Pause", P + "[pen !]\nitem = 30\nitem pause = 2\n" + M, 5, "0 or 1"},
        BadSource{"PaletteSlot", P + "palette = 0\n", 3, "outside 1..64"},
        BadSource{"PaletteTaken", P + "palette = 5\n[pen #]\nblock = 1\npalette = 5\n" + M, 6,
                  "already taken by pen 'P'"},
        BadSource{"EndWithoutMap", "[end]\n", 1, "[end] without a [map]"},
        BadSource{"SecondMap", P + M + "[end]\n[map]\n", 6, "a second [map]"},
        BadSource{"NoMap", P + "\n# the end\n", 4, "no [map]"},
        BadSource{"NoStart", "[pen #]\nblock = 1\n[map]\n##\n", 3, "no player start"},
        BadSource{"TwoStarts", P + "[map]\nP\n..P\n", 5, "a second player start (column 3)"},
        BadSource{"NotUtf8", P + "[map]\nP\xff\n", 4, "not UTF-8"}),
    [](const auto& info) { return std::string(info.param.what); });

// --- the built World 1 ------------------------------------------------------------

#ifdef GAME_DIR_PATH
TEST(World1Files, LoadWithOneStartAndAClearItem) {
    // The counters restart for each of the four files, so every file must have its own single
    // start and its own clear item.
    for (int n = 1; n <= 4; ++n) {
        const std::string utf8 = std::string(GAME_DIR_PATH) + "/data/通常1-" + std::to_string(n) + ".stg7k421";
        SCOPED_TRACE(utf8);
        StageModel m;
        std::string err;
        bool oom = false;
        // The stage library takes CP932 paths, while the name here is UTF-8 and contains Japanese
        // text, so it has to be converted first.
        ASSERT_EQ(ReadStageModel(host::text::Utf8ToCp932(utf8).c_str(), false, m, err, oom), 1) << err;
        int starts = 0, clears = 0;
        for (const StageCell& c : m.cells) {
            // The graphic must be checked as well as the kind, since a graphic of 0 marks a cell
            // without a character. A cell that is not a start must then have graphic 0, which
            // rules out enemies.
            if (c.m_Chara.m_nGraphic != 0 && c.m_Chara.m_nKind == 1) {
                ++starts;
                // The jump on button 1, and nothing that fights.
                EXPECT_EQ(c.m_Chara.m_Pages[0].m_nKind, 2);
                EXPECT_EQ(c.m_Chara.m_Pages[0].m_nKey, 1);
                EXPECT_GT(c.m_Chara.m_Pages[0].m_nUseTime, 0);
                EXPECT_EQ(c.m_Chara.m_nFacing, 1);
            } else {
                EXPECT_EQ(c.m_Chara.m_nGraphic, 0) << "World 1 has no other characters";
            }
            // The comparison adds 0 or 1. The item number is tested first so that an empty cell
            // whose clear field happens to be 0 is not counted; a real item that does not clear
            // the stage has -1 there by default.
            clears += c.m_Item.m_nItemNo != 0 && c.m_Item.m_nStageClear == 0;
        }
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(clears, 1);
    }
}
#endif

} // namespace
