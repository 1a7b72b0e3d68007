#!/bin/bash
# A build of the program whose stored main-window layout is damaged (a class name changed in the
# binary): it must say what is wrong, where, in the error box and on standard error, and end with a
# non-zero exit code once the box is closed, neither hanging nor crashing. Runs inside
# tests/wine_test.sh, on a display, for both builds: the Winelib module (ProjetoZelbrik.exe.so) and
# the Windows exe both keep the layout as text.
set -u
build=$QZ_BUILD_DIR
program=${QZ_PROGRAM_FILE:-ProjetoZelbrik.exe.so}
work=$QZ_TEST_WORK/damaged
mkdir -p "$work"
good='btnOtimizar: TButton'
bad='btnOtimizar: TBxtton'
[ "$(grep -c -a -F "$good" "$build/$program")" = 1 ] ||
  { echo "FAIL: the layout is not stored once, as text, in the program"; exit 1; }
perl -pe "s/\Q$good\E/$bad/" "$build/$program" >"$work/$program"
chmod +x "$work/$program"
cmp -s "$build/$program" "$work/$program" && { echo "FAIL: not damaged"; exit 1; }
# The line of the damaged component in the layout, counted from its source.
line=$(grep -n -F "$good" "$QZ_SOURCE_DIR/ui/pQuarvineZELBRIK.dfm" | cut -d: -f1)
expected="Quarvine Zelbrik!: Error reading layout, line $line: class TBxtton not found."

# The error box, seen on the display (the file "$1" says so), closed with Enter.
close_box() {
  local _ id
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name '^Quarvine Zelbrik!$' 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      touch "$1"
      sleep 0.3
      xdotool windowactivate "$id" >/dev/null 2>&1
      sleep 0.3
      xdotool key Return >/dev/null 2>&1
    fi
    sleep 0.1
  done
}

fail=0
for attempt in 1 2 3; do
  rm -f "$work/box-closed"
  close_box "$work/box-closed" &
  closer=$!
  timeout 60 wine "$work/$program" >"$work/out.txt" 2>"$work/err.txt"
  rc=$?
  kill $closer 2>/dev/null
  wait $closer 2>/dev/null
  echo "start $attempt: exit code $rc"
  [ -f "$work/box-closed" ] || { echo "FAIL: no error box on the display"; fail=1; }
  sed 's/^/  stderr: /' "$work/err.txt"
  [ $rc -eq 124 ] && { echo "FAIL: still running after 60 s"; fail=1; }
  [ $rc -eq 1 ] || { echo "FAIL: exit code $rc, not 1"; fail=1; }
  # (A Windows program's text streams end their lines with CR LF.)
  tr -d '\r' <"$work/err.txt" | grep -qxF "$expected" || { echo "FAIL: no clear error (wanted: $expected)"; fail=1; }
  if grep -qiE "terminate called|malloc|corrupt|segmentation|unhandled exception|backtrace" "$work/err.txt"; then
    echo "FAIL: crashed"; fail=1
  fi
done
[ $fail -eq 0 ] && echo "PASS"
exit $fail
