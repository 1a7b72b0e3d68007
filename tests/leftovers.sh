#!/bin/bash
# The last test of a run: no process that the run started is still alive (displays, openbox,
# wineservers, Wine processes, the program, test programs). They are told apart from everybody
# else's by this build directory in their environment: every test sets QZ_BUILD_DIR to it, and
# every prefix a test uses lies below it. Whatever is found is reported, then ended.
# usage: leftovers.sh <build dir>
set -u
given=${1%/}
real=$(cd "$given" && pwd -P)

# Our own shell and its children carry the build dir only on their command line, never in their
# environment, so they cannot match.
ours() {
  local p env b
  for p in /proc/[0-9]*; do
    env=$(tr '\0' '\n' <"$p/environ" 2>/dev/null) || continue
    for b in "$given" "$real"; do
      if grep -qxF "QZ_BUILD_DIR=$b" <<<"$env" || grep -qF "WINEPREFIX=$b/" <<<"$env"; then
        echo "${p#/proc/}"
        break
      fi
    done
  done
}

# Give processes that are on their way out (a wineserver told to end, a display being closed) a
# little while.
left=
for _ in $(seq 50); do
  left=$(ours)
  [ -z "$left" ] && { echo "no process of this run is left"; exit 0; }
  sleep 0.2
done
echo "FAIL: processes of this test run are still alive:"
for pid in $left; do
  echo "  $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
done
for pid in $left; do kill "$pid" 2>/dev/null; done
exit 1
