#!/usr/bin/env bash
# Rewrites the golden dumps in tests/golden/expected/ from the current build
# and shows what changed, for review. Nothing is committed: read the diff line
# by line against the HTML fixtures (and look at the pictures it saves) before
# you commit it.
#   BUILD_DIR  build directory (default: build)
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="${BUILD_DIR:-$root_dir/build}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  BUILD_DIR="$build_dir" "$root_dir/scripts/build.sh" >/dev/null
fi
cmake --build "$build_dir" -j 2 --target golden_tests >&2

pictures="$build_dir/golden-pictures"
rm -rf "$pictures" && mkdir -p "$pictures"
GOLDEN_UPDATE=1 GOLDEN_PICTURES="$pictures" "$build_dir/bin/golden_tests" --gtest_brief=1 >&2

cd "$root_dir"
git add --intent-to-add tests/golden/expected
git --no-pager diff --stat -- tests/golden/expected
git --no-pager diff -- tests/golden/expected
echo "Pictures of this run, for review: $pictures" >&2
