#!/bin/bash
# Checks the program's include graph (app, ui, engine, platform; #include "..." only):
# - no file includes a higher layer: app -> ui -> engine -> platform/classlib ->
#   platform/system and platform/picture;
# - no include cycle between units, a unit being a header with its sources (X.h, X.cpp and the
#   build-specific X_winelib.cpp / X_windows.cpp), so two .cpp files that reach each other's
#   header count as a cycle too.
# Prints what is wrong and exits non-zero if anything is.
set -uo pipefail
top=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$top" || exit 2

rank() {
  case "$1" in
    app/*) echo 4 ;;
    ui/*) echo 3 ;;
    engine/*) echo 2 ;;
    platform/classlib/*) echo 1 ;;
    platform/system/* | platform/picture/*) echo 0 ;;
    *) echo -1 ;;
  esac
}
unit() {
  local u=${1%.*}
  u=${u%_winelib}
  echo "${u%_windows}"
}

bad=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
  from_rank=$(rank "$file")
  from_unit=$(unit "$file")
  while IFS= read -r inc; do
    [ -n "$inc" ] || continue
    # Includes name the path from the top; one next to its includer is found there.
    target=$inc
    [ -f "$target" ] || target=$(dirname "$file")/$inc
    if [ ! -f "$target" ]; then
      echo "$file: includes \"$inc\", which is not a file of the program" >&2
      bad=1
      continue
    fi
    target=$(realpath --relative-to="$top" "$target")
    to_rank=$(rank "$target")
    if [ "$to_rank" -lt 0 ]; then
      echo "$file: includes $target, which is outside the program's code" >&2
      bad=1
    elif [ "$to_rank" -gt "$from_rank" ]; then
      echo "$file: includes $target, a higher layer" >&2
      bad=1
    fi
    to_unit=$(unit "$target")
    [ "$to_unit" = "$from_unit" ] || echo "$from_unit $to_unit" >>"$edges"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find app ui engine platform -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

# tsort names the units of every cycle it finds.
if ! loops=$(sort -u "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "include cycle among units:" >&2
  echo "$loops" | sed 's/^tsort: /  /' >&2
  bad=1
fi
[ "$bad" = 0 ] && echo "includes: layers kept, no cycle"
exit "$bad"
