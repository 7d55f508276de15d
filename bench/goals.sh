#!/usr/bin/env bash
# Prints every speed goal of the benchmarks with its ratio, measured in the same run as its reference, and
# whether it holds: each pair measured in N interleaved rounds (default 5; ours, the reference, ours, ...) and
# the median of the rounds' ratios; the frame budget takes the worst frame of N runs of each scene.
# Builds the release configuration's benchmarks first. Exit status 1 when a goal fails.
# On a processor with AVX-512 VBMI the drawing programs run a second time as a processor without it runs them
# (VYK_BENCH_VECTORS=avx2: the palette reads' byte permutes off), and their goals must hold on both paths.
#   bench/goals.sh [REPETITIONS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reps=${1:-5}
build=$root/build/release
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench -j4 >/dev/null
status=0
both=0
if grep -qw avx512vbmi /proc/cpuinfo 2>/dev/null && grep -qw avx512bw /proc/cpuinfo 2>/dev/null; then both=1; fi
run() {  # program, label, environment
  local out
  out=$(env $3 "$build/bench/bench_$1" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    2>/dev/null | grep '^GOAL' || true)
  if [ -z "$out" ]; then
    echo "$2: no goals reported (the program failed)"
    status=1
    return
  fi
  echo "$out" | sed "s/^GOAL/$2:/"
  if echo "$out" | grep -q -e FAILS -e 'not measured'; then status=1; fi
}
for program in unpack movie sprites blend grid panels present drawqueue; do
  run "$program" "$program" ""
  case $program in
    sprites | blend | drawqueue) if [ $both = 1 ]; then run "$program" "$program (avx2)" VYK_BENCH_VECTORS=avx2; fi ;;
  esac
done
# The worst path search, every scene's worst frame (the real program on the demo data set) and the start.
for program in route frames start; do
  out=$("$build/bench/bench_$program" --benchmark_repetitions="$reps" 2>/dev/null | grep '^GOAL' || true)
  echo "$out" | sed "s/^GOAL/$program:/"
  if echo "$out" | grep -q FAILS; then status=1; fi
done
exit $status
