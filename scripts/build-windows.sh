#!/bin/bash
# Cross-builds the Windows program with MinGW-w64 into build-win/ (or the folder given) and leaves
# the zip a Windows user downloads in dist/: QuarvineZelbrik-1.1a-win64.zip, holding
# ProjetoZelbrik.exe and a short text on what it changes and how to undo it. Installs what is
# missing first.
#   bash scripts/build-windows.sh [--with-tests] [build dir]
# --with-tests builds the test programs as well (scripts/test.sh runs them under wine).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tests=OFF
if [ "${1:-}" = --with-tests ]; then tests=ON; shift; fi
build=${1:-$top/build-win}
if [ $tests = ON ]; then bash "$top/scripts/deps.sh" test windows; else bash "$top/scripts/deps.sh" windows; fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$tests
elif [ $tests = ON ]; then
  cmake "$build" -DBUILD_TESTING=ON
fi
cmake --build "$build" -j"$(nproc)"
zip=$(ls "$build"/QuarvineZelbrik-*-win64.zip)
mkdir -p "$top/dist"
cp "$zip" "$top/dist/"
echo "dist/$(basename "$zip")"
