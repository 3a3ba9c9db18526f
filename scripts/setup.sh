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
          libmodest-dev librsvg2-dev libcairo2-dev zlib1g-dev fonts-dejavu-core
          dpkg-dev ca-certificates)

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
  # A private deb-src list derived from the machine's own apt sources, so no
  # host name lives in this repository and the system configuration stays as is.
  src_list="$work/src.sources"
  if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
    cat /etc/apt/sources.list.d/*.sources | sed 's/^Types:.*$/Types: deb-src/' > "$src_list"
  fi
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$work/src.list" || true
  fi
  if [ ! -s "$src_list" ] && [ ! -s "$work/src.list" ]; then
    echo "setup: no apt sources found to derive a deb-src entry from" >&2; exit 1
  fi
  [ -s "$src_list" ] && grep -q '^Types: deb-src' "$src_list"
  mkdir -p "$work/lists/partial" "$work/parts"
  [ -s "$work/src.list" ] && cp "$work/src.list" "$work/parts/src.list"
  [ -s "$src_list" ] || src_list=/dev/null
  apt_opts=(-o Dir::Etc::sourcelist="$src_list" -o Dir::Etc::sourceparts="$work/parts"
            -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" -qq update
  (cd "$work" && apt-get "${apt_opts[@]}" -qq source --download-only pugixml)
  mkdir -p "$work/x"
  tar -xzf "$work"/pugixml_*.orig.tar.gz -C "$work/x"
  src_root="$(dirname "$(find "$work/x" -name pugixml.cpp -path '*/src/*' | head -n1)")/.."
  rm -rf "$pugi_dir" && mkdir -p "$pugi_dir"
  cp -r "$src_root/src" "$pugi_dir/src"
  cp "$src_root"/LICENSE* "$pugi_dir/" 2>/dev/null || true
fi
echo "setup: done"
