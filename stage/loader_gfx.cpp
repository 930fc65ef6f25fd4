// Every graphics call of the stage code: the loading caption, its
// presentation and the stage background.
#include <cstring>

#include "platform/gfx/gfx.h"
#include "stage/loader_thread.h"
#include "stage/sjis.h"
#include "stage/stage_sys.h"

namespace {

// Null selects the built-in presentation in PresentLoadFrame.
LoadPresentFn g_pfnPresent = nullptr;

bool HaveDevice() { return lpDTCon != nullptr || g_lpDDCon != nullptr; }

// Background pictures by number: first choice, second choice.
const char* const kBackFiles[10][2] = {
    {"bmp\\背景＿草原.bmp", "bmp\\Back_Grass.bmp"},   {"bmp\\背景＿森.bmp", "bmp\\Back_Forest.bmp"},
    {"bmp\\背景＿水中.bmp", "bmp\\Back_Underwater.bmp"}, {"bmp\\背景＿廃墟.bmp", "bmp\\Back_Ruin.bmp"},
    {"bmp\\背景＿宇宙.bmp", "bmp\\Back_Space.bmp"},   {"bmp\\背景＿洞窟.bmp", "bmp\\Back_Cave.bmp"},
    {"bmp\\背景＿城.bmp", "bmp\\Back_Castle.bmp"},    {"bmp\\背景＿闇.bmp", "bmp\\Back_Dark.bmp"},
    {"bmp\\背景＿光.bmp", "bmp\\Back_Light.bmp"},     {"bmp\\背景＿パズル.bmp", "bmp\\Back_Puzzle.bmp"},
};

// Converts the names once through stage::Jp and keeps them in one flat list, two per picture: n =
// 3 with choice 1 gives index 7, Back_Ruin. The index is not checked here, so n must be 0 to 9 and
// choice 0 or 1.
const std::string& BackFile(int n, int choice) {
    static const std::vector<std::string> table = [] {
        std::vector<std::string> t;
        for (const auto& row : kBackFiles)
            for (const char* f : row) t.push_back(stage::Jp(f));
        return t;
    }();
    return table[static_cast<size_t>(n * 2 + choice)];
}

bool CreateBack(SD* sd, const std::string& file) {
    BitmapListEntry& row = g_BitmapList[SURFACE_BACK];
    // Clearing the whole field and copying one byte less keeps the name terminated even when
    // strncpy has to cut it. The row keeps the name of the last file tried.
    std::memset(row.file, 0, sizeof row.file);
    std::strncpy(row.file, file.c_str(), sizeof row.file - 1);
    int rc = DDCreateSurfaceFromFile(sd, row.file, row.colorKey, g_nDDBpp, row.sysMem, row.memType, row.shared,
                                     row.palMap, row.revW, row.revH, 0);
    return DDCheckSurfaceError(rc);
}

} // namespace

void ResetBackSurface(const StageHeader* header) {
    if (!HaveDevice()) return;
    DDReleaseSurface(&g_Surface[SURFACE_BACK]);
    LoadBackSurface(&g_Surface[SURFACE_BACK], header);
}

void LoadBackSurface(SD* sd, const StageHeader* header) {
    // A missing header or a number outside 0 to 9 falls back to picture 0, which keeps BackFile
    // within its table.
    int n = header ? header->m_nBackNo : 0;
    if (n < 0 || n > 9) n = 0;
    // The second name is tried only when the first fails. If both fail, the program is asked to
    // close.
    if (CreateBack(sd, BackFile(n, 0)) || CreateBack(sd, BackFile(n, 1))) return;
    stage::DebugLine(STAGE_JP("背景生成失敗！").c_str());
    stage::PostClose();
}

// Draws into the back buffer only; the caption becomes visible with the next PresentLoadFrame.
void DrawLoadCaption() {
    if (!HaveDevice()) return;
    static constexpr auto kText = stage::Sjis<16>("^ﾛｰﾄﾞ@ﾁｭｳ");
    DDFillRect(&g_sdBackBuffer, 0, 0, 640, 480, 16);
    DDDrawWindowText(&g_sdBackBuffer, 208, 224, 224, 32, &g_Surface[SURFACE_WINDOW], 1, 31, &g_Surface[SURFACE_FONT32],
                     32, 32, kText.c_str(), 0);
}

void SetLoadPresent(LoadPresentFn fn) { g_pfnPresent = fn; }

// A presenter that has been set replaces the built-in paths entirely. Otherwise Direct3D is
// preferred to DirectDraw, and without either device nothing happens.
void PresentLoadFrame() {
    if (g_pfnPresent) {
        g_pfnPresent();
        return;
    }
    if (lpDTCon) {
        D3DPresent(60, 0, 0);
    } else if (g_lpDDCon) {
        if (g_bDDWindowed) DDBltToWindow();
        else DDBltFast(&g_sdPrimary, 0, 0, 640, 480, &g_sdBackBuffer, 0, 0, 0);
    }
}
