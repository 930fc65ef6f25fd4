// One heavy play frame on each back end: the background tiled over the
// screen, 21 x 16 keyed blocks twice, 400 keyed sprites, 200 shots stretched
// 2x, 40 lines of bitmap text, a keyed full-screen darkness copy and one
// fade step. Reports the time per frame and its share of 16.7 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/core/headless.h"
#include "host/video/bmp.h"
#include "platform/gfx/gfx.h"

using namespace host::video;

namespace {

void Write(const std::string& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::string MakeSheets() {
    char tmpl[] = "/tmp/gfxbenchXXXXXX";
    std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    std::filesystem::create_directories(dir + "/bmp");
    std::vector<PaletteEntry> t(256);
    for (int i = 0; i < 256; ++i) t[i] = PaletteEntry{uint8_t(i * 37), uint8_t(i * 91), uint8_t(i * 53 + 1), 0};
    t[0] = PaletteEntry{255, 0, 255, 0};
    auto sheet = [&](const char* name, int w, int h, auto colour) {
        std::vector<uint8_t> idx(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) idx[size_t(y) * w + x] = uint8_t(colour(x, y));
        Write(dir + "/bmp/" + name, EncodeBmp8(w, h, t, idx));
    };
    sheet("Palette.bmp", 16, 24, [](int x, int y) { return y >= 8 ? (y - 8) * 16 + x : 0; });
    sheet("Block.bmp", 512, 512, [](int x, int y) { return (x % 32 < 4 && y % 32 < 4) ? 0 : 1 + (x / 32 + y / 32 * 16) % 250; });
    sheet("Character1.bmp", 512, 512, [](int x, int y) { return ((x - 16) % 32) * ((x - 16) % 32) + ((y % 32) - 16) * ((y % 32) - 16) > 200 ? 0 : 20 + x / 32; });
    sheet("Shot.bmp", 256, 256, [](int x, int y) { return (x % 16 + y % 16) % 5 == 0 ? 0 : 60 + x / 16; });
    sheet("Font16.bmp", 256, 256, [](int x, int y) { return (x + y) % 3 == 0 ? 0 : 200 + (x / 16) % 16; });
    sheet("Back_Way.bmp", 128, 128, [](int x, int y) { return 100 + (x / 8 + y / 8) % 20; });
    return dir;
}

struct Mode {
    int d3d, bpp;
};

void HeavyFrame(benchmark::State& state, Mode mode) {
    if (!host::Installed()) host::Install(std::make_unique<host::headless::HeadlessHost>(host::headless::Script{}));
    std::string old = std::filesystem::current_path();
    std::string dir = MakeSheets();
    std::filesystem::current_path(dir);
    MakeBitmapList();
    if (!DDInit(mode.d3d, nullptr, 640, 480, mode.bpp, 0, 0, 1, 60, 0, g_Surface, g_BitmapList, SURFACE_MAX, 0)) {
        state.SkipWithError("DDInit");
        return;
    }
    if (mode.d3d) SetSurfaceBase();
    DDLoadPaletteFromFile(g_Palette, g_BitmapList[0].file);
    std::copy(std::begin(g_Palette), std::end(g_Palette), std::begin(g_PaletteBackup));
    DDSetTransmit(g_BitmapList[0].file);
    g_BitmapList[SURFACE_WORK1].width = 640;
    g_BitmapList[SURFACE_WORK1].height = 480;
    int list[] = {SURFACE_BLOCK, SURFACE_CHARA1, SURFACE_CHARA1_REV, SURFACE_SHOT, SURFACE_FONT16, SURFACE_BACK, SURFACE_WORK1};
    if (!DDCreateSurfaceFromBitmapList(g_Surface, list, 7)) {
        state.SkipWithError("surfaces");
        return;
    }
    // The darkness mask: black with a keyed hole.
    DDClear(&g_Surface[SURFACE_WORK1], 1);
    DDFillRect(&g_Surface[SURFACE_WORK1], 200, 140, 240, 200, 0);

    int frame = 0;
    for (auto _ : state) {
        SD* bb = &g_sdBackBuffer;
        for (int y = 0; y < 480; y += 128)
            for (int x = 0; x < 640; x += 128) DDBltFast(bb, x, y, 128, 128, &g_Surface[SURFACE_BACK], 0, 0, 0);
        for (int layer = 0; layer < 2; ++layer) {
            if (mode.d3d) DDBltBatchStart(0);
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 21; ++c)
                    DDBltFast(bb, c * 32 - (frame % 32), r * 32, 32, 32, &g_Surface[SURFACE_BLOCK], ((r + c) % 16) * 32,
                              (layer * 4 + r % 4) * 32, 1);
            if (mode.d3d) DDBltBatchFlush();
        }
        if (mode.d3d) DDBltBatchStart(0);
        for (int i = 0; i < 400; ++i)
            DDBltFast(bb, (i * 37 + frame) % 660 - 10, (i * 53) % 500 - 10, 32, 32, &g_Surface[i % 2 ? SURFACE_CHARA1 : SURFACE_CHARA1_REV],
                      (i % 16) * 32, ((i / 16) % 16) * 32, 1);
        for (int i = 0; i < 200; ++i)
            DDBltStretch(bb, (i * 71) % 640, (i * 29) % 480, 32, 32, &g_Surface[SURFACE_SHOT], (i % 16) * 16, ((i / 16) % 16) * 16, 16, 16,
                         1);
        if (mode.d3d) DDBltBatchFlush();
        for (int l = 0; l < 40; ++l) DDDrawText(bb, 0, l * 12, 16, 16, &g_Surface[SURFACE_FONT16], "^SCORE 0012345 ﾃｽﾄ@ﾃｽﾄ");
        DDBltFast(bb, 0, 0, 640, 480, &g_Surface[SURFACE_WORK1], 0, 0, 1);
        DDFadeIn(g_PaletteBackup, 0, 255, 0, 0, 0, 1, g_Palette, 0);
        ++frame;
        benchmark::ClobberMemory();
    }
    state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["share_of_16.7ms_pct"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.0167 / 100.0,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    DDRelease();
    for (auto& sd : g_Surface) sd = SD();
    for (SD* sd : {&g_sdPrimary, &g_sdBackBuffer, &g_sdVirBackBuffer, &g_sdWork, &g_sdDDWork}) *sd = SD();
    g_bDDMadeOnce = 0;
    g_SurfaceFormat = RGBFormat{};
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK_CAPTURE(HeavyFrame, Direct3D32, Mode{1, 32})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeavyFrame, DirectDraw32, Mode{0, 32})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeavyFrame, DirectDraw16, Mode{0, 16})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeavyFrame, DirectDraw8, Mode{0, 8})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeavyFrame, Direct3D16, Mode{1, 16})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
