// The editor scene: construction and teardown, the state table, start-up,
// the fade-in, the main menu, the exit question and the fade-out.
#include "edit/edit_scene.h"

#include "app/app_globals.h"
#include "app/links.h"
#include "app/scene_manager.h"
#include "stage/loader_thread.h"
#include "stage/model.h"
#include "stage/sjis.h"

EditWork g_EditWork;

void ResetEditWork() {
    EditWork& w = g_EditWork;
    w.nFrameKind = FRAMEKIND_BRUSH;
    w.nBrushW = w.nBrushH = 1;
    for (int i = 0; i < kBrushCells; ++i) {
        ClearBlock(w.BrushBlock[i]);
        ClearChara(w.BrushChara[i]);
        ClearItem(w.BrushItem[i]);
    }
    w.nAnchorX = w.nAnchorY = 0;
    w.nBrushPen = 0;
    w.Mouse = MouseState{};
}

const int32_t g_EditBitmapList[kEditBitmapCount] = {
    SURFACE_WINDOW,  SURFACE_FONT32,     SURFACE_FONT16, SURFACE_FONT10,     SURFACE_BLOCK,  SURFACE_CHARA1,
    SURFACE_CHARA1_REV, SURFACE_CHARA2,  SURFACE_CHARA2_REV, SURFACE_CHARA3, SURFACE_CHARA3_REV, SURFACE_CHARA4,
    SURFACE_CHARA4_REV, SURFACE_SHOT,    SURFACE_ITEM,   SURFACE_ITEM_SYS,   SURFACE_ACCESSORY, SURFACE_FONTSP,
};

namespace {

// The main menu: one entry a line, the state of row r is r + 2.
constexpr auto kMainMenu = stage::Sjis<320>(
    " ^ﾌﾞﾛｯｸ@ﾉﾊｲﾁ\n ^ｷｬﾗ@ﾉﾊｲﾁ\n ^ｱｲﾃﾑ@ﾉﾊｲﾁ\n ^ﾀｲﾑ@ﾉﾍﾝｺｳ\n ^ｽｸﾛｰﾙ@ﾊﾝｲ\n ﾖｺﾉ^ｵｰﾄｽｸﾛｰﾙ@\n ﾀﾃﾉ^ｵｰﾄｽｸﾛｰﾙ@\n"
    " ﾊｲｹｲﾉﾍﾝｺｳ\n ﾖｺﾉ^ｻｲｽﾞ@ｦﾍﾝｺｳ\n ﾀﾃﾉ^ｻｲｽﾞ@ｦﾍﾝｺｳ\n ^ｸﾘｱ@\n BGMﾉｾｯﾃｲ\n ｼﾞｭｳﾘｮｸﾉﾍﾝｺｳ\n ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n"
    " ^ﾌﾚｰﾑﾚｰﾄ@ﾉﾍﾝｺｳ\n ^ﾃｽﾄﾌﾟﾚｲ@\n ^ｾｰﾌﾞ@ﾄ^ﾛｰﾄﾞ@\n ﾓﾄﾞﾙ");

} // namespace

const char* EditMainMenuText() { return kMainMenu.c_str(); }

EditScene::EditScene() {
    // The state handlers; 2-4 share the map screen.
    Handler* t = m_pfnState;
    t[EDITSTATE_FADEIN] = &EditScene::FadeIn;
    t[EDITSTATE_MAINMENU] = &EditScene::MainMenu;
    t[EDITSTATE_BLOCKS] = t[EDITSTATE_CHARAS] = t[EDITSTATE_ITEMS] = &EditScene::EditMap;
    for (int s = EDITSTATE_TIME; s <= EDITSTATE_FILEMENU; ++s) t[s] = &EditScene::NotBuiltState;
    t[EDITSTATE_CONFIRMEXIT] = &EditScene::ConfirmExit;
    t[EDITSTATE_FADEOUT] = &EditScene::FadeOut;
    // The toolbar and page buttons 0-28; 29-32 have no area.
    static const Handler kButtons[29] = {
        &EditScene::BtnLeft20,    &EditScene::BtnLeft1,      &EditScene::BtnRight1,     &EditScene::BtnRight20,
        &EditScene::BtnUp15,      &EditScene::BtnUp1,        &EditScene::BtnDown1,      &EditScene::BtnDown15,
        &EditScene::BtnMenu,      &EditScene::BtnTestPlay,   &EditScene::BtnSave,       &EditScene::BtnUndo,
        &EditScene::BtnGrid,      &EditScene::BtnEditKind,   &EditScene::BtnNone,       &EditScene::BtnToolBrush,
        &EditScene::BtnToolFill,  &EditScene::BtnToolFacing, &EditScene::BtnToolPick,   &EditScene::BtnSavePaletteAs,
        &EditScene::BtnName,      &EditScene::BtnPagePrev,   &EditScene::BtnPageNext,   &EditScene::BtnPenPrev,
        &EditScene::BtnPenNext,   &EditScene::BtnCopyPage,   &EditScene::BtnPastePage,  &EditScene::BtnCopyPart,
        &EditScene::BtnPastePart,
    };
    for (int i = 0; i < 29; ++i) t[kButtonHandlerBase + i] = kButtons[i];
    for (int i = 29; i < 33; ++i) t[kButtonHandlerBase + i] = &EditScene::BtnNone;
    for (int i = 33; i < kEditButtonCount; ++i) t[kButtonHandlerBase + i] = &EditScene::BtnParam;
    t[kToolHandlerBase + EDITTOOL_BRUSH] = &EditScene::ToolBrush;
    t[kToolHandlerBase + EDITTOOL_FILL] = &EditScene::ToolFill;
    t[kToolHandlerBase + EDITTOOL_FACING] = &EditScene::ToolFacing;
    t[kToolHandlerBase + EDITTOOL_PICK] = &EditScene::ToolPick;

    MakeParamButtons();
    DDReleaseSurface(&g_Surface[SURFACE_BACK]);
    LoadBackSurface(&g_Surface[SURFACE_BACK], &g_StageHeader);
    ResetEditWork();
    m_nState = -1;
}

void EditScene::Frame() {
    KeyRepeat(&g_Input);
    KeyTrigger(&g_Input, 0);
    if (m_nState == -1) {
        try {
            Init();
        } catch (const SceneError& e) {
            DebugLogFatal(g_hWnd, "%s", e.text);
        }
        m_nState = EDITSTATE_FADEIN;
    }
    if (m_nState < 0 || m_nState > EDITSTATE_FADEOUT) return;
    (this->*m_pfnState[m_nState])(&g_sdBackBuffer);
}

void EditScene::Init() {
    PlayMidi(&g_Midi, 0, 0, g_MidiTrackTable[1].szFile, g_MidiTrackTable[1].nLoop, 0);
    if (!DDCreateSurfaceFromBitmapList(g_Surface, g_EditBitmapList, kEditBitmapCount))
        throw SceneError{"DDCreateSurfaceFromBitmapList Error"};
    Cursor_Clear(&g_Cursor);
    // Back from a test play: the map cursor comes back on the player start.
    if (g_nPrevScene == SCENE_PLAY) CenterOnStart(&g_Cursor.nSaveX, &g_Cursor.nSaveY);
    m_nActionPage = 0;
    if (IsDirectDraw() && g_lpDDPalette && g_nDDBpp == 8) DDSetHardwarePalette(192, 62, g_Palette);
    for (ItemDef& item : g_EditWork.BrushItem) FreeItemText(item);
    for (StageCell& cell : g_StageCells) cell.m_Block.m_dwSwitchMask = 0;
}

void EditScene::FadeIn(SD* dst) {
    DrawEditorBack(dst, false);
    if (DDFadeIn(g_PaletteBackup, 0, 255, 0, 0, 0, 6, g_Palette, 0)) m_nState = EDITSTATE_MAINMENU;
}

void EditScene::MainMenu(SD* dst) {
    MoveGridCursor(&g_Input, &g_Cursor, 0, 16, 400, 48, 0, 17);
    DSPlayCursorSound(&g_Input, 2, SOUND_CURSOR);
    if (g_Input.wButton & INPUT_BUTTON1) {
        PlaySe(SOUND_DECIDE);
        const int32_t row = g_Cursor.nY;
        m_nState = row + 2;
        if (row <= 2) {
            m_nUndoKind = 0;
            m_nPageMode = PAGEMODE_PALETTE;
            m_pPageBlock = nullptr;
            m_pPageChara = nullptr;
            m_pPageItem = nullptr;
            m_nTool = EDITTOOL_BRUSH;
            m_nParamRow = 0;
            m_nActionPage = 0;
            m_nActionIndex = 0;
            g_EditWork.nFrameKind = FRAMEKIND_BRUSH;
            Cursor_Restore(&g_Cursor);
        }
        return;
    }
    DrawEditorBack(dst, true);
    DrawMainMenu(dst);
    DrawStatusLine(dst);
    DDBltFast(dst, g_Cursor.nPosX, g_Cursor.nPosY, 16, 16, &g_Surface[SURFACE_ACCESSORY], 112, 0, 1);
}

EditScene::~EditScene() {}
void EditScene::ConfirmExit(SD*) {}
void EditScene::FadeOut(SD*) {}
void EditScene::NotBuiltState(SD*) {}
bool EditScene::IsInStage(int32_t, int32_t) const { return false; }
void EditScene::CenterOnStart(int32_t*, int32_t*) {}
