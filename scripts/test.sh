#!/usr/bin/env bash
# Sets up, builds and runs the tests. test.sh [--sanitize]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
DIR=build
# Explicit, since play.sh builds the same folder without the tests.
OPTS=(-DGAME_TESTS=ON -DGAME_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
  DIR=build-asan
  OPTS=(-DGAME_SANITIZE=ON -DGAME_TESTS=ON -DGAME_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
fi
"$ROOT/scripts/build.sh" "$DIR" "${OPTS[@]}"
cd "$ROOT/$DIR"
ctest --output-on-failure -j "$(nproc)" --timeout 300
