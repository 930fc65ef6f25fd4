// What the shell uses of its neighbours: the platform library, the stage
// data and loader, and the few shell helpers built on them.
#pragma once

#include <cstdint>
#include <string>

#include "host/core/dialogs.h"
#include "host/core/host.h"
#include "platform/gfx/gfx.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/sound/midi.h"
#include "platform/sound/sound.h"
#include "platform/util/filedialog.h"
#include "platform/util/pathutil.h"
#include "platform/util/timing.h"
#include "stage/model.h"
#include "stage/records.h"
#include "stage/replay_buffer.h"
#include "stage/small_files.h"

extern HWND g_hWnd;
extern HWND g_hWndLive;

// A text of the system as CP932 (kanji go through the converter).
std::string Cp932(const char* utf8);

// Plays sound effect n (its group).
void PlaySe(int n);
// Tests watch the sounds played.
using SoundObserver = void (*)(int n);
void SetSoundObserver(SoundObserver fn);

// Show commands the start-up passes on.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;

// The graphics back end in use.
inline bool IsDirect3D() { return lpDTCon != nullptr; }
inline bool IsDirectDraw() { return lpDTCon == nullptr && g_lpDDCon != nullptr; }

// Stage loads on the worker thread, into the stage globals, no caption.
int LoadStageForPlay(const char* path);            // a stage file, or a replay's stage alone
int LoadReplayForPlay(const char* path);           // a replay file with its input words
int FindStageForPlay(const char* name);            // a built-in stage by its name, searched by version

// The display's refresh rate in Hz.
int MonitorFrequency();
// Stops the loader's worker thread if one runs.
void StopLoaderThread();

// The graphics start-up as start-up calls it (tests put a failing one in
// its place to see the fall-back; null: DDInit).
using DDInitFn = decltype(&DDInit);
void SetDDInitForTests(DDInitFn fn);
DDInitFn GraphicsInit();
