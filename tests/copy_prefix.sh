# Sourced: qz_copy_prefix <base> <dest> copies a base prefix for one test. The system folders
# (system32, syswow64: over a gigabyte of DLLs in a WoW64 prefix, which Wine only reads) are
# hard-linked; everything else, the .reg files that wineserver rewrites in place above all, is
# copied. A dozen tests side by side then take megabytes of disk each, not gigabytes.
qz_copy_prefix() {
  local base=$1 dest=$2 d
  mkdir -p "$dest" || return 1
  tar -C "$base" --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/syswow64 -cf - . |
    tar -C "$dest" -xf - || return 1
  for d in system32 syswow64; do
    [ -d "$base/drive_c/windows/$d" ] || continue
    cp -al "$base/drive_c/windows/$d" "$dest/drive_c/windows/" || return 1
  done
}
