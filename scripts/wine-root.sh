#!/usr/bin/env bash
# The one Wine the Windows tests run under, for i686 and x86_64 programs
# alike: Debian 13's Wine in its WoW64 mode (32-bit Windows code inside a
# 64-bit process), so that no kernel support for 32-bit Linux programs is
# needed. Debian 12's Wine cannot serve: its WoW64 mode draws i686 windows
# empty, and its wine32 needs a kernel that starts 32-bit Linux programs.
#
# The Wine lives in a minimal Debian 13 root made with debootstrap from
# Debian's packages, outside the source tree:
#   ${VX_WINE_CACHE:-~/.cache/vxarc-wine}/<key>/   (key: the Wine version)
#   ${VX_WINE_CACHE:-~/.cache/vxarc-wine}/current  (a link to the root in use)
# It is made in a temporary folder and renamed into the cache only when
# complete; a second run of this script without arguments checks that
# Debian still has the same Wine and reuses the root; "run" takes the root
# in use as it is. The i386 Windows DLLs come from libwine:i386 of the same
# version, unpacked beside the x86_64 ones; wine32 is not installed, since
# Wine falls back to WoW64 only when it cannot start its 32-bit loader.
#
#   scripts/wine-root.sh              makes the root when needed, prints its path
#   scripts/wine-root.sh run DIR... -- COMMAND [ARGS...]
#                                     runs COMMAND inside the root, in a mount
#                                     namespace of its own where /proc, /dev,
#                                     /tmp and each DIR are the host's, at the
#                                     same paths, in the current folder when
#                                     it is one of them
#
# Needs root (debootstrap, chroot, mounts), as the rest of `make test`.
set -euo pipefail

suite=trixie
mirror=${VX_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${VX_WINE_CACHE:-$HOME/.cache/vxarc-wine}
log=${TMPDIR:-/tmp}/vxarc-wine-root.log

# What the tests need inside the root, besides Wine (one package a line).
root_packages=(
  bsdextrautils
  fonts-ipafont-gothic
  fonts-wine
  libdbus-1-3
  libgnutls30t64
  libxcomposite1
  libxcursor1
  libxfixes3
  libxi6
  libxinerama1
  libxrandr2
  libxrender1
  libxxf86vm1
  locales
  wine
  wine64
  xauth
  xvfb
)

say() { echo "wine-root: $*" >&2; }
fail() { say "failed: $1 (log: $log)"; tail -n 30 "$log" >&2; exit 1; }

# in_root ROOT COMMAND...: COMMAND chrooted into ROOT with /proc and /dev
# mounted in a private mount namespace (nothing stays mounted after it).
in_root() {
  local root=$1
  shift
  unshare --mount --propagation private -- bash -c '
    root=$1; shift
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    exec chroot "$root" "$@"' in_root "$root" "$@"
}

# The version of Wine that Debian's suite has now, from the root's own
# package lists (refreshed); empty when the mirror does not answer.
candidate_version() {
  local root=$1
  timeout 120 env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin bash -c "$(declare -f in_root); in_root '$root' apt-get -q update" >> "$log" 2>&1 || return 0
  in_root "$root" apt-cache policy wine64 2>/dev/null | sed -n 's/^ *Candidate: //p'
}

installed_version() { cat "$1/.vx-wine-version" 2>/dev/null || true; }

make_root() {
  command -v debootstrap > /dev/null || fail "debootstrap is not installed (scripts/install-deps.sh --windows installs it)"
  mkdir -p "$cache"
  local tmp
  tmp=$(mktemp -d "$cache/.making-XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
  local root=$tmp/root
  say "making a Debian 13 root with Wine (once per Wine version, about 4 minutes; log: $log)"
  debootstrap --variant=minbase "$suite" "$root" "$mirror" >> "$log" 2>&1 || fail "debootstrap $suite"
  echo "deb $mirror $suite main" > "$root/etc/apt/sources.list"
  echo "deb $mirror-security $suite-security main" >> "$root/etc/apt/sources.list"
  in_root "$root" dpkg --add-architecture i386 >> "$log" 2>&1
  in_root "$root" apt-get -q update >> "$log" 2>&1 || fail "apt-get update in the root"
  in_root "$root" env DEBIAN_FRONTEND=noninteractive apt-get -q install -y --no-install-recommends "${root_packages[@]}" \
    >> "$log" 2>&1 || fail "installing Wine in the root"
  local version
  version=$(in_root "$root" dpkg-query -W -f='${Version}' wine64)
  # The i386 Windows DLLs of the same Wine, for WoW64.
  in_root "$root" bash -c "cd /tmp && apt-get -q download libwine:i386=$version && dpkg-deb -x libwine_*_i386.deb /tmp/libwine-i386 &&
    cp -a /tmp/libwine-i386/usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/x86_64-linux-gnu/wine/ &&
    rm -rf /tmp/libwine-i386 libwine_*_i386.deb" >> "$log" 2>&1 || fail "unpacking libwine:i386 $version"
  in_root "$root" localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 >> "$log" 2>&1 || fail "making the ja_JP.UTF-8 locale"
  in_root "$root" apt-get clean
  echo "$version" > "$root/.vx-wine-version"
  local key="$suite-wine-$version"
  rm -rf "${cache:?}/$key"
  mv "$root" "$cache/$key"
  ln -sfn "$key" "$cache/current"
  trap - EXIT
  rm -rf "$tmp"
  say "Wine $version ready in $cache/$key"
}

ensure_root() {
  local current="$cache/current"
  if [ -d "$current/usr" ] && [ -n "$(installed_version "$current")" ]; then
    local have want
    have=$(installed_version "$current")
    want=$(candidate_version "$current")
    if [ -z "$want" ]; then
      say "Debian's mirror did not answer: keeping Wine $have"
    elif [ "$want" != "$have" ]; then
      say "Debian now has Wine $want (the root has $have): making a new root"
      make_root
    fi
  else
    make_root
  fi
  readlink -f "$current"
}

# The root in use, made when there is none. Whether Debian has a newer Wine
# is asked once per run of the tests (make deps-win runs this script with
# no arguments), not at every program started in the root.
root_in_use() {
  local current="$cache/current"
  if [ -d "$current/usr" ] && [ -n "$(installed_version "$current")" ]; then
    readlink -f "$current"
  else
    ensure_root
  fi
}

run_in_root() {
  local root dirs=()
  root=$(root_in_use)
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do dirs+=("$(readlink -f "$1")"); shift; done
  [ "${1:-}" = "--" ] || { echo "usage: $0 run DIR... -- COMMAND [ARGS...]" >&2; exit 2; }
  shift
  unshare --mount --propagation private -- bash -c '
    root=$1; shift
    ndirs=$1; shift
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --rbind /tmp "$root/tmp"
    for ((i = 0; i < ndirs; i++)); do
      mkdir -p "$root$1"
      mount --rbind "$1" "$root$1"
      shift
    done
    exec chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM="${TERM:-dumb}" \
      VX_IN_WINE_ROOT=1 ${VX_WINE_PROGRAM_SECONDS:+VX_WINE_PROGRAM_SECONDS=$VX_WINE_PROGRAM_SECONDS} \
      bash -c '"'"'cd -- "$1" 2> /dev/null || cd /; shift; exec "$@"'"'"' in_root "$PWD" "$@"' \
    run_in_root "$root" "${#dirs[@]}" "${dirs[@]}" "$@"
}

case "${1:-}" in
  "") ensure_root ;;
  run) shift; run_in_root "$@" ;;
  *) echo "usage: $0 [run DIR... -- COMMAND [ARGS...]]" >&2; exit 2 ;;
esac
