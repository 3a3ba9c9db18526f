#!/usr/bin/env bash
# The .deb on a fresh Debian 12: makes a minimal system in a folder with
# debootstrap, installs the package there with apt-get (so every dependency it
# needs must be declared), adds a compiler and CMake, and runs
# scripts/check-install.sh against /usr inside it. Needs root and Debian's
# archive; downloads about 150 MB.
#   BUILD_DIR  the build to package (default: build)
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root_dir/build}"
export DEBIAN_FRONTEND=noninteractive

if ! command -v debootstrap >/dev/null; then
  apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi
work="$(mktemp -d /var/tmp/htmltoip-fresh.XXXXXX)"
system="$work/system"
cleanup() {
  mountpoint -q "$system/proc" && umount "$system/proc"
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb="$(find "$work/out" -maxdepth 1 -name 'htmltoip_*.deb' -print -quit)"

mirror="$(sed -n 's/^URIs: //p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)"
echo "check-deb-fresh: a minimal Debian 12 from ${mirror:=http://deb.debian.org/debian}"
debootstrap --variant=minbase bookworm "$system" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 30 "$work/debootstrap.log" >&2; exit 1; }
# The machine's own sources (with its security updates), as a fresh install would have them.
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  rm -f "$system/etc/apt/sources.list"
  cp /etc/apt/sources.list.d/debian.sources "$system/etc/apt/sources.list.d/"
fi
mount -t proc proc "$system/proc"

mkdir -p "$system/src/scripts" "$system/src/tools" "$system/src/examples"
cp "$deb" "$system/tmp/"
cp "$root_dir/scripts/check-install.sh" "$system/src/scripts/"
cp -r "$root_dir/examples/consumer" "$system/src/examples/"
cp -r "$root_dir/tools/ipdump" "$system/src/tools/"

echo "check-deb-fresh: installing $(basename "$deb") with its dependencies, and a compiler"
chroot "$system" apt-get update -qq >/dev/null
chroot "$system" apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" \
  g++ make cmake pkg-config >"$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log" >&2; exit 1; }
chroot "$system" env PREFIX=/usr HOME=/root /src/scripts/check-install.sh
echo "check-deb-fresh: passed"
