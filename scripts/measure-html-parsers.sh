#!/usr/bin/env bash
# Measures the library's HTML parser (modest's MyHTML) against gumbo, the
# parser it replaced: conformance on html5lib's tree-construction data, parse-
# only speed on real pages (the HTML of Debian's python3.11-doc), and time
# against nesting depth. Installs libgumbo-dev and python3.11-doc for this
# measurement only; the library and its tests need neither. Figures are in
# docs/html-reading.md.
#   HTML5LIB_DIR  html5lib's tree-construction data (default ../shared/html5lib-tests/tree-construction)
#   MAX_DEPTH     deepest nesting measured without the cap (default 100000; with it: 10 times more)
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root_dir/scripts/setup.sh" >&2

sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
for p in libgumbo-dev python3.11-doc; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$p" >&2
  fi
done

out="$root_dir/build-measure"
mkdir -p "$out"
src="$root_dir/bench/html_parsers"
g++ -std=c++20 -O2 -DNDEBUG -Wall -Wextra -DHTML_PARSERS_WITH_GUMBO -DPUGIXML_WCHAR_MODE \
  -I"$root_dir/src" -I"$root_dir/third_party/pugixml/src" \
  "$src/main.cpp" "$src/TreeDump.cpp" "$src/ModestBackend.cpp" "$src/GumboBackend.cpp" \
  "$root_dir/src/html/ModestParser.cpp" -lmodest -lm -lgumbo -o "$out/html_parser_measure"

# gumbo builds and frees its tree recursively: deep documents need a deep stack.
ulimit -s unlimited 2>/dev/null || ulimit -s 1048576 || true

echo "== conformance"
"$out/html_parser_measure" conformance "${HTML5LIB_DIR:-$root_dir/../shared/html5lib-tests/tree-construction}"
echo "== speed"
mapfile -d '' pages < <(find /usr/share/doc/python3.11/html -name '*.html' -print0 | sort -z)
"$out/html_parser_measure" speed "${pages[@]}"
echo "== depth"
max_depth="${MAX_DEPTH:-100000}"
"$out/html_parser_measure" depth "$max_depth" "$((max_depth * 10))"
