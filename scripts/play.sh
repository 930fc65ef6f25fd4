#!/usr/bin/env bash
# Sets up, builds and starts the game from its own folder.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" build -DGAME_TESTS=OFF -DGAME_BENCH=OFF
cd "$ROOT/build/game"
exec ./game
