/*
 * Checks the lookup that turns a stage parameter's number into its display text, addressed by
 * kind, page, parameter and value. Expected texts are written here as UTF-8 and converted to CP932
 * at run time before comparison, so they do not depend on the tables' own encoding. Further tests
 * cover numbers that have no text and the shape of the lists themselves, which end at an entry
 * with a null szName.
 */
#include <gtest/gtest.h>

#include <string>

#include "stage/schema.h"
#include "host/text/cp932.h"
#include "stage/sjis.h"
#include "stage/value_names.h"

namespace {

// Runtime conversion through iconv, to check the compile-time tables against.
std::string Sj(const char* u8) { return host::text::Utf8ToCp932(u8); }

// Turns a null result into a marker, because building a std::string from a null pointer is
// undefined; a missing name then shows up as an ordinary mismatch.
std::string Name(int kind, int page, int param, int value) {
    const char* n = FindValueName(kind, page, param, value);
    return n ? n : "(none)";
}

TEST(StageValueNames, LookupsGiveTheTexts) {
    struct Case {
        int kind, page, param, value;
        // The rows favour the edges of numbered runs. For parameter 3, the A names fill 6 to 65,
        // three per number: 6 + 19 * 3 + 2 = 65 is 20-Y, and B starts at 66.
        const char* name;
    } cases[] = {
        {PARAM_KIND_CHARA, 0, 3, 0, "ﾅｼ-ｶﾞﾒﾝﾅｲA"},
        {PARAM_KIND_CHARA, 0, 3, 6, "1-ｶﾞﾒﾝﾅｲA"},
        {PARAM_KIND_CHARA, 0, 3, 65, "20-YｶﾞﾒﾝﾅｲA"},
        {PARAM_KIND_CHARA, 0, 3, 66, "1-ｶﾞﾒﾝﾅｲB"},
        {PARAM_KIND_CHARA, 0, 3, 67, "1-XｶﾞﾒﾝﾅｲB"},
        {PARAM_KIND_CHARA, 0, 3, 125, "20-YｶﾞﾒﾝﾅｲB"},
        {PARAM_KIND_CHARA, 0, 3, 126, "ﾅｼ-^ｵｰﾙ@"},
        {PARAM_KIND_CHARA, 0, 8, -1, "ﾑﾃｷ"},
        {PARAM_KIND_CHARA, 0, 11, -2, "ﾉｯﾀﾄｷB"},
        {PARAM_KIND_CHARA, 0, 11, 1, "0^ﾌﾞﾛｯｸ@A"},
        {PARAM_KIND_CHARA, 0, 11, 22, "10^ﾌﾞﾛｯｸ@B"},
        {PARAM_KIND_CHARA, 0, 11, 23, "ﾏｴ1^ﾌﾞﾛｯｸ@A"},
        {PARAM_KIND_CHARA, 0, 11, 42, "ﾏｴ10^ﾌﾞﾛｯｸ@B"},
        {PARAM_KIND_CHARA, 0, 16, -1, "^ﾌﾞﾛｯｸ@ﾏﾃﾞ"},
        {PARAM_KIND_CHARA, 0, 16, 10, "10^ﾌﾞﾛｯｸ@"},
        {PARAM_KIND_CHARA, 0, 12, 11, "^ﾎﾞｽ@"},
        {PARAM_KIND_ITEM, 0, 11, -127, "ｿﾉﾏﾏ"},
        {PARAM_KIND_ITEM, 0, 11, 3, "9ﾊﾞｲ"},
        {PARAM_KIND_ITEM, 0, 4, 0, "ﾂｷﾞﾉ^ｽﾃｰｼﾞ@ﾍ"},
        {PARAM_KIND_ITEM, 0, 4, 9, "^ｽﾃｰｼﾞ@9ﾍ"},
        {PARAM_KIND_ITEM, 0, 20, 121, "ｺﾃｲ"},
        {PARAM_KIND_ITEM, 0, 22, 16, "^ｴﾗｰ@"},
        {PARAM_KIND_ITEM, 1, 0, 42, "ﾏｴ10^ﾌﾞﾛ@B"},
        {PARAM_KIND_CHARA, 1, 0, 23, "ﾏｴ1^ﾌﾞﾛ@A"},
        {PARAM_KIND_CHARA, 1, 0, 11, "10^ﾌﾞﾛｯｸ@A"},
        {PARAM_KIND_CHARA, 1, 24, -2, "^ｵｰﾄ@(ﾍﾝｺｳ)"},
        {PARAM_KIND_CHARA, 1, 24, 4, "^ｱｸｼｮﾝ@D(ﾍﾝｺｳ)"},
        {PARAM_KIND_CHARA, 1, 24, 5, "^ｱｸｼｮﾝ@A(ﾂｲｶ)"},
        {PARAM_KIND_CHARA, 1, 23, 13, "^ｱｸｼｮﾝｷｰ@ﾑｺｳ"},
        {PARAM_KIND_CHARA, 1, 19, 11, "ｼｭｼﾞﾝｺｳﾉｼﾀ"},
        {PARAM_KIND_BLOCK, 0, 6, 6, "ﾐｷﾞｲﾄﾞｳ"},
        {PARAM_KIND_BLOCK, 0, 3, -1, "ﾅｼ"},
    };
    for (const Case& c : cases) EXPECT_EQ(Name(c.kind, c.page, c.param, c.value), Sj(c.name)) << c.name;
}

TEST(StageValueNames, ValuesWithoutNames) {
    EXPECT_EQ(FindValueName(PARAM_KIND_CHARA, 0, 14, 7), nullptr); // a speed of 7
    EXPECT_EQ(FindValueName(PARAM_KIND_CHARA, 0, 8, 200), nullptr);
    EXPECT_EQ(FindValueName(PARAM_KIND_BLOCK, 0, 0, 0), nullptr);
    // An unknown parameter or kind must still give a readable list whose first entry is the
    // terminator, since the result is dereferenced unchecked.
    EXPECT_EQ(GetValueNames(PARAM_KIND_CHARA, 0, 99)->szName, nullptr);
    EXPECT_EQ(GetValueNames(7, 0, 0)->szName, nullptr);
}

TEST(StageValueNames, ListsFitTheirRoomAndValuesAreUnique) {
    auto count = [](const ValueName* v) {
        int n = 0;
        while (v[n].szName) ++n;
        return n;
    };
    // The terminator is not counted, so values 0 to 126 make 127.
    EXPECT_EQ(count(g_CharaValueNames[3]), 127);
    EXPECT_EQ(count(g_CharaValueNames[11]), 45);
    EXPECT_EQ(count(g_ActionValueNames[0]), 45);
    EXPECT_EQ(count(g_ItemValueNames[22]), 17);
    EXPECT_EQ(count(g_ItemValueNames[11]), 11);
    EXPECT_EQ(count(g_ActionValueNames[24]), 11);
    // Compares each pair once; a repeated value would make lookup by number ambiguous.
    for (int p = 0; p < 25; ++p) {
        const ValueName* v = g_ActionValueNames[p];
        for (int i = 0; v[i].szName; ++i)
            for (int j = i + 1; v[j].szName; ++j) EXPECT_NE(v[i].nValue, v[j].nValue) << p;
    }
}

} // namespace
