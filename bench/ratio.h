// A console reporter that also prints, for each benchmark named "X/ours...", its speed as a ratio to the
// benchmark named as its reference; and, for the pairs that carry a goal, whether the goal holds.
//
// Speeds are the bytes_per_second counters (the same bytes of work on both sides, so the speed ratio is the
// reference's time over ours). Each pair is measured in rounds, ours then the reference, ours, the reference
// (--benchmark_repetitions=N rounds, default 1), so that both sides of a round see the same stretch of a
// changing load; a pair's ratio is the median of its rounds' ratios. The benchmarks that are no side of any
// pair run once after the pairs.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <set>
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

// A goal on a benchmark's own CPU time per iteration: at most atMostUs microseconds (the median of the rounds).
struct TimeGoal {
  std::string name;
  double atMostUs;
  std::string goal;
};

inline double MedianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Collects every run's speed and CPU time under the round it belongs to, and prints the runs as the console
// reporter does (the context once).
class RoundReporter : public benchmark::ConsoleReporter {
 public:
  struct Sample {
    double bytesPerSecond = 0;  // 0: the run counts no bytes
    double cpuUs = 0;
  };

  bool ReportContext(const Context& context) override {
    if (contextShown_) return true;
    contextShown_ = true;
    return ConsoleReporter::ReportContext(context);
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      Sample s;
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) s.bytesPerSecond = it->second;
      s.cpuUs = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e6;
      last_[r.run_name.str()] = s;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {}  // once, by RunWithRatios, after every round

  void FinalizeAll() { ConsoleReporter::Finalize(); }

  // The sample of the named benchmark's latest run; false when it has not run (or failed).
  bool Take(const std::string& name, Sample* out) {
    auto it = last_.find(name);
    if (it == last_.end()) return false;
    *out = it->second;
    last_.erase(it);
    return true;
  }

 private:
  bool contextShown_ = false;
  std::map<std::string, Sample> last_;
};

// An extended regular expression that matches exactly the name.
inline std::string ExactPattern(const std::string& name) {
  std::string p = "^";
  for (char c : name) {
    if (std::strchr(".^$|()[]{}*+?\\", c)) p += '\\';
    p += c;
  }
  return p + "$";
}

// Takes --benchmark_repetitions=N and --benchmark_report_aggregates_only out of the arguments (the rounds
// replace them); returns N (1 when absent).
inline int TakeRounds(int* argc, char** argv) {
  int rounds = 1, kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--benchmark_repetitions=", 24) == 0) {
      rounds = std::max(1, std::atoi(a + 24));
    } else if (std::strncmp(a, "--benchmark_report_aggregates_only", 34) == 0 ||
               std::strncmp(a, "--benchmark_display_aggregates_only", 35) == 0) {
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  argv[kept] = nullptr;
  return rounds;
}

// VYK_BENCH_VECTORS=avx2 in the environment measures the drawing as a processor without AVX-512 runs it (the
// palette reads' byte permutes turned off), on a machine that has them; VYK_BENCH_VECTORS=plain as one without
// AVX2 runs it.
inline int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios, std::vector<TimeGoal> timeGoals = {}) {
  int widest = rlewalk::kVectorsBytePermutes;
  if (const char* v = std::getenv("VYK_BENCH_VECTORS")) {
    if (std::strcmp(v, "avx2") == 0) widest = rlewalk::kVectorsAvx2;
    if (std::strcmp(v, "plain") == 0) widest = rlewalk::kVectorsPlain;
  }
  const char* names[] = {"plain (SSE2 as the compiler builds the rules)", "avx2", "avx-512 vbmi byte permutes"};
  benchmark::AddCustomContext("vectors", names[rlewalk::LimitVectorPaths(widest)]);
  const int rounds = TakeRounds(&argc, argv);
  benchmark::Initialize(&argc, argv);

  // The user's filter (--benchmark_filter) still chooses what runs: a pair runs when both sides pass it.
  const std::string filter = benchmark::GetBenchmarkFilter();
  const bool all = filter.empty() || filter == "." || filter == "all";
  const bool negative = !all && filter[0] == '-';
  const std::regex re(all ? "." : negative ? filter.substr(1) : filter, std::regex::extended);
  auto chosen = [&](const std::string& name) { return all || std::regex_search(name, re) != negative; };

  RoundReporter reporter;
  std::set<std::string> paired;
  std::map<std::pair<std::string, std::string>, std::vector<RoundReporter::Sample>> oursOf, refOf;
  for (const Ratio& q : ratios) {
    const auto key = std::make_pair(q.ours, q.ref);
    paired.insert(q.ours);
    paired.insert(q.ref);
    if (oursOf.count(key) || !chosen(q.ours) || !chosen(q.ref)) continue;
    auto& ours = oursOf[key];
    auto& ref = refOf[key];
    for (int r = 0; r < rounds; ++r) {
      RoundReporter::Sample a, b;
      benchmark::RunSpecifiedBenchmarks(&reporter, ExactPattern(q.ours));
      benchmark::RunSpecifiedBenchmarks(&reporter, ExactPattern(q.ref));
      if (reporter.Take(q.ours, &a) && reporter.Take(q.ref, &b)) ours.push_back(a), ref.push_back(b);
    }
  }
  std::map<std::string, std::vector<double>> timesOf;
  for (const TimeGoal& g : timeGoals) {
    paired.insert(g.name);
    if (timesOf.count(g.name) || !chosen(g.name)) continue;
    auto& times = timesOf[g.name];
    for (int r = 0; r < rounds; ++r) {
      RoundReporter::Sample a;
      benchmark::RunSpecifiedBenchmarks(&reporter, ExactPattern(g.name));
      if (reporter.Take(g.name, &a)) times.push_back(a.cpuUs);
    }
  }
  // The rest, once.
  if (all) {
    std::string rest;
    for (const std::string& n : paired) {
      std::string e = ExactPattern(n);
      rest += (rest.empty() ? "-" : "|") + e;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter, rest.empty() ? std::string(".") : rest);
  } else {
    benchmark::RunSpecifiedBenchmarks(&reporter, filter);
  }
  reporter.FinalizeAll();
  benchmark::Shutdown();

  // A pair's figures: the median speeds of its rounds, and the median of its rounds' ratios.
  struct Figures {
    double ours = 0, ref = 0, ratio = 0;
  };
  auto figures = [&](const Ratio& q, Figures* f) {
    const auto key = std::make_pair(q.ours, q.ref);
    auto a = oursOf.find(key), b = refOf.find(key);
    if (a == oursOf.end() || a->second.empty()) return false;
    std::vector<double> os, rs, qs;
    for (size_t i = 0; i < a->second.size(); ++i) {
      const double o = a->second[i].bytesPerSecond, r = b->second[i].bytesPerSecond;
      if (o <= 0 || r <= 0) return false;
      os.push_back(o), rs.push_back(r), qs.push_back(o / r);
    }
    f->ours = MedianOf(os), f->ref = MedianOf(rs), f->ratio = MedianOf(qs);
    return true;
  };
  bool anyGoal = !timeGoals.empty();
  std::printf("\nSpeed ratios (MB/s of output; each pair in %d interleaved round%s%s):\n", rounds,
              rounds == 1 ? "" : "s", rounds == 1 ? "" : ", medians");
  for (const Ratio& q : ratios) {
    Figures f;
    if (!figures(q, &f)) continue;
    std::printf("  %-34s %8.1f MB/s   %-30s %8.1f MB/s   ratio %.2f\n", q.ours.c_str(), f.ours / 1e6,
                q.ref.c_str(), f.ref / 1e6, f.ratio);
    anyGoal |= q.atLeast > 0;
  }
  if (!anyGoal) return 0;
  std::printf("\nGoals (ratio = reference time / ours; Nx = our time in times the reference's):\n");
  for (const Ratio& q : ratios) {
    if (q.atLeast <= 0) continue;
    Figures f;
    if (!figures(q, &f)) {
      std::printf("GOAL %-58s not measured\n", q.goal.c_str());
      continue;
    }
    const char* verdict = f.ratio >= q.atLeast ? "holds" : "FAILS";
    if (q.atLeast < 1) {  // a goal against a floor: shown as ours in times the reference's time
      std::printf("GOAL %-58s %6.1fx    needs <= %5.1fx  %s\n", q.goal.c_str(), 1 / f.ratio, 1 / q.atLeast,
                  verdict);
    } else {
      std::printf("GOAL %-58s ratio %6.2f  needs >= %5.2f  %s\n", q.goal.c_str(), f.ratio, q.atLeast, verdict);
    }
  }
  for (const TimeGoal& g : timeGoals) {
    auto it = timesOf.find(g.name);
    if (it == timesOf.end() || it->second.empty()) {
      std::printf("GOAL %-58s not measured\n", g.goal.c_str());
      continue;
    }
    const double us = MedianOf(it->second);
    std::printf("GOAL %-58s %7.0f us  needs <= %4.0f us  %s\n", g.goal.c_str(), us, g.atMostUs,
                us <= g.atMostUs ? "holds" : "FAILS");
  }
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
