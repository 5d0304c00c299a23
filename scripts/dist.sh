#!/usr/bin/env bash
# The release package for Windows users: <win32 build>/dist/VxArc-<version>.zip
# with the release module as built, our archiver libraries (i686, the ones
# arclib/exports.list names) in a folder archivers/ of their own, and
# readme.txt, whose UTF-8 source (dist/readme.txt) is turned into code page
# 932 with CR LF line ends, as Windows users' editors expect it.
#
#   scripts/dist.sh BUILD-WIN32 VERSION
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")/.." && pwd)
dll="$build/bin/VxArc.dll"
[ -f "$dll" ] || { echo "dist: $dll is missing (build the Windows module first)" >&2; exit 1; }
libraries=$(sed 's/#.*//' "$here/arclib/exports.list" | awk 'NF { print $1 }' | uniq)
for name in $libraries; do
  [ -f "$build/bin/$name" ] || { echo "dist: $build/bin/$name is missing (build the Windows libraries first)" >&2; exit 1; }
done

mkdir -p "$build/dist"
package="$(cd "$build/dist" && pwd)/VxArc-$version.zip"
stage=$(mktemp -d "${TMPDIR:-/tmp}/vxarc-dist-XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$dll" "$stage/VxArc.dll"
mkdir "$stage/archivers"
for name in $libraries; do cp "$build/bin/$name" "$stage/archivers/$name"; done
iconv -f UTF-8 -t CP932 "$here/dist/readme.txt" | sed 's/\r*$/\r/' > "$stage/readme.txt"
rm -f "$package"
(cd "$stage" && zip -X -q "$package" VxArc.dll readme.txt $(for name in $libraries; do echo "archivers/$name"; done))
echo "dist: $package"
