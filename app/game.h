// The program's entry, start-up, shutdown and window procedure.
#pragma once

#include <cstdint>

#include "host/core/host.h"

extern HWND g_hWnd;     // the main window
extern HWND g_hWndLive; // the main window until it is destroyed, then null

// The entry point; returns the exit code. main() calls it.
int WinMain(int nCmdShow);
// Everything before the message loop: logs and report, the single
// instance, the window, GameInit. False when the program ends here (with
// its exit code in *pExit).
bool StartUp(int nCmdShow, int* pExit);
// Exit codes: a start-up that fails (a broken game folder, a second
// instance, no window) ends with kExitStartFailed after its message.
constexpr int kExitOk = 0;
constexpr int kExitStartFailed = 1;

// Start-up in its fixed order; false stops the program, with the exit code
// in *pExit (kExitOk when the player aborted the launch dialog).
bool GameInit(int nCmdShow, int* pExit);
// Shutdown; tolerates what start-up never made.
void GameEnd();
int64_t WndProc(const host::Message& m);

// Runs the message loop until the program ends; returns the exit code.
int RunMessageLoop();
// One pass of the message loop: one waiting message, a wait while the
// application is inactive, or one frame. False when the program has ended;
// then GameEnd has run, the instance lock is released and *pExit holds the
// exit code.
bool MessageLoopStep(int* pExit);

// Shows the main window with the given show command (the window system's
// activation follows).
void ShowMainWindow(int nCmdShow);
