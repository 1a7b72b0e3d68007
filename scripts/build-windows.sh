#!/bin/bash
# Cross-builds the Windows program with MinGW-w64 into build-win/ (or $1) and leaves the zip a
# Windows user downloads in dist/: QuarvineZelbrik-1.1a-win64.zip, holding ProjetoZelbrik.exe and
# a short text on what it changes and how to undo it. Installs what is missing first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-win}
bash "$top/scripts/deps.sh" windows
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j"$(nproc)"
zip=$(ls "$build"/QuarvineZelbrik-*-win64.zip)
mkdir -p "$top/dist"
cp "$zip" "$top/dist/"
echo "dist/$(basename "$zip")"
