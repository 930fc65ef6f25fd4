// The host the environment asks for: the one choice between the real host
// and the headless one, made where both are known.
#pragma once

#include <memory>

#include "host/core/host.h"

namespace host {

// GAME_HOST=headless (or SDL's dummy video driver) gives the headless host
// driven by GAME_SCRIPT, with captures written to GAME_CAPTURE_DIR;
// otherwise the real SDL host.
std::unique_ptr<Host> CreateFromEnvironment();

} // namespace host
