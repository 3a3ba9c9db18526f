#!/usr/bin/env bash
# Runs the 113-case suite as an unprivileged user, for whom a file or a
# directory without write permission really refuses writes (root ignores the
# missing bits, so the read-only rows never meet a refusal as root).
#
#   scripts/run-unprivileged.sh --linux <bin dir>   ut-runner and UT_HtmlToIpConverter.so
#   scripts/run-unprivileged.sh --wine <bin dir>    the same .exe and .dll under Wine
#
# The user ("htmltoip-test", no home, no login) is created when missing. Its
# home, temporary directory and Wine prefix lie in "unprivileged/" beside the
# bin directory, owned by that user. Must run as root.
set -euo pipefail
mode="$1"
bin="$(cd "$2" && pwd)"
user=htmltoip-test

if [ "$(id -u)" -ne 0 ]; then
  echo "run-unprivileged: must run as root (it creates the user and runs as it)" >&2; exit 2
fi
if ! id "$user" >/dev/null 2>&1; then
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
fi

area="$(dirname "$bin")/unprivileged/${mode#--}"
mkdir -p "$area/home" "$area/tmp"
chown -R "$user:" "$(dirname "$area")"
as_user=(runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$area/home" TMPDIR="$area/tmp")
case "$mode" in
  --linux)
    command=("$bin/ut-runner" "$bin/UT_HtmlToIpConverter.so") ;;
  --wine)
    wine=/usr/lib/wine/wine64
    [ -x "$wine" ] || wine="$(command -v wine64)"
    # Wine stores file names in the Unix locale's encoding: UTF-8 always.
    as_user+=(WINEPREFIX="$area/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8)
    command=("$wine" "$bin/ut-runner.exe" "$bin/UT_HtmlToIpConverter.dll") ;;
  *)
    echo "usage: $0 --linux|--wine <bin dir>" >&2; exit 2 ;;
esac
if ! "${as_user[@]}" test -r "${command[-1]}"; then
  echo "run-unprivileged: $user cannot read ${command[-1]} (is a parent directory closed to others?)" >&2; exit 2
fi

log="$area/suite.log"
rc=0
"${as_user[@]}" "${command[@]}" >"$log" 2>&1 || rc=$?
closing="$(tr -d '\r' <"$log" | tail -n1)"
echo "unprivileged (${mode#--}): $closing"
if [ "$rc" -ne 0 ] || [ "$closing" != "113 passed, 0 failed, 0 skipped" ]; then
  tr -d '\r' <"$log" | grep -E '^\[FAIL\]|failed:' | head -n 40 || true
  echo "FAILED: the unprivileged ${mode#--} run (log $log)"
  exit 1
fi
