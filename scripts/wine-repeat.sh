#!/usr/bin/env bash
# Runs the whole Wine suite RUNS times, each from freshly made Wine
# prefixes: the x86_64 tree, the i686 tree, and the release package
# installed as its readme says, each followed by the Linux reference
# readers. Prints one line per run and program, and the count of runs that
# passed whole; each run's output is kept in LOG_DIR/run-N.log. A flaky
# case shows up here where one run of `make test` may miss it.
#
#   scripts/wine-repeat.sh [RUNS] [LOG_DIR]     (after make test-win built both trees)
set -uo pipefail
runs=${1:-10}
logs=${2:-build-win32/wine-repeat}
here=$(cd "$(dirname "$0")/.." && pwd)
win64=${WIN64_BUILD:-build-win64}
win32=${WIN32_BUILD:-build-win32}
zip=$(ls "$win32"/dist/VxArc-*.zip 2> /dev/null | head -n 1)
[ -n "$zip" ] || { echo "wine-repeat: no release package in $win32/dist (make dist)" >&2; exit 2; }
mkdir -p "$logs"

passed=0
for ((run = 1; run <= runs; run++)); do
  log="$logs/run-$run.log"
  : > "$log"
  ok=1
  step() {  # step NAME COMMAND...
    local start=$SECONDS
    if "${@:2}" >> "$log" 2>&1; then
      echo "wine-repeat: run $run: $1 passed ($((SECONDS - start)) s)"
    else
      echo "wine-repeat: run $run: $1 FAILED ($((SECONDS - start)) s; $log)"
      ok=0
    fi
  }
  for tree in "$win64" "$win32"; do
    rm -rf "$tree/wineprefix" "$tree/wine-attachments" "$tree/winarc"
    step "$tree" bash -c "bash '$here/scripts/wine-test.sh' '$tree' && { [ -f '$tree/wine-skipped' ] ||
      { python3 '$here/scripts/check-wine-attachments.py' '$tree/wine-attachments' && python3 '$here/scripts/check-wine-archives.py' '$tree'; }; }"
  done
  rm -rf "$win32/wineprefix"
  step "installed release" bash "$here/scripts/wine-release.sh" "$zip" "$win32"
  grep -E '^\[  FAILED  \]|check failed|cannot start' "$log" | sort -u | sed "s/^/wine-repeat: run $run: /"
  passed=$((passed + ok))
done
echo "wine-repeat: $passed of $runs runs passed whole"
[ "$passed" -eq "$runs" ]
