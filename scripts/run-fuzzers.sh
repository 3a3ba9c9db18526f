#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (or BUILD_DIR), and runs each
# briefly: FUZZ_SECONDS (default 10) each, with scratch files in a temporary
# directory of its own; the whole-conversion fuzzer starts from its seed
# pages, and so does the walk in pieces, the others from an empty corpus. Fails on the first finding.
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root_dir/scripts/setup.sh" >&2
build_dir="${BUILD_DIR:-$root_dir/build-fuzz}"
seconds="${FUZZ_SECONDS:-10}"
fuzzers=(ip_document_reader_fuzzer state_log_reader_fuzzer header_state_reader_fuzzer store_sequence_fuzzer
         css_parser_fuzzer html_reader_fuzzer picture_parser_fuzzer conversion_fuzzer streamed_walk_fuzzer)

CC=clang CXX=clang++ cmake -S "$root_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHTMLTOIP_BUILD_FUZZ=ON -DHTMLTOIP_SANITIZE=ON -DHTMLTOIP_BUILD_TESTS=OFF -DHTMLTOIP_BUILD_BENCH=OFF >&2
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target "${fuzzers[@]}" >&2

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LSAN_OPTIONS="suppressions=$root_dir/tests/lsan.supp:print_suppressions=0"
for fuzzer in "${fuzzers[@]}"; do
  mkdir -p "$work/$fuzzer/corpus" "$work/$fuzzer/tmp"
  options=(-max_total_time="$seconds" -print_final_stats=1)
  if [ "$fuzzer" = conversion_fuzzer ]; then
    cp "$root_dir"/fuzz/conversion/seeds/* "$root_dir"/docs/examples/*.html "$work/$fuzzer/corpus"/
    # Small inputs keep the run fast: each conversion syncs its files to disk.
    options+=(-max_len=8192 -timeout=30 -rss_limit_mb=4096)
  fi
  if [ "$fuzzer" = streamed_walk_fuzzer ]; then
    # Real pages: the tree builder's repairs across blocks that pieces must not cut.
    for seed in "$root_dir"/fuzz/conversion/seeds/* "$root_dir"/docs/examples/*.html; do
      { printf '\001'; cat "$seed"; } > "$work/$fuzzer/corpus/$(basename "$seed")"
    done
    options+=(-max_len=65536 -timeout=30)
  fi
  echo "== $fuzzer (${seconds}s)"
  (cd "$work/$fuzzer" && TMPDIR="$work/$fuzzer/tmp" "$build_dir/bin/$fuzzer" "${options[@]}" corpus \
     > "$work/$fuzzer/output.log" 2>&1 || true)
  grep -E "^stat::number_of_executed_units|ERROR|SUMMARY|Test unit written|runtime error" "$work/$fuzzer/output.log" || true
  # libFuzzer leaves a crash-* / leak-* / timeout-* / oom-* file for every finding;
  # it and the fuzzer's output are kept beside the build, since $work goes.
  if ls "$work/$fuzzer" | grep -qE '^(crash|leak|timeout|oom)-'; then
    kept="$build_dir/findings/$fuzzer"
    mkdir -p "$kept"
    cp "$work/$fuzzer"/crash-* "$work/$fuzzer"/leak-* "$work/$fuzzer"/timeout-* "$work/$fuzzer"/oom-* \
       "$work/$fuzzer/output.log" "$kept"/ 2>/dev/null || true
    tail -n 60 "$work/$fuzzer/output.log" >&2
    echo "run-fuzzers: $fuzzer found a failure; the input and the output are in $kept" >&2
    exit 1
  fi
done
