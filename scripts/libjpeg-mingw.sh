#!/bin/bash
# A static libjpeg-turbo (API 62, as Debian's libjpeg62-turbo) cross-built with MinGW-w64 for the
# Windows builds, from Debian's own source package of the version this machine's archive carries.
# The source is fetched through apt's ordinary client with a private configuration (a deb-src line
# for the archive and suite libjpeg62-turbo-dev comes from), so apt checks what it fetches and the
# machine's own apt configuration stays as it is. Everything lands in <cache dir> (outside the
# tracked files); a second call reuses what is there.
#   bash scripts/libjpeg-mingw.sh <toolchain file> <cache dir>
# Prints the install prefix (with include/ and lib/libjpeg.a) on its last line.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$(realpath "$1")
cache=$(mkdir -p "$2" && cd "$2" && pwd)
triple=$(sed -n 's/^set(QZ_MINGW_TRIPLE \([^)]*\))/\1/p' "$toolchain")
[ -n "$triple" ] || { echo "no QZ_MINGW_TRIPLE in $toolchain" >&2; exit 1; }
# The build's own inputs: a changed toolchain (its own file or the part both share) or script
# builds again, into a folder of its own. A folder once complete is never changed or removed
# here, so a build that links against it meanwhile (another checkout sharing the cache, on other
# inputs) never finds it half made. <cache dir>/<triple> links to the latest, for builds by hand.
stamp="$(sha1sum "$toolchain" "$(dirname "$toolchain")/mingw-w64.cmake" "$0" | cut -d' ' -f1 | tr '\n' ' ')"
prefix=$cache/$triple-$(sha1sum <<<"$stamp" | cut -c1-12)
latest() {
  # Only a link is replaced (an older cache kept a folder there).
  if [ -L "$cache/$triple" ] || [ ! -e "$cache/$triple" ]; then
    ln -sfn "$(basename "$prefix")" "$cache/.$triple.$$" && mv -T "$cache/.$triple.$$" "$cache/$triple"
  fi
  echo "$prefix"
}
if [ -f "$prefix/lib/libjpeg.a" ]; then
  latest
  exit 0
fi

# 1. The source package, fetched once.
src=$cache/source
if ! ls "$src"/libjpeg-turbo_*.dsc >/dev/null 2>&1; then
  apt=$cache/apt
  rm -rf "$apt" "$src"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$src"
  # The archive and suite of the installed development package, as the machine's sources give them.
  read -r uri dist < <(apt-cache policy libjpeg62-turbo-dev |
    awk '$1 ~ /^[0-9]+$/ && $2 ~ /^(https?|file):/ {print $2, $3; exit}')
  [ -n "${uri:-}" ] || { echo "no archive serves libjpeg62-turbo-dev here (apt-cache policy)" >&2; exit 1; }
  suite=${dist%%/*} component=${dist#*/}
  signed=
  [ -f /usr/share/keyrings/debian-archive-keyring.gpg ] &&
    signed=" [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]"
  echo "deb-src$signed $uri $suite $component" > "$apt/sources.list"
  opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
  echo "fetching libjpeg-turbo's source from $uri $suite $component" >&2
  apt-get "${opts[@]}" -qq update >&2
  (cd "$src" && apt-get "${opts[@]}" -qq source --download-only libjpeg-turbo >&2)
fi

# 2. Unpacked with Debian's patches, and built static, C only, no TurboJPEG API.
dsc=$(ls "$src"/libjpeg-turbo_*.dsc | head -n1)
work=$cache/work-$triple-$$
staged=$prefix.part-$$
trap 'rm -rf "$work" "$staged"' EXIT
rm -rf "$work" "$staged"
mkdir -p "$work"
dpkg-source --no-check -x "$dsc" "$work/src" >/dev/null
# With SIMD (nasm), as Debian's own build in the Winelib program: the banner decodes markedly
# faster, and the library picks its code by the CPU at run time and imports nothing more.
cmake -S "$work/src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$staged" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_SIMD=ON -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF -DCMAKE_CROSSCOMPILING_EMULATOR= >&2
cmake --build "$work/build" -j"$(nproc)" --target jpeg-static >&2
# Only what the program needs: the headers and the static library.
mkdir -p "$staged/include" "$staged/lib"
cp "$work/src"/{jpeglib.h,jmorecfg.h,jerror.h} "$work/build/jconfig.h" "$staged/include/"
cp "$work/build/libjpeg.a" "$staged/lib/"
echo "$stamp" > "$staged/.stamp"
# Whole or not at all; if another build of the same inputs got there first, its copy stays.
mv -T "$staged" "$prefix" 2>/dev/null || [ -f "$prefix/lib/libjpeg.a" ]
latest
