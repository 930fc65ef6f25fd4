// The one menu cursor and its movers.
#include <algorithm>

#include "platform/input/input.h"

Cursor g_Cursor;

// Moves by one cell and wraps at the edges; maxX and maxY are the last valid indices, not counts.
// With maxX 3, a step right from 3 lands on 0. Left wins over right and up over down.
void MoveGridCursor(const InputState* input, Cursor* cursor, int cellW, int cellH, int x0, int y0, int maxX, int maxY) {
    if (maxX < 0 || maxY < 0) return;
    if (input->wDir & INPUT_LEFT) --cursor->nX;
    else if (input->wDir & INPUT_RIGHT) ++cursor->nX;
    if (input->wDir & INPUT_UP) --cursor->nY;
    else if (input->wDir & INPUT_DOWN) ++cursor->nY;
    if (cursor->nY < 0) cursor->nY = maxY;
    else if (cursor->nY > maxY) cursor->nY = 0;
    if (cursor->nX < 0) cursor->nX = maxX;
    else if (cursor->nX > maxX) cursor->nX = 0;
    cursor->nPosX = x0 + cursor->nX * cellW;
    cursor->nPosY = y0 + cursor->nY * cellH;
}

// Moves a selection through a scrolling list, where pTop is the first row shown. The list does not
// wrap.
void MoveListCursor(const InputState* input, Cursor* cursor, int32_t* pIndex, int32_t* pTop, int rowHeight, int base,
                    int other, int visible, int count, int bPageKeys) {
    if (input->wDir & INPUT_UP) {
        // The window scrolls just when the selection would leave it. With 5 rows visible, top 2
        // and index 6, a step down gives top 3 and index 7.
        if (*pIndex - *pTop <= 0) --*pTop;
        --*pIndex;
    } else if (input->wDir & INPUT_DOWN) {
        if (*pIndex - *pTop >= visible - 1) ++*pTop;
        ++*pIndex;
    }
    if (bPageKeys) {
        if (input->wDir & INPUT_RIGHT) {
            // A page moves by one row less than the window, so one row stays in view. On the last
            // page the selection jumps to the final row instead.
            if (*pTop == count - visible) {
                *pIndex = count - 1;
            } else {
                *pTop += visible - 1;
                *pIndex += visible - 1;
            }
        } else if (input->wDir & INPUT_LEFT) {
            if (*pTop == 0) {
                *pIndex = 0;
            } else {
                *pTop -= visible - 1;
                *pIndex -= visible - 1;
            }
        }
    }
    if (*pIndex > count - 1) *pIndex = count - 1;
    // This follows the upper limit so that an empty list, which gives -1 there, ends at 0.
    if (*pIndex < 0) *pIndex = 0;
    if (*pTop < 0) *pTop = 0;
    if (*pTop > std::max(count - visible, 0)) *pTop = std::max(count - visible, 0);
    // The address of pIndex tells whether the list runs down or across. An index kept outside the
    // cursor moves without changing the screen position.
    if (pIndex == &cursor->nY) {
        cursor->nPosY = base + rowHeight * (*pIndex - *pTop);
        cursor->nPosX = other;
    } else if (pIndex == &cursor->nX) {
        cursor->nPosX = base + rowHeight * (*pIndex - *pTop);
        cursor->nPosY = other;
    }
}

void Cursor_Clear(Cursor* cursor) { *cursor = Cursor{}; }

void Cursor_Save(Cursor* cursor) {
    cursor->nSaveX = cursor->nX;
    cursor->nSaveY = cursor->nY;
    cursor->nSavePosX = cursor->nPosX;
    cursor->nSavePosY = cursor->nPosY;
}

void Cursor_Restore(Cursor* cursor) {
    cursor->nX = cursor->nSaveX;
    cursor->nY = cursor->nSaveY;
    cursor->nPosX = cursor->nSavePosX;
    cursor->nPosY = cursor->nSavePosY;
}
