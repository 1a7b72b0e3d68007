#!/bin/bash
# Makes a base Wine prefix that tests copy. Made once per build directory and kept while this
# script and Wine are unchanged. Its settings are written with the 64-bit regedit and reg, in the registry view
# the program reads.
# usage: make_base_prefix.sh <dir> [variant]
#   (none)        classic colours, no theme, Wine's Tahoma installed, 96 dpi: for the pixel tests
#   plain         as plain `wineboot` makes it, the way users have it: Wine's "Light" theme on
#   plain-120dpi  the same at 120 dpi
#   plain-144dpi  the same at 144 dpi
#   winxp         the classic one, with Wine told to be Windows XP (HKCU\Software\Wine Version)
# WINEARCH=win64 with `wine` makes a WoW64 prefix where wine32 is installed (Debian's usual set-up):
# one that runs the 32-bit and the 64-bit programs alike.
set -euo pipefail
. "$(dirname "$0")/support/wine64.sh"
. "$(dirname "$0")/support/prefix_stamp.sh"
wine64=$(qz_wine64)
base=$1
variant=${2:-}
stamp="$base.stamp"
sum=$(qz_prefix_stamp "$0" "$variant")
if [ -d "$base" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ]; then
  echo "base prefix up to date: $base"
  exit 0
fi
case $variant in
  ''|plain|winxp) dpi=96 ;;
  plain-120dpi) dpi=120 ;;
  plain-144dpi) dpi=144 ;;
  *) echo "unknown prefix variant: $variant"; exit 1 ;;
esac
rm -rf "$base" "$base.work" "$stamp"
work="$base.work"
mkdir -p "$work/home" "$work/tmp"
export WINEPREFIX="$base" HOME="$work/home" TMPDIR="$work/tmp" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
unset DISPLAY
wineboot >/dev/null 2>&1 || true
wineserver -w

if [ -z "$variant" ] || [ "$variant" = winxp ]; then
  # Wine's Tahoma: Debian's Wine does not look in fonts-wine's folder by itself.
  fonts="$base/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$fonts/"
  # The classic colour scheme, without the theme.
  tc='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\ThemeManager\Control Panel\Colors'
  "$wine64" regedit /E "$work/colors.reg" "$tc" >/dev/null 2>&1
  iconv -f UTF-16LE -t UTF-8 "$work/colors.reg" | tr -d '\r' | grep '^"' > "$work/classic.reg"
  {
    echo 'REGEDIT4'
    echo
    echo '[HKEY_CURRENT_USER\Control Panel\Colors]'
    cat "$work/classic.reg"
    echo
    echo '[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\ThemeManager]'
    echo '"ThemeActive"="0"'
    echo
    echo '[HKEY_CURRENT_USER\Control Panel\Desktop]'
    echo '"LogPixels"=dword:00000060'
    echo
    echo '[HKEY_CURRENT_USER\Software\Wine\WineBrowser]'
    echo '"Browsers"=""'
  } > "$work/base.reg"
  if [ "$variant" = winxp ]; then
    {
      echo
      echo '[HKEY_CURRENT_USER\Software\Wine]'
      echo '"Version"="winxp"'
    } >> "$work/base.reg"
  fi
  "$wine64" regedit /s "$work/base.reg" >/dev/null 2>&1
elif [ "$dpi" != 96 ]; then
  "$wine64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
fi
wineserver -w
wineserver -k 2>/dev/null || true
rm -rf "$work"
echo "$sum" > "$stamp"
echo "base prefix made: $base"
