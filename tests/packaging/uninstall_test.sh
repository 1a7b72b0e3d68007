#!/bin/bash
# The install into a prefix other programs share, and the uninstall that takes it back: every file
# the install put in place goes, with the program's own folders; the other programs' files and the
# shared folders stay. Also the install's last line on a prefix whose bin is not on PATH. No Wine.
# usage: uninstall_test.sh <build dir>
set -u
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/qz-uninstall.XXXXXX")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
prefix=$work/prefix
# Another program's files where ours go.
mkdir -p "$prefix/bin" "$prefix/share/applications" "$prefix/share/icons/hicolor/48x48/apps" "$prefix/lib"
for f in bin/other share/applications/other.desktop share/icons/hicolor/48x48/apps/other.png; do
  echo other >"$prefix/$f"
done
listing() { (cd "$prefix" && find . -type f -o -type l | sort); }
before=$(listing)
manifest=$build/install_manifest.txt
rm -f "$manifest"

# bin not on PATH: the install's last line says so, and what to do.
if ! env PATH=/usr/bin:/bin cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"; fail "cmake --install"
fi
last=$(tail -n 1 "$work/install.log")
case $last in
  *"$prefix/bin is not on your PATH"*"$prefix/bin/quarvine-zelbrik"*) ;;
  *) cat "$work/install.log"; fail "the install's last line does not say that $prefix/bin is not on PATH" ;;
esac
[ -x "$prefix/bin/quarvine-zelbrik" ] || fail "nothing installed"
grep -q "export PATH=\"$prefix/bin:\$PATH\"" "$work/install.log" || fail "the note does not say how to put $prefix/bin on PATH"
# A first install to ~/.local of a user whose ~/.profile (Debian's /etc/skel one) adds ~/.local/bin
# at login: the note says to log in again.
mkdir -p "$work/home"
printf '%s\n' 'if [ -d "$HOME/.local/bin" ] ; then' '    PATH="$HOME/.local/bin:$PATH"' 'fi' >"$work/home/.profile"
env HOME="$work/home" PATH=/usr/bin:/bin cmake --install "$build" --prefix "$work/home/.local" >"$work/local.log" 2>&1
tail -n 1 "$work/local.log" | grep -q "$work/home/.local/bin is not on your PATH.*log out and in again" \
  || { tail -n 1 "$work/local.log"; fail "a first install to ~/.local does not say to log in again"; }
cmake --build "$build" --target uninstall >/dev/null 2>&1 || fail "the uninstall from ~/.local failed"
[ -z "$(find "$work/home/.local" -type f)" ] || fail "the uninstall left files in ~/.local"
# On PATH: no such note.
env PATH="$prefix/bin:/usr/bin:/bin" cmake --install "$build" --prefix "$prefix" >"$work/install2.log" 2>&1
grep -q 'not on your PATH' "$work/install2.log" && fail "the note is given although $prefix/bin is on PATH"

if ! cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1; then
  cat "$work/uninstall.log"; fail "the uninstall failed"
fi
after=$(listing)
[ "$after" = "$before" ] || fail "the uninstall left the prefix changed:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
for d in libexec/quarvine-zelbrik share/doc/quarvine-zelbrik; do
  [ ! -e "$prefix/$d" ] || fail "the uninstall left the program's folder $d"
done
[ -e "$prefix/bin" ] && [ -e "$prefix/share/applications" ] || fail "the uninstall removed a shared folder"
[ ! -e "$manifest" ] || fail "the uninstall kept $manifest"

# Once more with nothing installed: a plain error, nothing removed.
if cmake --build "$build" --target uninstall >"$work/again.log" 2>&1; then
  fail "an uninstall with nothing installed succeeded"
fi
grep -q 'Nothing to uninstall' "$work/again.log" || { cat "$work/again.log"; fail "no plain message when nothing was installed"; }
[ "$(listing)" = "$before" ] || fail "the second uninstall changed the prefix"

if [ $failures -eq 0 ]; then rm -rf "$work"; echo "install and uninstall checks passed"; exit 0; fi
echo "$failures failure(s); kept: $work"
exit 1
