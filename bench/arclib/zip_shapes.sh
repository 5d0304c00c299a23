#!/usr/bin/env bash
# ZIP32J.DLL on the three folder shapes (bench_make_folder --shape: many
# small files, a few large files, a source checkout with images), called
# with the command line the plug-in's whole-folder mode gives it
# (bench_pack_alone), against `zip -r -6`, `7zz a -tzip -mx5` and
# `7zz a -tzip -mx9` of the same folder in the same run. Prints a Markdown
# table of the ratios beside ZIP's goals; asserts nothing. Times are the
# better of RUNS runs (7zz -mx9 runs once: only its size is compared).
#
#   bench/arclib/zip_shapes.sh [BUILD] [RUNS] [SHAPE...]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-2}
shift $(($# < 2 ? $# : 2))
if (($# > 0)); then shapes=("$@"); else shapes=(many large mixed); fi
work=$(mktemp -d "${TMPDIR:-/tmp}/zip-shapes-XXXXXX")
trap 'rm -rf "$work"' EXIT

seconds() {  # COMMAND...: wall seconds of the better of $runs runs
  local best=""
  for ((r = 0; r < runs; r++)); do
    rm -f "$work"/*.zip
    /usr/bin/time -f "%e" -o "$work/time" "$@" > "$work/log" 2>&1 || { cat "$work/log"; exit 1; }
    local s
    s=$(cat "$work/time")
    if [[ -z $best ]] || awk "BEGIN{exit !($s < $best)}"; then best=$s; fi
  done
  echo "$best"
}

ratio() { awk "BEGIN{printf \"%.3f\", $1 / $2}"; }

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo "ZIP32J.DLL from $build; times the better of $runs runs"
echo
echo "| shape | files, MB | ours (MB) | ours / mx5 (goal ≤ 0.99) | ours / mx9 (≤ 1.01) | ours (s) | zip -6 (s) | ours / zip -6 (≤ 0.6) | 7zz -mx5 (s) |"
echo "|---|---|---|---|---|---|---|---|---|"
for shape in "${shapes[@]}"; do
  "$build/bin/bench_make_folder" --shape "$shape" "$work" > /dev/null
  folder=$work/$shape
  files=$(find "$folder" -type f | wc -l)
  mb=$(($(du -sb "$folder" | cut -f1) / 1000000))
  t_ours=$(seconds "$build/bin/bench_pack_alone" "$work/ours.zip" "$folder")
  s_ours=$(stat -c %s "$work/ours.zip")
  t_zip=$(seconds bash -c "cd '$folder' && zip -q -r -6 '$work/zip6.zip' .")
  t_mx5=$(seconds bash -c "cd '$folder' && 7zz a -bd -bso0 -tzip -mx5 '$work/mx5.zip' .")
  s_mx5=$(stat -c %s "$work/mx5.zip")
  (cd "$folder" && 7zz a -bd -bso0 -tzip -mx9 "$work/mx9.zip" . > /dev/null)
  s_mx9=$(stat -c %s "$work/mx9.zip")
  printf '| %s | %d, %d | %.2f | %s | %s | %s | %s | %s | %s |\n' "$shape" "$files" "$mb" \
    "$(awk "BEGIN{print $s_ours / 1e6}")" "$(ratio "$s_ours" "$s_mx5")" "$(ratio "$s_ours" "$s_mx9")" \
    "$t_ours" "$t_zip" "$(ratio "$t_ours" "$t_zip")" "$t_mx5"
  rm -rf "$folder" "$work"/*.zip
done
