// Surface descriptors, the surface and bitmap tables, palette numbers.
#include <cstring>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxlog.h"

// Slot numbers are shared with g_BitmapList and with the pairs in SetSurfaceBase, so a surface
// keeps the same index in the three places.
SD g_Surface[SURFACE_MAX];
BitmapListEntry g_BitmapList[SURFACE_MAX];
PALETTEENTRY g_Palette[256];
PALETTEENTRY g_PaletteBackup[256];
SD g_sdPrimary, g_sdBackBuffer, g_sdVirBackBuffer, g_sdWork, g_sdDDWork;
std::vector<SD*> g_TextureList;

SD::SD() : lpDT(nullptr), lpDDS(nullptr), nWidth(0), nHeight(0), nTexWidth(0), nTexHeight(0), nMemory(0), nRevWidth(0),
           nRevHeight(0), lpBase(nullptr), bLost(0) {
    szSurfaceType[0] = 0;
    szFileName[0] = 0;
}

// Allocates the holder that matches the active path, a DT when lpDTCon is set and a DDSurfHolder
// otherwise. A holder that already exists is kept, so a repeated call allocates nothing. lpDTCon
// must be settled before the first call, because the choice is made here.
void SD::CreateHolder() {
    if (lpDTCon) {
        if (!lpDT) lpDT = new DT;
    } else {
        if (!lpDDS) lpDDS = new DDSurfHolder;
    }
}

BitmapListEntry& BitmapListEntry::Set(const char* f, int key, int sys, int mem, int sh, int pal, int opt, int rw, int rh, int w,
                                      int h) {
    // strncpy writes no terminator when the name fills the space it is given, so the last byte is
    // set by hand. A longer name is cut to fit.
    std::strncpy(file, f, sizeof(file) - 1);
    file[sizeof(file) - 1] = 0;
    colorKey = key;
    sysMem = sys;
    memType = mem;
    shared = sh;
    palMap = pal;
    optional = opt;
    revW = rw;
    revH = rh;
    width = w;
    height = h;
    return *this;
}

void MakeBitmapList() {
    struct Row {
        const char* file;
        int key, sys, mem, shared, revW;
    };
    // Row order is the surface number, so inserting or moving a row also means renumbering
    // SetSurfaceBase. A row with shared set repeats the file of a lower row: row 16 is
    // Character1.bmp again with revW 32, and its base is row 6.
    static const Row rows[SURFACE_MAX] = {
        {"bmp\\Palette.bmp", 0, 0, 0, 0, 0},     {"bmp\\Debug.bmp", 1, 0, 0, 0, 0},
        {"bmp\\Font32.bmp", 1, 0, 0, 0, 0},      {"bmp\\Font16.bmp", 1, 0, 0, 0, 0},
        {"bmp\\Font10.bmp", 1, 0, 0, 0, 0},      {"bmp\\Block.bmp", 1, 0, 0, 0, 0},
        {"bmp\\Character1.bmp", 1, 0, 0, 0, 0},  {"bmp\\Character1.bmp", 1, 0, 0, 1, 32},
        {"bmp\\Character2.bmp", 1, 0, 0, 0, 0},  {"bmp\\Character2.bmp", 1, 0, 0, 1, 32},
        {"bmp\\Character3.bmp", 1, 0, 0, 0, 0},  {"bmp\\Character3.bmp", 1, 0, 0, 1, 32},
        {"bmp\\Character4.bmp", 1, 0, 0, 0, 0},  {"bmp\\Character4.bmp", 1, 0, 0, 1, 32},
        {"bmp\\Shot.bmp", 1, 0, 0, 0, 0},        {"bmp\\Character1.bmp", 1, 1, 0, 1, 0},
        {"bmp\\Character1.bmp", 1, 1, 0, 1, 32}, {"bmp\\Character2.bmp", 1, 1, 0, 1, 0},
        {"bmp\\Character2.bmp", 1, 1, 0, 1, 32}, {"bmp\\Character3.bmp", 1, 1, 0, 1, 0},
        {"bmp\\Character3.bmp", 1, 1, 0, 1, 32}, {"bmp\\Character4.bmp", 1, 1, 0, 1, 0},
        {"bmp\\Character4.bmp", 1, 1, 0, 1, 32}, {"bmp\\Shot.bmp", 1, 1, 0, 1, 0},
        {"bmp\\Item.bmp", 1, 0, 0, 0, 0},        {"bmp\\Item.bmp", 1, 1, 0, 1, 0},
        {"bmp\\Accessory.bmp", 1, 0, 0, 0, 0},   {"bmp\\Window.bmp", 0, 0, 0, 0, 0},
        {"bmp\\Title.bmp", 0, 0, 0, 0, 0},       {"bmp\\FontSP.bmp", 1, 0, 0, 0, 0},
        {"bmp\\Back_Way.bmp", 0, 1, 0, 0, 0},    {"E", 1, 0, 2, 0, 0},
        {"E", 1, 0, 2, 0, 0},
    };
    for (int i = 0; i < SURFACE_MAX; ++i) {
        const Row& r = rows[i];
        g_BitmapList[i].Set(r.file, r.key, r.sys, r.mem, r.shared, 0, 0, r.revW, 0, 0, 0);
    }
}

namespace {
// The bitmap list is filled when the program is loaded.
struct BitmapListInit {
    // Objects in one source file are initialised from top to bottom, so g_BitmapList is ready when
    // this constructor fills it. Keep its definition above this one.
    BitmapListInit() { MakeBitmapList(); }
} g_bitmapListInit;
} // namespace

void SetSurfaceBase() {
    // Pairs of shared slot and base slot. They match the rows marked shared in MakeBitmapList, and
    // no base slot is itself linked to another.
    static const int links[][2] = {{7, 6},   {15, 6},  {16, 6},  {9, 8},   {17, 8},  {18, 8},  {11, 10}, {19, 10}, {20, 10},
                                   {13, 12}, {21, 12}, {22, 12}, {23, 14}, {25, 24}};
    for (const auto& l : links) g_Surface[l[0]].lpBase = &g_Surface[l[1]];
}

// Replaces the caller's pointer with the base surface when lpDTCon is set. One step is enough
// because the links made by SetSurfaceBase are one level deep. In the other mode the pointer stays
// as it was.
void DDResolveAlias(SD** lplpSD) {
    if (!lpDTCon || !lplpSD || !*lplpSD) return;
    if ((*lplpSD)->lpBase) *lplpSD = (*lplpSD)->lpBase;
}

uint32_t PalNumToRGB(uint32_t n) {
    // The parameter is unsigned, so a negative number passed by a caller wraps to a huge value and
    // is caught here too.
    if (n > 255) {
        if (lpDTCon) DebugLogF("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(n));
        return 0;
    }
    if (lpDTCon) {
        // Entry 0 comes back with zero alpha, while the other entries get alpha 255. A pure red
        // entry gives 0xFFFF0000.
        if (n == 0) return 0;
        const PALETTEENTRY& e = g_Palette[n];
        return 0xFF000000u | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
    }
    const PALETTEENTRY& e = g_Palette[n];
    switch (g_nDDBpp) {
    case 8: return n;
    case 16:
        // In this mode the entries hold raw field values, as DDSetPalette_UnPal stores them, so
        // they are masked and shifted without scaling. With a red mask of 31 and a shift of 11, a
        // red of 20 becomes 40960.
        return (uint32_t(e.peRed) & uint32_t(g_SurfaceFormat.nRMask)) << g_SurfaceFormat.nRShift |
               (uint32_t(e.peGreen) & uint32_t(g_SurfaceFormat.nGMask)) << g_SurfaceFormat.nGShift |
               (uint32_t(e.peBlue) & uint32_t(g_SurfaceFormat.nBMask)) << g_SurfaceFormat.nBShift;
    case 24:
    case 32: return uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
    default: return 0;
    }
}

#include <mutex>
#include <unordered_map>

#include "host/text/cp932.h"
#include "platform/gfx/internal.h"

// Converts UTF-8 text to code page 932 once and keeps the result. The cache is keyed by the
// address of the text, not its content, so pass string literals: a buffer refilled with other text
// would return its first conversion. The returned pointer stays valid after the lock is released,
// because map entries do not move on a rehash and none is erased.
const char* SJ(const char* utf8) {
    static std::mutex mu;
    static std::unordered_map<const char*, std::string> cache;
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(utf8);
    if (it == cache.end()) it = cache.emplace(utf8, host::text::Utf8ToCp932(utf8)).first;
    return it->second.c_str();
}
