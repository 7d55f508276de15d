// The game's random generator against the C runtime's, the reference.
#include "base/rand.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

static void BM_GameRand(benchmark::State& state) {
  GameSrand(1);
  for (auto _ : state) benchmark::DoNotOptimize(GameRand());
}
BENCHMARK(BM_GameRand);

static void BM_ReferenceStdRand(benchmark::State& state) {
  std::srand(1);
  for (auto _ : state) benchmark::DoNotOptimize(std::rand());
}
BENCHMARK(BM_ReferenceStdRand);
