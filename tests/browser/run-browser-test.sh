#!/usr/bin/env bash
# Loads ipdump's page of a document that holds every content kind in headless
# Chromium and checks the rendered DOM (checks.js): no script error or blocked
# load, formulas typeset, pictures decoded, spanning cells spanning. Keeps the
# page, the DOM dump and a screenshot in OUT_DIR as the test's artifacts.
#   run-browser-test.sh HTMLTOIP IPDUMP OUT_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
htmltoip="$1" ipdump="$2" out="$3"
chromium="${CHROMIUM:-$(command -v chromium || true)}"
if [ -z "$chromium" ]; then
  echo "browser test: chromium not found (scripts/setup.sh installs Debian's chromium)" >&2
  exit 1
fi

rm -rf "$out" && mkdir -p "$out"
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
flags=(--headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$profile")

"$htmltoip" --css "$here/every_kind.css" --units "$here/../../docs/examples/units.txt" \
  -o "$out/every_kind.ip" "$here/every_kind.html"
"$ipdump" --html "$out/every_kind.html" "$out/every_kind.ip"

# The page with the recorder first and the checks last.
page="$(cat "$out/every_kind.html")"
head_marker='<meta charset="utf-8">'
body_marker='</body>'
[[ "$page" == *"$head_marker"* && "$page" == *"$body_marker"* ]] || { echo "browser test: unexpected page" >&2; exit 1; }
page="${page/"$head_marker"/"$head_marker<script>$(cat "$here/recorder.js")</script>"}"
page="${page/"$body_marker"/"<script>$(cat "$here/checks.js")</script>$body_marker"}"
printf '%s\n' "$page" > "$out/checked.html"

"$chromium" "${flags[@]}" --virtual-time-budget=15000 --dump-dom "file://$out/checked.html" \
  > "$out/dom.html" 2> "$out/chromium.log" || true
results="$(sed -n '/<pre id="check-results">/,/<\/pre>/p' "$out/dom.html" | grep -E '^(PASS|FAIL) ' || true)"
"$chromium" "${flags[@]}" --hide-scrollbars --window-size=1000,2200 --screenshot="$out/every_kind.png" \
  "file://$out/every_kind.html" >> "$out/chromium.log" 2>&1 || true

if [ -z "$results" ]; then
  echo "browser test: the checks did not run; Chromium said:" >&2
  tail -n 20 "$out/chromium.log" >&2
  exit 1
fi
echo "$results"
[ -s "$out/every_kind.png" ] || { echo "browser test: no screenshot" >&2; exit 1; }
echo "screenshot: $out/every_kind.png"
! grep -q '^FAIL ' <<<"$results"
