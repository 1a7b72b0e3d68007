#!/bin/sh
# Writes the .ico file the resource script names as MAINICON, so that every build holds its images
# in the file's order (smallest first): windres keeps an icon file's order, Wine's wrc reverses it,
# so for wrc the entries are written in reverse.
# usage: tools/icon_resources.sh ICO OUT.ico [reversed]
set -eu
ico=$1
out=$2
u16() { od -An -tu2 -j"$1" -N2 "$ico" | tr -d ' '; }
u32() { od -An -tu4 -j"$1" -N4 "$ico" | tr -d ' '; }
# le32 N: four little-endian bytes as printf escapes.
le32() { printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
count=$(u16 4)
[ "$(u16 0)" = 0 ] && [ "$(u16 2)" = 1 ] && [ "$count" -gt 0 ] || { echo "$ico: not an icon file" >&2; exit 1; }
if [ "${3:-}" != reversed ]; then
  cp "$ico" "$out"
  exit 0
fi
tmp="$out.tmp"
head -c 6 "$ico" > "$tmp"
# Entries last to first, each pointing at its image, the images following in that order.
offset=$((6 + 16 * count))
i=$count
while [ "$i" -gt 0 ]; do
  i=$((i - 1))
  entry=$((6 + 16 * i))
  dd if="$ico" bs=1 skip="$entry" count=12 2>/dev/null >> "$tmp"
  printf "$(le32 "$offset")" >> "$tmp"
  offset=$((offset + $(u32 $((entry + 8)))))
done
i=$count
while [ "$i" -gt 0 ]; do
  i=$((i - 1))
  entry=$((6 + 16 * i))
  dd if="$ico" bs=4096 iflag=skip_bytes,count_bytes skip="$(u32 $((entry + 12)))" count="$(u32 $((entry + 8)))" \
    2>/dev/null >> "$tmp"
done
[ "$(wc -c < "$tmp")" -eq "$(wc -c < "$ico")" ] || { echo "$ico: cut short" >&2; rm -f "$tmp"; exit 1; }
mv "$tmp" "$out"
