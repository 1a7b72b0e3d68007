#!/bin/sh
# Packs a picture file into a picture stream: one length byte, the class name,
# the byte count as 32-bit little endian, then the file's bytes.
# usage: pack_picture.sh CLASS IN OUT
set -eu
cls=$1 in=$2 out=$3
n=$(wc -c < "$in")
oct() { printf "\\$(printf '%03o' "$1")"; }
{
  oct ${#cls}
  printf '%s' "$cls"
  oct $((n & 255)); oct $(((n >> 8) & 255)); oct $(((n >> 16) & 255)); oct $(((n >> 24) & 255))
  cat "$in"
} > "$out.tmp"
mv "$out.tmp" "$out"
