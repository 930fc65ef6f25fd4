#include "app/game.h"
#include "host/ui/provider.h"

int main() {
    host::Install(host::CreateFromEnvironment());
    host::ui::InstallUiDialogs();
    const int code = WinMain(1);
    host::Uninstall();
    return code;
}
