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

# qz_end_prefix <prefix> ends the prefix's wineserver and then every process still running with
# that prefix. A Wine process that outlives its server (rpcss.exe may) keeps the test script's
# output open, and ctest then waits for it until the test's timeout.
qz_end_prefix() {
  local prefix=$1 pid left waited sig
  WINEPREFIX=$prefix wineserver -k 2>/dev/null
  WINEPREFIX=$prefix timeout 20 wineserver -w 2>/dev/null
  for sig in TERM KILL; do
    left=()
    for pid in /proc/[0-9]*; do
      pid=${pid#/proc/}
      [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] && continue
      { tr '\0' '\n' < "/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" && left+=("$pid")
    done
    [ ${#left[@]} -eq 0 ] && return 0
    echo "ending what outlived the wineserver of $prefix ($sig): $(for pid in "${left[@]}"; do { tr '\0' ' ' < "/proc/$pid/cmdline"; } 2>/dev/null; echo -n '; '; done)" >&2
    kill -"$sig" "${left[@]}" 2>/dev/null
    for waited in $(seq 50); do
      local alive=false
      for pid in "${left[@]}"; do kill -0 "$pid" 2>/dev/null && alive=true; done
      $alive || return 0
      sleep 0.1
    done
  done
}
