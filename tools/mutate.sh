#!/usr/bin/env bash
# Plants the faults of tools/mutants.tsv in the library one at a time and
# reports which tests catch each. Works on a scratch copy of the committed
# tree (HEAD) in build-mutate/, so the working tree is never touched.
#
#   tools/mutate.sh [ID-REGEX]       run every mutant, or those whose id matches
#   tools/mutate.sh --check          only check that every mutant still applies
#
# For each mutant the scratch copy is rebuilt (only what the change touches)
# and ctest runs; a mutant is killed when a test fails. One the compiler
# refuses is reported and not counted.
# The report tells which kinds of test killed it: the module's suite, our
# unit tests, and the golden documents; "before" counts the suite and unit
# tests only, "after" counts all of them. Needs about 30 s per mutant on two
# cores, after a first full build of the scratch copy.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
list="$root/tools/mutants.tsv"
work="${MUTATE_DIR:-$root/build-mutate}"
source_dir="$work/source" build_dir="$work/build"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR=1

# plant FILE ORIGINAL REPLACEMENT: 0 planted, 3 original not found exactly once.
plant() {
  perl -e '
    my ($file, $original, $replacement) = @ARGV;
    $replacement = "" if $replacement eq "(nothing)";
    for ($original, $replacement) { s/\\(.)/$1 eq "n" ? "\n" : $1 eq "t" ? "\t" : $1/ge; }
    open(my $in, "<", $file) or exit 3; local $/; my $text = <$in>; close $in;
    my ($count, $at) = (0, -1);
    while (($at = index($text, $original, $at + 1)) >= 0) { $count++; }
    exit 3 if $count != 1;
    substr($text, index($text, $original), length $original) = $replacement;
    open(my $out, ">", $file) or exit 4; print $out $text; close $out;' "$@"
}

mutants() { grep -v '^#' "$list" | grep -v '^$'; }

fresh_copy() {
  rm -rf "$source_dir" && mkdir -p "$source_dir"
  git -C "$root" archive HEAD | tar -x -C "$source_dir"
  # pugixml's source is fetched by setup, not committed.
  cp -r "$root/third_party/pugixml" "$source_dir/third_party/"
}

if [ "${1:-}" = "--check" ]; then
  fresh_copy
  status=0
  while IFS=$'\t' read -r id file original replacement what; do
    if ! (cd "$source_dir" && plant "$file" "$original" "$replacement"); then
      echo "does not apply: $id ($file)"; status=1
    fi
    git -C "$root" show "HEAD:$file" > "$source_dir/$file"
  done < <(mutants)
  [ "$status" = 0 ] && echo "all $(mutants | wc -l) mutants apply"
  exit "$status"
fi
pattern="${1:-.}"

fresh_copy
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHTMLTOIP_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
echo "building the scratch copy in $build_dir" >&2
cmake --build "$build_dir" -j 2 >"$work/build.log" 2>&1 || { tail -20 "$work/build.log"; exit 1; }
(cd "$build_dir" && ctest -j 2 --timeout 300 >"$work/baseline.log" 2>&1) ||
  { echo "the unchanged copy fails its tests: see $work/baseline.log" >&2; exit 1; }

report="$work/report.tsv"
printf 'id\tresult\tsuite\tunit\tgolden\twhat\n' > "$report"
total=0 before=0 after=0
while IFS=$'\t' read -r id file original replacement what; do
  [[ "$id" =~ $pattern ]] || continue
  if ! (cd "$source_dir" && plant "$file" "$original" "$replacement"); then
    printf '%s\tnot applicable\t-\t-\t-\t%s\n' "$id" "$what" | tee -a "$report"
    continue
  fi
  suite=0 unit=0 golden=0
  if ! cmake --build "$build_dir" -j 2 >"$work/$id.build.log" 2>&1; then
    # A mutant the compiler refuses says nothing about the tests: mend it.
    printf '%s\tdoes not build\t-\t-\t-\t%s\n' "$id" "$what" | tee -a "$report"
    git -C "$root" show "HEAD:$file" > "$source_dir/$file"
    continue
  fi
  total=$((total + 1))
  (cd "$build_dir" && ctest -j 2 --timeout 300 >"$work/$id.test.log" 2>&1) || true
  failed="$build_dir/Testing/Temporary/LastTestsFailed.log"
  if [ -s "$failed" ]; then
    # Suite cases are named by their class (C...Test); golden tests by their fixture.
    grep -qE ':C[A-Za-z0-9]+Test$' "$failed" && suite=1
    grep -qE ':Golden' "$failed" && golden=1
    grep -vE ':C[A-Za-z0-9]+Test$|:Golden|:faulty_library' "$failed" | grep -q . && unit=1
  fi
  rm -f "$failed"
  if [ $((suite + unit + golden)) -gt 0 ]; then result="killed"; else result="SURVIVED"; fi
  [ $((suite + unit)) -gt 0 ] && before=$((before + 1))
  [ $((suite + unit + golden)) -gt 0 ] && after=$((after + 1))
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$id" "$result" "$suite" "$unit" "$golden" "$what" | tee -a "$report"
  git -C "$root" show "HEAD:$file" > "$source_dir/$file"
done < <(mutants)
# Leave the copy's build matching its (unchanged) sources.
cmake --build "$build_dir" -j 2 >/dev/null 2>&1 || true
echo "planted $total: killed $before before the golden documents, $after with them; report: $report"
