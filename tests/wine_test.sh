#!/bin/bash
# Runs one test program in a throwaway copy of a base prefix, on a display of its own managed by
# openbox with a tint2 taskbar, so tests never touch ~/.wine, can run side by side and see windows
# as on a desktop. Set per test (tests/CMakeLists.txt):
#   QZ_PREFIX=<variant>   copy <base>-<variant> (see tests/make_base_prefix.sh) instead of <base>
#   QZ_NO_WM=1            no window manager (and no taskbar) on the display
#   QZ_NO_TASKBAR=1       the window manager without the taskbar
#   QZ_NO_DISPLAY=1       no display at all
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
  qz_display_start "$work/openbox.log" || { qz_display_stop; exit 1; }
else
  unset DISPLAY
fi
wineserver -p

# How the test program starts: a Windows (PE) executable through wine; a Winelib program (its
# launcher script) or a script as it is.
launch=("$exe")
[ "$(head -c 2 "$exe")" = MZ ] && launch=(wine "$exe")
"${launch[@]}" "$@"
rc=$?

wineserver -k 2>/dev/null
qz_display_stop
if [ $rc -eq 0 ]; then rm -rf "$work"; else echo "kept: $work"; fi
exit $rc
