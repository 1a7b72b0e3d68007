#!/bin/bash
# The test displays' numbers: with QZ_DISPLAYS=<from>-<to>, the first free number of the range,
# passing over one another server holds; a range with no free number, or no range at all, fails
# with a plain message and leaves no server behind.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/display.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export QZ_NO_WM=1
# A range of our own: the first free number from a high start, then a server of ours on it.
first=
for ((n = 4100; n < 4900; n += 7)); do
  free=true
  for ((k = n; k < n + 3; k++)); do [ -e "/tmp/.X$k-lock" ] || [ -e "/tmp/.X11-unix/X$k" ] && free=false; done
  $free && { first=$n; break; }
done
[ -n "$first" ] || { echo "FAIL: no three free display numbers in 4100-4900"; exit 1; }
Xvfb ":$first" -nolisten tcp 2>/dev/null &
hold_pid=$!
for _ in $(seq 200); do DISPLAY=":$first" xprop -root >/dev/null 2>&1 && break; sleep 0.05; done
DISPLAY=":$first" xprop -root >/dev/null 2>&1 || { echo "FAIL: the holding server did not start"; kill "$hold_pid"; exit 1; }

QZ_DISPLAYS="$first-$((first + 2))" qz_display_start >/dev/null
rc=$?
[ $rc -eq 0 ] || fail "no display in $first-$((first + 2)) with $first held"
[ "${DISPLAY:-}" = ":$((first + 1))" ] || fail "DISPLAY is '${DISPLAY:-}', not :$((first + 1)) (the first free one)"
xprop -root >/dev/null 2>&1 || fail "the display takes no connection"
qz_display_stop

out=$(QZ_DISPLAYS="$first-$first" qz_display_start 2>&1); rc=$?
[ $rc -ne 0 ] || fail "a range whose one number is held gave a display"
grep -q "no free X display number in $first-$first" <<<"$out" || fail "no plain message for a full range: $out"
qz_display_stop
out=$(QZ_DISPLAYS=lots qz_display_start 2>&1); rc=$?
[ $rc -ne 0 ] && grep -q 'not a range' <<<"$out" || fail "QZ_DISPLAYS=lots: exit $rc, '$out'"

qz_display_end "$hold_pid"
for ((k = first; k <= first + 2; k++)); do
  [ -e "/tmp/.X$k-lock" ] && fail "a server is left on :$k"
done
[ $failures -eq 0 ] && echo "display numbers: passed"
[ $failures -eq 0 ]
