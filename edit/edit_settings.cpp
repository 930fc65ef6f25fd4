// The stage-setting pages: time, scroll limits, auto-scroll, background,
// width, height, clearing the map, music, gravity, hit level, frame rate.
//
// Value pages edit one header field with the arrow keys (up/down a small
// step, right/left a big one); decide keeps the value, cancel puts back the
// value found on entry. List pages choose one line. Every page returns to
// the main menu with the cursor on its own entry.
#include <cstdio>

#include "app/shell_services.h"
#include "edit/edit_scene.h"
#include "stage/loader_thread.h"
#include "stage/model.h"
#include "stage/sjis.h"

namespace {

constexpr int kTimeNoLimit = 601;
constexpr int kScrollFixed = 121;

constexpr auto kTimeText = stage::Sjis<96>("^ﾀｲﾑ@ﾉﾍﾝｺｳ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d");
constexpr auto kTimeNoLimitText = stage::Sjis<96>("^ﾀｲﾑ@ﾉﾍﾝｺｳ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   ﾑｾｲｹﾞﾝ");
constexpr auto kScrollText = stage::Sjis<96>("^ｽｸﾛｰﾙ@^ｽﾋﾟｰﾄﾞ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d");
constexpr auto kScrollFixedText = stage::Sjis<96>("^ｽｸﾛｰﾙ@^ｽﾋﾟｰﾄﾞ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   ｺﾃｲ");
constexpr auto kHeightText = stage::Sjis<96>("ﾀﾃﾉ^ｻｲｽﾞ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d");
constexpr auto kGravityText = stage::Sjis<96>("ｼﾞｭｳﾘｮｸ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %.1lf");
constexpr auto kGravityRecText = stage::Sjis<96>("ｼﾞｭｳﾘｮｸ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %.1lf(ｽｲｼｮｳ)");
constexpr auto kHitLevelRecText = stage::Sjis<128>("ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d(ｽｲｼｮｳ)\n^ｽﾋﾟｰﾄﾞ@ｾｲｹﾞﾝ %.0lf");
constexpr auto kHitLevelText = stage::Sjis<128>("ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d\n^ｽﾋﾟｰﾄﾞ@ｾｲｹﾞﾝ %.0lf");
constexpr auto kFrameRateText = stage::Sjis<96>("^ﾌﾚｰﾑﾚｰﾄ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d");
constexpr auto kFrameRateRecText = stage::Sjis<96>("^ﾌﾚｰﾑﾚｰﾄ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d(ｽｲｼｮｳ)");

// The scroll-limit list: one line a limit, a limit of -1 shows "all".
constexpr auto kLimitMinX = stage::Sjis<96>(" ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ %3d");
constexpr auto kLimitMaxX = stage::Sjis<96>("%s\n ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ %3d");
constexpr auto kLimitMinY = stage::Sjis<96>("%s\n ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ %3d");
constexpr auto kLimitMaxY = stage::Sjis<96>("%s\n ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ %3d");
constexpr auto kLimitMinXAll = stage::Sjis<96>(" ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ ^ｵｰﾙ@");
constexpr auto kLimitMaxXAll = stage::Sjis<96>("%s\n ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ ^ｵｰﾙ@");
constexpr auto kLimitMinYAll = stage::Sjis<96>("%s\n ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ ^ｵｰﾙ@");
constexpr auto kLimitMaxYAll = stage::Sjis<96>("%s\n ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ ^ｵｰﾙ@");
constexpr auto kLimitBack = stage::Sjis<32>("%s\n ﾓﾄﾞﾙ");

constexpr auto kBackText = stage::Sjis<160>(
    "ﾊｲｹｲﾉｾﾝﾀｸ\n ｿｳｹﾞﾝ\n ﾓﾘ\n ｽｲﾁｭｳ\n ﾊｲｷｮ\n ｳﾁｭｳ\n ﾄﾞｳｸﾂ\n ｼﾛ\n ﾔﾐ\n ﾋｶﾘ\n ^ﾊﾟｽﾞﾙ@\n ﾓﾄﾞﾙ");
constexpr auto kWidthText = stage::Sjis<64>("ﾖｺﾉ^ﾁｯﾌﾟ@ｽｳ\n 32\n 64\n 128\n 256\n 512\n ﾓﾄﾞﾙ");
constexpr auto kClearText = stage::Sjis<64>("^ｸﾘｱ@ｼﾏｽｶ?\n ^ｸﾘｱ@\n ^ﾃﾞﾌｫﾙﾄｸﾘｱ@\n ﾓﾄﾞﾙ");

// What a page keeps between frames: the value found on entry (for cancel),
// the height being edited, and the scroll limit chosen with its range.
int32_t s_nSaved = 0;
double s_dSaved = 0.0;
int32_t s_nHeight = 0;
int32_t* s_pLimit = nullptr;
int32_t s_nLimit = 0;
int32_t s_nLimitRange[4][2] = {};

enum PageExit { PAGE_STAY = 0, PAGE_DECIDE = 1, PAGE_CANCEL = 2 };

// The decide or cancel button of this frame, with its sound.
PageExit DecideOrCancel() {
    if (g_Input.wButton & INPUT_BUTTON1) {
        PlaySe(SOUND_DECIDE);
        return PAGE_DECIDE;
    }
    if (g_Input.wButton & INPUT_BUTTON2) {
        PlaySe(SOUND_CANCEL);
        return PAGE_CANCEL;
    }
    return PAGE_STAY;
}

// The step of this frame's direction keys, the first present of up (small
// up), down (small down), left (big down), right (big up); 0 without one.
int32_t KeyStep(int32_t small, int32_t big) {
    const uint16_t d = g_Input.wDir;
    if (d & INPUT_UP) return small;
    if (d & INPUT_DOWN) return -small;
    if (d & INPUT_LEFT) return -big;
    if (d & INPUT_RIGHT) return big;
    return 0;
}

// Stepping below the smallest value gives the largest and past the largest
// the smallest; any other step adds and clamps.
int32_t WrapStep(int32_t v, int32_t d, int32_t lo, int32_t hi) {
    if (v == lo && d < 0) return hi;
    if (v == hi && d > 0) return lo;
    v += d;
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

// The common keys of a value page on an integer field: remembers the value
// on entry, steps it, and on decide or cancel (the value put back) returns
// to the menu on `row`. True when the page was left.
bool IntValueKeys(EditScene& s, int32_t* field, int32_t lo, int32_t hi, int32_t small, int32_t big, int32_t row) {
    if (s.m_nSubState == 0) {
        s_nSaved = *field;
        s.m_nSubState = 1;
    }
    if (const int32_t d = KeyStep(small, big)) *field = WrapStep(*field, d, lo, hi);
    DSPlayCursorSound(&g_Input, 3, SOUND_CURSOR);
    const PageExit exit = DecideOrCancel();
    if (exit == PAGE_STAY) return false;
    if (exit == PAGE_CANCEL) *field = s_nSaved;
    s.m_nState = EDITSTATE_MAINMENU;
    s.m_nSubState = 0;
    g_Cursor.nY = row;
    return true;
}

void BackToMenu(EditScene& s, int32_t row) {
    s.m_nState = EDITSTATE_MAINMENU;
    s.m_nSubState = 0;
    g_Cursor.nY = row;
}

// A window of text in the 32-dot font over the editor's screen.
void DrawTextWindow(SD* dst, int x, int y, int w, int h, const char* text) {
    DDDrawWindowText(dst, x, y, w, h, &g_Surface[SURFACE_WINDOW], 1, 31, &g_Surface[SURFACE_FONT32], 32, 32, text, 0);
}

void DrawCursorImage(SD* dst, int x, int y) {
    DDBltFast(dst, x, y, 32, 32, &g_Surface[SURFACE_ACCESSORY], 0, 0, 1);
}

// A value page's screen: the window at (96, 192) and the cursor beside the value.
void DrawValuePage(EditScene& s, SD* dst, const char* text) {
    s.DrawEditorBack(dst, true);
    DrawTextWindow(dst, 96, 192, 448, 96, text);
    DrawCursorImage(dst, 160, 256);
}

// The shared part of the list pages: the cursor onto the last row ("back")
// on entry, the cursor keys, and decide (true) or cancel back to the menu on
// `row`. `chosen` gets the row decided, -1 otherwise.
bool ListKeys(EditScene& s, int32_t x0, int32_t y0, int32_t lastRow, int32_t row, int32_t* chosen) {
    *chosen = -1;
    if (s.m_nSubState == 0) {
        g_Cursor.nY = lastRow;
        s.m_nSubState = 1;
    }
    MoveGridCursor(&g_Input, &g_Cursor, 0, 32, x0, y0, 0, lastRow);
    DSPlayCursorSound(&g_Input, 2, SOUND_CURSOR);
    const PageExit exit = DecideOrCancel();
    if (exit == PAGE_STAY) return false;
    if (exit == PAGE_DECIDE) *chosen = g_Cursor.nY;
    BackToMenu(s, row);
    return true;
}

void DrawListPage(EditScene& s, SD* dst, int x, int y, int w, int h, const char* text) {
    s.DrawEditorBack(dst, true);
    DrawTextWindow(dst, x, y, w, h, text);
    DrawCursorImage(dst, g_Cursor.nPosX, g_Cursor.nPosY);
}

// The map cursor parked while the menus are shown goes to the window's corner.
void ResetParkedCursor() {
    g_Cursor.nSaveX = 0;
    g_Cursor.nSaveY = 0;
}

void ScrollSpeedPage(EditScene& s, SD* dst, int32_t* field, int32_t row) {
    if (IntValueKeys(s, field, -120, kScrollFixed, 1, 10, row)) return;
    char text[128];
    if (*field == kScrollFixed)
        std::snprintf(text, sizeof text, "%s", kScrollFixedText.c_str());
    else
        std::snprintf(text, sizeof text, kScrollText.c_str(), *field);
    DrawValuePage(s, dst, text);
}

} // namespace

void EditScene::TimePage(SD* dst) {
    StageHeader& h = g_StageHeader;
    if (m_nSubState == 0) {
        s_nSaved = h.m_nTime;
        m_nSubState = 1;
    }
    if (const int32_t d = KeyStep(10, 100)) {
        if (h.m_nTime == kTimeNoLimit && d > 0)
            h.m_nTime = 10;
        else if (h.m_nTime == kTimeNoLimit && d < 0)
            h.m_nTime = 600;
        else if (h.m_nTime == 10 && d < 0)
            h.m_nTime = kTimeNoLimit;
        else
            h.m_nTime = WrapStep(h.m_nTime, d, 10, kTimeNoLimit);
    }
    DSPlayCursorSound(&g_Input, 3, SOUND_CURSOR);
    const PageExit exit = DecideOrCancel();
    if (exit != PAGE_STAY) {
        if (exit == PAGE_CANCEL) h.m_nTime = s_nSaved;
        BackToMenu(*this, 3);
        return;
    }
    char text[128];
    if (h.m_nTime == kTimeNoLimit)
        std::snprintf(text, sizeof text, "%s", kTimeNoLimitText.c_str());
    else
        std::snprintf(text, sizeof text, kTimeText.c_str(), h.m_nTime);
    DrawValuePage(*this, dst, text);
}

void EditScene::ScrollLimitPage(SD* dst) {
    StageHeader& h = g_StageHeader;
    int32_t* const limits[4] = {&h.m_nScrollMinX, &h.m_nScrollMaxX, &h.m_nScrollMinY, &h.m_nScrollMaxY};
    if (m_nSubState == 0) {
        s_nLimitRange[0][0] = s_nLimitRange[1][0] = -1;
        s_nLimitRange[0][1] = s_nLimitRange[1][1] = h.m_nWidth - kEditViewW;
        s_nLimitRange[2][0] = s_nLimitRange[3][0] = -1;
        s_nLimitRange[2][1] = s_nLimitRange[3][1] = h.m_nHeight - kEditViewH;
        g_Cursor.nY = 4;
        m_nSubState = 1;
    }
    if (m_nSubState == 1) {
        MoveGridCursor(&g_Input, &g_Cursor, 0, 32, 16, 160, 0, 4);
        DSPlayCursorSound(&g_Input, 2, SOUND_CURSOR);
        const PageExit exit = DecideOrCancel();
        if (exit == PAGE_CANCEL || (exit == PAGE_DECIDE && g_Cursor.nY == 4)) {
            BackToMenu(*this, 4);
            return;
        }
        if (exit == PAGE_DECIDE) {
            s_nLimit = g_Cursor.nY;
            s_pLimit = limits[s_nLimit];
            s_nSaved = *s_pLimit;
            Cursor_Save(&g_Cursor);
            m_nSubState = 2;
        }
    } else if (m_nSubState == 2 && s_pLimit) {
        const int32_t i = s_nLimit;
        if (const int32_t d = KeyStep(1, 10)) *s_pLimit = WrapStep(*s_pLimit, d, s_nLimitRange[i][0], s_nLimitRange[i][1]);
        DSPlayCursorSound(&g_Input, 3, SOUND_CURSOR);
        const PageExit exit = DecideOrCancel();
        if (exit != PAGE_STAY) {
            if (exit == PAGE_CANCEL) *s_pLimit = s_nSaved;
            Cursor_Restore(&g_Cursor);
            m_nSubState = 1;
        }
    }

    char a[256], b[256];
    if (h.m_nScrollMinX == -1)
        std::snprintf(a, sizeof a, "%s", kLimitMinXAll.c_str());
    else
        std::snprintf(a, sizeof a, kLimitMinX.c_str(), h.m_nScrollMinX);
    if (h.m_nScrollMaxX == -1)
        std::snprintf(b, sizeof b, kLimitMaxXAll.c_str(), a);
    else
        std::snprintf(b, sizeof b, kLimitMaxX.c_str(), a, h.m_nScrollMaxX);
    if (h.m_nScrollMinY == -1)
        std::snprintf(a, sizeof a, kLimitMinYAll.c_str(), b);
    else
        std::snprintf(a, sizeof a, kLimitMinY.c_str(), b, h.m_nScrollMinY);
    if (h.m_nScrollMaxY == -1)
        std::snprintf(b, sizeof b, kLimitMaxYAll.c_str(), a);
    else
        std::snprintf(b, sizeof b, kLimitMaxY.c_str(), a, h.m_nScrollMaxY);
    std::snprintf(a, sizeof a, kLimitBack.c_str(), b);

    DrawEditorBack(dst, true);
    DrawTextWindow(dst, 16, 160, 608, 160, a);
    if (m_nSubState == 2)
        DrawCursorImage(dst, g_Cursor.nSavePosX + 480, g_Cursor.nSavePosY);
    else
        DrawCursorImage(dst, g_Cursor.nPosX, g_Cursor.nPosY);
}

void EditScene::ScrollXPage(SD* dst) { ScrollSpeedPage(*this, dst, &g_StageHeader.m_nScrollX, 5); }

void EditScene::ScrollYPage(SD* dst) { ScrollSpeedPage(*this, dst, &g_StageHeader.m_nScrollY, 6); }

void EditScene::BackPage(SD* dst) {
    int32_t r = -1;
    if (ListKeys(*this, 176, 80, 10, 7, &r)) {
        if (r >= 0 && r < 10) {
            g_StageHeader.m_nBackNo = r;
            DDReleaseSurface(&g_Surface[SURFACE_BACK]);
            LoadBackSurface(&g_Surface[SURFACE_BACK], &g_StageHeader);
        }
        return;
    }
    DrawListPage(*this, dst, 176, 48, 288, 384, kBackText.c_str());
}

void EditScene::WidthPage(SD* dst) {
    int32_t r = -1;
    if (ListKeys(*this, 176, 160, 5, 8, &r)) {
        if (r >= 0 && r < 5) {
            SetStageWidth(&g_StageHeader, &g_StageCells, 1 << (r + 5), &g_StageCellsUndo);
            m_nViewX = 0;
            ResetParkedCursor();
        }
        return;
    }
    DrawListPage(*this, dst, 176, 128, 288, 224, kWidthText.c_str());
}

void EditScene::HeightPage(SD* dst) {
    if (m_nSubState == 0) {
        s_nHeight = g_StageHeader.m_nHeight;
        m_nSubState = 1;
    }
    if (const int32_t d = KeyStep(1, 10)) s_nHeight = WrapStep(s_nHeight, d, 15, 512);
    DSPlayCursorSound(&g_Input, 3, SOUND_CURSOR);
    const PageExit exit = DecideOrCancel();
    if (exit != PAGE_STAY) {
        if (exit == PAGE_DECIDE) {
            SetStageHeight(&g_StageHeader, &g_StageCells, s_nHeight, &g_StageCellsUndo);
            m_nViewY = 0;
            ResetParkedCursor();
        }
        BackToMenu(*this, 9);
        return;
    }
    char text[128];
    std::snprintf(text, sizeof text, kHeightText.c_str(), s_nHeight);
    DrawValuePage(*this, dst, text);
}

void EditScene::ClearPage(SD* dst) {
    int32_t r = -1;
    if (ListKeys(*this, 160, 208, 2, 10, &r)) {
        if (r == 0) ClearStage(&g_StageHeader, &g_StageCells);
        if (r == 1) ClearStageDefault(&g_StageHeader, &g_StageCells);
        return;
    }
    DrawListPage(*this, dst, 160, 176, 320, 128, kClearText.c_str());
}

void EditScene::BgmPage(SD*) {
    SelectMidiFile();
    m_nState = EDITSTATE_MAINMENU;
    m_nSubState = 0;
}

// The derived per-step gravity is left as it is: it follows the next hit
// level change.
void EditScene::GravityPage(SD* dst) {
    double& g = g_StageHeader.m_dGravity;
    if (m_nSubState == 0) {
        s_dSaved = g;
        m_nSubState = 1;
    }
    const uint16_t d = g_Input.wDir;
    if (d & (INPUT_UP | INPUT_DOWN | INPUT_LEFT | INPUT_RIGHT)) {
        if (d & INPUT_UP)
            g += 0.1;
        else if (d & INPUT_DOWN)
            g -= 0.1;
        else if (d & INPUT_LEFT)
            g -= 1.0;
        else
            g += 1.0;
        if (g < 0.1) g = 0.1;
        if (g > 0.8) g = 0.8;
    }
    DSPlayCursorSound(&g_Input, 3, SOUND_CURSOR);
    const PageExit exit = DecideOrCancel();
    if (exit != PAGE_STAY) {
        if (exit == PAGE_CANCEL) g = s_dSaved;
        BackToMenu(*this, 12);
        return;
    }
    char text[128];
    const bool recommended = static_cast<int32_t>(g * 10.0) == 4;
    std::snprintf(text, sizeof text, recommended ? kGravityRecText.c_str() : kGravityText.c_str(), g);
    DrawValuePage(*this, dst, text);
}

void EditScene::HitLevelPage(SD* dst) {
    StageHeader& h = g_StageHeader;
    if (m_nSubState == 0) {
        s_nSaved = h.m_nHitLevel;
        m_nSubState = 1;
    }
    if (const int32_t d = KeyStep(1, 10)) h.m_nHitLevel = WrapStep(h.m_nHitLevel, d, 1, 19);
    DSPlayCursorSound(&g_Input, 3, SOUND_CURSOR);
    SetHitLevel(&h, h.m_nHitLevel);
    const PageExit exit = DecideOrCancel();
    if (exit != PAGE_STAY) {
        SetHitLevel(&h, exit == PAGE_DECIDE ? h.m_nHitLevel : s_nSaved);
        BackToMenu(*this, 13);
        return;
    }
    char text[160];
    if (h.m_nHitLevel == 10)
        std::snprintf(text, sizeof text, kHitLevelRecText.c_str(), 10, h.m_dSpeedLimit);
    else
        std::snprintf(text, sizeof text, kHitLevelText.c_str(), h.m_nHitLevel > 10 ? h.m_nHitLevel - 10 : h.m_nHitLevel,
                      h.m_dSpeedLimit);
    DrawEditorBack(dst, true);
    DrawTextWindow(dst, 96, 176, 448, 128, text);
    DrawCursorImage(dst, 160, 240);
}

void EditScene::FrameRatePage(SD* dst) {
    if (IntValueKeys(*this, &g_StageHeader.m_nFrameRate, 30, 120, 1, 10, 14)) return;
    char text[128];
    const int32_t v = g_StageHeader.m_nFrameRate;
    std::snprintf(text, sizeof text, v == 60 ? kFrameRateRecText.c_str() : kFrameRateText.c_str(), v);
    DrawValuePage(*this, dst, text);
}
