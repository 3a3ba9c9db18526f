#!/usr/bin/env bash
# Sets up, builds, and runs every test: our GoogleTest tests and each of the
# suite's test cases as a CTest test of its own. SANITIZE=1 does the same in
# the sanitizer build. Extra arguments go to ctest (for example -R CssParser).
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$("$root_dir/scripts/build.sh" | tail -n1)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root_dir/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 600 "$@"
