#!/usr/bin/env bash
# Checks the Windows self-extractor stubs of a MinGW build tree: each is a
# GUI program of the kind given (PE32 for i686, PE32+ for x86_64), at most
# MAX_KIB KiB (128 by default; the stub travels inside every
# self-extracting attachment), and imports nothing but the system's DLLs.
# lhasfx.dat stays within 63 KiB whatever MAX_KIB and holds no LHA method
# name ("-lh5-"): LHA readers (lhasa) take the first such name in a
# program's first 64 KiB for the first header of the archive.
#
#   scripts/check-sfx-stubs.sh BIN_DIR PE32|PE32+ [MAX_KIB]
set -euo pipefail
bin=$1
want=$2
max_kib=${3:-128}
system_dlls='^(kernel32|user32|gdi32|comctl32|shell32|msvcrt|advapi32)\.dll$'  # the window: gdi32 for its font, comctl32 for its progress bar
status=0
for stub in sfx32gui.dat kmtarsef.exe lhasfx.dat cabsfx.dat; do
  file=$bin/$stub
  if [ ! -f "$file" ]; then
    echo "check-sfx-stubs: $file is missing" >&2
    status=1
    continue
  fi
  headers=$(objdump -p "$file")
  size=$(stat -c %s "$file")
  magic=$(sed -n 's/^Magic[[:space:]]*\([0-9a-f]*\).*/\1/p' <<<"$headers")
  subsystem=$(sed -n 's/^Subsystem[[:space:]]*\([0-9a-f]*\).*/\1/p' <<<"$headers")
  imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
  foreign=$(grep -Ev "$system_dlls" <<<"$imports" || true)
  kind=$([ "$magic" = 010b ] && echo PE32 || ([ "$magic" = 020b ] && echo PE32+ || echo "no PE"))
  echo "check-sfx-stubs: $stub: $kind, subsystem $subsystem, $size bytes, imports $(echo $imports)"
  [ "$subsystem" = 00000002 ] || { echo "check-sfx-stubs: $stub is no GUI program" >&2; status=1; }
  [ "$kind" = "$want" ] || { echo "check-sfx-stubs: $stub is $kind, not $want" >&2; status=1; }
  limit_kib=$max_kib
  [ "$stub" != lhasfx.dat ] || [ "$limit_kib" -le 63 ] || limit_kib=63
  [ "$size" -le $((limit_kib * 1024)) ] || { echo "check-sfx-stubs: $stub is larger than $limit_kib KiB" >&2; status=1; }
  if [ "$stub" = lhasfx.dat ] && LC_ALL=C grep -qaE -- '-(lh|lz|pm)[0-9a-z]-' "$file"; then
    echo "check-sfx-stubs: $stub holds an LHA method name, which LHA readers take for the archive" >&2
    status=1
  fi
  [ -z "$foreign" ] || { echo "check-sfx-stubs: $stub imports $(echo $foreign)" >&2; status=1; }
done
exit $status
