// Characters on the stage end to end, in the real program loop on small
// stages written in the stage source format: which characters run (by the
// view, by their group, always, and while falling), clones with stepped
// speeds that each carry their own item, a crowded stage of walkers and
// flyers that replays frame by frame, and bytes the editor never offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "play/play_scene.h"
#include "stage/stage_file.h"
#include "stage/stage_source.h"
#include "tests/play/play_fixture.h"

namespace {

PlayScene& Scene() { return *g_SceneManager.m_lpPlay; }
int N() { return g_StageHeader.m_nSubSteps; }

// World pixels of a stage row's top edge.
int PixelY(int row) { return Scene().m_ScrollY.nStageMin + 32 * row; }

// The view's horizontal extent holds some of the box.
bool InViewX(const GameObject& o) {
    const double cam = Scene().m_ScrollX.dPos;
    return o.m_dRight >= cam && cam + 640 > o.m_dX;
}

bool Finite(const GameObject& o) {
    return std::isfinite(o.m_dX) && std::isfinite(o.m_dY) && std::isfinite(o.m_dRight) && std::isfinite(o.m_dBottom);
}

// A map of w x h cells with a two-row floor at the bottom.
class MapText {
public:
    MapText(int w, int h) : rows_(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.')) {
        Span(h - 2, 0, w - 1, '=').Span(h - 1, 0, w - 1, '=');
    }
    MapText& Put(int column, int row, char c) {
        rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)) = c;
        return *this;
    }
    MapText& Span(int row, int from, int to, char c) {
        for (int x = from; x <= to; ++x) Put(x, row, c);
        return *this;
    }
    std::string Text() const {
        std::string s = "[map]\n";
        for (const auto& r : rows_) s += r + "\n";
        return s + "[end]\n";
    }

private:
    std::vector<std::string> rows_;
};

using Params = std::vector<std::pair<std::string, std::string>>;

// A character of pen 2 going straight ahead (movement type 2) at 1 pixel a
// drawn frame, harmless, in no group (mode A); `params` replace or add to
// that, `extra` gives the pen's item.
std::string CharaPen(char pen, const Params& params, const std::string& facing = "left",
                     const std::string& extra = "") {
    Params all = {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "2"}, {"^ｽﾋﾟｰﾄﾞ@", "1"}, {"^ｸﾞﾙｰﾌﾟ@", "0"}, {"^ﾀﾞﾒｰｼﾞ@", "0"}, {"ｼｮｳｹﾞｷ", "0"}};
    for (const auto& p : params) {
        bool replaced = false;
        for (auto& a : all)
            if (a.first == p.first) {
                a.second = p.second;
                replaced = true;
            }
        if (!replaced) all.push_back(p);
    }
    std::string s = std::string("[pen ") + pen + "]\nchara = 2\nchara facing = " + facing + "\n";
    for (const auto& a : all) s += "chara " + a.first + " = " + a.second + "\n";
    return s + extra;
}

// The player start faces right; `player` adds lines to its pen.
std::string Source(int width, const std::string& pens, const MapText& map, const std::string& settings = "",
                   const std::string& player = "") {
    return "[stage]\nwidth = " + std::to_string(width) + "\nheight = 15\ntime = none\n" + settings +
           "[pen P]\nchara = 1\nchara facing = right\n" + player + "[pen =]\nblock = 1\n" + pens + map.Text();
}

// The player's jump on button 1 (height 5).
const char* const kJump =
    "chara page 1 ^ｱｸｼｮﾝ@ = ^ｼﾞｬﾝﾌﾟ@\nchara page 1 ｼﾖｳ^ｷｰ@ = 1\nchara page 1 ^ｼﾞｬﾝﾌﾟ@ﾘｮｸ = 5\n";

class Characters : public ::testing::Test {
protected:
    void SetUp() override { dir_.SetIni(0, 1, 0, 2); }

    // Writes the stage, enters it and runs to play frame 0.
    ::testing::AssertionResult Start(const std::string& source) {
        const std::string rel = playtest::WriteStage(dir_, "charas", source);
        if (rel.empty()) return ::testing::AssertionFailure() << "the stage did not compile";
        return Enter(rel);
    }
    ::testing::AssertionResult Enter(const std::string& rel) {
        if (auto r = playtest::StartPlay(run_, dir_, rel); !r) return r;
        if (auto r = playtest::RunToPlayState(run_, PLAYSTATE_PLAY); !r) return r;
        if (Scene().m_nFrame != 0) return ::testing::AssertionFailure() << "play already stepped";
        if (!g_lpCharacterList || g_lpCharacterList->empty()) return ::testing::AssertionFailure() << "no characters";
        return ::testing::AssertionSuccess();
    }
    // The serial of the first character placed at a stage cell; -1 when none.
    int At(int column, int row) {
        for (const Enemy& e : *g_lpCharacterList)
            if (e.m_nCellL == column + Scene().m_ScrollX.nPad && e.m_nCellB == row + Scene().m_ScrollY.nPad)
                return e.m_nSerial;
        return -1;
    }
    static Enemy& Get(int serial) {
        Enemy* e = FindCharacter(serial);
        EXPECT_NE(e, nullptr) << "character " << serial << " is gone";
        static Enemy none;
        return e ? *e : none;
    }
    // One drawn frame of play, holding a key for a frame when vk is given
    // (it takes effect a frame later).
    ::testing::AssertionResult Frame(int vk = 0) {
        if (vk) {
            const uint64_t f = run_.NextFreeFrame();
            run_.Script().Hold(vk, f, f);
        }
        if (!run_.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended";
        if (Scene().m_nState != PLAYSTATE_PLAY) return ::testing::AssertionFailure() << "play ended";
        return ::testing::AssertionSuccess();
    }

    GameFolder dir_;
    ShellRun run_;
};

// ---- which characters run ----------------------------------------------------------------

// Flyers going left at 1 pixel a frame on a 64-column stage whose view
// follows the player: a mode-A one and a mode-B one beyond the view, and
// one of group byte 126 at the far end.
TEST_F(Characters, TheViewStartsThemModeAStopsOutOfViewModeBKeepsOn) {
    MapText map(64, 15);
    map.Put(1, 12, 'P').Put(26, 4, 'A').Put(26, 6, 'B').Put(60, 4, 'W');
    ASSERT_TRUE(Start(Source(64,
                             CharaPen('A', {{"ﾋｺｳ", "1"}}) + CharaPen('B', {{"ﾋｺｳ", "1"}, {"^ｸﾞﾙｰﾌﾟ@", "3"}}) +
                                 CharaPen('W', {{"ﾋｺｳ", "1"}, {"^ｸﾞﾙｰﾌﾟ@", "126"}}),
                             map)));
    const int a = At(26, 4), b = At(26, 6), w = At(60, 4);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(w, 0);
    const double ax0 = Get(a).m_dX, bx0 = Get(b).m_dX, wx0 = Get(w).m_dX;
    ASSERT_FALSE(InViewX(Get(a)));
    ASSERT_FALSE(InViewX(Get(w)));

    // Group byte 126 runs from the first sub-step, far out of view; the others stay put.
    for (int i = 1; i <= 30; ++i) {
        ASSERT_TRUE(Frame());
        ASSERT_NEAR(Get(w).m_dX, wx0 - i, 1e-6) << "frame " << i;
        ASSERT_EQ(Get(a).m_dX, ax0) << "frame " << i;
        ASSERT_EQ(Get(b).m_dX, bx0) << "frame " << i;
    }

    // Walking right, the view comes to them. The view is tested at the start
    // of each sub-step, before the camera follows the player: A starts in the
    // frame after the one whose end first showed it.
    std::vector<bool> inView{InViewX(Get(a))};
    for (int i = 0; i < 300 && Get(a).m_dX == ax0; ++i) {
        ASSERT_TRUE(Frame(VK_RIGHT));
        inView.push_back(InViewX(Get(a)));
    }
    ASSERT_NE(Get(a).m_dX, ax0) << "the view never reached it";
    ASSERT_GE(inView.size(), 3u);
    EXPECT_TRUE(inView[inView.size() - 2]);
    EXPECT_FALSE(inView[inView.size() - 3]);
    EXPECT_NE(Get(b).m_dX, bx0);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Frame(VK_RIGHT));

    // Back left until the view has left A, and on to the stage's left end:
    // A stops where it was when the view left it, B goes on out of view.
    for (int i = 0; i < 300 && InViewX(Get(a)); ++i) ASSERT_TRUE(Frame(VK_LEFT));
    ASSERT_FALSE(InViewX(Get(a)));
    ASSERT_TRUE(Frame(VK_LEFT));
    const double axOut = Get(a).m_dX;
    ASSERT_LT(axOut, ax0);
    for (int i = 0; i < 300 && Scene().m_ScrollX.dPos > Scene().m_ScrollX.nMin; ++i) ASSERT_TRUE(Frame(VK_LEFT));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Frame());
    ASSERT_EQ(Get(a).m_dX, axOut);
    const double bx1 = Get(b).m_dX;
    for (int i = 1; i <= 60; ++i) {
        ASSERT_TRUE(Frame());
        ASSERT_FALSE(InViewX(Get(a)));
        ASSERT_FALSE(InViewX(Get(b)));
        ASSERT_EQ(Get(a).m_dX, axOut) << "frame " << i;
        ASSERT_NEAR(Get(b).m_dX, bx1 - i, 1e-6) << "frame " << i;
    }
}

// Two of group 3 in mode A (byte 12) and two of group 4, one in mode A
// (byte 15) and one in mode B (byte 75); one of each group in view, the
// other far beyond it.
TEST_F(Characters, OneOfAGroupInViewRunsTheGroup) {
    MapText map(64, 15);
    map.Put(1, 12, 'P').Put(10, 3, 'G').Put(50, 3, 'G').Put(10, 6, 'H').Put(50, 6, 'J');
    ASSERT_TRUE(Start(Source(64,
                             CharaPen('G', {{"ﾋｺｳ", "1"}, {"^ｸﾞﾙｰﾌﾟ@", "12"}}) +
                                 CharaPen('H', {{"ﾋｺｳ", "1"}, {"^ｸﾞﾙｰﾌﾟ@", "15"}}) +
                                 CharaPen('J', {{"ﾋｺｳ", "1"}, {"^ｸﾞﾙｰﾌﾟ@", "75"}}),
                             map)));
    const int g1 = At(10, 3), g2 = At(50, 3), h = At(10, 6), j = At(50, 6);
    ASSERT_TRUE(g1 >= 0 && g2 >= 0 && h >= 0 && j >= 0);
    ASSERT_FALSE(InViewX(Get(g2)));
    ASSERT_FALSE(InViewX(Get(j)));
    const double g2x0 = Get(g2).m_dX, jx0 = Get(j).m_dX;

    // The far ones run with the near ones from the first frame.
    for (int i = 1; i <= 30; ++i) {
        ASSERT_TRUE(Frame());
        ASSERT_NEAR(Get(g2).m_dX, g2x0 - i, 1e-6) << "frame " << i;
        ASSERT_NEAR(Get(j).m_dX, jx0 - i, 1e-6) << "frame " << i;
    }

    // The view leaves the near ones behind (the far ones stay beyond it):
    // group 3 stops; the mode-B member of group 4 counts as in view for
    // good and keeps both of its group running.
    for (int i = 0; i < 400 && (InViewX(Get(g1)) || InViewX(Get(h))); ++i) ASSERT_TRUE(Frame(VK_RIGHT));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Frame());
    ASSERT_FALSE(InViewX(Get(g1)));
    ASSERT_FALSE(InViewX(Get(h)));
    const double g1x = Get(g1).m_dX, g2x = Get(g2).m_dX, hx = Get(h).m_dX, jx = Get(j).m_dX;
    for (int i = 1; i <= 60; ++i) {
        ASSERT_TRUE(Frame());
        ASSERT_FALSE(InViewX(Get(g2)));
        ASSERT_FALSE(InViewX(Get(j)));
        ASSERT_EQ(Get(g1).m_dX, g1x) << "frame " << i;
        ASSERT_EQ(Get(g2).m_dX, g2x) << "frame " << i;
        ASSERT_NEAR(Get(h).m_dX, hx - i, 1e-6) << "frame " << i;
        ASSERT_NEAR(Get(j).m_dX, jx - i, 1e-6) << "frame " << i;
    }
}

// A mode-A walker walks right off a high ledge near the right edge of the
// view, leaves the view while it falls, keeps falling (and walking) until it
// lands on the floor, and then stops out of view.
TEST_F(Characters, AFallingWalkerKeepsFallingOutOfViewUntilItLands) {
    MapText map(32, 15);
    map.Put(1, 12, 'P').Span(2, 14, 17, '=').Put(16, 1, 'F');
    ASSERT_TRUE(Start(Source(32, CharaPen('F', {{"^ｽﾋﾟｰﾄﾞ@", "2"}}, "right"), map)));
    const int f = At(16, 1);
    ASSERT_GE(f, 0);
    ASSERT_EQ(Get(f).m_bFly, 0);
    ASSERT_TRUE(InViewX(Get(f)));
    const int floorBottom = PixelY(13) - 1;

    int fellOutOfView = 0, landedAt = -1;
    double prevY = Get(f).m_dY;
    for (int i = 1; i <= 200 && landedAt < 0; ++i) {
        ASSERT_TRUE(Frame());
        const Enemy& e = Get(f);
        if (!InViewX(e) && e.m_dY > prevY) ++fellOutOfView;
        if (static_cast<int>(e.m_dBottom) == floorBottom) landedAt = i;
        prevY = e.m_dY;
    }
    ASSERT_GT(landedAt, 0) << "it never reached the floor";
    EXPECT_GE(fellOutOfView, 5);
    ASSERT_FALSE(InViewX(Get(f)));
    const double x = Get(f).m_dX, y = Get(f).m_dY;
    for (int i = 1; i <= 60; ++i) {
        ASSERT_TRUE(Frame());
        ASSERT_EQ(Get(f).m_dX, x) << "frame " << i;
        ASSERT_EQ(Get(f).m_dY, y) << "frame " << i;
    }
}

// ---- clones ---------------------------------------------------------------------------------

struct CloneCase {
    int level, speed;
    std::vector<int> speeds;
};
void PrintTo(const CloneCase& c, std::ostream* os) { *os << "level " << c.level << " speed " << c.speed; }
class Clones : public Characters, public ::testing::WithParamInterface<CloneCase> {};

// Two clones of a walker with a speed step of 1, each carrying the cell's
// gem: three walkers of stepped speeds (held at the level's speed limit)
// walk at the player, who defeats them one by one; each defeat counts the
// defeated one's own gem and leaves the others theirs.
TEST_P(Clones, SteppedSpeedsAndAnItemEach) {
    const CloneCase c = GetParam();
    MapText map(32, 15);
    map.Put(2, 12, 'P').Put(24, 12, 'C');
    ASSERT_TRUE(Start(Source(32,
                             CharaPen('C',
                                      {{"^ｽﾋﾟｰﾄﾞ@", std::to_string(c.speed)}, {"^ｸﾞﾙｰﾌﾟ@", "126"}, {"HP", "1"},
                                       {"ﾌﾞﾝｼﾝｽｳ", "2"}, {"ﾌﾞﾝｼﾝｿｸﾄﾞ", "1"}},
                                      "left", "item = 1\nitem ^ｽｺｱ@ = 1\n"),
                             map, "hit-level = " + std::to_string(c.level) + "\n", "chara ^ﾀﾞﾒｰｼﾞ@ = 10\n")));
    EXPECT_TRUE(g_Items.empty()) << "the gem is carried, not lying in the stage";
    ASSERT_EQ(g_lpCharacterList->size(), 3u);
    std::vector<int> serials, speeds;
    std::vector<double> x0;
    for (const Enemy& e : *g_lpCharacterList) {
        serials.push_back(e.m_nSerial);
        speeds.push_back(e.m_Def.m_nSpeed);
        x0.push_back(e.m_dX);
        EXPECT_EQ(e.m_Item.m_ItemDef.m_nItemNo, 1);
        EXPECT_EQ(e.m_Item.m_ItemDef.m_nScore, 1);
    }
    EXPECT_EQ(speeds, c.speeds);
    EXPECT_EQ(Scene().m_nCollectTotal, 3);

    // Each walks its own speed in pixels a drawn frame.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame());
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(x0[k] - Get(serials[k]).m_dX, 10.0 * c.speeds[k], 1e-6) << "clone " << k;

    // The fastest arrives first (equal speeds together). At each defeat one
    // more gem is counted and the others still carry theirs.
    std::vector<int> doneAt(3, -1);
    for (int i = 1; i <= 400 && std::count(doneAt.begin(), doneAt.end(), -1) > 0; ++i) {
        ASSERT_TRUE(Frame());
        int done = 0;
        for (size_t k = 0; k < 3; ++k) {
            const Enemy* e = FindCharacter(serials[k]);
            if (doneAt[k] < 0 && (!e || e->m_bFinished)) doneAt[k] = i;
            if (doneAt[k] >= 0) {
                ++done;
            } else {
                EXPECT_EQ(e->m_Item.m_ItemDef.m_nItemNo, 1) << "frame " << i;
                EXPECT_EQ(e->m_Item.m_ItemDef.m_nScore, 1) << "frame " << i;
            }
        }
        ASSERT_EQ(Scene().m_nCollected, done) << "one gem for each defeat, frame " << i;
    }
    for (size_t k = 0; k + 1 < 3; ++k) {
        ASSERT_GT(doneAt[k], 0);
        if (c.speeds[k] < c.speeds[k + 1])
            EXPECT_GT(doneAt[k], doneAt[k + 1]) << "clone " << k;
        else
            EXPECT_EQ(doneAt[k], doneAt[k + 1]) << "clone " << k;
    }
    EXPECT_TRUE(g_Items.empty());
    EXPECT_EQ(g_Player.m_bFinished, 0);
}

// Level 10 allows 60 a frame; level 1 only 6.
INSTANTIATE_TEST_SUITE_P(Cases, Clones,
                         ::testing::Values(CloneCase{10, 4, {4, 5, 6}}, CloneCase{1, 5, {5, 6, 6}}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// ---- a crowd that replays ----------------------------------------------------------------------

// What one play frame leaves behind.
struct FrameState {
    int frame = 0;
    uint64_t hash = 0;
    double x = 0, y = 0;
    size_t charas = 0;
    bool operator==(const FrameState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FrameState& f) {
    return os << "frame " << f.frame << " hash " << f.hash << " player (" << f.x << ", " << f.y << ") "
              << f.charas << " characters";
}

bool PlayFrame(FrameState& out) {
    if (!g_SceneManager.m_lpPlay || Scene().m_nState != PLAYSTATE_PLAY || Scene().m_nFrame == 0) return false;
    out = {Scene().m_nFrame, PlayStateHash(), g_Player.m_dX, g_Player.m_dY, g_lpCharacterList->size()};
    return true;
}

// 64 x 15 cells: a floor, a ledge at row 9 over columns 12-44, walkers of
// four movement types along the floor and on the ledge, and six rows of
// flyers of nine kinds (among them solids and bosses). Groups, teams,
// damage and impact vary; the player cannot be hurt and defeats what he
// touches.
std::string CrowdSource() {
    const std::string walkers = "abcdq";
    const std::string flyers = "efghijkms";
    MapText map(64, 15);
    map.Span(9, 12, 44, '=').Put(2, 12, 'P');
    for (int x = 6; x < 64; ++x) map.Put(x, 12, walkers[static_cast<size_t>(x) % walkers.size()]);
    for (int x = 12; x <= 44; ++x) map.Put(x, 8, walkers[static_cast<size_t>(x * 3) % walkers.size()]);
    int k = 0;
    for (int y = 1; y <= 6; ++y)
        for (int x = 4 + y % 3; x < 64; x += 3) map.Put(x, y, flyers[static_cast<size_t>(k++) % flyers.size()]);

    const std::string gem = "item = 1\nitem ^ｽｺｱ@ = 1\n";
    std::string pens;
    pens += CharaPen('a', {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "1"}, {"^ｽﾋﾟｰﾄﾞ@", "2"}, {"HP", "3"}}, "left", gem);
    pens += CharaPen('b', {{"^ｽﾋﾟｰﾄﾞ@", "3"}, {"^ｸﾞﾙｰﾌﾟ@", "126"}, {"ｾｲﾘｮｸ", "3"}, {"^ﾀﾞﾒｰｼﾞ@", "2"}}, "right");
    pens += CharaPen('c', {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "3"}, {"^ｽﾋﾟｰﾄﾞ@", "2"}, {"^ｸﾞﾙｰﾌﾟ@", "3"}, {"ｼｮｳｹﾞｷ", "2"}});
    pens += CharaPen('d', {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "4"}, {"^ｽﾋﾟｰﾄﾞ@", "1"}, {"^ｸﾞﾙｰﾌﾟ@", "6"}, {"HP", "255"}}, "right");
    pens += CharaPen('q', {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "10"}, {"^ｽﾋﾟｰﾄﾞ@", "1"}, {"^ｸﾞﾙｰﾌﾟ@", "66"}, {"ｾｲﾘｮｸ", "1"}});
    pens += CharaPen('e', {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "5"}, {"ﾋｺｳ", "2"}, {"^ｽﾋﾟｰﾄﾞ@", "1"}, {"^ｸﾞﾙｰﾌﾟ@", "126"}});
    pens += CharaPen('f', {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "6"}, {"ﾋｺｳ", "2"}, {"^ｽﾋﾟｰﾄﾞ@", "2"}, {"^ｸﾞﾙｰﾌﾟ@", "66"},
                           {"ｾｲﾘｮｸ", "3"}, {"^ﾀﾞﾒｰｼﾞ@", "1"}});
    pens += CharaPen('g', {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "7"}, {"ﾋｺｳ", "1"}, {"^ｽﾋﾟｰﾄﾞ@", "1"}, {"^ｸﾞﾙｰﾌﾟ@", "1"}}, "right",
                   gem);
    pens += CharaPen('h', {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "8"}, {"ﾋｺｳ", "1"}, {"^ｽﾋﾟｰﾄﾞ@", "-2"}, {"ｲﾄﾞｳﾊﾝｲ", "1"},
                           {"^ｸﾞﾙｰﾌﾟ@", "126"}});
    pens += CharaPen('i', {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "9"}, {"ﾋｺｳ", "1"}, {"^ｽﾋﾟｰﾄﾞ@", "2"}, {"^ｸﾞﾙｰﾌﾟ@", "4"},
                           {"^ﾀﾞﾒｰｼﾞ@", "3"}, {"ｼｮｳｹﾞｷ", "3"}});
    pens += CharaPen('j', {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "10"}, {"ﾋｺｳ", "1"}, {"^ｽﾋﾟｰﾄﾞ@", "1"}, {"^ｸﾞﾙｰﾌﾟ@", "126"},
                           {"^ﾀﾞﾒｰｼﾞ@", "1"}, {"ﾌﾞﾝｼﾝｽｳ", "1"}, {"ﾌﾞﾝｼﾝｿｸﾄﾞ", "1"}});
    pens += CharaPen('k', {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "11"}, {"ﾋｺｳ", "1"}, {"^ｽﾋﾟｰﾄﾞ@", "-1"}, {"ｲﾄﾞｳﾊﾝｲ", "1"},
                           {"^ｸﾞﾙｰﾌﾟ@", "9"}, {"ｾｲﾘｮｸ", "3"}});
    pens += CharaPen('m', {{"ﾋｺｳ", "3"}, {"^ｽﾋﾟｰﾄﾞ@", "2"}, {"^ｻﾌﾞｽﾋﾟｰﾄﾞ@", "1"}, {"^ｸﾞﾙｰﾌﾟ@", "126"}});
    pens += CharaPen('s', {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", "3"}, {"ﾋｺｳ", "1"}, {"^ｽﾋﾟｰﾄﾞ@", "2"}, {"ｲﾄﾞｳﾊﾝｲ", "2"},
                           {"^ﾌﾞﾛｯｸ@ｶ", "1"}, {"HP", "255"}, {"^ｸﾞﾙｰﾌﾟ@", "126"}});
    return Source(64, pens, map, "", std::string(kJump) + "chara HP = 255\nchara ^ﾀﾞﾒｰｼﾞ@ = 2\n");
}

class CrowdReplay : public ::testing::Test {
protected:
    void SetUp() override { dir_.SetIni(0, 1, 0, 2); }
    GameFolder dir_;
};

TEST_F(CrowdReplay, TwoHundredCharactersReplayFrameByFrame) {
    constexpr int kFrames = 640;
    const std::string rel = playtest::WriteStage(dir_, "crowd", CrowdSource());
    ASSERT_FALSE(rel.empty());
    std::vector<FrameState> live;
    {
        ShellRun run;
        ASSERT_TRUE(playtest::StartPlay(run, dir_, rel));
        ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
        ASSERT_GT(Scene().m_nFps, 5) << "the words of every play frame are recorded";
        const size_t start = g_lpCharacterList->size();
        ASSERT_GE(start, 200u);
        int walkers = 0, flyers = 0;
        for (const Enemy& e : *g_lpCharacterList) (e.m_bFly ? flyers : walkers) += 1;
        EXPECT_GE(walkers, 80);
        EXPECT_GE(flyers, 100);

        // Right along the floor with jumps, back left, then right again.
        const uint64_t b = run.NextFreeFrame();
        auto& s = run.Script();
        s.Hold(VK_RIGHT, b, b + 260);
        for (uint64_t f = b + 20; f < b + 600; f += 45) s.Hold('Z', f, f + 20);
        s.Hold(VK_LEFT, b + 280, b + 450);
        s.Hold(VK_RIGHT, b + 470, b + 640);

        FrameState f;
        size_t fewest = start;
        while (static_cast<int>(live.size()) < kFrames) {
            ASSERT_TRUE(run.RunFrames(1));
            ASSERT_TRUE(PlayFrame(f)) << "play left state 2 after " << live.size() << " frames";
            ASSERT_EQ(f.frame, static_cast<int>(live.size()) + 1);
            ASSERT_EQ(g_Player.m_bFinished, 0) << "frame " << f.frame;
            live.push_back(f);
            fewest = std::min(fewest, f.charas);
        }
        // Characters were defeated, ended and left on the way.
        EXPECT_LT(fewest, start - 20);
        EXPECT_GT(Scene().m_nCollected, 0);
        ASSERT_EQ(g_ReplayNow.m_Words.size(), static_cast<size_t>(kFrames * N()));

        ASSERT_TRUE(playtest::SaveReplay(dir_, "crowd"));
    }

    // The replay from the title's replay entry.
    ShellRun run;
    ASSERT_TRUE(playtest::StartReplay(run, dir_, "crowd"));

    FrameState f;
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(run.RunFrames(1));
        ASSERT_TRUE(PlayFrame(f)) << "the replay left play after " << i << " frames";
        ASSERT_EQ(f, live[static_cast<size_t>(i)]) << "live: " << live[static_cast<size_t>(i)];
    }
}

// ---- bytes the editor never offers --------------------------------------------------------------

// A flyer (E) and a walker (W) of pen 2, placed where each is edited, a
// solid (L) under one of them, and the player start with a jump.
const char* const kOddPens = R"(
[pen E]
chara = 2
chara facing = left
chara ｲﾄﾞｳ^ﾀｲﾌﾟ@ = 2
chara ﾋｺｳ = 1
chara ^ｽﾋﾟｰﾄﾞ@ = 2
chara ^ｸﾞﾙｰﾌﾟ@ = 126
chara ^ﾀﾞﾒｰｼﾞ@ = 0
chara HP = 1
[pen W]
chara = 2
chara facing = left
chara ｲﾄﾞｳ^ﾀｲﾌﾟ@ = 1
chara ^ｽﾋﾟｰﾄﾞ@ = 2
chara ^ｸﾞﾙｰﾌﾟ@ = 126
chara ^ﾀﾞﾒｰｼﾞ@ = 0
chara HP = 1
[pen L]
chara = 2
chara ^ﾌﾞﾛｯｸ@ｶ = 1
chara HP = 255
chara ^ｸﾞﾙｰﾌﾟ@ = 126
chara ^ﾀﾞﾒｰｼﾞ@ = 0
)";

TEST_F(Characters, BytesOutOfRangeKeepTheStageRunning) {
    MapText map(32, 15);
    map.Put(2, 12, 'P').Put(5, 12, 'W').Put(8, 4, 'E').Put(9, 4, 'E').Put(20, 12, 'W').Put(24, 12, 'W');
    map.Put(12, 6, 'E').Put(14, 11, 'W').Put(14, 12, 'L').Put(16, 8, 'E').Put(6, 3, 'E');
    const std::string source =
        Source(32, kOddPens, map, "", std::string(kJump) + "chara ^ﾀﾞﾒｰｼﾞ@ = 10\n");
    StageModel model;
    std::string err;
    ASSERT_TRUE(CompileStageSource(source, "odd.stage", model, err)) << err;
    auto chara = [&](int x, int y) -> CharaDef& {
        return model.cells.at(static_cast<size_t>(x) + (static_cast<size_t>(y) << model.header.m_nWidthShift))
            .m_Chara;
    };
    chara(5, 12).m_nGraphic = 90;              // no sheet holds it (the player defeats it)
    chara(8, 4).m_nMoveType = 40;
    chara(9, 4).m_nMoveType = -3;
    chara(20, 12).m_nGroup = 127;
    chara(24, 12).m_nGroup = -1;
    chara(12, 6).m_nSwitch = 40;
    chara(14, 11).m_nKind = 7;                 // no character, standing on a solid
    chara(16, 8).m_Pages[0].m_nKind = 30;
    chara(16, 8).m_Pages[0].m_nInterval = 1;
    chara(2, 12).m_Pages[1].m_nKind = 30;      // the player's second page
    chara(6, 3).m_nGraphic = 90;
    chara(6, 3).m_nMoveType = 40;
    chara(6, 3).m_Pages[2].m_nKind = 30;
    std::filesystem::create_directories(dir_.Path() / "user_data" / "stg7");
    ASSERT_TRUE(WriteStageModelFile(model, "user_data\\stg7\\odd.stg7k421", err)) << err;

    ASSERT_TRUE(Enter("user_data\\stg7\\odd.stg7k421"));
    EXPECT_EQ(g_lpCharacterList->size(), 9u) << "kind 7 makes no character";
    const int picture90 = At(5, 12), still1 = At(8, 4), still2 = At(9, 4), still3 = At(6, 3);
    ASSERT_TRUE(picture90 >= 0 && still1 >= 0 && still2 >= 0 && still3 >= 0);
    const std::vector<std::pair<int, std::pair<double, double>>> stills = {
        {still1, {Get(still1).m_dX, Get(still1).m_dY}},
        {still2, {Get(still2).m_dX, Get(still2).m_dY}},
        {still3, {Get(still3).m_dX, Get(still3).m_dY}},
    };

    // Right to the solid and over it, then back, jumping all the way.
    const uint64_t b = run_.NextFreeFrame();
    run_.Script().Hold(VK_RIGHT, b, b + 200);
    run_.Script().Hold(VK_LEFT, b + 220, b + 400);
    for (uint64_t f = b + 10; f < b + 450; f += 30) run_.Script().Hold('Z', f, f + 15);
    for (int i = 0; i < 450; ++i) {
        ASSERT_TRUE(run_.RunFrames(1)) << "frame " << i;
        ASSERT_EQ(Scene().m_nState, PLAYSTATE_PLAY) << "frame " << i;
        ASSERT_TRUE(Finite(g_Player)) << "frame " << i;
        for (const Enemy& e : *g_lpCharacterList) ASSERT_TRUE(Finite(e)) << "frame " << i << " serial " << e.m_nSerial;
        // A movement type outside the table moves nothing.
        for (const auto& [serial, pos] : stills) {
            const Enemy* e = FindCharacter(serial);
            ASSERT_NE(e, nullptr);
            ASSERT_EQ(e->m_dX, pos.first) << "frame " << i;
            ASSERT_EQ(e->m_dY, pos.second) << "frame " << i;
        }
    }
    EXPECT_EQ(FindCharacter(picture90), nullptr) << "defeated, its dying animation ended and it went";
    EXPECT_EQ(g_Player.m_bFinished, 0);
}

} // namespace
