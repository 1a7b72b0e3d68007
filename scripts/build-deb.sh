#!/bin/bash
# Builds the program (scripts/build.sh) and makes its Debian package in dist/ with CPack
# (cmake/DebPackage.cmake): dist/quarvine-zelbrik_1.1a-1_<arch>.deb, which
#   sudo apt install ./dist/quarvine-zelbrik_1.1a-1_amd64.deb
# installs with the Wine packages it needs, and `sudo apt remove quarvine-zelbrik` removes.
#   bash scripts/build-deb.sh [build dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
bash "$top/scripts/deps.sh" deb
bash "$top/scripts/build.sh" "$build"
mkdir -p "$top/dist"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/deb" >"$build/deb.log" 2>&1 \
  || { cat "$build/deb.log" >&2; exit 1; }
deb=$(ls "$build"/deb/quarvine-zelbrik_*.deb)
cp "$deb" "$top/dist/"
echo "dist/$(basename "$deb")"
