# Sourced by the test and benchmark scripts. qz_wine64 prints the Wine loader for the prefix's own
# (64-bit) programs. Where Debian's wine32 is installed beside wine64, `wine` is the 32-bit loader:
# its reg and regedit act on the 32-bit view (HKLM\Software\Wow6432Node), not on the view the
# program reads and changes. Where wine64 is alone, `wine` is the 64-bit loader and both agree.
# QZ_WINE64 names another loader.
qz_wine64() {
  local c
  for c in "${QZ_WINE64:-}" "$(command -v wine64 2>/dev/null)" /usr/lib/wine/wine64 \
           /usr/lib64/wine/wine64 /opt/wine-stable/bin/wine64; do
    if [ -n "$c" ] && [ -x "$c" ]; then echo "$c"; return; fi
  done
  echo wine
}
