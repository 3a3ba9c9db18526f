#!/usr/bin/env bash
# Cross-builds the framework, ut-runner and the runner's sample test module
# for 64-bit Windows with MinGW-w64 and runs them under Wine, in-process and
# isolated (CreateProcess, TMP/TEMP redirection, crash and timeout handling).
# Installs Debian's g++-mingw-w64-x86-64-posix and wine64 when missing.
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root_dir/build-windows}"
cxx=x86_64-w64-mingw32-g++-posix
wine=/usr/lib/wine/wine64

missing=()
command -v "$cxx" >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
[ -x "$wine" ] || missing+=(wine64)
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p "$out"
cd "$out"
link=(-static-libgcc -static-libstdc++)
"$cxx" -std=c++17 -O1 -shared -DUNITTESTBASE_BUILDING -I"$root_dir/UnitTestBase/include" \
  "$root_dir"/UnitTestBase/src/*.cpp -o UnitTestBase.dll -Wl,--out-implib,libUnitTestBase.a "${link[@]}"
"$cxx" -std=c++20 -O1 -I"$root_dir/UnitTestBase/include" -I"$root_dir/UnitTestBase/runner" \
  "$root_dir"/UnitTestBase/runner/*.cpp -L. -lUnitTestBase -o ut-runner.exe "${link[@]}"
"$cxx" -std=c++17 -O1 -shared -I"$root_dir/UnitTestBase/include" "$root_dir/tests/runner/SampleModule.cpp" \
  -L. -lUnitTestBase -o sample.dll "${link[@]}"
cp "$(dirname "$("$cxx" -print-file-name=libwinpthread-1.dll)")/libwinpthread-1.dll" . 2>/dev/null \
  || cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll .

export WINEDEBUG=-all WINEPREFIX="$out/wineprefix"
status=0
expect() {  # expect <description> <pattern> <output>
  if ! grep -qF -- "$2" <<<"$3"; then echo "FAILED: $1 (no '$2')"; status=1; fi
}
list="$("$wine" ut-runner.exe --list sample.dll 2>/dev/null | tr -d '\r')"
expect "ids are readable class names" $'CPassingTest\tPassing checks' "$list"
run="$("$wine" ut-runner.exe --isolate --timeout 5 --jobs 2 sample.dll 2>/dev/null | tr -d '\r')" || true
expect "an exception is reported" "exception escaped run: std::runtime_error: boom" "$run"
expect "a crash becomes a failure" "[FAIL] CCrashingTest" "$run"
expect "a hang times out" "timed out after 5 s" "$run"
expect "each test has its own temporary directory" "sample_leftover.txt" "$run"
expect "the summary counts test cases" "4 passed, 5 failed, 1 skipped" "$run"
[ "$status" -eq 0 ] && echo "windows runner check: passed"
exit "$status"
