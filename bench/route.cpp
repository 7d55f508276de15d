// The tile path search: the largest map (160 x 160, open) searched corner to corner with an event's 20,000
// limit, the same map with the walker walled in (the search runs to its limit: the worst case), and a
// person's 200-limit search on a town-sized map, found and not found. Goal: the worst case (the walled-in
// search) within 1 ms, so that no frame spikes from a route (the median of the repetitions, or the single run).
#include "field/route.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

std::vector<uint8_t> Terrain;

void Map(int32_t w, int32_t h) {
  Terrain.assign(static_cast<size_t>(w) * h, 0);
  AllocPathGrid(w, h, Terrain.data());
}
void Block(int32_t x, int32_t y) { Terrain[y * PathGrid.width + x] = 0x01; }

void Search(benchmark::State& state, int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t limit, int32_t want) {
  int32_t steps = 0;
  for (auto _ : state) {
    if (SearchPath(sx, sy, tx, ty, limit) != want) state.SkipWithError("unexpected answer");
    int32_t x, y;
    while (PathStepBack(&x, &y) == 2) ++steps;
    benchmark::DoNotOptimize(steps);
  }
}

void BM_LargestOpenMap(benchmark::State& state) {
  Map(160, 160);
  Search(state, 0, 0, 159, 159, kEventRouteSearchLimit, 1);
}

void BM_LargestMapWalledIn(benchmark::State& state) {
  Map(160, 160);
  for (int32_t i = 0; i < 3; ++i) Block(79 + i, 79), Block(79 + i, 81), Block(79, 79 + i), Block(81, 79 + i);
  Search(state, 0, 0, 80, 80, kEventRouteSearchLimit, 0);
}

// A 40 x 30 town: houses of 4 x 3 in rows; a person walks round one of them.
void Town() {
  Map(40, 30);
  for (int32_t by = 2; by < 28; by += 6) {
    for (int32_t bx = 2; bx < 38; bx += 7) {
      for (int32_t y = by; y < by + 3; ++y) {
        for (int32_t x = bx; x < bx + 4; ++x) Block(x, y);
      }
    }
  }
}

void BM_PersonRouteFound(benchmark::State& state) {
  Town();
  Search(state, 15, 11, 4, 0, kRouteSearchLimit, 1);
}

void BM_PersonRouteLimit(benchmark::State& state) {
  Town();
  Block(20, 19), Block(21, 19), Block(22, 19), Block(20, 21), Block(21, 21), Block(22, 21), Block(20, 20),
      Block(22, 20);
  Search(state, 1, 1, 21, 20, kRouteSearchLimit, 0);
}

}  // namespace

BENCHMARK(BM_LargestOpenMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargestMapWalledIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersonRouteFound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PersonRouteLimit)->Unit(benchmark::kMicrosecond);

namespace {

// Keeps the walled-in search's time per search (the median when there are repetitions).
class WorstSearchReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_name.str() != "BM_LargestMapWalledIn") continue;
      const double ms = r.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                        benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (r.run_type == Run::RT_Iteration && !median) worst = ms;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") worst = ms, median = true;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double worst = -1;
  bool median = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  WorstSearchReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nGoals:\n");
  if (reporter.worst < 0) {
    std::printf("GOAL %-58s not measured\n", "worst path search (LargestMapWalledIn)");
  } else {
    std::printf("GOAL %-58s %7.3f ms  needs <= %5.3f ms  %s\n", "worst path search (LargestMapWalledIn)",
                reporter.worst, 1.0, reporter.worst <= 1.0 ? "holds" : "FAILS");
  }
  return 0;
}
