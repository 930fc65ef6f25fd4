// One player's input, sampled once per drawn frame into g_Input from the
// keyboard and a joystick, by the fixed mapping or through the key table
// of "user_data\CustomKey.dat"; filters for menus; the input history; the
// mouse for the editor; the shared menu cursor.
#pragma once

#include <cstdint>

#include "host/core/host.h"

// Direction bits (wDir) and button bits (wButton).
enum InputDir : uint16_t { INPUT_LEFT = 1, INPUT_RIGHT = 2, INPUT_UP = 4, INPUT_DOWN = 8 };
enum InputButton : uint16_t { INPUT_BUTTON1 = 1, INPUT_BUTTON2 = 2, INPUT_BUTTON3 = 4, INPUT_BUTTON4 = 8 };

struct InputHistEntry {
    int16_t wValue;
    int32_t nFrames;
};

struct InputState {
    uint16_t wDir;
    uint16_t wButton;
    uint16_t wRepeatHist;
    InputHistEntry hist[2][32]; // ring 0 directions, ring 1 buttons
    int32_t nHistHead[2];
    int32_t nDirCode;
    uint32_t nRepeatCountH;
    uint32_t nRepeatCountV;
    int32_t bTriggerLatch;
    uint16_t wJoyMask[4];
    int32_t bJoyPresent;
    int32_t nJoyRetry;
};

// The replay input word: wDir in the low 16 bits, wButton in the high 16.
inline uint32_t InputWord(const InputState& in) {
    return static_cast<uint32_t>(in.wDir) | (static_cast<uint32_t>(in.wButton) << 16);
}

constexpr int KEYDEV_KEYBOARD = 8;
constexpr uint16_t JOYAXIS_LEFT = 0x100;
constexpr uint16_t JOYAXIS_RIGHT = 0x200;
constexpr uint16_t JOYAXIS_UP = 0x400;
constexpr uint16_t JOYAXIS_DOWN = 0x800;

struct KeyAssign {
    int32_t nDevice;     // 0-7 joystick id, 8 keyboard
    uint16_t wCode;      // virtual key, axis code or joystick button mask
    uint16_t wReserved;  // not read
};

// The byte image of "user_data\CustomKey.dat" (76 bytes, little-endian).
struct KeyConfig {
    KeyAssign key[8];    // left, right, up, down, buttons 1-4
    int32_t nKeys;
    int32_t nJoysticks;
    int32_t bUseKeyConfig;
};
constexpr int KEYCONFIG_FILE_SIZE = 76;

struct Cursor {
    int32_t nX, nY;
    int32_t nPosX, nPosY;
    int32_t nSaveX, nSaveY;
    int32_t nSavePosX, nSavePosY;
};

struct MouseState {
    struct {
        int32_t x, y;
    } pt;
    int32_t bLeft, bRight;
    int32_t bLeftPush, bRightPush;
    int32_t bLeftRelease, bRightRelease;
};

extern InputState g_Input;
extern KeyConfig g_KeyConfig;
extern Cursor g_Cursor;

// Joystick answer in the shape the readers use.
struct JOYINFOEX {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwXpos;
    uint32_t dwYpos;
    uint32_t dwButtons;
};

int LoadCustomKey(const char* path, KeyConfig* table);
void SetDefaultKey(KeyConfig* table);
void InitJoyButtonMask(uint16_t* masks);
int GetInput(InputState* input, unsigned joystickId, int flags);
int GetInputMulti(InputState* inputs, int nPlayers);
int CheckJoyAxis(const JOYINFOEX* joyInfo, unsigned code);
int GetDirectionCode(const InputState* input);
void Input_Init(InputState* input);
void Input_ClearButtons(InputState* input);
void KeyRepeat(InputState* input);
void KeyTrigger(InputState* input, uint16_t mask);
void PushInputHistory(InputState* input);
int GetInputHistory(const InputState* input, int ring, int n);

int GetMouseState(MouseState* mouse, int flags, int bWindowed);

void MoveGridCursor(const InputState* input, Cursor* cursor, int cellW, int cellH, int x0, int y0, int maxX, int maxY);
void MoveListCursor(const InputState* input, Cursor* cursor, int32_t* pIndex, int32_t* pTop, int rowHeight, int base,
                    int other, int visible, int count, int bPageKeys);
void Cursor_Clear(Cursor* cursor);
void Cursor_Save(Cursor* cursor);
void Cursor_Restore(Cursor* cursor);

// GetAsyncKeyState's high bit: the key is held in this poll's snapshot.
inline bool KeyDown(int vk) { return host::Get().KeyHeld(vk); }
