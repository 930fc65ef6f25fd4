/*
 * Checks the small files kept beside the stages: palette, edit config, game record, best score and
 * construction settings, along with the splitting of stage names. Most cases save, read back and
 * save or build again, comparing bytes so that nothing gets lost on the way. Others feed in short,
 * missing or malformed files and look at what the caller's data holds afterwards. The fixture
 * supplies the directory and the message list.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "stage/small_files.h"
#include "stage/stage_file.h"
#include "tests/stage/stage_fixture.h"

namespace {

using stagetest::Messages;

class SmallFiles : public stagetest::StageDirTest {};

TEST_F(SmallFiles, DefaultPaletteFileSizeFollowsTheLayout) {
    std::vector<StageCell> pens;
    NameTable b, c, i;
    MakeDefaultPalette(&pens, &b, &c, &i);
    ASSERT_EQ(SavePaletteFile(&pens, &b, &c, &i, DEFAULT_PALETTE_PATH), 1);
    // No pen of the default palette has a used page or a text.
    const size_t perPen = (33 + 4) + (34 + 4 + 4);
    // The four-byte tag, three name tables, the blocks, and 37 + 42 = 79 bytes for the character
    // and item of each pen.
    const size_t expect = 4 + 3 * STAGE_PENS * NAME_SIZE + STAGE_PENS * sizeof(BlockDef) + STAGE_PENS * perPen;
    EXPECT_EQ(stagetest::ReadBytes("user_data/plt7/default.plt7k").size(), expect);
}

TEST_F(SmallFiles, PaletteRoundTripAndBadPaletteKeepsTheOld) {
    stagetest::Stage s;
    std::strcpy(s.blockNames[1], "Floor");
    stagetest::SetText(s.pens[12].m_Item, "hi");
    // One text and one used page, placed at index 3 so that the page's number has to survive as
    // well as its content.
    s.pens[12].m_Item.m_Pages[3].m_nKind = 4;
    ASSERT_EQ(SavePaletteFile(&s.pens, &s.blockNames, &s.charaNames, &s.itemNames, "user_data\\plt7\\a.plt7k"), 1);
    const auto bytes = stagetest::ReadBytes("user_data/plt7/a.plt7k");

    std::vector<StageCell> pens(STAGE_PENS);
    NameTable b{}, c{}, i{};
    ASSERT_EQ(LoadPaletteFile(&pens, &b, &c, &i, "user_data\\plt7\\a.plt7k"), 1);
    stage::ByteWriter w;
    BuildPaletteFile(w, pens, b, c, i);
    EXPECT_EQ(w.Data(), bytes);

    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 7000);
    stagetest::WriteBytes("user_data/plt7/cut.plt7k", cut);
    EXPECT_EQ(LoadPaletteFile(&pens, &b, &c, &i, "user_data\\plt7\\cut.plt7k"), 0);
    EXPECT_EQ(Messages().size(), 1u);
    // Building from the same variables after the failed load must give the earlier bytes again, so
    // the loader may not hand over a half-read palette.
    stage::ByteWriter w2;
    BuildPaletteFile(w2, pens, b, c, i);
    EXPECT_EQ(w2.Data(), bytes);
}

TEST_F(SmallFiles, EditConfigRoundTrip) {
    EditConfig cfg{};
    std::strcpy(cfg.m_szDefaultPalette, "user_data\\plt7\\mine.plt7k");
    ASSERT_EQ(WriteEditConfig(&cfg, EDIT_CONFIG_PATH), 1);
    const auto bytes = stagetest::ReadBytes("user_data/EditConfig.edt7k");
    EXPECT_EQ(bytes.size(), 4u + 292u);
    EditConfig back{};
    ASSERT_EQ(ReadEditConfig(&back, EDIT_CONFIG_PATH), 1);
    EXPECT_STREQ(back.m_szDefaultPalette, cfg.m_szDefaultPalette);
    ASSERT_EQ(WriteEditConfig(&back, EDIT_CONFIG_PATH), 1);
    EXPECT_EQ(stagetest::ReadBytes("user_data/EditConfig.edt7k"), bytes);
    // A path without its NUL is refused.
    std::vector<uint8_t> bad = bytes;
    // Starts behind the four-byte tag, which stays valid, and fills all 260 bytes of the path,
    // leaving no room for a NUL.
    std::memset(bad.data() + 4, 'p', 260);
    stagetest::WriteBytes("user_data/EditConfig.edt7k", bad);
    EXPECT_EQ(ReadEditConfig(&back, EDIT_CONFIG_PATH), 0);
    EXPECT_STREQ(back.m_szDefaultPalette, cfg.m_szDefaultPalette);
}

TEST_F(SmallFiles, RecordRoundTripAndDefaults) {
    GameRecord rec;
    // Without a file the result is 0 and the record keeps its starting state, one world and one
    // single stage open.
    EXPECT_EQ(ReadGameRecord(&rec), 0);
    EXPECT_EQ(rec.m_nWorldsOpen, 1);
    EXPECT_EQ(rec.m_nSinglesOpen, 1);
    rec.m_nWorldBest[0] = 12345;
    rec.m_nSingleBest[99] = 100;
    rec.m_bWorldClear[3] = 1;
    rec.m_bSingleClear[50] = 1;
    rec.m_nWorldsOpen = 4;
    ASSERT_EQ(WriteGameRecord(&rec), 1);
    const auto bytes = stagetest::ReadBytes("user_data/Record.rec");
    EXPECT_EQ(bytes.size(), 4u + 1608u);
    // The offset counts from behind the tag. Only the low byte is looked at, which is enough for
    // the value 4.
    EXPECT_EQ(bytes[4 + 800], 4); // worlds open at offset 800
    GameRecord back;
    ASSERT_EQ(ReadGameRecord(&back), 1);
    EXPECT_EQ(back.m_nWorldBest[0], 12345);
    EXPECT_EQ(back.m_bSingleClear[50], 1);
    ASSERT_EQ(WriteGameRecord(&back), 1);
    EXPECT_EQ(stagetest::ReadBytes("user_data/Record.rec"), bytes);
    // A short record file is refused and the record kept.
    stagetest::WriteBytes("user_data/Record.rec", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 900));
    GameRecord kept;
    // The saved file has 12345 in this place, so a reader that copied what it could before
    // noticing the missing end would overwrite the 7.
    kept.m_nWorldBest[0] = 7;
    EXPECT_EQ(ReadGameRecord(&kept), 0);
    EXPECT_EQ(kept.m_nWorldBest[0], 7);
    // One message in all, although two reads in this test gave 0.
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(SmallFiles, BestScoreBesideTheStage) {
    StageFileInfo info{};
    // The base ends in a dot, and only the extension is added: "stage." leads to stage.erc.
    std::strcpy(info.m_szPlayBase, "user_data\\stg7\\stage.");
    info.m_nPlayBest = 9876;
    ASSERT_EQ(WriteStageBestScore(&info), 1);
    // The score alone, with no tag before it.
    EXPECT_EQ(stagetest::ReadBytes("user_data/stg7/stage.erc").size(), 4u);
    // Cleared so that 9876 can only come from the file. The later read of a missing score must
    // leave that value standing.
    info.m_nPlayBest = 0;
    ASSERT_EQ(ReadStageBestScore(&info), 1);
    EXPECT_EQ(info.m_nPlayBest, 9876);
    std::strcpy(info.m_szPlayBase, "user_data\\stg7\\other.");
    EXPECT_EQ(ReadStageBestScore(&info), 0);
    EXPECT_EQ(info.m_nPlayBest, 9876);
}

// Writes the tag with its NUL and then as many 32-bit fields as given. No count is stored, so a
// shorter list makes a file that simply ends early.
std::vector<uint8_t> ConstructionBytes(std::vector<int32_t> fields) {
    stage::ByteWriter w;
    w.Bytes("421", 4);
    for (int32_t f : fields) w.I32(f);
    return w.Data();
}

TEST_F(SmallFiles, ConstructionFile) {
    ConstructionConfig cfg;
    EXPECT_EQ(ReadConstruction(CONSTRUCTION_PATH, &cfg), 0);
    std::vector<int32_t> full(25, 0);
    full[0] = 0;
    // Field 4 is the number of worlds, 5 that of single stages, 12 the switch for a forced frame
    // rate and 13 the rate.
    full[4] = 6;
    full[12] = 1;
    full[13] = 0; // forced rate 0 becomes 60
    stagetest::WriteBytes("user_data/Construction.cnst7k", ConstructionBytes(full));
    ASSERT_EQ(ReadConstruction(CONSTRUCTION_PATH, &cfg), 1);
    EXPECT_EQ(cfg.m_bMusic, 0);
    EXPECT_EQ(cfg.m_nWorlds, 6);
    EXPECT_EQ(cfg.m_bForceFrameRate, 1);
    EXPECT_EQ(cfg.m_nForcedFrameRate, 60);
    full[13] = 30;
    stagetest::WriteBytes("user_data/Construction.cnst7k", ConstructionBytes(full));
    ASSERT_EQ(ReadConstruction(CONSTRUCTION_PATH, &cfg), 1);
    EXPECT_EQ(cfg.m_nForcedFrameRate, 30);
    // A short file gives the defaults for what it lacks, not zeros.
    stagetest::WriteBytes("user_data/Construction.cnst7k", ConstructionBytes({1, 0}));
    ConstructionConfig zero;
    // Wipes the values the constructor set, so that the defaults seen below must come from
    // ReadConstruction. The cast to void* keeps compilers from warning about memset on a class
    // type.
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    ASSERT_EQ(ReadConstruction(CONSTRUCTION_PATH, &zero), 1);
    // The two fields given are the music switch and the first entry; the second entry and all that
    // follows fall back to defaults.
    EXPECT_EQ(zero.m_bEntry[0], 0);
    EXPECT_EQ(zero.m_bEntry[1], 1);
    EXPECT_EQ(zero.m_bEntry[2], 1);
    EXPECT_EQ(zero.m_nWorlds, 4);
    EXPECT_EQ(zero.m_nStartLives[2], 3);
    EXPECT_EQ(zero.m_nForcedFrameRate, 60);
    // Counts that index the record's tables stay within them.
    full[4] = 1000;
    full[5] = -3;
    stagetest::WriteBytes("user_data/Construction.cnst7k", ConstructionBytes(full));
    ASSERT_EQ(ReadConstruction(CONSTRUCTION_PATH, &cfg), 1);
    // 1000 is brought down to 100 and -3 up to 0.
    EXPECT_EQ(cfg.m_nWorlds, 100);
    EXPECT_EQ(cfg.m_nSingles, 0);
}

// Cuts the extension and one trailing "-number" from the file name and leaves a dot at the end,
// the form the best score functions take. Only the last number goes, so my-1-1 becomes "my-1."; a
// number in the directory, as in stg-1, does not count. A name without an extension gains the dot.
TEST(StageNames, SplitStageName) {
    struct Case {
        const char* in;
        const char* out;
        int series;
    } cases[] = {
        {"user_data\\stg7\\my-1-1.stg7k421", "user_data\\stg7\\my-1.", 1},
        {"user_data\\stg7\\stage-1.stg7k421", "user_data\\stg7\\stage.", 1},
        {"user_data\\stg7\\a-10.stg7k421", "user_data\\stg7\\a.", 1},
        {"user_data\\stg7\\stage.stg7k421", "user_data\\stg7\\stage.", 0},
        {"user_data\\stg-1\\stage.stg7k421", "user_data\\stg-1\\stage.", 0},
        {"noext", "noext.", 0},
    };
    for (const Case& c : cases) {
        // The name is rewritten in place, so each case starts from a zeroed record.
        StageFileInfo info{};
        std::strcpy(info.m_szPlayBase, c.in);
        SplitStageName(&info);
        EXPECT_STREQ(info.m_szPlayBase, c.out) << c.in;
        EXPECT_EQ(info.m_bSeries, c.series) << c.in;
    }
}

} // namespace
