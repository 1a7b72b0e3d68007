# Test displays, sourced by the scripts that run the program or a test program: an Xvfb of its
# own, managed by openbox and with a taskbar (tint2, tests/tint2rc) along its bottom edge, as on a
# user's desktop. QZ_NO_WM leaves out both (for a test whose point is Wine without a window
# manager), QZ_NO_TASKBAR the taskbar only, QZ_SCREEN_DEPTH=8 makes a screen of 256 colours.
#   qz_display_start [wm log]   starts them, exports DISPLAY; non-zero when one did not start
#   qz_display_start_retrying [wm log]   the same, with a new display up to three times
#   qz_display_stop             ends them (safe to call twice, or when nothing started)
# The X display numbers: the first free one, as Xvfb picks it, or with QZ_DISPLAYS=<from>-<to>
# (e.g. 200-299) the first free one in that range, to keep clear of displays of your own.

qz_xvfb_pid=
qz_wm_pid=
qz_taskbar_pid=
qz_display_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

qz_display_start() {
  local log=${1:-/dev/null} dnum
  if [ -n "${QZ_DISPLAYS:-}" ]; then
    qz_xvfb_in_range "$QZ_DISPLAYS" || return 1
  else
    # Xvfb in place of the coprocess's shell, so that ending that pid ends the display.
    coproc QZ_XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x${QZ_SCREEN_DEPTH:-24} -nolisten tcp 2>/dev/null; }
    qz_xvfb_pid=$QZ_XVFB_PID
    read -r -t 20 dnum <&"${QZ_XVFB[0]}" || { echo "Xvfb did not start"; return 1; }
    export DISPLAY=":$dnum"
  fi
  # Taking connections (on a loaded machine a client may still be turned away just after -displayfd).
  local _ try ready=false
  for _ in $(seq 200); do
    xprop -root >/dev/null 2>&1 && { ready=true; break; }
    sleep 0.05
  done
  $ready || { echo "Xvfb on $DISPLAY takes no connections"; return 1; }
  [ -n "${QZ_NO_WM:-}" ] && return 0
  for try in 1 2 3; do
    openbox --sm-disable >>"$log" 2>&1 &
    qz_wm_pid=$!
    # Managing once it has set its check window on the root window.
    for _ in $(seq 200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #' && { qz_taskbar_start "$log"; return; }
      kill -0 "$qz_wm_pid" 2>/dev/null || break
      sleep 0.05
    done
    qz_display_end "$qz_wm_pid"
    qz_wm_pid=
    echo "openbox did not start managing the display (attempt $try)"
  done
  return 1
}

# An Xvfb on the first number of the range <from>-<to> that is free: a number another server holds
# (its lock file, or a start that fails because one came first) is passed over.
qz_xvfb_in_range() {
  local from=${1%-*} to=${1#*-} n dnum
  if ! [[ $from =~ ^[0-9]+$ && $to =~ ^[0-9]+$ ]] || [ "$from" -gt "$to" ]; then
    echo "QZ_DISPLAYS='$1' is not a range of display numbers such as 200-299"; return 1
  fi
  for ((n = from; n <= to; n++)); do
    [ -e "/tmp/.X$n-lock" ] && continue
    coproc QZ_XVFB { exec Xvfb ":$n" -displayfd 1 -screen 0 1280x1024x${QZ_SCREEN_DEPTH:-24} -nolisten tcp 2>/dev/null; }
    qz_xvfb_pid=$QZ_XVFB_PID
    if read -r -t 20 dnum <&"${QZ_XVFB[0]}" && [ "$dnum" = "$n" ]; then
      export DISPLAY=":$n"
      return 0
    fi
    qz_display_end "$qz_xvfb_pid"
    qz_xvfb_pid=
  done
  echo "no free X display number in $1 (QZ_DISPLAYS)"
  return 1
}

# The taskbar, once its panel is on the screen (a dock window the manager lists).
qz_taskbar_start() {
  local log=$1 _
  [ -n "${QZ_NO_TASKBAR:-}" ] && return 0
  tint2 -c "$qz_display_dir/tint2rc" >>"$log" 2>&1 &
  qz_taskbar_pid=$!
  for _ in $(seq 400); do
    # (Nothing else runs on the display yet: the one client is the panel.)
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'window id # 0x' && return 0
    kill -0 "$qz_taskbar_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "tint2 did not put its panel on the display"
  return 1
}

# Ends one of the display's processes: asked first, then killed if it has not gone within 5 s, so
# that one which ignores SIGTERM cannot hold the test in `wait` until its timeout. A child that
# has exited but is not reaped yet counts as gone.
qz_display_end() {
  local pid=$1 _ state
  kill "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
  for _ in $(seq 100); do
    state=$(ps -o stat= -p "$pid" 2>/dev/null)
    case $state in '' | Z*) break ;; esac
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

qz_display_stop() {
  if [ -n "$qz_taskbar_pid" ]; then
    qz_display_end "$qz_taskbar_pid"
    qz_taskbar_pid=
  fi
  if [ -n "$qz_wm_pid" ]; then
    qz_display_end "$qz_wm_pid"
    qz_wm_pid=
  fi
  if [ -n "$qz_xvfb_pid" ]; then
    qz_display_end "$qz_xvfb_pid"
    qz_xvfb_pid=
  fi
  return 0
}

# qz_display_start, tried up to three times, each with a new Xvfb: under load a display can come up
# that takes no client, which retrying its window manager does not mend.
qz_display_start_retrying() {
  local attempt
  for attempt in 1 2 3; do
    qz_display_start "$@" && return 0
    qz_display_stop
    echo "the test display did not start (attempt $attempt)"
  done
  return 1
}
