// Every built-in stage's shipped replay played headless in the real program
// loop (logic and drawing; the headless host keeps the frame, nothing is
// shown), on Direct3D 32 and DirectDraw 8: frames of play per second over
// the whole set, the time per frame, its share of the 16.7 ms budget and its
// ratio to the floor of the mode (floor.h). The way through the title into
// each replay is not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/play/floor.h"
#include "tests/play/replay_runner.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> ShippedReplays() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(fs::path(GAME_DIR_PATH) / "user_data" / "rpl7"))
        if (e.path().extension() == ".rpl7k421") out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

void ReplayAll(benchmark::State& state, int d3d, int bpp) {
    const std::vector<fs::path> replays = ShippedReplays();
    if (replays.empty()) {
        state.SkipWithError("no shipped replays");
        return;
    }
    replayrun::GameCopy dir(GAME_DIR_PATH, replayrun::Ini(d3d, bpp, 0));
    double frames = 0, seconds = 0;
    int failed = 0;
    for (auto _ : state) {
        for (const fs::path& name : replays) {
            state.PauseTiming();
            replayrun::Program run;
            std::string err;
            if (!run.OpenReplay(dir.Path() / "user_data" / "rpl7" / name, err)) {
                state.SkipWithError(err.c_str());
                return;
            }
            const int first = g_lpPlayScene->m_nFrame;
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            const replayrun::Outcome o = run.RunToEnd(30000, [](int) {});
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            state.PauseTiming();
            frames += o.frame - first;
            if (o.end != replayrun::End::Clear) ++failed;
            state.ResumeTiming();
        }
    }
    state.counters["stages"] = static_cast<double>(replays.size());
    state.counters["not_cleared"] = failed;
    state.counters["play_frames"] = frames / static_cast<double>(state.iterations());
    state.counters["fps"] = seconds > 0 ? frames / seconds : 0;
    if (frames > 0)
        benchfloor::Report(state, std::string("replays, ") + (d3d ? "Direct3D " : "DirectDraw ") + std::to_string(bpp), bpp,
                           1000.0 * seconds / frames);
}

} // namespace

using benchfloor::FloorFrame;
BENCHMARK_CAPTURE(FloorFrame, copy_32bpp, 32, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FloorFrame, keyed_32bpp, 32, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FloorFrame, copy_8bpp, 8, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FloorFrame, keyed_8bpp, 8, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReplayAll, d3d32, 1, 32)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ReplayAll, ddraw8, 0, 8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHFLOOR_MAIN()
