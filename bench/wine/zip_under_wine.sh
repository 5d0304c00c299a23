#!/usr/bin/env bash
# Packing time and size of our x86_64 ZIP32J.DLL under wine64 against our
# Linux ZIP32J.DLL, side by side in one run: the corpus of bench_arclib
# --small (bench_make_folder --small), one program (call_archiver.c) built
# for both sides, the same command line for both, each side in an output
# folder of its own. The better of RUNS runs (default 3) is printed:
# the library call alone (timed inside the program) and the whole command
# (for Wine with its start; the Wine server is kept running between runs).
# Each archive is tested with unzip -tq before it counts.
#
#   bench/wine/zip_under_wine.sh [BUILD] [BUILD-WIN64] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
win64=$(cd "${2:-build-win64}" && pwd)
runs=${3:-3}
for f in "$build/bin/ZIP32J.DLL" "$build/bin/bench_make_folder" "$win64/bin/ZIP32J.DLL"; do
  [ -f "$f" ] || { echo "zip_under_wine: $f is missing (build it first)" >&2; exit 1; }
done
# The host's Wine: the tests' Wine lives in a root of its own (scripts/wine-root.sh).
winebin=/usr/lib/wine/wine64
[ -x "$winebin" ] || winebin=$(command -v wine64 || true)
[ -n "$winebin" ] || { echo "zip_under_wine: needs Debian's wine64 on this machine (apt-get install wine64)" >&2; exit 1; }
wineserver="$(dirname "$winebin")/wineserver"
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

work=$(mktemp -d "${TMPDIR:-/tmp}/vxarc-zipwine-XXXXXX")
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() { "$wineserver" -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# Both programs, and the Windows side's DLL beside its program (found first).
gcc -O2 -o "$work/call_archiver" "$here/call_archiver.c" -ldl
mkdir -p "$work/win"
x86_64-w64-mingw32-gcc -O2 -static -o "$work/win/call_archiver.exe" "$here/call_archiver.c"
cp "$win64/bin/ZIP32J.DLL" "$work/win/ZIP32J.DLL"

echo "zip_under_wine: the corpus in $work/corpus ..."
"$build/bin/bench_make_folder" --small "$work/corpus" > /dev/null
bytes=$(du -sb "$work/corpus" | cut -f1)
files=$(find "$work/corpus" -type f | wc -l)
echo "zip_under_wine: Wine prefix (not timed) ..."
"$winebin" wineboot --init > /dev/null 2>&1 || true
"$wineserver" -w  # the boot's server ends, then one that stays between runs
"$wineserver" -p

load=$(cut -d' ' -f1-3 /proc/loadavg)
# The command line the ZIP back-end gives for a folder: recurse, the base
# folder, the names below it.
line='-r "ours.zip" "..\corpus\" "small" "bin" "large"'
run() {  # side -> "call-seconds whole-seconds"
  local side=$1 dir="$work/out-$1" out start end
  rm -rf "$dir" && mkdir -p "$dir"
  sync
  start=$(date +%s.%N)
  if [ "$side" = linux ]; then
    out=$(cd "$dir" && "$work/call_archiver" "$build/bin/ZIP32J.DLL" Zip "$line")
  else
    out=$(cd "$dir" && "$winebin" "$work/win/call_archiver.exe" ZIP32J.DLL Zip "$line")
  fi
  end=$(date +%s.%N)
  [[ "$out" == "result 0x0 "* ]] || { echo "zip_under_wine: $side: $out" >&2; exit 1; }
  unzip -tq "$dir/ours.zip" > /dev/null || { echo "zip_under_wine: $side: unzip -t fails" >&2; exit 1; }
  echo "$(awk '{print $4}' <<<"$out" | tr -d '\r') $(echo "$end - $start" | bc)"
}
declare -A call whole size
for side in linux wine; do call[$side]=999999; whole[$side]=999999; done
for ((i = 1; i <= runs; i++)); do
  for side in linux wine; do
    times=$(run "$side")
    read -r c w <<<"$times"
    (( $(echo "$c < ${call[$side]}" | bc) )) && call[$side]=$c
    (( $(echo "$w < ${whole[$side]}" | bc) )) && whole[$side]=$w
    size[$side]=$(stat -c %s "$work/out-$side/ours.zip")
  done
done

printf '\n%d files, %.1f MB; command line: %s\n' "$files" "$(echo "$bytes / 1000000" | bc -l)" "$line"
printf 'better of %d runs; load average before the runs: %s\n\n' "$runs" "$load"
echo "| ZIP32J.DLL | call (s) | whole command (s) | archive (bytes) |"
echo "|---|---|---|---|"
printf '| Linux (ELF, x86_64) | %.2f | %.2f | %d |\n' "${call[linux]}" "${whole[linux]}" "${size[linux]}"
printf '| Windows (PE32+, x86_64) under wine64 | %.2f | %.2f | %d |\n' "${call[wine]}" "${whole[wine]}" "${size[wine]}"
printf '| Wine / Linux | %.2f | %.2f | %.4f |\n' "$(echo "${call[wine]} / ${call[linux]}" | bc -l)" \
  "$(echo "${whole[wine]} / ${whole[linux]}" | bc -l)" "$(echo "${size[wine]} / ${size[linux]}" | bc -l)"
