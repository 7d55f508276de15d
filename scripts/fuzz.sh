#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, seeds each target's corpus from the project's writers (fuzz_seeds)
# and runs every target for FUZZ_SECONDS (default 15), FUZZ_JOBS of them at a time (default 2). FUZZ_TARGETS
# (names, blank-separated) runs only those. Each target's log is build/fuzz/<target>.log; the summary gives per
# target the executions (libFuzzer's stat::number_of_executed_units) and the coverage at the end (its last
# "cov:" and "ft:"). A crash, a sanitizer report, a hang (10 s an input) or a way out taken fails the run;
# the input that caused it is left in build/fuzz/artifacts.
#   FUZZ_SECONDS=600 FUZZ_JOBS=4 scripts/fuzz.sh     the longer run
# FUZZ_BUILD_JOBS bounds the build's compiles at once (default: the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
# ccache, when there is one, shares the compiled objects between builds; FUZZ_BUILD_JOBS (default: the cores)
# bounds the compiles at once. Line tables are all the debug information a sanitizer's or libFuzzer's report
# needs (its stack's files and lines); the full debug information makes every object slower to build and
# larger to link.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/fuzz -G Ninja -DVYK_FUZZ=ON -DVYK_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only >/dev/null
cmake --build build/fuzz --target fuzz -j "${FUZZ_BUILD_JOBS:-$(nproc)}"
seconds=${FUZZ_SECONDS:-15}
jobs=${FUZZ_JOBS:-2}
# Absolute: the targets that read files make their program folder the current directory.
out=$PWD/build/fuzz
mkdir -p "$out/artifacts" "$out/corpus"

# The demo data set, whose own files (its maps, portraits and movies) seed the targets that read them: made
# afresh by the demo builder of the release build (configured and built here when missing; the builder needs the
# CP932 literals the fuzz build leaves out).
[ -f build/release/CMakeCache.txt ] ||
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build/release --target vykdemo vykdata -j "${FUZZ_BUILD_JOBS:-$(nproc)}" >/dev/null
rm -rf "$out/demo"
build/release/tools/demo/vykdemo "$out/demo" >/dev/null

# Seeds: the writers' valid inputs of every target and the demo's files, the checked-in ARJ fixtures for the
# ARJ reader (first byte 0 selects whole archives) and the movie fixtures for the movie reader (first byte 1:
# the stream path, 0: frame by index).
"$out/fuzz/fuzz_seeds" "$out/corpus" "$out/demo"
mkdir -p "$out/corpus/arj_fuzz" "$out/corpus/movie_fuzz"
for f in tests/base/data/arj/*.arj; do (printf '\0'; cat "$f") >"$out/corpus/arj_fuzz/seed-$(basename "$f")"; done
for f in tests/sound/movies/*.avi; do
  (printf '\1'; cat "$f") >"$out/corpus/movie_fuzz/seed-stream-$(basename "$f")"
  (printf '\0'; cat "$f") >"$out/corpus/movie_fuzz/seed-frames-$(basename "$f")"
done
# The staff roll's walkers also start from the demo's own strips and list, unpacked by the inspector:
# selectors for a strip (direct colour, 5-6-5, the widest path, at the screen's top) and for the list (at its
# first row).
demo=$out/demo
vykdata=build/release/tools/vykdata/vykdata
if [ -d "$demo/install" ] && [ -x "$vykdata" ]; then
  mkdir -p "$out/corpus/staffroll_fuzz"
  for name in ed02_0 ed02_3 staff; do
    if [ "$name" = staff ]; then sel='\010\000\010\000\000\002'; else sel='\011\040\010\000\000\000'; fi
    { printf "$sel"; "$vykdata" unpack "$demo/install" 0 "$name._sp"; } >"$out/corpus/staffroll_fuzz/seed-demo-$name" ||
      rm -f "$out/corpus/staffroll_fuzz/seed-demo-$name"
  done
fi

targets=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  for name in $FUZZ_TARGETS; do
    [ -x "$out/fuzz/$name" ] || { echo "fuzz: no target $name"; exit 1; }
    targets+=("$name")
  done
else
  for target in "$out"/fuzz/*_fuzz; do targets+=("$(basename "$target")"); done
fi

# One target: its corpus (seeds included), its dictionary when fuzz/<target>.dict exists; the status is kept
# beside the log.
run() {
  local name=$1 dict=()
  mkdir -p "$out/corpus/$name"
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  local status=0
  "$out/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" >"$out/$name.log" 2>&1 || status=$?
  echo "$status" >"$out/$name.status"
}

echo "fuzz: ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
running=0
for name in "${targets[@]}"; do
  rm -f "$out/$name.status"
  run "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=0
printf '%-18s %12s %8s %8s  %s\n' target executions cov ft result
for name in "${targets[@]}"; do
  log=$out/$name.log
  status=$(cat "$out/$name.status" 2>/dev/null || echo "?")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | tail -n 1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2 || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2 || true)
  result=ok
  [ "$status" = 0 ] || { result="FAILED (status $status)"; failed=1; }
  printf '%-18s %12s %8s %8s  %s\n' "$name" "${execs:--}" "${cov:--}" "${ft:--}" "$result"
done
if [ "$failed" -ne 0 ]; then
  for name in "${targets[@]}"; do
    [ "$(cat "$out/$name.status" 2>/dev/null)" = 0 ] && continue
    echo "---- $name ($out/$name.log)"
    tail -n 40 "$out/$name.log"
  done
  echo "fuzz: failed"
  exit 1
fi
