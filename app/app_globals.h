// The shell's globals: scene hand-over and what start-up decided.
#pragma once

#include <cstdint>

// Scene numbers.
enum SceneId {
    SCENE_TITLE = 0,
    SCENE_SELECT = 1,
    SCENE_PLAY = 2,
    SCENE_EDIT = 3,
};

// Game modes chosen on the title; 4 is the title's quit entry.
enum GameMode {
    GAMEMODE_WORLD = 0,
    GAMEMODE_SINGLE = 1,
    GAMEMODE_CONSTRUCTION = 2,
    GAMEMODE_REPLAY = 3,
    GAMEMODE_QUIT = 4,
};

// Scenes hand over only through these.
extern int32_t g_nScene;     // the scene the manager creates and runs
extern int32_t g_nNextScene; // chosen by the current scene, taken at the end of its fade-out
extern int32_t g_nPrevScene; // the scene just left
extern int32_t g_nGameMode;  // written only by the title
extern int32_t g_bTestPlay;  // the editor test-plays its stage

class PlayScene;
extern PlayScene* g_lpPlayScene; // the live play scene or null

// What start-up decided.
extern int32_t g_bActive;      // the application is active (frames run)
extern int32_t g_bWindowed;
extern int32_t g_nScreenBpp;
extern int32_t g_nFrameRate;
extern int32_t g_bTimerPacing; // DirectDraw presents without waiting for the vertical blank
