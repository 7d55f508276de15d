// The frame budget: the real program plays scripted stretches of the demo headless (VYKRAN_FRAME_TIMES on)
// and each scene's frames are measured in CPU time: the median, the worst frame outside a load, and the worst
// load frame (a frame that opened a file: a map, a battle's set-up, a movie's opening), each worst with where
// its time went. Goals: every scene's worst frame outside a load <= 1 ms, a load's frame <= 3 ms.
//
// With --benchmark_repetitions=N each scene is played N times and the goals take the median of the N runs'
// figures (a loaded machine puts a stray slow frame into any single run).
//
// The scripts follow the replay tests (tests/replay): the opening movie is skipped at 1.5 s, New Game is
// at (250, 290), Load at (280, 357), the saved slot at (200, 165); the shop's clicks are its replay's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/run.h"

namespace {

namespace fs = std::filesystem;

struct Frame {
  uint32_t number = 0, ms = 0;
  int64_t total = 0;
  std::string zones;  // "game=.. draw=.. ..."
  uint32_t opens = 0;
};

struct Scene {
  const char* name;
  std::string script;  // the whole run's script
  uint32_t from, to;   // the scene's frames: those that end in [from, to) of the clock
};

std::string Click(int t, int x, int y) {
  return "at ms " + std::to_string(t) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\nat ms " +
         std::to_string(t + 50) + " button left down\nat ms " + std::to_string(t + 100) + " button left up\n";
}

const std::string kSkipMovie = "idle-limit 30000\nat ms 1500 key ESCAPE down\nat ms 1600 key ESCAPE up\n";
const std::string kNewGame = kSkipMovie + Click(3000, 250, 290);
const std::string kLoadSlot =
    kSkipMovie + "at ms 3500 mouse 280 357\n" + Click(4000, 280, 357) + Click(9600, 200, 165);

// The saved game's town, walked up through its roaming enemies into the demo battle; the leader guards.
std::string IntoTheBattle(int lastGuard) {
  std::string s = kLoadSlot + Click(11000, 560, 70) + Click(14000, 430, 40) + Click(17000, 560, 70);
  for (int t = 21000; t <= lastGuard; t += 1500) s += Click(t, 559, 460);
  return s;
}

std::vector<Scene> Scenes() {
  std::vector<Scene> scenes;
  scenes.push_back({"opening_movie", kSkipMovie + "at ms 1400 close\n", 1000, 1400});
  scenes.push_back({"title", kSkipMovie + "at ms 2500 mouse 250 290\nat ms 3500 mouse 280 357\nat ms 6000 close\n",
                    1600, 6000});
  scenes.push_back({"load_screen",
                    kSkipMovie + "at ms 3500 mouse 280 357\n" + Click(4000, 280, 357) +
                        "at ms 5000 mouse 200 165\nat ms 6000 mouse 200 300\nat ms 8000 close\n",
                    4100, 8000});
  scenes.push_back({"town_walking",
                    kNewGame + "at ms 5600 key LEFT down\nat ms 5800 key LEFT up\nat ms 6700 key DOWN down\n"
                               "at ms 6900 key DOWN up\nat ms 10000 close\n",
                    3100, 10000});
  {
    // The leader's turn: a walk between two slimes, the attack menu, the blow and its numbers.
    std::string s = IntoTheBattle(46500);
    s += "at ms 49000 mouse 416 336\nat ms 49200 button left down\nat ms 49300 button left up\n";
    s += Click(51000, 468, 330) +
         "at ms 51400 mouse 432 365\nat ms 51600 button left down\n"
         "at ms 51700 button left up\nat ms 54000 close\n";
    scenes.push_back({"battle_turn", s, 17000, 54000});
  }
  {
    // The fire spell: the magic icon, its row, the target's cell twice (aim, cast), the glow and the effect.
    std::string s = IntoTheBattle(46500) + Click(49000, 473, 425) + Click(49800, 140, 382) +
                    Click(50600, 464, 336) + Click(51400, 464, 336) + "at ms 55000 close\n";
    scenes.push_back({"battle_spell", s, 49000, 55000});
  }
  scenes.push_back({"camp_menu",
                    kNewGame +
                        "at ms 5000 mouse 320 240\nat ms 5100 button right down\nat ms 5200 button right up\n"
                        "at ms 6000 mouse 100 100\nat ms 6500 mouse 500 300\nat ms 8000 close\n",
                    5000, 8000});
  {
    // The saved game's town shop (as the replay test plays it): the keeper's greeting, the panel, two herbs
    // bought through the quantity box, the worn short sword sold, the farewell.
    std::string s = kLoadSlot + Click(12000, 368, 410) + Click(16000, 600, 460) + Click(18000, 200, 104) +
                    Click(18500, 200, 104) + Click(19000, 170, 180) + Click(20000, 250, 244) +
                    Click(21000, 250, 280) + Click(22000, 460, 150) + Click(22500, 200, 64) +
                    Click(23000, 200, 64) + Click(23500, 250, 280) + Click(24500, 460, 204) +
                    Click(26500, 600, 460) + "at ms 28000 close\n";
    scenes.push_back({"shop", s, 12000, 28000});
  }
  return scenes;
}

using vykbench::BuildDemo;
using vykbench::g_demo;
using vykbench::g_root;
using vykbench::Run;

std::vector<Frame> Play(const Scene& scene, bool* ok) {
  const std::string run = g_root + "/" + scene.name;
  fs::remove_all(run);
  fs::create_directories(run + "/config");
  fs::create_directories(run + "/runtime");
  fs::permissions(run + "/runtime", fs::perms::owner_all);
  { std::ofstream(run + "/script") << scene.script; }
  *ok = Run({VYK_GAME_BINARY}, {{"VYKRAN_PLATFORM", "headless"},
                                {"VYKRAN_HOME", g_demo + "/install"},
                                {"VYKRAN_DRIVES", "Q=" + g_demo + "/disc:cdrom"},
                                {"VYKRAN_SCRIPT", run + "/script"},
                                {"VYKRAN_FRAME_TIMES", run + "/frames"},
                                {"XDG_CONFIG_HOME", run + "/config"},
                                {"XDG_RUNTIME_DIR", run + "/runtime"},
                                {"TZ", "UTC"}});
  std::vector<Frame> frames;
  std::ifstream in(run + "/frames");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    Frame f;
    words >> f.number >> f.ms >> f.total;
    std::string word;
    while (words >> word) {
      if (word.rfind("opens=", 0) == 0) {
        f.opens = static_cast<uint32_t>(std::stoul(word.substr(6)));
      } else {
        f.zones += (f.zones.empty() ? "" : " ") + word;
      }
    }
    // The first two screen changes hold the program's start (bench_start measures it), not a scene's frame.
    if (f.number > 2 && f.ms >= scene.from && f.ms < scene.to) frames.push_back(f);
  }
  return frames;
}

struct Figures {
  double median = 0, worst = 0, worstLoad = 0;
  size_t frames = 0, loads = 0;
  std::string worstWhere, worstLoadWhere;
};
std::map<std::string, std::vector<Figures>> g_figures;

Figures Measure(const std::vector<Frame>& frames) {
  Figures r;
  std::vector<int64_t> all;
  for (const Frame& f : frames) {
    all.push_back(f.total);
    const bool load = f.opens > 0;
    const double us = static_cast<double>(f.total);
    if (load) {
      ++r.loads;
      if (us >= r.worstLoad)
        r.worstLoad = us, r.worstLoadWhere = "frame " + std::to_string(f.number) + ": " + f.zones;
    } else if (us >= r.worst) {
      r.worst = us, r.worstWhere = "frame " + std::to_string(f.number) + ": " + f.zones;
    }
  }
  r.frames = frames.size();
  if (!all.empty()) {
    std::sort(all.begin(), all.end());
    r.median = static_cast<double>(all[all.size() / 2]);
  }
  return r;
}

void BM_Scene(benchmark::State& state, const Scene& scene) {
  if (!BuildDemo()) {
    state.SkipWithError("the demo data set could not be built");
    return;
  }
  for (auto _ : state) {
    bool ok = false;
    const std::vector<Frame> frames = Play(scene, &ok);
    if (!ok || frames.empty()) {
      state.SkipWithError("the scene did not play to its end");
      return;
    }
    const Figures f = Measure(frames);
    g_figures[scene.name].push_back(f);
    state.SetIterationTime(f.median / 1e6);
    state.counters["median_us"] = f.median;
    state.counters["worst_us"] = f.worst;
    state.counters["worst_load_us"] = f.worstLoad;
    state.counters["frames"] = static_cast<double>(f.frames);
    state.counters["loads"] = static_cast<double>(f.loads);
  }
}

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Scene> scenes = Scenes();
  for (const Scene& s : scenes) {
    benchmark::RegisterBenchmark(s.name, [&s](benchmark::State& st) { BM_Scene(st, s); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  constexpr double kFrameBudgetUs = 1000, kLoadBudgetUs = 3000;
  std::printf("\nCPU time per frame (us; medians of the runs):\n");
  std::printf("  %-14s %7s %8s %8s %11s\n", "scene", "frames", "median", "worst", "worst load");
  for (const Scene& s : scenes) {
    const auto it = g_figures.find(s.name);
    if (it == g_figures.end()) continue;
    std::vector<double> median, worst, load;
    for (const Figures& f : it->second)
      median.push_back(f.median), worst.push_back(f.worst), load.push_back(f.worstLoad);
    const Figures& last = it->second.back();
    std::printf("  %-14s %7zu %8.0f %8.0f %11.0f\n", s.name, last.frames, MedianOf(median), MedianOf(worst),
                MedianOf(load));
    std::printf("      worst frame of the last run: %s\n", last.worstWhere.c_str());
    if (last.loads) std::printf("      worst load frame of the last run: %s\n", last.worstLoadWhere.c_str());
  }
  std::printf("\nGoals:\n");
  for (const Scene& s : scenes) {
    const auto it = g_figures.find(s.name);
    std::string goal = std::string(s.name) + ": worst frame outside a load";
    if (it == g_figures.end()) {
      std::printf("GOAL %-58s not measured\n", goal.c_str());
      continue;
    }
    std::vector<double> worst, load;
    for (const Figures& f : it->second) worst.push_back(f.worst), load.push_back(f.worstLoad);
    const double w = MedianOf(worst), l = MedianOf(load);
    std::printf("GOAL %-58s %7.0f us  needs <= %4.0f us  %s\n", goal.c_str(), w, kFrameBudgetUs,
                w <= kFrameBudgetUs ? "holds" : "FAILS");
    if (it->second.back().loads) {
      goal = std::string(s.name) + ": worst load frame";
      std::printf("GOAL %-58s %7.0f us  needs <= %4.0f us  %s\n", goal.c_str(), l, kLoadBudgetUs,
                  l <= kLoadBudgetUs ? "holds" : "FAILS");
    }
  }
  if (!g_root.empty()) fs::remove_all(g_root);
  return 0;
}
