#!/bin/bash
# Checks that every source file is named in the CMakeLists.txt that builds it: the build lists
# its files one by one, so a file left out would silently not be built (a new test not run).
# A build-specific X_winelib.cpp / X_windows.cpp is named as itself or as X${QZ_BUILD_SUFFIX}.cpp.
set -uo pipefail
top=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$top" || exit 2
bad=0
# <folder the files are in> <CMakeLists.txt> <prefix they are named with>
check() {
  local dir=$1 list=$2 prefix=$3 f name generic
  for f in "$dir"/*.cpp "$dir"/*.c; do
    [ -e "$f" ] || continue
    name=$prefix$(basename "$f")
    generic=$(sed -E 's/_(winelib|windows)\.cpp$/${QZ_BUILD_SUFFIX}.cpp/' <<<"$name")
    if ! grep -qF -- "$name" "$list" && ! grep -qF -- "$generic" "$list"; then
      echo "$f is not named in $list"
      bad=1
    fi
  done
}
for dir in app ui engine platform/classlib platform/system platform/picture bench; do
  check "$dir" "$dir/CMakeLists.txt" ""
done
for dir in tests/*/; do
  dir=${dir%/}
  case $dir in
    tests/layers) check "$dir" "$dir/CMakeLists.txt" "" ;;
    *) check "$dir" tests/CMakeLists.txt "$(basename "$dir")/" ;;
  esac
done
[ $bad -eq 0 ] && echo "sources: every file is named in its CMakeLists.txt"
exit $bad
