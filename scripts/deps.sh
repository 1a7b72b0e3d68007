#!/bin/bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
# usage: deps.sh [test]
set -euo pipefail
pkgs=(wine wine64 wine64-tools libwine-dev fonts-wine cmake make g++ libjpeg62-turbo-dev)
if [ "${1:-}" = test ]; then
  pkgs+=(xvfb xdotool imagemagick libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils x11-utils openbox)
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
