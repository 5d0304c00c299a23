#!/usr/bin/env bash
# Runs the Windows test programs of a MinGW build tree (i686 or x86_64)
# under Wine and a virtual X server, with a private Wine prefix inside the
# tree, a Japanese ANSI code page (932) and the IPA fonts standing in for
# the Japanese system fonts. The Wine is the one of scripts/wine-root.sh,
# which runs i686 programs in its WoW64 mode; this script enters its root
# (with the source and build trees at their own paths) and goes on there.
#
#   scripts/wine-test.sh BUILD_DIR [PROGRAM [ARGS...]]
#
# Without PROGRAM every test program (BUILD_DIR/tests/vxwin*.exe) runs.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${VX_IN_WINE_ROOT:-}" ]; then
  exec bash "$here/scripts/wine-root.sh" run "$here" "$build" -- bash "$here/scripts/wine-test.sh" "$build" "$@"
fi
winebin=$(command -v wine)
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes the Windows locale, and with it code page 932, from the
# locale's name; file names on the Unix side need a UTF-8 character set
# too. Without a generated ja_JP.UTF-8 locale, the C.UTF-8 one serves under
# that name.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$' && [ -d /usr/lib/locale/C.utf8 ]; then
  mkdir -p "$build/locale"
  ln -sfn /usr/lib/locale/C.utf8 "$build/locale/ja_JP.UTF-8"
  export LOCPATH="$build/locale"
fi
wine() { env LC_ALL=ja_JP.UTF-8 "$winebin" "$@"; }

# One virtual X server for the whole run.
if [ -z "${VX_IN_XVFB:-}" ]; then
  VX_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$@"
fi

if [ ! -f "$WINEPREFIX/.vx-ready" ]; then
  echo "wine-test: creating the Wine prefix $WINEPREFIX (once, about a minute)"
  rm -rf "$WINEPREFIX"
  wine wineboot --init > /dev/null 2>&1 || true
  # The dialogs ask for the Japanese system fonts by name; without a window
  # manager Wine draws the window frames itself.
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"ＭＳ Ｐゴシック"="IPAPGothic"\r\n"ＭＳ ゴシック"="IPAGothic"\r\n"MS UI Gothic"="IPAPGothic"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Decorated"="N"\r\n' |
    iconv -f UTF-8 -t UTF-16 > "$WINEPREFIX/drive_c/vx-fonts.reg"
  wine regedit /S 'C:\vx-fonts.reg' > /dev/null 2>&1
  # Window captions draw their buttons with Wine's Marlett font.
  for font in /usr/share/wine/fonts/marlett.ttf; do
    [ -f "$font" ] && cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  "$wineserver" -w
  touch "$WINEPREFIX/.vx-ready"
fi

# Drive Y: is a folder of the build tree: tests put a small drive root there.
mkdir -p "$build/wine-drive-y"
ln -sfn "$build/wine-drive-y" "$WINEPREFIX/dosdevices/y:"

# Drive W: is a RAM disk of 1 MiB where one can be mounted (as root), for
# the full-disk cases; without it they say so and pass.
small="$build/wine-drive-w"
mkdir -p "$small"
if ! mountpoint -q "$small"; then mount -t tmpfs -o size=1m vxarc-small "$small" 2>/dev/null || true; fi
if mountpoint -q "$small"; then
  ln -sfn "$small" "$WINEPREFIX/dosdevices/w:"
  trap 'umount "$small" 2>/dev/null || true' EXIT
else
  rm -f "$WINEPREFIX/dosdevices/w:"
fi

# Each test program ends its own cases on their deadlines; this one is for
# the program itself, so that a hang outside a case still ends the run
# with a line saying what hung.
program_limit=${VX_WINE_PROGRAM_SECONDS:-1800}
run() {
  local rc=0
  timeout --kill-after=30 "$program_limit" env LC_ALL=ja_JP.UTF-8 "$winebin" "$@" || rc=$?
  if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
    echo "wine-test: $(basename "$1") did not end within $program_limit s: stopped" >&2
  fi
  return $rc
}

# Whether this machine runs the tree's kind of program at all: an i686
# tree needs Wine's WoW64 mode. Where it cannot, one line says why, in
# wine-skipped too, and the tree's programs are not run; an x86_64 tree
# whose probe fails is a failure.
rm -f "$build/wine-skipped"
kind=x86_64
grep -q '^CMAKE_TOOLCHAIN_FILE:.*i686' "$build/CMakeCache.txt" 2>/dev/null && kind=i686
probe_rc=0
probe=$(timeout --kill-after=10 120 env LC_ALL=ja_JP.UTF-8 "$winebin" "$build/tests/vxprobe.exe" 2>&1) || probe_rc=$?
if [ $probe_rc -ne 0 ] || ! grep -q '^vxprobe: ' <<< "$probe"; then
  why="vxprobe.exe ended with $probe_rc: $(tr '\r\n' '  ' <<< "$probe" | cut -c1-300)"
  "$wineserver" -k 2>/dev/null || true
  if [ "$kind" = i686 ]; then
    echo "wine-test: this machine's Wine cannot run i686 Windows programs ($why): the programs of $build are not run" | tee "$build/wine-skipped"
    exit 0
  fi
  echo "wine-test: Wine cannot run the programs of $build ($why)" >&2
  exit 1
fi
echo "wine-test: $kind tree, $(grep '^vxprobe: ' <<< "$probe" | tr -d '\r')"

status=0
if [ $# -gt 0 ]; then
  run "$@" || status=$?
else
  for program in "$build"/tests/vxwin*.exe; do
    echo "wine-test: $(basename "$program")"
    run "$program" || status=1
  done
fi
# Nothing of the run is left behind to keep the Wine server alive.
"$wineserver" -k 2>/dev/null || true
exit $status
