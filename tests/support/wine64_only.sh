# Sourced by the test scripts. qz_wine64_only <dir> makes <dir> a folder of stand-ins that, put
# first on PATH, give the set-up of a machine with wine64 alone: `wine` (and `wine-stable`, which
# Wine's own tool launchers call) run the 64-bit loader, as Debian's wine does when wine32 is not
# installed. On such a machine as it is, they do what they did.
qz_wine64_only() {
  local dir=$1 name
  mkdir -p "$dir"
  for name in wine wine-stable; do
    cat >"$dir/$name" <<'SHIM'
#!/bin/sh
export WINELOADER=/usr/lib/wine/wine64
exec /usr/lib/wine/wine64 "$@"
SHIM
    chmod +x "$dir/$name"
  done
}
