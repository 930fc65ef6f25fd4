/*
 * Lets the player pick a world, a single stage, a stage file or the editor, and hands the choice
 * on through globals. Frame sets the scene up once, then calls the handler for the current phase:
 * fade-in, selection, fade-out. A decision fills the play globals, stores g_nNextScene and moves
 * to the fade-out, which alone changes g_nScene. g_Cursor.nY is the chosen row throughout, counted
 * from the top of the whole list and not of the visible page; the scene manager remembers rows
 * because this object is deleted between visits.
 */
#include "app/select_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/shell_services.h"
#include "edit/edit_scene.h"
#include "play/play_scene.h"
#include "app/scene_manager.h"
#include "stage/sjis.h"

namespace {

constexpr int kListX = 64;
constexpr int kListY = 128;      // row 0 of the list and the menu
constexpr int kRowH = 32;
// Ten rows of 32 pixels from y 128 end at 448, inside the 480-line screen.
constexpr int kVisibleRows = 10;
constexpr int kCursorX = 32;
constexpr int kMenuRows = 3;

constexpr auto kWorldSelect = stage::Sjis("^ﾜｰﾙﾄﾞｾﾚｸﾄ@");
constexpr auto kStageSelect = stage::Sjis("^ｽﾃｰｼﾞｾﾚｸﾄ@");
constexpr auto kHighScore = stage::Sjis("^ﾊｲｽｺｱ@");
constexpr auto kWorld = stage::Sjis("^ﾜｰﾙﾄﾞ@");
constexpr auto kStage = stage::Sjis("^ｽﾃｰｼﾞ@");
constexpr auto kEdit = stage::Sjis("^ｴﾃﾞｨｯﾄ@");
constexpr auto kPlay = stage::Sjis("ｱｿﾌﾞ");
constexpr auto kBack = stage::Sjis("ﾓﾄﾞﾙ");

// Built-in stage names; the kanji parts are converted once.
const std::string& WorldNameFormat() {
    static const std::string s = Cp932("data\\通常%d-%d.%s");
    return s;
}
const std::string& SingleNameFormat() {
    static const std::string s = Cp932("data\\地獄%d.%s");
    return s;
}

} // namespace

// Loads nothing: phase -1 leaves that to the first Frame, where a failure can be caught and
// logged. m_nBitmap names the surfaces that Init loads and the destructor releases, so both work
// from one list.
SelectScene::SelectScene()
    : m_nPhase(-1),
      m_Phase{&SelectScene::FadeIn, &SelectScene::Select, &SelectScene::FadeOut},
      m_nBitmap{SURFACE_WINDOW, SURFACE_FONT32, SURFACE_ACCESSORY},
      m_nListTop(0) {}

SelectScene::~SelectScene() {
    for (int32_t n : m_nBitmap) DDReleaseSurface(&g_Surface[n]);
}

void SelectScene::Frame() {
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
    // m_Phase has three entries, so no other phase may index it.
    if (m_nPhase < 0 || m_nPhase > 2) return;
    const auto handler = m_Phase[m_nPhase];
    (this->*handler)();
}

// The rows index the record's tables of 100 entries; start-up holds both counts to 0..100. Any
// mode other than the world mode counts single stages.
int32_t SelectScene::ListCount() const {
    return g_nGameMode == GAMEMODE_WORLD ? g_GameRecord.m_nWorldsOpen : g_GameRecord.m_nSinglesOpen;
}

void SelectScene::Init() {
    PlayMidi(&g_Midi, 0, 0, g_MidiTrackTable[0].szFile, g_MidiTrackTable[0].nLoop, 0);
    if (!DDCreateSurfaceFromBitmapList(g_Surface, m_nBitmap, 3))
        throw SceneError{"DDCreateSurfaceFromBitmapList Error"};
    // A stage started from here is an ordinary play, so a flag left over from the editor must not
    // survive.
    g_bTestPlay = 0;
    // The play scene's colour cycling changes entries from 192 on.
    if (IsDirectDraw() && g_lpDDPalette && g_nDDBpp == 8) DDSetHardwarePalette(192, 62, g_Palette);
    m_nListTop = 0;
    if (g_nGameMode == GAMEMODE_CONSTRUCTION) {
        g_Cursor.nY = g_SceneManager.m_nFileMenuRow;
    } else {
        // The row is absolute, so the page has to be worked out from it: row 14 gives a top of 14
        // - 9 = 5, and rows 5 to 14 are shown with the cursor on the last.
        g_Cursor.nY = g_SceneManager.m_nListRow;
        // A remembered row below the first page is brought into view.
        if (g_Cursor.nY >= kVisibleRows) m_nListTop = g_Cursor.nY - (kVisibleRows - 1);
    }
}

// Init sets the cursor's row but not the pixel position used here, so FadeIn passes false and the
// cursor first appears once Select has run its move call.
void SelectScene::DrawScreen(bool bCursor) {
    DDDrawWindow(&g_sdBackBuffer, 1, 1, 638, 478, &g_Surface[SURFACE_WINDOW], 1, 31);
    if (g_nGameMode == GAMEMODE_CONSTRUCTION)
        DrawFileMenu();
    else
        DrawList();
    if (bCursor)
        DDBltFast(&g_sdBackBuffer, g_Cursor.nPosX, g_Cursor.nPosY, 32, 32, &g_Surface[SURFACE_ACCESSORY], 0, 0, 1);
}

void SelectScene::DrawList() {
    SD* bb = &g_sdBackBuffer;
    SD* font = &g_Surface[SURFACE_FONT32];
    const bool worlds = g_nGameMode == GAMEMODE_WORLD;
    DDDrawText(bb, 128, 32, 32, 32, font, (worlds ? kWorldSelect : kStageSelect).c_str());
    DDDrawText(bb, 352, 96, 32, 32, font, kHighScore.c_str());
    const int32_t count = ListCount();
    // A full page, or what is left of the list: 12 entries with top 0 show 10 rows, with top 5
    // they show 7. A top beyond the count gives a negative number and the loop draws nothing.
    const int32_t rows = count >= m_nListTop + kVisibleRows ? kVisibleRows : count - m_nListTop;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t n = m_nListTop + i;
        const int y = kListY + kRowH * i;
        const int32_t best = worlds ? g_GameRecord.m_nWorldBest[n] : g_GameRecord.m_nSingleBest[n];
        const int32_t clear = worlds ? g_GameRecord.m_bWorldClear[n] : g_GameRecord.m_bSingleClear[n];
        DDDrawTextF(bb, kListX, y, 32, 32, font, "%s%d", worlds ? kWorld.s : kStage.s, n + 1);
        DDDrawTextF(bb, 352, y, 32, 32, font, "%3d P", best);
        if (clear) DDDrawText(bb, 544, y, 32, 32, font, "#");
    }
}

// The order of the three rows must match the cases in DecideFileMenu, and their number kMenuRows.
void SelectScene::DrawFileMenu() {
    SD* bb = &g_sdBackBuffer;
    SD* font = &g_Surface[SURFACE_FONT32];
    DDDrawText(bb, 128, 32, 32, 32, font, kEdit.c_str());
    DDDrawText(bb, kListX, kListY, 32, 32, font, kPlay.c_str());
    DDDrawText(bb, kListX, kListY + kRowH, 32, 32, font, kEdit.c_str());
    DDDrawText(bb, kListX, kListY + 2 * kRowH, 32, 32, font, kBack.c_str());
}

void SelectScene::FadeIn() {
    DrawScreen(false);
    if (DDFadeIn(g_PaletteBackup, 0, 255, 0, 0, 0, 6, g_Palette, 0)) m_nPhase = 1;
}

void SelectScene::Select() {
    if (g_nGameMode == GAMEMODE_CONSTRUCTION)
        MoveGridCursor(&g_Input, &g_Cursor, 0, kRowH, kCursorX, kListY, 0, kMenuRows - 1);
    else
        MoveListCursor(&g_Input, &g_Cursor, &g_Cursor.nY, &m_nListTop, kRowH, kListY, kCursorX, kVisibleRows,
                       ListCount(), 1);
    DSPlayCursorSound(&g_Input, 3, SOUND_CURSOR);

    // Requiring no direction keeps a decision from falling on a frame in which the cursor may also
    // be moving.
    if (g_Input.wDir == 0 && (g_Input.wButton & 1)) {
        if (g_nGameMode == GAMEMODE_CONSTRUCTION)
            DecideFileMenu(g_Cursor.nY);
        else
            DecideList(g_Cursor.nY);
        return; // nothing is drawn on the frame of a decision
    }
    if (g_Input.wDir == 0 && (g_Input.wButton & 2)) {
        PlaySe(SOUND_CANCEL);
        g_nNextScene = SCENE_TITLE;
        m_nPhase = 2;
        // The title's entries are numbered like the game modes, so this puts its cursor back on
        // the entry the player came from. The fade-out still draws the cursor in its old place,
        // since it uses the pixel position and not the row.
        g_Cursor.nY = g_nGameMode;
        return;
    }
    DrawScreen(true);
}

// Turns a zero-based row into the one-based numbers of the play globals and the file name. Row 2
// of the worlds gives world 3, stage 1 and a name with "3-1"; row 2 of the single stages gives
// world -1, stage 3 and a name with "3".
void SelectScene::DecideList(int32_t nRow) {
    if (nRow < 0 || nRow >= ListCount()) return; // an empty list has nothing to choose
    const bool worlds = g_nGameMode == GAMEMODE_WORLD;
    if (worlds) {
        g_nWorld = nRow + 1;
        g_nStage = 1;
        g_nStartLives = g_Construction.m_nStartLives[0];
        std::snprintf(g_szPlayFile, sizeof g_szPlayFile, WorldNameFormat().c_str(), nRow + 1, 1, "stg7k");
    } else {
        g_nWorld = -1;
        g_nStage = nRow + 1;
        g_nStartLives = g_Construction.m_nStartLives[1];
        std::snprintf(g_szPlayFile, sizeof g_szPlayFile, SingleNameFormat().c_str(), nRow + 1, "stg7k");
    }
    // When the stage is not found the phase stays at 1, so the list goes on; the globals set above
    // keep their new values until the next decision overwrites them.
    if (!FindStageForPlay(g_szPlayFile)) {
        PlaySe(SOUND_ERROR);
        return;
    }
    PlaySe(SOUND_DECIDE);
    g_SceneManager.m_nListRow = nRow;
    g_nNextScene = SCENE_PLAY;
    m_nPhase = 2;
}

void SelectScene::DecideFileMenu(int32_t nRow) {
    PlaySe(SOUND_DECIDE);
    // Stored before the row is acted on, so the menu reopens on it whichever way the player
    // leaves.
    g_SceneManager.m_nFileMenuRow = nRow;
    switch (nRow) {
    case 0:
        PlayStageFile();
        break;
    case 1:
        InitEditData();
        g_nNextScene = SCENE_EDIT;
        m_nPhase = 2;
        break;
    default:
        g_nNextScene = SCENE_TITLE;
        m_nPhase = 2;
        g_Cursor.nY = g_nGameMode;
        break;
    }
}

// Asks for a stage file and starts it. The phase changes only when the whole chain succeeds; a
// cancelled dialog, a refused path or a failed load leaves the menu running. There is no early
// return, because dialog mode has to be switched off again at the end.
void SelectScene::PlayStageFile() {
    DDSetDialogMode(1);
    g_nWorld = -2;
    g_nStage = 1;
    g_nStartLives = g_Construction.m_nStartLives[2];
    Cursor_Save(&g_Cursor);
    g_Cursor.nY = 0;
    host::Get().ShowMouseCursor(true);
    static const std::string title = Cp932("読み込むファイルの選択");
    // Pairs of description and pattern, each ended by a zero; the literal's own terminator adds
    // the second zero that closes the list.
    static const char filter[] =
        "StageFile ( *.stg7k*;*.rpl7k*;*.stg7_*;*.rpl7_* )\0*.stg7k*;*.rpl7k*;*.stg7_*;*.rpl7_*\0";
    if (OpenFileDialog(g_hWnd, g_szPlayFile, "user_data\\stg7\\", title.c_str(), filter,
                       "stg7k*;rpl7k*;stg7_*;rpl7_*")) {
        if (!GetRelativePath(g_szPlayFile)) {
            static const std::string msg =
                Cp932("ゲーム本体が存在するドライブとは異なるドライブからはファイルをロードできません！");
            ErrBoxF("%s", msg.c_str());
        } else if (!LoadStageForPlay(g_szPlayFile)) {
            // The loader said why and left the game as it was: the player
            // stays in the menu and can choose another file.
        } else {
            // The path goes in first because SplitStageName and ReadStageBestScore are given
            // nothing but this structure. A file without a readable score starts from a best of 0.
            std::snprintf(g_StageFileInfo.m_szPlayBase, sizeof g_StageFileInfo.m_szPlayBase, "%s", g_szPlayFile);
            SplitStageName(&g_StageFileInfo);
            if (!ReadStageBestScore(&g_StageFileInfo)) g_StageFileInfo.m_nPlayBest = 0;
            g_nNextScene = SCENE_PLAY;
            m_nPhase = 2;
        }
    }
    DDSetDialogMode(0);
}

void SelectScene::FadeOut() {
    DrawScreen(true);
    if (!DDFadeOut(g_PaletteBackup, 0, 255, 0, 0, 0, 6, g_Palette, 0)) return;
    // The handler returns above until the fade is complete. The frame that ends it presents a
    // cleared buffer, and the manager creates the next scene on the following frame, which can
    // read g_nPrevScene to see where it came from.
    DDClear(&g_sdBackBuffer, 16);
    m_nPhase = -1;
    g_nScene = g_nNextScene;
    g_nPrevScene = SCENE_SELECT;
}
