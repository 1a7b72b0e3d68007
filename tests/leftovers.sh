#!/bin/bash
# The last test of a run: no process that the run started is still alive (displays, openbox,
# wineservers, Wine processes, the program, test programs). They are told apart from everybody
# else's by this build directory in their environment: every test sets QZ_BUILD_DIR to it, and
# every prefix a test uses lies below it. Whatever is found is reported, then ended.
# usage: leftovers.sh <build dir>
set -u
given=${1%/}
real=$(cd "$given" && pwd -P)
quote() { sed 's/[][\.*^$+?(){}|/]/\\&/g' <<<"$1"; }
pattern="^(QZ_BUILD_DIR=($(quote "$given")|$(quote "$real"))|WINEPREFIX=($(quote "$given")|$(quote "$real"))/.*)\$"

# This script and its children carry the build dir on their command line only, never in their
# environment, so they do not count themselves.
ours() {
  grep -lzE "$pattern" /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/||; s|/environ$||'
}

# Give processes that are on their way out (a wineserver told to end, a display closing) a while.
left=
for _ in $(seq 50); do
  left=$(ours)
  [ -z "$left" ] && { echo "no process of this run is left"; exit 0; }
  sleep 0.2
done
echo "FAIL: processes of this test run are still alive:"
for pid in $left; do
  echo "  $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  kill "$pid" 2>/dev/null
done
exit 1
