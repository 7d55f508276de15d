// A console reporter that also prints, for each benchmark named "X/ours...", its speed as a ratio to the
// benchmark named as its reference, measured in the same run.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vykbench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Pairs of (benchmark, reference) by name.
  explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end() && r.run_type == Run::RT_Iteration) speed_[r.benchmark_name()] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nSpeed ratios (MB/s of output; same run):\n");
    for (const auto& [ours, ref] : pairs_) {
      auto a = speed_.find(ours), b = speed_.find(ref);
      if (a == speed_.end() || b == speed_.end() || b->second <= 0) continue;
      std::printf("  %-34s %8.1f MB/s   %-30s %8.1f MB/s   ratio %.2f\n", ours.c_str(), a->second / 1e6,
                  ref.c_str(), b->second / 1e6, a->second / b->second);
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, double> speed_;
};

inline int RunWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(pairs));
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
