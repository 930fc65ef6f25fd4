#include "host/ui/modal.h"

#include <bitset>

#include "host/core/headless.h"
#include "host/core/winconst.h"

namespace host::ui {

namespace {
// A headless run whose script never answers gives up after this many turns
// of the virtual clock (about five minutes of dialog time).
constexpr uint64_t kHeadlessTurnLimit = 20000;
constexpr uint32_t kTurnMs = 15;

// The keys that were down when a dialog opened. Until its release such a
// key's key-downs (auto-repeat included) and the text they type do not reach
// the dialog, so a key held from the game or from an outer dialog neither
// types nor presses anything.
struct HeldKeys {
    std::bitset<256> held;
    int textKey = 0;  // the key whose dropped key-down the next text belongs to

    void Take(EventSource& src) {
        for (int vk = 1; vk < 256; ++vk) held[vk] = src.KeyHeld(vk);
    }
    // True when the message is to be dropped.
    bool Drop(const Message& m) {
        switch (m.msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (m.wParam < 256 && held[m.wParam]) {
                textKey = static_cast<int>(m.wParam);
                return true;
            }
            textKey = 0;
            return false;
        case WM_HOST_TEXTINPUT:
            return textKey != 0;
        default:
            return false;
        }
    }
    void Released(int vk) {
        held[vk] = false;
        if (textKey == vk) textKey = 0;
    }
};

// Dialogs running on this thread, innermost last, with their pictures: a
// dialog opened from inside another is drawn over the outer one as it is now.
struct Running {
    DialogWindow* window;
    const std::vector<uint32_t>* background;
    HeldKeys* keys;
};
thread_local std::vector<Running> t_running;

// A key-up releases the key for every running dialog: an inner dialog may
// take the key-up an outer one waits for.
void NoteKeyUp(const Message& m) {
    if ((m.msg != WM_KEYUP && m.msg != WM_SYSKEYUP) || m.wParam >= 256) return;
    for (auto& r : t_running) r.keys->Released(static_cast<int>(m.wParam));
}
} // namespace

bool HostEventSource::Poll(Message& m) {
    if (!pumped_) {
        host::Get().PumpEvents();
        pumped_ = true;
    }
    return host::PeekMessage(m, true);
}

void HostEventSource::Wait() {
    pumped_ = false;
    ++turns_;
    host::Get().SleepMs(kTurnMs);
}

void HostEventSource::Present(const Canvas& c) { host::Get().PresentFrame(c.Pixels().data(), kScreenW, kScreenH); }

std::vector<uint32_t> HostEventSource::Background() { return host::Get().LastFrame(); }

uint64_t HostEventSource::NowMs() { return host::Get().NowMs(); }

bool HostEventSource::KeyHeld(int vk) { return host::Get().KeyHeld(vk); }

void HostEventSource::TextInput(bool on, const Rect& caret) {
    if (!on) {
        if (textOn_) host::Get().StopTextInput();
        textOn_ = false;
        return;
    }
    if (textOn_ && caret.x == caret_.x && caret.y == caret_.y && caret.h == caret_.h) return;
    host::Get().StartTextInput(caret.x, caret.y, caret.w, caret.h);
    textOn_ = true;
    caret_ = caret;
}

void HostEventSource::Forward(const Message& m) { host::DispatchMessage(m); }

void HostEventSource::Repost(const Message& m) { host::PostMessage(m); }

bool HostEventSource::Exhausted() {
    if (host::Get().Kind() != Backend::Headless) return false;
    return turns_ >= kHeadlessTurnLimit || !HeadlessInputPending();
}

bool HeadlessInputPending() {
    auto* h = host::headless::Current();
    if (!h) return false;
    Message m;
    if (host::PeekMessage(m, false)) return true;
    uint64_t f = h->FrameNumber();
    const auto& s = h->GetScript();
    for (const auto& e : s.events)
        if (e.frame > f) return true;
    for (const auto& k : s.holds)
        if (k.from > f) return true;
    return false;
}

bool DeliverMessage(DialogWindow& w, const Message& m, EventSource& src) {
    auto mx = static_cast<int16_t>(m.lParam & 0xFFFF);
    auto my = static_cast<int16_t>((m.lParam >> 16) & 0xFFFF);
    switch (m.msg) {
    case WM_KEYDOWN:
        w.KeyDown(static_cast<int>(m.wParam), m.mods);
        return true;
    case WM_HOST_TEXTINPUT:
        w.TextInput(m.text);
        return true;
    case WM_HOST_TEXTEDIT:
        w.Composition(m.text, static_cast<int>(m.wParam));
        return true;
    case WM_LBUTTONDOWN:
        w.MouseDown(mx, my, src.NowMs());
        return true;
    case WM_LBUTTONUP:
        w.MouseUp(mx, my);
        return true;
    case WM_MOUSEMOVE:
        w.MouseMove(mx, my);
        return true;
    case WM_MOUSEWHEEL:
        w.Wheel(static_cast<int>(static_cast<int64_t>(m.wParam)));
        return true;
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return true;
    case WM_CLOSE:
    case WM_QUIT:
    case WM_DESTROY:
        // The window is going away: the dialog closes first, then the main
        // loop sees the message.
        w.Procedure().OnClose(w);
        w.End(w.Result());
        src.Repost(m);
        return false;
    default:
        src.Forward(m);
        return true;
    }
}

int RunDialog(const DialogDef& def, DialogProcedure& proc, EventSource* src) {
    DialogWindow w(def, proc);
    w.Start();
    return RunWindow(w, src);
}

int RunWindow(DialogWindow& w, EventSource* src) {
    HostEventSource hostSrc;
    EventSource& s = src ? *src : hostSrc;
    DialogProcedure& proc = w.Procedure();
    Canvas canvas;
    std::vector<uint32_t> background;
    if (t_running.empty()) {
        background = s.Background();
    } else {
        canvas.SetPicture(*t_running.back().background);
        t_running.back().window->Draw(canvas);
        background = canvas.Pixels();
    }
    HeldKeys keys;
    keys.Take(s);
    t_running.push_back({&w, &background, &keys});
    struct Pop {
        ~Pop() { t_running.pop_back(); }
    } pop;
    while (!w.Ended()) {
        Message m;
        while (!w.Ended() && s.Poll(m)) {
            NoteKeyUp(m);
            if (keys.Drop(m)) continue;
            if (!DeliverMessage(w, m, s)) break;
        }
        if (w.Ended()) break;
        Rect caret;
        s.TextInput(w.CaretRect(caret), caret);
        canvas.SetPicture(background);
        w.Draw(canvas);
        s.Present(canvas);
        if (s.Exhausted()) {
            proc.OnDefault(w);
            w.End(w.Result());
            break;
        }
        s.Wait();
    }
    s.TextInput(false, {});
    // Put the frozen picture back, so no stale dialog stays on screen.
    canvas.SetPicture(background);
    s.Present(canvas);
    return w.Result();
}

} // namespace host::ui
