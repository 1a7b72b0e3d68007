#!/bin/bash
# Installs what is missing, builds, and starts the program in the user's Wine prefix on the
# user's display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
Quarvine Zelbrik! is a desktop program and needs a graphical display, but DISPLAY is not set.
Run this command from a terminal inside your desktop session, or give it a virtual display:
  sudo apt-get install xvfb && xvfb-run -a bash scripts/run.sh
MSG
  exit 1
fi
bash "$top/scripts/deps.sh"
bash "$top/scripts/build.sh" "$top/build" >/dev/null
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
exec "$top/build/ProjetoZelbrik.exe"
