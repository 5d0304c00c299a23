#!/usr/bin/env bash
# The release package for Windows users: <win32 build>/dist/VxArc-<version>.zip
# with the release module as built, our archiver libraries (i686, the ones
# arclib/exports.list names) and their self-extractor stubs (sfx32gui.dat,
# lhasfx.dat, cabsfx.dat, kmtarsef.exe) in a folder archivers/ of their own, and
# readme.txt, whose UTF-8 source (dist/readme.txt) is turned into code page
# 932 with CR LF line ends, as Windows users' editors expect it.
#
# The libraries link zlib, bzip2, libdeflate, libarchive and MinGW-w64's
# runtime (winpthreads) in, whose licences ask that a binary carry their
# notices: licenses/ holds the Debian copyright file of each, which has the
# licence texts (the copyright files stay even where dpkg leaves out the
# rest of /usr/share/doc). dist/licenses.list says which.
#
#   scripts/dist.sh BUILD-WIN32 VERSION
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")/.." && pwd)
dll="$build/bin/VxArc.dll"
[ -f "$dll" ] || { echo "dist: $dll is missing (build the Windows module first)" >&2; exit 1; }
libraries=$(sed 's/#.*//' "$here/arclib/exports.list" | awk 'NF { print $1 }' | uniq)
libraries="$libraries sfx32gui.dat lhasfx.dat cabsfx.dat kmtarsef.exe"
# licenses/<name>.txt from the copyright file of the Debian package <package>.
licenses=$(sed 's/#.*//' "$here/dist/licenses.list" | awk 'NF { print $1 ":" $2 }')
for entry in $licenses; do
  copyright="/usr/share/doc/${entry#*:}/copyright"
  [ -f "$copyright" ] || { echo "dist: $copyright is missing (scripts/install-deps.sh --windows installs it)" >&2; exit 1; }
done
for name in $libraries; do
  [ -f "$build/bin/$name" ] || { echo "dist: $build/bin/$name is missing (build the Windows libraries and stubs first)" >&2; exit 1; }
done

mkdir -p "$build/dist"
package="$(cd "$build/dist" && pwd)/VxArc-$version.zip"
stage=$(mktemp -d "${TMPDIR:-/tmp}/vxarc-dist-XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$dll" "$stage/VxArc.dll"
mkdir "$stage/archivers"
for name in $libraries; do cp "$build/bin/$name" "$stage/archivers/$name"; done
mkdir "$stage/licenses"
for entry in $licenses; do
  sed 's/\r*$/\r/' "/usr/share/doc/${entry#*:}/copyright" > "$stage/licenses/${entry%%:*}.txt"
done
iconv -f UTF-8 -t CP932 "$here/dist/readme.txt" | sed 's/\r*$/\r/' > "$stage/readme.txt"
rm -f "$package"
(cd "$stage" && zip -X -q "$package" VxArc.dll readme.txt $(for name in $libraries; do echo "archivers/$name"; done) \
  $(for entry in $licenses; do echo "licenses/${entry%%:*}.txt"; done))
echo "dist: $package"
