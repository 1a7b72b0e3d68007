#!/bin/bash
# Installs what is missing, builds the program (not its tests), and starts it in the user's Wine
# prefix on the user's display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  sudo=
  [ "$(id -u)" -eq 0 ] || sudo='sudo '
  cat >&2 <<MSG
Quarvine Zelbrik! is a desktop program and needs a graphical display, but DISPLAY is not set.
Run this command from a terminal inside your desktop session. To try its start without a desktop,
xvfb-run gives it a virtual display (the window then shows on a screen nobody sees):
  ${sudo}apt-get install xvfb && xvfb-run -a bash scripts/run.sh
MSG
  exit 1
fi
bash "$top/scripts/deps.sh"
log=$top/build/run-build.log
mkdir -p "$top/build"
echo "Building Quarvine Zelbrik! in build/ (the first time takes a minute or two)..."
if ! bash "$top/scripts/build.sh" "$top/build" >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "The build failed; its whole output is in $log" >&2
  exit 1
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
# A first start makes the Wine prefix; Wine's messages while it does (about the 32-bit parts it
# lacks without wine32, say) are harmless and go to a log, not in the user's way.
prefix=${WINEPREFIX:-$HOME/.wine}
if [ ! -f "$prefix/system.reg" ]; then
  echo "Making the Wine prefix in $prefix (once; up to a minute)..."
  . "$top/tests/support/wine64.sh"
  if ! "$(qz_wine64)" wineboot.exe -i >"$top/build/run-wineboot.log" 2>&1 || ! wineserver -w; then
    tail -n 20 "$top/build/run-wineboot.log" >&2
    echo "Wine could not make the prefix $prefix; its output is in $top/build/run-wineboot.log" >&2
    exit 1
  fi
fi
echo "Starting Quarvine Zelbrik!"
exec "$top/build/ProjetoZelbrik.exe"
