/*
 * Plays a script to the game in place of a window, devices and a player. The builders fill the
 * Script's lists, and the host reads them frame by frame: a present counts the finished frame and
 * marks the next as pending, and the first look at input, event pump or present after that applies
 * it. Applying a frame posts its messages and replaces the scripted key and joystick state, which
 * the queries combine with input set directly by tests. Dialog answers don't depend on frames;
 * they are taken from their queues in order, under a lock.
 */
#include "host/core/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/sys/thread.h"
#include "host/text/cp932.h"

namespace host::headless {

// --- script builders ----------------------------------------------------

Script& Script::Hold(int vk, uint64_t from, uint64_t to) {
    // KeyHold's fields run from, to, vk, unlike the parameters.
    holds.push_back({from, to, vk});
    return *this;
}
// The key counts as held for this one frame, so with no Hold covering it, a press at frame 5 posts
// key-down in 5 and key-up in 6.
Script& Script::Press(int vk, uint64_t frame) {
    ScriptEvent e;
    e.frame = frame;
    e.kind = ScriptEvent::Kind::Press;
    e.vk = vk;
    events.push_back(e);
    return *this;
}
Script& Script::Type(uint64_t frame, std::string utf8) {
    ScriptEvent e;
    e.frame = frame;
    e.kind = ScriptEvent::Kind::Text;
    e.text = std::move(utf8);
    events.push_back(std::move(e));
    return *this;
}
Script& Script::MouseMove(uint64_t frame, int x, int y) {
    ScriptEvent e;
    e.frame = frame;
    e.kind = ScriptEvent::Kind::MouseMove;
    e.x = x;
    e.y = y;
    events.push_back(e);
    return *this;
}
Script& Script::MouseDown(uint64_t frame, MouseButton b) {
    ScriptEvent e;
    e.frame = frame;
    e.kind = ScriptEvent::Kind::MouseDown;
    e.button = b;
    events.push_back(e);
    return *this;
}
Script& Script::MouseUp(uint64_t frame, MouseButton b) {
    ScriptEvent e;
    e.frame = frame;
    e.kind = ScriptEvent::Kind::MouseUp;
    e.button = b;
    events.push_back(e);
    return *this;
}
Script& Script::Click(uint64_t frame, int x, int y, MouseButton b) {
    // Events of one frame play in list order, so the move has to be added before the button goes
    // down for the click to land at x, y.
    MouseMove(frame, x, y);
    MouseDown(frame, b);
    return MouseUp(frame + 1, b);
}
Script& Script::Wheel(uint64_t frame, int steps) {
    ScriptEvent e;
    e.frame = frame;
    e.kind = ScriptEvent::Kind::Wheel;
    e.wheel = steps;
    events.push_back(e);
    return *this;
}
Script& Script::Post(uint64_t frame, uint32_t msg, uint64_t wParam, int64_t lParam) {
    ScriptEvent e;
    e.frame = frame;
    e.kind = ScriptEvent::Kind::Post;
    e.post.msg = msg;
    e.post.wParam = wParam;
    e.post.lParam = lParam;
    events.push_back(std::move(e));
    return *this;
}
Script& Script::Joystick(unsigned id) {
    sticks.insert(id);
    return *this;
}
Script& Script::Joy(unsigned id, uint64_t from, uint64_t to, uint32_t x, uint32_t y, uint32_t buttons) {
    // Naming the stick here keeps it present outside the range too, with a default JoyInfo.
    sticks.insert(id);
    JoyRange r;
    r.id = id;
    r.from = from;
    r.to = to;
    r.info.x = x;
    r.info.y = y;
    r.info.buttons = buttons;
    joys.push_back(r);
    return *this;
}
Script& Script::Capture(uint64_t frame) {
    captures.insert(frame);
    return *this;
}
Script& Script::QuitAfter(uint64_t frame) {
    quitAfter = frame;
    return *this;
}
Script& Script::AnswerMessageBox(int result) {
    messageBoxAnswers.push_back(result);
    return *this;
}
Script& Script::AnswerFile(std::string utf8Path) {
    fileAnswers.push_back({true, std::move(utf8Path)});
    return *this;
}
Script& Script::CancelFile() {
    // A cancel takes its own place in the queue, so answers before and after it still meet the
    // right dialogs.
    fileAnswers.push_back({false, {}});
    return *this;
}
Script& Script::AnswerLaunch(int mode, bool dontShowAgain) {
    LaunchDialogResult r;
    r.ok = true;
    r.mode = mode;
    r.dontShowAgain = dontShowAgain;
    launchAnswers.push_back(r);
    return *this;
}
Script& Script::AbortLaunch() {
    launchAnswers.push_back(LaunchDialogResult{});
    return *this;
}
Script& Script::AnswerText(std::string utf8) {
    TextDialogResult r;
    r.ok = true;
    // Converted at once because text results hold CP932; file answers stay UTF-8 until the dialog
    // provider converts them.
    r.text = host::text::Utf8ToCp932(utf8);
    textAnswers.push_back(std::move(r));
    // Every text answer pushes one flag here as well, since the two queues are read in step. True
    // means the check box is taken from the request when the dialog opens.
    textAnswerKeepsCheck.push_back(true);
    return *this;
}
Script& Script::AnswerText(std::string utf8, bool checkBox) {
    TextDialogResult r;
    r.ok = true;
    r.text = host::text::Utf8ToCp932(utf8);
    r.checkBox = checkBox;
    textAnswers.push_back(std::move(r));
    textAnswerKeepsCheck.push_back(false);
    return *this;
}
Script& Script::CancelText() {
    textAnswers.push_back(TextDialogResult{});
    textAnswerKeepsCheck.push_back(true);
    return *this;
}

// --- the host -------------------------------------------------------------

HeadlessHost::HeadlessHost(Script script, std::string captureDir)
    : script_(std::move(script)), captureDir_(std::move(captureDir)),
      lastFrame_(static_cast<size_t>(640 * 480), 0u) {
    // Reads script_ because the parameter has been moved from by now. lastFrame_ starts as 640 x
    // 480 black pixels, matching frameW_ and frameH_, so it can be read before the first present.
    now_.store(script_.clockStart);
}

uint64_t HeadlessHost::NowMs() { return now_.load(); }

void HeadlessHost::SleepMs(uint32_t ms) {
    // The clock jumps by the full time at once: a sleep of 1000 ms adds 1000 here, and at most
    // about 20 ms of real waiting is requested below.
    now_.fetch_add(ms);
    // While a worker thread runs, let real time pass too, so the virtual
    // clock cannot race past a worker that is doing real work.
    if (LiveThreadCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(ms, 20)));
}

bool HeadlessHost::CreateMainWindow(const std::string& titleUtf8, bool fullscreen, int width, int height) {
    // A refused size leaves the window state as it was.
    if (width <= 0 || height <= 0) return false;
    window_ = true;
    windowW_ = width;
    windowH_ = height;
    title_ = titleUtf8;
    fullscreen_ = fullscreen;
    return true;
}

void HeadlessHost::DestroyMainWindow() { window_ = false; }

void HeadlessHost::Start() {
    // Both installation and the first present may get here; only the first call arms frame 1.
    if (started_) return;
    started_ = true;
    pendingFrame_ = 1;
}

void HeadlessHost::ApplyPending() {
    if (!pendingFrame_) return;
    uint64_t f = pendingFrame_;
    // Cleared before the frame is applied, so a nested call finds nothing pending and can't play
    // it twice. Frames start at 1, which leaves 0 free to mean none.
    pendingFrame_ = 0;
    ApplyFrame(f);
}

void HeadlessHost::PresentFrame(const uint32_t* xrgb, int width, int height) {
    if (!started_) Start();
    ApplyPending(); // a frame whose input nobody looked at still has its messages
    // With no pixels or an empty size the previous picture stays, but the frame still counts.
    if (xrgb && width > 0 && height > 0) {
        lastFrame_.assign(xrgb, xrgb + static_cast<size_t>(width) * static_cast<size_t>(height));
        frameW_ = width;
        frameH_ = height;
    }
    FramePresented();
}

// The rows go straight into the kept frame.
void HeadlessHost::PresentRows(int width, int height, const FrameRows& rows) {
    if (!started_) Start();
    ApplyPending();
    if (width > 0 && height > 0) {
        lastFrame_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        // Each call gets the row number and the address of that row's first pixel. resize keeps
        // old contents, so pixels the callback leaves alone show earlier data.
        for (int y = 0; y < height; ++y) rows(y, lastFrame_.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
        frameW_ = width;
        frameH_ = height;
    }
    FramePresented();
}

void HeadlessHost::FramePresented() {
    // Counted first, so the first present is frame 1 in the captures, the file names and the quit
    // check.
    ++frame_;
    if (script_.captures.count(frame_)) {
        // The copy in memory is kept even when there is no capture folder or the file can't be
        // written. Frame 12 is saved as frame_000012.png.
        captured_[frame_] = lastFrame_;
        if (!captureDir_.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frame_));
            std::string path = captureDir_ + "/" + name;
            if (!WritePng(path, lastFrame_.data(), frameW_, frameH_))
                std::fprintf(stderr, "headless host: cannot write %s\n", path.c_str());
        }
    }
    // Tested for equality, so WM_CLOSE is posted once; a quit frame that has already passed has no
    // effect.
    if (script_.quitAfter != 0 && frame_ == script_.quitAfter) host::PostMessage(WM_CLOSE);
    pendingFrame_ = frame_ + 1;
}

void HeadlessHost::PostPointer(PointerChange c) {
    // The position comes from mouse_, so callers must update that first. The button mask passed
    // along is the one KeyHeld reads.
    c.pos = mouse_;
    Message m;
    if (PointerMessage(c, mouseButtons_, m)) host::PostMessage(std::move(m));
}

// Key messages come from comparing this frame's held keys with scripted_, which still describes
// the frame applied before. Holds and presses are merged first, then the differences are posted,
// then the other events and joysticks follow.
void HeadlessHost::ApplyFrame(uint64_t f) {
    bool held[256] = {};
    for (const KeyHold& h : script_.holds)
        if (f >= h.from && f <= h.to && h.vk > 0 && h.vk < 256) held[h.vk] = true;
    std::vector<int> presses;
    for (const ScriptEvent& e : script_.events)
        if (e.frame == f && e.kind == ScriptEvent::Kind::Press && e.vk > 0 && e.vk < 256) {
            held[e.vk] = true;
            presses.push_back(e.vk);
        }
    // Releases first, then presses, then the frame's other events in order.
    // Mouse-button codes held as keys change the level only.
    auto isButton = [](int vk) { return vk == VK_LBUTTON || vk == VK_RBUTTON || (vk >= VK_MBUTTON && vk <= 6); };
    // Every key message carries the modifiers held in this frame.
    bool down[256];
    // Keys set through SetKey count towards the modifiers, though they post no key messages
    // themselves.
    for (int k = 0; k < 256; ++k) down[k] = held[k] || manual_[k];
    const uint32_t mods = ModsFromHeld(down);
    auto postKey = [&](int vk, bool isDown, bool repeat) {
        KeyChange k;
        k.vk = vk;
        k.down = isDown;
        k.repeat = repeat;
        k.mods = mods;
        host::PostMessage(KeyMessage(k));
    };
    for (int vk = 1; vk < 256; ++vk)
        if (scripted_[vk] && !held[vk] && !isButton(vk)) postKey(vk, false, false);
    for (int vk = 1; vk < 256; ++vk) {
        if (isButton(vk)) continue;
        bool pressed = std::find(presses.begin(), presses.end(), vk) != presses.end();
        // Pressed again while still down from the frame before: an auto-repeat.
        if (held[vk] && (!scripted_[vk] || pressed)) postKey(vk, true, scripted_[vk]);
    }
    // Has to follow both loops, which need the earlier state to tell releases and repeats.
    std::copy(held, held + 256, scripted_);

    for (const ScriptEvent& e : script_.events) {
        if (e.frame != f) continue;
        switch (e.kind) {
        case ScriptEvent::Kind::Press:
            // Already turned into key messages above.
            break;
        case ScriptEvent::Kind::Text: {
            Message m;
            m.msg = WM_HOST_TEXTINPUT;
            m.text = e.text;
            host::PostMessage(std::move(m));
            break;
        }
        case ScriptEvent::Kind::MouseMove:
            mouse_.x = e.x;
            mouse_.y = e.y;
            mouseKnown_ = true;
            PostPointer({PointerChange::Kind::Move});
            break;
        case ScriptEvent::Kind::MouseDown:
        case ScriptEvent::Kind::MouseUp: {
            // A button event with its own position posts a move first, so the game sees the
            // pointer arrive before the button changes.
            if (e.movesMouse) {
                mouse_.x = e.x;
                mouse_.y = e.y;
                PostPointer({PointerChange::Kind::Move});
            }
            PointerChange c;
            c.kind = e.kind == ScriptEvent::Kind::MouseDown ? PointerChange::Kind::Down : PointerChange::Kind::Up;
            c.button = e.button;
            PostPointer(c);
            break;
        }
        case ScriptEvent::Kind::Wheel: {
            PointerChange c;
            c.kind = PointerChange::Kind::Wheel;
            c.wheel = e.wheel;
            PostPointer(c);
            break;
        }
        case ScriptEvent::Kind::Post:
            host::PostMessage(e.post);
            break;
        }
    }

    // Rebuilt from nothing each frame, so a stick whose range has ended falls back to the default
    // JoyInfo. Where ranges for one stick overlap, the one added last wins.
    scriptedJoy_.clear();
    for (unsigned id : script_.sticks) scriptedJoy_[id] = JoyInfo{};
    for (const JoyRange& r : script_.joys)
        if (f >= r.from && f <= r.to) scriptedJoy_[r.id] = r.info;
}

bool HeadlessHost::KeyHeld(int vk) {
    // The first query after a present must bring in the new frame's input, or it would answer for
    // the previous one.
    ApplyPending();
    if (vk <= 0 || vk >= 256) return false;
    auto on = [&](int k) { return scripted_[k] || manual_[k]; };
    if (vk == VK_LBUTTON) return (mouseButtons_ & kButtonLeft) || on(vk);
    if (vk == VK_RBUTTON) return (mouseButtons_ & kButtonRight) || on(vk);
    if (vk == VK_MBUTTON) return (mouseButtons_ & kButtonMiddle) || on(vk);
    // The unsided code answers for either side, but not the reverse: holding VK_LSHIFT makes
    // VK_SHIFT true, while holding VK_SHIFT leaves VK_LSHIFT false.
    if (vk == VK_SHIFT) return on(VK_SHIFT) || on(VK_LSHIFT) || on(VK_RSHIFT);
    if (vk == VK_CONTROL) return on(VK_CONTROL) || on(VK_LCONTROL) || on(VK_RCONTROL);
    if (vk == VK_MENU) return on(VK_MENU) || on(VK_LMENU) || on(VK_RMENU);
    return on(vk);
}

bool HeadlessHost::GetMouse(MousePos& pos) {
    ApplyPending();
    // pos is left untouched when the position is unknown.
    if (!mouseKnown_) return false;
    pos = mouse_;
    return true;
}

bool HeadlessHost::JoyGetPos(unsigned id, JoyInfo& out) {
    ApplyPending();
    auto m = manualJoy_.find(id);
    // An entry from SetJoystick overrides the script for that id completely; one marked absent
    // hides a scripted stick.
    if (m != manualJoy_.end()) {
        if (!m->second.first) return false;
        out = m->second.second;
        return true;
    }
    auto s = scriptedJoy_.find(id);
    if (s == scriptedJoy_.end()) return false;
    out = s->second;
    return true;
}

void HeadlessHost::SetKey(int vk, bool held) {
    if (vk > 0 && vk < 256) manual_[vk] = held;
}

void HeadlessHost::ReleaseAllKeys() {
    // Keys held by the script stay down.
    std::fill(std::begin(manual_), std::end(manual_), false);
}

void HeadlessHost::SetJoystick(unsigned id, bool present, JoyInfo info) { manualJoy_[id] = {present, info}; }

void HeadlessHost::SetMouse(int x, int y) {
    // Scripted clicks and wheel steps without a position of their own will use this one.
    mouse_.x = x;
    mouse_.y = y;
    mouseKnown_ = true;
}

namespace {

// Takes the next scripted answer of one kind, if any.
template <typename Q, typename T>
bool TakeFront(Q& queue, T& out) {
    // An empty queue leaves out as it was, so callers can preset a default.
    if (queue.empty()) return false;
    out = queue.front();
    queue.pop_front();
    return true;
}

} // namespace

bool HeadlessHost::TakeMessageBoxAnswer(int& result) {
    // One mutex guards the answer queues and the list of shown boxes.
    std::lock_guard<std::mutex> lock(answerMutex_);
    return TakeFront(script_.messageBoxAnswers, result);
}

bool HeadlessHost::TakeFileAnswer(FileAnswer& out) {
    std::lock_guard<std::mutex> lock(answerMutex_);
    return TakeFront(script_.fileAnswers, out);
}

bool HeadlessHost::TakeLaunchAnswer(LaunchDialogResult& out) {
    std::lock_guard<std::mutex> lock(answerMutex_);
    return TakeFront(script_.launchAnswers, out);
}

bool HeadlessHost::TakeTextAnswer(const TextDialogRequest& req, TextDialogResult& out) {
    std::lock_guard<std::mutex> lock(answerMutex_);
    if (script_.textAnswers.empty()) return false;
    out = script_.textAnswers.front();
    // A missing flag counts as keep, so text answers put into the script directly, without the
    // builder, still work.
    bool keep = script_.textAnswerKeepsCheck.empty() || script_.textAnswerKeepsCheck.front();
    script_.textAnswers.pop_front();
    // Dropped together with its answer; otherwise later answers would meet the wrong flag.
    if (!script_.textAnswerKeepsCheck.empty()) script_.textAnswerKeepsCheck.pop_front();
    if (keep) out.checkBox = req.checkBox;
    // A cancelled dialog hands back the request's text and check box, whatever the queued answer
    // held.
    if (!out.ok) {
        out.text = req.text;
        out.checkBox = req.checkBox;
    }
    return true;
}

void HeadlessHost::RecordMessageBox(ShownMessageBox box) {
    std::lock_guard<std::mutex> lock(answerMutex_);
    boxes_.push_back(std::move(box));
}

std::vector<ShownMessageBox> HeadlessHost::MessageBoxes() const {
    std::lock_guard<std::mutex> lock(answerMutex_);
    // Returned as a copy, so the caller can go through it after the lock is gone while more boxes
    // are recorded.
    return boxes_;
}

std::unique_ptr<HeadlessHost> CreateHeadless(Script script, std::string captureDir) {
    return std::make_unique<HeadlessHost>(std::move(script), std::move(captureDir));
}

HeadlessHost* Current() {
    if (!host::Installed()) return nullptr;
    // The cast yields null when some other kind of host is installed, which is how the dialogs
    // choose between script and system.
    return dynamic_cast<HeadlessHost*>(&host::Get());
}

} // namespace host::headless
