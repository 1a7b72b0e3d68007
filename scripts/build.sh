#!/bin/bash
# Configures (the winelib preset, CMakePresets.json) and builds with Wine's Winelib compiler into
# build/ (or $1).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$top" && cmake --preset winelib -B "$build")
fi
cmake --build "$build" -j"$(nproc)"
