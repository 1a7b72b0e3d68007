#!/bin/bash
# Runs one test program in a throwaway copy of the base prefix, on a display of its own,
# so tests never touch ~/.wine and can run side by side.
set -u
base=$1; exe=$2; shift 2
build=${QZ_BUILD_DIR:-$(dirname "$exe")}
mkdir -p "$build/testrun"
work=$(mktemp -d "$build/testrun/$(basename "$exe" .exe).XXXXXX")
cp -a "$base" "$work/prefix"
mkdir -p "$work/home" "$work/tmp"
export WINEPREFIX="$work/prefix" HOME="$work/home" TMPDIR="$work/tmp" WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export QZ_TEST_WORK="$work"

xpid=
if [ -z "${QZ_NO_DISPLAY:-}" ]; then
  coproc XV { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null; }
  xpid=$XV_PID
  read -r -t 20 dnum <&"${XV[0]}" || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$dnum"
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
[ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
if [ $rc -eq 0 ]; then rm -rf "$work"; else echo "kept: $work"; fi
exit $rc
