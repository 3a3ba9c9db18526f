#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test this project,
# from Debian's archive only, and fetches pugixml's source (built in wide mode
# by CMake, since Debian's libpugixml-dev is narrow and ships no source).
# Idempotent: a second run does nothing that is already done.
set -euo pipefail

root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
third_party="$root_dir/third_party"
pugi_dir="$third_party/pugixml"

packages=(build-essential cmake pkg-config clang libclang-rt-14-dev
          libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev
          libmodest-dev librsvg2-dev libcairo2-dev libdeflate-dev libpng-dev zlib1g-dev fonts-dejavu-core
          nlohmann-json3-dev libgdk-pixbuf-2.0-dev
          dpkg-dev ca-certificates
          doxygen libjs-katex chromium)  # API reference; ipdump --html and its browser test

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/tmp/htmltoip-setup-apt.log 2>&1 || {
      cat /tmp/htmltoip-setup-apt.log >&2; echo "setup: apt-get install failed" >&2; exit 1; }
fi

if [ ! -f "$pugi_dir/src/pugixml.cpp" ]; then
  echo "setup: fetching pugixml source package"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  "$root_dir/scripts/fetch-debian-source.sh" pugixml "$work/pugixml"
  rm -rf "$pugi_dir" && mkdir -p "$pugi_dir"
  cp -r "$work/pugixml/src" "$pugi_dir/src"
  cp "$work/pugixml"/LICENSE* "$pugi_dir/" 2>/dev/null || true
fi
echo "setup: done"
