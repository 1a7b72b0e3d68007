#!/bin/bash
# Builds the benchmarks of the three builds (Winelib, win64, win32), makes a throwaway Wine prefix
# and an X display, and hands over to bench/measure.py, which measures, works out the figures and
# rewrites docs/benchmarks.md (a tracked file: commit it or `git checkout` it afterwards).
#
#   bash bench/run.sh [build dir [win64 build dir [win32 build dir]]]
#
# Takes a quarter of an hour or more once built (longer under load) and about 2.8 GB of disk: the
# three build folders (build-bench*, about 1.5 GB with the base Wine prefix kept in
# build-bench/wine-base) and a copy of that prefix to run in (1.3 GB, removed at the end).
# Needs Debian's python3 (standard library only) beside what `scripts/deps.sh test` installs.
# Settings, all optional:
#   QZ_BENCH_RUNS=N            whole-process rounds of each kind (default 15; 3 for a quick try)
#   QZ_BENCH_FREEZE_LARGE=1    the window's freeze also over 100,000 keys (a few minutes more)
#   QZ_BENCH_OUT=FILE          where the page goes (default docs/benchmarks.md)
#   QZ_BENCH_JOBS=N            build jobs (default: the number of cores)
#   DISPLAY=:N                 an X server to use (without a window manager: bench/mapwait.c sees
#                              the windows mapped on the root window, not inside a manager's
#                              frames); without it a private Xvfb is started.
# Never touches ~/.wine: HOME, TMPDIR and WINEPREFIX all point into the work folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
wbuild=${2:-$top/build-bench-win}
w32build=${3:-$top/build-bench-win32}
jobs=${QZ_BENCH_JOBS:-$(nproc)}
python=$(command -v /usr/bin/python3 || command -v python3 || true)
[ -n "$python" ] || { echo "bench/run.sh needs python3: apt-get install python3" >&2; exit 1; }

echo "== building the benchmarks (Winelib, win64, win32)" >&2
if [ ! -f "$build/CMakeCache.txt" ]; then
  CXX=wineg++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_BENCH=ON \
    -DBUILD_TESTING=OFF >/dev/null
fi
cmake "$build" -DQZ_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
# The Windows builds with their MinGW libjpeg (cross-built once into .deps/, as scripts/build-windows.sh does).
windows_build() {  # <toolchain file> <build dir>
  local jpeg
  jpeg=$(bash "$top/scripts/libjpeg-mingw.sh" "$1" "$top/.deps/libjpeg" | tail -n1)
  if [ ! -f "$2/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_BENCH=ON \
      -DBUILD_TESTING=OFF -DQZ_LIBJPEG_DIR="$jpeg" >/dev/null
  fi
  cmake "$2" -DQZ_BENCH=ON -DQZ_LIBJPEG_DIR="$jpeg" >/dev/null
  cmake --build "$2" -j"$jobs" >/dev/null
}
windows_build "$top/cmake/mingw-w64-x86_64.cmake" "$wbuild"
windows_build "$top/cmake/mingw-w64-i686.cmake" "$w32build"
bash "$top/tests/make_base_prefix.sh" "$build/wine-base" >/dev/null

work=$(mktemp -d "$build/benchrun.XXXXXX")
cp -a "$build/wine-base" "$work/prefix"
mkdir -p "$work/home" "$work/tmp"
export WINEPREFIX="$work/prefix" HOME="$work/home" TMPDIR="$work/tmp" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Everything through the 64-bit loader: where wine32 is installed beside wine64, `wine` runs the
# 32-bit reg and regedit (another registry view than the program's) and starts a 64-bit program as
# a process of its own, whose window and memory a round would not see.
. "$top/tests/support/wine64.sh"
export WINELOADER=$(qz_wine64)

xpid=
if [ -n "${DISPLAY:-}" ]; then
  xdpyinfo >/dev/null 2>&1 || { echo "no X server answers on DISPLAY=$DISPLAY" >&2; exit 1; }
  display_note="the X display given, $DISPLAY"
else
  coproc XV { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null; }
  xpid=$XV_PID
  read -r -t 20 dnum <&"${XV[0]}" || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$dnum"
  display_note="a private Xvfb 1280x1024x24, no window manager"
fi
cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -n "$xpid" ]; then
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A warm wineserver and a desktop kept up by a program that stays (bench/idle.cpp), as on a
# desktop where Wine is in use: every timed start is a warm one, and none pays for Wine's own
# desktop and services.
wineserver -p
"$WINELOADER" reg query 'HKCU\Software' >/dev/null 2>&1 || true
"$build/bench/idle.exe" >/dev/null 2>&1 &

QZ_BENCH_TOP=$top QZ_BENCH_BUILD=$build QZ_BENCH_WIN64=$wbuild QZ_BENCH_WIN32=$w32build QZ_BENCH_WORK=$work \
  QZ_BENCH_DISPLAY_NOTE=$display_note "$python" "$top/bench/measure.py"
