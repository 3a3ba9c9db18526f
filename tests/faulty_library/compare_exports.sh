#!/usr/bin/env bash
# The stand-in exports exactly the library's HtmlToIp symbols, so the module
# loads against it as against the real library.
#   compare_exports.sh REAL_LIBRARY STAND_IN
set -euo pipefail
exports() { nm -DC --defined-only "$1" | sed -n 's/^[0-9a-f]* [A-Za-z] \(HtmlToIp::.*\)$/\1/p' | sort -u; }
if ! diff <(exports "$1") <(exports "$2"); then
  echo "the stand-in's exports differ from the library's (< library only, > stand-in only)" >&2
  exit 1
fi
