// Input changes into window messages. Every back end reports its keys and
// pointer through these, so a scripted key or click arrives exactly as the
// same key or click on the real host does.
#pragma once

#include <cstdint>

#include "host/core/host.h"

namespace host {

// One key going down or up.
struct KeyChange {
    int vk = 0;          // the key's own code: VK_LSHIFT, VK_RMENU ... stay sided here
    bool down = false;
    bool repeat = false; // a key-down of a key already down (auto-repeat)
    uint32_t mods = 0;   // kModShift | kModCtrl | kModAlt held with it
};

// The key message: WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP while
// Alt is held or for Alt itself. wParam is the side-less code (both Shift
// keys are VK_SHIFT, both Ctrl keys VK_CONTROL, both Alt keys VK_MENU);
// lParam holds a repeat count of 1 and, for a repeat, bit 30; mods as given.
Message KeyMessage(const KeyChange& k);

// The modifiers a set of held keys makes (held[256], sided or side-less).
uint32_t ModsFromHeld(const bool* held);

// Mouse buttons held, as bits.
constexpr uint32_t kButtonLeft = 1;
constexpr uint32_t kButtonRight = 2;
constexpr uint32_t kButtonMiddle = 4;
constexpr uint32_t ButtonBit(MouseButton b) { return 1u << static_cast<int>(b); }

// One change of the pointer, in picture coordinates.
struct PointerChange {
    enum class Kind { Move, Down, Up, Wheel };
    Kind kind = Kind::Move;
    MouseButton button = MouseButton::Left; // Down / Up
    int wheel = 0;                          // Wheel: steps, away from the user positive
    MousePos pos;                           // where the pointer is
};

// The mouse message of a change: WM_MOUSEMOVE, WM_xBUTTONDOWN / UP or
// WM_MOUSEWHEEL, lParam x | (y << 16). The wheel's wParam is the signed
// steps; the others' holds MK_LBUTTON (1), MK_RBUTTON (2) and MK_MBUTTON
// (0x10) for the buttons held after the change. `buttons` (kButtonLeft ...)
// is the set held before and is brought up to date. False when the change
// makes no message (a wheel turn of no steps).
bool PointerMessage(const PointerChange& c, uint32_t& buttons, Message& out);

} // namespace host
