#!/usr/bin/env bash
# Runs the test module against the stand-in library with the faults of one
# case file and compares what ut-runner prints (every check, passed or failed)
# with the case's expected output.
#   run_case.sh CASE UT_RUNNER MODULE STAND_IN_DIRECTORY [--print]
# A case file holds comment lines (#), "fault: ..." lines (Faults.h), at most
# one "filter: ..." line (ut-runner --filter), then "expect:" and the output
# expected, summary line included. --print shows the output instead of
# comparing it, for writing a new case (check every line against what the
# test cases it runs require before you keep it).
set -euo pipefail
case_file="$1" runner="$2" module="$3" standin_dir="$(cd "$4" && pwd)"
print="${5:-}"

faults="$(sed -n 's/^fault: //p' "$case_file")"
filter="$(sed -n 's/^filter: //p' "$case_file")"
expected="$(sed -n '/^expect:$/,$p' "$case_file" | tail -n +2)"

# The module must load the stand-in, not fall back to the real library.
library_dir="$(LD_LIBRARY_PATH="$standin_dir" ldd "$module" | sed -n 's/^\s*libHtmlToIpConverter[^ ]* => \(.*\)\/[^/]* (.*$/\1/p')"
if [ "$(cd "$library_dir" 2>/dev/null && pwd)" != "$standin_dir" ]; then
  echo "the module does not load the stand-in from $standin_dir (it loads from '$library_dir')" >&2; exit 1
fi

args=(--isolate --jobs 2 --timeout 120 --verbose)
[ -n "$filter" ] && args+=(--filter "$filter")
set +e
# Isolated test cases run in a temporary working directory: the library
# directory must be absolute.
actual="$(HTMLTOIP_FAULTS="$faults" LD_LIBRARY_PATH="$standin_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
          "$runner" "${args[@]}" "$module")"
status=$?
set -e
if [ "$status" -ge 2 ]; then
  echo "$actual"; echo "ut-runner could not run the module (status $status)" >&2; exit 1
fi
if [ "$print" = "--print" ]; then
  echo "$actual"; exit 0
fi
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") || true
  echo "$(basename "$case_file"): the module's outcome differs from the expected one (< expected, > actual)" >&2
  exit 1
fi
