/*
 * Pins down the basic rules for stage cells that other code leans on: bounded lookup, the order of
 * cells in the map, ownership of item texts and the test for a used action page. Each case builds
 * its own cells and needs no files.
 */
#include <gtest/gtest.h>

#include "stage/records.h"
#include "tests/stage/stage_fixture.h"

namespace {

TEST(StageRecords, CheckedAtGivesElementZeroOutsideTheVector) {
    std::vector<StageCell> pens(STAGE_PENS);
    pens[0].m_Block.m_nBlockNo = 7;
    pens[64].m_Block.m_nBlockNo = 9;
    EXPECT_EQ(CheckedAt(pens, 64).m_Block.m_nBlockNo, 9);
    // Index 65 is the first one past the 65 pens, and falls back to element 0 just as -1 does.
    EXPECT_EQ(CheckedAt(pens, 65).m_Block.m_nBlockNo, 7);
    EXPECT_EQ(CheckedAt(pens, -1).m_Block.m_nBlockNo, 7);
}

TEST(StageRecords, CellIndexIsRowMajorByShift) {
    stagetest::Stage s;
    std::vector<StageCell> keep = g_PartsTable;
    SetStageWidth(&s.header, &s.map, 64, &s.undo);
    EXPECT_EQ(s.map.size(), 64u * 15u);
    // Column 5 of row 3 is element 5 + 192 = 197.
    s.map[5 + 64 * 3].m_Block.m_nBlockNo = 42;
    EXPECT_EQ(s.At(5, 3).m_Block.m_nBlockNo, 42);
}

TEST(StageRecords, ItemTextIsOwnedAndCopiedWithItsRecord) {
    StageCell a;
    stagetest::SetText(a.m_Item, "hello");
    // Five letters and the NUL.
    EXPECT_EQ(a.m_Item.m_nTextLen, 6);
    StageCell b = a;
    ASSERT_NE(b.m_Item.m_Text.Get(), nullptr);
    EXPECT_NE(b.m_Item.m_Text.Get(), a.m_Item.m_Text.Get());
    b.m_Item.m_Text.Get()[0] = 'j';
    EXPECT_STREQ(a.m_Item.m_Text.Get(), "hello");
    FreeCellText(a);
    EXPECT_EQ(a.m_Item.m_Text.Get(), nullptr);
    EXPECT_STREQ(b.m_Item.m_Text.Get(), "jello");
}

TEST(StageRecords, FreeCellTextsEmptiesTheArray) {
    std::vector<StageCell> cells(10);
    for (auto& c : cells) stagetest::SetText(c.m_Item, "x");
    // With 0 the texts go and the cells stay; with 1 the vector is emptied too.
    FreeCellTexts(&cells, 0);
    EXPECT_EQ(cells.size(), 10u);
    for (auto& c : cells) EXPECT_EQ(c.m_Item.m_Text.Get(), nullptr);
    FreeCellTexts(&cells, 1);
    EXPECT_TRUE(cells.empty());
    FreeCellTexts(nullptr, 1);
}

TEST(StageRecords, PageUseTest) {
    ActionPage p{};
    EXPECT_FALSE(IsPageUsed(p));
    p.m_nKey = -1;
    EXPECT_FALSE(IsPageUsed(p));
    p.m_nKey = 3;
    EXPECT_TRUE(IsPageUsed(p));
    p = ActionPage{};
    p.m_nKind = 1;
    // A kind is enough by itself, even with key -1.
    p.m_nKey = -1;
    EXPECT_TRUE(IsPageUsed(p));
}

} // namespace
