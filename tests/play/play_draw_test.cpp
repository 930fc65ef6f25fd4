// A played frame as the screen shows it, on Direct3D at 32 bits in a window
// and on DirectDraw at 8 bits in full screen: a small stage where a block of
// the back layer, an item, the player and a block of the front layer
// overlap, compared pixel by pixel with the pictures they come from, layered
// in the order the play frame draws them, with the player of either display
// layer; the status bar over the stage; the palette cycling of 8-bit
// DirectDraw. The frames are kept as PNG files under the build's capture
// folder, named after the back end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/shell_services.h"
#include "play/play_scene.h"
#include "tests/app/shell_fixture.h"
#include "tests/play/play_fixture.h"

namespace {

// Graphics of the stage's parts (block and item sheet numbers).
constexpr int kFloorBlock = 2;
constexpr int kBackBlock = 19;  // painted in the cycled palette entries
constexpr int kFrontBlock = 21; // part see-through
constexpr int kItem = 1;

// The player starts at column 14 of row 12, on the floor of rows 13-14;
// the back block and an item that cannot be taken share his cell, the
// front block stands in the next one. Both blocks let him pass.
std::string Source(bool playerInFront) {
    std::string s = R"([stage]
width = 32
height = 15
background = 0
time = none
[pen P]
chara = 1
chara facing = right
)";
    if (playerInFront) s += "chara ﾋｮｳｼﾞ^ﾀｲﾌﾟ@ = ^ｷｬﾗ@ﾉｳｴ\n";
    s += "block = 1\nblock ^ｸﾞﾗﾌｨｯｸ@ = " + std::to_string(kBackBlock) + R"(
block ^ﾀｲﾌﾟ@ = ｱﾀﾗﾅｲ
item = 1
item ^ｸﾞﾗﾌｨｯｸ@ = )" + std::to_string(kItem) + R"(
item ｼｭﾄｸ = ﾃﾞｷﾅｲ
[pen F]
block = 1
block ^ｸﾞﾗﾌｨｯｸ@ = )" + std::to_string(kFrontBlock) + R"(
block ^ﾀｲﾌﾟ@ = ｱﾀﾗﾅｲ
block ﾋｮｳｼﾞ^ﾀｲﾌﾟ@ = ^ｷｬﾗ@ﾉｳｴ
[pen =]
block = 1
block ^ｸﾞﾗﾌｨｯｸ@ = )" + std::to_string(kFloorBlock) + R"(
[map]
)";
    for (int r = 0; r < 12; ++r) s += "\n";
    s += "..............PF\n";
    s += std::string(32, '=') + "\n" + std::string(32, '=') + "\n";
    return s;
}

// "user_data\Construction.cnst7k": every entry, no music, three lives.
std::vector<int32_t> Construction() {
    std::vector<int32_t> c = {0, 1, 1, 1, 4, 8, 3, 3, 3, 0, 0, 0, 0, 60};
    c.resize(25, 0);
    return c;
}

uint32_t Rgb(const PALETTEENTRY& e) {
    return (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peBlue;
}

// One picture region placed on the screen; mirrored regions are read right
// to left, as the characters' mirrored sheets hold them.
struct Layer {
    const char* name;
    const host::video::Bitmap* pic;
    int x, y, w, h; // on the screen
    int px, py;     // in the picture
    bool mirrored = false;
};

// The screen as the layers, bottom first, make it: the top opaque pixel of
// each point. On 8-bit DirectDraw the palette entries the play frame cycles
// (192-239) show the live palette's colours.
class Composer {
public:
    Composer(bool cycled, uint32_t key) : cycled_(cycled), key_(key) {}
    void Add(const Layer& l) { layers_.push_back(l); }

    // The colour of layer i at a screen point, none when it is outside or transparent.
    std::optional<uint32_t> At(size_t i, int x, int y) const {
        const Layer& l = layers_[i];
        if (x < l.x || y < l.y || x >= l.x + l.w || y >= l.y + l.h) return std::nullopt;
        const int sx = l.px + (l.mirrored ? l.w - 1 - (x - l.x) : x - l.x);
        const int sy = l.py + (y - l.y);
        const uint32_t c = l.pic->ColorAt(sx, sy) & 0xFFFFFF;
        if (c == key_) return std::nullopt;
        const int index = l.pic->Indexed() ? l.pic->index.at(static_cast<size_t>(sy) * l.pic->width + sx) : 0;
        if (cycled_ && index >= 192 && index < 240) return Rgb(g_PaletteBackup[index]);
        return c;
    }
    // The top layer shown at a point (-1 none) and the one it covers (-1 none).
    std::pair<int, int> TopTwo(int x, int y) const {
        int top = -1, under = -1;
        for (size_t i = layers_.size(); i-- > 0;) {
            if (!At(i, x, y)) continue;
            if (top < 0) {
                top = static_cast<int>(i);
            } else {
                under = static_cast<int>(i);
                break;
            }
        }
        return {top, under};
    }
    int Find(const char* name) const {
        for (size_t i = 0; i < layers_.size(); ++i)
            if (std::string(layers_[i].name) == name) return static_cast<int>(i);
        return -1;
    }
    const std::vector<Layer>& Layers() const { return layers_; }

private:
    bool cycled_;
    uint32_t key_;
    std::vector<Layer> layers_;
};

struct DrawCase {
    const char* name;
    int d3d, window, bpp;
    bool playerInFront;
};
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class PlayDraw : public ::testing::TestWithParam<DrawCase> {};

TEST_P(PlayDraw, LayersOfThePlayFrameAndTheStatusBar) {
    const DrawCase& c = GetParam();
    GameFolder dir;
    dir.SetIni(c.d3d, c.window, c.bpp, 0);
    dir.WriteInts("user_data/Construction.cnst7k", Construction());
    const std::string rel = playtest::WriteStage(dir, "layers", Source(c.playerInFront));
    ASSERT_FALSE(rel.empty());
    ShellRun run;
    ASSERT_TRUE(playtest::StartPlay(run, dir, rel));
    ASSERT_EQ(IsDirect3D(), c.d3d == 1);
    ASSERT_EQ(g_nDDBpp, c.bpp);
    const bool cycled = IsDirectDraw() && c.bpp == 8;
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    PlayScene& scene = *g_SceneManager.m_lpPlay;
    ASSERT_TRUE(run.RunFrames(55)); // past the start label
    const double startX = g_Player.m_dX;

    // Three frames to the right (4 pixels each), then standing: the camera
    // follows, and the player now stands across his cell and the next one.
    const uint64_t walk = run.NextFreeFrame();
    run.Script().Hold(VK_RIGHT, walk, walk + 2);
    ASSERT_TRUE(run.RunTo(walk + 6));
    const uint64_t shot = run.NextFreeFrame();
    run.Script().Capture(shot);
    run.Script().Capture(shot + 12);
    ASSERT_TRUE(run.RunTo(shot));
    ASSERT_EQ(scene.m_nState, PLAYSTATE_PLAY);
    ASSERT_NEAR(g_Player.m_dX, startX + 12, 1e-9);
    ASSERT_EQ(g_Player.m_nFacing, 1);
    ASSERT_EQ(g_Items.size(), 1u) << "the item cannot be taken";

    const std::vector<uint32_t>& screen = run.Host().Captures().at(shot);
    std::filesystem::create_directories(APP_CAPTURE_DIR);
    const std::string png = std::string(APP_CAPTURE_DIR) + "/play_draw_" + c.name + ".png";
    EXPECT_TRUE(host::headless::WritePng(png, screen.data(), 640, 480)) << png;
    std::printf("capture: %s\n", png.c_str());

    // The camera from the stage's left edge, 16 pixels past a cell at the
    // start and 12 more now: blocks are drawn 28 pixels into their cells.
    const int camX = static_cast<int>(scene.m_ScrollX.dPos) - 32 * scene.m_ScrollX.nPad;
    ASSERT_EQ(camX, 14 * 32 - 304 + 12);
    ASSERT_EQ(static_cast<int>(scene.m_ScrollY.dPos) - 32 * scene.m_ScrollY.nPad, 0);
    auto cellX = [&](int column) { return 32 * column - camX; };
    const int playerX = 304, playerY = 32 * 12; // the view is centred on him

    const auto back = LoadPicture("bmp/背景＿草原.bmp");
    const auto blocks = LoadPicture("bmp/Block.bmp");
    const auto items = LoadPicture("bmp/Item.bmp");
    const auto chara = LoadPicture("bmp/Character1.bmp");
    const auto palette = LoadPicture("bmp/Palette.bmp");
    const uint32_t key = palette.ColorAt(0, 0) & 0xFFFFFF;
    ASSERT_EQ(back.width, 640);
    ASSERT_EQ(back.height, 480);

    auto blockAt = [&](const char* name, int column, int row, int n) {
        return Layer{name, &blocks, cellX(column), 32 * row, 32, 32, (n / 13) * 32, (n % 13) * 32};
    };
    Composer model(cycled, key);
    // The background scrolls with the camera: two tiles across.
    model.Add({"background", &back, 0, 0, 640 - camX, 480, camX, 0});
    model.Add({"background", &back, 640 - camX, 0, camX, 480, 0, 0});
    for (int column = camX / 32; column <= (camX + 639) / 32; ++column)
        for (int row = 13; row < 15; ++row) model.Add(blockAt("floor", column, row, kFloorBlock));
    model.Add(blockAt("back block", 14, 12, kBackBlock));
    const Layer player{"player", &chara, playerX, playerY, 32, 32, 32 * Anime_Get(&g_Player.m_Sprite.anime),
                       32 * (g_Player.m_Sprite.nImage % 13), true};
    ASSERT_EQ(g_Player.m_Sprite.nImage, 1);
    if (!c.playerInFront) model.Add(player);
    const int itemFrame = Anime_Get(&g_Items[0].m_Sprite.anime);
    model.Add({"item", &items, cellX(14), 32 * 12, 32, 32, (itemFrame + 2 * (kItem / 13)) * 32, (kItem % 13) * 32});
    model.Add(blockAt("front block", 15, 12, kFrontBlock));
    if (c.playerInFront) model.Add(player);

    // Everything under the status bar, pixel by pixel.
    int wrong = 0;
    std::string firstWrong;
    std::map<std::pair<std::string, std::string>, int> covers; // (shown, covered) -> pixels
    for (int y = 22; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const auto [top, under] = model.TopTwo(x, y);
            ASSERT_GE(top, 0) << x << "," << y; // the background is everywhere
            const uint32_t want = *model.At(static_cast<size_t>(top), x, y);
            const uint32_t got = screen[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF;
            if (got != want && wrong++ == 0) {
                char b[160];
                std::snprintf(b, sizeof b, "first at (%d, %d): 0x%06X, %s wants 0x%06X", x, y, got,
                              model.Layers()[top].name, want);
                firstWrong = b;
            }
            if (under >= 0) ++covers[{model.Layers()[top].name, model.Layers()[under].name}];
        }
    EXPECT_EQ(wrong, 0) << firstWrong;

    // The fixture shows each order it is meant to show.
    auto shownOver = [&](const char* upper, const char* lower) { return covers[{upper, lower}]; };
    EXPECT_GT(shownOver("player", "back block"), 0);
    EXPECT_GT(shownOver("item", "back block"), 0);
    if (c.playerInFront) {
        EXPECT_GT(shownOver("player", "item"), 0);
        EXPECT_GT(shownOver("player", "front block"), 0);
    } else {
        EXPECT_GT(shownOver("item", "player"), 0);
        EXPECT_GT(shownOver("front block", "player"), 0);
    }

    // The cycled colours move on 8-bit DirectDraw only: two palette steps
    // later (a step every six frames, by 1, 2, ... 7, 0 places) the back
    // block's lava has moved by an odd number of places. (Where the item
    // shows in neither of its two frames.)
    ASSERT_TRUE(run.RunTo(shot + 12));
    const std::vector<uint32_t>& later = run.Host().Captures().at(shot + 12);
    const int backBlock = model.Find("back block");
    Composer itemFrames(false, key);
    for (int f = 0; f < 2; ++f)
        itemFrames.Add({"item", &items, cellX(14), 32 * 12, 32, 32, (f + 2 * (kItem / 13)) * 32, (kItem % 13) * 32});
    int lava = 0, moved = 0;
    for (int y = playerY; y < playerY + 32; ++y)
        for (int x = cellX(14); x < cellX(14) + 32; ++x) {
            if (model.TopTwo(x, y).first != backBlock || itemFrames.TopTwo(x, y).first >= 0) continue;
            ++lava;
            const size_t i = static_cast<size_t>(y) * 640 + x;
            if ((later[i] & 0xFFFFFF) != (screen[i] & 0xFFFFFF)) ++moved;
        }
    ASSERT_GT(lava, 100);
    if (cycled)
        EXPECT_EQ(moved, lava);
    else
        EXPECT_EQ(moved, 0);

    // The status bar over the stage: its frame (palette number 31) around
    // (1, 1) 638 x 20, the window picture inside where nothing is written.
    const uint32_t frame = Rgb(palette.colors.at(31));
    auto isFrame = [&](int x, int y) { return (screen[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF) == frame; };
    int edge = 0, edgeShown = 0;
    for (int x = 0; x < 640; ++x, edge += 2) edgeShown += isFrame(x, 0) + isFrame(x, 21);
    for (int y = 1; y < 21; ++y, edge += 2) edgeShown += isFrame(0, y) + isFrame(639, y);
    EXPECT_EQ(edgeShown, edge) << "the frame around the status window";
    const auto window = LoadPicture("bmp/Window.bmp");
    EXPECT_TRUE(RegionShowsPicture(screen, 364, 1, 88, 20, window, 363, 0)) << "between the count and the life";
    EXPECT_TRUE(RegionShowsPicture(screen, 622, 1, 16, 20, window, 621, 0)) << "right of the lives";
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PlayDraw,
                         ::testing::Values(DrawCase{"d3d32", 1, 1, 32, false}, DrawCase{"ddraw8", 0, 0, 8, false},
                                           DrawCase{"d3d32_player_front", 1, 1, 32, true},
                                           DrawCase{"ddraw8_player_front", 0, 0, 8, true}),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
