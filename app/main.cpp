#include "app/game.h"

int main() {
    host::Install(host::CreateFromEnvironment());
    const int code = WinMain(1);
    host::Uninstall();
    return code;
}
