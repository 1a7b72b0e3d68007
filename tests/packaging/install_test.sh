#!/bin/bash
# Installs the program the way a user would (staged with DESTDIR, then used from another place),
# checks the installed files, and starts the installed launcher in a throwaway copy of the base
# prefix on a display of its own. Never touches ~/.wine. The Winelib build's only: this Linux layout
# has no Windows form (a Windows user unpacks the zip, which tests/packaging/test_exe_windows.cpp
# checks).
# usage: install_test.sh <build dir> <source dir> <base prefix> [wine64-only|commands]
#   wine64-only: `wine` on PATH is the 64-bit loader and the prefix is made by it, as on a machine
#   without Debian's wine32; otherwise the machine's own set-up (wine32 beside wine64, where it is).
#   commands: the program's command line through the installed launcher as well (a run, the
#   originals put back, a wrong command line).
set -u
build=$1; src=$2; base=$3; setup=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../display.sh"
. "$here/../support/wine64.sh"
. "$here/../support/wine64_only.sh"
. "$here/../support/prefix_copy.sh"
. "$here/../support/installed_check.sh"
qz_check_begin "$build" "$base" install

# --- install: staged under DESTDIR for one prefix, then run from a different folder -------------
if ! DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/quarvine >"$work/install.log" 2>&1; then
  cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1
fi
mv "$work/stage/opt/quarvine" "$work/root"
root=$work/root
progdir=$root/libexec/quarvine-zelbrik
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
stray=$(cd "$root" && find . -type f | grep -v -E '^\./(bin/quarvine-zelbrik|libexec/quarvine-zelbrik/ProjetoZelbrik\.exe\.so|share/applications/quarvine-zelbrik\.desktop|share/icons/hicolor/[0-9]+x[0-9]+/apps/quarvine-zelbrik\.png|share/metainfo/br\.com\.quarvine\.zelbrik\.metainfo\.xml|share/man/man1/quarvine-zelbrik\.1\.gz|share/doc/quarvine-zelbrik/(copyright|changelog\.Debian\.gz))$')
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

# AppStream metainfo, as software centres read it, naming the installed desktop entry.
metainfo=$root/share/metainfo/br.com.quarvine.zelbrik.metainfo.xml
if [ ! -f "$metainfo" ]; then
  fail "metainfo missing: $metainfo"
else
  appstreamcli validate --no-net --pedantic "$metainfo" >"$work/metainfo.log" 2>&1 \
    || { cat "$work/metainfo.log"; fail "appstreamcli validate rejects the metainfo"; }
  grep -qF '<launchable type="desktop-id">quarvine-zelbrik.desktop</launchable>' "$metainfo" \
    || fail "metainfo does not name the desktop entry quarvine-zelbrik.desktop"
fi

# Icons: PNG signature and IHDR size from the header, and decodable at that size.
be32() { od -An -tu4 --endian=big -j "$2" -N 4 "$1" | tr -d ' '; }
# Every size drawn in assets/icons, each at its own size (tests/packaging/icon_sizes_test.sh asks
# for the sizes desktops want).
sizes=$(cd "$src/assets/icons" && ls -- *.png | sed 's/\.png$//' | sort -n)
[ -n "$sizes" ] || fail "no icons in $src/assets/icons"
installed=$(cd "$root/share/icons/hicolor" 2>/dev/null && ls -d -- *x* | sed 's/x.*//' | sort -n)
[ "$installed" = "$sizes" ] || fail "icon sizes installed: $(echo $installed); drawn: $(echo $sizes)"
for n in $sizes; do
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
exit "${FAKE_RC:-7}"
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

# The program's command line in the launcher's words, and the program's exit code returned as it
# is (0 done ... 5 stopped: the originals could not be saved). --quiet shows nothing, so it needs
# no display. words | DISPLAY | the program's exit code | what the program is given
cases=(
  "--optimize|:99|0|/optimize"
  "--optimize --defrag --prefetch --cache --boot|:99|3|/optimize /defrag /prefetch /cache /boot"
  "--boot --optimize --quiet|:99|4|/boot /optimize /quiet"
  "--restore|:99|1|/restore"
  "--restore-originals --quiet|-|5|/restore-originals /quiet"
  "--quiet --optimize --cache|-|2|/quiet /optimize /cache"
)
for c in "${cases[@]}"; do
  IFS='|' read -r words display code expected <<<"$c"
  rm -f "$work/fake.out"
  denv=(DISPLAY="$display"); [ "$display" = - ] && denv=(-u DISPLAY)
  # shellcheck disable=SC2086  # words is a list of arguments
  env "${denv[@]}" WINELOADER="$fake" FAKE_OUT="$work/fake.out" FAKE_RC="$code" "$launcher" $words >"$work/case.log" 2>&1
  rc=$?
  [ $rc -eq "$code" ] || { cat "$work/case.log"; fail "'$words': exit code $rc, not the program's $code"; }
  got=$(grep '^ARGS=' "$work/fake.out" 2>/dev/null)
  [ "$got" = "ARGS=$program $expected" ] || fail "'$words': the program got '${got#ARGS=}', not '$program $expected'"
done

# What the launcher answers itself, like any command-line program: never a window, never Wine.
# words | exit code | stdout (a line it must hold, USAGE the usage line; "=" for the whole of it) | stderr
usage_line='usage: quarvine-zelbrik [--optimize [--defrag] [--prefetch] [--cache] [--boot] | --restore | --restore-originals] [--quiet]'
cases=(
  "--help|0|USAGE|"
  "-h|0|USAGE|"
  "--optimize --help|0|USAGE|"
  "--version|0|=Quarvine Zelbrik! 1.1a|"
  "--bogus|2||USAGE"
  "extra|2||USAGE"
  "--optimize extra|2||USAGE"
  "--quiet --restore-originals /optimize|2||USAGE"
)
for c in "${cases[@]}"; do
  IFS='|' read -r words code out err <<<"$c"
  out=${out/#USAGE/$usage_line}; err=${err/#USAGE/$usage_line}
  rm -f "$work/fake.out"
  # shellcheck disable=SC2086  # words is a list of arguments
  env DISPLAY=:99 WINELOADER="$fake" FAKE_OUT="$work/fake.out" "$launcher" $words >"$work/ans.out" 2>"$work/ans.err"
  rc=$?
  [ $rc -eq "$code" ] || { cat "$work/ans.out" "$work/ans.err"; fail "'$words': exit code $rc, not $code"; }
  [ ! -e "$work/fake.out" ] || fail "'$words': Wine was started"
  if [ "${out:0:1}" = = ]; then
    [ "$(cat "$work/ans.out")" = "${out:1}" ] || fail "'$words' printed '$(cat "$work/ans.out")', not '${out:1}'"
  elif [ -n "$out" ]; then
    grep -qxF -- "$out" "$work/ans.out" || { cat "$work/ans.out"; fail "'$words': no line '$out' on stdout"; }
  else
    [ ! -s "$work/ans.out" ] || fail "'$words': printed on stdout: $(cat "$work/ans.out")"
  fi
  if [ -n "$err" ]; then
    grep -qxF -- "$err" "$work/ans.err" || { cat "$work/ans.err"; fail "'$words': no line '$err' on stderr"; }
  else
    [ ! -s "$work/ans.err" ] || fail "'$words': printed on stderr: $(cat "$work/ans.err")"
  fi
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
# A command that shows its result in a box needs one too; the install command is the one that works
# for this user (no sudo for root, which a fresh Debian lacks), and says where the window shows.
env -u DISPLAY WINELOADER="$fake" FAKE_OUT="$work/fake.out" "$launcher" --optimize >/dev/null 2>"$work/nodisplay.err"
rc=$?
[ $rc -eq 1 ] && [ ! -e "$work/fake.out" ] || fail "no display, --optimize without --quiet: exit code $rc, or Wine started"
want='  apt-get install xvfb && xvfb-run -a quarvine-zelbrik'
[ "$(id -u)" -eq 0 ] || want='  sudo apt-get install xvfb && xvfb-run -a quarvine-zelbrik'
grep -qxF -- "$want" "$work/nodisplay.err" || { cat "$work/nodisplay.err"; fail "no display: no line '$want'"; }
grep -q 'screen nobody sees' "$work/nodisplay.err" || fail "no display: the hint does not say xvfb-run's screen is seen by nobody"

# --- the installed launcher runs the program in the user's prefix -------------------------------
if [ "$setup" = wine64-only ]; then
  qz_wine64_only "$work/wine64-only"
  export PATH="$work/wine64-only:$PATH"
  [ "$(wine --version 2>/dev/null)" = "$(/usr/lib/wine/wine64 --version)" ] || fail "wine64-only: 'wine' is not the 64-bit loader"
  mkdir -p "$work/home" "$work/tmp"
  HOME="$work/home" TMPDIR="$work/tmp" bash "$here/../make_base_prefix.sh" "$work/prefix" >"$work/prefix.log" 2>&1 \
    || { cat "$work/prefix.log"; echo "FAIL: no prefix made by wine64 alone"; exit 1; }
else
  qz_copy_prefix "$base" "$work/prefix" || { echo "FAIL: cannot copy the base prefix"; exit 1; }
fi
qz_check_session
qz_check_start "installed launcher" env PATH="$root/bin:$PATH" quarvine-zelbrik
if [ -n "$win" ]; then
  # Desktops match the running window to its menu entry by this class.
  class=$(xprop -id "$win" WM_CLASS 2>/dev/null)
  [ "$class" = 'WM_CLASS(STRING) = "projetozelbrik.exe", "projetozelbrik.exe"' ] \
    || fail "window class '$class' does not match the desktop entry's StartupWMClass"
fi
[ ! -e "$HOME/.wine" ] || fail "launcher ignored WINEPREFIX and made ~/.wine"
qz_check_stop

# --- the program's command line through the launcher: a run saves the originals, and
# --restore-originals (the program itself, no regedit) puts them back, in the view it changed -----
if [ "$setup" = commands ]; then
  wine64=$(qz_wine64)
  qz() { env -u DISPLAY PATH="$root/bin:$PATH" quarvine-zelbrik "$@" >"$work/cmd.out" 2>"$work/cmd.err"; }
  qz --restore-originals --quiet; rc=$?
  [ $rc -ne 0 ] || fail "--restore-originals with no copy saved: exit code 0"
  [ $rc -ne 2 ] || fail "--restore-originals with no copy saved: exit code 2 (a wrong command line)"
  boot='HKLM\SOFTWARE\Microsoft\Dfrg\BootOptimizeFunction'
  ns='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\RemoteComputer\NameSpace\{2227A280-3AEA-1069-A2DE-08002B30309D}'
  query() { "$wine64" reg query "$@" 2>/dev/null | tr -d '\r'; }
  # The originals: a value of its own, one absent, and the NameSpace key with a value under it.
  "$wine64" reg add "$boot" /v Enable /t REG_SZ /d QzOriginal /f >/dev/null 2>&1
  "$wine64" reg delete "$boot" /v OptimizeComplete /f >/dev/null 2>&1
  "$wine64" reg add "$ns" /ve /t REG_SZ /d 'Printers of the original' /f >/dev/null 2>&1
  qz --optimize --defrag --boot --quiet; rc=$?
  [ $rc -eq 0 ] || { cat "$work/cmd.out" "$work/cmd.err"; fail "--optimize --defrag --boot --quiet: exit code $rc"; }
  query "$boot" /v Enable | grep -q 'REG_SZ *Y$' || fail "--optimize: Enable is not Y"
  query "$ns" /ve | grep -q 'Printers of the original' && fail "--optimize --boot: the NameSpace key is still there"
  qz --restore-originals --quiet; rc=$?
  [ $rc -eq 0 ] || { cat "$work/cmd.out" "$work/cmd.err"; fail "--restore-originals --quiet: exit code $rc"; }
  query "$boot" /v Enable | grep -q 'QzOriginal' || fail "--restore-originals: Enable not put back in the 64-bit view"
  query "$boot" /v OptimizeComplete | grep -q OptimizeComplete && fail "--restore-originals: OptimizeComplete not deleted"
  query "$ns" /ve | grep -q 'Printers of the original' || fail "--restore-originals: the NameSpace key not put back"
  query "${boot/SOFTWARE/SOFTWARE\\Wow6432Node}" /v Enable | grep -q QzOriginal && fail "--restore-originals: went into the 32-bit view"
  # A wrong command line changes nothing, and says so by its exit code.
  "$wine64" reg add "$boot" /v Enable /t REG_SZ /d QzUntouched /f >/dev/null 2>&1
  qz --defrag --quiet; rc=$?
  [ $rc -eq 2 ] || fail "--defrag without --optimize: exit code $rc, not 2"
  query "$boot" /v Enable | grep -q QzUntouched || fail "--defrag without --optimize changed Enable"
  qz_end_prefix "$WINEPREFIX"
fi

qz_check_end "all packaging checks passed"
