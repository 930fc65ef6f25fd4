/*
 * Builds the window messages for key and pointer changes. Nothing is posted here: the finished
 * Message goes back to the caller, who also owns the state between calls. That state is the held
 * modifiers passed in with each key, which ModsFromHeld can work out from a table of held keys,
 * and the button set that PointerMessage reads and updates.
 */
#include "host/core/input_messages.h"

namespace host {
namespace {

// Side-less code for key messages, as the window system sends them.
int MessageVk(int vk) {
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}

// Each coordinate is cut to 16 bits before packing, so a negative x cannot spill into y: (-1, 2)
// gives 0x2FFFF.
int64_t PackXY(MousePos p) {
    return static_cast<int64_t>(static_cast<uint16_t>(p.x) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16));
}

uint64_t ButtonFlags(uint32_t buttons) {
    return (buttons & kButtonLeft ? 0x1 : 0) | (buttons & kButtonRight ? 0x2 : 0) | (buttons & kButtonMiddle ? 0x10 : 0);
}

} // namespace

Message KeyMessage(const KeyChange& k) {
    const int vk = MessageVk(k.vk);
    // The test on vk makes Alt's own release a WM_SYSKEYUP even when mods no longer holds kModAlt.
    const bool alt = (k.mods & kModAlt) != 0 || vk == VK_MENU;
    Message m;
    m.msg = k.down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = static_cast<uint64_t>(vk);
    m.lParam = 1 | (k.repeat ? (int64_t{1} << 30) : 0);
    m.mods = k.mods;
    return m;
}

uint32_t ModsFromHeld(const bool* held) {
    auto any = [&](int a, int b, int c) { return held[a] || held[b] || held[c]; };
    return (any(VK_SHIFT, VK_LSHIFT, VK_RSHIFT) ? kModShift : 0) |
           (any(VK_CONTROL, VK_LCONTROL, VK_RCONTROL) ? kModCtrl : 0) |
           (any(VK_MENU, VK_LMENU, VK_RMENU) ? kModAlt : 0);
}

bool PointerMessage(const PointerChange& c, uint32_t& buttons, Message& out) {
    // Indexed by MouseButton, so both tables must keep the order Left, Right, Middle.
    static const uint32_t kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const uint32_t kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    out = Message{};
    out.lParam = PackXY(c.pos);
    switch (c.kind) {
    case PointerChange::Kind::Move:
        out.msg = WM_MOUSEMOVE;
        break;
    case PointerChange::Kind::Down:
        buttons |= ButtonBit(c.button);
        out.msg = kDown[static_cast<int>(c.button)];
        break;
    case PointerChange::Kind::Up:
        buttons &= ~ButtonBit(c.button);
        out.msg = kUp[static_cast<int>(c.button)];
        break;
    case PointerChange::Kind::Wheel:
        if (c.wheel == 0) return false;
        out.msg = WM_MOUSEWHEEL;
        out.wParam = static_cast<uint64_t>(static_cast<int64_t>(c.wheel));
        return true;
    }
    // Built after the switch, so a button just pressed is included and one just released is not.
    out.wParam = ButtonFlags(buttons);
    return true;
}

} // namespace host
