// Key and mouse messages: the same key and pointer changes make the same
// messages on the real host (SDL events through its own event pump) and on
// the headless host (the same changes as a script).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <ostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/core/headless.h"
#include "host/core/input_messages.h"
#include "host/win/sdl_host.h"
#include "host/win/vk.h"
#include "tests/driver/driver.h"

namespace {

// The part of a message the two hosts are compared on. Other parts, such as its text, are left
// out, and the defaulted comparison needs all four fields equal.
struct Seen {
    uint32_t msg = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint32_t mods = 0;
    bool operator==(const Seen&) const = default;
};

// Lets a failed EXPECT_EQ print the messages readably instead of as raw bytes. The stream goes
// back to decimal at the end, since std::hex would otherwise stay set for whatever is printed
// next.
std::ostream& operator<<(std::ostream& o, const Seen& s) {
    return o << "{msg 0x" << std::hex << s.msg << " wParam 0x" << s.wParam << " lParam 0x" << s.lParam << " mods "
             << s.mods << std::dec << "}";
}

// KeyRepeat is a change of its own because each host is told of it differently: the script gets a
// Press inside the held range, the SDL event gets its repeat flag.
enum class Do { KeyDown, KeyRepeat, KeyUp, Move, ButtonDown, ButtonUp, Wheel };

// One change: arg is the key (sided) for keys, the MouseButton for buttons,
// the steps for the wheel; x, y the pointer for moves.
struct Step {
    Do what;
    int arg;
    int x, y;
    // The single message this change must give. Both hosts are held to it, so a step can't stand
    // for a change that makes none or several.
    Seen expect;
};

constexpr int64_t Key1 = 1;
// Bit 30 says that the key was already down, and the low bits count one press, which gives
// 0x40000001. The releases in the table expect plain Key1, without that bit.
constexpr int64_t KeyRepeat = 1 | (int64_t{1} << 30);
// Packs x into the low 16 bits and y into the next 16. Going through uint16_t first keeps the sign
// bits of a negative x out of the y half: XY(-5, 3) is 0xFFFB | 0x30000 = 0x3FFFB. The result
// itself is never negative.
constexpr int64_t XY(int x, int y) {
    return static_cast<int64_t>(static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr int kLeft = static_cast<int>(host::MouseButton::Left);
constexpr int kRight = static_cast<int>(host::MouseButton::Right);
constexpr int kMiddle = static_cast<int>(host::MouseButton::Middle);
using host::kModAlt;
using host::kModCtrl;
using host::kModShift;

// The steps form one continuous session, so their order matters: held keys, held buttons and the
// pointer position carry over from step to step. Button and wheel steps leave x and y at 0 because
// their expected position is that of the last Move. Each KeyUp needs an earlier KeyDown of the
// same sided key, since the headless run builds the held range from the pair. A step put in the
// middle can change what later steps must expect.
const std::vector<Step> kSteps = {
    // Sided modifiers reach the window procedure side-less.
    {Do::KeyDown, VK_LSHIFT, 0, 0, {WM_KEYDOWN, VK_SHIFT, Key1, kModShift}},
    {Do::KeyDown, 'A', 0, 0, {WM_KEYDOWN, 'A', Key1, kModShift}},
    {Do::KeyRepeat, 'A', 0, 0, {WM_KEYDOWN, 'A', KeyRepeat, kModShift}},
    {Do::KeyUp, 'A', 0, 0, {WM_KEYUP, 'A', Key1, kModShift}},
    {Do::KeyUp, VK_LSHIFT, 0, 0, {WM_KEYUP, VK_SHIFT, Key1, 0}},
    {Do::KeyDown, VK_RSHIFT, 0, 0, {WM_KEYDOWN, VK_SHIFT, Key1, kModShift}},
    {Do::KeyUp, VK_RSHIFT, 0, 0, {WM_KEYUP, VK_SHIFT, Key1, 0}},
    {Do::KeyDown, VK_RCONTROL, 0, 0, {WM_KEYDOWN, VK_CONTROL, Key1, kModCtrl}},
    {Do::KeyDown, VK_ESCAPE, 0, 0, {WM_KEYDOWN, VK_ESCAPE, Key1, kModCtrl}},
    {Do::KeyUp, VK_ESCAPE, 0, 0, {WM_KEYUP, VK_ESCAPE, Key1, kModCtrl}},
    {Do::KeyUp, VK_RCONTROL, 0, 0, {WM_KEYUP, VK_CONTROL, Key1, 0}},
    // With Alt held, and for Alt itself, the system-key messages.
    {Do::KeyDown, VK_LMENU, 0, 0, {WM_SYSKEYDOWN, VK_MENU, Key1, kModAlt}},
    {Do::KeyDown, 'X', 0, 0, {WM_SYSKEYDOWN, 'X', Key1, kModAlt}},
    {Do::KeyUp, 'X', 0, 0, {WM_SYSKEYUP, 'X', Key1, kModAlt}},
    {Do::KeyUp, VK_LMENU, 0, 0, {WM_SYSKEYUP, VK_MENU, Key1, 0}},
    {Do::KeyDown, VK_RMENU, 0, 0, {WM_SYSKEYDOWN, VK_MENU, Key1, kModAlt}},
    {Do::KeyUp, VK_RMENU, 0, 0, {WM_SYSKEYUP, VK_MENU, Key1, 0}},
    // Buttons carry what is held after the change; the wheel its steps.
    {Do::Move, 0, 100, 200, {WM_MOUSEMOVE, 0, XY(100, 200), 0}},
    {Do::ButtonDown, kLeft, 0, 0, {WM_LBUTTONDOWN, 0x1, XY(100, 200), 0}},
    {Do::Move, 0, 110, 210, {WM_MOUSEMOVE, 0x1, XY(110, 210), 0}},
    {Do::ButtonDown, kRight, 0, 0, {WM_RBUTTONDOWN, 0x3, XY(110, 210), 0}},
    {Do::ButtonUp, kLeft, 0, 0, {WM_LBUTTONUP, 0x2, XY(110, 210), 0}},
    {Do::Move, 0, -5, 3, {WM_MOUSEMOVE, 0x2, XY(-5, 3), 0}}, // dragged off the picture
    {Do::ButtonUp, kRight, 0, 0, {WM_RBUTTONUP, 0, XY(-5, 3), 0}},
    {Do::Move, 0, 639, 479, {WM_MOUSEMOVE, 0, XY(639, 479), 0}},
    {Do::ButtonDown, kMiddle, 0, 0, {WM_MBUTTONDOWN, 0x10, XY(639, 479), 0}},
    {Do::ButtonUp, kMiddle, 0, 0, {WM_MBUTTONUP, 0, XY(639, 479), 0}},
    {Do::Wheel, 2, 0, 0, {WM_MOUSEWHEEL, 2, XY(639, 479), 0}},
    {Do::Wheel, -1, 0, 0, {WM_MOUSEWHEEL, static_cast<uint64_t>(int64_t{-1}), XY(639, 479), 0}},
};

// Both ranges include their ends and rely on the Win32 numbering, where the key messages and the
// mouse messages each lie together. WM_CHAR falls inside the first range, so it would be counted
// as well.
bool IsInput(uint32_t msg) {
    return (msg >= WM_KEYDOWN && msg <= WM_SYSKEYUP) || (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL);
}

// The key and mouse messages queued now.
std::vector<Seen> TakeInput() {
    std::vector<Seen> out;
    host::Message m;
    // Peeking removes each message, so this runs until the queue is empty. Messages that are not
    // input are taken too and dropped, and can't turn up in a later step.
    while (host::PeekMessage(m))
        if (IsInput(m.msg)) out.push_back({m.msg, m.wParam, m.lParam, m.mods});
    return out;
}

// The headless host: each change in a frame of its own, as script lines.
std::vector<std::vector<Seen>> RunHeadless() {
    host::headless::Script sc;
    // The frame in which each key went down. The script describes a held key as a range of frames,
    // which is known only once the release comes.
    std::map<int, uint64_t> downAt;
    for (size_t i = 0; i < kSteps.size(); ++i) {
        const Step& s = kSteps[i];
        // Script frames count from 1 here, so step 0 happens in frame 1.
        const uint64_t f = i + 1;
        const auto b = static_cast<host::MouseButton>(s.arg);
        switch (s.what) {
        // Nothing goes into the script yet; a key that is never released in the table would never
        // be pressed on this host.
        case Do::KeyDown: downAt[s.arg] = f; break;
        case Do::KeyRepeat: sc.Press(s.arg, f); break;
        // The range includes its last frame, so it ends one before the release. 'A' goes down in
        // step 1 (frame 2) and up in step 3 (frame 4), which makes Hold('A', 2, 3) and a key-up
        // message in frame 4.
        case Do::KeyUp: sc.Hold(s.arg, downAt[s.arg], f - 1); break;
        case Do::Move: sc.MouseMove(f, s.x, s.y); break;
        case Do::ButtonDown: sc.MouseDown(f, b); break;
        case Do::ButtonUp: sc.MouseUp(f, b); break;
        case Do::Wheel: sc.Wheel(f, s.arg); break;
        }
    }
    // The session is made from the finished script, so every step has to be in it by now.
    testdriver::HeadlessSession session(sc);
    std::vector<std::vector<Seen>> seen;
    for (size_t i = 0; i < kSteps.size(); ++i) {
        // Taken before StepFrame, because the input of frame 1 is already due when the session has
        // just been made. Stepping first would shift each step's messages by one.
        seen.push_back(TakeInput());
        // The snapshot keeps the sided code alongside the side-less one.
        if (i == 0) {
            // Step 0 is the press of the left Shift, so this is the moment when both codes must
            // read as held.
            EXPECT_TRUE(session.Host().KeyHeld(VK_LSHIFT));
            EXPECT_TRUE(session.Host().KeyHeld(VK_SHIFT));
        }
        session.StepFrame();
    }
    return seen;
}

// Searches the host's own scancode table backwards, so the test needs no second table that could
// disagree with it. The first match wins. A key without a scancode fails the test but doesn't stop
// the run, which goes on with scancode 0.
int ScancodeOf(int vk) {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (host::win::VkFromScancode(sc) == vk) return sc;
    ADD_FAILURE() << "no scancode for key " << vk;
    return 0;
}

// Builds the modifier mask from the sided keys held. Other keys add nothing: left Shift and 'A'
// together give just KMOD_LSHIFT.
Uint16 SdlMod(const std::set<int>& held) {
    static const std::pair<int, Uint16> kMods[] = {{VK_LSHIFT, KMOD_LSHIFT}, {VK_RSHIFT, KMOD_RSHIFT},
                                                   {VK_LCONTROL, KMOD_LCTRL}, {VK_RCONTROL, KMOD_RCTRL},
                                                   {VK_LMENU, KMOD_LALT},     {VK_RMENU, KMOD_RALT}};
    Uint16 mod = 0;
    for (const auto& [vk, bit] : kMods)
        if (held.count(vk)) mod = static_cast<Uint16>(mod | bit);
    return mod;
}

// SDL numbers the buttons left 1, middle 2, right 3, which differs from the flags expected in
// wParam (0x1, 0x10, 0x2). Anything that is neither left nor right becomes the middle button.
Uint32 SdlButton(int b) {
    return b == kLeft ? SDL_BUTTON_LEFT : b == kRight ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
}

// The real host: each change as the SDL event a device would give, taken
// by the host's own event pump. SDL's modifier state is already the new one
// when a key event is made, as it is for a real keyboard.
std::vector<std::vector<Seen>> RunReal() {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // Copied before setenv, which may invalidate the string getenv returned. From here on the old
    // pointer only tells whether the variable was set at all.
    const std::string saved = old ? old : "";
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The dummy driver has to be chosen before the host is created, so that SDL needs no display.
    host::Install(host::win::CreateSdlHost());
    // Drops input queued while the host started, which would otherwise be counted with step 0.
    TakeInput();
    std::vector<std::vector<Seen>> seen;
    std::set<int> keys;
    Uint32 buttons = 0;
    int x = 0, y = 0;
    for (const Step& s : kSteps) {
        SDL_Event e{};
        switch (s.what) {
        case Do::KeyDown:
        case Do::KeyRepeat:
        case Do::KeyUp:
            // The set changes before SdlMod reads it, so the release of a modifier already comes
            // without its own bit and the step can expect mods 0.
            if (s.what == Do::KeyUp) keys.erase(s.arg);
            else keys.insert(s.arg);
            e.type = s.what == Do::KeyUp ? SDL_KEYUP : SDL_KEYDOWN;
            e.key.state = s.what == Do::KeyUp ? SDL_RELEASED : SDL_PRESSED;
            e.key.repeat = s.what == Do::KeyRepeat;
            e.key.keysym.scancode = static_cast<SDL_Scancode>(ScancodeOf(s.arg));
            e.key.keysym.mod = SdlMod(keys);
            break;
        case Do::Move:
            // Kept for the button and wheel events that follow, as their steps carry no position.
            x = s.x;
            y = s.y;
            e.type = SDL_MOUSEMOTION;
            e.motion.state = buttons;
            e.motion.x = x;
            e.motion.y = y;
            break;
        case Do::ButtonDown:
        case Do::ButtonUp:
            // SDL_BUTTON turns the number into a mask bit, so this is SDL's own set of held
            // buttons, passed on with later motion events.
            if (s.what == Do::ButtonDown) buttons |= SDL_BUTTON(SdlButton(s.arg));
            else buttons &= ~SDL_BUTTON(SdlButton(s.arg));
            e.type = s.what == Do::ButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = static_cast<Uint8>(SdlButton(s.arg));
            e.button.state = s.what == Do::ButtonDown ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
            break;
        case Do::Wheel:
            e.type = SDL_MOUSEWHEEL;
            e.wheel.y = s.arg;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            e.wheel.mouseX = x;
            e.wheel.mouseY = y;
            break;
        }
        // SDL_PushEvent gives 1 only when the event was queued; 0 means a filter dropped it and a
        // negative value is an error.
        EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        // Each event is taken before the next is pushed, which ties the messages to their step.
        seen.push_back(TakeInput());
    }
    // Must come before the caller starts the headless session, which brings a host of its own.
    host::Uninstall();
    if (old) ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else ::unsetenv("SDL_VIDEODRIVER");
    return seen;
}

// The runs follow one another, each with its own host, and are then compared step by step with the
// table rather than just with each other. Two hosts that agree on a wrong message still fail.
TEST(InputMessages, BothHostsMakeTheSameMessagesOfTheSameChanges) {
    const auto real = RunReal();
    const auto headless = RunHeadless();
    // These stop the test on a short result, which the loop would otherwise index past its end.
    ASSERT_EQ(real.size(), kSteps.size());
    ASSERT_EQ(headless.size(), kSteps.size());
    for (size_t i = 0; i < kSteps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        // A list of exactly one message, so a missing or an extra message fails as well as a wrong
        // one.
        const std::vector<Seen> expect = {kSteps[i].expect};
        EXPECT_EQ(real[i], expect);
        EXPECT_EQ(headless[i], expect);
    }
}

TEST(InputMessages, PointerMessageKeepsTheButtonsHeld) {
    // Passed in and out: PointerMessage updates the held buttons here, and the message's wParam
    // shows them after the change.
    uint32_t buttons = 0;
    host::Message m;
    host::PointerChange c;
    c.kind = host::PointerChange::Kind::Down;
    c.button = host::MouseButton::Right;
    ASSERT_TRUE(host::PointerMessage(c, buttons, m));
    EXPECT_EQ(buttons, host::kButtonRight);
    c.kind = host::PointerChange::Kind::Up;
    c.button = host::MouseButton::Left; // not held: nothing to take away
    ASSERT_TRUE(host::PointerMessage(c, buttons, m));
    EXPECT_EQ(m.msg, WM_LBUTTONUP);
    // The release of a button that isn't held still makes its message, with the right button's 0x2
    // left in place.
    EXPECT_EQ(m.wParam, 0x2u);
    EXPECT_EQ(buttons, host::kButtonRight);
    c.kind = host::PointerChange::Kind::Wheel;
    c.wheel = 0;
    EXPECT_FALSE(host::PointerMessage(c, buttons, m)); // no steps, no message
}

} // namespace
