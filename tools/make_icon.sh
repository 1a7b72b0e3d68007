#!/bin/bash
# Makes the application icon: an application window tilted forward, with motion streaks at its
# left. Each size is drawn for itself (at four times its size, then averaged down), its strokes
# never thinner than a pixel of that size, so no size is a scaled copy of another.
# Writes assets/icons/<size>.png (16, 20, 24, 32, 40, 48, 64, 128, 256; 32 bits with alpha, for
# desktops) and assets/MAINICON.ico (the icon group MAINICON: every size a desktop asks for at 96
# to 192 dpi and beyond, smallest first, each a 32-bit bitmap with its alpha channel, so the
# resource compilers keep one order and no system scales another size or decodes a PNG entry).
# usage: tools/make_icon.sh [ASSETS_DIR]   (default: assets/ beside this script)
# Needs ImageMagick's convert.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
assets=${1:-$here/../assets}
im=${CONVERT:-/usr/bin/convert}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

frame='rgb(30,62,128)'
title='rgb(62,118,192)'
streak='rgb(62,118,192)'
grey='rgb(176,186,204)'

# draw SIZE OUT: the icon at SIZE x SIZE. The design is laid out on a 192-unit grid; u() gives a
# grid coordinate in pixels of the 4x canvas, w() a stroke width there, at least one target pixel.
draw() {
  local s=$1 out=$2 c=$(($1 * 4))
  u() { awk -v v="$1" -v c="$c" 'BEGIN { printf "%.2f", v * c / 192 }'; }
  w() { awk -v v="$1" -v c="$c" -v min="${2:-1}" 'BEGIN { x = v * c / 192; m = 4 * min; printf "%.2f", (x < m ? m : x) }'; }
  # The window, upright: frame, title bar with a close box, a few grey lines of content (two at
  # the smallest sizes, where three would run together).
  local lines="rectangle $(u 80),$(u 78) $(u 160),$(u 86) rectangle $(u 80),$(u 96) $(u 146),$(u 104) rectangle $(u 80),$(u 114) $(u 154),$(u 122)"
  [ "$s" -lt 24 ] && lines="rectangle $(u 80),$(u 80) $(u 160),$(u 90) rectangle $(u 80),$(u 108) $(u 146),$(u 118)"
  "$im" -size ${c}x${c} xc:none \
    -fill white -stroke "$frame" -strokewidth "$(w 8)" \
    -draw "roundrectangle $(u 64),$(u 34) $(u 178),$(u 150) $(u 10),$(u 10)" \
    -stroke none -fill "$title" -draw "rectangle $(u 68),$(u 38) $(u 174),$(u 64)" \
    -fill white -draw "rectangle $(u 152),$(u 44) $(u 166),$(u 58)" \
    -fill "$grey" -draw "$lines" \
    "$tmp/window.png"
  # Tilted forward: the top leans ahead (right) and the far edge shrinks a little.
  "$im" "$tmp/window.png" -virtual-pixel transparent \
    -distort Perspective "$(u 64),$(u 34) $(u 92),$(u 42)  $(u 178),$(u 34) $(u 186),$(u 48)  $(u 64),$(u 150) $(u 56),$(u 150)  $(u 178),$(u 150) $(u 172),$(u 146)" \
    "$tmp/tilted.png"
  # Streaks trailing at the left, fading out away from the window.
  "$im" -size ${c}x${c} xc:none -stroke "$streak" -strokewidth "$(w 12 2)" \
    -draw "stroke-linecap round line $(u 14),$(u 72) $(u 70),$(u 72) line $(u 4),$(u 100) $(u 64),$(u 100) line $(u 18),$(u 128) $(u 60),$(u 128)" \
    \( -size ${c}x${c} gradient:white-"rgba(255,255,255,0.2)" -rotate 90 \) -compose DstIn -composite \
    "$tmp/streaks.png"
  "$im" "$tmp/streaks.png" "$tmp/tilted.png" -compose Over -composite \
    -filter Box -resize "${s}x${s}" -strip -define png:color-type=6 "$out"
}

mkdir -p "$assets/icons"
for s in 16 20 24 32 40 48 64 128 256; do
  draw "$s" "$assets/icons/$s.png"
done

# The icon group: ICONDIR, one 16-byte entry per size, then each image as BITMAPINFOHEADER,
# bottom-up BGRA rows and an all-clear AND mask (the alpha channel carries the shape).
# le8/le16/le32 give little-endian bytes as printf %b escapes (a width of 256 is written 0).
le8() { printf '\\x%02x' $(($1 & 255)); }
le16() { le8 $1; le8 $(($1 >> 8)); }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
sizes=(16 20 24 32 40 48 64 256)
{
  printf '%b' "$(le16 0)$(le16 1)$(le16 ${#sizes[@]})"
  offset=$((6 + 16 * ${#sizes[@]}))
  for s in "${sizes[@]}"; do
    bytes=$((40 + s * s * 4 + (s + 31) / 32 * 4 * s))
    printf '%b' "$(le8 $s)$(le8 $s)$(le16 0)$(le16 1)$(le16 32)$(le32 $bytes)$(le32 $offset)"
    offset=$((offset + bytes))
  done
  for s in "${sizes[@]}"; do
    mask=$(((s + 31) / 32 * 4 * s))
    printf '%b' "$(le32 40)$(le32 $s)$(le32 $((2 * s)))$(le16 1)$(le16 32)$(le32 0)$(le32 $((s * s * 4 + mask)))$(le32 0)$(le32 0)$(le32 0)$(le32 0)"
    "$im" "$assets/icons/$s.png" -flip -depth 8 BGRA:-
    head -c "$mask" /dev/zero
  done
} > "$tmp/MAINICON.ico"
mv "$tmp/MAINICON.ico" "$assets/MAINICON.ico"
