/*
 * Turns the scene number in g_nScene into a live object and drives it for one frame. A scene asks
 * for its successor by changing g_nScene while it runs; the next pass through Create then deletes
 * the old object and builds the new one, so at most one of the four pointers is set after Create.
 */
#include "app/scene_manager.h"

#include <new>

#include "app/app_globals.h"
#include "app/shell_services.h"
#include "edit/edit_scene.h"
#include "play/play_scene.h"
#include "app/select_scene.h"
#include "app/system_ini.h"
#include "app/title_scene.h"

SceneManager g_SceneManager;

SceneManager::~SceneManager() { Release(); }

void SceneManager::Release() {
    delete m_lpTitle;
    m_lpTitle = nullptr;
    delete m_lpSelect;
    m_lpSelect = nullptr;
    delete m_lpPlay;
    m_lpPlay = nullptr;
    g_lpPlayScene = nullptr;
    delete m_lpEdit;
    m_lpEdit = nullptr;
}

void SceneManager::Create(int32_t nScene) {
    // The requested scene survives: play after play sets the same object up again.
    switch (nScene) {
    case SCENE_TITLE: if (m_lpTitle) return; break;
    case SCENE_SELECT: if (m_lpSelect) return; break;
    case SCENE_PLAY: if (m_lpPlay) return; break;
    case SCENE_EDIT: if (m_lpEdit) return; break;
    default: break;
    }
    // The old scene goes before the new one exists: SelectScene's destructor, for one, releases
    // entries of the shared g_Surface table, which would take away pictures a successor had
    // already loaded there.
    if (m_lpTitle) {
        delete m_lpTitle;
        m_lpTitle = nullptr;
    }
    if (m_lpSelect) {
        delete m_lpSelect;
        m_lpSelect = nullptr;
    }
    if (m_lpPlay) {
        delete m_lpPlay;
        m_lpPlay = nullptr;
    }
    if (nScene != SCENE_PLAY) g_lpPlayScene = nullptr;
    if (m_lpEdit) {
        delete m_lpEdit;
        m_lpEdit = nullptr;
    }
    bool made = true;
    switch (nScene) {
    case SCENE_TITLE: made = (m_lpTitle = new (std::nothrow) TitleScene) != nullptr; break;
    case SCENE_SELECT: made = (m_lpSelect = new (std::nothrow) SelectScene) != nullptr; break;
    case SCENE_PLAY:
        made = (m_lpPlay = new (std::nothrow) PlayScene) != nullptr;
        g_lpPlayScene = m_lpPlay;
        break;
    case SCENE_EDIT: made = (m_lpEdit = new (std::nothrow) EditScene) != nullptr; break;
    // An unknown number still deletes the old scene but throws nothing; Frame then runs no scene
    // and presents the buffer as it is.
    default: return; // no such scene: none exists
    }
    if (!made) throw SceneError{"Create Error"};
}

// Direct3D returns at once because D3DPresent is handed the frame rate itself. DirectDraw polls
// the gate, sleeping 1 ms between tries to spare the processor.
void WaitFrame() {
    if (IsDirect3D() || !IsDirectDraw()) return;
    while (!TickGate(g_nFrameRate)) host::Sleep(1);
}

int SceneManager::Frame() {
    WaitFrame();
    if (IsDirectDraw() && !DDRestore()) return 0;

    if (g_KeyConfig.bUseKeyConfig)
        GetInputMulti(&g_Input, 1);
    else
        GetInput(&g_Input, 0, 3);

    try {
        // Creation happens here, outside any scene's own Frame, so a scene that changes g_nScene
        // is not deleted while its code is still running.
        Create(g_nScene);
    } catch (const SceneError& e) {
        DebugLogFatal(g_hWnd, "%s", e.text);
    }

    switch (g_nScene) {
    case SCENE_TITLE: if (m_lpTitle) m_lpTitle->Frame(); break;
    case SCENE_SELECT: if (m_lpSelect) m_lpSelect->Frame(); break;
    case SCENE_PLAY: if (m_lpPlay) m_lpPlay->Frame(); break;
    case SCENE_EDIT: if (m_lpEdit) m_lpEdit->Frame(); break;
    default: break;
    }

    const int fps = static_cast<int>(GetFPS(1));
    // Stored after the play scene has run, so that scene sees the figure one frame later.
    if (m_lpPlay) m_lpPlay->m_nFps = fps;
    if (g_SystemIni.nValue[INI_FPS] == 1)
        DDDrawTextF(&g_sdBackBuffer, 584, 460, 8, 16, &g_Surface[SURFACE_DEBUG], "FPS %2d", fps);

    PresentFrame();
    // Headless: the sound mix catches up with the clock, as a device plays it.
    DSHeadlessTick();
    return 1;
}

void SceneManager::PresentFrame() {
    if (IsDirect3D()) {
        if (!D3DPresent(g_nFrameRate, 0, 0)) host::SendMessage(WM_USER + 100);
        return;
    }
    if (!IsDirectDraw()) return;
    if (g_bWindowed) {
        // Waiting for the blank would hold a rate above 60 down to the display's refresh, so
        // faster rates rely on WaitFrame alone. The full-screen choice below follows the same
        // limit: flip up to 60, copy straight to the primary above it.
        if (g_nFrameRate <= 60) DDWaitForVerticalBlank();
        DDBltToWindow();
    } else if (!g_bTimerPacing && g_nFrameRate <= 60) {
        DDFlipPrimary(1);
    } else {
        DDBltFast(&g_sdPrimary, 0, 0, 640, 480, &g_sdBackBuffer, 0, 0, 0);
    }
}
