#!/usr/bin/env bash
# Uses an installed HtmlToIp as another project would. Installs a build into a
# temporary prefix (or takes PREFIX, an installed tree such as /usr), then:
#   - builds and tests examples/consumer through the CMake package;
#   - builds the same program, and ipdump from its sources, with pkg-config alone;
#   - runs the installed suite with the installed ut-runner, and the tools;
#   - checks that every installed tool reports the project's version.
#   BUILD_DIR  the build to install (default: build)
#   PREFIX     an installed tree to check instead of installing one
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ -z "${PREFIX:-}" ]; then
  build_dir="${BUILD_DIR:-$root_dir/build}"
  PREFIX="$work/prefix"
  cmake --install "$build_dir" --prefix "$PREFIX" >/dev/null
fi
version="$(sed -n 's/^Version: //p' "$(find "$PREFIX" -name htmltoip.pc -print -quit)")"
echo "check-install: HtmlToIp $version in $PREFIX"

echo "check-install: the consumer example through find_package"
cmake -S "$root_dir/examples/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$PREFIX" >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; exit 1; }
cmake --build "$work/consumer" -j2 >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
ctest --test-dir "$work/consumer" --output-on-failure

echo "check-install: the consumer example and ipdump through pkg-config"
pc_dir="$(dirname "$(find "$PREFIX" -name htmltoip.pc -print -quit)")"
flags="$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs htmltoip)"
lib_dir="$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=libdir htmltoip)"
# shellcheck disable=SC2086 # flags are words
c++ -std=c++17 -Wall -Wextra -Werror "$root_dir/examples/consumer/convert_and_read.cpp" $flags \
  -Wl,-rpath,"$lib_dir" -o "$work/convert_and_read"
"$work/convert_and_read" "$root_dir/examples/consumer/page.html"
# shellcheck disable=SC2086
c++ -std=c++17 -Wall -Wextra -Werror "$root_dir"/tools/ipdump/*.cpp $flags -Wl,-rpath,"$lib_dir" -o "$work/ipdump"
"$work/ipdump" --version | grep -qx "ipdump $version"

echo "check-install: the installed suite through the installed runner"
summary="$("$PREFIX/bin/ut-runner" "$(find "$PREFIX" -name UT_HtmlToIpConverter.so -print -quit)" | tail -n1)"
[ "$summary" = "113 passed, 0 failed, 0 skipped" ] || { echo "check-install: suite gave: $summary" >&2; exit 1; }

echo "check-install: the installed tools convert a page and write its HTML page (KaTeX from libjs-katex)"
"$PREFIX/bin/htmltoip" -o "$work/page.ip" "$root_dir/examples/consumer/page.html"
"$PREFIX/bin/ipdump" --html "$work/page.html" "$work/page.ip"
grep -q 'katex' "$work/page.html" && grep -q '<h1 class="ip-heading">Hello</h1>' "$work/page.html"

for tool in htmltoip ipdump ut-runner; do
  got="$("$PREFIX/bin/$tool" --version)"
  [ "$got" = "$tool $version" ] || { echo "check-install: $tool --version gave '$got'" >&2; exit 1; }
done
echo "check-install: passed"
