// Key names of the input scripts.
#include "host/core/key_names.h"

#include <cstdio>
#include <cstdlib>

#include "host/core/winconst.h"

namespace host {
namespace {

struct NameVk {
    const char* name;
    int vk;
};

// Searched from the top in both directions. Where a code has several names VkName returns the
// first, so VK_RETURN is written RETURN and not ENTER; keep the preferred name ahead of its
// aliases.
constexpr NameVk kNames[] = {
    {"LBUTTON", VK_LBUTTON}, {"RBUTTON", VK_RBUTTON}, {"MBUTTON", VK_MBUTTON},
    {"BACK", VK_BACK}, {"BACKSPACE", VK_BACK}, {"TAB", VK_TAB},
    {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN},
    {"SHIFT", VK_SHIFT}, {"CONTROL", VK_CONTROL}, {"CTRL", VK_CONTROL},
    {"MENU", VK_MENU}, {"ALT", VK_MENU}, {"PAUSE", VK_PAUSE},
    {"CAPITAL", VK_CAPITAL}, {"CAPSLOCK", VK_CAPITAL},
    {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE}, {"SPACE", VK_SPACE},
    {"PRIOR", VK_PRIOR}, {"PAGEUP", VK_PRIOR}, {"NEXT", VK_NEXT}, {"PAGEDOWN", VK_NEXT},
    {"END", VK_END}, {"HOME", VK_HOME},
    {"LEFT", VK_LEFT}, {"UP", VK_UP}, {"RIGHT", VK_RIGHT}, {"DOWN", VK_DOWN},
    {"SNAPSHOT", VK_SNAPSHOT}, {"INSERT", VK_INSERT}, {"DELETE", VK_DELETE},
    {"LWIN", VK_LWIN}, {"RWIN", VK_RWIN}, {"APPS", VK_APPS},
    {"MULTIPLY", VK_MULTIPLY}, {"ADD", VK_ADD}, {"SEPARATOR", VK_SEPARATOR},
    {"SUBTRACT", VK_SUBTRACT}, {"DECIMAL", VK_DECIMAL}, {"DIVIDE", VK_DIVIDE},
    {"NUMLOCK", VK_NUMLOCK}, {"SCROLL", VK_SCROLL},
    {"LSHIFT", VK_LSHIFT}, {"RSHIFT", VK_RSHIFT}, {"LCONTROL", VK_LCONTROL},
    {"RCONTROL", VK_RCONTROL}, {"LMENU", VK_LMENU}, {"RMENU", VK_RMENU},
    {"OEM_1", VK_OEM_1}, {"OEM_PLUS", VK_OEM_PLUS}, {"OEM_COMMA", VK_OEM_COMMA},
    {"OEM_MINUS", VK_OEM_MINUS}, {"OEM_PERIOD", VK_OEM_PERIOD}, {"OEM_2", VK_OEM_2},
    {"OEM_3", VK_OEM_3}, {"OEM_4", VK_OEM_4}, {"OEM_5", VK_OEM_5}, {"OEM_6", VK_OEM_6},
    {"OEM_7", VK_OEM_7}, {"OEM_102", VK_OEM_102},
};

// Changes ASCII letters only, so matching does not depend on the locale.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNoCase(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    // Both strings must end together, or PAGE would match PAGEUP.
    return i == a.size() && b[i] == 0;
}

} // namespace

int VkFromName(std::string_view name) {
    // A bare "VK_" keeps its prefix, matches nothing below and ends as -1.
    if (name.size() > 3 && SameNoCase(name.substr(0, 3), "VK_")) name.remove_prefix(3);
    if (name.empty()) return -1;
    // A single letter or digit means the key with that character, whose code is its ASCII value:
    // "5" gives 53. Code 5 itself has to be written 0x5.
    if (name.size() == 1) {
        char c = Upper(name[0]);
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    }
    for (const NameVk& e : kNames)
        if (SameNoCase(name, e.name)) return e.vk;
    // F12 gives VK_F1 + 11. Any other word of two or three characters starting with F that is not
    // in the table, such as F0, F25 or FX, ends here with -1.
    if (Upper(name[0]) == 'F' && name.size() <= 3) {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return -1;
            n = n * 10 + (name[i] - '0');
        }
        if (n >= 1 && n <= 24) return VK_F1 + n - 1;
        return -1;
    }
    if (name.size() == 7 && SameNoCase(name.substr(0, 6), "NUMPAD") && name[6] >= '0' && name[6] <= '9')
        return VK_NUMPAD0 + (name[6] - '0');
    // A number, decimal or 0x hexadecimal.
    std::string s(name);
    // Base 0 also reads a leading 0 as octal, so 010 is 8. The tests on end refuse trailing
    // characters and words without digits.
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 0);
    if (end && *end == 0 && end != s.c_str() && v >= 1 && v <= 255) return static_cast<int>(v);
    return -1;
}

std::string VkName(int vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
    if (vk >= VK_F1 && vk < VK_F1 + 24) return "F" + std::to_string(vk - VK_F1 + 1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return "NUMPAD" + std::to_string(vk - VK_NUMPAD0);
    for (const NameVk& e : kNames)
        if (e.vk == vk) return e.name;
    char buf[8];
    // Only the low byte is written, so the text takes five of the eight bytes with its terminator.
    // VkFromName reads this form back: 0x5F gives 95.
    std::snprintf(buf, sizeof buf, "0x%02X", vk & 0xFF);
    return buf;
}

} // namespace host
