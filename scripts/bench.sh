#!/usr/bin/env bash
# Runs every benchmark, each path of the app beside a bare program doing the same work, and writes
# the table of app / bare ratios to build/bench/bench-table.md (and prints it).
#
#   scripts/bench.sh
#
# 1. installs what it needs (scripts/install-deps.sh) and builds the `bench` preset (the release
#    build with the benchmarks);
# 2. runs the in-process benchmarks (Google Benchmark): every benchmark in $PRAVIX_BENCH_REPETITIONS
#    (default 9) repetitions, in random interleaving, compared by their medians;
# 3. runs the real-window benchmark: the app and the bare WebKitGTK program in
#    $PRAVIX_BENCH_PAIRS (default 7) interleaved pairs of runs, under Xvfb (private-x-server.sh) when there is no
#    display.
# Timings are only as quiet as the machine: run it on an otherwise idle one.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)"

build=build/bench
repetitions=${PRAVIX_BENCH_REPETITIONS:-9}
pairs=${PRAVIX_BENCH_PAIRS:-7}

echo "== in-process benchmarks ($repetitions interleaved repetitions; load average $(cut -d' ' -f1-3 /proc/loadavg))"
"$build/bench/pravix_bench" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --table "$build/bench-in-process.md"

runner=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  runner=(scripts/private-x-server.sh)
fi
echo "== real-window benchmark ($pairs interleaved pairs)"
NO_AT_BRIDGE=1 "${runner[@]}" "$build/bench/window/pravix-window-bench" \
  --app "$build/Desktop/pravix" --bare "$build/bench/window/pravix-bare-webview" \
  --shim "$build/bench/window/libpravix_bench_timing.so" --resources Pravix/Resources \
  --pairs "$pairs" --rounds 300 --table "$build/bench-window.md"

{
  echo "| path | app | bare | app / bare | goal | within goal |"
  echo "|---|---|---|---|---|---|"
  tail -n +3 "$build/bench-in-process.md"
  cat "$build/bench-window.md"
} >"$build/bench-table.md"
echo
echo "== $build/bench-table.md (load average $(cut -d' ' -f1-3 /proc/loadavg))"
cat "$build/bench-table.md"
