#!/bin/bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
# usage: deps.sh [test] [windows]
#   test      what the tests and benchmarks need besides the build
#   windows   the MinGW-w64 cross-build of the Windows program (with test: its tests as well)
set -euo pipefail
test=false windows=false
for a in "$@"; do
  case $a in
    test) test=true ;;
    windows) windows=true ;;
    *) echo "usage: deps.sh [test] [windows]" >&2; exit 2 ;;
  esac
done
pkgs=(wine wine64 wine64-tools libwine-dev fonts-wine cmake make g++ libjpeg62-turbo-dev)
if $test; then
  pkgs+=(xvfb xdotool imagemagick libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils x11-utils openbox tint2 jq)
fi
if $windows; then
  pkgs+=(g++-mingw-w64-x86-64-posix mingw-w64-tools zip)
  # GoogleTest as sources, built with MinGW for the Windows test programs.
  $test && pkgs+=(googletest)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
