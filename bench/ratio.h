// A console reporter that also prints, for each benchmark named "X/ours...", its speed as a ratio to the
// benchmark named as its reference, measured in the same run; and, for the pairs that carry a goal, whether
// the goal holds.
//
// Speeds are the bytes_per_second counters (the same bytes of work on both sides, so the speed ratio is the
// reference's time over ours). With --benchmark_repetitions=N the medians of the N runs are compared (each
// benchmark's runs are interleaved with nothing else, but ours and the reference still run minutes apart at
// most, under the same load); without it, the single runs.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/rlewalk.h"

namespace vykbench {

// One comparison: ours against a reference. atLeast > 0 makes it a goal: the speed ratio ours / reference
// must be at least atLeast (a goal "within N x the memcpy floor" is atLeast = 1 / N). `goal` names it.
struct Ratio {
  Ratio(std::string o, std::string r, double least = 0, std::string g = {})
      : ours(std::move(o)), ref(std::move(r)), atLeast(least), goal(std::move(g)) {}
  std::string ours;
  std::string ref;
  double atLeast;
  std::string goal;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      auto it = r.counters.find("bytes_per_second");
      if (it == r.counters.end()) continue;
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Iteration) {
        if (!median_.count(name)) single_[name] = it->second;
      } else if (r.aggregate_name == "median") {
        median_[name] = it->second;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    bool anyGoal = false;
    std::printf("\nSpeed ratios (MB/s of output; same run%s):\n", median_.empty() ? "" : "; medians");
    for (const Ratio& q : ratios_) {
      double a = 0, b = 0;
      if (!Speed(q.ours, &a) || !Speed(q.ref, &b) || b <= 0) continue;
      std::printf("  %-34s %8.1f MB/s   %-30s %8.1f MB/s   ratio %.2f\n", q.ours.c_str(), a / 1e6, q.ref.c_str(),
                  b / 1e6, a / b);
      anyGoal |= q.atLeast > 0;
    }
    if (!anyGoal) return;
    std::printf("\nGoals (ratio = reference time / ours; Nx = our time in times the reference's):\n");
    for (const Ratio& q : ratios_) {
      if (q.atLeast <= 0) continue;
      double a = 0, b = 0;
      if (!Speed(q.ours, &a) || !Speed(q.ref, &b) || b <= 0) {
        std::printf("GOAL %-58s not measured\n", q.goal.c_str());
        continue;
      }
      double ratio = a / b;
      const char* verdict = ratio >= q.atLeast ? "holds" : "FAILS";
      if (q.atLeast < 1) {  // a goal against a floor: shown as ours in times the reference's time
        std::printf("GOAL %-58s %6.1fx    needs <= %5.1fx  %s\n", q.goal.c_str(), 1 / ratio, 1 / q.atLeast,
                    verdict);
      } else {
        std::printf("GOAL %-58s ratio %6.2f  needs >= %5.2f  %s\n", q.goal.c_str(), ratio, q.atLeast, verdict);
      }
    }
  }

 private:
  bool Speed(const std::string& name, double* out) const {
    auto m = median_.find(name);
    if (m != median_.end()) {
      *out = m->second;
      return true;
    }
    auto s = single_.find(name);
    if (s == single_.end()) return false;
    *out = s->second;
    return true;
  }

  std::vector<Ratio> ratios_;
  std::map<std::string, double> single_, median_;
};

// VYK_BENCH_VECTORS=avx2 in the environment measures the drawing as a processor without AVX-512 runs it (the
// palette reads' byte permutes turned off), on a machine that has them; VYK_BENCH_VECTORS=plain as one without
// AVX2 runs it.
inline int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
  int widest = rlewalk::kVectorsBytePermutes;
  if (const char* v = std::getenv("VYK_BENCH_VECTORS")) {
    if (std::strcmp(v, "avx2") == 0) widest = rlewalk::kVectorsAvx2;
    if (std::strcmp(v, "plain") == 0) widest = rlewalk::kVectorsPlain;
  }
  const char* names[] = {"plain (SSE2 as the compiler builds the rules)", "avx2", "avx-512 vbmi byte permutes"};
  benchmark::AddCustomContext("vectors", names[rlewalk::LimitVectorPaths(widest)]);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// The reference most goals are stated against: memcpy of the same number of bytes, in the same run.
inline void MemcpyReference(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

}  // namespace vykbench
