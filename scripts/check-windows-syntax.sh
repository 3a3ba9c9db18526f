#!/usr/bin/env bash
# Compiles the portable sources for 64-bit Windows (MinGW-w64, 16-bit wchar_t,
# the _WIN32 branches of the platform layers) without linking, to catch code
# that assumes this platform. Sources that need modest, librsvg, cairo, glib or
# zlib headers are skipped: those libraries are not installed for MinGW here.
# Installs Debian's g++-mingw-w64-x86-64-posix when it is missing.
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root_dir"
"$root_dir/scripts/setup.sh" >/dev/null

cxx=x86_64-w64-mingw32-g++-posix
if ! command -v "$cxx" >/dev/null; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    g++-mingw-w64-x86-64-posix >/dev/null
fi

# The headers CMake generates, with placeholder versions: only their syntax matters here.
generated="$(mktemp -d)"
trap 'rm -rf "$generated"' EXIT
mkdir -p "$generated/HtmlToIp"
sed 's/@[A-Z_]*@/0/g' cmake/HtmlToIpVersion.h.in > "$generated/HtmlToIp/Version.h"

common=(-fsyntax-only -Wall -Wextra -Werror -DPUGIXML_WCHAR_MODE -Iinclude -I"$generated" -Ithird_party/pugixml/src
        -DUT_RUNNER_VERSION='"0"')
status=0
check() {
  if ! "$cxx" "$@"; then status=1; fi
}
for f in UnitTestBase/src/*.cpp; do
  check -std=c++17 "${common[@]}" -DUNITTESTBASE_BUILDING -IUnitTestBase/include "$f"
done
for f in UnitTestBase/runner/*.cpp; do
  check -std=c++20 "${common[@]}" -IUnitTestBase/include -IUnitTestBase/runner "$f"
done
while IFS= read -r f; do
  check -std=c++17 "${common[@]}" -IUnitTestBase/include -IUnitTests/UT_HtmlToIpConverter "$f"
done < <(find UnitTests -name '*.cpp' | sort)
while IFS= read -r f; do
  if grep -qE '#include [<"](myhtml|librsvg|cairo|glib|zlib)|html/Modest(Parser|TreeConverter).h' "$f"; then
    echo "skipped (needs a library not built for Windows here): $f"
    continue
  fi
  check -std=c++20 "${common[@]}" -DHTMLTOIP_BUILDING_LIBRARY -Isrc "$f"
done < <(find src -name '*.cpp' | sort)
[ "$status" -eq 0 ] && echo "windows syntax check: clean"
exit "$status"
