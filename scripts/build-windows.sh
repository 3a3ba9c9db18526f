#!/usr/bin/env bash
# Builds everything for 64-bit Windows with Debian's MinGW-w64 and runs it
# under Wine: the 113-case suite through ut-runner.exe, every GoogleTest
# program, and the tools on the README's example. Then runs the suite once
# more as an unprivileged user, under Wine and (from the Linux build, when
# there is one) natively, so that read-only files and directories really
# refuse writes.
#
#   scripts/build-windows.sh            set up, build into build-windows/, run everything
#   BUILD_DIR=dir                       another build directory
#   LINUX_BUILD_DIR=dir                 the Linux build for the unprivileged native run
#                                       (default build/; skipped when it has no ut-runner)
#   UNPRIVILEGED=0                      skip the unprivileged runs
#   BUILD_TYPE                          CMake build type (default: Release, the quickest to build)
#
# Installs what the machine lacks from Debian's archive (MinGW-w64 with POSIX
# threads, wine64, zlib for MinGW, GoogleTest's sources), cross-builds modest
# from Debian's source package into <build>/deps, and keeps Wine's prefixes in
# the build directory: nothing outside it is touched.
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(mkdir -p "${BUILD_DIR:-$root_dir/build-windows}" && cd "${BUILD_DIR:-$root_dir/build-windows}" && pwd)"
linux_build_dir="${LINUX_BUILD_DIR:-$root_dir/build}"
deps_dir="$build_dir/deps"
toolchain="$root_dir/cmake/toolchains/x86_64-w64-mingw32.cmake"
jobs="$(nproc 2>/dev/null || echo 2)"

# -- setup ---------------------------------------------------------------------
"$root_dir/scripts/setup.sh" >&2
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev googletest passwd)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "build-windows: installing ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >"$build_dir/apt.log" 2>&1 || { cat "$build_dir/apt.log" >&2; exit 1; }
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# -- modest (MyHTML) from Debian's source package ------------------------------
if [ ! -f "$deps_dir/prefix/bin/libmodest.dll" ]; then
  echo "build-windows: cross-building modest" >&2
  [ -f "$deps_dir/modest-src/CMakeLists.txt" ] || "$root_dir/scripts/fetch-debian-source.sh" modest "$deps_dir/modest-src"
  # Its own build turns warnings into errors; GCC 12 warns about a strncpy
  # that copies exactly the characters it means to.
  cmake -S "$deps_dir/modest-src" -B "$deps_dir/modest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-Wno-stringop-truncation \
    -DCMAKE_INSTALL_PREFIX="$deps_dir/prefix" "${launcher[@]}" >"$deps_dir/modest.log" 2>&1 \
    && cmake --build "$deps_dir/modest-build" -j "$jobs" >>"$deps_dir/modest.log" 2>&1 \
    && cmake --install "$deps_dir/modest-build" >>"$deps_dir/modest.log" 2>&1 \
    || { tail -n 40 "$deps_dir/modest.log" >&2; echo "build-windows: modest failed" >&2; exit 1; }
fi

# -- the project -----------------------------------------------------------------
export HTMLTOIP_WINDOWS_DEPS="$deps_dir/prefix"
# Release at -O2 (CMake's -O3 draws GCC 12's false -Wrestrict warnings on
# string concatenation).
cmake -S "$root_dir" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DHTMLTOIP_BUILD_BENCH=OFF "${launcher[@]}" >&2
cmake --build "$build_dir" -j "$jobs" >&2

# -- runs under Wine ---------------------------------------------------------------
bin="$build_dir/bin"
wine_run="$root_dir/scripts/wine-run.sh"
export WINEPREFIX="$build_dir/wineprefix"
# One Wine server for all the runs below (each program starts faster), ended
# when the script ends.
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
mkdir -p "$WINEPREFIX"
# A server already running for the prefix is replaced: one that Wine started
# by itself is not persistent, and ends as soon as its last program does; a
# program starting at that moment fails with "wine client error" (seen about
# once in 30 back-to-back runs).
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine_run" cmd.exe /c exit >/dev/null 2>&1 || true   # sets the prefix up on the first run
status=0
log_dir="$build_dir/logs"
mkdir -p "$log_dir"

# run <name> <log> <pattern of the closing line> <command...>: prints the
# closing line; a run fails when it exits non-zero, prints no closing line or
# outlasts RUN_TIMEOUT seconds (a hang is reported, not waited out). Wine ends
# a crashed program with status 0 after its crash dump, so only the closing
# line tells a crash apart; the log's end is shown when it has none.
run() {
  local name="$1" log="$2" closing="$3"
  shift 3
  local rc=0
  timeout -k 10 "${RUN_TIMEOUT:-900}" "$@" >"$log" 2>&1 || rc=$?
  local line
  line="$(tr -d '\r' <"$log" | grep -E "$closing" | tail -n1 || true)"
  if [ "$rc" -ne 0 ] || [ -z "$line" ]; then
    echo "FAILED: $name (exit status $rc$([ "$rc" -eq 124 ] && echo ': timed out'); log $log)"
    tr -d '\r' <"$log" | grep -E '^\[  FAILED  \]|^\[FAIL\]|failed:' | head -n 40 || true
    if [ -z "$line" ]; then
      echo "-- the log's last lines:"
      tr -d '\r' <"$log" | tail -n 30
    fi
    status=1
  fi
  echo "$name: ${line:-no closing line}"
}

echo "== under Wine: ut-runner.exe UT_HtmlToIpConverter.dll"
run "UT_HtmlToIpConverter.dll" "$log_dir/suite.log" '^[0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$' \
  "$wine_run" "$bin/ut-runner.exe" "$bin/UT_HtmlToIpConverter.dll"
tr -d '\r' <"$log_dir/suite.log" | tail -n1 | grep -qx '113 passed, 0 failed, 0 skipped' \
  || { echo "FAILED: the suite did not give 113 passed, 0 failed"; status=1; }

echo "== under Wine: GoogleTest programs"
for test in "$bin"/*_tests.exe "$bin"/*_test.exe; do
  name="$(basename "$test" .exe)"
  run "$name" "$log_dir/$name.log" '^\[  (PASSED|FAILED)  \] [0-9]+ tests?' "$wine_run" "$test"
done

echo "== under Wine: htmltoip.exe and ipdump.exe on the README's example"
# The script of the tools.example test, without ctest, which would first list
# every GoogleTest program's tests under Wine.
run "tools example" "$log_dir/tools.log" '^passed$' \
  bash -c '"$@" && echo passed' - \
  cmake -DHTMLTOIP="$bin/htmltoip.exe" -DIPDUMP="$bin/ipdump.exe" -DEMULATOR="$wine_run" \
    -DEXAMPLES="$root_dir/docs/examples" -DWORK_DIR="$build_dir/tools/example-run" \
    -P "$root_dir/tools/ToolsExample.cmake"

# -- unprivileged runs -------------------------------------------------------------
if [ "${UNPRIVILEGED:-1}" = "1" ]; then
  echo "== as an unprivileged user"
  "$root_dir/scripts/run-unprivileged.sh" --wine "$bin" || status=1
  if [ -x "$linux_build_dir/bin/ut-runner" ]; then
    "$root_dir/scripts/run-unprivileged.sh" --linux "$linux_build_dir/bin" || status=1
  else
    echo "(no Linux build in $linux_build_dir: its unprivileged run is left out)"
  fi
fi

[ "$status" -eq 0 ] && echo "windows build and Wine runs: passed"
exit "$status"
