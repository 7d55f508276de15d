#!/usr/bin/env bash
# Prints every speed goal of the benchmarks with its ratio, measured in the same run as its reference, and
# whether it holds: the medians of N repetitions (default 5) of each benchmark program that states goals.
# Builds the release configuration's benchmarks first. Exit status 1 when a goal fails.
#   bench/goals.sh [REPETITIONS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reps=${1:-5}
build=$root/build/release
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench -j4 >/dev/null
status=0
for program in unpack movie sprites blend; do
  out=$("$build/bench/bench_$program" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    2>/dev/null | grep '^GOAL' || true)
  echo "$out" | sed "s/^GOAL/$program:/"
  if echo "$out" | grep -q FAILS; then status=1; fi
done
# The worst path search, every scene's worst frame (the real program on the demo data set) and the start.
for program in route frames start; do
  out=$("$build/bench/bench_$program" --benchmark_repetitions="$reps" 2>/dev/null | grep '^GOAL' || true)
  echo "$out" | sed "s/^GOAL/$program:/"
  if echo "$out" | grep -q FAILS; then status=1; fi
done
exit $status
