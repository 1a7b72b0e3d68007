#!/bin/bash
# Installs what is missing, builds, and runs every test under ctest. Each test runs in a
# throwaway Wine prefix on its own Xvfb display; the user's ~/.wine is never touched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" test
bash "$top/scripts/build.sh" "$top/build"
cd "$top/build"
ctest --output-on-failure -j"$(nproc)" "$@"
