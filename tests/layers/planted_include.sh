#!/bin/bash
# Plants one include into a copy of the program's sources and asks scripts/check-includes.sh
# about it: an include a layer may not make must be refused, naming the file and the include;
# one it may make must pass.
# usage: planted_include.sh <source tree> <folder of the includer> <included header> <refused|allowed>
set -euo pipefail
src=$1 folder=$2 header=$3 expect=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$src" && find app ui engine platform -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 cp --parents -t "$work")
mkdir -p "$work/scripts"
cp "$src/scripts/check-includes.sh" "$work/scripts/"
printf '#include "%s"\n' "$header" > "$work/$folder/QzPlanted.cpp"
set +e
out=$(bash "$work/scripts/check-includes.sh" "$work" 2>&1)
rc=$?
set -e
echo "$out"
case $expect in
  refused)
    [ $rc -ne 0 ] || { echo "FAIL: $folder/QzPlanted.cpp including $header was let through"; exit 1; }
    grep -qF "$folder/QzPlanted.cpp: includes $header" <<<"$out" ||
      { echo "FAIL: the refusal does not name $folder/QzPlanted.cpp and $header"; exit 1; } ;;
  allowed)
    [ $rc -eq 0 ] || { echo "FAIL: $folder/QzPlanted.cpp including $header was refused"; exit 1; } ;;
  *) echo "unknown expectation: $expect"; exit 2 ;;
esac
echo "ok: $folder including $header is $expect"
