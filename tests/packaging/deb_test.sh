#!/bin/bash
# The Debian package: made by CPack from the build, its fields and files, lintian without errors,
# then installed, the program started from it in a throwaway copy of the base prefix on a display
# of its own, and removed. Never touches ~/.wine.
# usage: deb_test.sh <build dir> <base prefix> [system]
#   By default dpkg installs it under a folder of the test's own (--root), leaving the machine as it
#   was; `system` installs it into the machine with apt and removes it again (CI, as root).
set -u
build=$1; base=$2; mode=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../display.sh"
. "$here/../support/prefix_copy.sh"
. "$here/../support/installed_check.sh"
qz_check_begin "$build" "$base" deb

arch=$(dpkg --print-architecture)
deb=$work/out/quarvine-zelbrik_1.1a-1_${arch}.deb
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1
fi
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL: no $(basename "$deb")"; exit 1; }

# --- fields and files --------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quarvine-zelbrik ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.1a-1 ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
for p in wine wine64 libwine fonts-wine libc6 libjpeg62-turbo; do
  [[ ", $depends," == *", $p "* || ", $depends," == *", $p,"* ]] || fail "Depends lacks $p: $depends"
done
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)
want=$(printf '%s\n' usr/bin/quarvine-zelbrik usr/libexec/quarvine-zelbrik/ProjetoZelbrik.exe.so \
  usr/share/applications/quarvine-zelbrik.desktop \
  usr/share/metainfo/br.com.quarvine.zelbrik.metainfo.xml usr/share/man/man1/quarvine-zelbrik.1.gz \
  usr/share/doc/quarvine-zelbrik/copyright usr/share/doc/quarvine-zelbrik/changelog.Debian.gz \
  $(cd "$here/../../assets/icons" && ls -- *.png | sed 's|\.png$||; s|.*|usr/share/icons/hicolor/&x&/apps/quarvine-zelbrik.png|') | sort)
[ "$files" = "$want" ] || fail "the package's files:"$'\n'"$(diff <(echo "$want") <(echo "$files"))"
if dpkg-deb -c "$deb" | awk '{ print $2 }' | grep -qv '^root/root$'; then fail "files not owned by root"; fi
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian finds errors"; }
else
  fail "lintian is not installed (bash scripts/deps.sh test)"
fi

# --- installed, started, removed ---------------------------------------------------------------
if [ "$mode" = system ]; then
  root=
  env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; echo "FAIL: apt-get install $deb"; exit 1; }
  [ "$(command -v quarvine-zelbrik)" = /usr/bin/quarvine-zelbrik ] || fail "quarvine-zelbrik is not /usr/bin/quarvine-zelbrik"
else
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
  : >"$root/var/lib/dpkg/status"
  dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 \
    || { cat "$work/dpkg.log"; echo "FAIL: dpkg -i $deb"; exit 1; }
fi
launcher=$root/usr/bin/quarvine-zelbrik
[ "$("$launcher" --version 2>&1)" = "Quarvine Zelbrik! 1.1a" ] || fail "the packaged launcher's --version: $("$launcher" --version 2>&1)"

qz_copy_prefix "$base" "$work/prefix" || { echo "FAIL: cannot copy the base prefix"; exit 1; }
qz_check_session
qz_check_start "packaged launcher" "$launcher"
qz_check_stop

if [ "$mode" = system ]; then
  env DEBIAN_FRONTEND=noninteractive apt-get remove -y quarvine-zelbrik >"$work/apt-remove.log" 2>&1 \
    || { cat "$work/apt-remove.log"; fail "apt-get remove quarvine-zelbrik"; }
  left=$(for f in $want; do [ -e "/$f" ] && echo "/$f"; done)
  dpkg-query -W -f='${Status}' quarvine-zelbrik 2>/dev/null | grep -q 'install ok installed' && fail "still installed after apt-get remove"
else
  dpkg --root="$root" --force-not-root --log=/dev/null -r quarvine-zelbrik >"$work/dpkg-r.log" 2>&1 \
    || { cat "$work/dpkg-r.log"; fail "dpkg -r quarvine-zelbrik"; }
  left=$(cd "$root" && find usr -type f 2>/dev/null)
fi
[ -z "$left" ] || fail "left after the removal: $left"

qz_check_end "all Debian package checks passed"
