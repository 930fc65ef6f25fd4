// The entry point, the message loop and the window procedure.
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/game.h"
#include "host/core/dialogs.h"
#include "host/sys/instance.h"
#include "host/text/cp932.h"
#include "platform/log/log.h"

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
    // Showing the window activates the application.
    (void)nCmdShow;
    host::PostMessage(WM_ACTIVATEAPP, 1);
}

int WinMain(int nCmdShow) {
    SetDebugLog(0, "Debug_Game.txt");
    if (!CreateReport("Report.txt")) return 0;
    ReportF("App : ver %s", "421");
    WriteSystemReport();

    if (!g_InstanceLock.Acquire()) {
        host::Dialogs().MessageBox(host::text::Utf8ToCp932("既に起動しています"), host::text::Utf8ToCp932("二重起動"), MB_OK);
        return 0;
    }

    host::SetWindowProc(WndProc);
    if (!host::Get().CreateMainWindow("Game", false)) {
        g_InstanceLock.Release();
        return 0;
    }
    g_hWnd = g_hWndLive = host::MainWindowHandle();

    if (!GameInit(nCmdShow)) return EndRun(0);
    return RunMessageLoop();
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
    if (!g_bActive) {
        host::WaitMessage();
        return true;
    }
    if (!RunFrame()) {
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
    case WM_CLOSE:
        DestroyMainWindow();
        return 0;
    case WM_ACTIVATEAPP:
        g_bActive = m.wParam != 0;
        return 0;
    case WM_KEYDOWN:
        if (m.wParam == VK_ESCAPE) host::PostMessage(WM_CLOSE);
        return 0;
    default:
        return 0;
    }
}
