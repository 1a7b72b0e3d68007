#!/bin/bash
# Checks the program's include graph (app, ui, engine, platform; #include "..." only):
# - each folder includes only itself and what it stands on: app -> ui -> engine ->
#   platform/classlib -> platform/system, and platform/picture for platform/classlib alone;
# - no include cycle between units, a unit being a header with its sources (X.h, X.cpp and the
#   build-specific X_winelib.cpp / X_windows.cpp), so two .cpp files that reach each other's
#   header count as a cycle too.
# Prints each file and include that is wrong and exits non-zero if anything is. This is the one
# place the layer rule is kept (ctest include_graph; tests/layers plants includes to prove it
# refuses them): it reads every include, names it, and sees cycles, which no include path can.
# usage: check-includes.sh [top of the tree]
set -uo pipefail
top=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$top" || exit 2

folder() {
  case "$1" in
    app/*) echo app ;;
    ui/*) echo ui ;;
    engine/*) echo engine ;;
    platform/classlib/*) echo platform/classlib ;;
    platform/system/*) echo platform/system ;;
    platform/picture/*) echo platform/picture ;;
  esac
}
# What a folder's files may include besides the folder itself. The banner's pixels
# (platform/picture) are the class library's own: nothing else sees them, and they see nothing.
may_include() {
  case "$1" in
    app) echo "ui engine platform/classlib platform/system" ;;
    ui) echo "engine platform/classlib platform/system" ;;
    engine) echo "platform/classlib platform/system" ;;
    platform/classlib) echo "platform/system platform/picture" ;;
    *) echo "" ;;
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
  from=$(folder "$file")
  allowed=" $from $(may_include "$from") "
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
    to=$(folder "$target")
    if [ -z "$to" ]; then
      echo "$file: includes $target, which is outside the program's code" >&2
      bad=1
    elif [[ $allowed != *" $to "* ]]; then
      echo "$file: includes $target, which $from may not see (it sees only $(echo $allowed))" >&2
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
