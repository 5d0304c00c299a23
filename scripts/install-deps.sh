#!/usr/bin/env bash
# Installs, with apt-get, whatever of our dependencies is missing on a
# Debian 12 machine, then has scripts/build-deps.sh build the third-party
# libraries our archiver libraries link statically (libarchive; with
# --windows also bzip2 and libdeflate for MinGW-w64) into its cache; does
# nothing when all are present.
#
#   scripts/install-deps.sh            the Linux build, its tests and the demo
#   scripts/install-deps.sh --windows  also the Windows cross builds and their Wine run
#   scripts/install-deps.sh --fuzz     also clang and libFuzzer for the fuzz targets
#
# One line per step; apt's own output goes to a log file, shown when apt fails.
set -euo pipefail

# The Linux build, the demo and the Linux tests (one package a line, sorted).
linux_packages=(
  7zip
  arj
  build-essential
  bzip2
  cabextract
  cmake
  dpkg-dev
  findutils
  gcab
  gzip
  lhasa
  libarchive-tools
  libbenchmark-dev
  libbz2-dev
  libdeflate-dev
  libgmock-dev
  libgtest-dev
  liblzma-dev
  libzstd-dev
  ncompress
  pkg-config
  python3
  time
  unar
  unzip
  xz-utils
  zip
  zipalign
  zlib1g-dev
  zstd
)

# The Windows cross builds (MinGW-w64); their tests run under the Wine of
# scripts/wine-root.sh, a Debian 13 root that debootstrap makes.
windows_packages=(
  debootstrap
  g++-mingw-w64-i686-posix
  g++-mingw-w64-x86-64-posix
  libz-mingw-w64-dev
)

# The fuzz targets: clang with its libFuzzer runtime.
fuzz_packages=(
  clang
  libclang-rt-14-dev
)

packages=("${linux_packages[@]}")
build_options=(--linux)
for option in "$@"; do
  case "$option" in
    --windows) packages+=("${windows_packages[@]}"); build_options+=(--windows) ;;
    --fuzz) packages+=("${fuzz_packages[@]}") ;;
    *) echo "usage: $0 [--windows] [--fuzz]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
build_deps() { exec bash "$(dirname "$0")/build-deps.sh" "${build_options[@]}"; }
[ ${#missing[@]} -eq 0 ] && build_deps

log=${VX_APT_LOG:-${TMPDIR:-/tmp}/vxarc-apt.log}
: > "$log"
step() {  # step TEXT COMMAND...: one line for the step, the command's output in the log
  echo "install-deps: $1 (apt's output: $log)"
  if ! "${@:2}" >> "$log" 2>&1; then
    echo "install-deps: failed: $1; apt said:" >&2
    cat "$log" >&2
    exit 1
  fi
}
export DEBIAN_FRONTEND=noninteractive
step "updating the package lists" apt-get update
step "installing ${missing[*]}" apt-get install -y --no-install-recommends "${missing[@]}"
build_deps
