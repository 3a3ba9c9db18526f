#!/usr/bin/env bash
# Fetches the upstream (orig) tarball of a Debian source package and unpacks
# it into a directory, without touching the machine's apt configuration: apt
# is pointed at a private deb-src list derived from the system's own sources.
#   scripts/fetch-debian-source.sh <source package> <destination directory>
# The destination receives the tarball's top directory's contents.
set -euo pipefail
package="$1"
dest="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A deb-src list derived from the machine's own apt sources, so no host name
# lives in this repository.
src_list="$work/src.sources"
if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
  cat /etc/apt/sources.list.d/*.sources | sed 's/^Types:.*$/Types: deb-src/' > "$src_list"
fi
mkdir -p "$work/lists/partial" "$work/parts"
if [ -f /etc/apt/sources.list ]; then
  grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$work/parts/src.list" || true
fi
if [ ! -s "$src_list" ] && [ ! -s "$work/parts/src.list" ]; then
  echo "fetch-debian-source: no apt sources found to derive a deb-src entry from" >&2; exit 1
fi
[ -s "$src_list" ] || src_list=/dev/null
apt_opts=(-o Dir::Etc::sourcelist="$src_list" -o Dir::Etc::sourceparts="$work/parts"
          -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" -qq update
# Only the upstream tarball is needed (and Debian's own files may not download).
# Each line of --print-uris: 'URI' file-name size hash. Only the upstream
# tarball is needed (Debian's own files may not download).
orig="$(cd "$work" && apt-get "${apt_opts[@]}" -qq source --print-uris "$package" \
  | awk '$2 ~ /\.orig\.tar\.[a-z0-9]+$/ {print $2; exit}')"
if [ -z "$orig" ]; then
  echo "fetch-debian-source: no upstream tarball found for $package" >&2; exit 1
fi
(cd "$work" && apt-get "${apt_opts[@]}" -qq source --download-only "$package" >/dev/null 2>&1) || true
tarball="$work/$orig"
if [ ! -f "$tarball" ]; then
  echo "fetch-debian-source: could not download $orig" >&2; exit 1
fi
mkdir -p "$work/x"
tar -xf "$tarball" -C "$work/x"
top="$(find "$work/x" -mindepth 1 -maxdepth 1 -type d | head -n1)"
rm -rf "$dest" && mkdir -p "$dest"
cp -a "$top"/. "$dest"/
