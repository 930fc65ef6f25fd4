#include "host/core/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <zlib.h>

#include "host/sys/thread.h"
#include "host/text/cp932.h"
#include "host/win/vk.h"

namespace host::headless {

// --- script builders ----------------------------------------------------

Script& Script::Hold(int vk, uint64_t from, uint64_t to) {
    holds.push_back({from, to, vk});
    return *this;
}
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
    r.text = host::text::Utf8ToCp932(utf8);
    textAnswers.push_back(std::move(r));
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
    now_.store(script_.clockStart);
}

uint64_t HeadlessHost::NowMs() { return now_.load(); }

void HeadlessHost::SleepMs(uint32_t ms) {
    now_.fetch_add(ms);
    // While a worker thread runs, let real time pass too, so the virtual
    // clock cannot race past a worker that is doing real work.
    if (LiveThreadCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(ms, 20)));
}

bool HeadlessHost::CreateMainWindow(const std::string& titleUtf8, bool fullscreen, int width, int height) {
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
    if (started_) return;
    started_ = true;
    pendingFrame_ = 1;
}

void HeadlessHost::ApplyPending() {
    if (!pendingFrame_) return;
    uint64_t f = pendingFrame_;
    pendingFrame_ = 0;
    ApplyFrame(f);
}

void HeadlessHost::PresentFrame(const uint32_t* xrgb, int width, int height) {
    if (!started_) Start();
    ApplyPending(); // a frame whose input nobody looked at still has its messages
    if (xrgb && width > 0 && height > 0) {
        lastFrame_.assign(xrgb, xrgb + static_cast<size_t>(width) * static_cast<size_t>(height));
        frameW_ = width;
        frameH_ = height;
    }
    ++frame_;
    if (script_.captures.count(frame_)) {
        captured_[frame_] = lastFrame_;
        if (!captureDir_.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frame_));
            std::string path = captureDir_ + "/" + name;
            if (!WritePng(path, lastFrame_.data(), frameW_, frameH_))
                std::fprintf(stderr, "headless host: cannot write %s\n", path.c_str());
        }
    }
    if (script_.quitAfter != 0 && frame_ == script_.quitAfter) host::PostMessage(WM_CLOSE);
    pendingFrame_ = frame_ + 1;
}

void HeadlessHost::PostMouse(uint32_t msg) {
    uint64_t flags = (mouseButtons_[0] ? 0x1 : 0) | (mouseButtons_[1] ? 0x2 : 0) | (mouseButtons_[2] ? 0x10 : 0);
    int64_t lp = static_cast<int64_t>(static_cast<uint16_t>(mouse_.x) |
                                      (static_cast<uint32_t>(static_cast<uint16_t>(mouse_.y)) << 16));
    host::PostMessage(msg, flags, lp);
}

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
    auto down = [&](int k) { return held[k] || manual_[k]; };
    const uint32_t mods = ((down(VK_SHIFT) || down(VK_LSHIFT) || down(VK_RSHIFT)) ? kModShift : 0) |
                          ((down(VK_CONTROL) || down(VK_LCONTROL) || down(VK_RCONTROL)) ? kModCtrl : 0) |
                          ((down(VK_MENU) || down(VK_LMENU) || down(VK_RMENU)) ? kModAlt : 0);
    auto postKey = [&](uint32_t msg, int vk) {
        Message m;
        m.msg = msg;
        m.wParam = static_cast<uint64_t>(vk);
        m.lParam = 1; // repeat count 1
        m.mods = mods;
        host::PostMessage(std::move(m));
    };
    for (int vk = 1; vk < 256; ++vk)
        if (scripted_[vk] && !held[vk] && !isButton(vk)) postKey(WM_KEYUP, vk);
    for (int vk = 1; vk < 256; ++vk) {
        if (isButton(vk)) continue;
        bool pressed = std::find(presses.begin(), presses.end(), vk) != presses.end();
        if (held[vk] && (!scripted_[vk] || pressed)) postKey(WM_KEYDOWN, vk);
    }
    std::copy(held, held + 256, scripted_);

    for (const ScriptEvent& e : script_.events) {
        if (e.frame != f) continue;
        switch (e.kind) {
        case ScriptEvent::Kind::Press:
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
            PostMouse(WM_MOUSEMOVE);
            break;
        case ScriptEvent::Kind::MouseDown:
        case ScriptEvent::Kind::MouseUp: {
            bool down = e.kind == ScriptEvent::Kind::MouseDown;
            if (e.movesMouse) {
                mouse_.x = e.x;
                mouse_.y = e.y;
                PostMouse(WM_MOUSEMOVE);
            }
            int b = static_cast<int>(e.button);
            mouseButtons_[b] = down;
            static const uint32_t kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
            static const uint32_t kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
            PostMouse(down ? kDown[b] : kUp[b]);
            break;
        }
        case ScriptEvent::Kind::Wheel: {
            int64_t lp = static_cast<int64_t>(static_cast<uint16_t>(mouse_.x) |
                                              (static_cast<uint32_t>(static_cast<uint16_t>(mouse_.y)) << 16));
            host::PostMessage(WM_MOUSEWHEEL, static_cast<uint64_t>(static_cast<int64_t>(e.wheel)), lp);
            break;
        }
        case ScriptEvent::Kind::Post:
            host::PostMessage(e.post);
            break;
        }
    }

    scriptedJoy_.clear();
    for (unsigned id : script_.sticks) scriptedJoy_[id] = JoyInfo{};
    for (const JoyRange& r : script_.joys)
        if (f >= r.from && f <= r.to) scriptedJoy_[r.id] = r.info;
}

bool HeadlessHost::KeyHeld(int vk) {
    ApplyPending();
    if (vk <= 0 || vk >= 256) return false;
    auto on = [&](int k) { return scripted_[k] || manual_[k]; };
    if (vk == VK_LBUTTON) return mouseButtons_[0] || on(vk);
    if (vk == VK_RBUTTON) return mouseButtons_[1] || on(vk);
    if (vk == VK_MBUTTON) return mouseButtons_[2] || on(vk);
    if (vk == VK_SHIFT) return on(VK_SHIFT) || on(VK_LSHIFT) || on(VK_RSHIFT);
    if (vk == VK_CONTROL) return on(VK_CONTROL) || on(VK_LCONTROL) || on(VK_RCONTROL);
    if (vk == VK_MENU) return on(VK_MENU) || on(VK_LMENU) || on(VK_RMENU);
    return on(vk);
}

bool HeadlessHost::GetMouse(MousePos& pos) {
    ApplyPending();
    if (!mouseKnown_) return false;
    pos = mouse_;
    return true;
}

bool HeadlessHost::JoyGetPos(unsigned id, JoyInfo& out) {
    ApplyPending();
    auto m = manualJoy_.find(id);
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
    std::fill(std::begin(manual_), std::end(manual_), false);
}

void HeadlessHost::SetJoystick(unsigned id, bool present, JoyInfo info) { manualJoy_[id] = {present, info}; }

void HeadlessHost::SetMouse(int x, int y) {
    mouse_.x = x;
    mouse_.y = y;
    mouseKnown_ = true;
}

namespace {

// Takes the next scripted answer of one kind, if any.
template <typename Q, typename T>
bool TakeFront(Q& queue, T& out) {
    if (queue.empty()) return false;
    out = queue.front();
    queue.pop_front();
    return true;
}

} // namespace

bool HeadlessHost::TakeMessageBoxAnswer(int& result) {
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
    bool keep = script_.textAnswerKeepsCheck.empty() || script_.textAnswerKeepsCheck.front();
    script_.textAnswers.pop_front();
    if (!script_.textAnswerKeepsCheck.empty()) script_.textAnswerKeepsCheck.pop_front();
    if (keep) out.checkBox = req.checkBox;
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
    return boxes_;
}

std::unique_ptr<HeadlessHost> CreateHeadless(Script script, std::string captureDir) {
    return std::make_unique<HeadlessHost>(std::move(script), std::move(captureDir));
}

HeadlessHost* Current() {
    if (!host::Installed()) return nullptr;
    return dynamic_cast<HeadlessHost*>(&host::Get());
}

// --- PNG ------------------------------------------------------------------

namespace {
void PutBe32(std::vector<unsigned char>& v, uint32_t x) {
    v.push_back(static_cast<unsigned char>(x >> 24));
    v.push_back(static_cast<unsigned char>(x >> 16));
    v.push_back(static_cast<unsigned char>(x >> 8));
    v.push_back(static_cast<unsigned char>(x));
}
void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    PutBe32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutBe32(out, static_cast<uint32_t>(crc));
}
} // namespace

bool WritePng(const std::string& path, const uint32_t* xrgb, int width, int height) {
    if (!xrgb || width <= 0 || height <= 0) return false;
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        const uint32_t* row = xrgb + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            raw.push_back(static_cast<unsigned char>(row[x] >> 16));
            raw.push_back(static_cast<unsigned char>(row[x] >> 8));
            raw.push_back(static_cast<unsigned char>(row[x]));
        }
    }
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
    z.resize(zlen);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    PutBe32(ihdr, static_cast<uint32_t>(width));
    PutBe32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

} // namespace host::headless
