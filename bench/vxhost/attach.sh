#!/usr/bin/env bash
# The whole attach a user waits for: vxhost attaching the benchmarks'
# folder of 10,000 files (about 290 MB of text, CSV and logs, a quarter of
# the files random data; bench_make_folder) in whole-folder mode as ZIP and as LHA,
# against `zip -r -6` and `7zz a -tzip -mx5` of the same folder, side by
# side in one run: time (the better of RUNS runs), the attachment's size and
# peak memory. Not a test: it prints a Markdown table and asserts nothing.
#
#   bench/vxhost/attach.sh [BUILD] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-2}
work=$(mktemp -d "${TMPDIR:-/tmp}/vxhost-attach-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/temp" "$work/plugins"
cp "$build/bin/VxArc.dll" "$work/plugins/"
# No question about the attachment's size in the message: it would wait for
# an answer the commands do not give, and nothing would be attached.
printf '[Options]\r\nWarnSizeMB=0\r\n' > "$work/plugins/VxArc.ini"

"$build/bin/bench_make_folder" "$work" > /dev/null
total=$(du -sb "$work/folder" | cut -f1)

# Seconds and peak resident KiB of a command: "SECONDS KIB".
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/log" 2>&1 || { cat "$work/log"; exit 1; }
  cat "$work/time"
}

best() {  # NAME OUTPUT COMMAND...: the better of $runs runs, as a table row
  local name=$1 output=$2; shift 2
  local seconds="" peak=""
  for ((r = 0; r < runs; r++)); do
    rm -f "$output"
    read -r s m < <(measure "$@")
    if [[ -z $seconds ]] || awk "BEGIN{exit !($s < $seconds)}"; then seconds=$s; fi
    if [[ -z $peak ]] || ((m > peak)); then peak=$m; fi
  done
  printf '| %s | %s | %.1f | %d |\n' "$name" "$seconds" "$(awk "BEGIN{print $(size_of "$output")/1048576}")" $((peak / 1024))
}

size_of() {  # bytes of an archive, or of the attachment in a message
  if [[ $1 == *.eml ]]; then
    python3 - "$1" <<'PY'
import email, sys
msg = email.message_from_binary_file(open(sys.argv[1], "rb"))
print(len([p for p in msg.walk() if p.get_filename()][0].get_payload(decode=True)))
PY
  else
    stat -c %s "$1"
  fi
}

attach() {  # FORMAT: vxhost attaching the folder whole
  printf 'format %s\nsfx off\nfolder %s\n' "$1" "$work/folder" > "$work/commands"
  TMPDIR="$work/temp" "$build/bin/vxhost" --plugins "$work/plugins" -o "$work/mail-$1.eml" < "$work/commands"
}
export -f attach
export work build

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo "folder: $(find "$work/folder" -type f | wc -l) files, $((total >> 20)) MB; the better of $runs runs"
echo
echo "| | time (s) | size (MB) | peak memory (MB) |"
echo "|---|---|---|---|"
best "vxhost, ZIP (whole folder)" "$work/mail-zip.eml" bash -c 'attach zip'
best "vxhost, LHA (whole folder)" "$work/mail-lha.eml" bash -c 'attach lha'
best "zip -r -6" "$work/peer.zip" bash -c 'cd "$work/folder" && zip -q -r -6 "$work/peer.zip" .'
best "7zz a -tzip -mx5" "$work/peer7.zip" bash -c 'cd "$work/folder" && 7zz a -bd -bso0 -tzip -mx5 "$work/peer7.zip" . > /dev/null'
