#!/bin/bash
# Installs what is missing, builds both programs, and runs every test under ctest for each: the
# Winelib build in build/, the Windows build (MinGW-w64, run through wine) in build-win/. Each test
# runs in a throwaway Wine prefix on its own Xvfb display; the user's ~/.wine is never touched.
# Fails if either suite fails. Arguments go to both ctest runs.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" test windows || exit 1
bash "$top/scripts/build.sh" "$top/build" || exit 1
bash "$top/scripts/build-windows.sh" --with-tests "$top/build-win" || exit 1
failed=()
for build in build build-win; do
  echo "== tests of $build"
  (cd "$top/$build" && ctest --output-on-failure -j"$(nproc)" "$@") || failed+=("$build")
done
[ ${#failed[@]} -eq 0 ] && exit 0
echo "tests failed in: ${failed[*]}" >&2
exit 1
