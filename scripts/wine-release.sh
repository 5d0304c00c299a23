#!/usr/bin/env bash
# The release package installed as its readme.txt tells a user to install
# it, and used under Wine: the package is unpacked into a fresh folder,
# VxArc.dll goes into the mail client's plug-in folder and the archiver
# libraries with their self-extractor stubs from archivers/ into the
# client's own folder (the place the readme recommends), where the i686
# substitute host (tests/vxrelease.exe of the i686 tree, as Vordex.exe)
# attaches through the real dialog. Nothing of the build tree is used but
# that program. The Linux reference readers then read the attachments back.
#
#   scripts/wine-release.sh VxArc-<version>.zip BUILD-WIN32
#
# The layout, below BUILD-WIN32/release-install:
#   package/          the zip unpacked
#   Vordex/           the client's folder: Vordex.exe, the DLLs, the stubs
#   Vordex/plugins/   VxArc.dll (its settings file lands beside it)
#   wine-attachments/ what was attached, for scripts/check-wine-attachments.py
set -euo pipefail
zip=$(readlink -f "$1")
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
host="$build/tests/vxrelease.exe"
[ -f "$zip" ] || { echo "wine-release: $zip is missing (make dist)" >&2; exit 1; }
[ -f "$host" ] || { echo "wine-release: $host is missing (build the i686 tree with its tests)" >&2; exit 1; }

install="$build/release-install"
rm -rf "$install"
mkdir -p "$install/package" "$install/Vordex/plugins"
unzip -q "$zip" -d "$install/package"
cp "$install/package/VxArc.dll" "$install/Vordex/plugins/"
cp "$install/package/archivers/"* "$install/Vordex/"
cp "$host" "$install/Vordex/Vordex.exe"
echo "wine-release: $(basename "$zip") installed in $install/Vordex"

bash "$here/scripts/wine-test.sh" "$build" "$install/Vordex/Vordex.exe"
if [ -f "$build/wine-skipped" ]; then
  exit 0
fi
python3 "$here/scripts/check-wine-attachments.py" "$install/wine-attachments"
