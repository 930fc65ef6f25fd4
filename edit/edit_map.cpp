// The map screen: scrolling, the mouse rules, the four tools, the range
// copy into the brush, a single player start, and the one-level undo.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "app/app_globals.h"
#include "app/shell_services.h"
#include "edit/edit_scene.h"

namespace {

// Screen areas of the map screen.
constexpr int kMapX0 = 32, kMapX1 = 351, kMapY0 = 112, kMapY1 = 351;
// Both ends belong to the area: 160 by 416 pixels, which is 5 columns of 13 pens at 32 pixels
// each. MouseEdit's pen arithmetic depends on these sizes.
constexpr int kPalX0 = 448, kPalX1 = 607, kPalY0 = 64, kPalY1 = 479;
// 512 pixels wide at 16 a flag gives 32 flags, one for each bit of m_dwSwitch.
constexpr int kBarX0 = 24, kBarX1 = 535, kBarY0 = 24, kBarY1 = 39;

// Bounds the length of the path from the clicked cell, not the number of cells filled; FillRec's
// stack therefore holds at most 5000 steps.
constexpr int kFillDepthLimit = 5000;
// Two right presses at most this many milliseconds apart are a double click.
constexpr uint32_t kDoubleClickMs = 400;

int StageW() { return g_StageHeader.m_nWidth; }
int StageH() { return g_StageHeader.m_nHeight; }

// Cells lie row by row: in a stage 60 wide, cell (3, 2) has index 2 * 60 + 3 = 123. The caller has
// to check x itself, because x equal to the width gives a valid index, that of the first cell of
// the next row.
StageCell& CellAt(int x, int y) {
    return CheckedAt(g_StageCells, static_cast<long long>(y) * StageW() + x);
}

bool ShiftHeld() { return KeyDown(VK_SHIFT); }
bool CtrlHeld() { return KeyDown(VK_CONTROL); }

// Brush cell (column, row): 20 cells a row.
int BrushIndex(int bx, int by) { return by * kEditViewW + bx; }

} // namespace

// ---- the frame ---------------------------------------------------------------

void EditScene::EditMap(SD* dst) {
    EditWork& w = g_EditWork;
    // The mouse is read once, before anything else; the cursor cell, MouseEdit, the tools and the
    // buttons below all work from this reading.
    GetMouseState(&w.Mouse, 7, g_bWindowed);

    // Arrow keys scroll the view: a whole window with Ctrl, else one cell.
    const uint16_t dir = g_Input.wDir;
    // The furthest view origin that still shows a full window: a stage 50 cells wide gives 30, so
    // Ctrl+Right from 25 stops at 30, not 45. This presumes a stage no smaller than the window.
    const int maxX = StageW() - kEditViewW, maxY = StageH() - kEditViewH;
    // With Ctrl each direction is tested on its own, so a diagonal jumps both ways. Without it the
    // chain takes one direction a frame, left first and down last.
    if (CtrlHeld()) {
        if (dir & INPUT_LEFT) {
            m_nViewX = std::max(m_nViewX - kEditViewW, 0);
            PlaySe(SOUND_CURSOR);
        }
        if (dir & INPUT_RIGHT) {
            m_nViewX = std::min(m_nViewX + kEditViewW, maxX);
            PlaySe(SOUND_CURSOR);
        }
        if (dir & INPUT_UP) {
            m_nViewY = std::max(m_nViewY - kEditViewH, 0);
            PlaySe(SOUND_CURSOR);
        }
        if (dir & INPUT_DOWN) {
            m_nViewY = std::min(m_nViewY + kEditViewH, maxY);
            PlaySe(SOUND_CURSOR);
        }
    } else if (dir & INPUT_LEFT) {
        PlaySe(SOUND_CURSOR);
        if (m_nViewX > 0) --m_nViewX;
    } else if (dir & INPUT_RIGHT) {
        PlaySe(SOUND_CURSOR);
        if (m_nViewX < StageW() - 1) m_nViewX = std::min(m_nViewX + 1, maxX);
    } else if (dir & INPUT_UP) {
        PlaySe(SOUND_CURSOR);
        if (m_nViewY > 0) --m_nViewY;
    } else if (dir & INPUT_DOWN) {
        PlaySe(SOUND_CURSOR);
        if (m_nViewY < StageH() - 1) m_nViewY = std::min(m_nViewY + 1, maxY);
    }
    // Cell (0, 0) of the view is drawn at pixel (32, 112), the corner given by kMapX0 and kMapY0.
    g_Cursor.nPosX = (g_Cursor.nX + 2) * 16;
    g_Cursor.nPosY = (g_Cursor.nY + 7) * 16;

    const int mx = w.Mouse.pt.x, my = w.Mouse.pt.y;
    // Outside the map area the cursor keeps its last cell. Inside, pixel 351 gives (351 - 32) / 16
    // = 19, the last column of the window.
    if (mx >= kMapX0 && mx <= kMapX1 && my >= kMapY0 && my <= kMapY1) {
        g_Cursor.nX = (mx - kMapX0) / 16;
        g_Cursor.nY = (my - kMapY0) / 16;
    }

    if (g_Input.wButton & INPUT_BUTTON2) {
        PlaySe(SOUND_CANCEL);
        // The order matters: the map cursor is saved before its row is reused for the menu, and
        // that row is worked out from m_nState before the state changes. Blocks give row 0.
        Cursor_Save(&g_Cursor);
        g_Cursor.nY = m_nState - EDITSTATE_BLOCKS;
        m_nState = EDITSTATE_MAINMENU;
        return;
    }

    // This runs before the buttons because it may use up a click by clearing the push edges. It
    // also relies on the cursor cell set just above.
    MouseEdit();

    // The buttons under the mouse; each acts on the mouse edges itself.
    m_bButtonUsed = 0;
    // Handlers lie in m_pfnState from kButtonHandlerBase on, in the order of g_EditButtons. They
    // run in every frame the pointer is over them, not just on a click. The right and lower edges
    // are excluded, so buttons that touch do not share a pixel.
    for (int i = 0; i < kEditButtonCount; ++i) {
        const ButtonRect& b = g_EditButtons[i];
        const int px = w.Mouse.pt.x, py = w.Mouse.pt.y;
        if (IsButtonEnabled(i) && b.x <= px && px < b.x + b.w && b.y <= py && py < b.y + b.h) {
            // Through a local: UBSan misreads an indexed member-pointer call.
            const Handler handler = m_pfnState[kButtonHandlerBase + i];
            (this->*handler)(dst);
        }
    }

    // A click outside the buttons of a pen's page closes it.
    if (m_nPageMode == PAGEMODE_PEN && !m_bButtonUsed && (w.Mouse.bLeftPush || w.Mouse.bRightPush)) {
        // A cell's page is not closed here: MouseEdit ends one opened by a double click, and
        // PenParameterIn closes it on a cell without a part.
        PlaySe(SOUND_DECIDE);
        m_nPageMode = PAGEMODE_PALETTE;
        m_bPageByDblClick = 0;
    }
    // The page pointers point into vectors that a resize or a load
    // reallocates: none survives the page being closed.
    if (m_nPageMode == PAGEMODE_PALETTE) {
        m_pPageBlock = nullptr;
        m_pPageChara = nullptr;
        m_pPageItem = nullptr;
    }

    // Drawing starts after the input is handled, so the frame shows this frame's edits. Each layer
    // covers the ones before it.
    DDFillRect(dst, 0, 0, 640, 480, 16);
    DrawBackground(dst);
    DrawBlocks(dst);
    DrawCharas(dst);
    DrawFlagBar(dst);
    DrawItems(dst);
    if (m_nPageMode == PAGEMODE_PALETTE) {
        switch (m_nState) {
        case EDITSTATE_BLOCKS: DrawBlockPalette(dst); break;
        case EDITSTATE_CHARAS: DrawCharaPalette(dst); break;
        case EDITSTATE_ITEMS: DrawItemPalette(dst); break;
        default: break;
        }
        DrawBrushPreview(dst);
    }
    // Page mode 2: the page of pen m_nPen; 1: of the anchor cell's part.
    const StageCell* shown = nullptr;
    if (m_nPageMode == PAGEMODE_PEN && !g_PartsTable.empty()) {
        shown = &CheckedAt(g_PartsTable, m_nPen);
    } else if (m_nPageMode == PAGEMODE_CELL && !g_StageCells.empty()) {
        // The cell is looked up afresh from the anchor, which is in map coordinates, so scrolling
        // does not change which part the page shows. A cleared anchor of (-1, -1) gives a negative
        // index and no page.
        const long long n = static_cast<long long>(w.nAnchorY) * StageW() + w.nAnchorX;
        if (n >= 0) shown = &CheckedAt(g_StageCells, n);
    }
    if (shown) {
        switch (m_nState) {
        case EDITSTATE_BLOCKS: DrawBlockPage(dst, shown->m_Block); break;
        case EDITSTATE_CHARAS: DrawCharaPage(dst, shown->m_Chara); break;
        case EDITSTATE_ITEMS: DrawItemPage(dst, shown->m_Item); break;
        default: break;
        }
    }
    DrawButtons(dst, g_EditButtons);
    if (m_bGrid) DrawGrid(dst);
    DrawCenterLines(dst);
    DrawCursorPos(dst);
    DrawMouseHint(dst);
    DrawSelection(dst, 39);
    DrawFlagCursor(dst, 64);
    // In full screen the editor draws the pointer itself, and does so last so that nothing covers
    // it.
    if (!g_bWindowed) DDBltFast(dst, mx, my, 8, 8, &g_Surface[SURFACE_ACCESSORY], 96, 32, 1);
}

// Sorts the mouse by screen area: the map, the pen palette or the flag bar. The areas do not
// overlap. On the map the current tool acts first, then the right button's double click and range
// copy are handled.
void EditScene::MouseEdit() {
    EditWork& w = g_EditWork;
    MouseState& m = w.Mouse;
    const int x = m.pt.x, y = m.pt.y;

    if (x >= kMapX0 && x <= kMapX1 && y >= kMapY0 && y <= kMapY1) {
        const int col = g_Cursor.nX, row = g_Cursor.nY;
        if (!IsInStage(col, row)) return;
        // While a page opened by a double click is up, the tools rest. The range test keeps the
        // index within the tool handlers, and the tools take no surface, hence the null argument.
        if (!m_bPageByDblClick && m_nTool >= EDITTOOL_BRUSH && m_nTool <= EDITTOOL_PICK) {
            const Handler tool = m_pfnState[kToolHandlerBase + m_nTool];
            (this->*tool)(nullptr);
        }

        if (m.bRightPush) {
            const uint32_t now = host::timeGetTime();
            // The unsigned difference stays right when the millisecond counter wraps: from
            // 0xFFFFFF00 to 0x00000050 is 0x150, or 336 ms, and counts as a double click.
            if (now - m_dwLastRightClick <= kDoubleClickMs) {
                PlaySe(SOUND_DECIDE);
                // Set before the call, because PenParameterIn clears it again when the cell has no
                // part to show.
                m_bPageByDblClick = 1;
                PenParameterIn();
                return;
            }
            m_dwLastRightClick = now;
        }
        // Closing waits for the release: during the press the flag is still set, so the tools stay
        // idle and the closing click paints nothing.
        if (m_bPageByDblClick && m.bLeftRelease) {
            PlaySe(SOUND_DECIDE);
            w.nAnchorX = w.nAnchorY = -1;
            m_nPageMode = PAGEMODE_PALETTE;
            m_bPageByDblClick = 0;
            m_pPageBlock = nullptr;
            m_pPageChara = nullptr;
            m_pPageItem = nullptr;
            return;
        }
        // Brush and fill are the two tools that use the brush, so the range copy belongs to them.
        if ((m_nTool != EDITTOOL_BRUSH && m_nTool != EDITTOOL_FILL) || m_bPageByDblClick) return;

        // The right button drags a range; its release copies it into the brush.
        if (m.bRightPush) {
            PlaySe(SOUND_INVISIBLE);
            // The anchor is kept in map coordinates so that the view can scroll during the drag.
            w.nAnchorX = m_nViewX + col;
            w.nAnchorY = m_nViewY + row;
            w.nFrameKind = FRAMEKIND_RANGE;
            return;
        }
        // Nothing is copied until the button comes up, and then only if a drag has set an anchor.
        if (m.bRight || !m.bRightRelease || w.nAnchorX < 0 || w.nAnchorY < 0) return;

        // Both end cells count. With the view at 5, an anchor at map column 12 and the cursor in
        // view column 3 (map column 8), the width is 5 and sx is min(7, 3) = 3, so columns 8 to 12
        // are copied.
        int bw = std::abs(m_nViewX + col - w.nAnchorX) + 1;
        int bh = std::abs(m_nViewY + row - w.nAnchorY) + 1;
        const int ax = w.nAnchorX - m_nViewX, ay = w.nAnchorY - m_nViewY; // view-relative
        int sx, sy;
        if (bw <= kEditViewW) {
            sx = std::min(ax, col);
        } else {
            // A drag that scrolled can exceed the brush, and then the anchor's end is kept. From
            // anchor 30 back to column 5 with the view at 0, the width 26 becomes 20 and sx is 30
            // - 19 = 11: columns 11 to 30.
            bw = kEditViewW;
            sx = col < ax ? ax - (kEditViewW - 1) : ax;
        }
        if (bh <= kEditViewH) {
            sy = std::min(ay, row);
        } else {
            bh = kEditViewH;
            sy = row < ay ? ay - (kEditViewH - 1) : ay;
        }
        w.nBrushW = bw;
        w.nBrushH = bh;
        // The keys are read once, at the release, and Shift goes before Ctrl. Shift takes
        // characters and items, Ctrl all three layers, no key the layer being edited. Layers not
        // taken keep their former brush contents.
        const bool shift = ShiftHeld(), ctrl = CtrlHeld();
        for (int i = 0; i < bh; ++i) {
            const int cy = m_nViewY + sy + i;
            if (cy >= StageH()) break;
            for (int j = 0; j < bw; ++j) {
                const int cx = m_nViewX + sx + j;
                if (cx >= StageW()) continue;
                const StageCell& src = CellAt(cx, cy);
                const int b = BrushIndex(j, i);
                if (shift) {
                    w.BrushChara[b] = src.m_Chara;
                    CopyItemDef(&w.BrushItem[b], &src.m_Item);
                } else if (ctrl) {
                    w.BrushBlock[b] = src.m_Block;
                    w.BrushChara[b] = src.m_Chara;
                    CopyItemDef(&w.BrushItem[b], &src.m_Item);
                } else if (m_nState == EDITSTATE_BLOCKS) {
                    w.BrushBlock[b] = src.m_Block;
                } else if (m_nState == EDITSTATE_CHARAS) {
                    w.BrushChara[b] = src.m_Chara;
                } else if (m_nState == EDITSTATE_ITEMS) {
                    CopyItemDef(&w.BrushItem[b], &src.m_Item);
                }
            }
        }
        w.nFrameKind = FRAMEKIND_BRUSH;
        return;
    }

    if (x >= kPalX0 && x <= kPalX1 && y >= kPalY0 && y <= kPalY1) {
        if (m_nPageMode != PAGEMODE_PALETTE) return;
        // Pens run down the columns, 13 to each. Pixel (520, 130) is column 72 / 32 = 2 and row 66
        // / 32 = 2, so pen 2 * 13 + 2 = 28. The last pen is 64.
        const int p = ((x - kPalX0) / 32) * 13 + (y - kPalY0) / 32;
        if (m.bLeftPush && m_nTool != EDITTOOL_PICK) {
            PlaySe(SOUND_DECIDE);
            switch (m_nState) {
            // The brush gets a copy of the pen, so a later change on the pen's page does not reach
            // it until the pen is chosen again.
            case EDITSTATE_BLOCKS: w.BrushBlock[0] = GetPenBlock(p); break;
            case EDITSTATE_CHARAS: w.BrushChara[0] = GetPenChara(p); break;
            case EDITSTATE_ITEMS: {
                const ItemDef item = GetPenItem(p);
                CopyItemDef(&w.BrushItem[0], &item);
                break;
            }
            default: break;
            }
            w.nBrushPen = p;
            w.nBrushW = w.nBrushH = 1;
        } else if (m.bRightPush || (m.bLeftPush && m_nTool == EDITTOOL_PICK)) {
            // Pen 0 has no page; PutChara takes it as the base for emptying a cell.
            if (p == 0) {
                PlaySe(SOUND_ERROR);
                return;
            }
            PlaySe(SOUND_DECIDE);
            m_nPen = p;
            StageCell& pen = CheckedAt(g_PartsTable, p);
            // These point at the pen in the table itself, not at a copy.
            m_pPageBlock = &pen.m_Block;
            m_pPageChara = &pen.m_Chara;
            m_pPageItem = &pen.m_Item;
            m_nPageMode = PAGEMODE_PEN;
            m_nActionPage = 0;
            // No button sees this click, and the frame does not close the page.
            m.bLeftPush = m.bRightPush = 0;
        }
        return;
    }

    if (x >= kBarX0 && x <= kBarX1 && y >= kBarY0 && y <= kBarY1) {
        if (m.bLeftPush) {
            // Pixel 60 gives (60 - 24) / 16 = 2 and flips bit 2. The unsigned 1 keeps the shift
            // valid up to bit 31.
            g_StageHeader.m_dwSwitch ^= 1u << ((x - kBarX0) / 16);
            PlaySe(SOUND_DECIDE);
        }
    }
}

// ---- tools -----------------------------------------------------------------

void EditScene::ToolBrush(SD*) {
    EditWork& w = g_EditWork;
    // The press just takes the snapshot; painting follows in the frames while the button stays
    // down. One undo thus takes back the whole stroke.
    if (w.Mouse.bLeftPush) {
        PlaySe(SOUND_DECIDE);
        SaveUndo();
        return;
    }
    if (!w.Mouse.bLeft) return;
    for (int i = 0; i < w.nBrushH; ++i) {
        const int ty = m_nViewY + g_Cursor.nY + i;
        // A brush that reaches past the lower or right edge is cut off there. Without the column
        // test it would run on into the next row.
        if (ty >= StageH()) break;
        for (int j = 0; j < w.nBrushW; ++j) {
            const int tx = m_nViewX + g_Cursor.nX + j;
            if (tx >= StageW()) continue;
            const int b = BrushIndex(j, i);
            StageCell& cell = CellAt(tx, ty);
            // The same key rule as in the range copy, but read anew for each cell while painting.
            if (ShiftHeld()) {
                // Characters go through PutChara instead of plain assignment, because setting or
                // overwriting a player start also changes a cell elsewhere.
                PutChara(tx, ty, w.BrushChara[b]);
                CopyItemDef(&cell.m_Item, &w.BrushItem[b]);
            } else if (CtrlHeld()) {
                cell.m_Block = w.BrushBlock[b];
                PutChara(tx, ty, w.BrushChara[b]);
                CopyItemDef(&cell.m_Item, &w.BrushItem[b]);
            } else if (m_nState == EDITSTATE_BLOCKS) {
                cell.m_Block = w.BrushBlock[b];
            } else if (m_nState == EDITSTATE_CHARAS) {
                PutChara(tx, ty, w.BrushChara[b]);
            } else if (m_nState == EDITSTATE_ITEMS) {
                CopyItemDef(&cell.m_Item, &w.BrushItem[b]);
            }
        }
    }
}

// Replaces the connected cells that hold the clicked cell's block with the brush pattern. It
// changes blocks whatever the edit kind.
void EditScene::ToolFill(SD*) {
    // Snapshot, byte map and fill all belong to the press.
    if (!g_EditWork.Mouse.bLeftPush) return;
    const int x = m_nViewX + g_Cursor.nX, y = m_nViewY + g_Cursor.nY;
    PlaySe(SOUND_DECIDE);
    SaveUndo();
    // This has to be a copy, since the clicked cell is the first one to be overwritten.
    m_FillBlock = CellAt(x, y).m_Block;
    const size_t n = static_cast<size_t>(StageW()) * static_cast<size_t>(StageH());
    // The trailing parentheses zero the map. The marks are what ends the walk when the brush holds
    // the very block being replaced: a filled cell would otherwise match again and again.
    m_pFillVisited = new (std::nothrow) uint8_t[n]();
    if (!m_pFillVisited) {
        MemoryErrBox();
        return;
    }
    m_nFillDepth = 0;
    // Brush cell (0, 0) falls on the clicked cell, and the pattern spreads from there.
    FillRec(x, y, 0, 0);
    delete[] m_pFillVisited;
    m_pFillVisited = nullptr;
}

// The flood fill as a depth-first walk: neighbours left, right, up, down,
// each one level deeper; a visit at the depth limit fills and marks
// nothing. The walk keeps its own stack so the nesting costs no native
// stack, and visits the cells in the order the recursion would.
void EditScene::FillRec(int32_t x, int32_t y, int32_t bx, int32_t by) {
    if (!m_pFillVisited) return;
    const int width = StageW(), height = StageH();
    const EditWork& w = g_EditWork;
    // At least 1, so that the remainders in visit do not divide by zero.
    const int brushW = std::max(w.nBrushW, 1), brushH = std::max(w.nBrushH, 1);

    // One visit: false when the cell is not filled.
    auto visit = [&](int cx, int cy, int cbx, int cby) {
        // The bounds come first: a column outside the stage would otherwise index a cell of a
        // neighbouring row.
        if (cx < 0 || cy < 0 || cx >= width || cy >= height) return false;
        const size_t i = static_cast<size_t>(cy) * width + cx;
        if (m_pFillVisited[i]) return false;
        BlockDef& block = CellAt(cx, cy).m_Block;
        // All bytes count, not just m_nBlockNo, so a block of the same number with another setting
        // stops the fill.
        if (std::memcmp(&block, &m_FillBlock, sizeof(BlockDef)) != 0) return false;
        // The cell is left unmarked here, so a shorter path may still fill it later.
        if (m_nFillDepth >= kFillDepthLimit) return false;
        block = w.BrushBlock[BrushIndex(cbx % brushW, cby % brushH)];
        m_pFillVisited[i] = 1;
        return true;
    };

    // A filled cell whose neighbours are still being tried, with the brush cell that was put
    // there.
    struct Step {
        int32_t x, y, bx, by;
        int next; // neighbour to try next: 0 left, 1 right, 2 up, 3 down
    };
    const int baseDepth = m_nFillDepth;
    if (!visit(x, y, bx, by)) return;
    std::vector<Step> stack;
    stack.reserve(256);
    stack.push_back({x, y, bx, by, 0});
    while (!stack.empty()) {
        Step& s = stack.back();
        if (s.next > 3) {
            stack.pop_back();
            continue;
        }
        // Copied out of the step because push_back below may move the stack and leave s dangling.
        // For the same reason next is advanced before the push.
        int nx = s.x, ny = s.y, nbx = s.bx, nby = s.by;
        bool inside = false;
        switch (s.next++) {
        case 0:
            inside = s.x > 0;
            nx = s.x - 1;
            // The brush column wraps with the step. With a brush 3 wide, four steps left go 0, 2,
            // 1, 0, 2. A cell's pattern therefore depends on its distance from the clicked cell,
            // not on the path taken.
            nbx = s.bx - 1 < 0 ? brushW - 1 : s.bx - 1;
            break;
        case 1:
            inside = s.x + 1 < width;
            nx = s.x + 1;
            nbx = s.bx + 1 >= brushW ? 0 : s.bx + 1;
            break;
        case 2:
            inside = s.y > 0;
            ny = s.y - 1;
            nby = s.by - 1 < 0 ? brushH - 1 : s.by - 1;
            break;
        default:
            inside = s.y + 1 < height;
            ny = s.y + 1;
            nby = s.by + 1 >= brushH ? 0 : s.by + 1;
            break;
        }
        if (!inside) continue;
        // The stack's length is the depth: the clicked cell has 0, its neighbours 1.
        m_nFillDepth = baseDepth + static_cast<int>(stack.size());
        if (visit(nx, ny, nbx, nby)) stack.push_back({nx, ny, nbx, nby, 0});
    }
    m_nFillDepth = baseDepth;
}

void EditScene::ToolFacing(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_DECIDE);
    CharaDef& c = CellAt(m_nViewX + g_Cursor.nX, m_nViewY + g_Cursor.nY).m_Chara;
    // Flips the lowest bit, so 0 becomes 1 and 1 becomes 0, and acts on the character whatever the
    // edit kind.
    c.m_nFacing = static_cast<int8_t>(c.m_nFacing ^ 1);
}

void EditScene::ToolPick(SD*) {
    if (!g_EditWork.Mouse.bLeftPush) return;
    PlaySe(SOUND_DECIDE);
    // The double-click flag stays clear on this way in, so the tool goes on working and the next
    // pick can move the page to another cell.
    PenParameterIn();
}

// ---- cells and pens ---------------------------------------------------------

// Puts a character into a cell so that the map keeps one player start.
void EditScene::PutChara(int32_t x, int32_t y, const CharaDef& src) {
    const int width = StageW(), height = StageH();
    const long long target = static_cast<long long>(y) * width + x;
    CharaDef& dst = CheckedAt(g_StageCells, target).m_Chara;
    // Kind 1 marks the player start. The cases differ by whether the target holds it, the new
    // character is it, or both.
    if (dst.m_nKind == 1 && src.m_nKind == 1) {
        // A start onto the start: only the copy.
    } else if (dst.m_nKind == 1) {
        // The start is overwritten: it moves to the first cell without a
        // character, else to cell 0 (or cell 1 when the target is cell 0).
        long long to = -1;
        for (int cy = 0; cy < height && to < 0; ++cy)
            for (int cx = 0; cx < width; ++cx) {
                const long long i = static_cast<long long>(cy) * width + cx;
                // The target is left out because it receives the new character at the end. Finding
                // a cell also ends the outer loop, through its test of to.
                if (i != target && CheckedAt(g_StageCells, i).m_Chara.m_nKind == 0) {
                    to = i;
                    break;
                }
            }
        if (to < 0) to = target == 0 ? 1 : 0;
        // The moved start is made anew from pen 1, so settings made on the old start's own page
        // are not carried along.
        CheckedAt(g_StageCells, to).m_Chara = GetPenChara(1);
    } else if (src.m_nKind == 1) {
        // A new start empties the old one.
        for (StageCell& cell : g_StageCells)
            if (cell.m_Chara.m_nKind == 1) {
                cell.m_Chara = GetPenChara(0);
                cell.m_Chara.m_nGraphic = 0;
                // Stopping at the first start relies on the map holding no more than one.
                break;
            }
    }
    // Written last, so src must not refer to a map cell: the steps above may already have changed
    // it. The callers here pass brush cells.
    dst = src;
}

BlockDef EditScene::GetPenBlock(int32_t pen) const { return CheckedAt(g_PartsTable, pen).m_Block; }

// Kind and facing follow from the pen number, whatever the table holds: pen 1 gives kind 1 and
// facing 1, every other pen kind 2 and facing 0.
CharaDef EditScene::GetPenChara(int32_t pen) const {
    CharaDef c = CheckedAt(g_PartsTable, pen).m_Chara;
    c.m_nKind = static_cast<int8_t>(pen == 1 ? 1 : 2);
    c.m_nFacing = static_cast<int8_t>(pen == 1 ? 1 : 0);
    return c;
}

ItemDef EditScene::GetPenItem(int32_t pen) const { return CheckedAt(g_PartsTable, pen).m_Item; }

// Opens the parameter page of the cursor cell's part of the edit kind, or
// closes the page when the cell has none.
void EditScene::PenParameterIn() {
    EditWork& w = g_EditWork;
    const int cx = m_nViewX + g_Cursor.nX, cy = m_nViewY + g_Cursor.nY;
    const long long n = static_cast<long long>(cy) * StageW() + cx;
    DebugLogF("Pen_Parameter_In nNum = %d", static_cast<int>(n));
    m_nActionPage = 0;
    // The page pointer set below leads to this map cell, not to the pen it was painted from. The
    // pointers of the other two kinds are left as they were.
    StageCell& cell = CheckedAt(g_StageCells, n);
    bool present = false;
    switch (m_nState) {
    case EDITSTATE_BLOCKS:
        present = cell.m_Block.m_nBlockNo != 0;
        m_pPageBlock = present ? &cell.m_Block : nullptr;
        break;
    case EDITSTATE_CHARAS:
        // The graphic decides here, not the kind: a cell whose start PutChara took away has
        // graphic 0 and so opens no page.
        present = cell.m_Chara.m_nGraphic != 0;
        m_pPageChara = present ? &cell.m_Chara : nullptr;
        break;
    case EDITSTATE_ITEMS:
        present = cell.m_Item.m_nItemNo != 0;
        m_pPageItem = present ? &cell.m_Item : nullptr;
        break;
    default: break;
    }
    if (present) {
        w.nAnchorX = cx;
        w.nAnchorY = cy;
        m_nPageMode = PAGEMODE_CELL;
    } else {
        w.nAnchorX = w.nAnchorY = -1;
        m_nPageMode = PAGEMODE_PALETTE;
        // Lets the tools work again after a double click on a cell without a part.
        m_bPageByDblClick = 0;
        m_pPageBlock = nullptr;
        m_pPageChara = nullptr;
        m_pPageItem = nullptr;
    }
    DebugLogF("Pen_Parameter_In Out");
}

// ---- undo ----------------------------------------------------------------------

void EditScene::SaveUndo() {
    // The undo map has the map's size; should it not, it is made so.
    if (g_StageCellsUndo.size() != g_StageCells.size()) {
        // The old texts are freed before the resize, while all the old undo cells still exist.
        FreeCellTexts(&g_StageCellsUndo, 1);
        g_StageCellsUndo.resize(g_StageCells.size());
    }
    // All three layers are saved whatever the edit kind, since painting with Shift or Ctrl changes
    // more than the layer being edited.
    for (size_t i = 0; i < g_StageCells.size(); ++i) {
        StageCell& u = g_StageCellsUndo[i];
        const StageCell& c = g_StageCells[i];
        u.m_Block = c.m_Block;
        u.m_Chara = c.m_Chara;
        CopyItemDef(&u.m_Item, &c.m_Item);
    }
    // Gives 1 to 3 for the edit kinds; CanUndo and Undo treat anything else as no snapshot.
    m_nUndoKind = m_nState - 1;
}

bool EditScene::CanUndo() const {
    // A snapshot whose cell count differs from the map's is refused, as its cells would no longer
    // match by index.
    return m_nUndoKind >= 1 && m_nUndoKind <= 3 && g_StageCellsUndo.size() == g_StageCells.size();
}

void EditScene::Undo(std::vector<StageCell>* map) {
    // The tests of CanUndo again, but against the map passed in, so a call without asking first
    // does nothing when there is no usable snapshot.
    if (!map || m_nUndoKind < 1 || m_nUndoKind > 3 || g_StageCellsUndo.size() != map->size()) return;
    for (size_t i = 0; i < map->size(); ++i) {
        StageCell& c = (*map)[i];
        const StageCell& u = g_StageCellsUndo[i];
        c.m_Block = u.m_Block;
        c.m_Chara = u.m_Chara;
        CopyItemDef(&c.m_Item, &u.m_Item);
    }
    // The snapshot is now spent: a second undo does nothing until SaveUndo runs again, and there
    // is no redo.
    m_nUndoKind = 0;
}
