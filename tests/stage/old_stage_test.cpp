/*
 * Checks that a stage in the older 250 layout loads through the ordinary LoadStageFile call and
 * comes out as a stage of the present edition. Each test lets MakeOldStageFile build the bytes,
 * writes them to disk, loads them by path and inspects the resulting Stage. Covered are the
 * conversion of fields, the replay words at the end, and the refusal of damaged input with the
 * live stage left as it was. A default palette must be on disk before the load that should take
 * its names from it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "stage/old_stage.h"
#include "stage/small_files.h"
#include "stage/stage_file.h"
#include "tests/stage/old_fixture.h"
#include "tests/stage/stage_fixture.h"

namespace {

using stagetest::Messages;
using stagetest::Stage;

class OldStage : public stagetest::StageDirTest {
protected:
    // Spreads one Stage over the loader's output parameters. Gives 1 for a loaded stage and 0 for
    // a refused one; `in` is needed only where replay words are read.
    int Load(Stage& s, const char* path, ReplayBuffer* in = nullptr) {
        return LoadStageFile(&s.header, &s.map, &s.pens, &s.blockNames, &s.charaNames, &s.itemNames, in, path,
                             &s.undo, 1);
    }
};

TEST_F(OldStage, ImportsAsTheEarlierLayoutSays) {
    // A default palette with names of its own.
    Stage def;
    // The old file calls slot 2 "OldName" in its three name tables, so a different name here shows
    // which source the loaded names came from.
    std::strcpy(def.blockNames[2], "Default");
    ASSERT_EQ(SavePaletteFile(&def.pens, &def.blockNames, &def.charaNames, &def.itemNames, DEFAULT_PALETTE_PATH), 1);
    stagetest::WriteBytes("user_data/stg7/old.stg7_250", stagetest::MakeOldStageFile(false));
    // Set to something non-empty so that the check after the load can see it being cleared.
    std::strcpy(g_szStagePath, "was.stg7k421");

    Stage s;
    ASSERT_EQ(Load(s, "user_data\\stg7\\old.stg7_250"), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(g_szStagePath[0], 0);
    const StageHeader& h = s.header;
    // The old 16 columns are widened to 32; shift and pixel width must agree with that: 1 << 5 =
    // 32 and 32 * 32 = 1024.
    EXPECT_EQ(h.m_nWidth, 32);
    EXPECT_EQ(h.m_nWidthShift, 5);
    EXPECT_EQ(h.m_nWidthPx, 1024);
    EXPECT_EQ(h.m_nHeight, 21);
    EXPECT_EQ(h.m_nHeightPx, 672);
    EXPECT_EQ(h.m_nBackNo, 2);
    EXPECT_EQ(h.m_nTime, 300);
    EXPECT_EQ(h.m_dwSwitch, 5u);
    EXPECT_EQ(h.m_nScrollX, 7);
    EXPECT_EQ(h.m_nScrollY, 0);
    EXPECT_EQ(h.m_nFrameRate, 60);
    EXPECT_EQ(h.m_nHitLevel, 10);
    EXPECT_DOUBLE_EQ(h.m_dGravity, 0.4);
    EXPECT_STREQ(h.m_szMidi, "midi\\a.mid");
    EXPECT_EQ(h.m_nScrollMinX, 0);
    EXPECT_EQ(h.m_nScrollMaxX, 12);
    EXPECT_EQ(h.m_nScrollMinY, 3);
    EXPECT_EQ(h.m_nScrollMaxY, 3);
    ASSERT_EQ(s.map.size(), 32u * 21u);
    EXPECT_EQ(s.undo.size(), s.map.size());
    // Columns 16-31 are empty; the floor keeps its blocks, teams remapped.
    EXPECT_EQ(s.At(15, 20).m_Block.m_nBlockNo, 3);
    EXPECT_EQ(s.At(15, 20).m_Block.m_nPassTeam, -1);
    EXPECT_EQ(s.At(15, 5).m_Block.m_nPassTeam, 1);
    EXPECT_EQ(s.At(16, 20).m_Block.m_nBlockNo, 0);
    // Player start and a character.
    const CharaDef& start = s.At(2, 19).m_Chara;
    EXPECT_EQ(start.m_nKind, 1);
    EXPECT_EQ(start.m_nTeam, 0);
    const CharaDef& e = s.At(5, 10).m_Chara;
    EXPECT_EQ(e.m_nKind, 2);
    EXPECT_EQ(e.m_nTeam, 1);
    EXPECT_EQ(e.m_nGroup, 19);
    // Old page kinds 6, 5, 4 and 7 become 8, 6, 5 and 9. An old impact of 15 turns into 10 on the
    // page of old kind 5 but stays 15 on that of old kind 4.
    EXPECT_EQ(e.m_Pages[0].m_nKind, 8);
    EXPECT_EQ(e.m_Pages[0].m_nTeam, -1);
    EXPECT_EQ(e.m_Pages[0].m_nLifeCost, 2);
    EXPECT_EQ(e.m_Pages[0].m_nImpact, 3);
    EXPECT_EQ(e.m_Pages[0].m_nCloneSpeed, 7);
    EXPECT_EQ(e.m_Pages[1].m_nKind, 6);
    EXPECT_EQ(e.m_Pages[1].m_nImpact, 10);
    EXPECT_EQ(e.m_Pages[2].m_nKind, 5);
    EXPECT_EQ(e.m_Pages[2].m_nImpact, 15);
    EXPECT_EQ(e.m_Pages[3].m_nKind, 9);
    // The file held pages 0 to 3 only; a page without data still gets team -1, not 0.
    EXPECT_EQ(e.m_Pages[5].m_nTeam, -1);
    // The message item with its own text.
    const ItemDef& it = s.At(6, 6).m_Item;
    EXPECT_EQ(it.m_nItemNo, 3);
    EXPECT_EQ(it.m_nSound, 4);
    ASSERT_NE(it.m_Text.Get(), nullptr);
    EXPECT_STREQ(it.m_Text.Get(), "msg");
    EXPECT_EQ(it.m_nTextLen, 4);
    // Names are the default palette's; the old pens' bytes are converted in.
    EXPECT_STREQ(s.blockNames[2], "Default");
    EXPECT_EQ(s.pens[1].m_Block.m_nBlockNo, 1);
    EXPECT_EQ(s.pens[1].m_Block.m_nPassTeam, 0);
    EXPECT_EQ(s.pens[5].m_Chara.m_nKind, 2);
    // The import saves as a stage of this edition.
    ASSERT_EQ(SaveStageFile(&s.header, &s.map, &s.pens, &s.blockNames, &s.charaNames, &s.itemNames, nullptr,
                            "user_data\\stg7\\new.stg7k421"),
              1);
    Stage t;
    ASSERT_EQ(Load(t, "user_data\\stg7\\new.stg7k421"), 1);
    EXPECT_EQ(t.At(5, 10).m_Chara.m_Pages[0].m_nKind, 8);
}

TEST_F(OldStage, ReplayWordsAndMissingDefaults) {
    stagetest::WriteBytes("user_data/rpl7/old.rpl7_250", stagetest::MakeOldStageFile(true));
    Stage s;
    ReplayBuffer in;
    ASSERT_EQ(Load(s, "user_data\\rpl7\\old.rpl7_250", &in), 1);
    EXPECT_EQ(in.m_Words, (std::vector<int32_t>{1, 2, -1}));
    // No default palette: the message, and the built-in palette under the
    // converted old pens (whose bytes 0-20 replace the pen characters').
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(s.pens[60].m_Chara.m_nGraphic, 60);
    EXPECT_EQ(s.pens[60].m_Chara.m_nKind, 2);
    EXPECT_EQ(s.pens[60].m_Chara.m_nFriction, 3); // a default the conversion does not write
    EditConfig cfg{};
    EXPECT_EQ(ReadEditConfig(&cfg, EDIT_CONFIG_PATH), 1);
}

TEST_F(OldStage, BadOldFilesAreRefused) {
    const std::vector<uint8_t> good = stagetest::MakeOldStageFile(false);
    std::vector<std::vector<uint8_t>> bad;
    // Cuts to nothing, inside the four-byte tag, after the third name, halfway, and one byte
    // short, within the last item's page count.
    for (size_t n : {size_t(0), size_t(3), size_t(100), good.size() / 2, good.size() - 1})
        bad.emplace_back(good.begin(), good.begin() + static_cast<long>(n));
    // For width 24 the builder writes shift 5, and 1 << 5 is 32, so the two header fields
    // disagree.
    bad.push_back(stagetest::MakeOldStageFile(false, 24)); // not a power of two
    for (const auto& b : bad) {
        stagetest::WriteBytes("bad.stg7_250", b);
        Stage live;
        stage::ByteWriter before;
        BuildStageFile(before, live.header, live.map, live.pens, live.blockNames, live.charaNames, live.itemNames,
                       nullptr);
        // Messages pile up across rounds, so the count of one below needs a fresh start.
        Messages().clear();
        EXPECT_EQ(Load(live, "bad.stg7_250"), 0);
        EXPECT_EQ(Messages().size(), 1u);
        stage::ByteWriter after;
        BuildStageFile(after, live.header, live.map, live.pens, live.blockNames, live.charaNames, live.itemNames,
                       nullptr);
        EXPECT_EQ(after.Data(), before.Data());
    }
}

} // namespace
