#!/bin/bash
# The program started with no display: it must say so and end with a non-zero exit code, neither
# hanging nor crashing. Runs inside tests/wine_test.sh with QZ_NO_DISPLAY set (no Xvfb, no DISPLAY).
# Windows always has a desktop to show windows on, so this case is Wine's; the Windows build,
# started through wine, meets it all the same and is held to the same.
set -u
[ -z "${DISPLAY:-}" ] || { echo "DISPLAY is set: $DISPLAY"; exit 1; }
build=$QZ_BUILD_DIR
# The Winelib build's launcher script as it is; the Windows exe through wine.
launch=("$build/ProjetoZelbrik.exe")
[ "${QZ_PROGRAM_FILE:-}" = ProjetoZelbrik.exe ] && launch=(wine "$build/ProjetoZelbrik.exe")
out=$QZ_TEST_WORK/out.txt
err=$QZ_TEST_WORK/err.txt
fail=0

for attempt in 1 2; do  # the second start finds a warm wineserver
  start=$(date +%s%N)
  timeout 60 "${launch[@]}" >"$out" 2>"$err"
  rc=$?
  ms=$((($(date +%s%N) - start) / 1000000))
  echo "start $attempt: exit code $rc after $ms ms"
  sed 's/^/  stderr: /' "$err"
  if [ $rc -eq 124 ]; then echo "FAIL: still running after 60 s"; fail=1; fi
  if [ $rc -eq 0 ]; then echo "FAIL: exit code 0"; fail=1; fi
  if [ $rc -gt 128 ]; then echo "FAIL: ended by signal $((rc - 128))"; fail=1; fi
  grep -q "ProjetoZelbrik.exe: Error creating window. No window can be shown: there is no display." "$err" ||
    { echo "FAIL: no clear error on stderr"; fail=1; }
  if grep -qiE "terminate called|malloc\(\)|segmentation|unhandled exception|backtrace" "$err"; then
    echo "FAIL: crashed"; fail=1
  fi
done
[ $fail -eq 0 ] && echo "PASS"
exit $fail
