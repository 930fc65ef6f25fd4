#!/usr/bin/env bash
# Configures and builds one build folder: build.sh [DIR] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
DIR="${1:-build}"
shift || true
cmake -S . -B "$DIR" -G Ninja "$@" >/dev/null
cmake --build "$DIR" -j "$(nproc)"
