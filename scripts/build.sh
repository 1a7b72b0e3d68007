#!/bin/bash
# Installs what is missing, configures (the winelib preset, CMakePresets.json) and builds with
# Wine's Winelib compiler into build/ (or the folder named).
#   bash scripts/build.sh [--with-tests] [build dir [cmake configure options...]]  (--with-tests anywhere)
# Without --with-tests only the program is built (what the run and install commands need, without
# GoogleTest); with it, the test programs as well. The folder is configured every time, so a
# configure that failed is done again, and a folder configured for the run is configured for the
# tests when they are asked for (and back).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tests=OFF
# --with-tests may stand anywhere: it is no configure option, so none is taken for it.
args=()
for a in "$@"; do
  if [ "$a" = --with-tests ]; then tests=ON; else args+=("$a"); fi
done
set -- ${args[@]+"${args[@]}"}
case ${1:-} in
  -*) echo "usage: build.sh [--with-tests] [build dir [cmake configure options...]]" >&2; exit 2 ;;
esac
build=${1:-$top/build}
[ $# -gt 0 ] && shift
if [ $tests = ON ]; then bash "$top/scripts/deps.sh" test; else bash "$top/scripts/deps.sh"; fi
(cd "$top" && cmake --preset winelib -B "$build" -DBUILD_TESTING=$tests "$@")
cmake --build "$build" -j"$(nproc)"
