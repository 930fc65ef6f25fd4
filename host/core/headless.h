// The headless host: no window or devices, a virtual clock (Sleep advances
// it), and input, dialog answers and frame captures from a script.
//
// Frames are counted by PresentFrame: before the first present the game is
// in frame 1; presenting frame N writes the captures asked for N, posts
// WM_CLOSE when N is the script's last frame, and moves on to frame N + 1,
// whose input is applied when the game next looks at its input or its
// messages (so script lines added between two frames still count).
// Scripted input arrives exactly as the real host's does: the key/mouse
// snapshot changes (sided codes as scripted), and the messages the real
// host makes of the same keys and clicks are posted to the main queue
// (host/core/input_messages.h; Message::mods the Shift, Ctrl and Alt held in
// that frame; a key pressed again while held is a repeat), with
// WM_HOST_TEXTINPUT (UTF-8 in Message::text) for typed text.
//
// The script can be read from text (ParseScript; the format is described in
// the README) or built in code with the builder methods of Script.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/codec/png.h"
#include "host/core/dialogs.h"
#include "host/core/host.h"
#include "host/core/input_messages.h"

namespace host::headless {

constexpr uint64_t kForever = UINT64_MAX;

using MouseButton = host::MouseButton;

struct ScriptEvent {
    enum class Kind { Press, Text, MouseMove, MouseDown, MouseUp, Wheel, Post };
    uint64_t frame = 1;
    Kind kind = Kind::Press;
    int vk = 0;
    int x = 0, y = 0;
    bool movesMouse = false; // MouseDown / MouseUp with a position
    MouseButton button = MouseButton::Left;
    int wheel = 0;
    std::string text;        // UTF-8
    Message post;            // Kind::Post
};

struct KeyHold {
    uint64_t from = 1, to = 1; // inclusive
    int vk = 0;
};

struct JoyRange {
    unsigned id = 0;
    uint64_t from = 1, to = 1;
    JoyInfo info;
};

struct FileAnswer {
    bool ok = false;
    std::string path; // UTF-8 as scripted; '\' or '/' separators
};

struct Script {
    std::vector<KeyHold> holds;
    std::vector<ScriptEvent> events;
    std::vector<JoyRange> joys;
    std::set<unsigned> sticks;       // joystick ids present (centred when not moved)
    std::set<uint64_t> captures;
    uint64_t quitAfter = 0;          // 0: never
    uint64_t clockStart = 0;         // virtual clock at start, ms
    std::deque<int> messageBoxAnswers;
    std::deque<FileAnswer> fileAnswers;
    std::deque<LaunchDialogResult> launchAnswers;
    std::deque<TextDialogResult> textAnswers; // text in CP932
    std::deque<bool> textAnswerKeepsCheck;     // parallel: keep the request's check box
    // A message box asked for while no window exists (and not answered by
    // the script) is shown as on the real host: in a window of its own,
    // sized to the box, for the frames it stays open.
    bool boxesInOwnWindow = false;

    // Builders (frames are inclusive; `to` may be kForever).
    Script& Hold(int vk, uint64_t from, uint64_t to);
    Script& Press(int vk, uint64_t frame);
    Script& Type(uint64_t frame, std::string utf8);
    Script& MouseMove(uint64_t frame, int x, int y);
    Script& MouseDown(uint64_t frame, MouseButton b);
    Script& MouseUp(uint64_t frame, MouseButton b);
    Script& Click(uint64_t frame, int x, int y, MouseButton b = MouseButton::Left); // down at frame, up at frame + 1
    Script& Wheel(uint64_t frame, int steps);
    Script& Post(uint64_t frame, uint32_t msg, uint64_t wParam = 0, int64_t lParam = 0);
    Script& Joystick(unsigned id); // present, centred
    Script& Joy(unsigned id, uint64_t from, uint64_t to, uint32_t x, uint32_t y, uint32_t buttons = 0);
    Script& Capture(uint64_t frame);
    Script& QuitAfter(uint64_t frame);
    Script& AnswerMessageBox(int result);
    Script& AnswerFile(std::string utf8Path);
    Script& CancelFile();
    Script& AnswerLaunch(int mode, bool dontShowAgain);
    Script& AbortLaunch();
    Script& AnswerText(std::string utf8);               // check box left as it was
    Script& AnswerText(std::string utf8, bool checkBox);
    Script& CancelText();
};

// Reads the script format; false with a message naming the line on error.
bool ParseScript(std::string_view text, Script& out, std::string& error);
bool LoadScriptFile(const std::string& path, Script& out, std::string& error);
// Every command's usage, one a line ("quit FRAME\n...").
std::string ScriptUsage();

// A message box the headless host was asked to show, with its answer.
struct ShownMessageBox {
    std::string text;    // CP932
    std::string caption; // CP932
    uint32_t type = 0;
    int result = 0;
};

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(Script script, std::string captureDir = "");

    Backend Kind() const override { return Backend::Headless; }
    bool RealTime() const override { return false; }
    bool HasAudioDevice() const override { return false; }
    void OnInstalled() override { Start(); }
    uint64_t NowMs() override;
    void SleepMs(uint32_t ms) override;
    bool CreateMainWindow(const std::string& titleUtf8, bool fullscreen, int width = 640, int height = 480) override;
    void DestroyMainWindow() override;
    bool HasWindow() const override { return window_; }
    void SetFullscreen(bool on) override { fullscreen_ = on; }
    bool IsFullscreen() const override { return fullscreen_; }
    void MinimizeWindow() override { minimized_ = true; }
    void RestoreWindow() override { minimized_ = false; }
    void ShowMouseCursor(bool show) override { cursorShown_ = show; }
    // The pointer is where it was put until the script or SetMouse moves it.
    void WarpMouse(int x, int y) override { SetMouse(x, y); }
    void PresentFrame(const uint32_t* xrgb, int width, int height) override;
    void PresentRows(int width, int height, const FrameRows& rows) override;
    const std::vector<uint32_t>& LastFrame() const override { return lastFrame_; }
    void StartTextInput(int x, int y, int w, int h) override { textInput_ = true; }
    void StopTextInput() override { textInput_ = false; }
    void PumpEvents() override { ApplyPending(); }
    bool KeyHeld(int vk) override;
    bool GetMouse(MousePos& pos) override;
    bool JoyGetPos(unsigned id, JoyInfo& out) override;
    uint64_t FrameNumber() const override { return frame_; }

    // Applies frame 1's input; Install calls it (through OnInstalled).
    void Start();

    // The script; lines for frames not yet reached may still be added.
    Script& GetScript() { return script_; }
    void SetCaptureDir(std::string dir) { captureDir_ = std::move(dir); }
    void SetClock(uint64_t ms) { now_.store(ms); }

    // Direct input for unit tests: takes effect at once, posts no message,
    // and holds until changed (on top of the script's input).
    void SetKey(int vk, bool held);
    void ReleaseAllKeys();
    void SetJoystick(unsigned id, bool present, JoyInfo info = {});
    void SetMouse(int x, int y);
    void SetMouseKnown(bool known) { mouseKnown_ = known; }

    // Scripted dialog answers, oldest first; false when none is left.
    bool TakeMessageBoxAnswer(int& result);
    bool TakeFileAnswer(FileAnswer& out);
    bool TakeLaunchAnswer(LaunchDialogResult& out);
    bool TakeTextAnswer(const TextDialogRequest& req, TextDialogResult& out);

    void RecordMessageBox(ShownMessageBox box);
    std::vector<ShownMessageBox> MessageBoxes() const;

    // Frames the script asked to capture, by frame number.
    const std::map<uint64_t, std::vector<uint32_t>>& Captures() const { return captured_; }
    int FrameWidth() const { return frameW_; }
    // The size the window was made for.
    int WindowWidth() const { return windowW_; }
    int WindowHeight() const { return windowH_; }
    int FrameHeight() const { return frameH_; }
    bool TextInputOn() const { return textInput_; }
    bool CursorShown() const { return cursorShown_; }
    bool Minimized() const { return minimized_; }
    const std::string& WindowTitle() const { return title_; }

private:
    void ApplyFrame(uint64_t f);
    void ApplyPending();
    // A frame is in lastFrame_: count it, capture it, end the script there.
    void FramePresented();
    void PostPointer(PointerChange c);

    Script script_;
    std::string captureDir_;
    std::atomic<uint64_t> now_{0};
    uint64_t frame_ = 0;
    bool started_ = false;
    uint64_t pendingFrame_ = 0; // frame whose input is still to be applied
    bool window_ = false, fullscreen_ = false, minimized_ = false;
    bool cursorShown_ = true, textInput_ = false;
    std::string title_;
    std::vector<uint32_t> lastFrame_;
    int frameW_ = 640, frameH_ = 480;
    int windowW_ = 640, windowH_ = 480;

    bool scripted_[256] = {};  // keys held by the script this frame
    bool manual_[256] = {};    // keys held through SetKey
    uint32_t mouseButtons_ = 0; // kButtonLeft ...
    MousePos mouse_;
    bool mouseKnown_ = true;
    std::map<unsigned, JoyInfo> scriptedJoy_;
    std::map<unsigned, std::pair<bool, JoyInfo>> manualJoy_;

    mutable std::mutex answerMutex_;
    std::vector<ShownMessageBox> boxes_;
    std::map<uint64_t, std::vector<uint32_t>> captured_;
};

std::unique_ptr<HeadlessHost> CreateHeadless(Script script, std::string captureDir = "");
// The installed host when it is the headless one, else null.
HeadlessHost* Current();

// Writes 32-bit 0x00RRGGBB pixels as an RGB PNG; false on any write error.
using host::codec::WritePng;

} // namespace host::headless
