// Start-up and shutdown.
#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/game.h"
#include "app/shell_services.h"
#include "host/sys/machine.h"
#include "app/scene_manager.h"
#include "edit/edit_scene.h"
#include "play/play_scene.h"
#include "app/system_ini.h"
#include "platform/gfx/font.h"
#include "platform/gfx/report.h"
#include "stage/loader_thread.h"

namespace {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr int kMaxListed = 100; // the record's tables hold 100 worlds and 100 single stages

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The launch dialog: Direct3D or DirectDraw, and whether to ask again.
// False when aborted.
bool RunLaunchDialog() {
    host::LaunchDialogResult r = host::Dialogs().LaunchDialog(g_Boot.nMode == 1 ? 1 : 0, g_Boot.bNoDialog != 0);
    if (!r.ok) return false;
    g_Boot.bNoDialog = r.dontShowAgain ? 1 : 0;
    g_Boot.nMode = r.mode == 1 ? 1 : 0;
    Boot_Save();
    return true;
}

void SetDefaultConstruction(ConstructionConfig& c) { c = ConstructionConfig{}; }

// Counts from the files index the record's tables and divide the frame
// period: hold them to what those allow.
void HoldConstructionCounts(ConstructionConfig& c) {
    c.m_nWorlds = Clamp(c.m_nWorlds, 0, kMaxListed);
    c.m_nSingles = Clamp(c.m_nSingles, 0, kMaxListed);
    if (c.m_nForcedFrameRate <= 0) c.m_nForcedFrameRate = 60;
}
void HoldRecordCounts(GameRecord& r) {
    r.m_nWorldsOpen = Clamp(r.m_nWorldsOpen, 0, kMaxListed);
    r.m_nSinglesOpen = Clamp(r.m_nSinglesOpen, 0, kMaxListed);
}

// The loader shows its one frame the way this back end presents.
void PresentLoadFrameOfShell() {
    if (IsDirect3D())
        g_SceneManager.PresentFrame();
    else if (g_bTimerPacing || g_nFrameRate > 60)
        DDBltFast(&g_sdPrimary, 0, 0, kScreenW, kScreenH, &g_sdBackBuffer, 0, 0, 0);
    else
        DDFlipPrimary(1);
}

// A start-up step failed: its message (when it showed none itself) and the exit code.
bool StartFailed(int* pExit, const std::string& message = std::string()) {
    if (!message.empty()) ErrBoxF("%s", message.c_str());
    *pExit = kExitStartFailed;
    return false;
}

std::string PictureFailed(const char* file) { return std::string(file) + Cp932(" の読み込みに失敗！"); }

// System.ini's seven values, or the defaults when it cannot be read.
void ReadSettings() {
    int32_t* ini = g_SystemIni.nValue;
    if (!ReadSystemIni("System.ini", ini)) {
        ReportErrF("%s", Cp932("System.ini の読み込みに失敗しました！").c_str());
        SetDefaultSystemIni(ini);
    }
}

// The back end, the window mode, vertical sync and the colour depth, and
// the check that this screen mode can be shown. False when the player
// aborted the launch dialog (exit code 0) or the mode is refused.
bool ChooseScreenMode(int* pExit) {
    int32_t* ini = g_SystemIni.nValue;
    if (ini[INI_DIRECT3D] >= 2) {
        Boot_Load();
        if (!g_Boot.bNoDialog && !RunLaunchDialog()) return false;
        ini[INI_DIRECT3D] = g_Boot.nMode == 1 ? 1 : 0;
    }
    if (ini[INI_DIRECT3D] != 1) ini[INI_DIRECT3D] = 0;
    const bool d3d = ini[INI_DIRECT3D] == 1;
    if (d3d) {
        g_bWindowed = ini[INI_WINDOW] != 0;
        if (ini[INI_VSYNC] >= 2) ini[INI_VSYNC] = 1;
    } else if (ini[INI_WINDOW] != 0) {
        ini[INI_VSYNC] = 0;
        g_bWindowed = 1;
    } else {
        g_bWindowed = 0;
        if (ini[INI_VSYNC] >= 2) ini[INI_VSYNC] = IsOSVersionOrLater(6, 0) ? 0 : 1;
    }
    ini[INI_VSYNC] = ini[INI_VSYNC] != 0 ? 1 : 0;

    if (ini[INI_BPP] == 0) ini[INI_BPP] = g_bWindowed ? host::sys::DesktopDepth() : (d3d ? 32 : 8);
    g_nScreenBpp = ini[INI_BPP];

    const int bpp = g_nScreenBpp;
    bool accepted;
    if (d3d)
        accepted = (bpp == 16 || bpp == 32) && (!g_bWindowed || bpp == host::sys::DesktopDepth());
    else if (!g_bWindowed)
        accepted = bpp == 8 || bpp == 16 || bpp == 32;
    else
        accepted = (bpp == 16 || bpp == 32) && bpp == host::sys::DesktopDepth();
    if (!accepted) {
        if (g_bWindowed && (bpp == 16 || bpp == 32))
            ErrBoxF("%s", Cp932("画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！").c_str());
        else
            ErrBoxF("%s", Cp932("画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！").c_str());
        return StartFailed(pExit);
    }
    return true;
}

// The main window and the graphics layer; Direct3D falls back once to DirectDraw.
bool StartGraphics(int nCmdShow, int* pExit) {
    int32_t* ini = g_SystemIni.nValue;
    ShowMainWindow(ini[INI_DIRECT3D] == 1 || g_bWindowed ? nCmdShow : SW_SHOWMAXIMIZED);
    const int vsync = ini[INI_VSYNC];
    bool made = GraphicsInit()(ini[INI_DIRECT3D], g_hWnd, kScreenW, kScreenH, g_nScreenBpp, vsync, g_bWindowed, 1, 60,
                       vsync, g_Surface, g_BitmapList, SURFACE_MAX, 0);
    if (!made && ini[INI_DIRECT3D] == 1) {
        DDRelease();
        ini[INI_DIRECT3D] = 0;
        ShowMainWindow(g_bWindowed ? nCmdShow : SW_SHOWMAXIMIZED);
        made = GraphicsInit()(0, g_hWnd, kScreenW, kScreenH, g_nScreenBpp, vsync, g_bWindowed, 1, 60, vsync, g_Surface,
                      g_BitmapList, SURFACE_MAX, 0);
    }
    if (!made) {
        DebugLog(Cp932("DDInit失敗").c_str());
        return StartFailed(pExit, Cp932("画面の初期化に失敗しました！"));
    }
    if (IsDirect3D()) {
        lpDTCon->strError = Cp932("テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\n"
                                  "System.iniファイルで「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。");
        SetSurfaceBase();
    }
    WriteVideoReport(1);
    DebugLog(Cp932("DDInit成功").c_str());
    return true;
}

// The palette and the transparent colour from the palette picture.
bool LoadPalette(int* pExit) {
    if (!IsDirect3D() && !g_lpDDPalette) return true;
    const char* file = g_BitmapList[SURFACE_PALETTE].file;
    if (!DDLoadPaletteFromFile(g_Palette, file, 0)) {
        DebugLog(Cp932("DDLoadPaletteFromFile失敗").c_str());
        return StartFailed(pExit, PictureFailed(file));
    }
    std::memcpy(g_PaletteBackup, g_Palette, sizeof g_PaletteBackup);
    if (!DDSetTransmit(file)) {
        DebugLog(Cp932("DDSetTransmit失敗").c_str());
        return StartFailed(pExit, PictureFailed(file));
    }
    return true;
}

// The loader's frame, the pacing model, the debug font and the font table.
bool StartDrawing(int* pExit) {
    SetLoadPresent(PresentLoadFrameOfShell);
    if (IsDirectDraw())
        g_bTimerPacing = (!g_bWindowed && g_SystemIni.nValue[INI_VSYNC] && MonitorFrequency() == 60) ? 0 : 1;

    int32_t debugFont[1] = {SURFACE_DEBUG};
    if (!DDCreateSurfaceFromBitmapList(g_Surface, debugFont, 1)) return StartFailed(pExit); // it named the file
    if (!CreateFontTable(&g_Font, &g_FontDesc, 1)) return StartFailed(pExit, Cp932("フォントの作成に失敗しました！"));
    return true;
}

// The sound device and the sound effects.
bool StartSound(int* pExit) {
    if (!DS_Init(g_hWnd, 22050, 8, 1)) {
        DebugLog(Cp932("DS_Init失敗！").c_str());
        return StartFailed(pExit, Cp932("サウンドの初期化に失敗しました！"));
    }
    if (!DSCreateBufferGroup(g_SoundGroup, g_WaveTable)) {
        DebugLog(Cp932("DSCreateBufferGroup失敗！").c_str());
        return StartFailed(pExit, Cp932("効果音の読み込みに失敗しました！"));
    }
    return true;
}

// The user files: the construction file (and the music it switches on),
// the record and the key table.
bool ReadUserFiles(int* pExit) {
    if (!ReadConstruction("user_data\\Construction.cnst7k", &g_Construction)) SetDefaultConstruction(g_Construction);
    HoldConstructionCounts(g_Construction);
    g_nFrameRate = g_Construction.m_bForceFrameRate ? g_Construction.m_nForcedFrameRate : 60;

    if (g_Construction.m_bMusic) {
        MidiEnable(&g_Midi);
        if (!ResizeSound(&g_Midi, 1)) {
            DebugLog(Cp932("ResizeSound失敗！").c_str());
            return StartFailed(pExit, Cp932("音楽の初期化に失敗しました！"));
        }
        g_Midi.nTrackId = -1;
    }

    ReadGameRecord(&g_GameRecord);
    if (g_Construction.m_bUnlockWorlds) g_GameRecord.m_nWorldsOpen = g_Construction.m_nWorlds;
    if (g_Construction.m_bUnlockSingles) g_GameRecord.m_nSinglesOpen = g_Construction.m_nSingles;
    HoldRecordCounts(g_GameRecord);

    InitJoyButtonMask(g_Input.wJoyMask);
    if (!LoadCustomKey("user_data\\CustomKey.dat", &g_KeyConfig)) SetDefaultKey(&g_KeyConfig);
    return true;
}

} // namespace

bool GameInit(int nCmdShow, int* pExit) {
    *pExit = kExitOk;
    // The host clock already counts whole milliseconds: no timer resolution to ask for.
    ReadSettings();
    return ChooseScreenMode(pExit) && StartGraphics(nCmdShow, pExit) && LoadPalette(pExit) && StartDrawing(pExit) &&
           StartSound(pExit) && ReadUserFiles(pExit);
}

void GameEnd() {
    FreeCellTexts(&g_PartsTable, 0);
    FreeCellTexts(&g_StageCells, 1);
    FreeCellTexts(&g_StageCellsUndo, 1);
    DebugLog("a");
    std::vector<StageCell>().swap(g_StageCells);
    std::vector<StageCell>().swap(g_StageCellsUndo);
    FreePlayItems();
    DebugLog("b");
    FreeBlockMap();
    DebugLog("c");
    DestroyPlayer();
    DebugLog("d");
    DestroyCharacterList();
    DebugLog("e");
    std::vector<int32_t>().swap(g_ReplayNow.m_Words);
    g_ReplayNow.m_nCursor = 0;
    DebugLog("f");
    std::vector<int32_t>().swap(g_ReplayPrev.m_Words);
    g_ReplayPrev.m_nCursor = 0;
    DebugLog("g");
    std::vector<StageCell>().swap(g_PartsTable);
    DebugLog("h");
    DS_Release();
    MidiRelease(&g_Midi);
    MidiDisable(&g_Midi);
    g_SceneManager.Release();
    g_Font.Release();
    DDRelease();
}
