#!/usr/bin/env bash
# Checks the Windows builds of the third-party libraries in the cache of
# scripts/build-deps.sh: a small C program linked statically against
# libarchive, bzip2, libdeflate and zlib must import system DLLs only (both
# MinGW targets), and the x86_64 one, run under the tests' Wine (scripts/wine-root.sh), must list and read a
# tar.gz, a tar.bz2 and a zip that GNU tar and Info-ZIP made here, and
# round-trip a buffer through libdeflate and zlib.
#
#   scripts/check-deps-win.sh
set -euo pipefail

cache=${VX_DEPS_CACHE:-$HOME/.cache/vxarc-deps}
scripts_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vxarc-check-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT

cat > "$work/check.c" <<'EOF'
#include <archive.h>
#include <archive_entry.h>
#include <bzlib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <stdio.h>
#include <string.h>

static int list(const char* path) {
  struct archive* a = archive_read_new();
  struct archive_entry* entry;
  int r;
  archive_read_support_filter_all(a);
  archive_read_support_format_all(a);
  if (archive_read_open_filename(a, path, 65536) != ARCHIVE_OK) {
    printf("Error: %s: %s\n", path, archive_error_string(a));
    return 1;
  }
  while ((r = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
    const void* block;
    size_t size, total = 0;
    la_int64_t offset;
    int d;
    while ((d = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) total += size;
    if (d != ARCHIVE_EOF) {
      printf("Error: %s: %s: %s\n", path, archive_entry_pathname(entry), archive_error_string(a));
      return 1;
    }
    printf("%s [%s]: %s %zu\n", path, archive_filter_name(a, 0), archive_entry_pathname(entry), total);
  }
  if (r != ARCHIVE_EOF) {
    printf("Error: %s: %s\n", path, archive_error_string(a));
    return 1;
  }
  archive_read_free(a);
  return 0;
}

/* libdeflate compresses, zlib decompresses. */
static int round_trip(void) {
  static char text[100000], packed[110000], back[100000];
  uLongf back_size = sizeof back;
  struct libdeflate_compressor* c = libdeflate_alloc_compressor(9);
  size_t i, n;
  for (i = 0; i < sizeof text; ++i) text[i] = (char)("archive "[i % 8] + (i / 4096) % 3);
  n = libdeflate_zlib_compress(c, text, sizeof text, packed, sizeof packed);
  libdeflate_free_compressor(c);
  if (n == 0 || uncompress((Bytef*)back, &back_size, (const Bytef*)packed, n) != Z_OK ||
      back_size != sizeof text || memcmp(back, text, sizeof text) != 0) {
    printf("Error: libdeflate and zlib disagree\n");
    return 1;
  }
  printf("libdeflate -> zlib: %zu -> %zu -> %lu bytes\n", sizeof text, n, (unsigned long)back_size);
  return 0;
}

int main(int argc, char** argv) {
  int i, failed = 0;
  printf("%s; bzip2 %s; libdeflate %s\n", archive_version_details(), BZ2_bzlibVersion(), LIBDEFLATE_VERSION_STRING);
  for (i = 1; i < argc; ++i) failed |= list(argv[i]);
  failed |= round_trip();
  return failed;
}
EOF

# The archives, made by the Debian tools.
mkdir -p "$work/files/folder"
seq 1 20000 > "$work/files/numbers.txt"
head -c 100000 /dev/urandom > "$work/files/folder/random.bin"
echo "hello" > "$work/files/folder/hello.txt"
(cd "$work/files" && tar -czf ../a.tar.gz numbers.txt folder && tar -cjf ../a.tar.bz2 numbers.txt folder &&
  zip -qr ../a.zip numbers.txt folder)

system_dlls='^(kernel32|msvcrt|advapi32|bcrypt|user32|shell32|ws2_32|ole32)\.dll$'
for target in i686-w64-mingw32 x86_64-w64-mingw32; do
  deps="$cache/$target"
  exe="$work/check-$target.exe"
  "$target-gcc-posix" -O2 -Wall -Werror -static -DLIBARCHIVE_STATIC \
    -I"$deps/libarchive/include" -I"$deps/bzip2/include" -I"$deps/libdeflate/include" -I"/usr/$target/include" \
    "$work/check.c" -o "$exe" \
    "$deps/libarchive/lib/libarchive.a" "$deps/bzip2/lib/libbz2.a" "$deps/libdeflate/lib/libdeflate.a" \
    "/usr/$target/lib/libz.a"
  imports=$("$target-objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  if echo "$imports" | grep -Evq "$system_dlls"; then
    echo "check-deps-win: $target: imports DLLs that are not the system's:" $(echo "$imports" | grep -Ev "$system_dlls") >&2
    exit 1
  fi
  echo "check-deps-win: $target: imports only" $imports
done

# The x86_64 program under the tests' Wine (scripts/wine-root.sh), with a
# private prefix (made on the first run, about half a minute), gone afterwards.
trap 'rm -rf "$work"' EXIT
cd "$work"
wine_run='cd "$1" && WINEPREFIX="$1/wine" WINEDEBUG=-all timeout --kill-after=30 300 wine "$1/check-x86_64-w64-mingw32.exe" a.tar.gz a.tar.bz2 a.zip 2> wine.err
rc=$?; /usr/lib/wine/wineserver -k 2> /dev/null; exit $rc'
if ! out=$(bash "$scripts_dir/wine-root.sh" run "$work" -- bash -c "$wine_run" check "$work"); then
  echo "$out" >&2
  cat wine.err >&2
  echo "check-deps-win: the x86_64 program failed (or did not end within 300 s) under Wine" >&2
  exit 1
fi
echo "$out" | tr -d '\r'
for member in numbers.txt folder/random.bin folder/hello.txt; do
  for archive in a.tar.gz a.tar.bz2 a.zip; do
    size=$(stat -c %s "files/$member")
    echo "$out" | tr -d '\r' | grep -q "^$archive \[.*\]: $member $size\$" ||
      { echo "check-deps-win: $archive: $member ($size bytes) not read back" >&2; exit 1; }
  done
done
echo "check-deps-win: the x86_64 program read every member under Wine"
