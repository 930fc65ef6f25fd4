/*
 * Gives the scenes and start-up short calls over the sound, loader and display code. The stage
 * loads share one set of stage globals, so a new load works on the same data as the last.
 */
#include "app/shell_services.h"

#include "host/text/cp932.h"
#include "stage/loader_thread.h"

namespace {
SoundObserver g_soundObserver = nullptr;
} // namespace

std::string Cp932(const char* utf8) { return host::text::Utf8ToCp932(utf8); }

void PlaySe(int n) {
    // Numbers outside the group are ignored, and the observer does not hear of them either.
    if (n < 0 || n >= SOUND_GROUP_COUNT) return;
    DSPlay(&g_SoundGroup[n], 0);
    if (g_soundObserver) g_soundObserver(n);
}

void SetSoundObserver(SoundObserver fn) { g_soundObserver = fn; }

namespace {

// A null inputs pointer asks for the stage alone.
int LoadIntoStageGlobals(const char* path, ReplayBuffer* inputs) {
    return g_LoadThread.Load(&g_StageHeader, &g_StageCells, &g_PartsTable, &g_szBlockNames, &g_szCharaNames,
                             &g_szItemNames, inputs, path, &g_StageCellsUndo, 0);
}

} // namespace

int LoadStageForPlay(const char* path) { return LoadIntoStageGlobals(path, nullptr); }

int LoadReplayForPlay(const char* path) { return LoadIntoStageGlobals(path, &g_ReplayNow); }

int FindStageForPlay(const char* name) { return FindAndLoadStage(name); }

// Without a DirectDraw object the answer is 60, the rate start-up compares against when it chooses
// between flipping and timer pacing.
int MonitorFrequency() { return g_lpDD ? static_cast<int>(g_lpDD->MonitorFrequency()) : 60; }

void StopLoaderThread() { g_LoadThread.Exit(); }

namespace {
DDInitFn g_pfnDDInit = nullptr;
} // namespace

void SetDDInitForTests(DDInitFn fn) { g_pfnDDInit = fn; }

DDInitFn GraphicsInit() { return g_pfnDDInit ? g_pfnDDInit : &DDInit; }
