#!/usr/bin/env bash
# Sets up, builds, and runs the UT_HtmlToIpConverter suite through ut-runner.
# Extra arguments go to ut-runner (for example --filter 'CCssParser*' or --isolate).
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$("$root_dir/scripts/build.sh" | tail -n1)"
exec "$build_dir/bin/ut-runner" "$@" "$build_dir/bin/UT_HtmlToIpConverter.so"
