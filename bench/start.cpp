// The start: the real program started headless on the demo data set, a first start (a fresh settings folder
// every run), measured in the CPU time the kernel counts for it (every thread, the loading of its libraries
// included) and in real time, from its start to its end:
//   to_title: the disc without the opening movie, closed 100 ms (of its clock) into the title: the start,
//             the title's first frames and the way out;
//   to_movie: the disc as the demo has it, closed 100 ms into the opening movie.
// Goal: start to title <= 100 ms of CPU (the median of the runs).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/run.h"

namespace {

namespace fs = std::filesystem;

std::vector<double> g_titleCpu;

bool PrepareDiscs() {
  static bool made = false;
  if (made) return true;
  if (!vykbench::BuildDemo()) return false;
  std::error_code e;
  fs::copy(vykbench::g_demo + "/disc", vykbench::g_root + "/disc-without-movie", fs::copy_options::recursive, e);
  if (e) return false;
  for (const auto& f : fs::recursive_directory_iterator(vykbench::g_root + "/disc-without-movie")) {
    if (f.path().extension() == ".avi") fs::remove(f.path(), e);
  }
  made = true;
  return true;
}

double WallSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

void Start(benchmark::State& state, const std::string& disc, std::vector<double>* cpuOut) {
  if (!PrepareDiscs()) {
    state.SkipWithError("the demo data set could not be built");
    return;
  }
  const std::string run = vykbench::g_root + "/start";
  for (auto _ : state) {
    fs::remove_all(run);
    fs::create_directories(run + "/config");
    fs::create_directories(run + "/runtime");
    fs::permissions(run + "/runtime", fs::perms::owner_all);
    std::ofstream(run + "/script") << "at ms 1100 close\n";
    double cpu = 0;
    const double start = WallSeconds();
    const bool ok = vykbench::Run({VYK_GAME_BINARY},
                                  {{"VYKRAN_PLATFORM", "headless"},
                                   {"VYKRAN_HOME", vykbench::g_demo + "/install"},
                                   {"VYKRAN_DRIVES", "Q=" + disc + ":cdrom"},
                                   {"VYKRAN_SCRIPT", run + "/script"},
                                   {"XDG_CONFIG_HOME", run + "/config"},
                                   {"XDG_RUNTIME_DIR", run + "/runtime"},
                                   {"TZ", "UTC"}},
                                  &cpu);
    const double wall = WallSeconds() - start;
    if (!ok) {
      state.SkipWithError("the program did not end with status 0");
      return;
    }
    state.SetIterationTime(wall);
    state.counters["cpu_ms"] = cpu * 1000;
    if (cpuOut) cpuOut->push_back(cpu * 1000);
  }
}

void BM_StartToTitle(benchmark::State& state) {
  PrepareDiscs();
  Start(state, vykbench::g_root + "/disc-without-movie", &g_titleCpu);
}
void BM_StartIntoTheOpeningMovie(benchmark::State& state) {
  PrepareDiscs();
  Start(state, vykbench::g_demo + "/disc", nullptr);
}

}  // namespace

BENCHMARK(BM_StartToTitle)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartIntoTheOpeningMovie)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!vykbench::g_root.empty()) fs::remove_all(vykbench::g_root);
  std::printf("\nGoals:\n");
  if (g_titleCpu.empty()) {
    std::printf("GOAL %-58s not measured\n", "start to title (CPU)");
    return 0;
  }
  std::sort(g_titleCpu.begin(), g_titleCpu.end());
  const double cpu = g_titleCpu[g_titleCpu.size() / 2];
  std::printf("GOAL %-58s %7.1f ms  needs <= %5.1f ms  %s\n", "start to title (CPU, median of the runs)", cpu,
              100.0, cpu <= 100 ? "holds" : "FAILS");
  return 0;
}
