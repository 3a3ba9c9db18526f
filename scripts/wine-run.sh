#!/usr/bin/env bash
# Runs a Windows program under Wine: scripts/wine-run.sh <program.exe> [args...]
# Wine's prefix is WINEPREFIX when set, else "wineprefix" in the build
# directory that holds the program (the nearest directory above it with a
# CMakeCache.txt), so that nothing outside the build directory is touched.
set -euo pipefail
program="$1"
if [ -z "${WINEPREFIX:-}" ]; then
  dir="$(cd "$(dirname "$program")" && pwd)"
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    echo "wine-run: $program is not in a build directory; set WINEPREFIX" >&2; exit 2
  fi
  export WINEPREFIX="$dir/wineprefix"
fi
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine stores file names in the Unix locale's encoding: UTF-8, whatever the
# caller's locale, so that every Windows file name can be stored.
export LC_ALL=C.UTF-8
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine="$(command -v wine64 || command -v wine)"
exec "$wine" "$@"
