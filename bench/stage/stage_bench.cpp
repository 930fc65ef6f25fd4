// File loading: parsing and writing a large, busy stage (512 x 64 cells, a
// character on every fourth cell and an item with a message on every eighth).
#include <benchmark/benchmark.h>

#include <cstring>

#include "stage/model.h"
#include "stage/stage_file.h"

namespace {

// Builds the input of both benchmarks in memory: default pens, a resized stage, then characters
// and items copied from the pens by cell index, so each call lays out the same pattern.
std::vector<uint8_t> BusyStageFile() {
    std::vector<StageCell> pens, undo, map;
    NameTable bn{}, cn{}, in{};
    MakeDefaultPalette(&pens, &bn, &cn, &in);
    g_PartsTable = pens;
    StageHeader h{};
    NewStage(&h, &map, &undo);
    SetStageHeight(&h, &map, 64, nullptr);
    SetStageWidth(&h, &map, 512, nullptr);
    for (size_t i = 0; i < map.size(); ++i) {
        if (i % 4 == 0) {
            // Multiples of 4 modulo 60 run from 0 to 56, so this reads pens 2 to 58; cell 64 takes
            // pen 6.
            map[i].m_Chara = pens[2 + i % 60].m_Chara;
            map[i].m_Chara.m_Pages[0].m_nKind = 1;
            map[i].m_Chara.m_Pages[1].m_nKind = 2;
        }
        // Multiples of 8 are also multiples of 4, so each cell with an item has a character too.
        if (i % 8 == 0) {
            map[i].m_Item = pens[2 + i % 60].m_Item;
            // 40 is the 39 characters of the text plus its terminating zero.
            SetItemText(map[i].m_Item, "a message of some length for the bubble", 40);
        }
    }
    stage::ByteWriter w;
    BuildStageFile(w, h, map, pens, bn, cn, in, nullptr);
    return w.Data();
}

void BM_ParseStageFile(benchmark::State& state) {
    const std::vector<uint8_t> bytes = BusyStageFile();
    for (auto _ : state) {
        // A fresh model each pass keeps earlier results out; its construction and destruction are
        // timed too.
        StageModel m;
        std::string err;
        benchmark::DoNotOptimize(ParseStageFile(bytes, false, m, err));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseStageFile)->Unit(benchmark::kMillisecond);

void BM_BuildStageFile(benchmark::State& state) {
    const std::vector<uint8_t> bytes = BusyStageFile();
    StageModel m;
    std::string err;
    ParseStageFile(bytes, false, m, err);
    for (auto _ : state) {
        stage::ByteWriter w;
        BuildStageFile(w, m.header, m.cells, m.pens, m.blockNames, m.charaNames, m.itemNames, nullptr);
        benchmark::DoNotOptimize(w.Data().data());
    }
    // Throughput counts the input file's size for each pass, not the size of what was written.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BuildStageFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
