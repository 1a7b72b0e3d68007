#!/bin/bash
# The run command without a display: it says so before installing or building anything, and gives
# the command that gets one in the form that works for whoever runs it (root has no sudo on a fresh
# Debian), saying that xvfb-run's window shows on a screen nobody sees.
# usage: run_hint_test.sh <source dir>
set -u
src=$1
err=$(env -u DISPLAY -u WAYLAND_DISPLAY bash "$src/scripts/run.sh" 2>&1)
rc=$?
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ $rc -eq 1 ] || fail "exit code $rc, not 1"
want='  apt-get install xvfb && xvfb-run -a bash scripts/run.sh'
[ "$(id -u)" -eq 0 ] || want='  sudo apt-get install xvfb && xvfb-run -a bash scripts/run.sh'
grep -qxF -- "$want" <<<"$err" || fail "no line '$want' in:"$'\n'"$err"
grep -q 'DISPLAY is not set' <<<"$err" || fail "does not say DISPLAY is not set"
grep -q 'screen nobody sees' <<<"$err" || fail "does not say where xvfb-run's window shows"
grep -q -e Building -e Installing <<<"$err" && fail "it went on to install or build"
[ $failures -eq 0 ] && echo "the run command's no-display hint is right for $(id -un)"
[ $failures -eq 0 ]
