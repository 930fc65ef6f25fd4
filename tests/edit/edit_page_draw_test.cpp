// The parameter pages, probed pixel by pixel. The game folder copy holds
// small coded sheets (every cell its own colour), so a picture probe says
// which sheet and cell was copied. Texts are compared with the same text
// drawn alone by the same routine: inside the text's box every pixel the
// reference lights must match, every other must show the panel. The pages
// are drawn on the back buffer of a running editor, or seen in the frames
// the real loop presents after opening a page with the mouse. A last test
// keeps a character's page drawn with the real sheets as a PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "host/video/bmp.h"
#include "platform/gfx/font.h"
#include "platform/gfx/screen.h"
#include "stage/schema.h"
#include "tests/edit/coded_sheets.h"
#include "tests/edit/edit_fixture.h"

namespace {

using host::headless::MouseButton;

using namespace edittest;

constexpr uint32_t kBlack = 0x000000; // 16
constexpr uint32_t kFrame = 0xE8ECFF; // 31
constexpr uint32_t kPanel = 0x333A53; // 114

std::string Hex(uint32_t c) {
    char b[16];
    std::snprintf(b, sizeof b, "%06X", c);
    return b;
}
uint32_t At(const std::vector<uint32_t>& s, int x, int y) { return s.at(static_cast<size_t>(y) * 640 + x) & 0xFFFFFF; }
// The colour of every pixel of a rectangle, or "mixed".
std::string Uniform(const std::vector<uint32_t>& s, int x, int y, int w, int h) {
    const uint32_t c = At(s, x, y);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (At(s, x + i, y + j) != c) return "mixed";
    return Hex(c);
}

std::vector<uint32_t> BackBuffer() {
    std::vector<uint32_t> out;
    EXPECT_TRUE(DDReadBackBufferXrgb(out));
    return out;
}
SD* BB() { return &g_sdBackBuffer; }

using Drawing = std::function<void(SD*)>;
// Texts as the page draws them: the small and large bitmap fonts, the
// TrueType font.
Drawing Small(int x, int y, const std::string& t) {
    return [=](SD* d) { DDDrawText(d, x, y, 10, 10, &g_Surface[SURFACE_FONT10], t.c_str()); };
}
Drawing Large(int x, int y, const std::string& t) {
    return [=](SD* d) { DDDrawText(d, x, y, 16, 16, &g_Surface[SURFACE_FONT16], t.c_str()); };
}
Drawing Tt(int x, int y, const std::string& t) {
    return [=](SD* d) { g_Font.Draw(d, x, y, t.c_str()); };
}

bool PanelOrFrame(uint32_t c) { return c == kPanel || c == kFrame; }

// The box shows exactly what `ref` draws over the panel. Overwrites the
// back buffer.
::testing::AssertionResult Shows(const std::vector<uint32_t>& shown, int x, int y, int w, int h, const Drawing& ref) {
    DDClear(BB(), 16);
    ref(BB());
    const auto want = BackBuffer();
    int lit = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const uint32_t r = At(want, x + i, y + j), s = At(shown, x + i, y + j);
            if (r != kBlack) {
                ++lit;
                if (s != r)
                    return ::testing::AssertionFailure() << "(" << x + i << "," << y + j << ") is " << Hex(s) << ", text " << Hex(r);
            } else if (!PanelOrFrame(s)) {
                return ::testing::AssertionFailure() << "(" << x + i << "," << y + j << ") is " << Hex(s) << " outside the text";
            }
        }
    if (!lit) return ::testing::AssertionFailure() << "the reference draws nothing in the box";
    return ::testing::AssertionSuccess();
}
// Nothing but the panel in the box.
::testing::AssertionResult Blank(const std::vector<uint32_t>& shown, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (!PanelOrFrame(At(shown, x + i, y + j)))
                return ::testing::AssertionFailure() << "(" << x + i << "," << y + j << ") is " << Hex(At(shown, x + i, y + j));
    return ::testing::AssertionSuccess();
}

// One row: the label (up to the minus button at 484) and its value, or no
// value; values run to the panel's edge unless a picture sits at 584.
struct RowWant {
    int row;
    const char* label; // UTF-8
    const char* value; // UTF-8; null: nothing
};
void ExpectRows(const std::vector<uint32_t>& s, const std::vector<RowWant>& rows, const std::function<int(int)>& rowY,
                int valueW = 115) {
    for (const RowWant& r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << r.row << " " << r.label);
        const int y = rowY(r.row);
        EXPECT_TRUE(Shows(s, 384, y, 100, 10, Small(384, y, Cp932(r.label))));
        if (r.value)
            EXPECT_TRUE(Shows(s, 524, y, valueW, 10, Small(524, y, Cp932(r.value))));
        else
            EXPECT_TRUE(Blank(s, 524, y, valueW, 10));
    }
}
int BaseY(int p) { return 112 + 16 * p; }
int ActionY(int p) { return p == 23 ? 80 : p == 24 ? 96 : 112 + 16 * p; }

void SetName(NameTable& t, int n, const char* name) { std::snprintf(t[n], NAME_SIZE, "%s", name); }

// A running editor on its main menu over a new stage, with the coded sheets.
class PageDrawBase : public ::testing::Test {
protected:
    virtual int BackEnd() const { return 0; }
    void SetUp() override {
        dir_.SetIni(BackEnd(), 1, 0, 2);
        WriteCodedSheets(dir_);
        ASSERT_TRUE(edittest::StartEditor(run_));
        ASSERT_EQ(g_PartsTable.size(), static_cast<size_t>(STAGE_PENS));
        ASSERT_EQ(g_nDDBpp, 32);
    }
    EditScene& Ed() { return edittest::Editor(); }
    StageCell& Pen(int p) { return g_PartsTable.at(static_cast<size_t>(p)); }
    // The page of pen p shown as the palette shows it (page mode 2), or as a
    // map cell's page (page mode 1).
    void Show(int p, int mode, int actionPage = 0) {
        Ed().m_nPageMode = mode;
        Ed().m_nPen = p;
        Ed().m_pPageBlock = &Pen(p).m_Block;
        Ed().m_pPageChara = &Pen(p).m_Chara;
        Ed().m_pPageItem = &Pen(p).m_Item;
        Ed().m_nActionPage = actionPage;
        Ed().m_nActionIndex = actionPage - 1;
    }
    std::vector<uint32_t> DrawBlock(int p) {
        DDClear(BB(), 16);
        Ed().DrawBlockPage(BB(), Pen(p).m_Block);
        return BackBuffer();
    }
    std::vector<uint32_t> DrawChara(int p) {
        DDClear(BB(), 16);
        Ed().DrawCharaPage(BB(), Pen(p).m_Chara);
        return BackBuffer();
    }
    std::vector<uint32_t> DrawItem(int p) {
        DDClear(BB(), 16);
        Ed().DrawItemPage(BB(), Pen(p).m_Item);
        return BackBuffer();
    }
    // A character of pen p of the other-characters kind.
    CharaDef& Chara(int p) {
        CharaDef& c = Pen(p).m_Chara;
        ClearChara(c);
        c.m_nKind = 2;
        c.m_nGraphic = 2;
        c.m_nScale = 1;
        c.m_nLife = 10;
        return c;
    }

    GameFolder dir_;
    ShellRun run_;
};

class PageDraw : public PageDrawBase, public ::testing::WithParamInterface<int> {
protected:
    int BackEnd() const override { return GetParam(); }
};

TEST_P(PageDraw, BlockPageRowsTitlePictureNameAndPenNumber) {
    BlockDef& b = Pen(12).m_Block;
    ClearBlock(b);
    b.m_nBlockNo = 20;
    b.m_nHitType = 2;
    b.m_nPassTeam = -1;
    b.m_bTransparent = 1;
    b.m_nLayer = 1;
    b.m_nGimmick = 0;
    b.m_nGimmickValue = 5; // does not apply without a gimmick
    SetName(g_szBlockNames, 20, "Brick");

    // A map cell's block: no pen number.
    Show(12, PAGEMODE_CELL);
    auto s = DrawBlock(12);
    EXPECT_EQ(Uniform(s, 600, 300, 30, 170), Hex(kPanel));
    EXPECT_EQ(Uniform(s, 384, 477, 256, 1), Hex(kFrame));
    EXPECT_EQ(Uniform(s, 639, 58, 1, 420), Hex(kFrame));
    EXPECT_EQ(Uniform(s, 384, 240, 1, 100), Hex(kFrame)) << "left edge between the rows";
    EXPECT_TRUE(Blank(s, 550, 77, 50, 10)) << "no pen number in page mode 1";
    // Palette picture of block 20: (128 + 32, 32 x 7).
    EXPECT_EQ(Uniform(s, 388, 76, 16, 16), Hex(Coded(kBlock, 10, 14)));
    EXPECT_EQ(Uniform(s, 404, 92, 16, 16), Hex(Coded(kBlock, 11, 15)));
    ExpectRows(s,
               {{0, "^ｸﾞﾗﾌｨｯｸ@", "20"},
                {1, "ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", "ﾅｼ"},
                {2, "^ﾀｲﾌﾟ@", "ｱﾀﾙ"},
                {3, "ﾑｺｳｾｲﾘｮｸ", "ﾅｼ"},
                {4, "ﾄｳﾒｲ", "ON"},
                {5, "ﾋｮｳｼﾞ^ﾀｲﾌﾟ@", "^ｷｬﾗ@ﾉｳｴ"},
                {6, "^ｱｸｼｮﾝ@", "ﾅｼ"},
                {7, "^ｱｸｼｮﾝ@ﾁ", "----"}},
               BaseY);
    EXPECT_TRUE(Blank(s, 384, BaseY(8), 250, 470 - BaseY(8))) << "nothing under row 7";
    EXPECT_TRUE(Shows(s, 424, 92, 150, 16, Tt(424, 92, "Brick")));
    EXPECT_TRUE(Shows(s, 384, 58, 220, 16, Large(384, 58, Cp932("^ﾌﾞﾛｯｸﾍﾟｰｼﾞ@"))));

    // The pen's page: "No.12"; a jump gimmick gives row 7 its own label.
    b.m_nGimmick = 1;
    b.m_nGimmickValue = 9;
    Show(12, PAGEMODE_PEN);
    s = DrawBlock(12);
    EXPECT_TRUE(Shows(s, 550, 77, 50, 10, Small(550, 77, "No.12")));
    ExpectRows(s, {{6, "^ｱｸｼｮﾝ@", "^ｼﾞｬﾝﾌﾟ@"}, {7, "^ｼﾞｬﾝﾌﾟ@ﾘｮｸ", " 9"}}, BaseY);
}

TEST_P(PageDraw, CharacterBasePageValueNamesNumbersAndOffRows) {
    CharaDef& c = Chara(14);
    c.m_nGraphic = 14; // second sheet pair, row 1
    c.m_nFacing = 1;
    c.m_nLife = 255;
    c.m_nDamage = 200;
    c.m_nGroup = 67;
    c.m_nMoveType = 2;
    c.m_nSpeed = 7;
    c.m_nMaxSpeed = 4; // the player's parameter: off for this character
    c.m_nTeam = 3;
    SetName(g_szCharaNames, 14, "Owl");
    Show(14, PAGEMODE_PEN);
    auto s = DrawChara(14);

    // Graphic 14 facing right, invulnerable: the mirrored sheet at (128, 32).
    EXPECT_EQ(Uniform(s, 388, 76, 16, 16), Hex(Coded(kChara2, Mirrored(128) / 16, 2)));
    EXPECT_EQ(Uniform(s, 404, 92, 16, 16), Hex(Coded(kChara2, Mirrored(144) / 16, 3)));
    ExpectRows(s,
               {{0, "ｾｲﾘｮｸ", " 3"},
                {3, "^ｸﾞﾙｰﾌﾟ@", "1-XｶﾞﾒﾝﾅｲB"},
                {8, "HP", "ﾑﾃｷ"},
                {9, "^ﾀﾞﾒｰｼﾞ@", "200"},
                {12, "ｲﾄﾞｳ^ﾀｲﾌﾟ@", "ｻﾕｳﾁｮｸｼﾝ"},
                {14, "^ｽﾋﾟｰﾄﾞ@", " 7"},
                {20, "ｶﾝｾｲ^ﾀｲﾌﾟ", "----"},
                {22, "^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", "----"}},
               BaseY);
    EXPECT_TRUE(Shows(s, 550, 77, 50, 10, Small(550, 77, "No.14")));
    EXPECT_TRUE(Shows(s, 384, 61, 120, 10, Small(384, 61, Cp932("^ｷｬﾗﾍﾟｰｼﾞ@"))));
    EXPECT_TRUE(Shows(s, 510, 61, 90, 10, Small(510, 61, Cp932("^ﾍﾟｰｼﾞ@ｷﾘｶｴ"))));
    EXPECT_TRUE(Shows(s, 424, 92, 150, 16, Tt(424, 92, "Owl")));

    // A life of 200 is a number; movement type 0 turns the speeds off.
    c.m_nLife = 200;
    c.m_nMoveType = 0;
    c.m_nGroup = 126;
    c.m_nFacing = 0;
    s = DrawChara(14);
    ExpectRows(s, {{3, "^ｸﾞﾙｰﾌﾟ@", "ﾅｼ-^ｵｰﾙ@"}, {8, "HP", "200"}, {14, "^ｽﾋﾟｰﾄﾞ@", "----"}, {19, "ﾌﾞﾝｼﾝﾊﾝｲ", "----"}},
               BaseY);
    EXPECT_EQ(Uniform(s, 388, 76, 16, 16), Hex(Coded(kChara2, 0, 2))) << "unmirrored, life 200: x 256 x 0 + 0";
}

TEST_P(PageDraw, ItemBasePageMessageFirstLineAndValueNames) {
    ItemDef& it = Pen(6).m_Item;
    ClearItem(it);
    it.m_nItemNo = 15; // sheet column 1, row 2
    it.m_nPlayerScale = -127;
    it.m_nStageClear = 3;
    it.m_nSound = 4;
    SetName(g_szItemNames, 15, "Gem");
    Show(6, PAGEMODE_CELL);
    const int y21 = BaseY(ITEM_PARAM_TEXT);
    struct Case {
        const char* name;
        std::string text; // empty: no message
        const char* shown;
    };
    const Case cases[] = {
        {"two lines", std::string("ABC\nDEF"), "ABC"},
        {"20 bytes", std::string("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOP"},
        {"none", std::string(), nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetItemText(it, k.text.empty() ? nullptr : k.text.c_str(), k.text.empty() ? 0 : static_cast<int>(k.text.size()) + 1);
        const auto s = DrawItem(6);
        EXPECT_TRUE(Shows(s, 384, y21, 100, 10, Small(384, y21, Cp932("^ﾒｯｾｰｼﾞ@"))));
        if (k.shown)
            EXPECT_TRUE(Shows(s, 524, y21 - 3, 115, 16, Tt(524, y21 - 3, k.shown)));
        else
            EXPECT_TRUE(Blank(s, 524, y21 - 3, 115, 16));
    }
    const auto s = DrawItem(6);
    EXPECT_EQ(Uniform(s, 388, 76, 16, 16), Hex(Coded(kItem, 4, 4))) << "first frame of item 15 at (64, 64)";
    EXPECT_TRUE(Blank(s, 550, 77, 50, 10));
    ExpectRows(s,
               {{0, "^ｸﾞﾗﾌｨｯｸ@", "15"},
                {4, "^ｽﾃｰｼﾞｸﾘｱ@", "^ｽﾃｰｼﾞ@3ﾍ"},
                {11, "ｷｮﾀﾞｲｶ", "ｿﾉﾏﾏ"},
                {22, "ｺｳｶｵﾝ", "^ｽｲｯﾁ@"}},
               BaseY);
    EXPECT_TRUE(Shows(s, 384, 61, 120, 10, Small(384, 61, Cp932("^ｱｲﾃﾑﾍﾟｰｼﾞ@"))));
    it.m_nPlayerScale = 3;
    ExpectRows(DrawItem(6), {{11, "ｷｮﾀﾞｲｶ", "9ﾊﾞｲ"}}, BaseY);
    SetItemText(it, nullptr, 0);
}

TEST_P(PageDraw, ActionPagesTitlesTopRowsAndThePicturesOfWhatTheyEmit) {
    CharaDef& c = Chara(9);
    ActionPage& a = c.m_Pages[2];
    a.m_nKind = 1; // shot
    a.m_nKey = -1;
    a.m_nGraphic = 5;
    a.m_nItem = 0;
    a.m_nFormation = 2;
    a.m_nFormValue = 40;
    ClearItem(Pen(0).m_Item); // pen 0's item: number 0
    Show(9, PAGEMODE_PEN, 3);
    auto s = DrawChara(9);
    EXPECT_TRUE(Shows(s, 384, 61, 120, 10, Small(384, 61, Cp932("^ｱｸｼｮﾝﾍﾟｰｼﾞ3@"))));
    EXPECT_TRUE(Shows(s, 510, 61, 90, 10, Small(510, 61, Cp932("^ﾍﾟｰｼﾞ@ｷﾘｶｴ"))));
    // No pen number on an action page: above row 23, and row 23's value
    // below shows only its name.
    EXPECT_TRUE(Blank(s, 550, 77, 50, 3));
    EXPECT_TRUE(Blank(s, 388, 76, 32, 4)) << "no picture of the part";
    EXPECT_TRUE(Blank(s, 388, 90, 32, 6));
    // Shot graphic 5 at the row of parameter 6, pen 0's item mark (number 0)
    // at the row of parameter 10.
    EXPECT_EQ(Uniform(s, 584, 205, 16, 16), Hex(Coded(kShot, 0, 8)));
    EXPECT_EQ(Uniform(s, 584, 269, 16, 16), Hex(Coded(kItem, 16, 0)));
    ExpectRows(s,
               {{23, "^ｱｸｼｮﾝ@", "^ｼｮｯﾄ@"},
                {24, "ｼﾖｳ^ｷｰ@", "^ｵｰﾄ@(ﾂｲｶ)"},
                {0, "ﾅﾜﾊﾞﾘ", "ﾅｼ"},
                {6, "^ｸﾞﾗﾌｨｯｸ@", " 5"},
                {17, "^ﾌｫｰﾒｰｼｮﾝ@", "ｶｸｻﾝ"},
                {18, "ｶｸﾄﾞ", "40"}},
               ActionY, 60);

    struct Mark {
        const char* name;
        int kind, graphic, item;
        int y;        // where a mark is expected; 0: none at 205 or 269
        uint32_t want;
    };
    // Pen 5: a character of graphic 2 and item 15; pen 7: a right-facing
    // invulnerable character.
    Chara(5);
    Pen(5).m_Item.m_nItemNo = 15;
    Chara(7).m_nFacing = 1;
    Pen(7).m_Chara.m_nLife = 255;
    const Mark marks[] = {
        {"summoned character", 3, 5, 0, 205, Coded(kChara1, 32, 4)},
        {"summoned right, invulnerable", 3, 7, 0, 205, Coded(kChara1, Mirrored(512) / 16, 4)},
        {"summoned item", 4, 5, 0, 205, Coded(kItem, 18, 2)},
        {"sword gives pen 5's item", 11, 0, 5, 269, Coded(kItem, 18, 2)},
        {"summon of pen 70", 3, 70, 0, 0, 0},
        {"shot graphic 27, item pen -1", 1, 27, -1, 0, 0},
        {"jump", 2, 5, 5, 0, 0},
    };
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.name);
        a.m_nKind = static_cast<int8_t>(m.kind);
        a.m_nGraphic = static_cast<int8_t>(m.graphic);
        a.m_nItem = static_cast<int8_t>(m.item);
        s = DrawChara(9);
        if (m.y) {
            EXPECT_EQ(Uniform(s, 584, m.y, 16, 16), Hex(m.want));
        }
        for (int y : {205, 269}) {
            if (y != m.y) {
                EXPECT_TRUE(Blank(s, 584, y, 16, 16)) << y;
            }
        }
    }

    // An item's action page: the number after the markup.
    ItemDef& it = Pen(6).m_Item;
    ClearItem(it);
    it.m_nItemNo = 15;
    it.m_Pages[2].m_nKind = 11;
    it.m_Pages[2].m_nItem = 5;
    Show(6, PAGEMODE_PEN, 3);
    s = DrawItem(6);
    EXPECT_EQ(Uniform(s, 584, 269, 16, 16), Hex(Coded(kItem, 18, 2)));
    EXPECT_TRUE(Shows(s, 384, 61, 120, 10, Small(384, 61, Cp932("^ｱｸｼｮﾝﾍﾟｰｼﾞ@3"))));
    ExpectRows(s, {{23, "^ｱｸｼｮﾝ@", "^ｿｰﾄﾞ@"}, {24, "ｼﾖｳ^ｷｰ@", "ﾅｼ"}, {1, "^ﾀｲﾐﾝｸﾞ@", "----"}}, ActionY, 60);
}

// Numbers from files: names only for 0-64, pictures only inside the sheets,
// no rows without a page pointer.
TEST_P(PageDraw, OutOfRangeNumbersAndAMissingPagePointerDrawNothing) {
    ItemDef& it = Pen(6).m_Item;
    ClearItem(it);
    it.m_nItemNo = 70;
    Show(6, PAGEMODE_PEN);
    auto s = DrawItem(6);
    EXPECT_TRUE(Blank(s, 388, 76, 32, 32)) << "item 70: no picture";
    EXPECT_TRUE(Blank(s, 424, 92, 150, 16)) << "item 70: no name";
    ExpectRows(s, {{0, "^ｸﾞﾗﾌｨｯｸ@", "70"}}, BaseY);

    CharaDef& c = Chara(9);
    c.m_nGraphic = -3;
    s = DrawChara(9);
    EXPECT_TRUE(Blank(s, 388, 76, 32, 32));
    EXPECT_TRUE(Blank(s, 424, 92, 150, 16));
    c.m_nGraphic = 3;
    c.m_nFacing = 2;
    SetName(g_szCharaNames, 3, "Bat");
    s = DrawChara(9);
    EXPECT_TRUE(Blank(s, 388, 76, 32, 32)) << "facing 2: no picture";
    EXPECT_TRUE(Shows(s, 424, 92, 150, 16, Tt(424, 92, "Bat")));

    BlockDef& b = Pen(9).m_Block;
    b.m_nBlockNo = static_cast<int8_t>(-56); // 200 read unsigned
    s = DrawBlock(9);
    EXPECT_TRUE(Blank(s, 388, 76, 32, 32));
    EXPECT_TRUE(Blank(s, 424, 92, 150, 16));

    // No page pointer: the panel, the title and the picture, no rows.
    c.m_nFacing = 0;
    Ed().m_pPageChara = nullptr;
    s = DrawChara(9);
    EXPECT_EQ(Uniform(s, 388, 76, 16, 16), Hex(Coded(kChara1, 0, 6))) << "graphic 3";
    EXPECT_TRUE(Shows(s, 384, 61, 120, 10, Small(384, 61, Cp932("^ｷｬﾗﾍﾟｰｼﾞ@"))));
    EXPECT_TRUE(Blank(s, 384, 110, 255, 366));
    Ed().m_nActionPage = 2;
    Ed().m_nActionIndex = 1;
    s = DrawChara(9);
    EXPECT_TRUE(Blank(s, 384, 78, 255, 398));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PageDraw, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param ? "Direct3D" : "DirectDraw"; });

// The pages through the real loop: a right click on a pen opens its page,
// a double right-click on a map cell the page of the cell's part.
class PageDrawLoop : public PageDrawBase {
protected:
    ::testing::AssertionResult Click(int x, int y, MouseButton b = MouseButton::Left) { return edittest::Click(run_, x, y, b); }
    std::vector<uint32_t> Frame() {
        std::vector<uint32_t> s = run_.Picture();
        for (uint32_t& p : s) p &= 0xFFFFFF;
        return s;
    }
};

TEST_F(PageDrawLoop, PenPageFromThePaletteAndCellPageFromADoubleRightClick) {
    ASSERT_TRUE(edittest::EnterMap(run_, EDITSTATE_CHARAS));
    CharaDef& c = Chara(14);
    c.m_nLife = 255;
    ASSERT_TRUE(Click(448 + 32 * 1 + 16, 64 + 32 * 1 + 16, MouseButton::Right)); // pen 14
    ASSERT_EQ(Ed().m_nPageMode, PAGEMODE_PEN);
    ASSERT_TRUE(run_.RunFrames(1));
    auto s = Frame();
    EXPECT_TRUE(Shows(s, 550, 77, 50, 10, Small(550, 77, "No.14")));
    EXPECT_TRUE(Shows(s, 384, 61, 120, 10, Small(384, 61, Cp932("^ｷｬﾗﾍﾟｰｼﾞ@"))));
    ExpectRows(s, {{8, "HP", "ﾑﾃｷ"}, {12, "ｲﾄﾞｳ^ﾀｲﾌﾟ@", "ｾｲｼ"}}, BaseY, 80);
    EXPECT_EQ(Uniform(s, 388, 76, 16, 16), Hex(Coded(kChara1, 8, 4))) << "graphic 2, invulnerable: x 128";

    // A click that meets no button closes it; the palette is back.
    ASSERT_TRUE(Click(600, 30));
    ASSERT_EQ(Ed().m_nPageMode, PAGEMODE_PALETTE);

    // A character of graphic 3 at stage cell (6, 4), its page by a double
    // right-click (two presses a few frames apart).
    StageCell& cell = g_StageCells.at(static_cast<size_t>(4) * g_StageHeader.m_nWidth + 6);
    cell.m_Chara = Chara(20);
    cell.m_Chara.m_nGraphic = 3;
    cell.m_Chara.m_nLife = 200;
    Ed().m_nViewX = Ed().m_nViewY = 0;
    const int x = 32 + 16 * 6 + 8, y = 112 + 16 * 4 + 8;
    ASSERT_TRUE(Click(x, y, MouseButton::Right));
    ASSERT_TRUE(Click(x, y, MouseButton::Right));
    ASSERT_EQ(Ed().m_nPageMode, PAGEMODE_CELL);
    ASSERT_EQ(Ed().m_pPageChara, &cell.m_Chara);
    ASSERT_TRUE(run_.RunFrames(1));
    s = Frame();
    EXPECT_TRUE(Blank(s, 550, 77, 50, 10)) << "no pen number for a cell's page";
    ExpectRows(s, {{8, "HP", "200"}}, BaseY, 80);
    EXPECT_EQ(Uniform(s, 388, 76, 16, 16), Hex(Coded(kChara1, 0, 6))) << "graphic 3";
}

// A character's page with the real sheets, kept as editor_page.png: a pen
// with a name, a few set values and value names, in page mode 2.
TEST(PageDrawCapture, CharacterPage) {
    GameFolder dir;
    dir.SetIni(0, 1, 0, 2);
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_CHARAS));
    CharaDef& c = g_PartsTable.at(3).m_Chara;
    c.m_nGraphic = 5;
    c.m_nGroup = 9;
    c.m_nMoveType = 3;
    c.m_nSpeed = 2;
    c.m_nLife = 30;
    c.m_nTerritory = 3;
    std::snprintf(g_szCharaNames[5], NAME_SIZE, "%s", "Walker");
    ASSERT_TRUE(edittest::Click(run, 448 + 16, 64 + 32 * 3 + 16, MouseButton::Right)); // pen 3
    ASSERT_EQ(edittest::Editor().m_nPageMode, PAGEMODE_PEN);
    edittest::MoveMouse(run, 200, 200);
    ASSERT_TRUE(run.RunFrames(3));

    std::vector<uint32_t> screen = run.Picture();
    std::filesystem::create_directories(APP_CAPTURE_DIR);
    const std::string png = std::string(APP_CAPTURE_DIR) + "/editor_page.png";
    EXPECT_TRUE(host::headless::WritePng(png, screen.data(), 640, 480)) << png;
    std::printf("capture: %s\n", png.c_str());

    for (uint32_t& p : screen) p &= 0xFFFFFF;
    EXPECT_TRUE(Shows(screen, 384, 61, 120, 10, Small(384, 61, Cp932("^ｷｬﾗﾍﾟｰｼﾞ@"))));
    EXPECT_TRUE(Shows(screen, 524, BaseY(3), 80, 10, Small(524, BaseY(3), Cp932("2-ｶﾞﾒﾝﾅｲA"))));
}

} // namespace
