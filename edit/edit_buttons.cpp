// The editor's on-screen buttons: the table, the enabling rules and the
// toolbar and page buttons.
#include "edit/edit_scene.h"

#include <cstring>

#include "app/shell_services.h"
#include "edit/edit_dialogs.h"

// Buttons 0-32 are fixed; the parameter buttons 33-82 are filled in by
// MakeParamButtons.
ButtonRect g_EditButtons[kEditButtonCount] = {
    {0, 232, 32, 120, 128, 0},     // 0 view 20 columns left
    {0, 112, 32, 120, 160, 0},     // 1 view 1 column left
    {352, 112, 32, 120, 192, 0},   // 2 view 1 column right
    {352, 232, 32, 120, 224, 0},   // 3 view 20 columns right
    {192, 80, 160, 32, 96, 128},   // 4 view 15 rows up
    {32, 80, 160, 32, 96, 160},    // 5 view 1 row up
    {32, 352, 160, 32, 96, 192},   // 6 view 1 row down
    {192, 352, 160, 32, 96, 224},  // 7 view 15 rows down
    {8, 440, 64, 32, 256, 0},      // 8 main menu
    {80, 404, 64, 32, 256, 32},    // 9 test play
    {80, 440, 64, 32, 256, 64},    // 10 save
    {152, 404, 64, 32, 256, 96},   // 11 undo
    {152, 440, 64, 32, 256, 128},  // 12 grid
    {304, 406, 64, 64, 256, 160},  // 13 next edit kind
    {224, 440, 0, 0, 256, 192},    // 14 no area
    {228, 404, 32, 32, 320, 0},    // 15 Brush
    {260, 404, 32, 32, 352, 0},    // 16 Fill
    {228, 436, 32, 32, 320, 32},   // 17 Facing
    {260, 436, 32, 32, 352, 32},   // 18 Pick
    {394, 128, 48, 32, 320, 64},   // 19 save the palette as
    {438, 75, 64, 16, 320, 96},    // 20 name
    {604, 60, 16, 16, 384, 0},     // 21 previous action page
    {620, 60, 16, 16, 384, 16},    // 22 next action page
    {604, 78, 16, 16, 384, 0},     // 23 previous pen
    {620, 78, 16, 16, 384, 16},    // 24 next pen
    {604, 120, 32, 16, 384, 32},   // 25 copy the page
    {604, 140, 32, 16, 384, 48},   // 26 paste the page
    {604, 170, 32, 16, 384, 64},   // 27 copy the part
    {604, 190, 32, 16, 384, 80},   // 28 paste the part
    // 29-32 empty
};

void MakeParamButtons() {
    // Minus and plus of parameter rows 0-22, one row every 16 pixels.
    for (int r = 0; r <= 22; ++r) {
        g_EditButtons[33 + 2 * r] = {484, 109 + 16 * r, 16, 16, 0, 384};
        g_EditButtons[34 + 2 * r] = {500, 109 + 16 * r, 16, 16, 16, 384};
    }
    // Rows 23 and 24 (action kind, use key) sit above row 0.
    g_EditButtons[79] = {484, 77, 16, 16, 0, 384};
    g_EditButtons[80] = {500, 77, 16, 16, 16, 384};
    g_EditButtons[81] = {484, 93, 16, 16, 0, 384};
    g_EditButtons[82] = {500, 93, 16, 16, 16, 384};
}

bool EditScene::IsPageShown() const {
    return (m_nPageMode == PAGEMODE_CELL || m_nPageMode == PAGEMODE_PEN) &&
           (m_pPageBlock || m_pPageChara || m_pPageItem);
}

bool EditScene::IsButtonEnabled(int32_t n) const {
    const bool shown = IsPageShown();
    const bool charaOrItem = EditKind() == EDITSTATE_CHARAS || EditKind() == EDITSTATE_ITEMS;
    if (n >= 0 && n <= 18) return true;
    if (n == 19) return m_nPageMode == PAGEMODE_PALETTE;
    if (n == 20) return shown && !(charaOrItem && m_nActionPage != 0);
    if (n == 21 || n == 22) return shown && charaOrItem;
    if (n == 23 || n == 24) return shown && m_nPageMode == PAGEMODE_PEN;
    if (n >= 25 && n <= 28) return shown;
    if (n >= 33 && n <= 48) return shown;
    if (n >= 49 && n <= 78) return shown && charaOrItem;
    if (n >= 79 && n <= 82) return shown && charaOrItem && m_nActionPage >= 1 && m_nActionPage <= 12;
    return false; // 29-32 have no area
}

// ---- view ----

void EditScene::BtnLeft20(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_CURSOR);
    m_nViewX -= 20;
    if (m_nViewX < 0) m_nViewX = 0;
}

void EditScene::BtnLeft1(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_CURSOR);
    m_nViewX -= 1;
    if (m_nViewX < 0) m_nViewX = 0;
}

void EditScene::BtnRight1(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_CURSOR);
    m_nViewX += 1;
    if (m_nViewX > g_StageHeader.m_nWidth - kEditViewW) m_nViewX = g_StageHeader.m_nWidth - kEditViewW;
}

void EditScene::BtnRight20(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_CURSOR);
    m_nViewX += 20;
    if (m_nViewX > g_StageHeader.m_nWidth - kEditViewW) m_nViewX = g_StageHeader.m_nWidth - kEditViewW;
}

void EditScene::BtnUp15(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_CURSOR);
    m_nViewY -= 15;
    if (m_nViewY < 0) m_nViewY = 0;
}

void EditScene::BtnUp1(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_CURSOR);
    m_nViewY -= 1;
    if (m_nViewY < 0) m_nViewY = 0;
}

void EditScene::BtnDown1(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_CURSOR);
    m_nViewY += 1;
    if (m_nViewY > g_StageHeader.m_nHeight - kEditViewH) m_nViewY = g_StageHeader.m_nHeight - kEditViewH;
}

void EditScene::BtnDown15(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_CURSOR);
    m_nViewY += 15;
    if (m_nViewY > g_StageHeader.m_nHeight - kEditViewH) m_nViewY = g_StageHeader.m_nHeight - kEditViewH;
}

// ---- toolbar ----

void EditScene::BtnMenu(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_DECIDE);
    Cursor_Save(&g_Cursor);
    g_Cursor.nY = 0;
    m_nState = EDITSTATE_MAINMENU;
}

void EditScene::BtnUndo(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    // No snapshot, or one of another size than the map: refused.
    if (!CanUndo()) {
        PlaySe(SOUND_ERROR);
        return;
    }
    PlaySe(SOUND_DECIDE);
    Undo(&g_StageCells);
}

void EditScene::BtnGrid(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_DECIDE);
    m_bGrid = !m_bGrid;
}

void EditScene::BtnEditKind(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    // Fill works on blocks only and Facing on characters only.
    if (m_nTool == EDITTOOL_FILL || m_nTool == EDITTOOL_FACING) {
        PlaySe(SOUND_ERROR);
        return;
    }
    PlaySe(SOUND_DECIDE);
    if (m_nPageMode != PAGEMODE_CELL) {
        m_nState = m_nState == EDITSTATE_ITEMS ? EDITSTATE_BLOCKS : m_nState + 1;
        m_nActionPage = 0;
        // A pen's page stays open and shows the same pen's next part.
        if (m_nPageMode == PAGEMODE_PEN) m_bButtonUsed = 1;
        return;
    }
    // A map cell's page: on to the next part present in the anchor cell.
    const int32_t ax = g_EditWork.nAnchorX, ay = g_EditWork.nAnchorY;
    if (ax < 0 || ay < 0 || g_StageCells.empty()) return;
    StageCell& cell = CheckedAt(g_StageCells, static_cast<long long>(ay) * g_StageHeader.m_nWidth + ax);
    const bool block = cell.m_Block.m_nBlockNo != 0;
    const bool chara = cell.m_Chara.m_nGraphic != 0;
    const bool item = cell.m_Item.m_nItemNo != 0;
    int32_t next = m_nState;
    switch (m_nState) {
    case EDITSTATE_BLOCKS: next = chara ? EDITSTATE_CHARAS : item ? EDITSTATE_ITEMS : next; break;
    case EDITSTATE_CHARAS: next = item ? EDITSTATE_ITEMS : block ? EDITSTATE_BLOCKS : next; break;
    case EDITSTATE_ITEMS: next = block ? EDITSTATE_BLOCKS : chara ? EDITSTATE_CHARAS : next; break;
    default: break;
    }
    if (next != m_nState) {
        m_nState = next;
        m_nActionPage = 0;
    }
    m_pPageBlock = nullptr;
    m_pPageChara = nullptr;
    m_pPageItem = nullptr;
    if (m_nState == EDITSTATE_BLOCKS) m_pPageBlock = &cell.m_Block;
    else if (m_nState == EDITSTATE_CHARAS) m_pPageChara = &cell.m_Chara;
    else if (m_nState == EDITSTATE_ITEMS) m_pPageItem = &cell.m_Item;
}

namespace {

// What every tool button does first: the palette comes back and the page
// pointers, which may point into a map that is later reallocated, go.
void LeavePage(EditScene& s) {
    PlaySe(SOUND_DECIDE);
    s.m_nPageMode = PAGEMODE_PALETTE;
    s.m_bPageByDblClick = 0;
    s.m_pPageBlock = nullptr;
    s.m_pPageChara = nullptr;
    s.m_pPageItem = nullptr;
}

} // namespace

void EditScene::BtnToolBrush(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    LeavePage(*this);
    m_nTool = EDITTOOL_BRUSH;
    g_EditWork.nFrameKind = FRAMEKIND_BRUSH;
}

void EditScene::BtnToolFill(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    LeavePage(*this);
    m_nTool = EDITTOOL_FILL;
    g_EditWork.nFrameKind = FRAMEKIND_BRUSH;
    m_nState = EDITSTATE_BLOCKS;
}

void EditScene::BtnToolFacing(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    LeavePage(*this);
    m_nTool = EDITTOOL_FACING;
    g_EditWork.nFrameKind = FRAMEKIND_CELL;
    m_nState = EDITSTATE_CHARAS;
}

void EditScene::BtnToolPick(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    LeavePage(*this);
    m_nTool = EDITTOOL_PICK;
    g_EditWork.nFrameKind = FRAMEKIND_PICKED;
    g_EditWork.nAnchorX = -1;
    g_EditWork.nAnchorY = -1;
}

// ---- page buttons ----

namespace {

// The shown part's record of the edit kind is there: every page button
// does nothing without it.
bool HasShownPart(const EditScene& s) {
    switch (s.EditKind()) {
    case EDITSTATE_BLOCKS: return s.m_pPageBlock != nullptr;
    case EDITSTATE_CHARAS: return s.m_pPageChara != nullptr;
    case EDITSTATE_ITEMS: return s.m_pPageItem != nullptr;
    default: return false;
    }
}

bool AnyPush() { return g_EditWork.Mouse.bLeftPush || g_EditWork.Mouse.bRightPush; }

// Pen steps stay inside 1-64: a step past either end from the end itself
// wraps to the other end, any other step stops at the end.
int32_t StepPen(int32_t pen, int32_t d) {
    if (d < 0 && pen == 1) return 64;
    if (d > 0 && pen == 64) return 1;
    pen += d;
    if (pen < 1) pen = 1;
    if (pen > 64) pen = 64;
    return pen;
}

} // namespace

void EditScene::BtnName(SD*) {
    if (!g_EditWork.Mouse.bLeftPush || !HasShownPart(*this)) return;
    // Names belong to numbers: the number of the shown part picks the entry.
    int number = 0;
    NameTable* names = nullptr;
    switch (EditKind()) {
    case EDITSTATE_BLOCKS:
        number = m_pPageBlock->m_nBlockNo;
        names = &g_szBlockNames;
        break;
    case EDITSTATE_CHARAS:
        number = m_pPageChara->m_nGraphic;
        names = &g_szCharaNames;
        break;
    default:
        number = m_pPageItem->m_nItemNo;
        names = &g_szItemNames;
        break;
    }
    m_bButtonUsed = 1;
    // A number from a file may lie outside the table.
    if (number < 0 || number >= STAGE_PENS) {
        PlaySe(SOUND_ERROR);
        return;
    }
    PlaySe(SOUND_DECIDE);
    g_lpNameDlgBuf = (*names)[number];
    DDSetDialogMode(1);
    NameDialog();
    DDSetDialogMode(0);
}

void EditScene::BtnPagePrev(SD*) {
    if (!g_EditWork.Mouse.bLeftPush || !HasShownPart(*this)) return;
    PlaySe(SOUND_DECIDE);
    m_bButtonUsed = 1;
    if (--m_nActionPage < 0) m_nActionPage = ACTION_PAGES;
    m_nActionIndex = m_nActionPage - 1;
}

void EditScene::BtnPageNext(SD*) {
    if (!g_EditWork.Mouse.bLeftPush || !HasShownPart(*this)) return;
    PlaySe(SOUND_DECIDE);
    m_bButtonUsed = 1;
    if (++m_nActionPage > ACTION_PAGES) m_nActionPage = 0;
    m_nActionIndex = m_nActionPage - 1;
}

namespace {

// The pen's page follows the pen; the action page shown stays.
void ShowPen(EditScene& s, int32_t d) {
    PlaySe(SOUND_DECIDE);
    s.m_bButtonUsed = 1;
    s.m_nPen = StepPen(s.m_nPen, g_EditWork.Mouse.bLeftPush ? d : 10 * d);
    StageCell& pen = CheckedAt(g_PartsTable, s.m_nPen);
    s.m_pPageBlock = &pen.m_Block;
    s.m_pPageChara = &pen.m_Chara;
    s.m_pPageItem = &pen.m_Item;
}

} // namespace

void EditScene::BtnPenPrev(SD*) {
    if (AnyPush() && HasShownPart(*this)) ShowPen(*this, -1);
}

void EditScene::BtnPenNext(SD*) {
    if (AnyPush() && HasShownPart(*this)) ShowPen(*this, 1);
}

void EditScene::BtnCopyPage(SD*) {
    if (!AnyPush() || !HasShownPart(*this)) return;
    ActionPage* page = ShownActionPage();
    const bool actionPage = m_nActionPage != 0;
    if (EditKind() != EDITSTATE_BLOCKS && actionPage && !page) return;
    PlaySe(SOUND_DECIDE);
    m_bButtonUsed = 1;
    switch (EditKind()) {
    case EDITSTATE_BLOCKS: DupBlockDef(&m_pCopyBlock, m_pPageBlock); break;
    case EDITSTATE_CHARAS:
        if (!actionPage) {
            DupCharaDef(&m_pCopyChara, m_pPageChara);
        } else {
            DupActionPage(&m_pCopyAction, page);
            m_nCopyActionKind = m_pPageChara->m_nKind;
        }
        break;
    default:
        if (!actionPage) {
            DupItemDef(&m_pCopyItem, m_pPageItem);
        } else {
            DupActionPage(&m_pCopyAction, page);
            m_nCopyActionKind = 1;
        }
        break;
    }
}

void EditScene::BtnPastePage(SD*) {
    if (!AnyPush() || !HasShownPart(*this)) return;
    ActionPage* page = ShownActionPage();
    const bool actionPage = m_nActionPage != 0;
    if (EditKind() != EDITSTATE_BLOCKS && actionPage && !page) return;
    m_bButtonUsed = 1;
    bool ok = false;
    switch (EditKind()) {
    case EDITSTATE_BLOCKS:
        if ((ok = m_pCopyBlock != nullptr)) *m_pPageBlock = *m_pCopyBlock;
        break;
    case EDITSTATE_CHARAS:
        if (actionPage) {
            // Pages of the player start (kind 1) and of other characters (2) differ.
            if ((ok = m_pCopyAction && m_nCopyActionKind == m_pPageChara->m_nKind)) *page = *m_pCopyAction;
        } else if ((ok = m_pCopyChara && m_pCopyChara->m_nKind == m_pPageChara->m_nKind)) {
            ActionPage pages[ACTION_PAGES];
            std::memcpy(pages, m_pPageChara->m_Pages, sizeof pages);
            *m_pPageChara = *m_pCopyChara;
            std::memcpy(m_pPageChara->m_Pages, pages, sizeof pages);
            if (m_nPageMode == PAGEMODE_PEN) m_pPageChara->m_nFacing = 0;
        }
        break;
    default:
        if (actionPage) {
            // An item's pages are of the player start's kind.
            if ((ok = m_pCopyAction && m_nCopyActionKind == 1)) *page = *m_pCopyAction;
        } else if ((ok = m_pCopyItem != nullptr)) {
            ActionPage pages[ACTION_PAGES];
            std::memcpy(pages, m_pPageItem->m_Pages, sizeof pages);
            CopyItemDef(m_pPageItem, m_pCopyItem);
            std::memcpy(m_pPageItem->m_Pages, pages, sizeof pages);
        }
        break;
    }
    PlaySe(ok ? SOUND_DECIDE : SOUND_ERROR);
}

void EditScene::BtnCopyPart(SD*) {
    if (!AnyPush() || !HasShownPart(*this)) return;
    PlaySe(SOUND_DECIDE);
    m_bButtonUsed = 1;
    switch (EditKind()) {
    case EDITSTATE_BLOCKS: DupBlockDef(&m_pCopyPartBlock, m_pPageBlock); break;
    case EDITSTATE_CHARAS: DupCharaDef(&m_pCopyPartChara, m_pPageChara); break;
    default: DupItemDef(&m_pCopyPartItem, m_pPageItem); break;
    }
}

void EditScene::BtnPastePart(SD*) {
    if (!AnyPush() || !HasShownPart(*this)) return;
    m_bButtonUsed = 1;
    bool ok = false;
    switch (EditKind()) {
    case EDITSTATE_BLOCKS:
        if ((ok = m_pCopyPartBlock != nullptr)) *m_pPageBlock = *m_pCopyPartBlock;
        break;
    case EDITSTATE_CHARAS:
        if ((ok = m_pCopyPartChara && m_pCopyPartChara->m_nKind == m_pPageChara->m_nKind)) {
            *m_pPageChara = *m_pCopyPartChara;
            if (m_nPageMode == PAGEMODE_PEN) m_pPageChara->m_nFacing = 0;
        }
        break;
    default:
        if ((ok = m_pCopyPartItem != nullptr)) CopyItemDef(m_pPageItem, m_pCopyPartItem);
        break;
    }
    PlaySe(ok ? SOUND_DECIDE : SOUND_ERROR);
}
