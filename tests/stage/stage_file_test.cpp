/*
 * Checks that a stage saved to disk and loaded again gives the same bytes, and that a damaged file
 * is refused without touching the stage in memory. Build serialises a Stage to a byte vector, Save
 * and Load go through real files in the fixture's temporary folder, and stages are compared
 * through their Build output. Bad files come from editing a Stage before Build or patching its
 * bytes afterwards, at offsets worked out from the layout: version, palette, header, block layer,
 * characters, items and, for a replay, the recorded words.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "host/codec/bytes.h"
#include "stage/record_io.h"
#include "stage/schema.h"
#include "stage/stage_file.h"
#include "tests/stage/stage_fixture.h"

namespace {

using stagetest::Messages;
using stagetest::Stage;

// Two stages count as equal here when their Build output is equal, so a field the format leaves
// out, such as the speed of an unused page, does not take part in the comparison. With a null
// replay buffer the output ends after the item records.
std::vector<uint8_t> Build(const Stage& s, const ReplayBuffer* in = nullptr) {
    stage::ByteWriter w;
    BuildStageFile(w, s.header, s.map, s.pens, s.blockNames, s.charaNames, s.itemNames, in);
    return w.Data();
}

int Save(const Stage& s, const char* path, const ReplayBuffer* in = nullptr) {
    return SaveStageFile(&s.header, &s.map, &s.pens, &s.blockNames, &s.charaNames, &s.itemNames, in, path);
}

// Returns 1 after filling the stage in place and 0 on failure, when the stage must still hold what
// it held before. The stage's own undo vector is passed on each call; tests that look at undo
// afterwards set bUndo to 1.
int Load(Stage& s, const char* path, ReplayBuffer* in = nullptr, int bUndo = 0) {
    return LoadStageFile(&s.header, &s.map, &s.pens, &s.blockNames, &s.charaNames, &s.itemNames, in, path, &s.undo,
                         bUndo);
}

// A stage that uses most of what the format holds.
Stage RichStage() {
    Stage s;
    s.header.m_nTime = 120;
    std::strcpy(s.header.m_szMidi, "midi\\song.mid");
    // The gap, reserved and unused fields get non-zero values here and below so that a reader or
    // writer that zeroes them is noticed. The loop gives 0, 3, 6 up to 189, so the values fit a
    // byte and a shifted copy would differ.
    s.header.m_Gap300[1] = 0xAB;
    s.header.m_Gap324[2] = 0xCD;
    for (int i = 0; i < 64; ++i) s.header.m_Reserved[i] = static_cast<uint8_t>(i * 3);
    std::strcpy(s.blockNames[3], "Wall");
    // The byte 5C is also the ASCII backslash, so code that treats names byte by byte as paths or
    // escapes would damage this one.
    std::strcpy(s.charaNames[5], "\x83\x5C\x83\x74\x83\x67"); // CP932 with a 5C trail byte
    std::strcpy(s.itemNames[63], "Key");
    s.pens[7].m_Block.m_Reserved[0] = 0x77;
    s.pens[9].m_Chara.m_Pages[4].m_nKind = 1;
    s.pens[9].m_Chara.m_Pages[4].m_Unused7[1] = 0x12;
    stagetest::SetText(s.pens[10].m_Item, "pen text");

    StageCell& enemy = s.At(5, 5);
    enemy.m_Chara = s.pens[6].m_Chara;
    enemy.m_Chara.m_nUnused17 = 17;
    enemy.m_Chara.m_nUnused25 = 25;
    enemy.m_Chara.m_Unused27[5] = 32;
    enemy.m_Chara.m_Pages[0].m_nKind = 1;             // used
    enemy.m_Chara.m_Pages[2].m_nKey = 3;              // used by its key
    enemy.m_Chara.m_Pages[2].m_Unused23[1] = 24;
    enemy.m_Block.m_dwSwitchMask = 0x12345678;

    StageCell& none = s.At(6, 6);
    // The next three cells cover the text edge cases: no text at all, a text that is only its
    // terminator with length 1, and the longest one. The first two must stay distinct after
    // loading, a null pointer against a one-byte buffer.
    none.m_Item = s.pens[2].m_Item;                  // no text
    StageCell& empty = s.At(7, 6);
    empty.m_Item = s.pens[3].m_Item;
    stagetest::SetText(empty.m_Item, "");            // only the NUL
    StageCell& longText = s.At(8, 6);
    longText.m_Item = s.pens[4].m_Item;
    // ITEM_TEXT_MAX counts the terminator, so ITEM_TEXT_MAX - 1 letters plus the NUL added by
    // SetText fill the limit exactly. One more letter is the "text too long" case in the bad input
    // table.
    stagetest::SetText(longText.m_Item, std::string(ITEM_TEXT_MAX - 1, 'm'));
    longText.m_Item.m_Unused31[2] = 33;
    longText.m_Item.m_bPause = 1;
    longText.m_Item.m_Pages[11].m_nKind = 2;
    return s;
}

class StageFile : public stagetest::StageDirTest {};

TEST_F(StageFile, RoundTripGivesIdenticalBytes) {
    Stage s = RichStage();
    ASSERT_EQ(Save(s, "user_data\\stg7\\rich.stg7k421"), 1);
    // The file was saved under a backslash path and is read here with forward slashes, so this
    // also proves that the stage library maps the separators to the host's.
    std::vector<uint8_t> first = stagetest::ReadBytes("user_data/stg7/rich.stg7k421");
    EXPECT_EQ(first, Build(s));

    Stage t;
    ASSERT_EQ(Load(t, "user_data\\stg7\\rich.stg7k421", nullptr, 1), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Build(t), first);
    EXPECT_EQ(t.undo.size(), t.map.size());
    // Comparing bytes alone would miss a field that is dropped on writing, since it would be
    // absent from both outputs. These checks read the loaded values directly to close that gap.
    EXPECT_EQ(t.At(5, 5).m_Chara.m_Unused27[5], 32);
    EXPECT_EQ(t.At(5, 5).m_Block.m_dwSwitchMask, 0x12345678u);
    EXPECT_EQ(t.At(6, 6).m_Item.m_Text.Get(), nullptr);
    ASSERT_NE(t.At(7, 6).m_Item.m_Text.Get(), nullptr);
    EXPECT_EQ(t.At(7, 6).m_Item.m_nTextLen, 1);
    EXPECT_EQ(std::strlen(t.At(8, 6).m_Item.m_Text.Get()), size_t(ITEM_TEXT_MAX - 1));
    EXPECT_STREQ(t.pens[10].m_Item.m_Text.Get(), "pen text");
    EXPECT_STREQ(t.charaNames[5], s.charaNames[5]);
    EXPECT_EQ(std::memcmp(t.header.m_Reserved, s.header.m_Reserved, 64), 0);
}

TEST_F(StageFile, ReplayRoundTripKeepsWordsAndLeavesTheCursor) {
    Stage s = RichStage();
    ReplayBuffer in;
    in.m_Words = {1, -2, 0x7FFFFFFF, 0, 65536};
    ASSERT_EQ(Save(s, "user_data\\rpl7\\a.rpl7k421", &in), 1);
    Stage t;
    ReplayBuffer out;
    // The cursor is set before loading to a value the load must leave alone: only the words are
    // replaced.
    out.m_nCursor = 3;
    ASSERT_EQ(Load(t, "user_data\\rpl7\\a.rpl7k421", &out), 1);
    EXPECT_EQ(out.m_Words, in.m_Words);
    EXPECT_EQ(out.m_nCursor, 3);
    EXPECT_EQ(Build(t, &out), stagetest::ReadBytes("user_data/rpl7/a.rpl7k421"));
    // A replay read as a stage ignores the words.
    Stage u;
    ASSERT_EQ(Load(u, "user_data\\rpl7\\a.rpl7k421"), 1);
    EXPECT_EQ(Build(u), Build(t));
}

TEST_F(StageFile, UnusedPagesReadBackAsDefaults) {
    Stage s;
    StageCell& c = s.At(3, 3);
    c.m_Chara = s.pens[5].m_Chara;
    // Zeroing first sets the kind to 0, and the key must then be put back to -1, because a zero
    // key would make the page count as used and its speed would be written.
    std::memset(&c.m_Chara.m_Pages[6], 0, sizeof(ActionPage));
    c.m_Chara.m_Pages[6].m_nKey = -1;
    c.m_Chara.m_Pages[6].m_nSpeed = 9; // not written: the page is unused
    ASSERT_EQ(Save(s, "a.stg7k421"), 1);
    Stage t;
    ASSERT_EQ(Load(t, "a.stg7k421"), 1);
    EXPECT_EQ(t.At(3, 3).m_Chara.m_Pages[6].m_nSpeed, 0);
    EXPECT_EQ(t.At(3, 3).m_Chara.m_Pages[6].m_nKey, -1);
}

// A page is unused when its kind is 0 and its key is -1; either one differing makes it used. Each
// used page adds a four-byte index and the page record, so changing only the key from -1 to 3
// makes the file grow by exactly that much.
TEST_F(StageFile, OnlyUsedPagesAreWritten) {
    Stage s;
    const size_t base = Build(s).size();
    s.At(1, 13).m_Chara.m_Pages[0].m_nKey = -1; // kind 0, key -1: unused
    EXPECT_EQ(Build(s).size(), base);
    s.At(1, 13).m_Chara.m_Pages[0].m_nKey = 3;  // kind 0, key 3: used
    EXPECT_EQ(Build(s).size(), base + 4 + sizeof(ActionPage));
}

// Bytes one pen takes apart from its block and names, which the caller counts separately. The
// fixed part is a 33-byte character body, a 34-byte item body and three four-byte fields, 79 bytes
// in all; the text and 34 bytes for each used page come on top.
size_t PenFormSize(const StageCell& p) {
    size_t n = 33 + 4 + 34 + 4 + static_cast<size_t>(p.m_Item.m_Text.Size()) + 4;
    for (int i = 0; i < ACTION_PAGES; ++i) {
        n += IsPageUsed(p.m_Chara.m_Pages[i]) ? 4 + 30 : 0;
        n += IsPageUsed(p.m_Item.m_Pages[i]) ? 4 + 30 : 0;
    }
    return n;
}

TEST_F(StageFile, EmptyStageSizeFollowsTheLayout) {
    Stage s;
    // Clearing the cells removes the records a new stage starts with, so both the character and
    // the item layer shrink to their four-byte counts, the final 4 + 4 of the sum.
    for (StageCell& c : s.map) ClearCell(c);
    size_t pens = 0;
    for (const StageCell& p : s.pens) pens += PenFormSize(p);
    const size_t expect = 4 + 3 * STAGE_PENS * NAME_SIZE + STAGE_PENS * sizeof(BlockDef) + pens + sizeof(StageHeader) +
                          32 * 15 * sizeof(BlockDef) + 4 + 4;
    // Pins the sizes as plain numbers, so a changed struct or constant fails here even though the
    // formula above would follow it. For example, 3 tables of 65 names of 32 bytes give 6240, and
    // 32 * 15 blocks of 16 bytes give 7680.
    EXPECT_EQ(expect, 4 + 6240 + 1040 + pens + 456 + 7680 + 8);
    EXPECT_EQ(Build(s).size(), expect);
}

TEST_F(StageFile, OldVersionsTranslateTheGroup) {
    Stage s;
    const int groups[4][2] = {{1, 3}, {20, 24}, {40, 73}, {70, 126}};
    for (int i = 0; i < 4; ++i) {
        s.At(2 + i, 2).m_Chara = s.pens[5].m_Chara;
        s.At(2 + i, 2).m_Chara.m_nGroup = static_cast<int8_t>(groups[i][0]);
    }
    std::vector<uint8_t> bytes = Build(s);
    stagetest::WriteBytes("new.stg7k421", bytes);
    // Copies the three digits and the NUL, so the two files differ in their version alone. Group
    // 20 must then load as 24 from the old file and stay 20 from the new one.
    std::memcpy(bytes.data(), "095", 4);
    stagetest::WriteBytes("old.stg7k095", bytes);
    Stage a, b;
    ASSERT_EQ(Load(a, "old.stg7k095"), 1);
    ASSERT_EQ(Load(b, "new.stg7k421"), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.At(2 + i, 2).m_Chara.m_nGroup, groups[i][1]);
        EXPECT_EQ(b.At(2 + i, 2).m_Chara.m_nGroup, groups[i][0]);
    }
    EXPECT_EQ(std::memcmp(g_nFileVersion, "421", 4), 0);
}

TEST_F(StageFile, MissingFileChangesNothingAndSaysNothing) {
    Stage s = RichStage();
    std::vector<uint8_t> before = Build(s);
    // A missing file returns 0 like a damaged one, but without a message box.
    EXPECT_EQ(Load(s, "nothing.stg7k421"), 0);
    EXPECT_EQ(Build(s), before);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StageFile, FailedWriteReportsAndKeepsTheOldFile) {
    Stage s;
    ASSERT_EQ(Save(s, "user_data\\stg7\\keep.stg7k421"), 1);
    std::vector<uint8_t> before = stagetest::ReadBytes("user_data/stg7/keep.stg7k421");
    EXPECT_EQ(Save(s, "no_such_folder\\x.stg7k421"), 0);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(stagetest::Closes(), 0);
    EXPECT_EQ(stagetest::ReadBytes("user_data/stg7/keep.stg7k421"), before);
}

// --- bad input ------------------------------------------------------------------

// Offset of the block layer's end: the character count.
size_t CharaCountOffset(const Stage& s) {
    // Serialising the palette on its own gives its real length, which varies with the pens' texts
    // and used pages, so the offset stays right for any Stage that fits the format.
    stage::ByteWriter w;
    WritePalette(w, s.pens, s.blockNames, s.charaNames, s.itemNames);
    return 4 + w.Data().size() + sizeof(StageHeader) +
           static_cast<size_t>(s.header.m_nWidth) * s.header.m_nHeight * sizeof(BlockDef);
}
size_t HeaderOffset(const Stage& s) {
    stage::ByteWriter w;
    WritePalette(w, s.pens, s.blockNames, s.charaNames, s.itemNames);
    return 4 + w.Data().size();
}

// Overwrites four bytes in place and checks no bounds; the caller must make sure that at + 4 is
// within the vector.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { host::codec::PutLe32(b.data() + at, v); }

// Either function may be null. An edit suits values the writer stores as given, a patch suits
// damage it cannot produce, such as a cut file, and a case may need both: the page index case
// first makes a page used, then changes its index.
struct BadCase {
    const char* name;
    std::function<void(Stage&)> edit;                       // before writing
    std::function<void(const Stage&, std::vector<uint8_t>&)> patch; // after
};

// An item text of exactly these bytes (no terminator added).
void RawText(ItemDef& item, const std::string& bytes) {
    // Bypasses SetItemText, which would repair the text. The length field is set by hand to match
    // the buffer.
    item.m_Text.Assign(bytes.data(), static_cast<int>(bytes.size()));
    item.m_nTextLen = static_cast<int32_t>(bytes.size());
}

TEST_F(StageFile, BadInputGivesAMessageAndLeavesTheStageAsItWas) {
    // Edits keep related fields in step so that the intended check is the one that fails: a width
    // of 16 comes with shift 4 and 512 pixels. Positions in a character record start right after
    // the count, x in the first two bytes and y in the next two, so on a 32 by 15 map the values
    // 32 and 15 are the first ones outside.
    const std::vector<BadCase> cases = {
        {"zero length", nullptr, [](const Stage&, auto& b) { b.clear(); }},
        {"version only", nullptr, [](const Stage&, auto& b) { b.resize(4); }},
        {"cut in the names", nullptr, [](const Stage&, auto& b) { b.resize(3000); }},
        {"cut before the header", nullptr, [](const Stage& s, auto& b) { b.resize(HeaderOffset(s)); }},
        {"cut in the header", nullptr, [](const Stage& s, auto& b) { b.resize(HeaderOffset(s) + 100); }},
        {"cut in the block layer", nullptr, [](const Stage& s, auto& b) { b.resize(CharaCountOffset(s) - 1); }},
        {"no character count", nullptr, [](const Stage& s, auto& b) { b.resize(CharaCountOffset(s)); }},
        {"cut in a character", nullptr, [](const Stage& s, auto& b) { b.resize(CharaCountOffset(s) + 20); }},
        {"no item count", nullptr, [](const Stage&, auto& b) { b.resize(b.size() - 4); }},
        {"character count past the end", nullptr,
         [](const Stage& s, auto& b) { Put32(b, CharaCountOffset(s), 0xFFFFFFFFu); }},
        {"item count past the end", nullptr, [](const Stage&, auto& b) { Put32(b, b.size() - 4, 1000000); }},
        {"width not a power of two", [](Stage& s) { s.header.m_nWidth = 48; s.header.m_nWidthPx = 48 * 32; }, nullptr},
        {"width too small", [](Stage& s) { s.header.m_nWidth = 16; s.header.m_nWidthShift = 4; s.header.m_nWidthPx = 512; }, nullptr},
        {"width too large", [](Stage& s) { s.header.m_nWidth = 1024; s.header.m_nWidthShift = 10; s.header.m_nWidthPx = 1024 * 32; }, nullptr},
        {"shift disagrees", [](Stage& s) { s.header.m_nWidthShift = 6; }, nullptr},
        {"height too small", [](Stage& s) { s.header.m_nHeight = 14; s.header.m_nHeightPx = 14 * 32; }, nullptr},
        {"height too large", [](Stage& s) { s.header.m_nHeight = 513; s.header.m_nHeightPx = 513 * 32; }, nullptr},
        {"hit level 0", [](Stage& s) { s.header.m_nHitLevel = 0; }, nullptr},
        {"hit level 20", [](Stage& s) { s.header.m_nHitLevel = 20; }, nullptr},
        {"frame rate 0", [](Stage& s) { s.header.m_nFrameRate = 0; }, nullptr},
        {"frame rate negative", [](Stage& s) { s.header.m_nFrameRate = -60; }, nullptr},
        {"background -1", [](Stage& s) { s.header.m_nBackNo = -1; }, nullptr},
        {"background 10", [](Stage& s) { s.header.m_nBackNo = 10; }, nullptr},
        {"midi path without NUL", [](Stage& s) { std::memset(s.header.m_szMidi, 'a', MIDI_PATH_SIZE); }, nullptr},
        {"name without NUL", [](Stage& s) { std::memset(s.itemNames[64], 'n', NAME_SIZE); }, nullptr},
        // Texts the setter would repair, written as raw bytes.
        {"text too long", [](Stage& s) { RawText(s.pens[8].m_Item, std::string(ITEM_TEXT_MAX, 't') + std::string(1, '\0')); }, nullptr},
        {"text without NUL", [](Stage& s) { RawText(s.At(4, 4).m_Item, "abc"); s.At(4, 4).m_Item.m_nItemNo = 2; }, nullptr},
        {"character outside the map",
         nullptr, [](const Stage& s, auto& b) { b[CharaCountOffset(s) + 4] = 32; }},
        {"row outside the map",
         nullptr, [](const Stage& s, auto& b) { b[CharaCountOffset(s) + 6] = 15; }},
        {"page index 12", [](Stage& s) { s.At(1, 13).m_Chara.m_Pages[11].m_nKind = 1; },
         [](const Stage& s, auto& b) { Put32(b, CharaCountOffset(s) + 4 + 4 + 33 + 4, 12); }},
        {"version with a letter", nullptr, [](const Stage&, auto& b) { b[1] = 'x'; }},
        {"version without NUL", nullptr, [](const Stage&, auto& b) { b[3] = '1'; }},
    };

    // One live stage takes all the failed loads in turn, while the bad stage is built afresh for
    // each case. Its bytes are taken again before each load, so a failure in one case does not
    // spill over into the next.
    Stage live = RichStage();
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stage bad;
        if (c.edit) c.edit(bad);
        std::vector<uint8_t> bytes = Build(bad);
        if (c.patch) c.patch(bad, bytes);
        stagetest::WriteBytes("bad.stg7k421", bytes);
        const std::vector<uint8_t> before = Build(live);
        Messages().clear();
        EXPECT_EQ(Load(live, "bad.stg7k421", nullptr, 1), 0);
        EXPECT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Build(live), before);
        EXPECT_EQ(live.undo.size(), live.map.size());
    }
}

TEST_F(StageFile, BadReplayWordsLeaveTheBufferAsItWas) {
    Stage s;
    ReplayBuffer in;
    in.m_Words = {1, 2, 3};
    std::vector<uint8_t> bytes = Build(s, &in);
    // The tail is a four-byte count and three four-byte words, 16 bytes together. Cutting it all
    // leaves a complete stage, yet the load must fail because the caller asked for words; the
    // second vector loses only the last byte of the last word.
    std::vector<uint8_t> noCount(bytes.begin(), bytes.end() - 16);
    std::vector<uint8_t> shortWords(bytes.begin(), bytes.end() - 1);
    for (const auto& b : {noCount, shortWords}) {
        stagetest::WriteBytes("bad.rpl7k421", b);
        Stage live = RichStage();
        const std::vector<uint8_t> before = Build(live);
        ReplayBuffer words;
        words.m_Words = {5};
        Messages().clear();
        EXPECT_EQ(Load(live, "bad.rpl7k421", &words), 0);
        EXPECT_EQ(Messages().size(), 1u);
        EXPECT_EQ(words.m_Words, std::vector<int32_t>{5});
        EXPECT_EQ(Build(live), before);
    }
}

TEST_F(StageFile, EveryTruncationIsRefused) {
    Stage s = RichStage();
    ReplayBuffer in;
    in.m_Words = {1, 2, 3};
    const std::vector<uint8_t> whole = Build(s, &in);
    StageModel ok;
    std::string err;
    // The whole file must parse first; otherwise the refusals below would prove nothing about the
    // cuts.
    ASSERT_TRUE(ParseStageFile(whole, true, ok, err));
    // Every length near the ends, and a spread of lengths between.
    for (size_t n = 0; n < whole.size(); n += (n < 64 || n + 600 > whole.size()) ? 1 : 61) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(n));
        StageModel m;
        EXPECT_FALSE(ParseStageFile(part, true, m, err)) << n;
    }
}

} // namespace
