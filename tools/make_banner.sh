#!/bin/sh
# Makes assets/banner.jpg, the main window's banner: 393 x 37, a vertical gradient from nearly white
# to pale green, the title at the left in blue Tahoma Bold with a larger slanted "!", and the grey
# minimize bar and close cross at the right end, where the window's two hotspots lie.
# Baseline JFIF, three components, no chroma subsampling (the grey glyphs stay sharp).
# usage: tools/make_banner.sh [OUT]   (default: assets/banner.jpg beside this script)
# Needs ImageMagick's convert and Wine's Tahoma Bold (package fonts-wine).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../assets/banner.jpg}
im=${CONVERT:-/usr/bin/convert}
font=${TAHOMA_BOLD:-/usr/share/wine/fonts/tahomabd.ttf}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

top='rgb(250,255,249)'
bottom='rgb(239,252,232)'
blue='rgb(62,118,192)'
grey='rgb(152,153,152)'

# The close cross, 11 x 13 at columns 372-382, rows 12-24: two diagonals two pixels thick,
# drawn row by row so every pixel is exactly where the hotspot expects it.
cross=
r=0
while [ $r -le 12 ]; do
  x=$(((r * 9 + 6) / 12))
  y=$((12 + r))
  cross="$cross rectangle $((372 + x)),$y $((373 + x)),$y rectangle $((381 - x)),$y $((382 - x)),$y"
  r=$((r + 1))
done

# The "!" alone: larger than the title and slanted forward.
"$im" -background none -font "$font" -pointsize 29 -fill "$blue" -stroke "$blue" -strokewidth 0.6 label:'!' \
  -trim +repage -background none -shear -14x0 -trim +repage "$tmp/bang.png"

"$im" -size 393x37 gradient:"$top-$bottom" \
  -font "$font" -pointsize 20 -fill "$blue" -stroke "$blue" -strokewidth 0.6 -annotate +7+24 'Quarvine Zelbrik' -stroke none \
  "$tmp/bang.png" -geometry +175+3 -composite \
  +antialias -fill "$grey" -stroke none -draw "rectangle 353,19 357,21 $cross" \
  -colorspace sRGB -type TrueColor -depth 8 "$tmp/banner.png"

"$im" "$tmp/banner.png" -strip -interlace none -sampling-factor 1x1,1x1,1x1 -quality 98 "jpeg:$tmp/banner.jpg"
mv "$tmp/banner.jpg" "$out"
