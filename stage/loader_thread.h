// The loader: every stage or replay file is read on the worker thread while
// the main thread keeps the window alive, shows the loading caption when
// asked, and gives up after ten seconds. The worker reads into a model of
// its own; the main thread puts it in place once the worker has ended, so a
// worker left behind by the time-out never writes the stage.
#pragma once

#include <string>
#include <vector>

#include "platform/util/workthread.h"
#include "stage/stage_file.h"

struct SD;

constexpr int LOAD_TIMEOUT_SECONDS = 10;

struct LoadThread : WorkThread {
    int m_nResult = 0;
    // The arguments of the load, in the reader's order.
    StageHeader* m_lpHeader = nullptr;
    std::vector<StageCell>* m_lpMap = nullptr;
    std::vector<StageCell>* m_lpPens = nullptr;
    NameTable* m_lpBlockNames = nullptr;
    NameTable* m_lpCharaNames = nullptr;
    NameTable* m_lpItemNames = nullptr;
    ReplayBuffer* m_lpInputs = nullptr;
    std::string m_szPath;
    std::vector<StageCell>* m_lpUndo = nullptr;
    int m_bFlag = 0;
    // What the worker read.
    StageModel m_Model;
    std::string m_szError;
    bool m_bOutOfMemory = false;

    LoadThread();
    // Loads the file; 1 when it was read and put in place. bFlag also sizes
    // the undo map and shows the loading caption.
    int Load(StageHeader* header, std::vector<StageCell>* map, std::vector<StageCell>* pens, NameTable* blockNames,
             NameTable* charaNames, NameTable* itemNames, ReplayBuffer* inputs, const char* path,
             std::vector<StageCell>* undo, int bFlag);
};

extern LoadThread g_LoadThread;
uint32_t LoadThreadProc(void* param);

// Searches and loads a built-in stage into the stage globals (no caption).
int FindAndLoadStage(const char* name);

// Graphics of the loader.
void LoadBackSurface(SD* sd, const StageHeader* header);
// Releases surface 30 and loads the header's background into it (nothing
// without a graphics device).
void ResetBackSurface(const StageHeader* header);
void DrawLoadCaption();
// Presents the back buffer once. The shell sets its own presentation (the
// scene manager's) with SetLoadPresent; without it the back buffer is shown
// by the graphics layer directly.
using LoadPresentFn = void (*)();
void SetLoadPresent(LoadPresentFn fn);
void PresentLoadFrame();
// Called on the worker before it reads (tests slow a load down with it).
using LoadWorkerHook = void (*)();
void SetLoadWorkerHook(LoadWorkerHook fn);
