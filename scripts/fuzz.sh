#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a while, starting from its seed corpus.
#
#   scripts/fuzz.sh [--seconds N] [--jobs N] [--build DIR] [--no-build] [--keep DIR] [TARGET...]
#
#   --seconds N   how long each target runs (10)
#   --jobs N      parallel build jobs (the number of processors)
#   --build DIR   use the configured build folder DIR instead of build/fuzz (the `ci` preset's
#                 build/ci builds the fuzz targets beside the tests)
#   --no-build    run what the build folder already holds
#   --keep DIR    keep each target's grown corpus and any failing input under DIR/<target>
#                 (by default they go to a temporary folder, removed unless a target fails)
#   TARGET...     short names (base64, dispatcher, ...); every target when none is given
#
# Each target prints one line: its executions and their rate. A property that does not hold, a
# sanitizer report, a crash, a timeout (one input running longer than 10 s) or running out of
# memory fails the run; the input that did it is kept and named, and replaying it is
# <build folder>/fuzz/fuzz_<target> <that file>. The seed corpora under fuzz/corpus are never changed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=10
jobs=$(nproc)
build_first=yes
build_dir=""
keep=""
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build) build_dir=$2; shift 2 ;;
    --no-build) build_first=no; shift ;;
    --keep) keep=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

if [ -n "$build_dir" ]; then
  [ -f "$build_dir/CMakeCache.txt" ] || { echo "fuzz.sh: $build_dir is no configured build folder" >&2; exit 2; }
  if [ "$build_first" = yes ]; then
    cmake --build "$build_dir" --target pravix_fuzz -j "$jobs"
  fi
else
  build_dir=build/fuzz
  if [ "$build_first" = yes ]; then
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$jobs"
  fi
fi
bin=$build_dir/fuzz
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in fuzz/corpus/*/; do
    targets+=("$(basename "$corpus")")
  done
fi

# A smaller quarantine than AddressSanitizer's default keeps the targets' many small allocations
# from touching fresh pages on every run (about twice the executions); 64 MB still catches uses
# after free within one input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}

work=$keep
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/pravix-fuzz.XXXXXX")
fi
mkdir -p "$work"

failed=0
total=0
for target in "${targets[@]}"; do
  program="$bin/fuzz_$target"
  [ -x "$program" ] || { echo "fuzz.sh: no $program" >&2; exit 2; }
  dir="$work/$target"
  mkdir -p "$dir/corpus" "$dir/found"
  status=0
  # New inputs go to the work corpus; the seeds are read, never written.
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$dir/found/" "$dir/corpus" "fuzz/corpus/$target" >"$dir/log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  runs=${runs:-0}
  total=$((total + runs))
  rate=$((runs / (seconds > 0 ? seconds : 1)))
  if [ "$status" -eq 0 ]; then
    printf 'fuzz: %-16s %10d executions in %s s (%d/s)\n' "$target" "$runs" "$seconds" "$rate"
  else
    failed=$((failed + 1))
    printf 'fuzz: %-16s FAILED after %d executions (status %d)\n' "$target" "$runs" "$status"
    grep -E -m 12 "property does not hold|ERROR: |runtime error|SUMMARY|Test unit written" "$dir/log" | sed 's/^/  | /' || true
    echo "  full log: $dir/log"
  fi
done
echo "fuzz: ${#targets[@]} targets, $total executions, $failed failed"
if [ "$failed" -eq 0 ] && [ -z "$keep" ]; then
  rm -rf "$work"
fi
[ "$failed" -eq 0 ]
