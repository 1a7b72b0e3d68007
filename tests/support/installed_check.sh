# Sourced by the packaging tests that start an installed program (after display.sh and
# prefix_copy.sh): their work folder and failure count, the start watched, and the verdict.
#   qz_check_begin <build dir> <base prefix> <name>
#       sets $work (below <build dir>/testrun), fail(), and a trap that ends what is left running
#   qz_check_session          uses the prefix $work/prefix (made by the caller), on a test display
#   qz_check_start <label> <command...>
#       starts it, then waits for a window of its process or its end
#   qz_check_stop             ends what qz_check_start left running, and the prefix's processes
#   qz_check_end <message>    exits: 0 with the message (the work folder removed), or 1

qz_check_begin() {
  local build=$1 base=$2 name=$3
  [ -d "$base/drive_c" ] || { echo "FAIL: no base prefix at $base"; exit 1; }
  mkdir -p "$build/testrun"
  work=$(cd "$(mktemp -d "$build/testrun/$name.XXXXXX")" && pwd -P)
  failures=0
  app_pid=''
  trap qz_check_cleanup EXIT
}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

qz_check_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
  qz_display_stop
}

# The program finds none of the caller's Wine settings or home, only what the launcher sets.
qz_check_session() {
  mkdir -p "$work/home" "$work/tmp"
  export WINEPREFIX="$work/prefix" HOME="$work/home" TMPDIR="$work/tmp"
  unset WINEDEBUG WINEDLLOVERRIDES WINEDLLPATH WINELOADER
  qz_display_start_retrying "$work/openbox.log" || { echo "FAIL: no test display"; exit 1; }
  wineserver -p
}

# A visible window of its own process, or a clean end, proves it started; anything else within a
# minute fails. $win is the window when one showed (the program still runs for the caller to look).
qz_check_start() {
  local label=$1 outcome=timeout rc
  shift
  win=
  "$@" >"$work/run.log" 2>&1 &
  app_pid=$!
  for _ in $(seq 240); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"; rc=$?; app_pid=
      outcome="exit $rc"; break
    fi
    win=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1)
    [ -n "$win" ] && { outcome=window; break; }
    sleep 0.25
  done
  case $outcome in
    window|"exit 0") echo "$label: $outcome" ;;
    *) cat "$work/run.log"; fail "$label: $outcome" ;;
  esac
}

qz_check_stop() {
  [ -n "$app_pid" ] && { kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=; }
  qz_end_prefix "$WINEPREFIX"
}

# A failed check keeps the work folder, with the logs it names.
qz_check_end() {
  if [ "$failures" -eq 0 ]; then
    qz_check_cleanup; trap - EXIT; rm -rf "$work"; echo "$1"; exit 0
  fi
  echo "$failures failure(s); kept: $work"
  exit 1
}
