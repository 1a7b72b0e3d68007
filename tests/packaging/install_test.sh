#!/bin/bash
# Installs the program the way a user would (staged with DESTDIR, then used from another place),
# checks the installed files, and starts the installed launcher in a throwaway copy of the base
# prefix on a display of its own. Never touches ~/.wine. The Winelib build's only: this Linux layout
# has no Windows form (a Windows user unpacks the zip, which tests/packaging/test_exe_windows.cpp
# checks).
# usage: install_test.sh <build dir> <source dir> <base prefix> [wine64-only]
#   wine64-only: `wine` on PATH is the 64-bit loader and the prefix is made by it, as on a machine
#   without Debian's wine32; otherwise the machine's own set-up (wine32 beside wine64, where it is).
set -u
build=$1; src=$2; base=$3; setup=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../display.sh"
. "$here/../support/wine64.sh"
. "$here/../support/wine64_only.sh"
. "$here/../support/prefix_copy.sh"
[ -d "$base/drive_c" ] || { echo "FAIL: no base prefix at $base"; exit 1; }
mkdir -p "$build/testrun"
work=$(cd "$(mktemp -d "$build/testrun/install.XXXXXX")" && pwd -P)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

app_pid=''
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
  qz_display_stop
}
trap cleanup EXIT

# --- install: staged under DESTDIR for one prefix, then run from a different folder -------------
if ! DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/quarvine >"$work/install.log" 2>&1; then
  cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1
fi
mv "$work/stage/opt/quarvine" "$work/root"
root=$work/root
progdir=$root/lib/quarvine-zelbrik
program=$progdir/ProjetoZelbrik.exe.so
launcher=$root/bin/quarvine-zelbrik
desktop=$root/share/applications/quarvine-zelbrik.desktop

# --- installed files ----------------------------------------------------------------------------
[ -x "$launcher" ] || fail "launcher missing or not executable: $launcher"
[ -f "$desktop" ] || fail "desktop entry missing: $desktop"
# The module itself, not wineg++'s build-folder launcher script of the same stem.
if [ "$(head -c 4 "$program" 2>/dev/null | od -An -tx1 | tr -d ' \n')" != 7f454c46 ]; then
  fail "program is not an ELF module: $program"
fi
if grep -qF -e "$build" -e "$src" "$launcher" 2>/dev/null; then
  fail "launcher names the build or source folder, so it breaks once they are gone"
fi
stray=$(cd "$root" && find . -type f | grep -v -E '^\./(bin/quarvine-zelbrik|lib/quarvine-zelbrik/ProjetoZelbrik\.exe\.so|share/applications/quarvine-zelbrik\.desktop|share/icons/hicolor/[0-9]+x[0-9]+/apps/quarvine-zelbrik\.png)$')
[ -z "$stray" ] || fail "unexpected installed files: $stray"

# Desktop entry: well-formed, and the keys a menu needs with their exact values.
if [ -f "$desktop" ]; then
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" >"$work/validate.log" 2>&1 \
      || { cat "$work/validate.log"; fail "desktop-file-validate rejects the entry"; }
  fi
  [ "$(head -n 1 "$desktop")" = "[Desktop Entry]" ] || fail "desktop entry does not start with [Desktop Entry]"
  for line in 'Type=Application' 'Name=Quarvine Zelbrik!' 'Exec=quarvine-zelbrik' \
              'Icon=quarvine-zelbrik' 'Categories=Utility;' 'Terminal=false' \
              'StartupWMClass=projetozelbrik.exe'; do
    grep -qFx -- "$line" "$desktop" || fail "desktop entry lacks '$line'"
  done
fi

# Icons: PNG signature and IHDR size from the header, and decodable at that size.
be32() { od -An -tu4 --endian=big -j "$2" -N 4 "$1" | tr -d ' '; }
for n in 16 24 32 48; do
  icon=$root/share/icons/hicolor/${n}x${n}/apps/quarvine-zelbrik.png
  if [ ! -f "$icon" ]; then fail "icon missing: $icon"; continue; fi
  sig=$(head -c 16 "$icon" | od -An -tx1 | tr -d ' \n')
  [ "$sig" = 89504e470d0a1a0a0000000d49484452 ] || { fail "${n}x${n} icon is not a PNG"; continue; }
  [ "$(be32 "$icon" 16)x$(be32 "$icon" 20)" = "${n}x${n}" ] \
    || fail "${n}x${n} icon is $(be32 "$icon" 16)x$(be32 "$icon" 20)"
  if command -v identify >/dev/null; then
    got=$(identify -format '%m %wx%h' "${icon}[0]" 2>&1)
    [ "$got" = "PNG ${n}x${n}" ] || fail "${n}x${n} icon decodes as '$got'"
  fi
done

# --- launcher environment, through a stand-in Wine loader that records what it is given ---------
fake=$work/fakewine
cat >"$fake" <<'FAKE'
#!/bin/sh
printf '%s\n' "WINEDEBUG=$WINEDEBUG" "WINEDLLOVERRIDES=$WINEDLLOVERRIDES" "WINEDLLPATH=$WINEDLLPATH" \
  "ARGS=$*" >"$FAKE_OUT"
exit 7
FAKE
chmod +x "$fake"
mkdir -p "$work/pathbin"
ln -s "$launcher" "$work/pathbin/quarvine-zelbrik"
defaults=$'WINEDEBUG=-all\nWINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d'
# name | how it is called | environment | expected record
cases=(
  "defaults|$launcher|-u WINEDEBUG -u WINEDLLOVERRIDES -u WINEDLLPATH|$defaults"$'\n'"WINEDLLPATH=$progdir"$'\n'"ARGS=$program"
  "user settings kept|$launcher|WINEDEBUG=err+all WINEDLLOVERRIDES=foo=n WINEDLLPATH=/elsewhere|WINEDEBUG=err+all"$'\n'"WINEDLLOVERRIDES=foo=n"$'\n'"WINEDLLPATH=$progdir:/elsewhere"$'\n'"ARGS=$program"
  "symlink found on PATH|quarvine-zelbrik|-u WINEDEBUG -u WINEDLLOVERRIDES -u WINEDLLPATH PATH=$work/pathbin:$PATH|$defaults"$'\n'"WINEDLLPATH=$progdir"$'\n'"ARGS=$program"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name cmd envs expected <<<"${c%%$'\n'*}"
  expected="$expected"$'\n'"${c#*$'\n'}"
  rm -f "$work/fake.out"
  # shellcheck disable=SC2086  # envs is a list of env(1) words
  env $envs DISPLAY=:99 WINELOADER="$fake" FAKE_OUT="$work/fake.out" "$cmd" >"$work/case.log" 2>&1
  rc=$?
  [ $rc -eq 7 ] || { cat "$work/case.log"; fail "$name: exit code $rc, not the program's 7"; }
  got=$(cat "$work/fake.out" 2>/dev/null)
  [ "$got" = "$expected" ] || fail "$name: loader got"$'\n'"$got"$'\n'"expected"$'\n'"$expected"
done

# Without a display: a plain hint and a non-zero exit, and Wine is never started.
rm -f "$work/fake.out"
env -u DISPLAY WINELOADER="$fake" FAKE_OUT="$work/fake.out" "$launcher" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
rc=$?
[ $rc -ne 0 ] || fail "no display: exit code 0"
if ! grep -q 'DISPLAY is not set' "$work/nodisplay.err" || ! grep -q 'xvfb-run' "$work/nodisplay.err"; then
  cat "$work/nodisplay.err"; fail "no display: no hint on stderr"
fi
[ ! -e "$work/fake.out" ] || fail "no display: Wine was started anyway"

# --- the installed launcher runs the program in the user's prefix -------------------------------
mkdir -p "$work/home" "$work/tmp"
if [ "$setup" = wine64-only ]; then
  qz_wine64_only "$work/wine64-only"
  export PATH="$work/wine64-only:$PATH"
  [ "$(wine --version 2>/dev/null)" = "$(/usr/lib/wine/wine64 --version)" ] || fail "wine64-only: 'wine' is not the 64-bit loader"
  HOME="$work/home" TMPDIR="$work/tmp" bash "$here/../make_base_prefix.sh" "$work/prefix" >"$work/prefix.log" 2>&1 \
    || { cat "$work/prefix.log"; echo "FAIL: no prefix made by wine64 alone"; exit 1; }
else
  qz_copy_prefix "$base" "$work/prefix" || { echo "FAIL: cannot copy the base prefix"; exit 1; }
fi
export WINEPREFIX="$work/prefix" HOME="$work/home" TMPDIR="$work/tmp"
unset WINEDEBUG WINEDLLOVERRIDES WINEDLLPATH WINELOADER
qz_display_start_retrying "$work/openbox.log" || { echo "FAIL: no test display"; exit 1; }
wineserver -p
PATH="$root/bin:$PATH" quarvine-zelbrik >"$work/run.log" 2>&1 &
app_pid=$!
# The program either shows a window of its own process or ends cleanly; both prove it started.
outcome=timeout
for _ in $(seq 240); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    wait "$app_pid"; rc=$?; app_pid=
    outcome="exit $rc"; break
  fi
  win=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1)
  if [ -n "$win" ]; then
    outcome=window; break
  fi
  sleep 0.25
done
if [ "$outcome" = window ]; then
  # Desktops match the running window to its menu entry by this class.
  class=$(xprop -id "$win" WM_CLASS 2>/dev/null)
  [ "$class" = 'WM_CLASS(STRING) = "projetozelbrik.exe", "projetozelbrik.exe"' ] \
    || fail "window class '$class' does not match the desktop entry's StartupWMClass"
fi
case $outcome in
  window|"exit 0") echo "installed launcher: $outcome" ;;
  *) cat "$work/run.log"; fail "installed launcher: $outcome" ;;
esac
[ ! -e "$HOME/.wine" ] || fail "launcher ignored WINEPREFIX and made ~/.wine"
[ -n "$app_pid" ] && { kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=; }
qz_end_prefix "$WINEPREFIX"

# --- --restore-originals: the copy goes back into the view the program changed -----------------
# Without a display, as from any terminal; the copy's place asked of Wine as the program asks it.
wine64=$(qz_wine64)
restore() { env -u DISPLAY PATH="$root/bin:$PATH" quarvine-zelbrik --restore-originals >"$work/restore.out" 2>"$work/restore.err"; }
restore; rc=$?
[ $rc -ne 0 ] || fail "restore without a copy: exit code 0"
grep -q 'no copy of the original settings' "$work/restore.err" \
  || { cat "$work/restore.out" "$work/restore.err"; fail "restore without a copy: no plain message"; }
appdata=$("$wine64" cmd.exe /c echo %APPDATA% 2>/dev/null | tr -d '\r')
copydir=$("$wine64" winepath.exe -u "$appdata\\Quarvine Zelbrik" 2>/dev/null)
[ -n "$appdata" ] && [ -n "$copydir" ] || fail "no application-data folder in the prefix"
mkdir -p "$copydir"
boot='HKLM\SOFTWARE\Microsoft\Dfrg\BootOptimizeFunction'
ns='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\RemoteComputer\NameSpace\{2227A280-3AEA-1069-A2DE-08002B30309D}'
# The copy as the program writes it: regedit's UTF-16 script, the originals before a run.
{ printf '\xff\xfe'; printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Dfrg\BootOptimizeFunction]' '"Enable"="QzOriginal"' \
    '"OptimizeComplete"=-' '' \
    "[${ns/HKLM/HKEY_LOCAL_MACHINE}]" '@="Printers of the original"' '' | iconv -f UTF-8 -t UTF-16LE; } \
  >"$copydir/original-settings.reg"
# What a run leaves: the values set and the subtree gone, in the 64-bit view.
"$wine64" reg add "$boot" /v Enable /t REG_SZ /d Y /f >/dev/null 2>&1
"$wine64" reg add "$boot" /v OptimizeComplete /t REG_SZ /d Yes /f >/dev/null 2>&1
"$wine64" reg delete "$ns" /f >/dev/null 2>&1
restore; rc=$?
[ $rc -eq 0 ] || { cat "$work/restore.err"; fail "restore: exit code $rc"; }
grep -qF "$copydir/original-settings.reg" "$work/restore.out" \
  || { cat "$work/restore.out" "$work/restore.err"; fail "restore does not say which copy it put back"; }
query() { "$wine64" reg query "$@" 2>/dev/null | tr -d '\r'; }
query "$boot" /v Enable | grep -q 'QzOriginal' || fail "restore: Enable not put back in the 64-bit view"
query "$boot" /v OptimizeComplete | grep -q OptimizeComplete && fail "restore: OptimizeComplete not deleted in the 64-bit view"
query "$ns" /ve | grep -q 'Printers of the original' || fail "restore: the NameSpace key not put back in the 64-bit view"
# Nothing of it went to the 32-bit view (where `wine regedit` of wine32 would have put it).
query "${boot/SOFTWARE/SOFTWARE\\Wow6432Node}" /v Enable | grep -q QzOriginal && fail "restore: the copy went into the 32-bit view"
echo "restore: $(cat "$work/restore.out")"

if [ $failures -eq 0 ]; then
  cleanup; trap - EXIT; rm -rf "$work"; echo "all packaging checks passed"; exit 0
fi
echo "$failures failure(s); kept: $work"
exit 1
