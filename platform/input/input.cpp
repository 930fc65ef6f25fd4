/*
 * Turns joystick and keyboard state into direction bits, a direction code and button bits, then
 * filters and records them. GetInput and GetInputMulti exclude each other through
 * g_KeyConfig.bUseKeyConfig, and whichever is inactive returns 0 without touching the record.
 * KeyRepeat and KeyTrigger work in place on a fresh reading and remove bits held over from earlier
 * calls, so they belong after the read and run once per frame. PushInputHistory stores whatever
 * bits are left at the moment it is called, and GetInputHistory looks them up by age.
 */
#include "platform/input/input.h"

InputState g_Input;
KeyConfig g_KeyConfig;

namespace {

constexpr int kJoyRetryFrames = 120;

// The joystick poll both readers share: an absent stick is asked again
// only after 120 skipped frames. True when it was asked and answered.
bool PollJoystick(InputState* state, unsigned id, JOYINFOEX* info) {
    if (!state->bJoyPresent && state->nJoyRetry > 0) {
        --state->nJoyRetry;
        return false;
    }
    info->dwSize = 52;
    info->dwFlags = 0x83; // X, Y and buttons
    host::JoyInfo j;
    if (!host::Get().JoyGetPos(id, j)) {
        state->bJoyPresent = 0;
        state->nJoyRetry = kJoyRetryFrames;
        return false;
    }
    info->dwXpos = j.x;
    info->dwYpos = j.y;
    info->dwButtons = j.buttons;
    state->bJoyPresent = 1;
    return true;
}

} // namespace

// Default layout, in which stick button i sets button bit i.
void InitJoyButtonMask(uint16_t* masks) {
    for (int i = 0; i < 4; ++i) masks[i] = static_cast<uint16_t>(1u << i);
}

// Bit 0 of flags enables the joystick and bit 1 the keyboard. The keyboard fills in just what the
// stick left idle, so a stick direction can be combined with keyboard buttons.
int GetInput(InputState* input, unsigned joystickId, int flags) {
    if (g_KeyConfig.bUseKeyConfig) return 0;
    JOYINFOEX ji{};
    bool joyRead = PollJoystick(input, joystickId, &ji);
    bool joyDir = false, joyButtons = false;
    if (joyRead && (flags & 1)) {
        // The code starts at 5 for centre, changes by 1 sideways and by 3 up or down. Up and left
        // gives 1, down and right gives 9.
        input->nDirCode = 5;
        input->wDir = 0;
        // Readings from 10001 to 55534 count as centred, so small stick movements are ignored.
        if (ji.dwXpos <= 10000) {
            input->wDir |= INPUT_LEFT;
            input->nDirCode -= 1;
        } else if (ji.dwXpos >= 55535) {
            input->wDir |= INPUT_RIGHT;
            input->nDirCode += 1;
        }
        if (ji.dwYpos <= 10000) {
            input->wDir |= INPUT_UP;
            input->nDirCode -= 3;
        } else if (ji.dwYpos >= 55535) {
            input->wDir |= INPUT_DOWN;
            input->nDirCode += 3;
        }
        joyDir = input->nDirCode != 5;
        input->wButton = 0;
        for (int i = 0; i < 4; ++i)
            if (ji.dwButtons & input->wJoyMask[i]) input->wButton |= static_cast<uint16_t>(1u << i);
        joyButtons = input->wButton != 0;
    }
    if (flags & 2) {
        if (!joyDir) {
            input->nDirCode = 5;
            input->wDir = 0;
            // These tests are independent, unlike the stick's. Left and right held together set
            // both bits, while their changes to the code cancel out.
            if (KeyDown(VK_LEFT)) {
                input->wDir |= INPUT_LEFT;
                input->nDirCode -= 1;
            }
            if (KeyDown(VK_RIGHT)) {
                input->wDir |= INPUT_RIGHT;
                input->nDirCode += 1;
            }
            if (KeyDown(VK_UP)) {
                input->wDir |= INPUT_UP;
                input->nDirCode -= 3;
            }
            if (KeyDown(VK_DOWN)) {
                input->wDir |= INPUT_DOWN;
                input->nDirCode += 3;
            }
        }
        if (!joyButtons) {
            input->wButton = 0;
            static const int keys[4] = {'Z', 'X', 'C', 'V'};
            for (int i = 0; i < 4; ++i)
                if (KeyDown(keys[i])) input->wButton |= static_cast<uint16_t>(1u << i);
        }
    }
    return 1;
}

// Uses the same limits as GetInput. A code that is not an axis gives 0, which lets the caller try
// it as a button mask.
int CheckJoyAxis(const JOYINFOEX* joyInfo, unsigned code) {
    switch (code) {
    case JOYAXIS_LEFT:
        return joyInfo->dwXpos <= 10000;
    case JOYAXIS_RIGHT:
        return joyInfo->dwXpos >= 55535;
    case JOYAXIS_UP:
        return joyInfo->dwYpos <= 10000;
    case JOYAXIS_DOWN:
        return joyInfo->dwYpos >= 55535;
    default:
        return 0;
    }
}

// Reads input through the key table, where entries 0 to 3 are left, right, up and down and the
// later ones are buttons.
int GetInputMulti(InputState* inputs, int nPlayers) {
    if (!g_KeyConfig.bUseKeyConfig) return 0;
    // The table's counts come from a file: keep them inside the tables.
    // Joystick j keeps its poll state in the j-th record, so no more sticks
    // than records (and device ids run 0-7).
    int nJoy = g_KeyConfig.nJoysticks;
    if (nJoy > nPlayers) nJoy = nPlayers;
    if (nJoy > 8) nJoy = 8;
    if (nJoy < 0) nJoy = 0;
    int nKeys = g_KeyConfig.nKeys;
    if (nKeys > 8) nKeys = 8;

    JOYINFOEX ji[8] = {};
    bool read[8] = {};
    // Sticks are polled once, ahead of the player loop, so the retry counter drops once per call
    // and the players share one reading.
    for (int j = 0; j < nJoy; ++j) read[j] = PollJoystick(&inputs[j], static_cast<unsigned>(j), &ji[j]);

    auto held = [&](int entry) -> bool {
        const KeyAssign& k = g_KeyConfig.key[entry];
        if (k.nDevice == KEYDEV_KEYBOARD) return KeyDown(k.wCode);
        // The range test must come before read is indexed, as the device number is taken from the
        // table.
        if (k.nDevice < 0 || k.nDevice >= nJoy || !read[k.nDevice]) return false;
        const JOYINFOEX& j = ji[k.nDevice];
        // A direction entry may hold an axis code or a button mask, so the button test still
        // follows when the axis test fails.
        if (entry < 4 && CheckJoyAxis(&j, k.wCode)) return true;
        return (j.dwButtons & k.wCode) != 0;
    };

    for (int i = 0; i < nPlayers; ++i) {
        InputState* in = &inputs[i];
        in->nDirCode = 5;
        in->wDir = 0;
        in->wButton = 0;
        if (held(0)) {
            in->wDir |= INPUT_LEFT;
            in->nDirCode -= 1;
        } else if (held(1)) {
            in->wDir |= INPUT_RIGHT;
            in->nDirCode += 1;
        }
        if (held(2)) {
            in->wDir |= INPUT_UP;
            in->nDirCode -= 3;
        } else if (held(3)) {
            in->wDir |= INPUT_DOWN;
            in->nDirCode += 3;
        }
        // nKeys is at most 8 here, which limits this to four buttons; a count of 4 or less gives
        // none.
        for (int b = 0; b + 4 < nKeys; ++b)
            if (held(4 + b)) in->wButton |= static_cast<uint16_t>(1u << b);
    }
    return 1;
}

// Works out the code from the bits alone. KeyRepeat clears bits in wDir without updating nDirCode,
// so this gives the code that matches what is left.
int GetDirectionCode(const InputState* input) {
    int code = 5;
    if (input->wDir & INPUT_LEFT) code = 4;
    else if (input->wDir & INPUT_RIGHT) code = 6;
    if (input->wDir & INPUT_UP) code -= 3;
    else if (input->wDir & INPUT_DOWN) code += 3;
    return code;
}

void Input_Init(InputState* input) {
    input->wDir = 0;
    input->nDirCode = 5;
}

void Input_ClearButtons(InputState* input) { input->wButton = 0; }

// Lets a new direction through at once, then holds it back and repeats it while it stays down.
// Sideways and vertical movement are counted apart, so tapping one does not disturb the other.
void KeyRepeat(InputState* input) {
    // The lowest four bits are the directions of the previous call and must be read before the
    // shift pushes them up. The history stores the bits as read, before any are cleared below.
    uint16_t prev = static_cast<uint16_t>((input->wRepeatHist >> 0) & 0x0F);
    input->wRepeatHist = static_cast<uint16_t>((input->wRepeatHist << 4) | input->wDir);
    uint16_t raw = input->wDir;
    struct Axis {
        uint16_t bits;
        uint32_t* count;
    } axes[2] = {{INPUT_LEFT | INPUT_RIGHT, &input->nRepeatCountH}, {INPUT_UP | INPUT_DOWN, &input->nRepeatCountV}};
    for (const Axis& a : axes) {
        if ((raw & a.bits) != (prev & a.bits)) {
            *a.count = 0;
        } else {
            ++*a.count;
            // A held direction next passes when the count reaches 24, the first multiple of 8 from
            // 20 on, and then on every eighth call.
            if (!(*a.count >= 20 && *a.count % 8 == 0)) input->wDir = static_cast<uint16_t>(input->wDir & ~a.bits);
        }
    }
}

// Passes a button press for one call, then hides the masked buttons until they have been released.
// A mask of 0 means all four.
void KeyTrigger(InputState* input, uint16_t mask) {
    if (mask == 0) mask = 0x0F;
    uint16_t raw = input->wButton;
    if (!input->bTriggerLatch) {
        for (int i = 0; i < 4; ++i) {
            uint16_t bit = static_cast<uint16_t>(1u << i);
            if ((mask & bit) && (raw & bit)) {
                input->bTriggerLatch = 1;
                return;
            }
        }
        return;
    }
    // While the latch is set, a second masked button pressed before the first is let go is hidden
    // as well. raw keeps the real state for the release test below.
    input->wButton = static_cast<uint16_t>(input->wButton & ~(mask & 0x0F));
    if (!(raw & mask & 0x0F)) input->bTriggerLatch = 0;
}

// Stores runs instead of single frames, with directions in ring 0 and buttons in ring 1. Five
// calls with value 1 followed by one with 0 leave the entries 1 for 5 frames and 0 for 1 frame.
void PushInputHistory(InputState* input) {
    const int16_t values[2] = {static_cast<int16_t>(input->wDir), static_cast<int16_t>(input->wButton)};
    for (int r = 0; r < 2; ++r) {
        int head = input->nHistHead[r] & 31;
        InputHistEntry& e = input->hist[r][head];
        if (e.wValue != values[r]) {
            head = (head + 1) % 32;
            input->nHistHead[r] = head;
            input->hist[r][head] = {values[r], 1};
        } else if (e.nFrames != 2147483647) {
            ++e.nFrames;
        }
    }
}

// Returns the value from n pushes ago, where 0 is the latest. If the newest run is 0 for 3 frames
// and the one before is 1 for 5, then n 4 gives k 5, which becomes 2 after the first run and falls
// in the second, so the result is 1.
int GetInputHistory(const InputState* input, int ring, int n) {
    ring = ring ? 1 : 0;
    int idx = input->nHistHead[ring] & 31;
    // Widened before the addition so that the largest n cannot overflow.
    int64_t k = static_cast<int64_t>(n) + 1;
    for (int i = 0; i < 32; ++i) {
        const InputHistEntry& e = input->hist[ring][idx];
        if (k > e.nFrames) {
            k -= e.nFrames;
            // Adding 31 modulo 32 steps back one entry. If n reaches past the stored history, the
            // index comes full circle and the newest value is returned.
            idx = (idx + 31) % 32;
        }
    }
    return input->hist[ring][idx].wValue;
}
