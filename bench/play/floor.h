// The floor of a drawn frame: the cost of writing one 640 x 480 frame of a
// drawing mode's pixels, once as a plain row copy from a source frame and
// once as a keyed copy (every pixel but the key colour) written the simple
// way. The play benchmarks measure it in their own process, next to their
// frames, so that the ratio of a frame to the floor compares between runs on
// a shared, noisy machine; each prints its time, its share of the 16.7 ms
// budget and that ratio, and a table of all of them at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace benchfloor {

constexpr int kWidth = 640, kHeight = 480;
constexpr double kBudgetMs = 1000.0 / 60.0;

// A source and a target frame of pixels of type P.
template <class P>
class Frames {
public:
    Frames() : src_(kWidth * kHeight), dst_(kWidth * kHeight) {
        // Like a sheet of 32 x 32 pictures: round figures on the key colour 0.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int dx = x % 32 - 16, dy = y % 32 - 16;
                src_[Row(y) + static_cast<size_t>(x)] =
                    dx * dx + dy * dy > 196 ? P(0) : static_cast<P>(0x9E3779B1u * static_cast<uint32_t>(x + y) | 1u);
            }
    }
    void Copy() {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&dst_[Row(y)], &src_[Row(y)], kWidth * sizeof(P));
        Keep();
    }
    void Keyed() {
        for (int y = 0; y < kHeight; ++y) {
            const P* s = &src_[Row(y)];
            P* d = &dst_[Row(y)];
            for (int x = 0; x < kWidth; ++x)
                if (s[x] != 0) d[x] = s[x];
        }
        Keep();
    }

private:
    static size_t Row(int y) { return static_cast<size_t>(y) * kWidth; }
    void Keep() {
        benchmark::DoNotOptimize(dst_.data());
        benchmark::ClobberMemory();
    }
    std::vector<P> src_, dst_;
};

struct Floor {
    double copyMs = 0;  // row copy
    double keyedMs = 0; // keyed copy
};

// The best of ten batches of 20 frames each way (the quietest moment).
template <class P>
Floor MeasureAs() {
    Frames<P> frames;
    auto best = [](auto&& frame) {
        double bestMs = 1e9;
        for (int batch = 0; batch < 10; ++batch) {
            constexpr int kFrames = 20;
            const auto t0 = std::chrono::steady_clock::now();
            for (int f = 0; f < kFrames; ++f) frame();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            bestMs = std::min(bestMs, ms / kFrames);
        }
        return bestMs;
    };
    Floor out;
    out.copyMs = best([&] { frames.Copy(); });
    out.keyedMs = best([&] { frames.Keyed(); });
    return out;
}

// The floor of a mode of the given colour depth (8, 16 or 32 bits).
inline Floor Measure(int bpp) {
    if (bpp == 8) return MeasureAs<uint8_t>();
    if (bpp == 16) return MeasureAs<uint16_t>();
    return MeasureAs<uint32_t>();
}

// The floor as a benchmark of its own: one frame per iteration.
template <class P>
void FloorFrameAs(benchmark::State& state, bool keyed) {
    Frames<P> frames;
    for (auto _ : state) {
        if (keyed)
            frames.Keyed();
        else
            frames.Copy();
    }
}

inline void FloorFrame(benchmark::State& state, int bpp, bool keyed) {
    if (bpp == 8)
        FloorFrameAs<uint8_t>(state, keyed);
    else if (bpp == 16)
        FloorFrameAs<uint16_t>(state, keyed);
    else
        FloorFrameAs<uint32_t>(state, keyed);
}

struct Row {
    std::string name;
    double ms = 0; // per drawn frame
    Floor floor;
};

inline std::vector<Row>& Rows() {
    static std::vector<Row> rows;
    return rows;
}

// Sets the counters of a frame benchmark from its time per frame, measures
// the floor of its mode right after it and keeps the row for the table.
inline void Report(benchmark::State& state, const std::string& name, int bpp, double msPerFrame) {
    const Floor f = Measure(bpp);
    state.counters["share_of_16.7ms_pct"] = 100.0 * msPerFrame / kBudgetMs;
    state.counters["floor_us"] = 1000.0 * f.copyMs;
    state.counters["x_floor"] = f.copyMs > 0 ? msPerFrame / f.copyMs : 0;
    state.counters["x_keyed_floor"] = f.keyedMs > 0 ? msPerFrame / f.keyedMs : 0;
    Rows().push_back(Row{name, msPerFrame, f});
}

// The table of every frame benchmark that ran, after them.
inline void PrintTable() {
    if (Rows().empty()) return;
    std::printf("\n%-50s %9s %8s %9s %9s %8s %8s\n", "frame", "ms/frame", "budget", "floor ms", "keyed ms",
                "x floor", "x keyed");
    for (const Row& r : Rows())
        std::printf("%-50s %9.3f %7.1f%% %9.4f %9.4f %8.1f %8.1f\n", r.name.c_str(), r.ms, 100.0 * r.ms / kBudgetMs,
                    r.floor.copyMs, r.floor.keyedMs, r.floor.copyMs > 0 ? r.ms / r.floor.copyMs : 0,
                    r.floor.keyedMs > 0 ? r.ms / r.floor.keyedMs : 0);
    std::printf("floor: one 640 x 480 frame of the mode's pixels by row copy; keyed: by a plain keyed copy\n");
    std::fflush(stdout);
}

} // namespace benchfloor

// main() of a frame benchmark: the benchmarks, then the table.
#define BENCHFLOOR_MAIN()                                                 \
    int main(int argc, char** argv) {                                     \
        benchmark::Initialize(&argc, argv);                               \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        benchmark::RunSpecifiedBenchmarks();                              \
        benchfloor::PrintTable();                                         \
        benchmark::Shutdown();                                            \
        return 0;                                                         \
    }
