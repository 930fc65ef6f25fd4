// Which host the environment asks for.
#include "host/win/environment.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/core/headless.h"
#include "host/win/sdl_host.h"

namespace host {

// GAME_HOST takes precedence: SDL's driver is consulted only when it is unset, so any other value,
// even an empty one, selects the SDL host.
std::unique_ptr<Host> CreateFromEnvironment() {
    const char* kind = std::getenv("GAME_HOST");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool headlessWanted = (kind && std::strcmp(kind, "headless") == 0) ||
                          (!kind && driver && std::strcmp(driver, "dummy") == 0);
    if (!headlessWanted) return win::CreateSdlHost();

    // Stays default-constructed when GAME_SCRIPT is unset or empty.
    headless::Script script;
    if (const char* path = std::getenv("GAME_SCRIPT"); path && *path) {
        std::string error;
        if (!headless::LoadScriptFile(path, script, error)) {
            // A test that cannot read its script must not run unscripted.
            std::fprintf(stderr, "GAME_SCRIPT %s: %s\nscript commands:\n%s", path, error.c_str(),
                         headless::ScriptUsage().c_str());
            std::exit(2);
        }
    }
    const char* dir = std::getenv("GAME_CAPTURE_DIR");
    // An empty GAME_CAPTURE_DIR counts as unset, and captures then go to the current directory.
    return headless::CreateHeadless(std::move(script), dir && *dir ? dir : ".");
}

} // namespace host
