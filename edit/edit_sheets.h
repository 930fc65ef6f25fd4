// The editor's picture sheets: which graphic numbers they hold, and the
// character map mark shared by the map layer and the action pages.
#pragma once

#include "platform/gfx/gfx.h"
#include "stage/records.h"

namespace editsheets {

inline SD* Sheet(int n) { return &g_Surface[n]; }

// Graphic numbers the block, character and item sheets hold: 13 to a
// column, 4 columns. Numbers from a file outside them draw nothing.
inline bool OnSheet(int n) { return n >= 0 && n <= 51; }
inline bool IsBit(int v) { return v == 0 || v == 1; }

// The character sheet of graphic g (0-51) and facing f (0 or 1).
inline SD* CharaSheet(int g, int f) { return Sheet(SURFACE_CHARA1 + 2 * (g / 13) + f); }

// The 16 x 16 map mark of a character at (x, y), colour key: the mirrored
// sheet for facing right, the invulnerable mark in the other column.
inline void DrawCharaMark(SD* dst, int x, int y, const CharaDef& c) {
    const int g = c.m_nGraphic, f = c.m_nFacing;
    if (!OnSheet(g) || !IsBit(f) || !IsBit(c.m_bSolid)) return;
    int sx = 512 + 16 * f;
    if (c.m_nLife == 255) sx += 16 - 32 * f;
    DDBltFast(dst, x, y, 16, 16, CharaSheet(g, f), sx, 16 * (c.m_bSolid + 2 * (g % 13)), 1);
}

} // namespace editsheets
