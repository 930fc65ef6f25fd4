// The editor's file commands and test play: the file menu, saving and
// loading stages and palettes, the default palette, the music choice, and
// the toolbar's test-play, save and save-palette-as buttons.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/shell_services.h"
#include "edit/edit_scene.h"
#include "play/play_scene.h"
#include "platform/util/filedialog.h"
#include "platform/util/pathutil.h"
#include "stage/loader_thread.h"
#include "stage/model.h"
#include "stage/sjis.h"
#include "stage/small_files.h"
#include "stage/stage_file.h"

namespace {

constexpr auto kFileMenu = stage::Sjis<256>(
    " ｼﾝｷｻｸｾｲ\n ^ｽﾃｰｼﾞ@ﾉ^ｾｰﾌﾞ@\n ^ｽﾃｰｼﾞ@ﾉ^ﾆｭｰｾｰﾌﾞ@\n ^ｽﾃｰｼﾞ@ﾉ^ﾛｰﾄﾞ@\n ^ﾊﾟﾚｯﾄ@ﾉﾐ^ﾆｭｰｾｰﾌﾞ@\n"
    " ^ﾊﾟﾚｯﾄ@ﾉﾐ^ﾛｰﾄﾞ@\n ^ﾃﾞﾌｫﾙﾄﾊﾟﾚｯﾄ@ﾉｼﾃｲ\n ﾓﾄﾞﾙ");
constexpr auto kSaved = stage::Sjis<32>("^ｾｰﾌﾞ@ｼﾏｼﾀ!");
constexpr auto kNewQuestion = stage::Sjis<64>("ｲﾏﾉ^ｽﾃｰｼﾞ@ﾄ^ﾊﾟﾚｯﾄ@ｦﾊｷｼﾏｽ");
constexpr auto kNewChoice = stage::Sjis<32>(" ｼﾝｷｻｸｾｲ\n ﾓﾄﾞﾙ");

constexpr int kFileMenuBackRow = 7;
constexpr int kMainMenuFileRow = 16;

// A dialog filter: one label and its patterns, closed by an empty entry.
std::string Filter(const std::string& label, const std::string& pattern) {
    std::string f = label;
    f.push_back('\0');
    f += pattern;
    f.push_back('\0');
    f.push_back('\0');
    return f;
}

const char* PaletteFilter() {
    static const std::string f = Filter("PaletteFile ( *.plt7k )", "*.plt7k");
    return f.c_str();
}

// The tag of this edition's stage files: "stg7k" and the program version.
std::string StageTag() {
    char tag[16];
    std::snprintf(tag, sizeof tag, "stg7k%s", g_szVersion);
    return tag;
}

int WriteStage(const char* path) {
    return SaveStageFile(&g_StageHeader, &g_StageCells, &g_PartsTable, &g_szBlockNames, &g_szCharaNames,
                         &g_szItemNames, nullptr, path);
}

// Copies a chosen name into a path buffer of the same size.
void SetPath(char (&dst)[GAME_PATH_SIZE], const char* src) { std::snprintf(dst, sizeof dst, "%s", src); }

// The cursor image of the editor's windows.
void DrawCursorImage(SD* dst) {
    DDBltFast(dst, g_Cursor.nPosX, g_Cursor.nPosY, 32, 32, &g_Surface[SURFACE_ACCESSORY], 0, 0, 1);
}

} // namespace

// ---- test play ----

void EditScene::TestPlay(SD*) {
    g_bTestPlay = 1;
    std::snprintf(g_szPlayFile, sizeof g_szPlayFile, "%s", g_szStagePath);
    g_nNextScene = SCENE_PLAY;
    m_nState = EDITSTATE_FADEOUT;
}

void EditScene::BtnTestPlay(SD* dst) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_DECIDE);
    TestPlay(dst);
}

// ---- the file menu ----

void EditScene::FileMenu(SD* dst) {
    if (m_nSubState == 0) {
        g_Cursor.nY = kFileMenuBackRow;
        m_nSubState = 1;
    }
    if (m_nSubState == 1) {
        MoveGridCursor(&g_Input, &g_Cursor, 0, 32, 64, 112, 0, 7);
        DSPlayCursorSound(&g_Input, 2, SOUND_CURSOR);
        if (g_Input.wButton & INPUT_BUTTON1) {
            PlaySe(SOUND_DECIDE);
            switch (g_Cursor.nY) {
            case 0:
                Cursor_Save(&g_Cursor);
                g_Cursor.nY = 1;
                m_nSubState = 3;
                break;
            case 1:
                if (SaveStage(1)) {
                    Cursor_Save(&g_Cursor);
                    m_nSubState = 2;
                }
                break;
            case 2: SaveStage(0); break;
            case 3: LoadStage(); break;
            case 4: SavePalette(); break;
            case 5: LoadPalette(); break;
            case 6: SelectDefaultPalette(); break;
            default:
                g_Cursor.nY = kMainMenuFileRow;
                m_nState = EDITSTATE_MAINMENU;
                m_nSubState = 0;
                break;
            }
            return;
        }
        if (g_Input.wButton & INPUT_BUTTON2) {
            PlaySe(SOUND_CANCEL);
            g_Cursor.nY = kMainMenuFileRow;
            m_nState = EDITSTATE_MAINMENU;
            m_nSubState = 0;
            return;
        }
        DrawEditorBack(dst, true);
        DDDrawWindowText(dst, 64, 112, 512, 256, &g_Surface[SURFACE_WINDOW], 1, 31, &g_Surface[SURFACE_FONT32], 32, 32,
                         kFileMenu.c_str(), 0);
        DrawCursorImage(dst);
        return;
    }
    if (m_nSubState == 2) {
        if (g_Input.wButton & INPUT_BUTTON1) {
            PlaySe(SOUND_DECIDE);
            Cursor_Restore(&g_Cursor);
            m_nSubState = 1;
            return;
        }
        DrawEditorBack(dst, true);
        DDDrawWindowText(dst, 64, 112, 512, 256, &g_Surface[SURFACE_WINDOW], 1, 31, &g_Surface[SURFACE_FONT32], 32, 32,
                         kFileMenu.c_str(), 0);
        DDDrawWindowText(dst, 176, 224, 288, 32, &g_Surface[SURFACE_WINDOW], 1, 31, &g_Surface[SURFACE_FONT32], 32, 32,
                         kSaved.c_str(), 0);
        return;
    }
    // Sub-state 3: the question before a new stage.
    MoveGridCursor(&g_Input, &g_Cursor, 0, 32, 160, 224, 0, 1);
    DSPlayCursorSound(&g_Input, 2, SOUND_CURSOR);
    if (g_Input.wButton & INPUT_BUTTON1) {
        PlaySe(SOUND_DECIDE);
        if (g_Cursor.nY == 0) {
            InitEditData();
            // The new stage may be smaller than the old one: the view and the
            // parked map cursor go onto its start.
            m_nPageMode = PAGEMODE_PALETTE;
            m_pPageBlock = nullptr;
            m_pPageChara = nullptr;
            m_pPageItem = nullptr;
            CenterOnStart(&g_Cursor.nSaveX, &g_Cursor.nSaveY);
        }
        g_Cursor.nY = 0;
        m_nSubState = 1;
        return;
    }
    if (g_Input.wButton & INPUT_BUTTON2) {
        PlaySe(SOUND_CANCEL);
        g_Cursor.nY = 0;
        m_nSubState = 1;
        return;
    }
    DrawEditorBack(dst, true);
    DDDrawWindow(dst, 160, 192, 320, 96, &g_Surface[SURFACE_WINDOW], 1, 31);
    DDDrawText(dst, 160, 200, 16, 16, &g_Surface[SURFACE_FONT16], kNewQuestion.c_str());
    DDDrawText(dst, 160, 224, 32, 32, &g_Surface[SURFACE_FONT32], kNewChoice.c_str());
    DrawCursorImage(dst);
}

// ---- stages ----

int32_t EditScene::SaveStage(int32_t bOverwrite) {
    const std::string tag = StageTag();
    char ext[MAX_PATH] = {};
    if (!GetExtension(ext, g_szStagePath)) ext[0] = 0;

    // This edition's own file: written over without a question. The writer
    // reports a failure itself; only a written file counts as saved.
    if (tag == ext && g_szStagePath[0] && bOverwrite) return WriteStage(g_szStagePath) == 1 ? 1 : 0;

    // An earlier-edition file or another version's: its name with the tag.
    char name[MAX_PATH] = {};
    const bool bEarlier = std::strlen(ext) >= 5 && std::strncmp(ext, "stg7_", 5) == 0;
    if (bEarlier || (g_szStagePath[0] && bOverwrite))
        if (!ChangeExtension(name, g_szStagePath, tag.c_str())) name[0] = 0;

    const std::string filter = Filter("StageFile ( *." + tag + " )", "*." + tag);
    static const std::string title = Cp932("保存先のファイルの選択");
    DDSetDialogMode(1);
    if (SaveFileDialog(g_hWnd, name, "user_data\\stg7\\", title.c_str(), filter.c_str(), tag.c_str(), 1)) {
        if (WriteStage(name) == 1) SetPath(g_szStagePath, name);
    }
    DDSetDialogMode(0);
    return 0;
}

int32_t EditScene::LoadStage() {
    static const std::string title = Cp932("読み込むファイルの選択");
    static const std::string filter = Filter("StageFile ( *.stg7k*;*.stg7_* )", "*.stg7k*;*.stg7_*");
    char name[MAX_PATH] = {};
    DDSetDialogMode(1);
    const int ok = OpenFileDialog(g_hWnd, name, "user_data\\stg7", title.c_str(), filter.c_str(), "stg7k*;stg7_*");
    DDSetDialogMode(0);
    if (!ok) return 1;
    // The loader puts the file in place only when all of it was read.
    if (!g_LoadThread.Load(&g_StageHeader, &g_StageCells, &g_PartsTable, &g_szBlockNames, &g_szCharaNames,
                           &g_szItemNames, nullptr, name, &g_StageCellsUndo, 1))
        return 0;
    SetPath(g_szStagePath, name);
    // The page pointers pointed into the old map and pens.
    m_nPageMode = PAGEMODE_PALETTE;
    m_pPageBlock = nullptr;
    m_pPageChara = nullptr;
    m_pPageItem = nullptr;
    DDReleaseSurface(&g_Surface[SURFACE_BACK]);
    LoadBackSurface(&g_Surface[SURFACE_BACK], &g_StageHeader);
    CenterOnStart(&g_Cursor.nSaveX, &g_Cursor.nSaveY);
    return 1;
}

// ---- palettes ----

void EditScene::SavePalette() {
    static const std::string title = Cp932("保存先のファイルの選択");
    char name[MAX_PATH] = {};
    DDSetDialogMode(1);
    if (SaveFileDialog(g_hWnd, name, "user_data\\plt7", title.c_str(), PaletteFilter(), "plt7k", 0)) {
        if (SavePaletteFile(&g_PartsTable, &g_szBlockNames, &g_szCharaNames, &g_szItemNames, name) == 1)
            SetPath(g_szPalettePath, name);
    }
    DDSetDialogMode(0);
}

void EditScene::LoadPalette() {
    static const std::string title = Cp932("読み込むファイルの選択");
    char name[MAX_PATH] = {};
    DDSetDialogMode(1);
    if (OpenFileDialog(g_hWnd, name, "user_data\\plt7", title.c_str(), PaletteFilter(), "plt7k")) {
        // The map keeps its own copies of the parts.
        if (LoadPaletteFile(&g_PartsTable, &g_szBlockNames, &g_szCharaNames, &g_szItemNames, name) == 1)
            SetPath(g_szPalettePath, name);
    }
    DDSetDialogMode(0);
}

void EditScene::SelectDefaultPalette() {
    static const std::string title = Cp932("デフォルトパレットの選択");
    char name[MAX_PATH] = {};
    DDSetDialogMode(1);
    if (OpenFileDialog(g_hWnd, name, "user_data\\plt7", title.c_str(), PaletteFilter(), "plt7k")) {
        // A file on another drive cannot be named relative to the program.
        if (GetRelativePath(name)) {
            SetPath(g_EditConfig.m_szDefaultPalette, name);
            WriteEditConfig(&g_EditConfig, EDIT_CONFIG_PATH);
        }
    }
    DDSetDialogMode(0);
}

void SelectMidiFile() {
    static const std::string title = Cp932("読み込むファイルの選択");
    static const std::string filter = Filter("MidiFile ( *.mid )", "*.mid");
    char name[MAX_PATH] = {};
    DDSetDialogMode(1);
    if (OpenFileDialog(g_hWnd, name, "midi", title.c_str(), filter.c_str(), "mid")) {
        if (GetRelativePath(name) && std::strlen(name) < sizeof g_StageHeader.m_szMidi)
            std::snprintf(g_StageHeader.m_szMidi, sizeof g_StageHeader.m_szMidi, "%s", name);
    }
    DDSetDialogMode(0);
}

// ---- toolbar ----

void EditScene::BtnSave(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_DECIDE);
    SaveStage(1);
}

void EditScene::BtnSavePaletteAs(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_DECIDE);
    SavePalette();
}
