#!/usr/bin/env bash
# Converts real web pages (the HTML of Debian's python3.11-doc) through the
# public API and measures, in the same run, the bare HTML parser on the same
# bytes: MyHTML, the library's parser, and gumbo as the yardstick. Installs
# python3.11-doc and libgumbo-dev for this measurement only; the library and
# its tests need neither.
#   BUILD_DIR  build directory (default: build)
#   RUNS       runs per measurement, the best counts (default 3)
#   OUT_DIR    where the IP documents go (default /dev/shm: the disk's syncs are not measured)
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root_dir/scripts/setup.sh" >&2

sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
for p in python3.11-doc libgumbo-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$p" >&2
  fi
done

build_dir="${BUILD_DIR:-$root_dir/build}"
cmake -S "$root_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >&2
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target real_pages_bench >&2

pages_root=/usr/share/doc/python3.11/html
mapfile -d '' pages < <(find "$pages_root" -name '*.html' -print0 | sort -z)
out_args=(); [ -n "${OUT_DIR:-}" ] && out_args=(--out "$OUT_DIR")
"$build_dir/bin/real_pages_bench" --runs "${RUNS:-3}" --root "$pages_root" "${out_args[@]}" "${pages[@]}"
