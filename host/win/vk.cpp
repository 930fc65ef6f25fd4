/*
 * Translates SDL's physical key positions into Windows virtual-key codes through one byte table
 * indexed by scancode. The table is filled on first use and only read afterwards, so a lookup is a
 * range check and an array read. The snapshot function runs each pressed scancode through that
 * lookup, marks the resulting code in the caller's array of 256 flags, and finishes by deriving
 * the side-less modifiers. That derivation must come last, because it reads the left and right
 * entries the loop has just set.
 */
#include "host/win/vk.h"

#include <SDL_scancode.h>
#include <array>

#include "host/core/winconst.h"

namespace host::win {
namespace {

// One pair of the table below. Several scancodes may share a virtual key (both Enter keys give
// VK_RETURN), so the mapping cannot be inverted from here.
struct ScanVk {
    // Used unchecked as an array index in BuildTable, so it must lie below SDL_NUM_SCANCODES.
    int scancode;
    // Must fit in one byte, since BuildTable narrows it to unsigned char.
    int vk;
};

// Keys that are not letters, digits or F1-F24.
constexpr ScanVk kScanTable[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_KP_EQUALS, 0x92},        // NEC '=' on the keypad
    {SDL_SCANCODE_EXECUTE, 0x2B},
    {SDL_SCANCODE_HELP, 0x2F},
    {SDL_SCANCODE_MENU, VK_APPS},
    {SDL_SCANCODE_SELECT, 0x29},
    {SDL_SCANCODE_STOP, 0xA9},
    {SDL_SCANCODE_MUTE, 0xAD},
    {SDL_SCANCODE_VOLUMEUP, 0xAF},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},
    {SDL_SCANCODE_INTERNATIONAL1, VK_OEM_102}, // Japanese ro (\ _)
    {SDL_SCANCODE_INTERNATIONAL2, 0x15},       // katakana/hiragana
    {SDL_SCANCODE_INTERNATIONAL3, VK_OEM_5},   // yen
    {SDL_SCANCODE_INTERNATIONAL4, 0x1C},       // henkan (convert)
    {SDL_SCANCODE_INTERNATIONAL5, 0x1D},       // muhenkan (non-convert)
    {SDL_SCANCODE_LANG1, 0x15},
    {SDL_SCANCODE_LANG2, 0x19},
    {SDL_SCANCODE_LANG3, 0xF1},
    {SDL_SCANCODE_LANG4, 0xF2},
    {SDL_SCANCODE_LANG5, 0xF3},                // hankaku/zenkaku
    {SDL_SCANCODE_CANCEL, 0x03},
    {SDL_SCANCODE_CLEAR, 0x0C},
    {SDL_SCANCODE_PRIOR, VK_PRIOR},
    {SDL_SCANCODE_RETURN2, VK_RETURN},
    {SDL_SCANCODE_SEPARATOR, VK_SEPARATOR},
    {SDL_SCANCODE_CRSEL, 0xF7},
    {SDL_SCANCODE_EXSEL, 0xF8},
    {SDL_SCANCODE_KP_CLEAR, 0x0C},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT},
    {SDL_SCANCODE_LALT, VK_LMENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT},
    {SDL_SCANCODE_RALT, VK_RMENU},
    {SDL_SCANCODE_RGUI, VK_RWIN},
    {SDL_SCANCODE_AUDIONEXT, 0xB0},
    {SDL_SCANCODE_AUDIOPREV, 0xB1},
    {SDL_SCANCODE_AUDIOSTOP, 0xB2},
    {SDL_SCANCODE_AUDIOPLAY, 0xB3},
    {SDL_SCANCODE_AUDIOMUTE, 0xAD},
    {SDL_SCANCODE_MEDIASELECT, 0xB5},
    {SDL_SCANCODE_MAIL, 0xB4},
    {SDL_SCANCODE_CALCULATOR, 0xB7},
    {SDL_SCANCODE_COMPUTER, 0xB6},
    {SDL_SCANCODE_AC_SEARCH, 0xAA},
    {SDL_SCANCODE_AC_HOME, 0xAC},
    {SDL_SCANCODE_AC_BACK, 0xA6},
    {SDL_SCANCODE_AC_FORWARD, 0xA7},
    {SDL_SCANCODE_AC_STOP, 0xA9},
    {SDL_SCANCODE_AC_REFRESH, 0xA8},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xAB},
    {SDL_SCANCODE_SLEEP, 0x5F},
};

// Starts from all zeros, so a scancode that no step below fills reads as "no virtual key".
std::array<unsigned char, SDL_NUM_SCANCODES> BuildTable() {
    std::array<unsigned char, SDL_NUM_SCANCODES> t{};
    // SDL numbers A to Z consecutively and the letters' virtual keys equal their ASCII capitals: i
    // = 2 puts 'C' (0x43) at SDL_SCANCODE_C.
    for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<unsigned char>('A' + i);
    // SDL orders the digit row 1 to 9 and then 0, unlike ASCII, so 0 needs its own assignment
    // after the loop.
    for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<unsigned char>('1' + i);
    t[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<unsigned char>(VK_F1 + i);
    // F13 to F24 are a separate block in SDL but follow F12 directly in the virtual keys, hence
    // the second loop: i = 0 gives 0x70 + 12 = 0x7C, VK_F13.
    for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F13 + i] = static_cast<unsigned char>(VK_F1 + 12 + i);
    // Runs last, so an entry of kScanTable would win over the ranges above if both named the same
    // scancode.
    for (const ScanVk& e : kScanTable) t[e.scancode] = static_cast<unsigned char>(e.vk);
    return t;
}

// The function-local static is built once, at the first call, and C++ makes that initialisation
// thread-safe.
const std::array<unsigned char, SDL_NUM_SCANCODES>& Table() {
    static const auto t = BuildTable();
    return t;
}

} // namespace

int VkFromScancode(int sdlScancode) {
    // Out-of-range scancodes get the same 0 as unmapped keys, so callers have one case to test.
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
    return Table()[static_cast<size_t>(sdlScancode)];
}

// Works by OR only and never clears an entry. An array reused without clearing would keep VK_SHIFT
// held after both shift keys were released.
void DeriveGenericModifiers(bool* held) {
    held[VK_SHIFT] = held[VK_SHIFT] || held[VK_LSHIFT] || held[VK_RSHIFT];
    held[VK_CONTROL] = held[VK_CONTROL] || held[VK_LCONTROL] || held[VK_RCONTROL];
    held[VK_MENU] = held[VK_MENU] || held[VK_LMENU] || held[VK_RMENU];
}

void VkSnapshotFromScancodes(const unsigned char* state, int numKeys, bool* held) {
    // Cleared before the null check, so a null state yields "nothing held" rather than stale
    // flags.
    for (int i = 0; i < 256; ++i) held[i] = false;
    if (!state) return;
    // Bounded by both sizes: numKeys protects the state array, SDL_NUM_SCANCODES the table.
    for (int sc = 0; sc < numKeys && sc < SDL_NUM_SCANCODES; ++sc)
        if (state[sc]) {
            // Unmapped keys give 0 and are skipped, so held[0] stays false.
            int vk = VkFromScancode(sc);
            if (vk) held[vk] = true;
        }
    DeriveGenericModifiers(held);
}

} // namespace host::win
