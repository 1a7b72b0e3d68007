#!/bin/bash
# Builds the benchmarks of the three builds (Winelib, win64, win32), runs them in a throwaway Wine
# prefix on a private Xvfb display, times the same settings applied the way a user would without the
# program (regedit /s, reg add), times start-up and peak memory against empty-window floors (Winelib
# and PE, each arch), and writes docs/benchmarks.md.
#   bash bench/run.sh [build dir [win64 build dir [win32 build dir]]]  (QZ_BENCH_RUNS=N whole-process runs, default 15)
# Never touches ~/.wine: HOME, TMPDIR and WINEPREFIX all point into the work folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
wbuild=${2:-$top/build-bench-win}
w32build=${3:-$top/build-bench-win32}
runs=${QZ_BENCH_RUNS:-15}
out=${QZ_BENCH_OUT:-$top/docs/benchmarks.md}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CXX=wineg++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_BENCH=ON \
    -DBUILD_TESTING=OFF >/dev/null
fi
cmake "$build" -DQZ_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
# The Windows builds with their MinGW libjpeg (cross-built once into .deps/, as scripts/build-windows.sh does).
windows_build() {  # <toolchain file> <build dir>
  local jpeg
  jpeg=$(bash "$top/scripts/libjpeg-mingw.sh" "$1" "$top/.deps/libjpeg" | tail -n1)
  if [ ! -f "$2/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_BENCH=ON \
      -DBUILD_TESTING=OFF -DQZ_LIBJPEG_DIR="$jpeg" >/dev/null
  fi
  cmake "$2" -DQZ_BENCH=ON -DQZ_LIBJPEG_DIR="$jpeg" >/dev/null
  cmake --build "$2" -j"$(nproc)" >/dev/null
}
windows_build "$top/cmake/mingw-w64-x86_64.cmake" "$wbuild"
windows_build "$top/cmake/mingw-w64-i686.cmake" "$w32build"
bash "$top/tests/make_base_prefix.sh" "$build/wine-base" >/dev/null

work=$(mktemp -d "$build/benchrun.XXXXXX")
cp -a "$build/wine-base" "$work/prefix"
mkdir -p "$work/home" "$work/tmp"
export WINEPREFIX="$work/prefix" HOME="$work/home" TMPDIR="$work/tmp" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Everything through the 64-bit loader: where wine32 is installed beside wine64, `wine` runs the
# 32-bit reg and regedit (another registry view than the program's) and starts a 64-bit program as
# a process of its own, whose window and memory a round would not see.
. "$top/tests/support/wine64.sh"
wine64=$(qz_wine64)
export WINELOADER=$wine64

coproc XV { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null; }
xpid=$XV_PID
read -r -t 20 dnum <&"${XV[0]}" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$dnum"
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xpid" 2>/dev/null || true
  wait "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A warm wineserver, as on a desktop where Wine is in use: every figure is a warm start.
wineserver -p
"$wine64" reg query 'HKCU\Software' >/dev/null 2>&1 || true

b="$build/bench"
prog="$build/ProjetoZelbrik.exe"
wb="$wbuild/bench"
wprog="$wbuild/package/ProjetoZelbrik.exe"  # the exe as it ships: stripped, from the zip's folder
median() { sort -n | awk '{v[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
# Microseconds taken by a command, its output dropped (reg delete of a missing key fails: expected).
usec() { local s e; s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s%N); echo $(((e - s) / 1000)); }

echo "== in-process benchmarks" >&2
common=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_out_format=json)
# First, while the prefix is as fresh as a user's: the copy of the original settings.
"$b/bench_original_copy.exe" "${common[@]}" --benchmark_out="$work/copy.json" >&2
"$b/bench_registry.exe" "${common[@]}" --benchmark_out="$work/registry.json" >&2
"$b/bench_banner.exe" "${common[@]}" --benchmark_out="$work/banner.json" >&2
# Median real time in microseconds of one benchmark.
bm() { jq -r --arg n "$2" '.benchmarks[] | select(.run_name == $n and .aggregate_name == "median")
        | .real_time * (if .time_unit == "ns" then 0.001 elif .time_unit == "ms" then 1000 else 1 end)' "$1"; }
tick_us=$(bm "$work/registry.json" BM_Tick/real_time)
first_tick_us=$(bm "$work/registry.json" BM_FirstTick/real_time)
restore_us=$(bm "$work/registry.json" BM_RestoreSet/real_time)
raw_us=$(bm "$work/registry.json" BM_RawWrite/real_time)
stisvc_us=$(bm "$work/registry.json" BM_Procedure/3/real_time)
copy_fresh_us=$(bm "$work/copy.json" BM_CopyFresh/real_time)
first_fresh_us=$(bm "$work/copy.json" BM_FirstTickFresh/iterations:20/real_time)
tick_fresh_us=$(bm "$work/copy.json" BM_TickFresh/iterations:20/real_time)
copy_large_us=$(bm "$work/copy.json" BM_CopyLarge/real_time)
first_large_us=$(bm "$work/copy.json" BM_FirstTickLarge/iterations:10/real_time)
raw_large_us=$(bm "$work/copy.json" BM_RawReadLarge/real_time)
dec24_us=$(bm "$work/banner.json" BM_DecodeBanner/24bit)
dec8_us=$(bm "$work/banner.json" BM_DecodeBanner/8bit)
load24_us=$(bm "$work/banner.json" BM_LoadBanner/24bit)
load8_us=$(bm "$work/banner.json" BM_LoadBanner/8bit)
procs=$(jq -r '.benchmarks[] | select((.run_name | startswith("BM_Procedure/")) and .aggregate_name == "median")
        | "| `\(.label)` | \(.real_time * (if .time_unit == "ns" then 0.001 else 1 end) | . * 10 | round / 10) |"' \
        "$work/registry.json")

echo "== whole-process registry timings ($runs runs each)" >&2
for set in tick restore; do
  "$b/bench_registry.exe" --reg-file $set > "$work/$set.reg"
  "$b/bench_registry.exe" --reg-commands $set > "$work/$set.cmds"
done
apply_reg() {  # one `wine reg` process a value or deletion
  while IFS=$'\t' read -r -a args; do "$wine64" reg "${args[@]}" >/dev/null 2>&1 || true; done < "$work/$1.cmds"
}
: > "$work/times"
for ((i = 0; i < runs; i++)); do
  for set in tick restore; do
    echo "$set regedit $(usec "$wine64" regedit /s "$(winepath -w "$work/$set.reg")")" >> "$work/times"
    echo "$set reg $(usec apply_reg $set)" >> "$work/times"
    echo "$set once $(usec "$b/bench_registry.exe" --once $set)" >> "$work/times"
  done
done
wt() { awk -v s="$1" -v w="$2" '$1 == s && $2 == w {print $3}' "$work/times" | median; }
tick_regedit=$(wt tick regedit); tick_reg=$(wt tick reg); tick_once=$(wt tick once)
restore_regedit=$(wt restore regedit); restore_reg=$(wt restore reg); restore_once=$(wt restore once)
ncmd_tick=$(wc -l < "$work/tick.cmds"); ncmd_restore=$(wc -l < "$work/restore.cmds")

# The imports really applied the settings (so the comparison is with work actually done).
"$b/bench_registry.exe" --once restore
"$wine64" regedit /s "$(winepath -w "$work/tick.reg")"
"$wine64" reg query 'HKLM\SYSTEM\CurrentControlSet\Control\FileSystem' /v NtfsMftZoneReservation \
  | grep -qi '0x3' || { echo "regedit did not apply the tick's settings" >&2; exit 1; }

echo "== the copy's folder lookup and regedit's export of 1,000 keys ($runs runs each)" >&2
: > "$work/lookup"
for ((i = 0; i < runs; i++)); do "$b/bench_original_copy.exe" --first-lookup >> "$work/lookup"; done
lookup_us=$(median < "$work/lookup")
"$b/bench_original_copy.exe" --plant-large
ns='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\RemoteComputer\NameSpace'
export_large() {
  "$wine64" regedit /E "$(winepath -w "$work/export1.reg")" "$ns\{2227A280-3AEA-1069-A2DE-08002B30309D}"
  "$wine64" regedit /E "$(winepath -w "$work/export2.reg")" "$ns\{D6277990-4C6A-11CF-8D87-00AA0060F5BF}"
}
: > "$work/exports"
for ((i = 0; i < runs; i++)); do usec export_large >> "$work/exports"; done
export_large_us=$(median < "$work/exports")
export_keys=$(cat "$work/export1.reg" "$work/export2.reg" | iconv -f UTF-16LE -t UTF-8 | grep -c '^\[' || true)
# regedit must read the view the program wrote (the native one), or it exports nothing.
[ "$export_keys" -ge 1000 ] || { echo "regedit /E found $export_keys of the 1,000 keys planted" >&2; exit 1; }
first_fresh_total_us=$(awk -v a="$first_fresh_us" -v b="$lookup_us" 'BEGIN { print a + b }')

echo "== namespace subtree deletion ($runs runs each)" >&2
# The same tree each time: the first namespace key, 100 children, 99 grandchildren each.
subtree_key=$("$b/bench_subtree.exe" --key | tr -d '\r')
: > "$work/subtree"
for ((i = 0; i < runs; i++)); do
  keys=$("$b/bench_subtree.exe" --plant 100 99 | tr -d '\r')
  echo "reg $(usec "$wine64" reg delete "$subtree_key" /f)" >> "$work/subtree"
  echo "absent $(usec "$wine64" reg delete "$subtree_key" /f)" >> "$work/subtree"
  "$b/bench_subtree.exe" --plant 100 99 >/dev/null
  read -r prog_del_us state < <("$b/bench_subtree.exe" --delete | tr -d '\r')
  [ "$state" = gone ] || { echo "the program left part of the subtree" >&2; exit 1; }
  echo "program $prog_del_us" >> "$work/subtree"
done
st() { awk -v w="$1" '$1 == w {print $2}' "$work/subtree" | median; }
reg_del_us=$(st reg); reg_absent_us=$(st absent); prog_del_us=$(st program)
reg_per_key=$(awk -v t="$reg_del_us" -v a="$reg_absent_us" -v n="$keys" 'BEGIN { printf "%.1f", (t - a) / n }')
prog_per_key=$(awk -v t="$prog_del_us" -v n="$keys" 'BEGIN { printf "%.1f", t / n }')

# The 32-bit build runs through `wine` where that is the 32-bit loader (wine32 beside wine64, the
# prefix a WoW64 one); with wine64 alone there is no 32-bit Wine to run it, and its columns say so.
w32b="$w32build/bench"
w32prog="$w32build/package/ProjetoZelbrik.exe"
# `wine` as a user types it: WINELOADER (the 64-bit loader, above) is not for the 32-bit one.
printf '#!/bin/sh\nunset WINELOADER\nexec wine "$@"\n' > "$work/wine32"
chmod +x "$work/wine32"
arch=$("$work/wine32" cmd /c 'echo %PROCESSOR_ARCHITECTURE%' 2>/dev/null | tr -d '\r' || true)
if [ "$arch" = x86 ]; then
  wine32=$work/wine32 w32note="\`wine\` reports $arch"
else
  wine32= w32note="not measured: \`wine\` here is the 64-bit loader, with no 32-bit Wine beside it"
fi

echo "== start-up and memory ($runs runs each)" >&2
: > "$work/startup"
# One timed start: <label> <window name> <command...>; the warm-up round (-1) is not counted.
start() {
  local label=$1 name=$2 line
  shift 2
  line=$("$b/mapwait" -n "$name" -- "$@" || true)
  [ "$i" -ge 0 ] && echo "$label $line" >> "$work/startup"
  return 0
}
for ((i = -1; i < runs; i++)); do
  start floor "Zelbrik floor" "$b/floor.exe"
  start comctl32 "Zelbrik floor" "$b/floor.exe" comctl32
  start controls "Zelbrik floor" "$b/floor.exe" controls
  start program "Quarvine Zelbrik!" "$prog"
  # The Windows builds, started through wine as the Winelib build's launcher starts its module.
  start pefloor "Zelbrik floor" "$wine64" "$wb/floor.exe"
  start pecontrols "Zelbrik floor" "$wine64" "$wb/floor.exe" controls
  start peprogram "Quarvine Zelbrik!" "$wine64" "$wprog"
  if [ -n "$wine32" ]; then
    start pe32floor "Zelbrik floor" "$wine32" "$w32b/floor.exe"
    start pe32controls "Zelbrik floor" "$wine32" "$w32b/floor.exe" controls
    start pe32program "Quarvine Zelbrik!" "$wine32" "$w32prog"
  fi
done
field() { awk -v w="$1" -v k="$2" '$1 == w { for (i = 2; i <= NF; i++) { split($i, kv, "=");
          if (kv[1] == k && kv[2] != "none") print kv[2] } }' "$work/startup" | median; }
best() { awk -v w="$1" '$1 == w { for (i = 2; i <= NF; i++) { split($i, kv, "=");
         if (kv[1] == "shown_ms" && kv[2] != "none") print kv[2] } }' "$work/startup" | sort -n | head -1; }
closes() { awk -v w="$1" '$1 == w { for (i = 2; i <= NF; i++) if ($i ~ /^closed=/) print substr($i, 8) }' \
           "$work/startup" | sort | uniq -c | awk '{printf "%s%s x%s", sep, $2, $1; sep=", "}'; }
floor_ms=$(field floor shown_ms); prog_ms=$(field program shown_ms); ctl_ms=$(field controls shown_ms)
floor_hwm=$(field floor vmhwm_kb); prog_hwm=$(field program vmhwm_kb); ctl_hwm=$(field controls vmhwm_kb)
floor_best=$(best floor); cc_best=$(best comctl32); ctl_best=$(best controls); prog_best=$(best program)
cc_ms=$(field comctl32 shown_ms); cc_hwm=$(field comctl32 vmhwm_kb); cc_anon=$(field comctl32 rssanon_kb)
floor_anon=$(field floor rssanon_kb); prog_anon=$(field program rssanon_kb); ctl_anon=$(field controls rssanon_kb)
for w in pe pe32; do
  for k in floor controls program; do
    eval "${w}${k}_ms=\$(field $w$k shown_ms) ${w}${k}_hwm=\$(field $w$k vmhwm_kb)"
    eval "${w}${k}_anon=\$(field $w$k rssanon_kb) ${w}${k}_best=\$(best $w$k)"
  done
done
prog_closed=$(closes program); peprog_closed=$(closes peprogram); pe32prog_closed=$(closes pe32program)
# Every program's window was seen in the rounds (a start-up figure is of a window shown).
for w in floor comctl32 controls program pefloor pecontrols peprogram ${wine32:+pe32floor pe32controls pe32program}; do
  [ "$(field "$w" shown_ms)" != nan ] || { echo "no window of $w seen in $runs rounds" >&2; exit 1; }
done

echo "== the banner through each build's decoder" >&2
kv() { tr ' ' '\n' | awk -F= -v k="$1" '$1 == k {print $2}'; }
: > "$work/decode.lib"; : > "$work/decode.w64"; : > "$work/decode.w32"
for ((i = 0; i < 11; i++)); do
  "$b/decode_banner.exe" >> "$work/decode.lib"
  "$wine64" "$wb/decode_banner.exe" | tr -d '\r' >> "$work/decode.w64"
  [ -z "$wine32" ] || "$wine32" "$w32b/decode_banner.exe" | tr -d '\r' >> "$work/decode.w32"
done
dk() { kv "$2" < "$work/decode.$1" | median; }
for w in lib w64 w32; do
  eval "${w}_24=\$(dk $w decode24_us) ${w}_8=\$(dk $w decode8_us) ${w}_load24=\$(dk $w load24_us)"
  eval "${w}_load8=\$(dk $w load8_us) ${w}_first=\$(dk $w first_us)"
done

# Sizes: the shipped exe (stripped), the zip, and the Winelib module stripped the same way.
exe_bytes=$(stat -c %s "$wprog")
zip_bytes=$(stat -c %s "$(ls "$wbuild"/QuarvineZelbrik-*-win64.zip)")
exe32_bytes=$(stat -c %s "$w32prog")
zip32_bytes=$(stat -c %s "$(ls "$w32build"/QuarvineZelbrik-*-win32.zip)")
strip -o "$work/module.so" "$build/ProjetoZelbrik.exe.so"
so_bytes=$(stat -c %s "$work/module.so")
pe_imports=$(x86_64-w64-mingw32-objdump -p "$wprog" | awk '/DLL Name:/ {print $3}' | tr '\n' ' ' | sed 's/ $//')

load=$(cut -d' ' -f1-3 /proc/loadavg)

# Formatting: numbers, ratios, pass marks.
f1() { awk -v x="$1" 'BEGIN { if (x == "nan" || x == "") print "n/a"; else printf "%.1f", x }'; }
f0() { awk -v x="$1" 'BEGIN { if (x == "nan" || x == "") print "n/a"; else printf "%.0f", x }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan" || b == "nan" || a == "" || b == "" || b == 0) print "n/a";
          else if (a / b >= 100) printf "%.0f", a / b; else printf "%.2f", a / b }'; }
pct() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan" || a == "" || b == "nan" || b == "") print "n/a"; else printf "%.3f %%", 100 * a / b }'; }
mark() { awk -v v="$1" -v lim="$2" 'BEGIN { if (v == "nan" || v == "n/a" || v == "") print "not measured"; else if (v <= lim) print "met";
         else print "missed" }'; }
startup_ratio=$(ratio "$prog_ms" "$floor_ms"); mem_ratio=$(ratio "$prog_hwm" "$floor_hwm")

wine_version=$(wine --version 2>/dev/null || echo unknown)
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
mem=$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo)
os=$(. /etc/os-release && echo "$PRETTY_NAME")
mkdir -p "$(dirname "$out")"
cat > "$out" <<MD
# Benchmarks

Measured by \`bash bench/run.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'): $cpu, $(nproc) threads,
$mem RAM, $os, kernel $(uname -r), $wine_version, Xvfb 1280x1024x24; load average at the end $load. A throwaway Wine prefix
with a warm wineserver (\`wineserver -p\`), as on a desktop where Wine is already in use. Times
are medians: in-process figures over 5 Google Benchmark repetitions (real time, since most of the
work happens in the wineserver), whole-process figures over $runs runs.

## Registry work

A tick with all four boxes ticked calls the seven tweak procedures; the restore set is three
procedures. "In-process" is the program's own registry work; the other columns apply the same
settings the way a user would without the program, each a whole process (or one process a value):
\`wine regedit /s\` importing a .reg file of them, and one \`wine reg add\` a value
(\`wine reg delete\` for a deletion: $ncmd_tick commands for a tick, $ncmd_restore for the
restore set). The .reg file and the commands are written from the program's own settings table.
"Own process" starts a Winelib program that does one tick (or one restore) and exits.

| | in-process | own process | regedit /s | reg, one a value |
|---|---|---|---|---|
| tick, µs | $(f1 "$tick_us") | $(f0 "$tick_once") | $(f0 "$tick_regedit") | $(f0 "$tick_reg") |
| tick, ratio to in-process | 1 | $(ratio "$tick_once" "$tick_us") | $(ratio "$tick_regedit" "$tick_us") | $(ratio "$tick_reg" "$tick_us") |
| restore set, µs | $(f1 "$restore_us") | $(f0 "$restore_once") | $(f0 "$restore_regedit") | $(f0 "$restore_reg") |
| restore set, ratio to in-process | 1 | $(ratio "$restore_once" "$restore_us") | $(ratio "$restore_regedit" "$restore_us") | $(ratio "$restore_reg" "$restore_us") |

- A tick's registry work takes $(pct "$tick_us" 500000) of the 500 ms tick (goal: under 1 %: $(mark "$(awk -v t="$tick_us" 'BEGIN{print t/5000}')" 1)).
- The first tick on a machine that still has both NameSpace subkeys (each with a small subtree)
  takes $(f1 "$first_tick_us") µs, $(pct "$first_tick_us" 500000) of the tick.

- One procedure's own cost is the wineserver's: \`DisableStillImageService\` takes $(f1 "$stisvc_us") µs,
  the same three advapi32 calls made directly (RegCreateKeyExA, RegSetValueExA, RegCloseKey)
  $(f1 "$raw_us") µs.

Each procedure on its own (in-process, µs):

| procedure | µs |
|---|---|
$procs

## The copy of the original settings

Before a run's first procedure, the first tick saves everything a run can change (the copy,
\`%APPDATA%\\Quarvine Zelbrik\\original-settings.reg\`) unless an earlier run left it: it reads the
eight values and the two NameSpace subtrees, writes the registry script to a temporary file, flushes
it to disk and renames it into place. In-process, as the run makes it; the fresh prefix's state is
put back between timed first ticks by importing the copy with \`regedit /s\` (not timed).

| | µs | share of the 500 ms tick |
|---|---|---|
| the copy, settings as on a fresh prefix | $(f1 "$copy_fresh_us") | $(pct "$copy_fresh_us" 500000) |
| the 7 procedures alone (the first tick without a copy), fresh prefix | $(f1 "$tick_fresh_us") | $(pct "$tick_fresh_us" 500000) |
| first tick with the copy (copy, then 7 procedures), fresh prefix | $(f1 "$first_fresh_us") | $(pct "$first_fresh_us" 500000) |
| the folder lookup, first time in a process (loads shell32; comctl32 and uxtheme, loaded for the window, have brought most of what it imports) | $(f1 "$lookup_us") | $(pct "$lookup_us" 500000) |
| first tick of the process's first run: both of the above | $(f1 "$first_fresh_total_us") | $(pct "$first_fresh_total_us" 500000) |
| the copy, NameSpace subtrees of 1,000 keys (two values each) | $(f1 "$copy_large_us") | $(pct "$copy_large_us" 500000) |
| first tick with the copy, NameSpace subtrees of 1,000 keys | $(f1 "$first_large_us") | $(pct "$first_large_us" 500000) |
| floor: the same 1,000 keys read straight from advapi32 (ANSI, nothing written) | $(f1 "$raw_large_us") | |
| \`wine regedit /E\` of the same two subtrees ($export_keys keys), two whole processes | $(f0 "$export_large_us") | |

- The first tick's registry work on a fresh prefix, the copy included, takes $(pct "$first_fresh_us" 500000) of the
  tick, $(pct "$first_fresh_total_us" 500000) in the process's first run, when the folder lookup loads shell32
  (goal: under 5 %: $(mark "$(awk -v t="$first_fresh_total_us" 'BEGIN{print t/25000}')" 1)).
- The copy of 1,000 keys to the floor that reads them without writing anything:
  $(ratio "$copy_large_us" "$raw_large_us"); to regedit's own export of them: $(ratio "$copy_large_us" "$export_large_us").
  Reading is the wineserver's work, one round trip a call (open, measure, enumerate, close).
- Later runs find the copy and only look it up (one attribute query); the figures above are the
  first run on a machine only.

## Deleting a namespace subtree

"Optimize boot files." deletes the two NameSpace subkeys with everything below them. Here the first
holds $keys keys (100 children with 99 children each), planted afresh for every run. The program's
deletion (in-process, the catalogue's own procedure) is set against \`wine reg delete /f\` of the
same key, whose cost per key is its time less that of the same command on an absent key (the
process's own start-up, $(f0 "$reg_absent_us") µs).

| | whole subtree, µs | per key, µs |
|---|---|---|
| program (\`RemoveRemoteNamespaces\`) | $(f0 "$prog_del_us") | $prog_per_key |
| \`wine reg delete /f\` | $(f0 "$reg_del_us") | $reg_per_key |
| ratio program to reg | $(ratio "$prog_del_us" "$(awk -v t="$reg_del_us" -v a="$reg_absent_us" 'BEGIN{print t - a}')") | $(ratio "$prog_per_key" "$reg_per_key") |

- Goal: no slower per key than \`reg delete\`: $(mark "$(ratio "$prog_per_key" "$reg_per_key")" 1).
- Every key is opened as itself (never through a link), its subkeys enumerated from the highest
  index down, and deleted through the handle it was opened with: five wineserver round trips a
  key (open, size query, its parent's enumeration, delete, close), where \`reg\`'s RegDeleteTreeW
  opens each key a second time to delete it.

## Start-up and memory

Start-up is the time from starting the program's launcher to its window being mapped on the X
screen (seen by an X client watching the root window, bench/mapwait.c). The program's window is
mapped only once it is focused and painted (it is shown as a layered window, which reaches the
screen only then), so its figure holds its first paint. \`floor.exe controls\` below shows its
window the same way, so the two figures end at the same point: a window that appears with its
content. The empty floors' windows are mapped before their first paint. The floor is a Winelib
program that shows an empty borderless window of the same size and links user32 and gdi32 only
(bench/floor.cpp). Two more references separate what any window like the main window costs from
what the program's own code costs: \`floor.exe comctl32\` also loads the common controls library
(the progress bar's home) before showing the empty window, and \`floor.exe controls\` shows the main
window's content made with plain Win32 calls: the same seven child controls (the progress bar from
comctl32, unthemed through uxtheme) and the same four Tahoma texts, without the class-library
layer, the layout or the banner. Peak memory is VmHWM of the process tree, read one second after
the window appears; private memory is its RssAnon. Each program is then closed as a window manager
would (WM_DELETE_WINDOW). The four run in turn, $runs times each after one uncounted warm-up round.

| | floor | floor + comctl32 | floor with the controls | program | program to floor | goal |
|---|---|---|---|---|---|---|
| start-up to window shown, ms | $(f1 "$floor_ms") | $(f1 "$cc_ms") | $(f1 "$ctl_ms") | $(f1 "$prog_ms") | $startup_ratio | within 15 %: $(mark "$startup_ratio" 1.15) |
| start-up, best of $runs, ms | $(f1 "$floor_best") | $(f1 "$cc_best") | $(f1 "$ctl_best") | $(f1 "$prog_best") | $(ratio "$prog_best" "$floor_best") | |
| peak memory (VmHWM), KiB | $(f0 "$floor_hwm") | $(f0 "$cc_hwm") | $(f0 "$ctl_hwm") | $(f0 "$prog_hwm") | $mem_ratio | within 15 %: $(mark "$mem_ratio" 1.15) |
| private memory (RssAnon), KiB | $(f0 "$floor_anon") | $(f0 "$cc_anon") | $(f0 "$ctl_anon") | $(f0 "$prog_anon") | $(ratio "$prog_anon" "$floor_anon") | |

Ratios to the floor, step by step:

| | floor + comctl32 to floor | floor with the controls to floor | program to floor with the controls |
|---|---|---|---|
| start-up (medians) | $(ratio "$cc_ms" "$floor_ms") | $(ratio "$ctl_ms" "$floor_ms") | $(ratio "$prog_ms" "$ctl_ms") |
| start-up (best runs) | $(ratio "$cc_best" "$floor_best") | $(ratio "$ctl_best" "$floor_best") | $(ratio "$prog_best" "$ctl_best") |
| peak memory | $(ratio "$cc_hwm" "$floor_hwm") | $(ratio "$ctl_hwm" "$floor_hwm") | $(ratio "$prog_hwm" "$ctl_hwm") |

- The program to the floor with the controls (what the program's own code adds to a window with this
  content): $(ratio "$prog_ms" "$ctl_ms") in start-up (goal: at most 1.10: $(mark "$(ratio "$prog_ms" "$ctl_ms")" 1.10)),
  $(ratio "$prog_hwm" "$ctl_hwm") in peak memory.

Program closes: ${prog_closed:-none}.

### Why start-up and memory are not within 15 % of the empty window

- The common controls library alone, which the progress bar \`ProgressBar1\` needs as a real
  \`msctls_progress32\` window, takes the first column's share: loading it registers all of its
  window classes, whatever the program uses. Loading it on first use (a delay import) was tried and
  gains nothing, since the form needs it before it can be shown.
- The window's content in plain Win32 (seven child controls, Tahoma in three fonts, the theme
  switched off per control) is the second column: no program that shows this window can start
  faster or smaller than that, and that floor is itself beyond 15 % of the empty window.
- What remains is the program's own: the class-library layer, reading the layout, the banner
  (loading it is measured below), the application's window and libjpeg. Linking libstdc++ into
  the program instead of loading the shared library saved about 1 MB of peak memory (24.4 MB to
  23.3 MB, measured with the same method) and some milliseconds of relocation at every start;
  loading shell32 only when the About dialog's link is first clicked saved another 1 MB (shell32
  brings shlwapi, shcore and more with it).
- Start-up times move with the machine's load (on a shared machine, other Wine processes run
  beside the rounds): the programs run in turn so that they share it, and the best runs are given
  beside the medians.

### Where the Winelib program's start-up goes

Measured apart from the rounds above (on 2026-12-19, same machine, load average 15 to 40 from
other work), with a build of the program and of \`floor.exe controls\` that notes the time
(QueryPerformanceCounter, the kernel's raw monotonic clock under Wine) at each step of its start,
and the X server's map of the window seen by bench/mapwait.c on the same clock. Medians of 20
starts, the two in turn, ms:

| step | program | floor with the controls |
|---|---|---|
| launch to WinMain: Wine's loader and the DLLs imported (the program imports comctl32 and uxtheme) | 122.4 | 93.2 |
| the common controls loaded and initialised | 0.2 (an import, loaded above) | 34.6 |
| the JPEG class registered, DPI awareness, Tahoma looked for (and registered privately if missing) | 2.0 | |
| the process's first window (the program's hidden application window; Wine's X11 driver sets up here) | 28.2 | 29.6 (the window itself) |
| the layout read and parsed, the banner decoded and its DIB made (0.8), the other properties | 3.0 | |
| the form's own window | 3.7 | |
| the child windows (the four labels measured by drawing: 5.3; the progress bar 1.7; six buttons and boxes about 1 each) | 9.8 | 5.3 |
| the rest of the form's creation | 0.9 | |
| the application window shown (the taskbar button) | 3.2 | |
| the form shown, until the X server maps it | 5.5 | 4.3 |
| launch to window mapped | 178.5 | 167.0 |

- After WinMain the program takes less than the floor (56 against 74 ms): the floor loads the
  common controls there, the program before WinMain. Before WinMain and after it together, the
  program's own share is about 11 ms (1.07 in this run): the second top-level window the program
  has and the floor has not (the application window, which carries the taskbar button: 3.7 ms
  for the form's window beside it and 3.2 ms to show it), the labels' measure (drawn off-screen
  so that their bounds hold every pixel of Wine's Tahoma, 5.3 ms), and the layout with the banner
  (3 ms). The banner's decode and resample are under 1 ms; the private Tahoma registration does not
  run where the prefix has Tahoma (this one has), and looking for it costs 0.8 ms.
- One change came of it: a label measures its text and where the text ends from one drawing
  (one DC and one of four off-screen renders fewer), 5.3 to 4.3 ms for the four labels, measured
  the same way (15 starts of each build in turn). The rest is what the program does: a window
  fewer or labels measured from the font's metrics alone would change what it shows.
- So the program stands at 1.07 (this profile) and $(ratio "$prog_ms" "$ctl_ms") (the rounds above) of the floor with the
  controls; on this loaded machine runs spread by more than the margin to 1.10, and the goal is
  not reliably met.
- Since this profile was taken, the application window is no longer shown at start: it is mapped
  only while the program is minimized (so that no task switcher offers an empty window beside the
  main one), and the main window carries the taskbar button. The 3.2 ms step "the application
  window shown" is gone from every start. The rounds above were measured after that change, the
  profile before it.

## The Windows builds

The Windows builds' exes as they ship (stripped, from the zips' folders), started through Wine in
the same rounds as the programs above, beside the Winelib program and against PE floors:
\`floor.exe\` from the same source, cross-built with MinGW-w64 like each exe (static, user32 and
gdi32 only), and \`floor.exe controls\`, the main window's content in plain Win32 as above. The
64-bit build runs through the 64-bit loader (\`wine64\`), the 32-bit build through \`wine\`, the
32-bit loader, in the same WoW64 prefix ($w32note). Same method, same wineserver, $runs runs each.

| | PE floor | PE floor with the controls | win64 build | win64 to PE floor with the controls | goal | win64 to Winelib build | goal |
|---|---|---|---|---|---|---|---|
| start-up to window shown, ms | $(f1 "$pefloor_ms") | $(f1 "$pecontrols_ms") | $(f1 "$peprogram_ms") | $(ratio "$peprogram_ms" "$pecontrols_ms") | at most 1.15: $(mark "$(ratio "$peprogram_ms" "$pecontrols_ms")" 1.15) | $(ratio "$peprogram_ms" "$prog_ms") | at most 1.05: $(mark "$(ratio "$peprogram_ms" "$prog_ms")" 1.05) |
| start-up, best of $runs, ms | $(f1 "$pefloor_best") | $(f1 "$pecontrols_best") | $(f1 "$peprogram_best") | $(ratio "$peprogram_best" "$pecontrols_best") | | $(ratio "$peprogram_best" "$prog_best") | |
| peak memory (VmHWM), KiB | $(f0 "$pefloor_hwm") | $(f0 "$pecontrols_hwm") | $(f0 "$peprogram_hwm") | $(ratio "$peprogram_hwm" "$pecontrols_hwm") | at most 1.15: $(mark "$(ratio "$peprogram_hwm" "$pecontrols_hwm")" 1.15) | $(ratio "$peprogram_hwm" "$prog_hwm") | at most 1.05: $(mark "$(ratio "$peprogram_hwm" "$prog_hwm")" 1.05) |
| private memory (RssAnon), KiB | $(f0 "$pefloor_anon") | $(f0 "$pecontrols_anon") | $(f0 "$peprogram_anon") | $(ratio "$peprogram_anon" "$pecontrols_anon") | | $(ratio "$peprogram_anon" "$prog_anon") | |

The 32-bit build (no goal of its own; figures beside the 64-bit build and the Winelib build):

| | PE32 floor | PE32 floor with the controls | win32 build | win32 to PE32 floor with the controls | win32 to win64 | win32 to Winelib build |
|---|---|---|---|---|---|---|
| start-up to window shown, ms | $(f1 "$pe32floor_ms") | $(f1 "$pe32controls_ms") | $(f1 "$pe32program_ms") | $(ratio "$pe32program_ms" "$pe32controls_ms") | $(ratio "$pe32program_ms" "$peprogram_ms") | $(ratio "$pe32program_ms" "$prog_ms") |
| start-up, best of $runs, ms | $(f1 "$pe32floor_best") | $(f1 "$pe32controls_best") | $(f1 "$pe32program_best") | $(ratio "$pe32program_best" "$pe32controls_best") | $(ratio "$pe32program_best" "$peprogram_best") | $(ratio "$pe32program_best" "$prog_best") |
| peak memory (VmHWM), KiB | $(f0 "$pe32floor_hwm") | $(f0 "$pe32controls_hwm") | $(f0 "$pe32program_hwm") | $(ratio "$pe32program_hwm" "$pe32controls_hwm") | $(ratio "$pe32program_hwm" "$peprogram_hwm") | $(ratio "$pe32program_hwm" "$prog_hwm") |
| private memory (RssAnon), KiB | $(f0 "$pe32floor_anon") | $(f0 "$pe32controls_anon") | $(f0 "$pe32program_anon") | $(ratio "$pe32program_anon" "$pe32controls_anon") | $(ratio "$pe32program_anon" "$peprogram_anon") | $(ratio "$pe32program_anon" "$prog_anon") |

Closes: win64 build ${peprog_closed:-none}; win32 build ${pe32prog_closed:-none}.

- The ratios between the builds move from run to run on this shared machine by more than the
  goals' margins. An earlier run of this script the same morning (11 rounds, load average from 40
  down to 14) gave: the Winelib program 1.12 of its floor with the controls; the win64 build 1.12
  of its PE floor with the controls (met) and 1.16 of the Winelib build in start-up (missed), 0.99
  in peak memory; the win32 build 1.06 of its own floor with the controls and 0.91 of the win64
  build; the banner's decode 0.99 (win64) and 1.19 (win32) of the Winelib build's. Where a goal is
  met in one run and missed in the next, it is within the noise, not reliably met.
- Each Windows build against its own PE floor with the controls stands about where the Winelib
  build stands against its own, for the reasons above (the program's own share measured in the
  profile); the PE and the Winelib floors with the controls themselves differ by up to 17 % between
  runs, and the Windows build to the Winelib build follows them.
- The 32-bit build runs in the WoW64 prefix through the 32-bit loader, with the 32-bit builds of
  Wine's DLLs; its peak memory is that of the 64-bit build less a little, its private memory a
  little more.

Size: the shipped 64-bit \`ProjetoZelbrik.exe\` is $exe_bytes bytes stripped ($(awk -v b="$exe_bytes" 'BEGIN{printf "%.0f", b / 1024}') KiB, with
the C++ run-time and libjpeg linked in), its zip $zip_bytes bytes; the 32-bit exe $exe32_bytes bytes, its zip
$zip32_bytes bytes; the Winelib module stripped the same way is $so_bytes bytes. The 64-bit exe imports
$pe_imports; shell32 is delay-loaded.

The banner through each build's libjpeg decoder (bench/decode_banner.cpp: medians of 11 runs of
medians of 11 rounds), µs; goal: each Windows build within 1.2 times the Winelib build:

| | Winelib build | win64 build | win32 build | win64 to Winelib | win32 to Winelib | goal |
|---|---|---|---|---|---|---|
| decode, 24-bit | $(f1 "$lib_24") | $(f1 "$w64_24") | $(f1 "$w32_24") | $(ratio "$w64_24" "$lib_24") | $(ratio "$w32_24" "$lib_24") | win64 $(mark "$(ratio "$w64_24" "$lib_24")" 1.2), win32 $(mark "$(ratio "$w32_24" "$lib_24")" 1.2) |
| decode, 8-bit (236 colours) | $(f1 "$lib_8") | $(f1 "$w64_8") | $(f1 "$w32_8") | $(ratio "$w64_8" "$lib_8") | $(ratio "$w32_8" "$lib_8") | win64 $(mark "$(ratio "$w64_8" "$lib_8")" 1.2), win32 $(mark "$(ratio "$w32_8" "$lib_8")" 1.2) |
| whole picture load, 24-bit | $(f1 "$lib_load24") | $(f1 "$w64_load24") | $(f1 "$w32_load24") | $(ratio "$w64_load24" "$lib_load24") | $(ratio "$w32_load24" "$lib_load24") | |
| whole picture load, 8-bit | $(f1 "$lib_load8") | $(f1 "$w64_load8") | $(f1 "$w32_load8") | $(ratio "$w64_load8" "$lib_load8") | $(ratio "$w32_load8" "$lib_load8") | |
| first decode of a process (as at start-up) | $(f1 "$lib_first") | $(f1 "$w64_first") | $(f1 "$w32_first") | $(ratio "$w64_first" "$lib_first") | $(ratio "$w32_first" "$lib_first") | |

## Banner decoding

The 393 x 37 banner (11,842 bytes of JFIF), in-process, µs:

| path | libjpeg decode | whole picture load (decode, DIB section, palette) |
|---|---|---|
| 24-bit | $(f1 "$dec24_us") | $(f1 "$load24_us") |
| 8-bit, 236 colours dithered | $(f1 "$dec8_us") | $(f1 "$load8_us") |
| ratio 8-bit to 24-bit | $(ratio "$dec8_us" "$dec24_us") | $(ratio "$load8_us" "$load24_us") |

Loading the banner at start-up (24-bit screen) is $(pct "$load24_us" "$(awk -v m="$prog_ms" 'BEGIN{print (m == "nan" || m == "") ? "nan" : m * 1000}')" ) of the program's start-up.
MD
echo "wrote $out" >&2
cat "$out"
