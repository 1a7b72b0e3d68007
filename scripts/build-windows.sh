#!/bin/bash
# Cross-builds the Windows programs with MinGW-w64 and leaves the zips a Windows user downloads in
# dist/, each holding ProjetoZelbrik.exe and a short text on which Windows it is for, what it
# changes and how to undo it:
#   QuarvineZelbrik-1.1a-win32.zip  32-bit, Windows XP SP2 and later, every 32-bit Windows, Windows on ARM
#   QuarvineZelbrik-1.1a-win64.zip  64-bit, Windows 7 to 11 (x64)
# Installs what is missing first; libjpeg is cross-built from Debian's source package into .deps/
# (scripts/libjpeg-mingw.sh) and reused by later builds.
#   bash scripts/build-windows.sh [--with-tests] [win32|win64 [build dir]]
#   bash scripts/build-windows.sh [--with-tests] <build dir>    (the 64-bit build only, into it)
# With no build named, both. --with-tests builds the test programs as well, in the test folders
# build-win/ and build-win32/ (scripts/test.sh runs them under wine, `ctest --preset win64`);
# without it the zips are built in folders of their own, build-zip-win64/ and build-zip-win32/,
# so the test folders are never left configured without their tests. A folder that has its tests
# keeps them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tests=OFF
if [ "${1:-}" = --with-tests ]; then tests=ON; shift; fi
if [ $tests = ON ]; then w64=$top/build-win w32=$top/build-win32; else w64=$top/build-zip-win64 w32=$top/build-zip-win32; fi
case ${1:-} in
  '') builds=("win64 $w64" "win32 $w32") ;;
  win32) builds=("win32 ${2:-$w32}") ;;
  win64) builds=("win64 ${2:-$w64}") ;;
  -*) echo "usage: build-windows.sh [--with-tests] [win32|win64 [build dir]]" >&2; exit 2 ;;
  *) builds=("win64 $1") ;;
esac
if [ $tests = ON ]; then bash "$top/scripts/deps.sh" test windows; else bash "$top/scripts/deps.sh" windows; fi
mkdir -p "$top/dist"
for b in "${builds[@]}"; do
  read -r flavour build <<<"$b"
  # The preset's toolchain file, for libjpeg's build too.
  case $flavour in
    win32) toolchain=$top/cmake/mingw-w64-i686.cmake ;;
    win64) toolchain=$top/cmake/mingw-w64-x86_64.cmake ;;
  esac
  jpeg=$(bash "$top/scripts/libjpeg-mingw.sh" "$toolchain" "$top/.deps/libjpeg" | tail -n1)
  # Configured every time, so a configure that failed is done again.
  args=(-DQZ_LIBJPEG_DIR="$jpeg")
  if [ $tests = ON ]; then
    args+=(-DBUILD_TESTING=ON)
  elif ! grep -qx 'BUILD_TESTING:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    args+=(-DBUILD_TESTING=OFF)
  fi
  (cd "$top" && cmake --preset "$flavour" -B "$build" "${args[@]}")
  cmake --build "$build" -j"$(nproc)"
  zip=$(ls "$build"/QuarvineZelbrik-*-"$flavour".zip)
  cp "$zip" "$top/dist/"
  echo "dist/$(basename "$zip")"
done
