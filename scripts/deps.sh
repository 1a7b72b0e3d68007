#!/bin/bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
# usage: deps.sh [test] [windows] [deb]
#   test      what the tests and benchmarks need besides the build (the Debian package's checks too)
#   deb       what makes the Debian package (scripts/build-deb.sh)
#   windows   the MinGW-w64 cross-builds of the Windows programs, 64- and 32-bit, and what builds
#             their libjpeg from Debian's source package (with test: their tests as well, and
#             32-bit Wine for the 32-bit one's, which needs the i386 architecture)
set -euo pipefail
test=false windows=false deb=false
for a in "$@"; do
  case $a in
    test) test=true ;;
    windows) windows=true ;;
    deb) deb=true ;;
    *) echo "usage: deps.sh [test] [windows] [deb]" >&2; exit 2 ;;
  esac
done
pkgs=(wine wine64 wine64-tools libwine-dev fonts-wine cmake make g++ libjpeg62-turbo-dev)
if $test; then
  pkgs+=(xvfb xdotool imagemagick libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils x11-utils openbox tint2 jq python3 appstream lintian dpkg-dev file)
fi
# CPack reads the files' types with file(1) before dpkg-shlibdeps.
$deb && pkgs+=(dpkg-dev file)
if $windows; then
  pkgs+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-win32 mingw-w64-tools zip dpkg-dev nasm)
  # GoogleTest as sources, built with MinGW for the Windows test programs; 32-bit Wine (WoW64).
  $test && pkgs+=(googletest wine32:i386)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
case " ${missing[*]} " in
  *:i386\ *)
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386 ;;
esac
$sudo apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
