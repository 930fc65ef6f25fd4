// The editor's screen drawing: the map window's background and layers at
// half scale, the main menu and status line, and the map screen's switch
// bar, palettes, brush preview, buttons, grid, frames and hints.
//
// Graphic numbers and bytes come from stage and palette files unchecked: a
// picture whose numbers would leave the sheets (a block, character or item
// graphic outside 0-51, a facing or solid byte other than 0 or 1) is not
// drawn at all.
#include <cstdio>
#include <cstdlib>

#include "app/shell_services.h"
#include "edit/edit_scene.h"
#include "edit/edit_sheets.h"
#include "platform/util/pow2.h"
#include "stage/sjis.h"

namespace {

// The arguments are width, height and, in the forms with a third %d, the time. DrawStatusLine must
// pass them in that order.
constexpr auto kStatusNoPathNoTime = stage::Sjis("^ｻｲｽﾞ@ %d,%d  ^ﾀｲﾑ@ -  ^ﾌｧｲﾙ@ ----");
constexpr auto kStatusNoPath = stage::Sjis("^ｻｲｽﾞ@ %d,%d  ^ﾀｲﾑ@ %d  ^ﾌｧｲﾙ@ ----");
constexpr auto kStatusNoTime = stage::Sjis("^ｻｲｽﾞ@ %d,%d  ^ﾀｲﾑ@ -");
constexpr auto kStatus = stage::Sjis("^ｻｲｽﾞ@ %d,%d  ^ﾀｲﾑ@ %d");
constexpr auto kMouseHint = stage::Sjis("^ﾏｳｽ@ﾃﾞｿｳｻ!");

// The header's time value that the status line shows as a dash instead of a number.
constexpr int kTimeNoLimit = 601;

// The map window: 20 x 15 cells of 16 pixels at (32, 112).
constexpr int kMapX = 32, kMapY = 112;
constexpr int kMapRight = kMapX + 16 * kEditViewW;  // 352
constexpr int kMapBottom = kMapY + 16 * kEditViewH; // 352
// Ends the tiling loops when a step is 0: a picture 1 pixel wide gives dw = 1 >> 1 = 0, and x
// would never reach the right edge.
constexpr int kMaxTiles = 1000;

// The palette: 5 x 13 squares of 32 pixels at (448, 64).
constexpr int kPalX = 448, kPalY = 64, kPalW = 160, kPalH = 416;

// The brush preview column at (394, 268).
constexpr int kPreviewX = 394, kPreviewY = 268;

// The tool buttons are rows 15-18 of the button table.
constexpr int kToolButton = 15;

// Shown for the whole run: 60 frames hidden, then 61 shown, 59 hidden, ...
int g_nMouseHintCount = 0;

using editsheets::CharaSheet;
using editsheets::IsBit;
using editsheets::OnSheet;
using editsheets::Sheet;

// The palette and preview pictures, 32 x 32 at (x, y), colour key.
void BlockPicture(SD* dst, int x, int y, const BlockDef& b, int sheetX) {
    // Taken as an unsigned byte, so a stored -1 becomes 255 and is refused by OnSheet instead of
    // giving a negative source position.
    const int n = static_cast<uint8_t>(b.m_nBlockNo);
    if (!OnSheet(n)) return;
    // The sheet runs down columns of 13: number 27 is column 2, row 1, at (sheetX + 64, 32).
    // sheetX picks one of two picture sets, 128 for the palette and 0 for the preview.
    DDBltFast(dst, x, y, 32, 32, Sheet(SURFACE_BLOCK), sheetX + 32 * (n / 13), 32 * (n % 13), 1);
}
void CharaPicture(SD* dst, int x, int y, const CharaDef& c) {
    const int g = c.m_nGraphic;
    if (!OnSheet(g) || !IsBit(c.m_bSolid)) return;
    const int invulnerable = c.m_nLife == 255 ? 1 : 0;
    // The solid byte and a life of 255 choose the variant: a solid character with life 255 is
    // taken from x = 256 + 128 = 384.
    DDBltFast(dst, x, y, 32, 32, CharaSheet(g, 0), 256 * c.m_bSolid + 128 * invulnerable, 32 * (g % 13), 1);
}
void ItemPicture(SD* dst, int x, int y, const ItemDef& it) {
    const int n = it.m_nItemNo;
    if (!OnSheet(n)) return;
    DDBltFast(dst, x, y, 32, 32, Sheet(SURFACE_ITEM_SYS), 64 * (n / 13), 32 * (n % 13), 1);
}

// A pen of the palette (element 0 outside the table, as every checked read).
const StageCell* Pen(int i) {
    // An empty table has no element 0 to fall back on, so it must be caught before CheckedAt.
    if (g_PartsTable.empty()) return nullptr;
    return &CheckedAt(g_PartsTable, i);
}

// Calls fn(c, r, cell) for every window cell whose stage cell lies inside
// the stage.
template <class Fn>
void ForEachShownCell(const EditScene& s, Fn fn) {
    // fn gets window columns and rows, not map ones, so callers can turn them straight into
    // pixels. Window cells beyond the stage are skipped, which matters when the stage is smaller
    // than the window.
    const int width = g_StageHeader.m_nWidth, height = g_StageHeader.m_nHeight;
    if (g_StageCells.empty()) return;
    for (int r = 0; r < kEditViewH; ++r) {
        const int y = s.m_nViewY + r;
        if (y < 0 || y >= height) continue;
        for (int c = 0; c < kEditViewW; ++c) {
            const int x = s.m_nViewX + c;
            if (x < 0 || x >= width) continue;
            // Cells are stored row by row; the product is made in 64 bits so that large header
            // sizes do not overflow int.
            fn(c, r, CheckedAt(g_StageCells, static_cast<long long>(y) * width + x));
        }
    }
}

void PaletteBack(SD* dst) { DDFillRect(dst, kPalX, kPalY, kPalW, kPalH, 114); }

// The brush pen's marker and number, then the palette's frame.
void PaletteTop(SD* dst) {
    const int pen = g_EditWork.nBrushPen;
    if (pen != -1) {
        // Pens run down the columns as in ForEachPen: pen 27 is column 2, row 1, so its marker
        // goes to (512, 96). A pen of -1 means that none is marked.
        DDBltFast(dst, kPalX + 32 * (pen / 13), kPalY + 32 * (pen % 13), 32, 32, Sheet(SURFACE_ACCESSORY), 64, 0, 1);
        DDDrawTextF(dst, 454, 75, 10, 10, Sheet(SURFACE_FONT10), "%2d", pen);
    }
    DDDrawFrame(dst, kPalX, kPalY, kPalW, kPalH, 1, 31);
}

// Visits pens 0-64, 13 to a column, passing each square's top left pixel. With an empty parts
// table fn is never called.
template <class Fn>
void ForEachPen(Fn fn) {
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 13; ++r)
            if (const StageCell* p = Pen(13 * c + r)) fn(kPalX + 32 * c, kPalY + 32 * r, *p);
}

bool Held(int vk) { return KeyDown(vk); }

} // namespace

// Clears the whole target first, so anything else on the screen must be drawn after this call. The
// layers follow from back to front.
void EditScene::DrawEditorBack(SD* dst, bool bItems) {
    DDClear(dst, 16);
    DrawBackground(dst);
    DrawBlocks(dst);
    DrawCharas(dst);
    if (bItems) DrawItems(dst);
}

void EditScene::DrawMainMenu(SD* dst) {
    DDDrawWindowText(dst, 400, 48, 208, 288, Sheet(SURFACE_WINDOW), 1, 31, Sheet(SURFACE_FONT16), 16, 16,
                     EditMainMenuText(), 0);
}

void EditScene::DrawStatusLine(SD* dst) {
    const StageHeader& h = g_StageHeader;
    const bool path = g_szStagePath[0] != 0;
    const bool noLimit = h.m_nTime == kTimeNoLimit;
    char text[160];
    if (!path && noLimit)
        std::snprintf(text, sizeof text, kStatusNoPathNoTime.c_str(), h.m_nWidth, h.m_nHeight);
    else if (!path)
        std::snprintf(text, sizeof text, kStatusNoPath.c_str(), h.m_nWidth, h.m_nHeight, h.m_nTime);
    else if (noLimit)
        std::snprintf(text, sizeof text, kStatusNoTime.c_str(), h.m_nWidth, h.m_nHeight);
    else
        std::snprintf(text, sizeof text, kStatus.c_str(), h.m_nWidth, h.m_nHeight, h.m_nTime);
    DDDrawWindowText(dst, 1, 1, 638, 16, Sheet(SURFACE_WINDOW), 1, 31, Sheet(SURFACE_FONT16), 16, 16, text, 0);
}

void EditScene::DrawBackground(SD* dst) {
    SD* back = Sheet(SURFACE_BACK);
    const int W = back->nWidth, H = back->nHeight;
    // No picture: nothing to tile (and nothing to divide by).
    if (W <= 0 || H <= 0 || (!back->lpDT && !back->lpDDS)) return;

    // The map window is at half scale, so one cell is 32 picture pixels but 16 on screen. With H =
    // 480 and view row 10, sy is 320 and the first band takes the remaining 160 rows as 80 on
    // screen.
    int sy = (m_nViewY * 32) % H;
    int sh = H - sy;
    int dh = sh >> 1;
    // A band that reaches the bottom edge is cut to the window's 240 rows, which are 480 rows of
    // the picture.
    if (kMapY + dh >= kMapBottom) {
        sh = 480;
        dh = 240;
    }
    int y = kMapY;
    for (int band = 0; band < kMaxTiles; ++band) {
        // Each band starts again at the view's horizontal offset; later tiles in the band start at
        // the picture's left edge.
        int sx = (m_nViewX * 32) % W;
        int sw = W - sx;
        int dw = sw >> 1;
        if (kMapX + dw >= kMapRight) {
            sw = 640;
            dw = 320;
        }
        int x = kMapX;
        for (int tile = 0; tile < kMaxTiles; ++tile) {
            DDBltStretch(dst, x, y, dw, dh, back, sx, sy, sw, sh, 0);
            x += dw;
            if (x >= kMapRight) break;
            sx = 0;
            sw = W;
            dw = W >> 1;
            // The last tile is cut to what is left of the window. With W = 640 and view column 5,
            // the first tile covers 240 pixels and ends at x = 272, so the second is cut to 80,
            // taken from 160 picture pixels.
            if (x + dw >= kMapRight) {
                dw = kMapRight - x;
                sw = 2 * dw;
            }
        }
        y += dh;
        if (y >= kMapBottom) break;
        sy = 0;
        sh = H;
        dh = H >> 1;
        if (y + dh >= kMapBottom) {
            dh = kMapBottom - y;
            sh = 2 * dh;
        }
    }
}

void EditScene::DrawBlocks(SD* dst) {
    SD* sheet = Sheet(SURFACE_BLOCK);
    DDBltBatchStart(0);
    ForEachShownCell(*this, [&](int c, int r, const StageCell& cell) {
        const int b = static_cast<uint8_t>(cell.m_Block.m_nBlockNo);
        // Number 0 is an empty cell on the map, although the palette does draw pen pictures with
        // number 0.
        if (b == 0 || !OnSheet(b)) return;
        // The 16 x 16 map pictures start at x = 256 of the same sheet, again in columns of 13:
        // block 27 comes from (288, 16).
        DDBltFast(dst, kMapX + 16 * c, kMapY + 16 * r, 16, 16, sheet, 256 + 16 * (b / 13), 16 * (b % 13), 1);
    });
    DDBltBatchFlush();
}

void EditScene::DrawCharas(SD* dst) {
    ForEachShownCell(*this, [&](int c, int r, const StageCell& cell) {
        if (cell.m_Chara.m_nGraphic != 0) editsheets::DrawCharaMark(dst, kMapX + 16 * c, kMapY + 16 * r, cell.m_Chara);
    });
}

void EditScene::DrawItems(SD* dst) {
    SD* sheet = Sheet(SURFACE_ITEM_SYS);
    DDBltBatchStart(0);
    ForEachShownCell(*this, [&](int c, int r, const StageCell& cell) {
        const int n = cell.m_Item.m_nItemNo;
        if (n == 0 || !OnSheet(n)) return;
        // 40 is kMapX + 8: the item is shrunk to 8 x 8 in the upper right quarter of its cell,
        // leaving the block or character beneath visible.
        DDBltStretch(dst, 40 + 16 * c, kMapY + 16 * r, 8, 8, sheet, 64 * (n / 13), 32 * (n % 13), 32, 32, 1);
    });
    DDBltBatchFlush();
}

void EditScene::DrawFlagBar(SD* dst) {
    // These marks cover the whole map, not just the window, and are gathered afresh on each call.
    bool switchUsed[32] = {};
    bool groupUsed[20] = {};
    const int width = g_StageHeader.m_nWidth, height = g_StageHeader.m_nHeight;
    if (!g_StageCells.empty()) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const StageCell& cell = CheckedAt(g_StageCells, static_cast<long long>(y) * width + x);
                const ItemDef& it = cell.m_Item;
                const int s = it.m_nSwitchTarget;
                if ((it.m_nSwitchOp == 1 || it.m_nSwitchOp == 2) && s >= 1 && s <= 32) switchUsed[s - 1] = true;
                const int g = cell.m_Chara.m_nGroup;
                // Three group numbers share one box, and both ranges map onto the same 20 boxes:
                // group 10 gives (10 - 6) / 3 = 1 and group 70 gives (70 - 66) / 3 = 1.
                if (g >= 6 && g <= 65) groupUsed[(g - 6) / 3] = true;
                else if (g >= 66 && g <= 125) groupUsed[(g - 66) / 3] = true;
            }
    }

    SD* sp = Sheet(SURFACE_FONTSP);
    DDBltBatchStart(0);
    DDBltFast(dst, 8, 8, 528, 48, sp, 0, 352, 0);
    for (int s = 0; s < 32; ++s)
        if (switchUsed[s]) DDBltFast(dst, 24 + 16 * s, 24, 16, 16, sp, 528, 352, 1);
    for (int g = 0; g < 20; ++g)
        if (groupUsed[g]) DDBltFast(dst, 24 + 16 * g, 40, 16, 16, sp, 528, 352, 1);
    // Switches set in the stage header are drawn last, at the same place as the used marks, so
    // this picture goes over the other when both apply.
    for (int k = 0; k < 32; ++k)
        if (g_StageHeader.m_dwSwitch & BitMask(k)) DDBltFast(dst, 24 + 16 * k, 24, 16, 16, sp, 528, 368, 1);
    DDBltBatchFlush();
}

void EditScene::DrawBlockPalette(SD* dst) {
    PaletteBack(dst);
    DDBltBatchStart(0);
    ForEachPen([&](int x, int y, const StageCell& pen) { BlockPicture(dst, x, y, pen.m_Block, 128); });
    // The batch is flushed before PaletteTop, whose marker and frame belong over the pen pictures.
    DDBltBatchFlush();
    PaletteTop(dst);
}

void EditScene::DrawCharaPalette(SD* dst) {
    PaletteBack(dst);
    // CharaPicture takes its sheet from the graphic number, and this loop runs without a batch;
    // the batches in this file each draw from a single sheet.
    ForEachPen([&](int x, int y, const StageCell& pen) { CharaPicture(dst, x, y, pen.m_Chara); });
    PaletteTop(dst);
}

void EditScene::DrawItemPalette(SD* dst) {
    PaletteBack(dst);
    DDBltBatchStart(0);
    ForEachPen([&](int x, int y, const StageCell& pen) { ItemPicture(dst, x, y, pen.m_Item); });
    DDBltBatchFlush();
    PaletteTop(dst);
}

void EditScene::DrawBrushPreview(SD* dst) {
    if (m_nTool != EDITTOOL_BRUSH) return;
    DDDrawWindow(dst, kPreviewX, kPreviewY, 32, 96, Sheet(SURFACE_WINDOW), 1, 31);
    // Only the first cell of the brush is previewed, even when the brush covers more cells. Block,
    // character and item stand one below the other, 32 pixels apart.
    BlockPicture(dst, kPreviewX, kPreviewY, g_EditWork.BrushBlock[0], 0);
    CharaPicture(dst, kPreviewX, kPreviewY + 32, g_EditWork.BrushChara[0]);
    ItemPicture(dst, kPreviewX, kPreviewY + 64, g_EditWork.BrushItem[0]);

    // The layers a brush stroke takes now.
    int y = kPreviewY, h = 32;
    // Shift frames character and item, Ctrl all three, and Shift wins when both are held. With
    // neither, the frame follows the edit kind, and the starting values stand for blocks.
    if (Held(VK_SHIFT)) {
        y = kPreviewY + 32;
        h = 64;
    } else if (Held(VK_CONTROL)) {
        h = 96;
    } else if (m_nState == EDITSTATE_CHARAS) {
        y = kPreviewY + 32;
    } else if (m_nState == EDITSTATE_ITEMS) {
        y = kPreviewY + 64;
    }
    DDDrawFrame(dst, kPreviewX, y, 32, h, 1, 76);
}

void EditScene::DrawButtons(SD* dst, const ButtonRect* buttons) {
    if (m_nState == EDITSTATE_FADEOUT) return;
    SD* acc = Sheet(SURFACE_ACCESSORY);
    DDBltBatchStart(0);
    for (int i = 0; i < kEditButtonCount; ++i) {
        if (!IsButtonEnabled(i)) continue;
        const ButtonRect& b = buttons[i];
        DDBltFast(dst, b.x, b.y, b.w, b.h, acc, b.srcX, b.srcY, 1);
    }
    DDBltBatchFlush();
    // The tool's value is an offset from button 15, so the tool constants must keep the order of
    // the button rows. The marker is drawn after the flush to lie over the button's picture.
    const int tool = kToolButton + m_nTool;
    if (tool >= 0 && tool < kEditButtonCount) DDBltFast(dst, buttons[tool].x, buttons[tool].y, 32, 32, acc, 64, 0, 1);
}

void EditScene::DrawGrid(SD* dst) {
    // Inner lines only, 19 down and 14 across; the window's outer edge gets none.
    for (int x = kMapX + 16; x < kMapRight; x += 16) DDFillRect(dst, x, kMapY, 1, 240, 31);
    for (int y = kMapY + 16; y < kMapBottom; y += 16) DDFillRect(dst, kMapX, y, 320, 1, 31);
}

void EditScene::DrawCenterLines(SD* dst) {
    // The window is 20 columns wide, so its middle, x = 192, falls between two columns and this
    // frame straddles them. With 15 rows, the frame below covers row 7 exactly.
    DDDrawFrame(dst, 184, kMapY, 16, 240, 1, 39);
    DDDrawFrame(dst, kMapX, 224, 320, 16, 1, 39);
}

void EditScene::DrawCursorPos(SD* dst) {
    char text[32];
    // The cursor counts cells within the window; adding the view gives the map cell.
    std::snprintf(text, sizeof text, "%d,%d", m_nViewX + g_Cursor.nX, m_nViewY + g_Cursor.nY);
    DDDrawWindowText(dst, 565, 4, 70, 10, Sheet(SURFACE_WINDOW), 1, 31, Sheet(SURFACE_FONT10), 10, 10, text, 0);
}

void EditScene::DrawMouseHint(SD* dst) {
    if (g_nMouseHintCount >= 60) {
        DDDrawText(dst, 544, 35, 10, 10, Sheet(SURFACE_FONT10), kMouseHint.c_str());
        // Counts calls, not time. Going back to 1 instead of 0 makes the later hidden spells 59
        // calls long, against 60 for the first.
        if (g_nMouseHintCount >= 120)
            g_nMouseHintCount = 1;
        else
            g_nMouseHintCount += 1;
    } else {
        g_nMouseHintCount += 1;
    }
}

void EditScene::DrawSelection(SD* dst, int32_t color) {
    const EditWork& w = g_EditWork;
    const int cx = g_Cursor.nX, cy = g_Cursor.nY;
    // Turns window cells into pixels: 2 and 7 are the window's origin in cells, so cell (0, 0)
    // lands on (32, 112).
    auto frame = [&](int c, int r, int cw, int ch) { DDDrawFrame(dst, (c + 2) * 16, (r + 7) * 16, 16 * cw, 16 * ch, 1, color); };
    switch (w.nFrameKind) {
    case FRAMEKIND_BRUSH:
        frame(cx, cy, w.nBrushW, w.nBrushH);
        break;
    case FRAMEKIND_CELL:
        frame(cx, cy, 1, 1);
        break;
    case FRAMEKIND_PICKED:
        // The anchor is kept in map cells and the cursor in window cells, so the view is taken off
        // here. An anchor of -1, as BtnToolPick sets it, draws nothing.
        if (w.nAnchorX != -1) frame(w.nAnchorX - m_nViewX, w.nAnchorY - m_nViewY, 1, 1);
        break;
    case FRAMEKIND_RANGE: {
        // Both ends count: with the anchor at column 8 and the cursor at 3, the frame starts at 3
        // and is 6 wide.
        const int a = w.nAnchorX - m_nViewX, b = w.nAnchorY - m_nViewY;
        int fw = std::abs(cx - a) + 1, fh = std::abs(cy - b) + 1;
        int left, top;
        // A range wider than the window is held to 20 columns and keeps the anchor's end: anchor
        // 25 and cursor 2 span 24, so the frame starts at 25 - 19 = 6. Rows work the same way with
        // 15.
        if (fw > kEditViewW) {
            fw = kEditViewW;
            left = a > cx ? a - (kEditViewW - 1) : a;
        } else {
            left = a < cx ? a : cx;
        }
        if (fh > kEditViewH) {
            fh = kEditViewH;
            top = b > cy ? b - (kEditViewH - 1) : b;
        } else {
            top = b < cy ? b : cy;
        }
        frame(left, top, fw, fh);
        // Drawing changes state here: while a range is shown no pen is current, so PaletteTop
        // leaves out its marker and number.
        g_EditWork.nBrushPen = -1;
        break;
    }
    default:
        break;
    }
}

void EditScene::DrawFlagCursor(SD* dst, int32_t color) {
    const int x = g_EditWork.Mouse.pt.x, y = g_EditWork.Mouse.pt.y;
    // The area is the row of 32 switch boxes laid out by DrawFlagBar. The division snaps the mouse
    // to a box: x = 100 gives box 4, framed at x = 88.
    if (x >= 24 && x < 536 && y >= 24 && y < 40) DDDrawFrame(dst, 24 + 16 * ((x - 24) / 16), 24, 16, 16, 1, color);
}
