// Steady play frames allocate nothing: the operator new of this test program
// counts what the main thread asks for while counting is on, and the play
// scene's frames (logic and drawing) of a busy stage run with it on once the
// stage has warmed up.
#include <gtest/gtest.h>

#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "play/play_scene.h"
#include "stage/stage_file.h"
#include "stage/stage_source.h"
#include "tests/play/play_fixture.h"

namespace {

thread_local bool t_counting = false;
thread_local bool t_inHook = false;
std::atomic<long> g_allocs{0};

// The call stacks of the first allocations counted, for the failure message.
constexpr int kStacks = 4, kDepth = 24;
void* g_stack[kStacks][kDepth];
int g_stackDepth[kStacks];

void Counted() {
    if (!t_counting || t_inHook) return;
    const long k = g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (k < kStacks) {
        t_inHook = true;
        g_stackDepth[k] = backtrace(g_stack[k], kDepth);
        t_inHook = false;
    }
}

void PrintStacks(long count) {
    for (long k = 0; k < count && k < kStacks; ++k) {
        std::fprintf(stderr, "allocation %ld:\n", k + 1);
        backtrace_symbols_fd(g_stack[k], g_stackDepth[k], 2);
    }
}

void* Allocate(std::size_t n) {
    Counted();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
    Counted();
    const std::size_t al = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Counted();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    Counted();
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

PlayScene& Scene() { return *g_SceneManager.m_lpPlay; }

// Counts the main thread's allocations while it lives.
class Counting {
public:
    Counting() { t_counting = true; }
    ~Counting() { t_counting = false; }
};

// 256 x 30 cells: a floor, a second floor with gaps, low walls, a row of
// items that stay, and the player start at column 4 above the floor.
std::string BusySource() {
    std::vector<std::string> rows(30, std::string(256, '.'));
    rows[28] = rows[29] = std::string(256, '=');
    for (int x = 0; x < 256; ++x) {
        if (x % 16 < 10) rows[20][static_cast<size_t>(x)] = '=';
        if (x % 32 == 31) rows[27][static_cast<size_t>(x)] = '=';
        if (x > 6 && x % 3 == 0) rows[25][static_cast<size_t>(x)] = 'i';
    }
    rows[26][4] = 'P';
    for (int y = 1; y < 27; ++y)
        for (int x = 8; x < 250; x += 2) {
            if (y == 20 || y == 25) continue;
            char& c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            if (c == '.') c = 'e';
        }
    std::string s =
        "[stage]\nwidth = 256\nheight = 30\ntime = none\n"
        "[pen P]\nchara = 1\nchara facing = right\nchara HP = 255\n"
        "[pen =]\nblock = 1\n"
        "[pen i]\nitem = 1\n"
        "[pen e]\nchara = 2\n"
        "[map]\n";
    for (const auto& r : rows) s += r + "\n";
    return s + "[end]\n";
}

struct Crowd {
    int total = 0, solids = 0, shooters = 0;
};

// Compiles the busy stage and gives its characters mixed movement in three
// teams: walkers, to-and-fro walkers, fliers going up and down, circling and
// to and fro, moving solids, and shooters of rings of short-lived shots;
// nothing does damage.
Crowd WriteBusyStage(const GameFolder& dir, const std::string& name, int count) {
    StageModel model;
    std::string err;
    EXPECT_TRUE(CompileStageSource(BusySource(), name + ".stage", model, err)) << err;
    static const int8_t kMoves[5][2] = {{1, 0}, {3, 0}, {6, 1}, {8, 1}, {4, 1}}; // movement type, flight
    Crowd crowd;
    for (size_t i = 0; i < model.cells.size(); ++i) {
        StageCell& cell = model.cells[i];
        CharaDef& c = cell.m_Chara;
        if (c.m_nKind != 2) continue;
        if (crowd.total >= count) {
            c = CharaDef{};
            continue;
        }
        const int k = crowd.total++;
        c = model.pens.at(static_cast<size_t>(2 + k % 40)).m_Chara;
        c.m_nGroup = 126;
        c.m_nTerritory = 0;
        c.m_nMoveType = kMoves[k % 5][0];
        c.m_nFlight = kMoves[k % 5][1];
        c.m_nSpeed = static_cast<int8_t>(1 + k % 2);
        c.m_nMoveRange = 3;
        c.m_nTeam = static_cast<int8_t>(1 + k % 3);
        c.m_nLife = static_cast<uint8_t>(k % 7 == 0 ? 255 : 3);
        c.m_nDamage = 0;
        c.m_nImpact = 0;
        c.m_nCloneCount = 0;
        c.m_bSolid = 0;
        for (ActionPage& pg : c.m_Pages) pg = ActionPage{};
        if (k % 23 == 0) {
            c.m_bSolid = 1;
            c.m_nMoveType = 3;
            c.m_nFlight = 1;
            ++crowd.solids;
        } else if (k % 9 == 0) {
            ActionPage& pg = c.m_Pages[0];
            pg.m_nKind = 1;
            pg.m_nTiming = static_cast<int8_t>(k % 10);
            pg.m_nInterval = 10;
            pg.m_nUseTime = 1;
            pg.m_nGraphic = static_cast<int8_t>(k % 27);
            pg.m_nScale = 1;
            pg.m_nSpeed = 2;
            pg.m_nCount = 4;
            pg.m_nFormation = 4;
            pg.m_nTeam = -1;
            pg.m_nDistance = 10;
            ++crowd.shooters;
        }
    }
    std::filesystem::create_directories(dir.Path() / "user_data" / "stg7");
    const std::string rel = "user_data\\stg7\\" + name + ".stg7k421";
    EXPECT_TRUE(WriteStageModelFile(model, rel.c_str(), err)) << err;
    return crowd;
}

class FrameAlloc : public ::testing::TestWithParam<int> {};

// Holds one of the arrow keys and the jump key as the player's pattern
// gives them for frame i: to and fro through the crowd, jumping now and then.
void SetKeys(ShellRun& run, int i) {
    const int t = i % 200;
    run.Host().SetKey(VK_RIGHT, t < 100);
    run.Host().SetKey(VK_LEFT, t >= 100);
    run.Host().SetKey('Z', t % 100 >= 40 && t % 100 < 60);
}

// Warmed up in the real program loop; then 600 frames of the play scene,
// logic and drawing, are run with counting on (the program's presentation
// and sound mixing stay out of the count). Keys are held through the host's
// key state, so that no key messages are queued.
TEST_P(FrameAlloc, SteadyFramesAllocateNothing) {
    GameFolder dir;
    dir.SetIni(GetParam(), 0, GetParam() ? 32 : 8, 2);
    const Crowd crowd = WriteBusyStage(dir, "busy", 1000);
    ASSERT_GT(crowd.solids, 0);
    ASSERT_GT(crowd.shooters, 0);
    ShellRun run;
    ASSERT_TRUE(playtest::StartPlay(run, dir, "user_data\\stg7\\busy.stg7k421"));
    ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
    ASSERT_EQ(g_lpCharacterList->size(), 1000u);
    constexpr int kWarmUp = 600;
    for (int i = 0; i < kWarmUp; ++i) {
        SetKeys(run, i);
        ASSERT_TRUE(run.RunFrames(1));
    }
    ASSERT_EQ(Scene().m_nState, PLAYSTATE_PLAY);
    void* probe[4];
    backtrace(probe, 4); // loads what backtrace needs before counting

    g_allocs = 0;
    const int firstShot = Scene().m_nShotSerial;
    size_t fewestShots = SIZE_MAX, mostContacts = 0;
    for (int i = 0; i < 600; ++i) {
        SetKeys(run, kWarmUp + i);
        GetInput(&g_Input, 0, 3);
        {
            Counting counting;
            Scene().Frame();
        }
        ASSERT_EQ(Scene().m_nState, PLAYSTATE_PLAY) << "frame " << i;
        fewestShots = std::min(fewestShots, Scene().m_ShotList.size());
        size_t contacts = 0;
        for (const Enemy& e : *g_lpCharacterList)
            if (e.m_lpContacts) contacts += e.m_lpContacts->size();
        mostContacts = std::max(mostContacts, contacts);
    }
    const long count = g_allocs.load();
    // Shots were made and ended all along, and bodies touched.
    EXPECT_GT(Scene().m_nShotSerial - firstShot, 1000);
    EXPECT_GT(fewestShots, 100u);
    EXPECT_GT(mostContacts, 10u);
    if (count) PrintStacks(count);
    EXPECT_EQ(count, 0) << "allocations in 600 steady frames (the first stacks are printed above)";
    ASSERT_TRUE(run.RunFrames(1));
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameAlloc, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param ? "Direct3D32" : "DirectDraw8"; });

} // namespace
