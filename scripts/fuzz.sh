#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short time (FUZZ_SECONDS, default 15).
# A crash or a sanitizer report fails the run; the input that caused it is left in build/fuzz/artifacts.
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
cmake -S . -B build/fuzz -G Ninja -DVYK_FUZZ=ON -DVYK_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz --target fuzz
seconds=${FUZZ_SECONDS:-15}
mkdir -p build/fuzz/artifacts
for target in build/fuzz/fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  # Seeds: the checked-in ARJ fixtures for the ARJ reader (first byte 0 selects whole archives).
  if [ "$name" = arj_fuzz ]; then
    for f in tests/base/data/arj/*.arj; do (printf '\0'; cat "$f") >"$corpus/seed-$(basename "$f")"; done
  fi
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix=build/fuzz/artifacts/"$name"- "$corpus" >build/fuzz/"$name".log 2>&1 ||
    { tail -n 40 build/fuzz/"$name".log; echo "fuzz: $name failed"; exit 1; }
  tail -n 1 build/fuzz/"$name".log
done
