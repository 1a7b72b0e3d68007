#!/bin/bash
# Checks that README.md still tells a newcomer the truth: its "Two commands" table has both rows,
# and every relative link and anchor in it resolves.
#   check-readme.sh                 check, print what is wrong, exit non-zero if anything is
#   check-readme.sh --test-command  print the test command the README gives (nothing else)
#   check-readme.sh --run-command   print the run command the README gives
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
readme="$top/README.md"

# The command in the table row whose first cell starts with the given words.
row_command() {
  awk -v want="$1" -F'|' '
    /^## Two commands/ { on = 1; next }
    /^## / { on = 0 }
    on && NF >= 4 && index($2, want) == 2 {
      cmd = $3
      if (match(cmd, /`[^`]+`/)) { print substr(cmd, RSTART + 1, RLENGTH - 2); exit }
    }' "$readme"
}

case "${1:-}" in
  --test-command) row_command "build and run the tests"; exit ;;
  --run-command) row_command "build and run the program"; exit ;;
  '') ;;
  *) echo "usage: check-readme.sh [--test-command|--run-command]" >&2; exit 2 ;;
esac

bad=0
fail() { echo "README.md: $*" >&2; bad=1; }

[ -n "$(row_command "build and run the program")" ] || fail 'no "build and run the program" row in "Two commands"'
[ -n "$(row_command "build and run the tests")" ] || fail 'no "build and run the tests" row in "Two commands"'
grep -q '^<<<<<<<\|^=======$\|^>>>>>>>' "$readme" && fail "conflict markers left from a merge"

# GitHub's anchor of a heading: lower case, punctuation dropped, spaces as hyphens.
slug() {
  printf '%s' "$1" | tr '[:upper:]' '[:lower:]' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'
}
mapfile -t anchors < <(grep -E '^#{1,6} ' "$readme" | sed -E 's/^#+ +//' | while IFS= read -r h; do slug "$h"; echo; done)
has_anchor() {
  local a
  for a in "${anchors[@]}"; do [ "$a" = "$1" ] && return 0; done
  return 1
}

# Every [text](target) and ![alt](target) outside code spans.
while IFS= read -r target; do
  case $target in
    http://*|https://*|mailto:*) continue ;;
    '#'*) has_anchor "${target#\#}" || fail "anchor $target has no heading" ;;
    *)
      path=${target%%#*}
      [ -e "$top/$path" ] || fail "link to $path: no such file"
      ;;
  esac
done < <(sed -e 's/`[^`]*`//g' "$readme" | grep -oE '\]\([^) ]+\)' | sed -E 's/^\]\((.*)\)$/\1/')

# Every file the layout table and the text name in backticks as a repository path exists.
while IFS= read -r path; do
  [ -e "$top/$path" ] || fail "names $path, which is not in the tree"
done < <(grep -oE '`(app|ui|engine|platform|cmake|assets|tools|tests|bench|packaging|scripts|docs)/[^` *<>]*`' "$readme" |
         tr -d '`' | sort -u)

# The Windows on ARM that the 32-bit zip is for, in the words its README.txt uses.
arm_zip=$(grep -oE 'Windows [0-9]+( and [0-9]+)? on ARM' "$top/cmake/WindowsPackage.cmake" | head -n 1)
arm_readme=$(grep -E '^\| `dist/QuarvineZelbrik-[^`]*-win32\.zip`' "$readme" | grep -oE 'Windows [0-9]+( and [0-9]+)? on ARM')
[ -n "$arm_zip" ] && [ "$arm_readme" = "$arm_zip" ] \
  || fail "the win32 zip's row says '${arm_readme:-no Windows on ARM}', its README.txt '$arm_zip'"

[ $bad -eq 0 ] && echo "README.md: commands, links and paths check out"
exit $bad
