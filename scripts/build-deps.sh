#!/usr/bin/env bash
# Builds the third-party libraries our archiver libraries link statically,
# from Debian's own source packages, into a cache outside the source tree:
#
#   scripts/build-deps.sh --linux     libarchive for this machine (-fPIC, for our shared objects)
#   scripts/build-deps.sh --windows   bzip2, libdeflate and libarchive for i686- and x86_64-w64-mingw32,
#                                     and the self-extractor's small bzip2 (sfx-bzip2)
#
# Cache: ${VX_DEPS_CACHE:-$HOME/.cache/vxarc-deps}/<target>/<package>-<Debian version>/
# holds include/ and lib/; <target>/<package> is a link to the version in use.
# A version is built once, in a temporary folder, into a temporary prefix that
# is renamed into place when complete, so an interrupted build leaves nothing;
# runs at the same time wait for each other.
# Prints one line per step (the build's output goes to a log, shown on
# failure) and nothing at all when the cache is complete.
#
# zlib for Windows is Debian's libz-mingw-w64-dev (install-deps.sh --windows);
# on Linux zlib, bzip2, libdeflate, liblzma and libzstd are the system's.
set -euo pipefail

# Which Debian suite each source comes from. libdeflate and bzip2 are the
# versions Debian 12's -dev packages give the Linux build, so that every
# target compresses alike; libarchive is the current one.
LIBARCHIVE_SUITE=${VX_LIBARCHIVE_SUITE:-trixie}
LIBDEFLATE_SUITE=bookworm
BZIP2_SUITE=bookworm
SOURCE_SUITES="bookworm trixie"

cache=${VX_DEPS_CACHE:-$HOME/.cache/vxarc-deps}
jobs=${JOBS:-2}

linux=0 windows=0
for option in "$@"; do
  case "$option" in
    --linux) linux=1 ;;
    --windows) windows=1 ;;
    *) echo "usage: $0 [--linux] [--windows]" >&2; exit 2 ;;
  esac
done

work="" pending=""
log=${VX_DEPS_LOG:-${TMPDIR:-/tmp}/vxarc-deps.log}
cleanup() { rm -rf ${work:+"$work"} ${pending:+"$pending"}; }
trap cleanup EXIT

step() {  # step TEXT COMMAND...: one line for the step, the command's output in the log
  echo "build-deps: $1 (log: $log)"
  local status
  set +e  # the command runs with -e of its own, which a condition would switch off
  ( set -e; "${@:2}" ) >> "$log" 2>&1
  status=$?
  set -e
  if [ $status -ne 0 ]; then
    echo "build-deps: failed: $1; the end of the log:" >&2
    tail -n 60 "$log" >&2
    exit 1
  fi
}

workdir() {  # the temporary folder of this run, made on first use
  if [ -z "$work" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/vxarc-deps.XXXXXX")
    : > "$log"
  fi
}

# --- Source packages -------------------------------------------------------

sources_file=/etc/apt/sources.list.d/vxarc-deb-src.sources
add_sources() {
  cat > "$sources_file" <<EOF
# Added by VxArc's scripts/build-deps.sh: the Debian sources its third-party
# libraries are built from (apt-get source).
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $SOURCE_SUITES
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update
}

# source_version PACKAGE SUITE: sets version to the Debian version that
# apt-get source would fetch (the source lists are added when missing).
sources_ready=0
declare -A known_versions
source_version() {
  local dsc
  version=${known_versions[$1/$2]:-}
  [ -z "$version" ] || return 0
  dsc=$(apt-get source --print-uris -qq "$1/$2" 2>/dev/null | grep -o "'[^']*\.dsc'" | head -n 1) || true
  if [ -z "$dsc" ] && [ $sources_ready -eq 0 ]; then
    workdir
    step "adding Debian's source lists ($SOURCE_SUITES) to apt" add_sources
    sources_ready=1
    dsc=$(apt-get source --print-uris -qq "$1/$2" 2>/dev/null | grep -o "'[^']*\.dsc'" | head -n 1) || true
  fi
  if [ -z "$dsc" ]; then
    echo "build-deps: apt has no source package $1 in $2 (see $sources_file)" >&2
    exit 1
  fi
  dsc=${dsc##*/}
  dsc=${dsc%.dsc\'}
  dsc=$(printf '%b' "${dsc//%/\\x}")  # the URI's %2b is a +
  version=${dsc#*_}
  known_versions[$1/$2]=$version
}

# unpack PACKAGE SUITE VERSION: sets src to the unpacked source, fetched once a run.
unpack() {
  src="$work/src/$1-$3"
  if [ ! -d "$src" ]; then
    mkdir -p "$work/src/dl-$1"
    step "fetching the source of $1 $3 ($2)" fetch "$work/src/dl-$1" "$1/$2" "$src"
    rm -rf "$work/src/dl-$1"
  fi
}
fetch() {  # fetch FOLDER PACKAGE/SUITE DEST: apt-get source in FOLDER, its tree moved to DEST
  cd "$1"
  apt-get source -q "$2"
  mv "$(find . -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$3"
}

# --- Recipes: build PACKAGE into $prefix from $src for $target ------------------

# Compiler settings of a target: cc, ar, cflags, cmake_toolchain.
target_tools() {
  case "$1" in
    *-w64-mingw32)
      cc=$1-gcc-posix ar=$1-ar cflags="-O2"
      cmake_toolchain=$repo/cmake/mingw-${1%%-*}.cmake
      [ "${1%%-*}" = x86_64 ] || cmake_toolchain=$repo/cmake/mingw-i686.cmake
      ;;
    *)
      cc=gcc ar=ar cflags="-O2 -g -fPIC" cmake_toolchain=""
      ;;
  esac
}

# bzip2: the library's seven units, built as the static libbz2.a. On Windows
# its functions are WINAPI (stdcall on i686), as bzlib.h declares them.
recipe_bzip2() {
  mkdir -p "$prefix/include" "$prefix/lib" "$build"
  for unit in blocksort huffman crctable randtable compress decompress bzlib; do
    $cc $cflags -D_FILE_OFFSET_BITS=64 -c "$src/$unit.c" -o "$build/$unit.o"
  done
  $ar rcs "$prefix/lib/libbz2.a" "$build"/*.o
  cp "$src/bzlib.h" "$prefix/include/"
}

# sfx-bzip2: bzip2 again, for the self-extractor stub, which must stay small:
# for size, each function in a section of its own (the linker then keeps
# only the decoder), and without stdio (BZ_NO_STDIO: no file functions, no
# messages; the stub supplies bz_internal_error, which the library's
# consistency checks call instead of printing).
recipe_sfx_bzip2() {
  mkdir -p "$prefix/include" "$prefix/lib" "$build"
  for unit in blocksort huffman crctable randtable compress decompress bzlib; do
    $cc -Os -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables -DBZ_NO_STDIO \
      -c "$src/$unit.c" -o "$build/$unit.o"
  done
  $ar rcs "$prefix/lib/libbz2.a" "$build"/*.o
  cp "$src/bzlib.h" "$prefix/include/"
}

# libdeflate: its own Makefile's static library.
recipe_libdeflate() {
  local lib=libdeflate.a
  case "$target" in *-w64-mingw32) lib=libdeflatestatic.lib ;; esac
  cp -a "$src/." "$build/"
  make -C "$build" -j"$jobs" CC="$cc" AR="$ar" CFLAGS="$cflags" "$lib"
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$build/$lib" "$prefix/lib/libdeflate.a"
  cp "$src/libdeflate.h" "$prefix/include/"
}

# libarchive: the static library alone (no bsdtar, bsdcpio, bsdcat, tests or
# manuals), with the compression libraries our archiver libraries read and
# nothing that would bring in another shared library or DLL: no ACLs or
# extended attributes (we never restore them), no crypto library (encrypted
# members are refused), no XML (xar), no lz4 or b2. On Linux it also reads
# xz, lzma and zstd with the system's liblzma and libzstd and converts names
# with glibc's iconv; on Windows it converts with the system's code pages.
# No regular expressions either: only bsdtar and bsdcpio use them.
recipe_libarchive() {
  local options=(
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$cflags" -DCMAKE_INSTALL_PREFIX="$prefix"
    -DBUILD_SHARED_LIBS=OFF -DENABLE_TEST=OFF -DENABLE_INSTALL=OFF
    -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_UNZIP=OFF
    -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF
    -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LIBB2=OFF -DENABLE_LIBGCC=OFF
    -DENABLE_PCREPOSIX=OFF -DENABLE_PCRE2POSIX=OFF -DPOSIX_REGEX_LIB=NONE -DENABLE_WERROR=OFF
  )
  case "$target" in
    *-w64-mingw32)
      local deps="$cache/$target"
      options+=(
        -DCMAKE_TOOLCHAIN_FILE="$cmake_toolchain"
        -DENABLE_ICONV=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF
        -DZLIB_INCLUDE_DIR="/usr/$target/include" -DZLIB_LIBRARY="/usr/$target/lib/libz.a"
        -DBZIP2_INCLUDE_DIR="$deps/bzip2/include" -DBZIP2_LIBRARY_RELEASE="$deps/bzip2/lib/libbz2.a"
      )
      ;;
    *)
      options+=(-DENABLE_ICONV=ON -DENABLE_LZMA=ON -DENABLE_ZSTD=ON)
      ;;
  esac
  cmake -S "$src" -B "$build" "${options[@]}"
  cmake --build "$build" -j"$jobs" --target archive_static
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$build/libarchive/libarchive.a" "$prefix/lib/libarchive.a"
  cp "$src/libarchive/archive.h" "$src/libarchive/archive_entry.h" "$prefix/include/"
  # What the static library needs besides itself, for ArclibDeps.cmake's check.
  sed -n 's/^Libs.private: *//p' "$build/build/pkgconfig/libarchive.pc" > "$prefix/libs-private.txt"
}

# --- The cache -------------------------------------------------------------

# ensure TARGET PACKAGE SUITE [SOURCE]: the package's current version for
# TARGET is in the cache, and <target>/<package> links to it. SOURCE is the
# Debian source package when it has another name (a second build of one).
ensure() {
  target=$1
  local package=$2 suite=$3 source=${4:-$2} recipe recipe_id final
  recipe=recipe_${package//-/_}
  source_version "$source" "$suite"
  # The recipe is part of the key: a changed recipe builds again.
  recipe_id=$(declare -f "$recipe" target_tools | sha1sum | cut -c1-12)
  final="$cache/$target/$package-$version"
  if [ ! -f "$final/.recipe" ] || [ "$(cat "$final/.recipe")" != "$recipe_id" ]; then
    workdir
    unpack "$source" "$suite" "$version"
    mkdir -p "$cache/$target"
    rm -rf "$cache/$target/.$package-"*  # what a killed run left (no other run is at work)
    prefix=$(mktemp -d "$cache/$target/.$package-$version.XXXXXX")
    pending=$prefix
    build="$work/build-$target-$package"
    rm -rf "$build"
    target_tools "$target"
    step "building $package $version for $target" "$recipe"
    echo "$recipe_id" > "$prefix/.recipe"
    chmod 755 "$prefix"
    if [ -d "$final" ]; then  # built by an older recipe: swap it out
      mv -T "$final" "$prefix.old"
      rm -rf "$prefix.old"
    fi
    mv -T "$prefix" "$final"
    pending=""
  fi
  local link="$cache/$target/$package"
  if [ "$(readlink "$link" 2>/dev/null)" != "$package-$version" ]; then
    ln -sfn "$package-$version" "$link.new.$$"
    mv -T "$link.new.$$" "$link"
  fi
}

repo=$(cd "$(dirname "$0")/.." && pwd)

# One run at a time on a machine: a second one waits, then finds the cache complete.
mkdir -p "$cache"
exec 9> "$cache/.lock"
flock 9

if [ $linux -eq 1 ]; then
  ensure "$(gcc -dumpmachine)" libarchive "$LIBARCHIVE_SUITE"
fi
if [ $windows -eq 1 ]; then
  for t in i686-w64-mingw32 x86_64-w64-mingw32; do
    ensure $t bzip2 "$BZIP2_SUITE"
    ensure $t sfx-bzip2 "$BZIP2_SUITE" bzip2
    ensure $t libdeflate "$LIBDEFLATE_SUITE"
    ensure $t libarchive "$LIBARCHIVE_SUITE"
  done
fi
