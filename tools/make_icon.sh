#!/bin/sh
# Makes the application icon: an application window tilted forward, with motion streaks at its
# left. Drawn once at 192 x 192 and scaled down to 48, 32, 24 and 16 pixels, 32 bits with alpha.
# Writes assets/MAINICON.ico (the icon group MAINICON) and assets/icons/<size>.png for desktop
# packaging.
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

# The window, upright: frame, title bar with a close box, a few grey lines of content.
"$im" -size 192x192 xc:none \
  -fill white -stroke "$frame" -strokewidth 8 -draw "roundrectangle 64,34 178,150 10,10" \
  -stroke none -fill "$title" -draw "rectangle 68,38 174,64" \
  -fill white -draw "rectangle 152,44 166,58" \
  -fill 'rgb(176,186,204)' -draw "rectangle 80,78 160,86 rectangle 80,96 146,104 rectangle 80,114 154,122" \
  "$tmp/window.png"

# Tilted forward: the top leans ahead (right) and the far edge shrinks a little.
"$im" "$tmp/window.png" -virtual-pixel transparent \
  -distort Perspective '64,34 92,42  178,34 186,48  64,150 56,150  178,150 172,146' \
  "$tmp/tilted.png"

# Streaks trailing at the left, fading out away from the window.
"$im" -size 192x192 xc:none -stroke "$streak" -strokewidth 12 \
  -draw "stroke-linecap round line 14,72 70,72 line 4,100 64,100 line 18,128 60,128" \
  \( -size 192x192 gradient:white-"rgba(255,255,255,0.2)" -rotate 90 \) -compose DstIn -composite \
  "$tmp/streaks.png"

"$im" "$tmp/streaks.png" "$tmp/tilted.png" -compose Over -composite "$tmp/icon192.png"

mkdir -p "$assets/icons"
for s in 48 32 24 16; do
  "$im" "$tmp/icon192.png" -filter Lanczos -resize "${s}x${s}" -strip \
    -define png:color-type=6 "$assets/icons/$s.png"
done
# ICO entries below 256 pixels are written as 32-bit bitmaps with their alpha channel.
"$im" "$assets/icons/48.png" "$assets/icons/32.png" "$assets/icons/24.png" "$assets/icons/16.png" \
  "$assets/MAINICON.ico"
