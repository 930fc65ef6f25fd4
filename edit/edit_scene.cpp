// The editor scene: construction and teardown, the state table, start-up,
// the fade-in, the main menu, the exit question and the fade-out.
#include "edit/edit_scene.h"

#include "app/app_globals.h"
#include "app/shell_services.h"
#include "app/scene_manager.h"
#include "stage/loader_thread.h"
#include "stage/model.h"
#include "stage/sjis.h"

// Shared by the whole editor: the brush cells, the frame kind and the mouse that BtnParam reads.
// Being global it outlives the scene object, so the constructor resets it and the destructor frees
// the brush items' texts.
EditWork g_EditWork;

// Puts the brush back to a single cell of pen 0 with its anchor at the origin. All kBrushCells
// entries are cleared, not just the one in use, so a larger brush made later starts from blank
// cells.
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

// Init loads these surfaces in one call and the destructor releases them by the same list, so a
// sheet added here is covered at both ends. SURFACE_BACK is absent because it depends on the stage
// header and is loaded and released by itself.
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

// The text has 18 lines, and MainMenu moves its cursor over rows 0-17. Adding or moving a line
// also shifts the state numbers and the fixed rows 15 and 17 used further down.
const char* EditMainMenuText() { return kMainMenu.c_str(); }

// One table holds three groups of handlers: the states from 0, the buttons from kButtonHandlerBase
// and the tools from kToolHandlerBase. Only the back picture is loaded here; the other sheets wait
// for Init, which the first Frame runs.
EditScene::EditScene() {
    // The state handlers; 2-4 share the map screen.
    Handler* t = m_pfnState;
    t[EDITSTATE_FADEIN] = &EditScene::FadeIn;
    t[EDITSTATE_MAINMENU] = &EditScene::MainMenu;
    t[EDITSTATE_BLOCKS] = t[EDITSTATE_CHARAS] = t[EDITSTATE_ITEMS] = &EditScene::EditMap;
    t[EDITSTATE_TIME] = &EditScene::TimePage;
    t[EDITSTATE_SCROLLLIMIT] = &EditScene::ScrollLimitPage;
    t[EDITSTATE_SCROLLX] = &EditScene::ScrollXPage;
    t[EDITSTATE_SCROLLY] = &EditScene::ScrollYPage;
    t[EDITSTATE_BACK] = &EditScene::BackPage;
    t[EDITSTATE_WIDTH] = &EditScene::WidthPage;
    t[EDITSTATE_HEIGHT] = &EditScene::HeightPage;
    t[EDITSTATE_CLEAR] = &EditScene::ClearPage;
    t[EDITSTATE_BGM] = &EditScene::BgmPage;
    t[EDITSTATE_GRAVITY] = &EditScene::GravityPage;
    t[EDITSTATE_HITLEVEL] = &EditScene::HitLevelPage;
    t[EDITSTATE_FRAMERATE] = &EditScene::FrameRatePage;
    t[EDITSTATE_TESTPLAY] = &EditScene::TestPlay;
    t[EDITSTATE_FILEMENU] = &EditScene::FileMenu;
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
    // One handler serves all the parameter buttons because BtnParam works out row and direction
    // from the mouse position. A press at x 490, y 130 gives row (130 - 109) / 16 = 1 and column
    // 0, the minus button; x 500 gives column 1, plus.
    for (int i = 33; i < kEditButtonCount; ++i) t[kButtonHandlerBase + i] = &EditScene::BtnParam;
    t[kToolHandlerBase + EDITTOOL_BRUSH] = &EditScene::ToolBrush;
    t[kToolHandlerBase + EDITTOOL_FILL] = &EditScene::ToolFill;
    t[kToolHandlerBase + EDITTOOL_FACING] = &EditScene::ToolFacing;
    t[kToolHandlerBase + EDITTOOL_PICK] = &EditScene::ToolPick;

    MakeParamButtons();
    DDReleaseSurface(&g_Surface[SURFACE_BACK]);
    LoadBackSurface(&g_Surface[SURFACE_BACK], &g_StageHeader);
    ResetEditWork();
    // Far enough back that the first right press cannot make a double click.
    m_dwLastRightClick = host::timeGetTime() - 401;
    // -1 is no screen: it tells Frame to run Init before the first handler.
    m_nState = -1;
}

// Input is refreshed before the handler runs, since the screens read g_Input directly. A handler
// changes screen by setting m_nState, which takes effect on the next call.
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
    // Numbers past EDITSTATE_FADEOUT are not screens; the button and tool handlers in the same
    // table are not to be run from here.
    if (m_nState < 0 || m_nState > EDITSTATE_FADEOUT) return;
    const Handler handler = m_pfnState[m_nState];
    (this->*handler)(&g_sdBackBuffer);
}

void EditScene::Init() {
    PlayMidi(&g_Midi, 0, 1, g_MidiTrackTable[1].szFile, 0, 0);
    if (!DDCreateSurfaceFromBitmapList(g_Surface, g_EditBitmapList, kEditBitmapCount))
        throw SceneError{"DDCreateSurfaceFromBitmapList Error"};
    // Must come before CenterOnStart, which writes the saved cursor position that MainMenu later
    // restores on entering the map.
    Cursor_Clear(&g_Cursor);
    // Back from a test play: the map cursor comes back on the player start.
    if (g_nPrevScene == SCENE_PLAY) CenterOnStart(&g_Cursor.nSaveX, &g_Cursor.nSaveY);
    m_nActionPage = 0;
    if (IsDirectDraw() && g_lpDDPalette && g_nDDBpp == 8) DDSetHardwarePalette(192, 62, g_Palette);
    // Brush items own their message text, so it is released here rather than just forgotten.
    for (ItemDef& item : g_EditWork.BrushItem) FreeItemText(item);
    for (StageCell& cell : g_StageCells) cell.m_Block.m_dwSwitchMask = 0;
}

void EditScene::FadeIn(SD* dst) {
    DrawEditorBack(dst, false);
    if (DDFadeIn(g_PaletteBackup, 0, 255, 0, 0, 0, 6, g_Palette, 0)) m_nState = EDITSTATE_MAINMENU;
}

// The chosen row becomes the state directly: row 15, the test play, gives state 17. The order of
// the menu lines and of the EDITSTATE numbers must therefore stay in step.
void EditScene::MainMenu(SD* dst) {
    MoveGridCursor(&g_Input, &g_Cursor, 0, 16, 400, 48, 0, 17);
    DSPlayCursorSound(&g_Input, 2, SOUND_CURSOR);
    if (g_Input.wButton & INPUT_BUTTON1) {
        const int32_t row = g_Cursor.nY;
        {
            PlaySe(SOUND_DECIDE);
            m_nState = row + 2;
            // Rows 0-2 open the map screen for blocks, characters or items. The page pointers are
            // dropped because they belong to the previous edit kind; while they are null, the
            // pages draw no rows and BtnParam does nothing.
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
                // The menu and the map share g_Cursor, so the map's own position has to be brought
                // back here.
                Cursor_Restore(&g_Cursor);
            }
            return;
        }
    }
    DrawEditorBack(dst, true);
    DrawMainMenu(dst);
    DrawStatusLine(dst);
    DDBltFast(dst, g_Cursor.nPosX, g_Cursor.nPosY, 16, 16, &g_Surface[SURFACE_ACCESSORY], 112, 0, 1);
}

EditScene::~EditScene() {
    for (int32_t n : g_EditBitmapList) DDReleaseSurface(&g_Surface[n]);
    DDReleaseSurface(&g_Surface[SURFACE_BACK]);
    // A test play keeps the stage for the play scene.
    if (!g_bTestPlay) {
        g_StageHeader.m_nWidth = 0;
        g_StageHeader.m_nHeight = 0;
        FreeCellTexts(&g_StageCells, 1);
        FreeCellTexts(&g_StageCellsUndo, 1);
    }
    for (ItemDef& item : g_EditWork.BrushItem) FreeItemText(item);
    // The text goes before the item that holds it, as the pointer is gone after the delete. The
    // copies may be null, which delete accepts.
    if (m_pCopyItem) FreeItemText(*m_pCopyItem);
    if (m_pCopyPartItem) FreeItemText(*m_pCopyPartItem);
    delete m_pCopyBlock;
    delete m_pCopyChara;
    delete m_pCopyItem;
    delete m_pCopyAction;
    delete m_pCopyPartBlock;
    delete m_pCopyPartChara;
    delete m_pCopyPartItem;
}

namespace {

constexpr auto kExitQuestion = stage::Sjis<64>("ﾓﾄﾞﾘﾏｽｶ?\n(^ｾｰﾌﾞ@ｼﾀ?)\n ﾊｲ\n ｲｲｴ");

} // namespace

// m_nSubState is 0 only on the first frame, when the cursor is placed. Each way out sets it to 0
// again, so the question opens on "no" the next time too.
void EditScene::ConfirmExit(SD* dst) {
    if (m_nSubState == 0) {
        g_Cursor.nY = 1; // "no" first
        m_nSubState = 1;
    }
    MoveGridCursor(&g_Input, &g_Cursor, 0, 32, 176, 240, 0, 1);
    DSPlayCursorSound(&g_Input, 2, SOUND_CURSOR);
    if (g_Input.wButton & INPUT_BUTTON1) {
        PlaySe(SOUND_DECIDE);
        if (g_Cursor.nY == 0) {
            g_nNextScene = SCENE_SELECT;
            m_nState = EDITSTATE_FADEOUT;
        } else {
            // Row 17 is the menu's last line, the one that led here.
            g_Cursor.nY = 17;
            m_nState = EDITSTATE_MAINMENU;
        }
        m_nSubState = 0;
        return;
    }
    if (g_Input.wButton & INPUT_BUTTON2) {
        PlaySe(SOUND_CANCEL);
        g_Cursor.nY = 17;
        m_nState = EDITSTATE_MAINMENU;
        m_nSubState = 0;
        return;
    }
    DrawEditorBack(dst, true);
    DDDrawWindowText(dst, 176, 176, 288, 128, &g_Surface[SURFACE_WINDOW], 1, 31, &g_Surface[SURFACE_FONT32], 32, 32,
                     kExitQuestion.c_str(), 0);
    DDBltFast(dst, g_Cursor.nPosX, g_Cursor.nPosY, 32, 32, &g_Surface[SURFACE_ACCESSORY], 0, 0, 1);
}

// Runs every frame until the fade is complete; only then does the scene change. g_nNextScene must
// be set before this state is entered.
void EditScene::FadeOut(SD*) {
    if (!DDFadeOut(g_PaletteBackup, 0, 255, 0, 0, 0, 6, g_Palette, 0)) return;
    // The select scene's construction menu comes back on its edit entry;
    // a test play keeps the main menu's test-play row.
    if (g_Cursor.nY != 15) g_Cursor.nY = 1;
    m_nState = -1;
    g_nScene = g_nNextScene;
    g_nPrevScene = SCENE_EDIT;
}

// x and y are cells of the view, not of the stage. With the view at 40, x 10 is stage column 50,
// which needs a width of at least 51.
bool EditScene::IsInStage(int32_t x, int32_t y) const {
    const int32_t sx = m_nViewX + x, sy = m_nViewY + y;
    return sx >= 0 && sx < g_StageHeader.m_nWidth && sy >= 0 && sy < g_StageHeader.m_nHeight;
}

// Without a player start FindStartPos gives (0, 0): the view then goes to
// the stage's top-left corner and the cursor onto its first cell.
void EditScene::CenterOnStart(int32_t* x, int32_t* y) {
    int sx = 0, sy = 0;
    FindStartPos(&g_StageHeader, &g_StageCells, &sx, &sy);
    // Aims to show the start at view column 10, then keeps the view inside the stage. Start column
    // 50 in a wide stage gives view 40; start column 4 gives -6, raised to 0.
    m_nViewX = sx - 10;
    if (m_nViewX < 0) m_nViewX = 0;
    if (m_nViewX > g_StageHeader.m_nWidth - kEditViewW) m_nViewX = g_StageHeader.m_nWidth - kEditViewW;
    m_nViewY = sy - 7;
    if (m_nViewY < 0) m_nViewY = 0;
    if (m_nViewY > g_StageHeader.m_nHeight - kEditViewH) m_nViewY = g_StageHeader.m_nHeight - kEditViewH;
    // Taken after the view is limited, so view plus cursor still equals the start: 50 - 40 = 10,
    // or 4 - 0 = 4. Either pointer may be null.
    if (x) *x = sx - m_nViewX;
    if (y) *y = sy - m_nViewY;
}
