#!/bin/bash
# Runs one test program in a throwaway copy of a base prefix, on a display of its own managed by
# openbox with a tint2 taskbar, so tests never touch ~/.wine, can run side by side and see windows
# as on a desktop. Set per test (tests/CMakeLists.txt):
#   QZ_PREFIX=<variant>   copy <base>-<variant> (see tests/make_base_prefix.sh) instead of <base>
#   QZ_NO_WM=1            no window manager (and no taskbar) on the display
#   QZ_NO_TASKBAR=1       the window manager without the taskbar
#   QZ_NO_DISPLAY=1       no display at all
# and by hand: QZ_GTEST_FILTER=<GoogleTest filter> runs only those cases of a test program (one that
# matches none fails), QZ_DISPLAYS=<from>-<to> the X display numbers to take (tests/display.sh).
set -u
base=$1; exe=$2; shift 2
[ -n "${QZ_PREFIX:-}" ] && base="$base-$QZ_PREFIX"
build=${QZ_BUILD_DIR:-$(dirname "$exe")}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/display.sh"
[ -d "$base/drive_c" ] || { echo "no base prefix at $base"; exit 1; }
mkdir -p "$build/testrun"
work=$(mktemp -d "$build/testrun/$(basename "$exe" .exe).XXXXXX")
. "$here/support/prefix_copy.sh"
qz_copy_prefix "$base" "$work/prefix" || { echo "cannot copy the base prefix to $work/prefix"; exit 1; }
mkdir -p "$work/home" "$work/tmp"
export WINEPREFIX="$work/prefix" HOME="$work/home" TMPDIR="$work/tmp" WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export QZ_TEST_WORK="$work"

if [ -z "${QZ_NO_DISPLAY:-}" ]; then
  qz_display_start_retrying "$work/openbox.log" || exit 1
else
  unset DISPLAY
fi
wineserver -p

# How the test program starts: a Windows (PE) executable through wine; a Winelib program (its
# launcher script) or a script as it is.
# A 64-bit one through the 64-bit loader itself: where wine32 is installed, `wine` is the 32-bit
# loader, which hands a 64-bit program on through start.exe's ShellExecuteEx, one more step that
# can fail under load ("ShellExecuteEx failed: Internal error").
. "$here/support/wine64.sh"
launch=("$exe")
pe=false
if [ "$(head -c 2 "$exe")" = MZ ]; then
  pe=true
  launch=(wine "$exe")
  pe_offset=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
  [ "$(od -An -tx2 -j$((pe_offset + 4)) -N2 "$exe" | tr -d ' ')" = 8664 ] && launch=("$(qz_wine64)" "$exe")
fi
# A GoogleTest program also writes its results, which are read below: under Wine an exit code
# alone can say 0 for a program that failed or died. QZ_GTEST_FILTER runs some cases only.
results=
if [[ $exe == *.exe ]]; then
  results="$work/results.xml"
  out=$results
  $pe && out="Z:${results//\//\\}"
  set -- "$@" "--gtest_output=xml:$out"
  [ -n "${QZ_GTEST_FILTER:-}" ] && set -- "$@" "--gtest_filter=$QZ_GTEST_FILTER"
fi
"${launch[@]}" "$@"
rc=$?
# Killed (SIGKILL) after it left: Wine's server ends a process whose Unix side is still there half
# a second after its last thread ended. The verdict the test program wrote on its way out stands
# then, and its results are read below as ever.
verdict=$(cat "$work/exit-code" 2>/dev/null)
if [ $rc -eq 137 ] && [ -n "$results" ] && [[ $verdict =~ ^[0-9]+$ ]]; then
  rc=$verdict
  echo "the test program was killed after it had left with $rc (Wine's server ends a process slow to go)"
fi
if [ $rc -eq 0 ] && [ -n "$results" ]; then
  if [ ! -s "$results" ]; then
    echo "the test program ended without writing its results"; rc=1
  elif grep -q '<testsuites tests="0"' "$results"; then
    # GoogleTest passes a run whose filter matched nothing; a test that tested nothing fails.
    echo "no test case ran${QZ_GTEST_FILTER:+ (QZ_GTEST_FILTER='$QZ_GTEST_FILTER' matches none)}"; rc=1
  elif ! grep -q '<testsuites [^>]*failures="0"' "$results" ||
       ! grep -q '<testsuites [^>]*errors="0"' "$results"; then
    echo "the test program exited 0 but its results hold failures"; rc=1
  fi
elif [ $rc -ne 0 ] && [ -n "$results" ] && [ ! -s "$results" ]; then
  # Say how it ended: a program that dies early may leave no other line to tell why.
  echo "the test program ended with exit code $rc and wrote no results$([ -n "$verdict" ] || echo ", before its verdict")"
fi

wineserver -k 2>/dev/null
qz_display_stop
qz_end_prefix "$WINEPREFIX"
if [ $rc -eq 0 ]; then rm -rf "$work"; else echo "kept: $work"; fi
exit $rc
