/*
 * Reads a stage file on a worker thread while the calling thread keeps handling messages, then
 * commits the result on the calling thread. The two sides share the fields of g_LoadThread: the
 * worker fills a separate model, and the caller's data is written only after the worker has ended
 * with success.
 */
#include "stage/loader_thread.h"

#include <thread>

#include "host/core/host.h"
#include "stage/model.h"
#include "stage/stage_sys.h"

LoadThread g_LoadThread;

namespace {
LoadWorkerHook g_pfnWorkerHook = nullptr;
} // namespace

// The hook runs on the worker thread, before the read.
void SetLoadWorkerHook(LoadWorkerHook fn) { g_pfnWorkerHook = fn; }

// The editor's fresh start re-creates the background through the graphics.
LoadThread::LoadThread() { SetBackSurfaceReset(ResetBackSurface); }

uint32_t LoadThreadProc(void*) {
    LoadThread& t = g_LoadThread;
    if (g_pfnWorkerHook) g_pfnWorkerHook();
    // Only the staging fields are written here. The inputs pointer is just tested, to tell the
    // reader whether replay inputs are wanted.
    t.m_nResult = ReadStageModel(t.m_szPath.c_str(), t.m_lpInputs != nullptr, t.m_Model, t.m_szError, t.m_bOutOfMemory);
    return 0;
}

int LoadThread::Load(StageHeader* header, std::vector<StageCell>* map, std::vector<StageCell>* pens,
                     NameTable* blockNames, NameTable* charaNames, NameTable* itemNames, ReplayBuffer* inputs,
                     const char* path, std::vector<StageCell>* undo, int bFlag) {
    // One load at a time. A worker left by a time-out that has ended since
    // is collected; one still running refuses the load.
    if (hThread) {
        if (!hThread->Finished()) {
            stage::ErrorBox(STAGE_JP("ファイルを読み込み中です。"));
            return 0;
        }
        hThread.reset();
    }
    // The worker reads these fields, so they are set only after the check above has shown that
    // none is running, and before Start.
    m_lpHeader = header;
    m_lpMap = map;
    m_lpPens = pens;
    m_lpBlockNames = blockNames;
    m_lpCharaNames = charaNames;
    m_lpItemNames = itemNames;
    m_lpInputs = inputs;
    m_szPath = path ? path : "";
    m_lpUndo = undo;
    m_bFlag = bFlag;
    m_nResult = 0;
    m_Model = StageModel{};
    m_szError.clear();
    m_bOutOfMemory = false;

    if (!Start(LoadThreadProc)) return 0;
    if (bFlag) DrawLoadCaption();
    PresentLoadFrame();

    const uint32_t start = host::timeGetTime();
    bool quit = false;
    // hThread is tested on each round because a dispatched message can stop the worker and clear
    // it.
    while (hThread && !hThread->Finished()) {
        host::Message m; // the peek also turns window events into messages
        if (host::PeekMessage(m, true)) {
            if (m.msg == WM_QUIT) {
                quit = true;
                break;
            }
            host::DispatchMessage(m);
        }
        host::PumpMainThreadQueue();
        // Whole seconds are compared, so 1999 ms still counts as 1. The unsigned difference stays
        // right when the timer wraps round.
        if ((host::timeGetTime() - start) / 1000 >= LOAD_TIMEOUT_SECONDS) {
            stage::ErrorBox(MemoryLoadErrorText());
            stage::PostClose();
            // hThread is kept, since the worker may still be writing to the model; the next Load
            // collects it or refuses.
            return 0;
        }
        std::this_thread::yield();
    }
    if (quit) {
        // The main loop still has to see the quit.
        host::PostMessage(WM_QUIT);
        // A worker that has already ended still gets its result committed, even though the program
        // is quitting.
        if (!hThread || !hThread->Finished()) return 0;
    }
    if (!hThread) return 0; // the close handling stopped the worker
    hThread.reset();
    if (!m_nResult) {
        if (m_bOutOfMemory) {
            stage::ErrorBox(MemoryLoadErrorText());
            stage::PostClose();
        } else if (!m_szError.empty()) {
            stage::ErrorBox(m_szError);
        }
        return 0;
    }
    // A failed read has returned above, so it leaves the caller's stage as it was.
    int ok = CommitStageModel(m_Model, m_lpHeader, m_lpMap, m_lpPens, m_lpBlockNames, m_lpCharaNames, m_lpItemNames,
                              m_lpInputs, m_lpUndo, m_bFlag);
    m_Model = StageModel{};
    return ok;
}

namespace {

// Loads into the global stage data, with no replay inputs and, as the flag is 0, no loading
// caption.
int LoadFoundStage(const char* path) {
    return g_LoadThread.Load(&g_StageHeader, &g_StageCells, &g_PartsTable, &g_szBlockNames, &g_szCharaNames,
                             &g_szItemNames, nullptr, path, &g_StageCellsUndo, 0);
}

} // namespace

int FindAndLoadStage(const char* name) { return FindAndLoadStageWith(name, LoadFoundStage); }
