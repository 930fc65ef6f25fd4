/*
 * Runs the title menu as a small state machine that Frame steps once per call. The first call
 * loads the pictures and builds the rows, then the handler for the current phase fades in, runs
 * the menu or fades out. Decide picks the next scene and starts the fade-out, and the scene
 * switches only when that fade ends. The rows, the cursor and the drawn labels must all follow the
 * same mode order.
 */
#include "app/title_scene.h"

#include "app/app_globals.h"
#include "app/shell_services.h"
#include "app/scene_manager.h"
#include "play/play_scene.h"

namespace {

constexpr int kMenuX = 240;      // labels
constexpr int kCursorX = 208;    // cursor mark
constexpr int kMenuY = 320;      // row 0
constexpr int kRowH = 32;

} // namespace

TitleScene::TitleScene()
    : m_nPhase(-1),
      m_Phase{&TitleScene::FadeIn, &TitleScene::Menu, &TitleScene::FadeOut},
      m_nBitmap{SURFACE_TITLE, SURFACE_FONTSP, SURFACE_ACCESSORY, SURFACE_WINDOW, SURFACE_FONT32},
      m_nEntryCount(0),
      m_nEntryMode{} {}

TitleScene::~TitleScene() {
    for (int32_t n : m_nBitmap) DDReleaseSurface(&g_Surface[n]);
}

void TitleScene::Frame() {
    KeyRepeat(&g_Input);
    KeyTrigger(&g_Input, 0);
    if (m_nPhase == -1) {
        try {
            Init();
        } catch (const SceneError& e) {
            DebugLogFatal(g_hWnd, "%s", e.text);
        }
        m_nPhase = 0;
    }
    // m_nPhase is public and indexes a table of three handlers, so a value outside 0 to 2 must not
    // reach the call.
    if (m_nPhase < 0 || m_nPhase > 2) return;
    const auto handler = m_Phase[m_nPhase];
    (this->*handler)();
}

void TitleScene::Init() {
    PlayMidi(&g_Midi, 0, 0, g_MidiTrackTable[0].szFile, g_MidiTrackTable[0].nLoop, 0);
    if (!DDCreateSurfaceFromBitmapList(g_Surface, m_nBitmap, 5))
        throw SceneError{"DDCreateSurfaceFromBitmapList Error"};

    m_nEntryCount = 0;
    // Modes without an entry are left out, so row and mode can differ: with modes 0 and 2 present,
    // the rows hold 0, 2, 3, 4 and mode 2 sits on row 1.
    for (int32_t mode = GAMEMODE_WORLD; mode <= GAMEMODE_CONSTRUCTION; ++mode)
        if (g_Construction.m_bEntry[mode]) m_nEntryMode[m_nEntryCount++] = mode;
    m_nEntryMode[m_nEntryCount++] = GAMEMODE_REPLAY;
    m_nEntryMode[m_nEntryCount++] = GAMEMODE_QUIT;

    // The cursor starts on the mode chosen last; without such an entry the
    // mode number itself is the row.
    int32_t row = g_nGameMode;
    for (int32_t i = 0; i < m_nEntryCount; ++i) {
        if (m_nEntryMode[i] == g_nGameMode) {
            row = i;
            break;
        }
    }
    if (row < 0 || row >= m_nEntryCount) row = 0;
    g_Cursor.nY = row;
}

void TitleScene::DrawScreen(bool bCursor) {
    SD* bb = &g_sdBackBuffer;
    SD* sp = &g_Surface[SURFACE_FONTSP];
    DDBltFast(bb, 0, 0, 640, 480, &g_Surface[SURFACE_TITLE], 0, 0, 0);
    DDBltFast(bb, 0, 16, 640, 64, sp, 0, 0, 1);
    int row = 0;
    for (int32_t mode = GAMEMODE_WORLD; mode <= GAMEMODE_CONSTRUCTION; ++mode) {
        if (!g_Construction.m_bEntry[mode]) continue;
        // The mode picks the label and the row its place: mode 2 on row 1 is cut from y 192 and
        // drawn at y 352.
        DDBltFast(bb, kMenuX, kMenuY + kRowH * row, 160, 32, sp, 0, 128 + 32 * mode, 1);
        ++row;
    }
    // Replay and quit labels, one picture of two rows.
    DDBltFast(bb, kMenuX, kMenuY + kRowH * row, 160, 64, sp, 0, 224, 1);
    if (bCursor)
        DDBltFast(bb, g_Cursor.nPosX, g_Cursor.nPosY, 32, 32, &g_Surface[SURFACE_ACCESSORY], 0, 0, 1);
}

void TitleScene::FadeIn() {
    DrawScreen(false);
    if (DDFadeIn(g_PaletteBackup, 0, 255, 0, 0, 0, 6, g_Palette, 0)) m_nPhase = 1;
}

void TitleScene::Menu() {
    MoveGridCursor(&g_Input, &g_Cursor, 0, kRowH, kCursorX, kMenuY, 0, m_nEntryCount - 1);
    DSPlayCursorSound(&g_Input, 2, SOUND_CURSOR);
    if (g_Input.wDir == 0 && (g_Input.wButton & 1)) {
        PlaySe(SOUND_DECIDE);
        Decide(m_nEntryMode[g_Cursor.nY]);
        return; // nothing is drawn on the frame of a decision
    }
    DrawScreen(true);
}

void TitleScene::Decide(int32_t nMode) {
    g_SceneManager.m_nListRow = 0;
    g_SceneManager.m_nFileMenuRow = 0;
    // Stored before the outcome is known, so even a cancelled replay choice is remembered.
    g_nGameMode = nMode;
    switch (nMode) {
    case GAMEMODE_REPLAY: {
        char path[260] = {};
        // Leaving here keeps phase 1, so the menu simply carries on next frame.
        if (!ReplayOpenDialog(path)) return;
        if (!LoadReplayForPlay(path)) return;
        g_nNextScene = SCENE_PLAY;
        m_nPhase = 2;
        break;
    }
    case GAMEMODE_QUIT:
        host::PostMessage(WM_CLOSE);
        break;
    default:
        g_nNextScene = SCENE_SELECT;
        m_nPhase = 2;
        break;
    }
}

void TitleScene::FadeOut() {
    DrawScreen(true);
    if (!DDFadeOut(g_PaletteBackup, 0, 255, 0, 0, 0, 6, g_Palette, 0)) return;
    DDClear(&g_sdBackBuffer, 16);
    Cursor_Clear(&g_Cursor);
    // Back to -1, so the next visit runs Init again and rebuilds the rows.
    m_nPhase = -1;
    g_nScene = g_nNextScene;
    g_nPrevScene = SCENE_TITLE;
}
