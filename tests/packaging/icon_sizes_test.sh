#!/bin/bash
# The icon in every size Linux desktops ask for (menus, panels, launchers, software centres), drawn
# in assets/icons as <size>.png; cmake/Install.cmake installs each of them into the hicolor theme
# (tests/packaging/install_test.sh checks that every drawn size is installed at its size).
# usage: icon_sizes_test.sh <source dir>
set -u
src=$1
failures=0
be32() { od -An -tu4 --endian=big -j "$2" -N 4 "$1" | tr -d ' '; }
for n in 16 20 24 32 40 48 64 128 256; do
  icon=$src/assets/icons/$n.png
  if [ ! -f "$icon" ]; then echo "FAIL: no ${n}x${n} icon ($icon)"; failures=$((failures + 1)); continue; fi
  got="$(be32 "$icon" 16)x$(be32 "$icon" 20)"
  [ "$got" = "${n}x${n}" ] || { echo "FAIL: $icon is $got"; failures=$((failures + 1)); }
done
[ $failures -eq 0 ] && echo "every icon size is there"
[ $failures -eq 0 ]
