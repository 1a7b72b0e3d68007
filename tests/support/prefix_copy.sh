# Sourced by the test scripts. qz_copy_prefix <base> <dest> makes <dest> a prefix of its own from
# <base>: everything copied but the system folders (system32, syswow64: over a gigabyte where
# wine32 fills syswow64), which are hard links to the base's files. Wine writes those only when it
# updates a prefix to a new Wine, which a copy of an up-to-date base never needs, and no test
# writes there; so six test programs at once take some hundred megabytes each, not gigabytes.
qz_copy_prefix() {
  local base=$1 dest=$2 d
  mkdir -p "$dest" || return 1
  (cd "$base" && tar --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/syswow64 -cf - .) \
    | tar -C "$dest" -xf - || return 1
  for d in system32 syswow64; do
    if [ -d "$base/drive_c/windows/$d" ]; then
      cp -al "$base/drive_c/windows/$d" "$dest/drive_c/windows/$d" || return 1
    fi
  done
}
