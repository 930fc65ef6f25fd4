#include <cstdio>
#include <string>

#include "app/game.h"
#include "host/fs/path.h"
#include "host/ui/provider.h"
#include "host/win/environment.h"

int main() {
    // The game's files (pictures, Report.txt, user_data) are found relative
    // to its own folder, wherever it was started from.
    std::string error;
    if (!host::fs::ChangeToProgramFolder(error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return kExitStartFailed;
    }
    host::Install(host::CreateFromEnvironment());
    host::ui::InstallUiDialogs();
    const int code = WinMain(1);
    host::Uninstall();
    return code;
}
