// Start-up and shutdown.
#include <vector>

#include "app/app_globals.h"
#include "app/game.h"
#include "app/system_ini.h"
#include "host/text/cp932.h"
#include "platform/log/log.h"

bool GameInit(int nCmdShow) {
    int32_t* ini = g_SystemIni.nValue;
    if (!ReadSystemIni("System.ini", ini)) {
        ReportErrF("%s", host::text::Utf8ToCp932("System.ini の読み込みに失敗しました！").c_str());
        SetDefaultSystemIni(ini);
    }
    ShowMainWindow(nCmdShow);
    return true;
}

// Until the scene manager is in place a frame is an empty picture.
int RunFrame() {
    static std::vector<uint32_t> black(640 * 480, 0);
    host::Get().PresentFrame(black.data(), 640, 480);
    host::Sleep(15);
    return 1;
}

void GameEnd() {}
