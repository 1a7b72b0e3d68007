#!/bin/bash
# Installs what is missing, builds the three programs, and runs every test under ctest for each:
# the Winelib build in build/, the 64-bit Windows build (MinGW-w64, run through wine) in
# build-win/, and the 32-bit Windows build in build-win32/ (run through 32-bit Wine, in WoW64
# prefixes). Each test runs in a throwaway Wine prefix on its own Xvfb display; the user's ~/.wine
# is never touched. Fails if any suite fails, or runs no test. Arguments go to every ctest run.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" test windows || exit 1
bash "$top/scripts/build.sh" --with-tests "$top/build" || exit 1
bash "$top/scripts/build-windows.sh" --with-tests || exit 1
failed=()
for b in "winelib build" "win64 build-win" "win32 build-win32"; do
  read -r preset build <<<"$b"
  echo "== tests of $build"
  (cd "$top" && ctest --preset "$preset" --no-tests=error -j"$(nproc)" "$@") || failed+=("$build")
  # The base prefixes (over a gigabyte each with wine32) are made again by the next ctest run in
  # seconds; three builds' worth would fill a small disk. Kept folders of failed tests stay usable.
  rm -rf "$top/$build"/wine-base*
done
[ ${#failed[@]} -eq 0 ] && exit 0
echo "tests failed in: ${failed[*]}" >&2
exit 1
