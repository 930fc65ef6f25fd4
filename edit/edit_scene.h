// The stage editor, scene 3: the scene object with its state table, the
// editor's work record (brush, anchor, mouse), the on-screen button table
// and the surfaces it uses. It edits the shared stage model in place
// (g_StageHeader, g_StageCells, g_StageCellsUndo, g_PartsTable and the name
// tables).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/input/input.h"
#include "stage/records.h"

struct ParamInfo;

enum EditState : int32_t {
    EDITSTATE_FADEIN = 0,
    EDITSTATE_MAINMENU = 1,
    EDITSTATE_BLOCKS = 2, // the map screen; the state is the edit kind
    EDITSTATE_CHARAS = 3,
    EDITSTATE_ITEMS = 4,
    EDITSTATE_TIME = 5,
    EDITSTATE_SCROLLLIMIT = 6,
    EDITSTATE_SCROLLX = 7,
    EDITSTATE_SCROLLY = 8,
    EDITSTATE_BACK = 9,
    EDITSTATE_WIDTH = 10,
    EDITSTATE_HEIGHT = 11,
    EDITSTATE_CLEAR = 12,
    EDITSTATE_BGM = 13,
    EDITSTATE_GRAVITY = 14,
    EDITSTATE_HITLEVEL = 15,
    EDITSTATE_FRAMERATE = 16,
    EDITSTATE_TESTPLAY = 17,
    EDITSTATE_FILEMENU = 18,
    EDITSTATE_CONFIRMEXIT = 19,
    EDITSTATE_FADEOUT = 20,
};

enum EditTool : int32_t { EDITTOOL_BRUSH = 0, EDITTOOL_FILL = 1, EDITTOOL_FACING = 2, EDITTOOL_PICK = 3 };

enum PageMode : int32_t { PAGEMODE_PALETTE = 0, PAGEMODE_CELL = 1, PAGEMODE_PEN = 2 };

enum FrameKind : int32_t { FRAMEKIND_BRUSH = 0, FRAMEKIND_CELL = 1, FRAMEKIND_PICKED = 2, FRAMEKIND_RANGE = 3 };

constexpr int kEditViewW = 20; // map window in cells
constexpr int kEditViewH = 15;
constexpr int kBrushCells = kEditViewW * kEditViewH;

// The editor's work record: the brush pattern (row-major, 20 cells a row),
// the range anchor, the brush's pen and the mouse of this frame.
struct EditWork {
    int32_t nFrameKind = FRAMEKIND_BRUSH;
    int32_t nBrushW = 1, nBrushH = 1;
    BlockDef BrushBlock[kBrushCells] = {};
    CharaDef BrushChara[kBrushCells] = {};
    ItemDef BrushItem[kBrushCells] = {};
    int32_t nAnchorX = 0, nAnchorY = 0;
    int32_t nBrushPen = 0;
    MouseState Mouse = {};
};
extern EditWork g_EditWork;
// Zeroes the work record (brush texts freed) and sets the brush to 1 by 1.
void ResetEditWork();

// An on-screen button: its area and its face in SURFACE_ACCESSORY.
struct ButtonRect {
    int32_t x, y, w, h;
    int32_t srcX, srcY;
};
constexpr int kEditButtonCount = 83;
extern ButtonRect g_EditButtons[kEditButtonCount];
// Fills the areas of the parameter buttons 33-82.
void MakeParamButtons();

// The surfaces the editor creates and releases.
constexpr int kEditBitmapCount = 18;
extern const int32_t g_EditBitmapList[kEditBitmapCount];

class EditScene {
public:
    // Every entry of the handler table takes the target surface: the button
    // handlers draw nothing on it, the state and tool handlers ignore it.
    using Handler = void (EditScene::*)(SD*);
    static constexpr int kHandlerCount = 108;
    static constexpr int kButtonHandlerBase = 21;
    static constexpr int kToolHandlerBase = 104;

    EditScene();
    ~EditScene();
    EditScene(const EditScene&) = delete;
    EditScene& operator=(const EditScene&) = delete;

    void Frame();

    // ---- scene and states (edit_scene.cpp) ----
    void Init();
    void FadeIn(SD*);
    void MainMenu(SD*);
    void ConfirmExit(SD*);
    void FadeOut(SD*);
    bool IsInStage(int32_t x, int32_t y) const;
    void CenterOnStart(int32_t* x, int32_t* y);
    // The current state as the edit kind of the map screen (2-4).
    int32_t EditKind() const { return m_nState; }

    // ---- map screen, tools and undo (edit_map.cpp) ----
    void EditMap(SD*);
    void MouseEdit();
    void ToolBrush(SD*);
    void ToolFill(SD*);
    void ToolFacing(SD*);
    void ToolPick(SD*);
    void FillRec(int32_t x, int32_t y, int32_t bx, int32_t by);
    void PutChara(int32_t x, int32_t y, const CharaDef& src);
    BlockDef GetPenBlock(int32_t pen) const;
    CharaDef GetPenChara(int32_t pen) const;
    ItemDef GetPenItem(int32_t pen) const;
    void PenParameterIn();
    void SaveUndo();
    // An undo snapshot exists and has the map's size.
    bool CanUndo() const;
    void Undo(std::vector<StageCell>* map);

    // ---- buttons (edit_buttons.cpp) ----
    bool IsButtonEnabled(int32_t n) const;
    void BtnLeft20(SD*);
    void BtnLeft1(SD*);
    void BtnRight1(SD*);
    void BtnRight20(SD*);
    void BtnUp15(SD*);
    void BtnUp1(SD*);
    void BtnDown1(SD*);
    void BtnDown15(SD*);
    void BtnMenu(SD*);
    void BtnTestPlay(SD*);
    void BtnSave(SD*);
    void BtnUndo(SD*);
    void BtnGrid(SD*);
    void BtnEditKind(SD*);
    void BtnToolBrush(SD*);
    void BtnToolFill(SD*);
    void BtnToolFacing(SD*);
    void BtnToolPick(SD*);
    void BtnSavePaletteAs(SD*);
    void BtnName(SD*);
    void BtnPagePrev(SD*);
    void BtnPageNext(SD*);
    void BtnPenPrev(SD*);
    void BtnPenNext(SD*);
    void BtnCopyPage(SD*);
    void BtnPastePage(SD*);
    void BtnCopyPart(SD*);
    void BtnPastePart(SD*);
    void BtnParam(SD*);
    void BtnNone(SD*) {}
    // True when a page is shown (page mode 1 or 2 with a page pointer set).
    bool IsPageShown() const;

    // ---- parameter stepping (edit_params.cpp) ----
    // Steps the value at field (storage code `code`) of parameter row `row`
    // of the shown page by `step` inside the row's range.
    void StepParam(void* field, int32_t step, int32_t row, int32_t code);
    static void StepParamUChar(uint8_t* field, int32_t step, const ParamInfo& info);
    static void StepParamShort(int16_t* field, int32_t step, const ParamInfo& info);
    static void StepParamUShort(uint16_t* field, int32_t step, const ParamInfo& info);
    // The descriptor of a row of the shown page, from the records as they are.
    void GetRowInfo(ParamInfo* info, int32_t row) const;
    // The action page shown: null on a base page or when none is shown.
    ActionPage* ShownActionPage() const;

    // ---- stage-setting pages (edit_settings.cpp) ----
    void TimePage(SD*);
    void ScrollLimitPage(SD*);
    void ScrollXPage(SD*);
    void ScrollYPage(SD*);
    void BackPage(SD*);
    void WidthPage(SD*);
    void HeightPage(SD*);
    void ClearPage(SD*);
    void BgmPage(SD*);
    void GravityPage(SD*);
    void HitLevelPage(SD*);
    void FrameRatePage(SD*);

    // ---- file commands and test play (edit_file.cpp) ----
    void TestPlay(SD*);
    void FileMenu(SD*);
    int32_t SaveStage(int32_t bOverwrite);
    int32_t LoadStage();
    void SavePalette();
    void LoadPalette();
    void SelectDefaultPalette();

    // ---- drawing (edit_draw.cpp) ----
    // The back buffer cleared to 16 with the background and the layers.
    void DrawEditorBack(SD* dst, bool bItems);
    void DrawMainMenu(SD* dst);
    void DrawStatusLine(SD* dst);
    void DrawBackground(SD* dst);
    void DrawBlocks(SD* dst);
    void DrawCharas(SD* dst);
    void DrawItems(SD* dst);
    void DrawFlagBar(SD* dst);
    void DrawBlockPalette(SD* dst);
    void DrawCharaPalette(SD* dst);
    void DrawItemPalette(SD* dst);
    void DrawBrushPreview(SD* dst);
    void DrawButtons(SD* dst, const ButtonRect* buttons);
    void DrawGrid(SD* dst);
    void DrawCenterLines(SD* dst);
    void DrawCursorPos(SD* dst);
    void DrawMouseHint(SD* dst);
    void DrawSelection(SD* dst, int32_t color);
    void DrawFlagCursor(SD* dst, int32_t color);
    void DrawNothing(SD*) {}

    // ---- parameter pages (edit_page_draw.cpp) ----
    // The page of the shown part in the palette's place: its picture and name
    // from the given record, the rows through m_pPageBlock, m_pPageChara or
    // m_pPageItem (no rows while that pointer is null). Characters and items
    // show action page m_nActionPage when it is not 0.
    void DrawBlockPage(SD* dst, const BlockDef& d);
    void DrawCharaPage(SD* dst, const CharaDef& c);
    void DrawItemPage(SD* dst, const ItemDef& t);

    // ---- members (zero at construction) ----
    int32_t m_nState = -1;
    int32_t m_nSubState = 0;
    Handler m_pfnState[kHandlerCount] = {};
    int32_t m_nTool = EDITTOOL_BRUSH;
    int32_t m_nViewX = 0, m_nViewY = 0;
    int32_t m_nPageMode = PAGEMODE_PALETTE;
    int32_t m_bGrid = 0;
    uint8_t* m_pFillVisited = nullptr;
    int32_t m_nFillDepth = 0;
    BlockDef m_FillBlock = {};
    int32_t m_nUndoKind = 0;
    int32_t m_bButtonUsed = 0;
    // The parts shown on the parameter page: of one map cell (page mode 1)
    // or one pen (page mode 2). They point into vectors that a resize, a load
    // or a new stage reallocates: cleared whenever the page mode returns to 0.
    BlockDef* m_pPageBlock = nullptr;
    CharaDef* m_pPageChara = nullptr;
    ItemDef* m_pPageItem = nullptr;
    // Clipboards (heap copies, owned).
    BlockDef* m_pCopyBlock = nullptr;
    CharaDef* m_pCopyChara = nullptr;
    ItemDef* m_pCopyItem = nullptr;
    ActionPage* m_pCopyAction = nullptr;
    int32_t m_nCopyActionKind = 0;
    BlockDef* m_pCopyPartBlock = nullptr;
    CharaDef* m_pCopyPartChara = nullptr;
    ItemDef* m_pCopyPartItem = nullptr;
    int32_t m_nPen = 0;
    int32_t m_nParamRow = 0;
    int32_t m_nActionPage = 0;
    int32_t m_nActionIndex = 0;
    uint32_t m_dwLastRightClick = 0;
    int32_t m_bPageByDblClick = 0;
};

// The Bgm page's music choice: the stage's music path, relative.
void SelectMidiFile();

// The main menu's 18 entries, one a line (CP932).
const char* EditMainMenuText();

// Copies an item definition with its own copy of the message text.
void CopyItemDef(ItemDef* dst, const ItemDef* src);

// ---- parameter stepping and the clipboards (edit_params.cpp, copy_buffer.cpp) ----
// A signed-byte value stepped inside info's range (wrap and unchanged-value rules).
void StepParamChar(int8_t* field, int32_t step, const ParamInfo& info);
// Replace a clipboard slot's record by a heap copy of src (new; the slot's
// owner deletes it). An item copy owns its own text.
void DupBlockDef(BlockDef** slot, const BlockDef* src);
void DupCharaDef(CharaDef** slot, const CharaDef* src);
void DupItemDef(ItemDef** slot, const ItemDef* src);
void DupActionPage(ActionPage** slot, const ActionPage* src);
