/*
 * Shapes the stage grid, a row-major vector of cells whose size and column shift stand in the
 * StageHeader. NewStage sets the header, sizes the maps and then lets ClearStageDefault take the
 * walls and the player start from pen 1, so the pen table must be filled first; InitEditData keeps
 * that order. Width and height changes build new maps beside the old ones, swap them in and update
 * the header last. ReadEditDefaults leaves its outcome in a StageModel, from which
 * ApplyImportedEditData later does the writing and showing.
 */
#include "stage/model.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "stage/schema.h"
#include "stage/small_files.h"
#include "stage/stage_file.h"
#include "stage/stage_sys.h"

namespace {

// Null until SetBackSurfaceReset is called; both users test it, so the model also works with no
// graphics layer attached.
BackSurfaceResetFn g_pfnBackSurfaceReset = nullptr;

// Holds only while the width equals 1 << m_nWidthShift. With width 32 and shift 5, cell (1, 13) is
// 1 + 13 * 32 = 417.
long long CellIndex(const StageHeader* h, int x, int y) { return x + (static_cast<long long>(y) << h->m_nWidthShift); }

// The player start of pen 1 put into cell (0, 0), facing right.
void PutStartAtOrigin(std::vector<StageCell>& map, const std::vector<StageCell>& pens) {
    CharaDef& c = CheckedAt(map, 0).m_Chara;
    c = CheckedAt(pens, 1).m_Chara;
    c.m_nFacing = 1;
    c.m_nKind = 1;
}

const std::string& ResizeMemoryText() { return STAGE_JP("メモリ不足により、サイズの変更に失敗しました！"); }

// Smallest k with 1 << k not below v, so 64 gives 6; exact for the powers of two that the width
// check lets through.
int Log2(int v) {
    int k = 0;
    while ((1 << k) < v) ++k;
    return k;
}

} // namespace

void SetBackSurfaceReset(BackSurfaceResetFn fn) { g_pfnBackSurfaceReset = fn; }

// Levels 11 to 19 use 1 to 9 sub-steps with the speed limit fixed at 60; other levels are their
// own sub-step count, with 6 of limit for each. Level 2 gives limit 12 and cap 6, while level 12
// also has 2 sub-steps but limit 60 and cap 30. The level must not be 0, because it divides, and
// m_dGravity must be set before the call.
void SetHitLevel(StageHeader* h, int level) {
    h->m_nHitLevel = level;
    const bool high = level >= 11 && level <= 19;
    const int s = high ? level - 10 : level;
    h->m_nSubSteps = s;
    h->m_dSubSteps = s;
    h->m_dSubSteps2 = static_cast<double>(s) * s;
    h->m_dSpeedLimit = high ? 60.0 : 6.0 * s;
    h->m_dSpeedCap = h->m_dSpeedLimit / s;
    h->m_dGravityStep = h->m_dGravity / (static_cast<double>(s) * s);
    h->m_nAirFrames = 6 * s;
    h->m_nInvincibleFrames = 30 * s;
}

void InitNewStageHeader(StageHeader* h) {
    *h = StageHeader{};
    h->m_nBackNo = 0;
    h->m_nWidth = 32;
    h->m_nWidthPx = 32 * 32;
    h->m_nWidthShift = 5;
    h->m_nHeight = 15;
    h->m_nHeightPx = 15 * 32;
    h->m_nTime = 601;
    // -1 lies below every limit that the size changes compute, so these bounds pass through a
    // resize unaltered.
    h->m_nScrollMinX = h->m_nScrollMaxX = h->m_nScrollMinY = h->m_nScrollMaxY = -1;
    h->m_nScrollX = h->m_nScrollY = 0;
    h->m_nFrameRate = 60;
    h->m_dGravity = 0.4;
    // Comes after the gravity, from which the gravity step is derived: 0.4 / 100 = 0.004 at level
    // 10.
    SetHitLevel(h, 10);
}

void NewStage(StageHeader* header, std::vector<StageCell>* map, std::vector<StageCell>* undo) {
    FreeCellTexts(map, 1);
    FreeCellTexts(undo, 1);
    InitNewStageHeader(header);
    // The size comes from the fresh header, 32 * 15 = 480 cells, and the map must have it before
    // ClearStageDefault indexes it.
    const size_t n = static_cast<size_t>(header->m_nWidth) * header->m_nHeight;
    map->assign(n, StageCell{});
    if (undo) undo->assign(n, StageCell{});
    ClearStageDefault(header, map);
}

void ClearStageDefault(StageHeader* h, std::vector<StageCell>* map) {
    for (StageCell& c : *map) ClearCell(c);
    if (map->empty()) return;
    // One column in from the left wall and one row above the floor, (1, 13) in a new stage.
    CharaDef& start = CheckedAt(*map, CellIndex(h, 1, h->m_nHeight - 2)).m_Chara;
    start = CheckedAt(g_PartsTable, 1).m_Chara;
    start.m_nFacing = 1;
    start.m_nKind = 1;
    const BlockDef& wall = CheckedAt(g_PartsTable, 1).m_Block;
    for (int x = 0; x < h->m_nWidth; ++x) CheckedAt(*map, CellIndex(h, x, h->m_nHeight - 1)).m_Block = wall;
    for (int y = 0; y < h->m_nHeight; ++y) {
        CheckedAt(*map, CellIndex(h, 0, y)).m_Block = wall;
        CheckedAt(*map, CellIndex(h, h->m_nWidth - 1, y)).m_Block = wall;
    }
}

void ClearStage(StageHeader* h, std::vector<StageCell>* map) {
    (void)h;
    for (StageCell& c : *map) ClearCell(c);
    if (map->empty()) return;
    PutStartAtOrigin(*map, g_PartsTable);
}

int CheckResizeMemory(const StageHeader* h, const std::vector<StageCell>* map, int newWidth, int newHeight,
                      const std::vector<StageCell>* undo) {
    (void)map;
    (void)undo;
    // Doubles keep the products from overflowing. Growing 32 x 15 to 64 x 15 gives n = 960 and o =
    // 480, so at least 775680 + 1163520 = 1939200 must remain.
    const double n = static_cast<double>(newWidth) * newHeight;
    const double o = static_cast<double>(h->m_nWidth) * h->m_nHeight;
    const double need = (n - o) * 1616.0 + 1.5 * n * 808.0;
    return static_cast<double>(stage::RemainMemory()) >= need ? 1 : 0;
}

void FindStartPos(const StageHeader* h, const std::vector<StageCell>* map, int* px, int* py) {
    int sx = 0, sy = 0;
    for (int y = 0; y < h->m_nHeight; ++y)
        for (int x = 0; x < h->m_nWidth; ++x) {
            long long i = CellIndex(h, x, y);
            if (i >= 0 && static_cast<size_t>(i) < map->size() && (*map)[static_cast<size_t>(i)].m_Chara.m_nKind == 1) {
                sx = x;
                sy = y;
                // Leaves only the current row, so a start found in a lower row still replaces this
                // one.
                break;
            }
        }
    if (px) *px = sx;
    if (py) *py = sy;
}

namespace {

// Every row keeps its first new-width cells, or gains zero cells at its end.
std::vector<StageCell> Rewidth(const std::vector<StageCell>& src, int oldW, int height, int newW) {
    std::vector<StageCell> out;
    out.reserve(static_cast<size_t>(newW) * height);
    for (int y = 0; y < height; ++y) {
        // Going from 64 to 32 columns copies cells 64 * y to 64 * y + 31 of each row; going from
        // 32 to 64 copies all 32 and appends 32 empty ones.
        const int keep = std::min(oldW, newW);
        for (int x = 0; x < keep; ++x) out.push_back(src[static_cast<size_t>(y) * oldW + x]);
        for (int x = keep; x < newW; ++x) out.emplace_back();
    }
    return out;
}

} // namespace

int SetStageWidthWith(StageHeader* h, std::vector<StageCell>* map, int newWidth, std::vector<StageCell>* undo,
                      const std::vector<StageCell>& pens) {
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is 32 and
    // is refused.
    if (newWidth < 32 || newWidth > 512 || (newWidth & (newWidth - 1)) != 0) return 0;
    const int oldW = h->m_nWidth;
    const size_t oldCells = static_cast<size_t>(oldW) * h->m_nHeight;
    // Rewidth indexes by the header's size, so a map of another size is refused before it is read.
    if (map->size() != oldCells) return 0;
    if (newWidth > oldW && !CheckResizeMemory(h, map, newWidth, h->m_nHeight, undo)) {
        stage::ErrorBox(ResizeMemoryText());
        return 0;
    }
    // Whatever can run out of memory here works on the new vectors. The swaps and the header
    // changes follow, so a failure leaves the old stage as it was.
    try {
        int sx, sy;
        FindStartPos(h, map, &sx, &sy);
        std::vector<StageCell> newMap = Rewidth(*map, oldW, h->m_nHeight, newWidth);
        const bool undoShaped = undo && undo->size() == oldCells;
        std::vector<StageCell> newUndo;
        if (undoShaped) newUndo = Rewidth(*undo, oldW, h->m_nHeight, newWidth);
        // A start in the dropped columns goes with them and moves to the origin.
        if (sx >= newWidth) PutStartAtOrigin(newMap, pens);
        map->swap(newMap);
        if (undoShaped) undo->swap(newUndo);
    } catch (const std::bad_alloc&) {
        stage::ErrorBox(ResizeMemoryText());
        return 0;
    }
    h->m_nWidth = newWidth;
    h->m_nWidthPx = newWidth * 32;
    // CellIndex depends on this shift, so it has to change together with the width.
    h->m_nWidthShift = Log2(newWidth);
    const int limit = newWidth - 20;
    if (h->m_nScrollMinX > limit) h->m_nScrollMinX = limit;
    if (h->m_nScrollMaxX > limit) h->m_nScrollMaxX = limit;
    return 1;
}

int SetStageWidth(StageHeader* h, std::vector<StageCell>* map, int newWidth, std::vector<StageCell>* undo) {
    return SetStageWidthWith(h, map, newWidth, undo, g_PartsTable);
}

int SetStageHeight(StageHeader* h, std::vector<StageCell>* map, int newHeight, std::vector<StageCell>* undo) {
    if (newHeight < 15 || newHeight > 512) return 0;
    const size_t oldCells = static_cast<size_t>(h->m_nWidth) * h->m_nHeight;
    if (map->size() != oldCells) return 0;
    if (newHeight > h->m_nHeight && !CheckResizeMemory(h, map, h->m_nWidth, newHeight, undo)) {
        stage::ErrorBox(ResizeMemoryText());
        return 0;
    }
    const size_t newCells = static_cast<size_t>(h->m_nWidth) * newHeight;
    try {
        int sx, sy;
        FindStartPos(h, map, &sx, &sy);
        const bool undoShaped = undo && undo->size() == oldCells;
        // Rows lie one after another, so a height change only cuts or extends the end: 32 x 20 to
        // 32 x 15 keeps the first 480 of 640 cells.
        std::vector<StageCell> newMap(map->begin(), map->begin() + static_cast<long>(std::min(oldCells, newCells)));
        newMap.resize(newCells);
        std::vector<StageCell> newUndo;
        if (undoShaped) {
            newUndo.assign(undo->begin(), undo->begin() + static_cast<long>(std::min(oldCells, newCells)));
            newUndo.resize(newCells);
        }
        if (sy >= newHeight) {
            // The start's row is dropped with the rest; it moves to the origin.
            PutStartAtOrigin(newMap, g_PartsTable);
        }
        map->swap(newMap);
        if (undoShaped) undo->swap(newUndo);
    } catch (const std::bad_alloc&) {
        stage::ErrorBox(ResizeMemoryText());
        return 0;
    }
    h->m_nHeight = newHeight;
    h->m_nHeightPx = newHeight * 32;
    const int limit = newHeight - 15;
    if (h->m_nScrollMinY > limit) h->m_nScrollMinY = limit;
    if (h->m_nScrollMaxY > limit) h->m_nScrollMaxY = limit;
    return 1;
}

void MakeDefaultPalette(std::vector<StageCell>* pens, NameTable* blockNames, NameTable* charaNames,
                        NameTable* itemNames) {
    for (int i = 0; i < STAGE_PENS; ++i) {
        (*blockNames)[i][0] = 0;
        (*charaNames)[i][0] = 0;
        (*itemNames)[i][0] = 0;
    }
    pens->assign(STAGE_PENS, StageCell{});
    for (int i = 0; i < STAGE_PENS; ++i) (*pens)[i].m_Chara.m_nKind = static_cast<int8_t>(i == 0 ? 0 : i == 1 ? 1 : 2);
    SetDefaultParams(*pens, 0);
    for (int i = 1; i < STAGE_PENS; ++i) {
        // Pens 1 to 51 get their own index and the later ones all get 51; pen 0 is skipped by the
        // loop.
        const int8_t n = static_cast<int8_t>(std::min(i, 51));
        (*pens)[i].m_Block.m_nBlockNo = n;
        (*pens)[i].m_Chara.m_nGraphic = n;
        (*pens)[i].m_Item.m_nItemNo = n;
    }
}

namespace {

// The text lives in a static string that the next call overwrites, so the reference has to be used
// at once.
const std::string& PaletteMissingText(const char* path) {
    static std::string s;
    s = STAGE_JP("デフォルトパレット「") + path + STAGE_JP("」が見つかりませんでした！");
    return s;
}

void ResetEditPaths() {
    g_szStagePath[0] = 0;
    g_szPalettePath[0] = 0;
}

void SetDefaultConfig(EditConfig& cfg) {
    std::memset(cfg.m_szDefaultPalette, 0, sizeof cfg.m_szDefaultPalette);
    std::strcpy(cfg.m_szDefaultPalette, DEFAULT_PALETTE_PATH);
}

} // namespace

void InitEditData() {
    FreeCellTexts(&g_PartsTable, 0);
    FreeCellTexts(&g_StageCells, 1);
    FreeCellTexts(&g_StageCellsUndo, 1);
    ResetEditPaths();
    if (!ReadEditConfig(&g_EditConfig, EDIT_CONFIG_PATH)) {
        SetDefaultConfig(g_EditConfig);
        WriteEditConfig(&g_EditConfig, EDIT_CONFIG_PATH);
    }
    // Has to succeed or fall back before NewStage below, which copies the start and the walls from
    // pen 1 of this table.
    if (!LoadPaletteFile(&g_PartsTable, &g_szBlockNames, &g_szCharaNames, &g_szItemNames,
                         g_EditConfig.m_szDefaultPalette)) {
        stage::ErrorBox(PaletteMissingText(g_EditConfig.m_szDefaultPalette));
        MakeDefaultPalette(&g_PartsTable, &g_szBlockNames, &g_szCharaNames, &g_szItemNames);
    }
    g_StageHeader.m_szMidi[0] = 0;
    NewStage(&g_StageHeader, &g_StageCells, &g_StageCellsUndo);
    if (g_pfnBackSurfaceReset) g_pfnBackSurfaceReset(&g_StageHeader);
}

void ReadEditDefaults(StageModel& model) {
    char version[4];
    std::string err;
    if (!ReadEditConfigQuiet(&model.editConfig, EDIT_CONFIG_PATH, version, err)) {
        SetDefaultConfig(model.editConfig);
        // Only noted here; ApplyImportedEditData writes the file once the model is put in place.
        model.bWriteEditConfig = true;
    }
    if (!ReadPaletteFileQuiet(model.editConfig.m_szDefaultPalette, model.pens, model.blockNames, model.charaNames,
                              model.itemNames, version, err)) {
        model.missingPalette = model.editConfig.m_szDefaultPalette;
        MakeDefaultPalette(&model.pens, &model.blockNames, &model.charaNames, &model.itemNames);
    }
}

void ApplyImportedEditData(StageModel& model) {
    ResetEditPaths();
    g_EditConfig = model.editConfig;
    if (model.bWriteEditConfig) WriteEditConfig(&g_EditConfig, EDIT_CONFIG_PATH);
    if (!model.missingPalette.empty()) stage::ErrorBox(PaletteMissingText(model.missingPalette.c_str()));
    // A new stage's background (0); the imported header takes its own later.
    if (g_pfnBackSurfaceReset) {
        StageHeader fresh;
        InitNewStageHeader(&fresh);
        g_pfnBackSurfaceReset(&fresh);
    }
}
