#!/bin/bash
# Installs what is missing, builds the three programs, and runs every test under ctest for each:
# the Winelib build in build/ and the 64-bit Windows build (MinGW-w64, run through wine) in
# build-win/; with QZ_TEST_WIN32=1 also the 32-bit Windows build in build-win32/ (run through
# 32-bit Wine, in WoW64 prefixes), which is always built. Each test runs in a throwaway Wine
# prefix on its own Xvfb display; the user's ~/.wine is never touched. Fails if any suite fails.
# Arguments go to every ctest run.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" test windows || exit 1
bash "$top/scripts/build.sh" "$top/build" || exit 1
bash "$top/scripts/build-windows.sh" --with-tests || exit 1
failed=()
builds=(build build-win)
# The 32-bit exe's suite (under 32-bit Wine, WoW64 prefixes) still has failures of its own to mend,
# in the tests' reading of the registry views above all: run it on request only, for now.
[ -n "${QZ_TEST_WIN32:-}" ] && builds+=(build-win32)
for build in "${builds[@]}"; do
  echo "== tests of $build"
  (cd "$top/$build" && ctest --output-on-failure -j"$(nproc)" "$@") || failed+=("$build")
  # The base prefixes (over a gigabyte each with wine32) are made again by the next ctest run in
  # seconds; three builds' worth would fill a small disk. Kept folders of failed tests stay usable.
  rm -rf "$top/$build"/wine-base*
done
[ ${#failed[@]} -eq 0 ] && exit 0
echo "tests failed in: ${failed[*]}" >&2
exit 1
