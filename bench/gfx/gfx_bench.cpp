// One heavy play frame on each back end: the background tiled over the
// screen, 21 x 16 keyed blocks twice, 400 keyed sprites, 200 shots stretched
// 2x, 40 lines of bitmap text, a keyed full-screen darkness copy and one
// fade step.
//
// Beside it, the floor of each back end: the same rectangles, clipped the
// same way, in pixels of the same size, written by a plain row copy (Floor)
// and with the keyed ones by the simplest keyed loop (KeyedFloor). Every
// frame reports its time, its share of the 16.7 ms budget and its ratio to
// both floors, stepped between its frames in the same process, so figures
// taken on a busy machine compare; a table of them follows the benchmark
// output.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/core/headless.h"
#include "host/video/bmp.h"
#include "platform/gfx/gfx.h"

using namespace host::video;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr double kBudgetUs = 16667.0;
const char kTextLine[] = "^SCORE 0012345 ﾃｽﾄ@ﾃｽﾄ";

struct Mode {
    const char* name;
    int d3d, bpp;
};
const Mode kDirect3D32{"Direct3D32", 1, 32}, kDirectDraw32{"DirectDraw32", 0, 32}, kDirectDraw16{"DirectDraw16", 0, 16},
    kDirectDraw8{"DirectDraw8", 0, 8}, kDirect3D16{"Direct3D16", 1, 16};

// Thread CPU time, so other work on a shared machine counts less.
double NowUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// ---- the frame's rectangles ------------------------------------------------

// One destination rectangle of the frame, before clipping.
struct Draw {
    int x, y, w, h;
    bool keyed;
};

// The rectangles the heavy frame writes, in its order; fade: the fade step
// writes the whole screen (every back end but 8-bit DirectDraw, which fades
// the palette).
void FrameDraws(int frame, bool fade, std::vector<Draw>& out) {
    out.clear();
    for (int y = 0; y < kHeight; y += 128)
        for (int x = 0; x < kWidth; x += 128) out.push_back({x, y, 128, 128, false});
    for (int layer = 0; layer < 2; ++layer)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 21; ++c) out.push_back({c * 32 - (frame % 32), r * 32, 32, 32, true});
    for (int i = 0; i < 400; ++i) out.push_back({(i * 37 + frame) % 660 - 10, (i * 53) % 500 - 10, 32, 32, true});
    for (int i = 0; i < 200; ++i) out.push_back({(i * 71) % 640, (i * 29) % 480, 32, 32, true});
    // The text's layout: markup bytes draw nothing, every other byte a cell.
    for (int l = 0; l < 40; ++l) {
        int offset = 0, line = l * 12;
        for (const char* p = kTextLine; *p; ++p) {
            if (*p == '@' || *p == '^' || *p == '$') continue;
            out.push_back({offset, line, 16, 16, true});
            offset += 16;
            if (offset >= kWidth) {
                line += 16;
                offset = 0;
            }
        }
    }
    out.push_back({0, 0, kWidth, kHeight, true});
    if (fade) out.push_back({0, 0, kWidth, kHeight, false});
}

bool Clip(Draw& d) {
    int x0 = std::max(d.x, 0), y0 = std::max(d.y, 0);
    int x1 = std::min(d.x + d.w, kWidth), y1 = std::min(d.y + d.h, kHeight);
    if (x0 >= x1 || y0 >= y1) return false;
    d = Draw{x0, y0, x1 - x0, y1 - y0, d.keyed};
    return true;
}

// ---- the floor -------------------------------------------------------------

// The frame's rectangles copied from a source of the same size with plain
// row copies; keyedLoop: the keyed ones with the simplest keyed loop.
class FloorFrame {
public:
    FloorFrame(const Mode& mode, bool keyedLoop)
        : bytes_(mode.bpp / 8), keyedLoop_(keyedLoop), fade_(!(mode.d3d == 0 && mode.bpp == 8)) {
        dst_.assign(size_t(kWidth) * kHeight * bytes_, 0);
        src_.assign(dst_.size(), 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                int dx = x % 32 - 16, dy = y % 32 - 16;
                uint32_t v = dx * dx + dy * dy > 200 ? 0u : 0x01010101u * uint32_t(1 + (x * 7 + y * 3) % 250);
                std::memcpy(&src_[(size_t(y) * kWidth + x) * bytes_], &v, bytes_);
            }
        draws_.reserve(4096);
    }
    // One frame; answers the pixels written.
    double Step() {
        switch (bytes_) {
        case 1: return StepT<uint8_t>();
        case 2: return StepT<uint16_t>();
        default: return StepT<uint32_t>();
        }
    }

private:
    template <class P> double StepT() {
        const P key = 0;
        double pixels = 0;
        FrameDraws(frame_++, fade_, draws_);
        P* dst = reinterpret_cast<P*>(dst_.data());
        const P* src = reinterpret_cast<const P*>(src_.data());
        for (Draw d : draws_) {
            if (!Clip(d)) continue;
            for (int i = 0; i < d.h; ++i) {
                P* dp = dst + size_t(d.y + i) * kWidth + d.x;
                const P* sp = src + size_t(d.y + i) * kWidth + d.x;
                if (keyedLoop_ && d.keyed) {
                    for (int j = 0; j < d.w; ++j)
                        if (sp[j] != key) dp[j] = sp[j];
                } else {
                    std::memcpy(dp, sp, sizeof(P) * size_t(d.w));
                }
            }
            pixels += double(d.w) * d.h;
        }
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
        return pixels;
    }

    int bytes_;
    bool keyedLoop_, fade_;
    int frame_ = 0;
    std::vector<uint8_t> dst_, src_;
    std::vector<Draw> draws_;
};

void RunFloor(benchmark::State& state, const Mode& mode, bool keyed) {
    FloorFrame f(mode, keyed);
    double pixels = 0;
    double t0 = NowUs();
    for (auto _ : state) pixels = f.Step();
    double us = (NowUs() - t0) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["frame_us"] = us;
    state.counters["budget_pct"] = us / kBudgetUs * 100.0;
    state.counters["pixels"] = pixels;
}

void Floor(benchmark::State& state, Mode mode) { RunFloor(state, mode, false); }
void KeyedFloor(benchmark::State& state, Mode mode) { RunFloor(state, mode, true); }

// ---- the heavy frame ---------------------------------------------------------

void WriteFile(const std::string& p, const std::vector<uint8_t>& b) {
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
        WriteFile(dir + "/bmp/" + name, EncodeBmp8(w, h, t, idx));
    };
    sheet("Palette.bmp", 16, 24, [](int x, int y) { return y >= 8 ? (y - 8) * 16 + x : 0; });
    sheet("Block.bmp", 512, 512, [](int x, int y) { return (x % 32 < 4 && y % 32 < 4) ? 0 : 1 + (x / 32 + y / 32 * 16) % 250; });
    sheet("Character1.bmp", 512, 512, [](int x, int y) { return ((x - 16) % 32) * ((x - 16) % 32) + ((y % 32) - 16) * ((y % 32) - 16) > 200 ? 0 : 20 + x / 32; });
    sheet("Shot.bmp", 256, 256, [](int x, int y) { return (x % 16 + y % 16) % 5 == 0 ? 0 : 60 + x / 16; });
    sheet("Font16.bmp", 256, 256, [](int x, int y) { return (x + y) % 3 == 0 ? 0 : 200 + (x / 16) % 16; });
    sheet("Back_Way.bmp", 128, 128, [](int x, int y) { return 100 + (x / 8 + y / 8) % 20; });
    return dir;
}

struct Row {
    std::string mode;
    double frameUs, floorUs, keyedFloorUs;
};
std::vector<Row> g_rows;  // the last run of each frame, in the order run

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

    // The floors are stepped between the frames, outside the benchmark's own
    // timing, so that the ratios see the same machine.
    constexpr int kChunk = 8;
    FloorFrame floor(mode, false), keyedFloor(mode, true);
    double frameUs = 0, floorUs = 0, keyedUs = 0;
    int frame = 0, sinceFloor = 0, floorSteps = 0;
    for (auto _ : state) {
        double t0 = NowUs();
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
        for (int l = 0; l < 40; ++l) DDDrawText(bb, 0, l * 12, 16, 16, &g_Surface[SURFACE_FONT16], kTextLine);
        DDBltFast(bb, 0, 0, 640, 480, &g_Surface[SURFACE_WORK1], 0, 0, 1);
        DDFadeIn(g_PaletteBackup, 0, 255, 0, 0, 0, 1, g_Palette, 0);
        ++frame;
        benchmark::ClobberMemory();
        frameUs += NowUs() - t0;
        // Every kChunk frames, as many steps of each floor: each runs warm,
        // as frames do one after another, and all see the same machine.
        if (++sinceFloor == kChunk) {
            state.PauseTiming();
            double t1 = NowUs();
            for (int k = 0; k < kChunk; ++k) floor.Step();
            double t2 = NowUs();
            for (int k = 0; k < kChunk; ++k) keyedFloor.Step();
            double t3 = NowUs();
            state.ResumeTiming();
            floorUs += t2 - t1;
            keyedUs += t3 - t2;
            floorSteps += kChunk;
            sinceFloor = 0;
        }
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double us = frameUs / n;
    if (floorSteps == 0) {  // too few frames for a chunk: step the floors now
        double t1 = NowUs();
        floor.Step();
        double t2 = NowUs();
        keyedFloor.Step();
        floorUs = t2 - t1;
        keyedUs = NowUs() - t2;
        floorSteps = 1;
    }
    floorUs /= floorSteps;
    keyedUs /= floorSteps;
    state.counters["frame_us"] = us;
    state.counters["budget_pct"] = us / kBudgetUs * 100.0;
    state.counters["floor_us"] = floorUs;
    state.counters["x_floor"] = floorUs > 0 ? us / floorUs : 0;
    state.counters["x_keyed_floor"] = keyedUs > 0 ? us / keyedUs : 0;
    Row row{mode.name, us, floorUs, keyedUs};
    auto it = std::find_if(g_rows.begin(), g_rows.end(), [&](const Row& r) { return r.mode == row.mode; });
    if (it != g_rows.end()) *it = row;
    else g_rows.push_back(row);
    DDRelease();
    for (auto& sd : g_Surface) sd = SD();
    for (SD* sd : {&g_sdPrimary, &g_sdBackBuffer, &g_sdVirBackBuffer, &g_sdWork, &g_sdDDWork}) *sd = SD();
    g_bDDMadeOnce = 0;
    g_SurfaceFormat = RGBFormat{};
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

} // namespace

// The floors run first, so every frame has its floor from this run.
BENCHMARK_CAPTURE(Floor, Direct3D32, kDirect3D32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Floor, DirectDraw32, kDirectDraw32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Floor, DirectDraw16, kDirectDraw16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Floor, DirectDraw8, kDirectDraw8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Floor, Direct3D16, kDirect3D16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeyedFloor, Direct3D32, kDirect3D32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeyedFloor, DirectDraw32, kDirectDraw32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeyedFloor, DirectDraw16, kDirectDraw16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeyedFloor, DirectDraw8, kDirectDraw8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeyedFloor, Direct3D16, kDirect3D16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeavyFrame, Direct3D32, kDirect3D32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeavyFrame, DirectDraw32, kDirectDraw32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeavyFrame, DirectDraw16, kDirectDraw16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeavyFrame, DirectDraw8, kDirectDraw8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeavyFrame, Direct3D16, kDirect3D16)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_rows.empty()) return 0;
    std::printf("\n%-14s %10s %10s %8s %12s %8s\n", "frame", "time_ms", "floor_ms", "x_floor", "keyed_floor", "budget");
    for (const Row& r : g_rows)
        std::printf("%-14s %10.3f %10.3f %8.2f %12.3f %7.1f%%\n", r.mode.c_str(), r.frameUs / 1000, r.floorUs / 1000,
                    r.floorUs > 0 ? r.frameUs / r.floorUs : 0.0, r.keyedFloorUs / 1000, r.frameUs / kBudgetUs * 100);
    return 0;
}
