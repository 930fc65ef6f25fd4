/*
 * Maps numeric parameter values to their text labels. Before main, a static object runs four fill
 * functions that write pairs of value and label into fixed tables. A lookup picks a list by kind,
 * page and parameter and scans it up to the entry with a null label. The tables hold bare
 * pointers, either to texts converted at compile time or to strings kept in a pool, so both must
 * live as long as the tables.
 */
#include "stage/value_names.h"

#include <deque>
#include <string>

#include "stage/schema.h"
#include "stage/sjis.h"

// The first index is the parameter number, the second gives room for the longest list plus a null
// entry. Entries never written stay zero, so a parameter without names reads as an empty list.
ValueName g_BlockValueNames[8][9];
ValueName g_CharaValueNames[23][128];
ValueName g_ItemValueNames[23][18];
ValueName g_ActionValueNames[25][47];

namespace {

// Fixed texts, converted at compile time.
struct Lit {
    stage::SjisText<32> t;
    consteval Lit(const char* u8) : t(stage::Sjis<32>(u8)) {}
    // The pointer leads into the object itself and the tables keep it, so a Lit put in a table
    // needs static storage.
    const char* c_str() const { return t.c_str(); }
};

// Appends pairs to a list of the given room, keeping its null terminator.
template <std::size_t Room>
class ListFill {
public:
    explicit ListFill(ValueName (&list)[Room]) : m_list(list) {}
    ListFill& operator()(int value, const char* name) {
        // The last entry stays unwritten because it ends the list. With Room 9 the eighth pair
        // goes to index 7 and a ninth is dropped silently.
        if (m_n + 1 < Room) m_list[m_n++] = ValueName{value, name};
        return *this;
    }

private:
    ValueName (&m_list)[Room];
    std::size_t m_n = 0;
};

// Each call starts at entry 0, so a list must be filled through one writer; a second Fill would
// overwrite the first pairs.
template <std::size_t Room>
ListFill<Room> Fill(ValueName (&list)[Room]) { return ListFill<Room>(list); }

// Generated names live here for the whole run.
std::deque<std::string> g_Pool;
// push_back on a deque does not move existing elements, so pointers handed out earlier stay valid.
// A vector could relocate its short strings and leave the tables dangling.
const char* Keep(std::string s) {
    g_Pool.push_back(std::move(s));
    return g_Pool.back().c_str();
}
std::string Num(int n) { return std::to_string(n); }

constexpr Lit kNashi("ﾅｼ"), kOff("OFF"), kOn("ON"), kSonomama("ｿﾉﾏﾏ");
constexpr Lit kCharaBelow("^ｷｬﾗ@ﾉｼﾀ"), kCharaAbove("^ｷｬﾗ@ﾉｳｴ");
// Index i labels value i + 1: value 3 takes index 2, "9ﾊﾞｲ", its square.
constexpr Lit kScale[10] = {"ｼﾅｲ", "4ﾊﾞｲ", "9ﾊﾞｲ", "16ﾊﾞｲ", "25ﾊﾞｲ", "36ﾊﾞｲ", "49ﾊﾞｲ", "64ﾊﾞｲ", "81ﾊﾞｲ", "100ﾊﾞｲ"};
constexpr Lit kInertia[3] = {"ｶﾝｾｲﾅｼ", "ｶﾝｾｲA", "ｶﾝｾｲB"};
constexpr Lit kFlight[5] = {"ｼﾅｲ", "ｽﾘﾇｹ", "^ﾌﾞﾛｯｸ@ﾆｱﾀﾙ", "^ﾌﾞﾛｯｸ@ﾃﾞｿｸｼ", "ﾅﾜﾊﾞﾘｶﾞｲON"};

template <std::size_t Room>
void Territory(ValueName (&list)[Room], const char* block, const char* farBlock) {
    static constexpr Lit kRideB("ﾉｯﾀﾄｷB"), kRideA("ﾉｯﾀﾄｷA"), kMae("ﾏｴ");
    auto f = Fill(list);
    f(-2, kRideB.c_str())(-1, kRideA.c_str())(0, kNashi.c_str());
    // The numbers in these labels start at 0: value 1 gives 0 and 11 gives 10, then 12 starts
    // again at 0 with the ending B.
    for (int n = 1; n <= 11; ++n) f(n, Keep(Num(n - 1) + block + "A"));
    for (int n = 12; n <= 22; ++n) f(n, Keep(Num(n - 12) + block + "B"));
    std::string mae = kMae.c_str();
    // These ranges have ten values, not eleven, and count from 1: 23 gives 1, 32 gives 10, and 33
    // starts again at 1 with B.
    for (int n = 23; n <= 32; ++n) f(n, Keep(mae + Num(n - 22) + farBlock + "A"));
    for (int n = 33; n <= 42; ++n) f(n, Keep(mae + Num(n - 32) + farBlock + "B"));
}

void FillBlock() {
    auto& t = g_BlockValueNames;
    Fill(t[1])(0, kNashi.c_str());
    static constexpr Lit hit[3] = {"ｱﾀﾗﾅｲ", "ｿｸｼ", "ｱﾀﾙ"};
    Fill(t[2])(0, hit[0].c_str())(1, hit[1].c_str())(2, hit[2].c_str());
    Fill(t[3])(-1, kNashi.c_str());
    Fill(t[4])(0, kOff.c_str())(1, kOn.c_str());
    Fill(t[5])(0, kCharaBelow.c_str())(1, kCharaAbove.c_str());
    static constexpr Lit gimmick[7] = {"ﾅｼ", "^ｼﾞｬﾝﾌﾟ@", "^ｼﾞｬﾝﾌﾟ@ｷﾝｼ", "ｶｿｸ", "ｹﾞﾝｿｸ", "ﾋﾀﾞﾘｲﾄﾞｳ", "ﾐｷﾞｲﾄﾞｳ"};
    auto g = Fill(t[6]);
    for (int i = 0; i < 7; ++i) g(i, gimmick[i].c_str());
}

void FillChara() {
    auto& t = g_CharaValueNames;
    Fill(t[2])(0, kNashi.c_str());
    {
        static constexpr Lit none[6] = {"ﾅｼ-ｶﾞﾒﾝﾅｲA", "ﾅｼ-XｶﾞﾒﾝﾅｲA", "ﾅｼ-YｶﾞﾒﾝﾅｲA",
                                        "ﾅｼ-ｶﾞﾒﾝﾅｲB", "ﾅｼ-XｶﾞﾒﾝﾅｲB", "ﾅｼ-YｶﾞﾒﾝﾅｲB"};
        static constexpr Lit suffix[6] = {"-ｶﾞﾒﾝﾅｲA", "-XｶﾞﾒﾝﾅｲA", "-YｶﾞﾒﾝﾅｲA",
                                          "-ｶﾞﾒﾝﾅｲB", "-XｶﾞﾒﾝﾅｲB", "-YｶﾞﾒﾝﾅｲB"};
        static constexpr Lit all("ﾅｼ-^ｵｰﾙ@");
        // Values 0-5 have no number. From 6 on, each number from 1 to 20 takes three values in a
        // row, and the second half repeats them 60 higher with the B suffixes. Value 70 leaves 4
        // after subtracting 6 and 60, so g is 2 and k is 1: "2-XｶﾞﾒﾝﾅｲB".
        auto f = Fill(t[3]);
        for (int i = 0; i < 6; ++i) f(i, none[i].c_str());
        for (int half = 0; half < 2; ++half)
            for (int g = 1; g <= 20; ++g)
                for (int k = 0; k < 3; ++k)
                    f(6 + 60 * half + 3 * (g - 1) + k, Keep(Num(g) + suffix[3 * half + k].c_str()));
        // Follows 125, the highest value of the loops (6 + 60 + 57 + 2). As the 127th pair it
        // leaves just the null entry of the 128 places.
        f(126, all.c_str());
    }
    Fill(t[4])(0, kOff.c_str())(1, kOn.c_str());
    {
        auto f = Fill(t[5]);
        for (int i = 0; i < 10; ++i) f(i + 1, kScale[i].c_str());
    }
    static constexpr Lit territoryOn("ﾅﾜﾊﾞﾘｶﾞｲON");
    Fill(t[6])(0, kOff.c_str())(1, kOn.c_str())(2, territoryOn.c_str());
    Fill(t[7])(0, kCharaBelow.c_str())(1, kCharaAbove.c_str());
    static constexpr Lit invulnerable("ﾑﾃｷ");
    Fill(t[8])(-1, invulnerable.c_str());
    static constexpr Lit block("^ﾌﾞﾛｯｸ@");
    Territory(t[11], block.c_str(), block.c_str());
    {
        static constexpr Lit moves[12] = {"ｾｲｼ", "ﾁｼﾞｮｳｵﾘｶｴｼ", "ｻﾕｳﾁｮｸｼﾝ", "ｻﾕｳｵｳﾌｸA", "ｻﾕｳｵｳﾌｸB", "ｼﾞｮｳｹﾞﾁｮｸｼﾝ",
                                          "ｼﾞｮｳｹﾞｵｳﾌｸA", "ｼﾞｮｳｹﾞｵｳﾌｸB", "ｴﾝｲﾄﾞｳ", "ﾄﾂｹﾞｷ", "ﾕｳﾄﾞｳ", "^ﾎﾞｽ@"};
        auto f = Fill(t[12]);
        for (int i = 0; i < 12; ++i) f(i, moves[i].c_str());
    }
    {
        auto f = Fill(t[13]);
        for (int i = 0; i < 5; ++i) f(i, kFlight[i].c_str());
    }
    {
        static constexpr Lit upTo("^ﾌﾞﾛｯｸ@ﾏﾃﾞ");
        auto f = Fill(t[16]);
        f(-1, upTo.c_str());
        for (int n = 0; n <= 10; ++n) f(n, Keep(Num(n) + block.c_str()));
    }
    {
        auto f = Fill(t[20]);
        for (int i = 0; i < 3; ++i) f(i, kInertia[i].c_str());
    }
}

void FillItem() {
    auto& t = g_ItemValueNames;
    Fill(t[1])(0, kNashi.c_str());
    static constexpr Lit pick[3] = {"ﾃﾞｷﾙ", "ﾑｹﾞﾝ", "ﾃﾞｷﾅｲ"};
    Fill(t[2])(0, pick[0].c_str())(1, pick[1].c_str())(2, pick[2].c_str());
    Fill(t[3])(0, kOff.c_str())(1, kOn.c_str());
    {
        static constexpr Lit no("ｼﾅｲ"), next("ﾂｷﾞﾉ^ｽﾃｰｼﾞ@ﾍ"), stageL("^ｽﾃｰｼﾞ@"), he("ﾍ");
        auto f = Fill(t[4]);
        f(-1, no.c_str())(0, next.c_str());
        // Value 0 has its own label, so the numbered ones start at 1: value 3 reads "^ｽﾃｰｼﾞ@3ﾍ".
        for (int n = 1; n <= 9; ++n) f(n, Keep(std::string(stageL.c_str()) + Num(n) + he.c_str()));
    }
    static constexpr Lit op[3] = {"OFFﾆｽﾙ", "ONﾆｽﾙ", "ﾊﾝﾃﾝｽﾙ"};
    Fill(t[6])(0, op[0].c_str())(1, op[1].c_str())(2, op[2].c_str());
    Fill(t[7])(0, kNashi.c_str());
    static constexpr Lit noWarp("^ﾜｰﾌﾟ@ｼﾅｲ");
    Fill(t[9])(-1, noWarp.c_str());
    Fill(t[10])(-1, noWarp.c_str());
    {
        auto f = Fill(t[11]);
        f(-127, kSonomama.c_str());
        for (int i = 0; i < 10; ++i) f(i + 1, kScale[i].c_str());
    }
    for (int p : {13, 14, 16, 18}) Fill(t[p])(-127, kSonomama.c_str());
    {
        auto f = Fill(t[15]);
        f(-127, kSonomama.c_str());
        // Takes four of the five shared labels; value 4, named in the chara list, has no name
        // here.
        for (int i = 0; i < 4; ++i) f(i, kFlight[i].c_str());
    }
    {
        auto f = Fill(t[17]);
        f(-127, kSonomama.c_str());
        for (int i = 0; i < 3; ++i) f(i, kInertia[i].c_str());
    }
    static constexpr Lit fixed("ｺﾃｲ");
    Fill(t[19])(-127, kSonomama.c_str())(121, fixed.c_str());
    Fill(t[20])(-127, kSonomama.c_str())(121, fixed.c_str());
    Fill(t[21])(0, kNashi.c_str());
    {
        // With the null entry these 17 labels use all 18 places of an item list, so one more needs
        // a wider table.
        static constexpr Lit sounds[17] = {"ﾅｼ", "^ｸﾘｱ@", "^ｼﾞｪﾑ@", "^ｼﾞｪﾑ@2", "^ｽｲｯﾁ@", "^ｱｯﾌﾟ@",
                                           "^ｱｯﾌﾟ@2", "^ﾀﾞｳﾝ@", "^ﾀﾞｳﾝ@2", "ｶｲﾌｸ", "^ﾀﾞﾒｰｼﾞ@", "^ｽｸﾛｰﾙ@",
                                           "^ﾒｯｾｰｼﾞ@", "ｿｳﾋﾞ", "ｿｳﾋﾞ2", "ｵﾀｹﾋﾞ", "^ｴﾗｰ@"};
        auto f = Fill(t[22]);
        for (int i = 0; i < 17; ++i) f(i, sounds[i].c_str());
    }
}

void FillAction() {
    auto& t = g_ActionValueNames;
    // Values 23-42 use the shorter block label here.
    static constexpr Lit block("^ﾌﾞﾛｯｸ@"), shortBlock("^ﾌﾞﾛ@");
    Territory(t[0], block.c_str(), shortBlock.c_str());
    static constexpr Lit same("^ｷｬﾗ@ﾄｵﾅｼﾞ");
    Fill(t[5])(-1, same.c_str());
    {
        auto f = Fill(t[7]);
        for (int i = 0; i < 10; ++i) f(i + 1, kScale[i].c_str());
    }
    Fill(t[10])(0, kNashi.c_str());
    {
        static constexpr Lit moves[5] = {"ﾁｮｸｼﾝ", "ｼｭｼﾞﾝｺｳｦﾈﾗｳ", "^ｳｪｰﾌﾞ@(ｳｴ)", "^ｳｪｰﾌﾞ@(ｼﾀ)", "ﾗｯｶ"};
        auto f = Fill(t[11]);
        for (int i = 0; i < 5; ++i) f(i, moves[i].c_str());
    }
    static constexpr Lit offGone("OFF(ｼｮｳﾒﾂ)"), onGone("ON(ｼｮｳﾒﾂ)");
    Fill(t[12])(0, kOff.c_str())(1, kOn.c_str())(2, offGone.c_str())(3, onGone.c_str());
    Fill(t[13])(0, kOff.c_str())(1, kOn.c_str());
    static constexpr Lit unset("ｾｯﾃｲｼﾅｲ");
    Fill(t[15])(0, unset.c_str());
    {
        static constexpr Lit forms[6] = {"ﾁｮｸｼﾝA", "ﾁｮｸｼﾝB", "ｶｸｻﾝ", "ﾗｸﾗｲ", "ﾊﾞｸﾊﾂ", "ﾎｳｲ"};
        auto f = Fill(t[17]);
        for (int i = 0; i < 6; ++i) f(i, forms[i].c_str());
    }
    {
        static constexpr Lit dirs[12] = {"ﾏｴ", "ｳｼﾛ", "ﾋﾀﾞﾘ", "ﾐｷﾞ", "ｳｴ", "ｼﾀ",
                                         "ｼｭｼﾞﾝｺｳﾉﾏｴ", "ｼｭｼﾞﾝｺｳﾉｳｼﾛ", "ｼｭｼﾞﾝｺｳﾉﾋﾀﾞﾘ", "ｼｭｼﾞﾝｺｳﾉﾐｷﾞ",
                                         "ｼｭｼﾞﾝｺｳﾉｳｴ", "ｼｭｼﾞﾝｺｳﾉｼﾀ"};
        auto f = Fill(t[19]);
        for (int i = 0; i < 12; ++i) f(i, dirs[i].c_str());
    }
    {
        static constexpr Lit kinds[14] = {"ﾅｼ", "^ｼｮｯﾄ@", "^ｼﾞｬﾝﾌﾟ@", "^ｷｬﾗ@ｼｮｳｶﾝ", "^ｱｲﾃﾑ@ｼｮｳｶﾝ", "^ﾑｰﾌﾞ@A",
                                          "^ﾑｰﾌﾞ@B", "ｶｿｸ^ﾑｰﾌﾞ@", "^ﾜｰﾌﾟ@", "ﾄｳﾒｲｶ", "ﾑｷﾊﾝﾃﾝ", "^ｿｰﾄﾞ@",
                                          "ｲﾄﾞｳ^ｷｰ@ﾑｺｳ", "^ｱｸｼｮﾝｷｰ@ﾑｺｳ"};
        auto f = Fill(t[23]);
        for (int i = 0; i < 14; ++i) f(i, kinds[i].c_str());
    }
    {
        static constexpr Lit autoRep("^ｵｰﾄ@(ﾍﾝｺｳ)"), autoAdd("^ｵｰﾄ@(ﾂｲｶ)"), action("^ｱｸｼｮﾝ@"), rep("(ﾍﾝｺｳ)"),
            add("(ﾂｲｶ)");
        auto f = Fill(t[24]);
        f(-2, autoRep.c_str())(-1, autoAdd.c_str())(0, kNashi.c_str());
        // The letters run from A to D twice: value 4 gives D, and 5 gives A again with the other
        // ending.
        for (int n = 1; n <= 4; ++n) f(n, Keep(std::string(action.c_str()) + char('A' + n - 1) + rep.c_str()));
        for (int n = 5; n <= 8; ++n) f(n, Keep(std::string(action.c_str()) + char('A' + n - 5) + add.c_str()));
    }
}

// The four fills write separate tables, so their order is free. Code run by another file's static
// initialization may still find the lists empty.
struct Filler {
    Filler() {
        FillBlock();
        FillChara();
        FillItem();
        FillAction();
    }
};

const ValueName kEmpty[1] = {{0, nullptr}};

// The tables are filled before main, after the pool above exists.
const Filler g_Filler;

void Ensure() {}

} // namespace

// Never returns null: an unknown kind or a parameter out of range gets the empty list, so callers
// can scan without a check. For chara and item, a page other than 0 selects the action table,
// while block ignores the page. Parameter 23 of a chara thus has names on page 1 but none on page
// 0. The limits must match the first dimensions of the tables.
const ValueName* GetValueNames(int kind, int page, int param) {
    Ensure();
    if (param < 0) return kEmpty;
    if (kind == PARAM_KIND_BLOCK) return param < 8 ? g_BlockValueNames[param] : kEmpty;
    if ((kind == PARAM_KIND_CHARA || kind == PARAM_KIND_ITEM) && page != 0)
        return param < 25 ? g_ActionValueNames[param] : kEmpty;
    if (kind == PARAM_KIND_CHARA) return param < 23 ? g_CharaValueNames[param] : kEmpty;
    if (kind == PARAM_KIND_ITEM) return param < 23 ? g_ItemValueNames[param] : kEmpty;
    return kEmpty;
}

// Compares values instead of indexing, so lists may hold negative values and gaps. A value without
// a label returns null: block parameter 3 names -1 but not 0.
const char* FindValueName(int kind, int page, int param, int value) {
    for (const ValueName* v = GetValueNames(kind, page, param); v->szName; ++v)
        if (v->nValue == value) return v->szName;
    return nullptr;
}
