/*
 * Checks the stage model without a window: the layout of a new stage, the values derived from a
 * hit level, the search for the start cell, resizing, the default palette and the editor's fresh
 * start. Most tests work on a local Stage, but resizing takes the start character from the global
 * g_PartsTable, so those tests lend it their own pens and put the old table back at the end. The
 * editor tests work through the globals and files that InitEditData uses.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "stage/model.h"
#include "stage/small_files.h"
#include "stage/stage_file.h"
#include "tests/stage/stage_fixture.h"

namespace {

using stagetest::Messages;
using stagetest::Stage;

TEST(StageModelOps, NewStageLayout) {
    Stage s;
    EXPECT_EQ(s.header.m_nWidth, 32);
    // A cell is 32 pixels a side: 32 columns make 1024 and 15 rows make 480. The start at (1, 13)
    // is therefore just inside the left wall and stands on the floor in row 14.
    EXPECT_EQ(s.header.m_nWidthPx, 1024);
    EXPECT_EQ(s.header.m_nHeightPx, 480);
    EXPECT_EQ(s.header.m_nTime, 601);
    EXPECT_EQ(s.header.m_nScrollMinX, -1);
    EXPECT_DOUBLE_EQ(s.header.m_dGravity, 0.4);
    EXPECT_EQ(s.map.size(), 32u * 15u);
    EXPECT_EQ(s.undo.size(), s.map.size());
    int x, y;
    FindStartPos(&s.header, &s.map, &x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 13);
    EXPECT_EQ(s.At(1, 13).m_Chara.m_nKind, 1);
    EXPECT_EQ(s.At(1, 13).m_Chara.m_nFacing, 1);
    EXPECT_EQ(s.At(1, 13).m_Chara.m_nGraphic, s.pens[1].m_Chara.m_nGraphic);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(s.At(i, 14).m_Block.m_nBlockNo, 1);
    for (int j = 0; j < 15; ++j) {
        EXPECT_EQ(s.At(0, j).m_Block.m_nBlockNo, 1);
        EXPECT_EQ(s.At(31, j).m_Block.m_nBlockNo, 1);
    }
    EXPECT_EQ(s.At(5, 5).m_Block.m_nBlockNo, 0);
}

// The level sets the number of substeps per frame, and the other values scale with it. With 5
// substeps the speed cap is 60 / 5 = 12, the air frames 6 * 5 = 30, the invincible frames 30 * 5 =
// 150, and gravity is divided by 5 squared. With 10 they become 6, 60, 300 and a divisor of 100.
TEST(StageModelOps, HitLevels) {
    StageHeader h{};
    h.m_dGravity = 0.4;
    SetHitLevel(&h, 15);
    EXPECT_EQ(h.m_nSubSteps, 5);
    EXPECT_DOUBLE_EQ(h.m_dSpeedLimit, 60);
    EXPECT_DOUBLE_EQ(h.m_dSpeedCap, 12);
    EXPECT_EQ(h.m_nAirFrames, 30);
    EXPECT_EQ(h.m_nInvincibleFrames, 150);
    EXPECT_DOUBLE_EQ(h.m_dGravityStep, 0.4 / 25);
    // Used again on the same header to show that the values are worked out afresh and do not build
    // on the last level's.
    SetHitLevel(&h, 10);
    EXPECT_EQ(h.m_nSubSteps, 10);
    EXPECT_DOUBLE_EQ(h.m_dSpeedLimit, 60);
    EXPECT_DOUBLE_EQ(h.m_dSpeedCap, 6);
    EXPECT_EQ(h.m_nAirFrames, 60);
    EXPECT_EQ(h.m_nInvincibleFrames, 300);
    EXPECT_DOUBLE_EQ(h.m_dSubSteps2, 100);
}

TEST(StageModelOps, FindStartPosTakesTheLowestRow) {
    Stage s;
    for (auto& c : s.map) ClearCell(c);
    s.At(3, 2).m_Chara.m_nKind = 1;
    s.At(7, 9).m_Chara.m_nKind = 1;
    int x, y;
    // Rows count downwards, so the lowest row is the largest y: (7, 9) wins over (3, 2). With no
    // start on the map the answer is (0, 0), which a caller cannot tell from a real start in that
    // corner.
    FindStartPos(&s.header, &s.map, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    for (auto& c : s.map) ClearCell(c);
    FindStartPos(&s.header, &s.map, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(StageModelOps, NarrowingMovesTheStartAndDropsColumns) {
    Stage s;
    std::vector<StageCell> keep = g_PartsTable;
    g_PartsTable = s.pens;
    ASSERT_EQ(SetStageWidth(&s.header, &s.map, 64, &s.undo), 1);
    // The shift is the base 2 logarithm of the width, 2 to the 6th being 64, which is why only
    // powers of two are accepted.
    EXPECT_EQ(s.header.m_nWidthShift, 6);
    EXPECT_EQ(s.undo.size(), 64u * 15u);
    EXPECT_EQ(s.At(1, 14).m_Block.m_nBlockNo, 1);
    EXPECT_EQ(s.At(40, 14).m_Block.m_nBlockNo, 0); // new cells are empty
    // Move the start to (40, 5) and put a message into a dropped column.
    s.At(40, 5).m_Chara = s.At(1, 13).m_Chara;
    // The old start is cleared so that the only one left is in column 40, which the narrowing to
    // 32 drops.
    ClearChara(s.At(1, 13).m_Chara);
    s.At(50, 3).m_Item.m_nItemNo = 3;
    stagetest::SetText(s.At(50, 3).m_Item, "gone");
    s.header.m_nScrollMaxX = 40;
    s.header.m_nScrollMinX = -1;
    ASSERT_EQ(SetStageWidth(&s.header, &s.map, 32, &s.undo), 1);
    EXPECT_EQ(s.map.size(), 32u * 15u);
    EXPECT_EQ(s.undo.size(), 32u * 15u);
    EXPECT_EQ(s.header.m_nWidthPx, 1024);
    // The limit of 40 is pulled in to the last column from which a full screen still fits: 640
    // pixels are 20 cells, and 32 - 20 = 12. The -1 is no position and stays.
    EXPECT_EQ(s.header.m_nScrollMaxX, 12);
    EXPECT_EQ(s.header.m_nScrollMinX, -1);
    EXPECT_EQ(s.At(0, 0).m_Chara.m_nKind, 1);
    EXPECT_EQ(s.At(0, 0).m_Chara.m_nFacing, 1);
    EXPECT_EQ(s.At(0, 0).m_Chara.m_nGraphic, s.pens[1].m_Chara.m_nGraphic);
    // The start put back at (0, 0) must be the only one on the map.
    int n = 0;
    for (auto& c : s.map) n += c.m_Chara.m_nKind == 1;
    EXPECT_EQ(n, 1);
    EXPECT_EQ(SetStageWidth(&s.header, &s.map, 48, &s.undo), 0); // not a power of two
    // 1024 is a power of two, so here it is the size itself that is refused.
    EXPECT_EQ(SetStageWidth(&s.header, &s.map, 1024, &s.undo), 0);
    g_PartsTable = keep;
}

TEST(StageModelOps, HeightChanges) {
    Stage s;
    std::vector<StageCell> keep = g_PartsTable;
    g_PartsTable = s.pens;
    s.header.m_nScrollMaxY = 30;
    // Unlike the width, the height need not be a power of two. The new rows are added below, so
    // the old floor stays in row 14.
    ASSERT_EQ(SetStageHeight(&s.header, &s.map, 40, nullptr), 1);
    EXPECT_EQ(s.map.size(), 32u * 40u);
    EXPECT_EQ(s.header.m_nHeightPx, 40 * 32);
    EXPECT_EQ(s.At(0, 39).m_Block.m_nBlockNo, 0);
    EXPECT_EQ(s.At(5, 14).m_Block.m_nBlockNo, 1);
    EXPECT_EQ(s.undo.size(), 32u * 15u); // not given: untouched
    s.At(4, 30).m_Chara = s.At(1, 13).m_Chara;
    ClearChara(s.At(1, 13).m_Chara);
    ASSERT_EQ(SetStageHeight(&s.header, &s.map, 20, nullptr), 1);
    // Same rule as for the width: the screen shows 480 / 32 = 15 rows, and 20 - 15 = 5.
    EXPECT_EQ(s.header.m_nScrollMaxY, 5);
    EXPECT_EQ(s.At(0, 0).m_Chara.m_nKind, 1);
    EXPECT_EQ(SetStageHeight(&s.header, &s.map, 14, nullptr), 0);
    g_PartsTable = keep;
}

TEST(StageModelOps, DefaultPalette) {
    std::vector<StageCell> pens;
    NameTable b, c, i;
    // Filled with junk first, so that the empty name checked below proves the table was cleared.
    std::memset(b, 'x', sizeof b);
    MakeDefaultPalette(&pens, &b, &c, &i);
    ASSERT_EQ(pens.size(), size_t(STAGE_PENS));
    EXPECT_EQ(b[10][0], 0);
    EXPECT_EQ(pens[0].m_Block.m_nBlockNo, 0);
    EXPECT_EQ(pens[0].m_Chara.m_nKind, 0);
    EXPECT_EQ(pens[1].m_Chara.m_nKind, 1);
    EXPECT_EQ(pens[2].m_Chara.m_nKind, 2);
    // Pens take their own number as picture number up to 51, and later ones repeat 51: pen 20 has
    // graphic 20, pen 60 has 51.
    for (int n = 52; n < STAGE_PENS; ++n) {
        EXPECT_EQ(pens[n].m_Block.m_nBlockNo, 51);
        EXPECT_EQ(pens[n].m_Chara.m_nGraphic, 51);
        EXPECT_EQ(pens[n].m_Item.m_nItemNo, 51);
    }
    EXPECT_EQ(pens[20].m_Chara.m_nGraphic, 20);
    EXPECT_EQ(pens[2].m_Block.m_nHitType, 2);
    EXPECT_EQ(pens[2].m_Block.m_nPassTeam, -1);
    EXPECT_EQ(pens[5].m_Chara.m_nLife, 10);
    EXPECT_EQ(pens[5].m_Chara.m_nTeam, 2);
    EXPECT_EQ(pens[1].m_Chara.m_nTeam, 1);
    EXPECT_EQ(pens[5].m_Chara.m_Pages[0].m_nKey, -1);
    EXPECT_EQ(pens[1].m_Chara.m_Pages[0].m_nKey, 0);
    EXPECT_EQ(pens[5].m_Item.m_nPlayerScale, -127);
}

class EditData : public stagetest::StageDirTest {};

TEST_F(EditData, FreshStartWithoutFiles) {
    // A path left from earlier work, to show that a fresh start forgets it.
    std::strcpy(g_szStagePath, "x.stg7k421");
    InitEditData();
    EXPECT_EQ(g_szStagePath[0], 0);
    ASSERT_EQ(Messages().size(), 1u); // the default palette is missing
    // No config file existed before, so reading one now shows that InitEditData wrote it with the
    // default palette path.
    EditConfig cfg{};
    ASSERT_EQ(ReadEditConfig(&cfg, EDIT_CONFIG_PATH), 1);
    EXPECT_STREQ(cfg.m_szDefaultPalette, DEFAULT_PALETTE_PATH);
    EXPECT_EQ(g_PartsTable[60].m_Block.m_nBlockNo, 51);
    EXPECT_EQ(g_StageCells.size(), 32u * 15u);
    EXPECT_EQ(g_StageCellsUndo.size(), 32u * 15u);
}

TEST_F(EditData, FreshStartLoadsTheConfiguredPalette) {
    Stage s;
    std::strcpy(s.blockNames[2], "Mine");
    // Block 9 differs from the default pen's 1, so finding it in the new stage proves that the
    // palette was loaded before the stage was built.
    s.pens[1].m_Block.m_nBlockNo = 9;
    ASSERT_EQ(SavePaletteFile(&s.pens, &s.blockNames, &s.charaNames, &s.itemNames, "user_data\\plt7\\my.plt7k"), 1);
    EditConfig cfg{};
    std::strcpy(cfg.m_szDefaultPalette, "user_data\\plt7\\my.plt7k");
    ASSERT_EQ(WriteEditConfig(&cfg, EDIT_CONFIG_PATH), 1);
    InitEditData();
    EXPECT_TRUE(Messages().empty());
    EXPECT_STREQ(g_szBlockNames[2], "Mine");
    EXPECT_EQ(g_StageCells[0].m_Block.m_nBlockNo, 9); // the walls are pen 1's block
}

} // namespace
