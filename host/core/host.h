// The host: our stand-in for the window system, the kernel services and the
// input devices the game was written against. One instance per process,
// real (SDL2) or headless (virtual clock, scripted input), chosen at start-up.
//
// The rest of the program calls the free functions at the bottom of this file;
// they forward to the installed Host. Subsystems with more to say (video,
// audio, dialogs, text) have their own headers in their folders.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/winconst.h"

namespace host {

// Modifier keys down when a key message was made (Message::mods).
constexpr uint32_t kModShift = 1;
constexpr uint32_t kModCtrl = 2;
constexpr uint32_t kModAlt = 4;

// One window message. Text-carrying input (typed text, IME composition)
// puts its UTF-8 bytes in `text`. Key messages carry the modifiers held
// at the time of the key in `mods`.
struct Message {
    uint32_t msg = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    std::string text;
    uint32_t mods = 0;
};

// joyGetPosEx-like answer: axes 0..65535 (centre 32767), one bit per button.
struct JoyInfo {
    uint32_t x = 32767;
    uint32_t y = 32767;
    uint32_t buttons = 0;
};

// Mouse in 640 x 480 picture coordinates (may lie outside while dragging).
struct MousePos {
    int x = 0;
    int y = 0;
};

enum class MouseButton { Left, Right, Middle };

enum class Backend { Real, Headless };

// What the rest of the program asks of the host. Implemented by the real
// (SDL) and the headless back end in host/core.
class Host {
public:
    virtual ~Host() = default;
    // Which back end this is, for the host layer itself; the rest of the
    // program asks what the host can do instead.
    virtual Backend Kind() const = 0;

    // --- what this host can do ------------------------------------------
    // The clock follows real time (false: a virtual clock that only Sleep
    // moves on, so waiting for time to pass achieves nothing).
    virtual bool RealTime() const = 0;
    // Sound goes to an audio device (false: the mix is rendered on demand).
    virtual bool HasAudioDevice() const = 0;
    // Shows the window system's own message box (UTF-8 texts) and returns
    // the button chosen; a host that has none answers with the first button.
    virtual int ShowSystemMessageBox(const std::string& textUtf8, const std::string& captionUtf8, uint32_t type);
    // Called by Install once this is the installed host.
    virtual void OnInstalled() {}

    // --- clock (timeGetTime / Sleep) -------------------------------------
    virtual uint64_t NowMs() = 0;          // monotonic, 64-bit inside
    virtual void SleepMs(uint32_t ms) = 0; // virtual clock: advances time by ms

    // --- window ---------------------------------------------------------
    // Creates the one game window, for a 640 x 480 picture unless a size is
    // given (a message box shown before the game window exists). Title is UTF-8.
    virtual bool CreateMainWindow(const std::string& titleUtf8, bool fullscreen, int width = 640, int height = 480) = 0;
    virtual void DestroyMainWindow() = 0;
    virtual bool HasWindow() const = 0;
    virtual void SetFullscreen(bool on) = 0;
    virtual bool IsFullscreen() const = 0;
    virtual void MinimizeWindow() = 0;
    virtual void RestoreWindow() = 0;
    virtual void ShowMouseCursor(bool show) = 0;
    // Moves the mouse pointer to a point of the picture (SetCursorPos).
    virtual void WarpMouse(int /*x*/, int /*y*/) {}
    // The window's icon: w x h pixels of 0xAARRGGBB, top row first.
    virtual void SetWindowIcon(const uint32_t* /*argb*/, int /*w*/, int /*h*/) {}
    // Shows one finished frame: 640 x 480 pixels of 0x00RRGGBB. The host
    // keeps a copy (LastFrame), which dialogs draw over.
    virtual void PresentFrame(const uint32_t* xrgb, int width, int height) = 0;
    // The same frame given row by row: rows(y, out) writes row y (width
    // pixels of 0x00RRGGBB). A host converts and places the picture in one
    // pass this way; the default gathers the rows and calls PresentFrame.
    using FrameRows = std::function<void(int y, uint32_t* out)>;
    virtual void PresentRows(int width, int height, const FrameRows& rows);
    virtual const std::vector<uint32_t>& LastFrame() const = 0;
    // Text input for dialogs: on/off, and where the IME candidate window goes.
    virtual void StartTextInput(int x, int y, int w, int h) = 0;
    virtual void StopTextInput() = 0;

    // --- events and the main window's message queue ---------------------
    // Turns pending window-system events into messages (WM_CLOSE, key and
    // mouse messages, WM_ACTIVATEAPP, text input) and takes the keyboard,
    // mouse and joystick snapshots that the queries below answer from.
    virtual void PumpEvents() = 0;

    // --- input snapshots --------------------------------------------------
    virtual bool KeyHeld(int vk) = 0;                   // GetAsyncKeyState high bit
    virtual bool GetMouse(MousePos& pos) = 0;           // false: position unknown
    virtual bool JoyGetPos(unsigned id, JoyInfo& out) = 0; // false: no such stick

    // --- headless script hooks (no-ops on the real host) ------------------
    // Called once per presented frame by the frame loop; the headless host
    // applies the script's input for the next frame, writes captures and
    // posts WM_CLOSE after the last frame the script asks for.
    virtual uint64_t FrameNumber() const = 0;
};

// --- the installed host ---------------------------------------------------
// The host and everything that belongs to it (message queues, window
// procedure, main-thread id and work queue, dialog provider, the state of
// other host libraries) are made by Install and go with Uninstall. Using
// any of it while no host is installed is an error: the process stops with
// a message saying so.
Host& Get();
bool Installed();
// Installs a host for this process (tests install a headless one in-process);
// the calling thread becomes the main thread. A host installed before is
// uninstalled first.
void Install(std::unique_ptr<Host> h);
// Takes the host away with its state; nothing when none is installed.
void Uninstall();

// State another host library keeps for the installed host (derive from
// HostState; default-constructible). Made on first use, destroyed with the
// host by Uninstall.
class HostState {
public:
    virtual ~HostState() = default;
};
namespace detail {
HostState& StateSlot(const void* key, std::unique_ptr<HostState> (*make)());
template <class T>
inline const char kStateKey = 0;
} // namespace detail
template <class T>
T& State() {
    return static_cast<T&>(detail::StateSlot(&detail::kStateKey<T>, []() -> std::unique_ptr<HostState> {
        return std::make_unique<T>();
    }));
}

// The handle of the main window (null while the host has no window).
HWND MainWindowHandle();

// --- message queues (thread-safe) -----------------------------------------
// The main window's queue. Post from any thread; peek/get on the main thread.
void PostMessage(uint32_t msg, uint64_t wParam = 0, int64_t lParam = 0);
void PostMessage(Message m);
bool PeekMessage(Message& out, bool remove = true); // false: queue empty
void WaitMessage();                                 // blocks until one is queued
// Sends to the installed window procedure at once (main thread only).
int64_t SendMessage(uint32_t msg, uint64_t wParam = 0, int64_t lParam = 0);
using WindowProc = std::function<int64_t(const Message&)>;
void SetWindowProc(WindowProc proc);
int64_t DispatchMessage(const Message& m);

// Thread messages (PostThreadMessage): a queue per thread id.
uint32_t CurrentThreadId();
bool PostThreadMessage(uint32_t threadId, uint32_t msg, uint64_t wParam = 0, int64_t lParam = 0);
bool PeekThreadMessage(Message& out, bool remove = true); // the calling thread's queue

// Work the main thread must do for another thread (a message box, a surface).
// RunOnMainThread blocks the caller until the main thread ran fn; called on
// the main thread it runs fn at once. The main thread runs queued work in
// PumpMainThreadQueue, which the frame loop and every wait loop call.
void RunOnMainThread(const std::function<void()>& fn);
void PumpMainThreadQueue();
bool IsMainThread();

// --- clock shortcuts --------------------------------------------------------
uint32_t timeGetTime();     // wraps at 2^32 like the original
void Sleep(uint32_t ms);

} // namespace host
