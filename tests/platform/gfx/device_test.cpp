/*
 * Checks the screen layer from device start to shutdown on a headless host: texture sizes, picture
 * loading, surface memory, presentation, message boxes and the written report. Each test builds a
 * GfxEnv, which writes colour-coded pictures into a temporary current directory and, unless told
 * otherwise, opens the device in the given mode. Results come back through return values, the
 * global surface records, the host's last frame and message boxes, or Report.txt. Because surfaces
 * and formats are globals, the GfxEnv has to outlive the drawing; its destructor releases the
 * device and resets them.
 */
#include "tests/platform/gfx/gfx_fixture.h"

#include <cstdlib>

#include <fstream>

#include "host/text/cp932.h"
#include "host/text/truetype.h"
#include "host/video/bmp.h"
#include "host/video/present.h"
#include "platform/gfx/font.h"
#include "platform/gfx/screen.h"

TEST(Device, FailedDirect3DFallsBackToDirectDrawWithItsOwnFormat) {
    // The false keeps GfxEnv from opening a device, so the test can call DDInit itself, first with
    // a 24-bit mode that has to fail.
    GfxEnv env({"D3D24", 1, 24, 0}, false);
    EXPECT_FALSE(DDInit(1, nullptr, 640, 480, 24, 0, 0, 1, 60, 0, g_Surface, g_BitmapList, SURFACE_MAX, 0));
    DDRelease();
    EXPECT_EQ(lpDTCon, nullptr);
    // A 16-bit Direct3D attempt leaves its shifts behind; DirectDraw starts from zero.
    g_SurfaceFormat = RGBFormat{10, 5, 0, 15, 31, 31, 31, 1};
    ASSERT_TRUE(DDInit(0, nullptr, 640, 480, 16, 0, 0, 1, 60, 0, g_Surface, g_BitmapList, SURFACE_MAX, 0));
    // The seeded red shift of 10 belongs to 1-5-5-5. A shift of 11 with a 6-bit green mask of 63
    // is 5-6-5, so nothing of the seed survived.
    EXPECT_EQ(g_SurfaceFormat.nRShift, 11);
    EXPECT_EQ(g_SurfaceFormat.nGShift, 5);
    EXPECT_EQ(g_SurfaceFormat.nBShift, 0);
    EXPECT_EQ(g_SurfaceFormat.nGMask, 63);
    EXPECT_NE(g_lpDDCon, nullptr);
}

TEST(Device, TextureSizeRules) {
    GfxEnv env({"D3D32", 1, 32, 0});
    int w = 640, h = 480;
    // The limits are set by hand, so the rounding is tested whatever the headless device reports.
    // A side goes up to a power of two, 640 to 1024 and 480 to 512; square-only then raises the
    // shorter side to the longer, giving 1024 x 1024.
    lpDTCon->bPow2 = 1;
    lpDTCon->bSquareOnly = 1;
    D3DAdjustTextureSize(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 1024);
    lpDTCon->bSquareOnly = 0;
    w = 640, h = 480;
    D3DAdjustTextureSize(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 512);
    w = h = 256;
    D3DAdjustTextureSize(&w, &h);
    EXPECT_EQ(w, 256);
    lpDTCon->bPow2 = 0;
    // With both limits off the maximum still counts: 9000 is above the 8192 that the report test
    // expects.
    EXPECT_FALSE(D3DCheckTextureSize(9000, 10));
    EXPECT_TRUE(D3DCheckTextureSize(640, 480));
}

TEST(Device, BitmapListAndSharedLinks) {
    GfxEnv env({"D3D32", 1, 32, 0});
    EXPECT_STREQ(g_BitmapList[SURFACE_CHARA2_SYS_REV].file, "bmp\\Character2.bmp");
    EXPECT_EQ(g_BitmapList[SURFACE_CHARA2_SYS_REV].revW, 32);
    EXPECT_EQ(g_BitmapList[SURFACE_WORK1].memType, 2);
    EXPECT_EQ(g_Surface[SURFACE_SHOT_SYS].lpBase, &g_Surface[SURFACE_SHOT]);
    EXPECT_EQ(g_Surface[SURFACE_ITEM_SYS].lpBase, &g_Surface[SURFACE_ITEM]);
    EXPECT_EQ(g_Surface[SURFACE_BLOCK].lpBase, nullptr);
    // DDResolveAlias follows lpBase to the entry that holds the picture and replaces the caller's
    // pointer, which is why it takes the address of p.
    SD* p = &g_Surface[SURFACE_CHARA1_REV];
    DDResolveAlias(&p);
    EXPECT_EQ(p, &g_Surface[SURFACE_CHARA1]);
}

TEST(Device, MissingPictureIsRefusedWithItsName) {
    GfxEnv env({"DD32", 0, 32, 0});
    auto& hh = static_cast<host::headless::HeadlessHost&>(host::Get());
    // The fixture writes no Item.bmp, so this load has to fail.
    int n = SURFACE_ITEM;
    EXPECT_FALSE(DDCreateSurfaceFromBitmapList(g_Surface, &n, 1));
    auto boxes = hh.MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    // The box text is CP932 like every system text.
    EXPECT_EQ(boxes.back().text, "bmp\\Item.bmp" + host::text::Utf8ToCp932(" の読み込みに失敗！"));
}

TEST(Device, TooSmallPalettePictureIsRefused) {
    GfxEnv env({"DD32", 0, 32, 0});
    // Swatches fill rows 8 to 23, so a palette picture needs at least 24 rows. Block.bmp has 32
    // and passes although it holds no swatches.
    EXPECT_TRUE(DDLoadPaletteFromFile(g_Palette, "bmp\\Block.bmp"));
    EXPECT_FALSE(DDLoadPaletteFromFile(g_Palette, "bmp\\Back_Way.bmp")) << "20 rows cannot hold the swatches";
    EXPECT_FALSE(DDLoadPaletteFromFile(g_Palette, "bmp\\Missing.bmp"));
}

// A readable picture of a frame: blocks, sprites, bitmap text and Font text,
// presented through the headless host and written as PNG.
namespace {
// An 8 x 16 bitmap-font sheet rasterised from the TrueType face, so the
// captured text can be read: ASCII and the half-width kana at their bytes.
void WriteReadableDebugSheet() {
    host::text::TrueTypeFont* tt = host::text::DefaultFont();
    ASSERT_NE(tt, nullptr);
    std::vector<uint8_t> idx(128 * 256, 0);
    for (int b = 0x20; b < 0xE0; ++b) {
        // Bytes 0x7F to 0xA0 are no printable single-byte characters in CP932, so their cells stay
        // at index 0, the key colour. Byte 0x41 lands in column 1, row 4, its cell starting at (8,
        // 64).
        if (b >= 0x7F && b < 0xA1) continue;
        std::string ch(1, static_cast<char>(b));
        int cx = (b % 16) * 8, cy = (b / 16) * 16;
        tt->Draw(host::text::Cp932ToUtf8(ch), 16, cx, cy, [&](int x, int y) {
            // Without this clip a glyph reaching past its cell would mark the neighbour or, at the
            // edge of the sheet, write outside idx.
            if (x >= cx && x < cx + 8 && y >= cy && y < cy + 16) idx[size_t(y) * 128 + x] = 255;
        });
    }
    std::vector<host::video::PaletteEntry> table(256);
    for (int i = 0; i < 256; ++i) {
        uint32_t c = CodedColour(i);
        table[i] = host::video::PaletteEntry{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
    }
    auto bytes = host::video::EncodeBmp8(128, 256, table, idx);
    std::ofstream("bmp/Debug.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
} // namespace

TEST(Device, HeadlessFrameCapture) {
    GfxEnv env({"D3D32", 1, 32, 0});
    // Has to come before SURFACE_DEBUG is made, or the text would be drawn from the fixture's
    // plain coloured cells.
    WriteReadableDebugSheet();
    for (int s : {SURFACE_BLOCK, SURFACE_CHARA1, SURFACE_CHARA1_REV, SURFACE_FONT16, SURFACE_DEBUG}) ASSERT_TRUE(env.Make(s));
    ASSERT_EQ(CreateFontTable(&g_Font, &g_FontDesc, 1), 1);
    DDClear(&g_sdBackBuffer, 3);
    for (int x = 0; x < 640; x += 32) DDBltFast(&g_sdBackBuffer, x, 448, 32, 32, &g_Surface[SURFACE_BLOCK], 32, 0, 1);
    for (int i = 0; i < 8; ++i)
        DDBltFast(&g_sdBackBuffer, 40 + i * 70, 380, 32, 32, &g_Surface[i % 2 ? SURFACE_CHARA1 : SURFACE_CHARA1_REV], 0, 0, 1);
    DDDrawText(&g_sdBackBuffer, 20, 20, 8, 16, &g_Surface[SURFACE_DEBUG], "FPS 60 ^\xBB\xDD\xCC\xDF\xD9 SAMPLE");
    DDFillRect(&g_sdBackBuffer, 20, 60, 400, 40, 1);
    g_Font.Draw(&g_sdBackBuffer, 30, 70, "\x83\x51\x81\x5B\x83\x80 Game text");  // ゲーム
    ASSERT_TRUE(D3DPresent(60, 0, nullptr));
    const auto& last = host::Get().LastFrame();
    ASSERT_EQ(last.size(), 640u * 480u);
    // Pixel (10, 460) is 10 across and 12 down in the first tile, in its colour 11 half; 32 bits
    // show that colour unchanged.
    EXPECT_EQ(last[460 * 640 + 10], CodedColour(11));
    // Beside the test program, for a person to look at.
    const std::string path = std::string(GFX_TEST_OUT_DIR) + "/gfx_headless_frame.png";
    EXPECT_TRUE(host::video::WritePng(path, last.data(), 640, 480));
    // g_Font is a global, so it is released here while env still holds the device open.
    g_Font.Release();
}

#include <fstream>
#include <sstream>

#include "platform/gfx/report.h"
#include "platform/log/log.h"

TEST(Report, VideoPartOnBothBackEnds) {
    for (int d3d = 0; d3d < 2; ++d3d) {
        // d3d doubles as the windowed flag: one pass is full-screen DirectDraw, the other a
        // Direct3D window.
        GfxEnv env({"R", d3d, 32, d3d});
        ASSERT_EQ(CreateReport("Report.txt"), 1);
        ASSERT_EQ(WriteVideoReport(1), 1);
        std::ifstream in("Report.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string r = ss.str();
        EXPECT_NE(r.find(d3d ? "Mode : Window\n" : "Mode : Fullscreen\n"), std::string::npos) << r;
        EXPECT_NE(r.find("Bpp : 32\n"), std::string::npos);
        if (d3d) {
            EXPECT_NE(r.find("DDI : 9\n"), std::string::npos);
            EXPECT_NE(r.find("TextureMaxSize : (8192,8192)\n"), std::string::npos);
            EXPECT_NE(r.find("RE-SU\x81\x9B RE-TE\x81\x9B \n"), std::string::npos) << "CP932 marks";
        } else {
            EXPECT_NE(r.find("RR : 60\n"), std::string::npos);
            EXPECT_NE(r.find("VRAM Total : 256.000MB\n"), std::string::npos);
        }
    }
}

// DirectDraw: a surface that does not fit in video memory is made in
// system memory; one that cannot be made there either is not made.
TEST(Device, DirectDrawSurfaceFallsBackToSystemMemory) {
    GfxEnv env({"DD32", 0, 32, 0});
    ASSERT_EQ(CreateReport("Report.txt"), 1);
    SD inVideo, fellBack, asked, none;
    ASSERT_TRUE(DDCreateSurface(&inVideo, 64, 32, 1, 0, 0, 0, 0));
    EXPECT_EQ(inVideo.nMemory, 0);
    EXPECT_FALSE(inVideo.lpDDS->lpDDSurface->systemMemory);

    // Just one video creation is made to fail, so the retry in system memory succeeds and nMemory
    // records where the surface ended up.
    g_lpDD->FailVideoCreations(1);
    ASSERT_TRUE(DDCreateSurface(&fellBack, 64, 32, 1, 0, 0, 0, 0));
    EXPECT_EQ(fellBack.nMemory, 1);
    EXPECT_TRUE(fellBack.lpDDS->lpDDSurface->systemMemory);
    EXPECT_EQ(fellBack.nWidth, 64);

    ASSERT_TRUE(DDCreateSurface(&asked, 64, 32, 0, 1, 0, 0, 0));
    EXPECT_EQ(asked.nMemory, 1);

    EXPECT_FALSE(DDCreateSurface(&none, 20000, 32, 0, 0, 0, 0, 0));
    std::ifstream in("Report.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string report = ss.str();
    EXPECT_NE(report.find("CreateSurface Video -> System Err"), std::string::npos) << report;
    // These records are outside g_Surface, so a later DDRelease would find them alive and show the
    // leak box. The one that was not made is passed too, so DDReleaseSurface has to accept it.
    for (SD* sd : {&inVideo, &fellBack, &asked, &none}) DDReleaseSurface(sd);
}

TEST(DialogMode, MessageBoxInFullScreenGoesThroughDialogMode) {
    GfxEnv env({"D3D32", 1, 32, 0});
    auto& hh = static_cast<host::headless::HeadlessHost&>(host::Get());
    size_t before = hh.MessageBoxes().size();
    EXPECT_FALSE(hh.CursorShown());
    // The result 1 is IDOK. The cursor is hidden before and after, so MesBox must leave dialog
    // mode again by itself.
    EXPECT_EQ(MesBox("text", "caption", MB_OK), 1);
    ASSERT_EQ(hh.MessageBoxes().size(), before + 1);
    EXPECT_EQ(hh.MessageBoxes().back().caption, "caption");
    EXPECT_FALSE(hh.CursorShown()) << "hidden again after the box";
    EXPECT_TRUE(DDSetDialogMode(1));
    EXPECT_TRUE(hh.CursorShown());
    EXPECT_TRUE(DDSetDialogMode(0));
    EXPECT_FALSE(hh.CursorShown());
}

TEST(Present, EveryBackEndHandsTheHostTheFinishedPicture) {
    for (const GfxMode& m : {GfxMode{"DD8", 0, 8, 0}, GfxMode{"DD16", 0, 16, 0}, GfxMode{"DD32Win", 0, 32, 1},
                             GfxMode{"D3D16", 1, 16, 0}, GfxMode{"D3D32", 1, 32, 0}}) {
        GfxEnv env(m);
        ASSERT_TRUE(env.Make(SURFACE_BLOCK));
        DDClear(&g_sdBackBuffer, 5);
        DDBltFast(&g_sdBackBuffer, 600, 440, 32, 32, &g_Surface[SURFACE_BLOCK], 32, 0, 1);
        // Read before presenting, since after a flip the back buffer need not hold this picture
        // any more.
        auto drawn = env.Frame();
        if (m.d3d) {
            ASSERT_TRUE(D3DPresent(60, 0, nullptr));
        } else if (m.windowed) {
            ASSERT_TRUE(DDBltToWindow());
        } else {
            ASSERT_TRUE(DDFlipPrimary(0));
        }
        const auto& shown = host::Get().LastFrame();
        ASSERT_EQ(shown.size(), 640u * 480u) << m.name;
        EXPECT_EQ(shown, drawn) << m.name;
        // Pixel (610, 470) is 10 across and 30 down in the tile, near the far corner, so a frame
        // that stops short is noticed. It comes from a picture, and in 16-bit Direct3D those take
        // another path than ShownColour describes.
        EXPECT_EQ(shown[470 * 640 + 610], PictureColour(m, 11)) << m.name;
    }
}

TEST(Release, SurfaceLeftOutsideTheTablesShowsTheLeakBox) {
    GfxEnv env({"DD32", 0, 32, 0});
    auto& hh = static_cast<host::headless::HeadlessHost&>(host::Get());
    SD stray;
    ASSERT_TRUE(DDCreateSurface(&stray, 8, 8, 0, 0, 0, 0, 0));
    size_t before = hh.MessageBoxes().size();
    // The stray surface is still alive, which adds one box. The GfxEnv destructor calls DDRelease
    // once more, so a second release has to work with the device already gone.
    DDRelease();
    ASSERT_EQ(hh.MessageBoxes().size(), before + 1);
    EXPECT_EQ(hh.MessageBoxes().back().caption, "DirectDraw");
    EXPECT_EQ(hh.MessageBoxes().back().type, MB_ICONHAND);
    delete stray.lpDDS;  // its surface went with the device
    stray.lpDDS = nullptr;
}
