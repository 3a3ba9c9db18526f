#!/usr/bin/env bash
# Builds the whole-conversion fuzzer with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs it briefly from its seed
# pages. FUZZ_SECONDS (default 60) is the length of the run.
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root_dir/scripts/setup.sh" >&2
build_dir="${BUILD_DIR:-$root_dir/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHTMLTOIP_BUILD_FUZZ=ON -DHTMLTOIP_SANITIZE=ON -DHTMLTOIP_BUILD_TESTS=OFF -DHTMLTOIP_BUILD_BENCH=OFF >&2
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target conversion_fuzzer >&2

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp "$root_dir"/fuzz/conversion/seeds/* "$root_dir"/docs/examples/*.html "$corpus"/
export LSAN_OPTIONS="suppressions=$root_dir/tests/lsan.supp"
# Small inputs keep the run fast: each conversion syncs its files to disk.
"$build_dir/bin/conversion_fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=8192 -timeout=30 \
  -rss_limit_mb=4096 "$corpus"
