// The entry point, the message loop and the window procedure.
#include <string>

#include "app/app_globals.h"
#include "app/game.h"
#include "app/shell_services.h"
#include "app/scene_manager.h"
#include "host/sys/instance.h"
#include "resources/icon.h"

int32_t g_nScene = 0;
int32_t g_nNextScene = 0;
int32_t g_nPrevScene = 0;
int32_t g_nGameMode = 0;
int32_t g_bTestPlay = 0;
PlayScene* g_lpPlayScene = nullptr;

HWND g_hWnd = nullptr;
HWND g_hWndLive = nullptr;
int32_t g_bActive = 0;
int32_t g_bWindowed = 0;
int32_t g_nScreenBpp = 0;
int32_t g_nFrameRate = 60;
int32_t g_bTimerPacing = 0;

namespace {

host::InstanceLock g_InstanceLock;

int EndRun(int code) {
    GameEnd();
    // A loader worker left running by a quit during its wait goes with the program.
    StopLoaderThread();
    g_InstanceLock.Release();
    return code;
}

// Destroying the window sends WM_DESTROY at once, as the window system does.
void DestroyMainWindow() {
    if (!host::Get().HasWindow()) return;
    host::Get().DestroyMainWindow();
    host::SendMessage(WM_DESTROY);
}

} // namespace

void ShowMainWindow(int nCmdShow) {
    host::Get().SetFullscreen(!g_bWindowed);
    // Showing the window activates the application.
    host::PostMessage(WM_ACTIVATEAPP, 1);
}

int WinMain(int nCmdShow) {
    int code = 0;
    if (!StartUp(nCmdShow, &code)) return code;
    return RunMessageLoop();
}

bool StartUp(int nCmdShow, int* pExit) {
    *pExit = kExitOk;
    SetDebugLog(0, "Debug_Game.txt");
    if (!CreateReport("Report.txt")) {
        ErrBoxF("%s", Cp932("Report.txt を作成できません！\nゲームのフォルダに書き込めるか確かめて下さい。").c_str());
        *pExit = kExitStartFailed;
        return false;
    }
    ReportF("App : ver %s", "421");
    WriteSystemReport();

    if (!g_InstanceLock.Acquire()) {
        host::Dialogs().MessageBox(Cp932("既に起動しています"), Cp932("二重起動"), MB_OK);
        *pExit = kExitStartFailed;
        return false;
    }

    host::SetWindowProc(WndProc);
    // The window's icon (resource 103); set first, so the window opens with it.
    host::Get().SetWindowIcon(resources::WindowIcon().data(), resources::kIconSize, resources::kIconSize);
    if (!host::Get().CreateMainWindow("Game", false)) {
        ErrBoxF("%s", Cp932("ウインドウの作成に失敗しました！").c_str());
        g_InstanceLock.Release();
        *pExit = kExitStartFailed;
        return false;
    }
    g_hWnd = g_hWndLive = host::MainWindowHandle();

    int code = kExitOk;
    if (!GameInit(nCmdShow, &code)) {
        *pExit = EndRun(code);
        return false;
    }
    return true;
}

bool MessageLoopStep(int* pExit) {
    host::Message m;
    if (host::PeekMessage(m)) {
        if (m.msg == WM_QUIT) {
            *pExit = EndRun(static_cast<int>(m.wParam));
            return false;
        }
        host::DispatchMessage(m);
        return true;
    }
    // A window destroyed while a wait loop took the quit message ends the run too.
    if (!g_hWndLive) {
        *pExit = EndRun(0);
        return false;
    }
    if (!g_bActive) {
        host::WaitMessage();
        return true;
    }
    if (!g_SceneManager.Frame()) {
        *pExit = EndRun(0);
        return false;
    }
    host::Sleep(1);
    return true;
}

int RunMessageLoop() {
    int code = 0;
    while (MessageLoopStep(&code)) {
    }
    return code;
}

int64_t WndProc(const host::Message& m) {
    switch (m.msg) {
    case WM_DESTROY:
        g_hWndLive = nullptr;
        host::PostMessage(WM_QUIT, 0);
        return 0;
    case WM_MOVE:
        // The client rectangle on the primary surface, the target of windowed
        // presents: the host's primary is the window's own picture, so it
        // stays at the origin wherever the window goes.
        if (g_nDDWidth > 0) g_rcWindow = GfxRect{0, 0, g_nDDWidth, g_nDDHeight};
        return 0;
    case WM_CLOSE:
        // The loader's worker goes before the window does.
        StopLoaderThread();
        DestroyMainWindow();
        return 0;
    case WM_ACTIVATEAPP:
        g_bActive = m.wParam != 0;
        return 0;
    case WM_KEYDOWN:
        // A deliberate press closes; the repeats of a held Escape (one that
        // cancelled a dialog, say) do not.
        if (m.wParam == VK_ESCAPE && !(m.lParam & (int64_t{1} << 30))) host::PostMessage(WM_CLOSE);
        return 0;
    case WM_PALETTECHANGED:
    case WM_QUERYNEWPALETTE:
        // Put the 8-bit palette back on the primary surface.
        if (IsDirectDraw() && g_sdPrimary.lpDDS && g_lpDDPalette && g_nDDBpp == 8)
            DDSetHardwarePalette(0, 256, g_PaletteBackup);
        return 0;
    case MM_MCINOTIFY:
        return OnMidiNotify(m.wParam, m.lParam);
    case WM_USER + 100:
        DDRestoreSurface();
        return 0;
    default:
        return 0;
    }
}
