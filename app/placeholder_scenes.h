// Scenes 2 and 3 until the play scene and the editor exist: they only take
// the hand-over (the stage in the stage globals, the globals below) and show
// an empty screen.
#pragma once

#include <cstdint>

class PlayScene {
public:
    PlayScene();
    void Frame();

    int32_t m_nFps = 0;        // the manager's measured frame rate
    // What the scene was handed.
    int32_t m_nFromScene = -1; // g_nPrevScene at set-up
    int32_t m_nGameMode = -1;
    int32_t m_nFrames = 0;
};

class EditScene {
public:
    EditScene();
    void Frame();

    int32_t m_nFromScene = -1;
    int32_t m_nFrames = 0;
};

// The play counters the play scene starts from (set by the select scene),
// and the stage file being played.
extern int32_t g_nWorld;       // world number; -1 single stages, -2 a user's stage file
extern int32_t g_nStage;
extern int32_t g_nStartLives;
extern char g_szPlayFile[260];

// The play scene's own data, freed at shutdown; nothing is held until the
// play scene exists.
void FreePlayItems();
void FreeBlockMap();
void DestroyPlayer();
void DestroyCharacterList();
