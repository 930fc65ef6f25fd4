// A played frame, logic and drawing, on a 512-column stage: the real program
// on the headless host, the player walking right over two block layers with
// a row of items, on Direct3D 32 and DirectDraw 8. Reports the time per
// frame, its share of the 16.7 ms budget and its ratio to the floor of the
// mode (floor.h), measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_globals.h"
#include "app/game.h"
#include "app/shell_services.h"
#include "bench/play/floor.h"
#include "host/core/headless.h"
#include "play/enemy.h"
#include "play/play_scene.h"
#include "stage/model.h"
#include "stage/stage_file.h"
#include "tests/driver/driver.h"

namespace fs = std::filesystem;

namespace {

struct Mode {
    int d3d, bpp;
};

// A copy of the game folder with the given drawing mode and the stage.
fs::path MakeFolder(Mode mode) {
    fs::path dir = fs::temp_directory_path() / ("playbench_" + std::to_string(getpid()) + "_" + std::to_string(mode.d3d));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(GAME_DIR_PATH)) {
        const auto name = e.path().filename().string();
        if (name == "game" || name == "Report.txt") continue;
        fs::copy(e.path(), dir / name, fs::copy_options::recursive);
    }
    // Its own lock folder, so a game running beside the benchmark is no second instance.
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    std::ofstream(dir / "System.ini") << "Direct3D=" << mode.d3d << "\nWindow=0\nBpp=" << mode.bpp
                                      << "\nVSync=0\nReserved=0\nFPS=0\nFirst=0\n";
    return dir;
}

// 512 x 15: a floor, a back-layer wall pattern, front-layer pillars and a
// row of collectables the player walks through.
void WriteStage(const char* path) {
    StageHeader header{};
    std::vector<StageCell> map, undo, pens;
    NameTable b{}, c{}, i{};
    MakeDefaultPalette(&pens, &b, &c, &i);
    g_PartsTable = pens;
    NewStage(&header, &map, &undo);
    SetStageWidthWith(&header, &map, 512, &undo, pens);
    const int w = header.m_nWidth, h = header.m_nHeight;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            StageCell& cell = map[static_cast<size_t>(y) * w + x];
            if (y == h - 1) {
                cell.m_Block = pens[1].m_Block;
            } else if (y < h - 4 && (x + y) % 3 == 0) {
                cell.m_Block.m_nBlockNo = 3;  // scenery behind the player
                cell.m_Block.m_nHitType = 0;
                cell.m_Block.m_nPassTeam = -1;
            } else if (y == h - 6 && x % 4 == 0) {
                cell.m_Block.m_nBlockNo = 14; // passable, in front
                cell.m_Block.m_nHitType = 0;
                cell.m_Block.m_nPassTeam = -1;
                cell.m_Block.m_nLayer = 1;
            }
            if (y == h - 3 && x > 4 && x < w - 2) {
                cell.m_Item.m_nItemNo = static_cast<int8_t>(1 + x % 6);
                cell.m_Item.m_nScore = 1;
                cell.m_Item.m_nStageClear = -1;
                cell.m_Item.m_nPlayerScale = cell.m_Item.m_nPlayerFlight = cell.m_Item.m_nPlayerSpeed = -127;
                cell.m_Item.m_nScrollX = cell.m_Item.m_nScrollY = -127;
                cell.m_Item.m_nPlayerDamage = cell.m_Item.m_nPlayerImpact = -127;
                cell.m_Item.m_nPlayerInertia = cell.m_Item.m_nPlayerMaxSpeed = -127;
                cell.m_Item.m_nWarpX = cell.m_Item.m_nWarpY = -1;
                cell.m_Item.m_nPickUp = 1; // stays: every frame has items to draw
            }
        }
    }
    SaveStageFile(&header, &map, &pens, &b, &c, &i, nullptr, path);
}

// 512 x 30 with 1,000 characters of mixed movement types, all running
// (group "all"): walkers, to-and-fro walkers, straight and circling fliers,
// homing fliers; the player is invulnerable, so body contact goes on.
void WriteCrowdStage(const char* path) {
    StageHeader header{};
    std::vector<StageCell> map, undo, pens;
    NameTable b{}, c{}, i{};
    MakeDefaultPalette(&pens, &b, &c, &i);
    g_PartsTable = pens;
    NewStage(&header, &map, &undo);
    SetStageWidthWith(&header, &map, 512, &undo, pens);
    SetStageHeight(&header, &map, 30, &undo);
    const int w = header.m_nWidth, h = header.m_nHeight;
    auto at = [&](int x, int y) -> StageCell& { return map[static_cast<size_t>(y) * w + x]; };
    for (int x = 0; x < w; ++x) {
        at(x, h - 1).m_Block = pens[1].m_Block;
        if (x % 16 < 10) at(x, h - 9).m_Block = pens[1].m_Block; // a second floor with gaps
    }
    int sx = 0, sy = 0;
    FindStartPos(&header, &map, &sx, &sy);
    at(sx, sy).m_Chara.m_nLife = 255;
    static const int8_t kMoves[5][2] = {{1, 0}, {3, 0}, {2, 2}, {8, 1}, {10, 1}}; // movement type, flight
    int placed = 0;
    for (int y = 1; y < h - 1 && placed < 1000; ++y) {
        for (int x = 6; x < w - 1 && placed < 1000; x += 3) {
            if (y == h - 9) continue;
            StageCell& cell = at(x, y);
            if (cell.m_Block.m_nBlockNo || cell.m_Chara.m_nKind) continue;
            const int k = placed % 5;
            cell.m_Chara = pens[2 + placed % 40].m_Chara;
            cell.m_Chara.m_nGroup = 126;
            cell.m_Chara.m_nTerritory = 0;
            cell.m_Chara.m_nMoveType = kMoves[k][0];
            cell.m_Chara.m_nFlight = kMoves[k][1];
            cell.m_Chara.m_nSpeed = static_cast<int8_t>(1 + placed % 2);
            cell.m_Chara.m_nMoveRange = 3;
            cell.m_Chara.m_nTeam = 1;
            cell.m_Chara.m_nLife = 3;
            cell.m_Chara.m_nDamage = 0;
            cell.m_Chara.m_nCloneCount = 0;
            ++placed;
        }
    }
    SaveStageFile(&header, &map, &pens, &b, &c, &i, nullptr, path);
}

// 512 x 30 with 300 characters that stand in the air and shoot rings of four
// shots every second (2.8 s of flight each), about 2,000 shots in flight;
// the player is invulnerable and the shots harmless, so all keep going.
void WriteShootingStage(const char* path) {
    StageHeader header{};
    std::vector<StageCell> map, undo, pens;
    NameTable b{}, c{}, i{};
    MakeDefaultPalette(&pens, &b, &c, &i);
    g_PartsTable = pens;
    NewStage(&header, &map, &undo);
    SetStageWidthWith(&header, &map, 512, &undo, pens);
    SetStageHeight(&header, &map, 30, &undo);
    const int w = header.m_nWidth, h = header.m_nHeight;
    auto at = [&](int x, int y) -> StageCell& { return map[static_cast<size_t>(y) * w + x]; };
    for (int x = 0; x < w; ++x) at(x, h - 1).m_Block = pens[1].m_Block;
    int sx = 0, sy = 0;
    FindStartPos(&header, &map, &sx, &sy);
    at(sx, sy).m_Chara.m_nLife = 255;
    int placed = 0;
    for (int y = 2; y < h - 3 && placed < 300; y += 3) {
        for (int x = 4; x < w - 1 && placed < 300; x += 6) {
            StageCell& cell = at(x, y);
            if (cell.m_Block.m_nBlockNo || cell.m_Chara.m_nKind) continue;
            cell.m_Chara = pens[2 + placed % 40].m_Chara;
            cell.m_Chara.m_nGroup = 126;
            cell.m_Chara.m_nTerritory = 0;
            cell.m_Chara.m_nMoveType = 0;
            cell.m_Chara.m_nFlight = 1;
            cell.m_Chara.m_nTeam = 1;
            cell.m_Chara.m_nLife = 255;
            cell.m_Chara.m_nDamage = 0;
            cell.m_Chara.m_nCloneCount = 0;
            ActionPage& pg = cell.m_Chara.m_Pages[0];
            pg = ActionPage{};
            pg.m_nKind = 1;            // shot
            pg.m_nTiming = static_cast<int8_t>(placed % 10);
            pg.m_nInterval = 10;       // every 60 frames
            pg.m_nUseTime = 1;
            pg.m_nGraphic = static_cast<int8_t>(placed % 27);
            pg.m_nScale = 1;
            pg.m_nPierceBlock = 1;
            pg.m_nSpeed = 2;
            pg.m_nCount = 4;
            pg.m_nFormation = 4;       // a ring bursting out
            pg.m_nTeam = -1;
            pg.m_nDistance = 22;       // 336 px of flight
            ++placed;
        }
    }
    SaveStageFile(&header, &map, &pens, &b, &c, &i, nullptr, path);
}

enum class Load { Walk, Crowd, Shooting };

void PlayedFrame(benchmark::State& state, Mode mode, Load load) {
    const fs::path old = fs::current_path();
    const fs::path dir = MakeFolder(mode);
    fs::current_path(dir);
    fs::create_directories("user_data/stg7");
    if (load == Load::Crowd)
        WriteCrowdStage("user_data\\stg7\\bench.stg7k421");
    else if (load == Load::Shooting)
        WriteShootingStage("user_data\\stg7\\bench.stg7k421");
    else
        WriteStage("user_data\\stg7\\bench.stg7k421");
    {
        host::headless::Script script;
        script.Hold(VK_RIGHT, 1, host::headless::kForever);
        testdriver::HeadlessSession session(std::move(script));
        int exitCode = 0;
        if (!StartUp(1, &exitCode)) {
            state.SkipWithError("start-up failed");
            fs::current_path(old);
            return;
        }
        // Let the program's first second pass (the rate rule), then hand
        // the stage over to the play scene as the construction menu does.
        bool running = true;
        while (running && session.Frame() < 90) running = MessageLoopStep(&exitCode);
        if (!LoadStageForPlay("user_data\\stg7\\bench.stg7k421")) {
            state.SkipWithError("stage load failed");
        } else {
            g_nGameMode = GAMEMODE_CONSTRUCTION;
            g_nWorld = -2;
            g_nStage = 1;
            g_nStartLives = 3;
            g_nPrevScene = SCENE_SELECT;
            g_nNextScene = g_nScene = SCENE_PLAY;
            // Into the play state.
            for (int i = 0; running && i < 2000 && !(g_lpPlayScene && g_lpPlayScene->m_nState == PLAYSTATE_PLAY); ++i)
                running = MessageLoopStep(&exitCode);
            if (!g_lpPlayScene || g_lpPlayScene->m_nState != PLAYSTATE_PLAY) state.SkipWithError("play did not start");
        }
        const auto t0 = std::chrono::steady_clock::now();
        for (auto _ : state) {
            const uint64_t f = session.Frame();
            while (running && session.Frame() == f) running = MessageLoopStep(&exitCode);
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.counters["shots_in_flight"] = g_lpPlayScene ? static_cast<double>(g_lpPlayScene->m_ShotList.size()) : 0;
        state.counters["characters_left"] = g_lpCharacterList ? static_cast<double>(g_lpCharacterList->size()) : 0;
        if (state.iterations() > 0) {
            static const char* const kLoads[] = {"walk", "1000 characters", "300 shooters"};
            const std::string name = std::string(mode.d3d ? "Direct3D " : "DirectDraw ") + std::to_string(mode.bpp) +
                                     ", " + kLoads[static_cast<int>(load)];
            benchfloor::Report(state, name, mode.bpp, ms / static_cast<double>(state.iterations()));
        }
        host::PostMessage(WM_CLOSE);
        for (int i = 0; running && i < 10000; ++i) running = MessageLoopStep(&exitCode);
    }
    fs::current_path(old);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace

using benchfloor::FloorFrame;
BENCHMARK_CAPTURE(FloorFrame, copy_32bpp, 32, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FloorFrame, keyed_32bpp, 32, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FloorFrame, copy_8bpp, 8, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FloorFrame, keyed_8bpp, 8, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayedFrame, d3d32, Mode{1, 32}, Load::Walk)->Unit(benchmark::kMillisecond)->Iterations(1500);
BENCHMARK_CAPTURE(PlayedFrame, ddraw8, Mode{0, 8}, Load::Walk)->Unit(benchmark::kMillisecond)->Iterations(1500);
BENCHMARK_CAPTURE(PlayedFrame, d3d32_1000_characters, Mode{1, 32}, Load::Crowd)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK_CAPTURE(PlayedFrame, ddraw8_1000_characters, Mode{0, 8}, Load::Crowd)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK_CAPTURE(PlayedFrame, d3d32_300_shooters, Mode{1, 32}, Load::Shooting)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK_CAPTURE(PlayedFrame, ddraw8_300_shooters, Mode{0, 8}, Load::Shooting)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHFLOOR_MAIN()
