#!/usr/bin/env bash
# Sets the machine up (scripts/setup.sh), then configures and builds.
#   BUILD_DIR   build directory (default: build, or build-asan with SANITIZE=1)
#   SANITIZE=1  AddressSanitizer and UndefinedBehaviorSanitizer build
#   BUILD_TYPE  CMake build type (default: RelWithDebInfo)
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root_dir/scripts/setup.sh" >&2

sanitize="${SANITIZE:-0}"
default_dir="$root_dir/build"
[ "$sanitize" = "1" ] && default_dir="$root_dir/build-asan"
build_dir="${BUILD_DIR:-$default_dir}"
jobs="$(nproc 2>/dev/null || echo 2)"

cmake -S "$root_dir" -B "$build_dir" \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DHTMLTOIP_SANITIZE="$([ "$sanitize" = "1" ] && echo ON || echo OFF)" >&2
cmake --build "$build_dir" -j "$jobs" >&2
# The last line of output names the build directory, for the scripts that call this one.
echo "$build_dir"
