// The frame budget: the real program plays scripted stretches of the demo headless (VYKRAN_FRAME_TIMES on)
// and each scene's frames are measured in CPU time: the median, the worst frame outside a load, and the worst
// load frame (a frame in which the game began a load: a map entered, a battle set up, a movie or a whole
// picture opened, the staff roll's pictures read; the frame-times line's loads=N), each worst with where its
// time went. Goals: every scene's worst frame outside a load <= 1 ms, a load's frame <= 3 ms.
//
// One play of the program may hold several scenes (the story's end: the forest, the pass, the world map, the
// staff roll and the ending). With --benchmark_repetitions=N each play runs N times; a goal takes the worst
// frame of all N runs (a spike that shows in one run of five is seen), the median frame the median of the runs'.
//
// The scripts follow the replay tests (tests/replay): the opening movie is skipped at 1.5 s, New Game is
// at (250, 290), Load at (280, 357), the saved slot at (200, 165); the shop's, the inn's, the camp menu's and the
// story's clicks are their replays'.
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
  uint32_t loads = 0;
};

// A scene: the frames of a play that end in [from, to) of the clock.
struct Scene {
  const char* name;
  uint32_t from, to;
};

// One run of the program: its script and the scenes it holds.
struct Play {
  const char* name;
  std::string script;
  std::vector<Scene> scenes;
};

std::string Click(int t, int x, int y) {
  return "at ms " + std::to_string(t) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\nat ms " +
         std::to_string(t + 50) + " button left down\nat ms " + std::to_string(t + 100) + " button left up\n";
}
std::string RightClick(int t, int x, int y) {
  return "at ms " + std::to_string(t) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\nat ms " +
         std::to_string(t + 50) + " button right down\nat ms " + std::to_string(t + 100) + " button right up\n";
}

const std::string kSkipMovie = "idle-limit 30000\nat ms 1500 key ESCAPE down\nat ms 1600 key ESCAPE up\n";
const std::string kNewGame = kSkipMovie + Click(3000, 250, 290);
const std::string kLoadSlot =
    kSkipMovie + "at ms 3500 mouse 280 357\n" + Click(4000, 280, 357) + Click(9600, 200, 165);
// The same, pressed as the game-over replay presses (the battle's turns follow the moments of the clicks).
const std::string kLoadSlotAsReplayed = kSkipMovie +
                                        "at ms 3500 mouse 280 357\nat ms 4100 button left down\n"
                                        "at ms 4200 button left up\nat ms 9600 mouse 200 165\n"
                                        "at ms 9700 button left down\nat ms 9800 button left up\n";

// The saved game's town, walked up through its roaming enemies, to and fro, into the demo battle (contact at about
// 22 s); the leader guards from 24 s on, every 1.5 s up to lastGuard. The leader's turns come at about 24 s and
// 36 s (guarded) and 43.5 s.
std::string IntoTheBattle(int lastGuard) {
  std::string s = kLoadSlotAsReplayed + Click(11000, 560, 70) + Click(14000, 430, 40) + Click(17000, 560, 70) +
                  Click(20000, 430, 40);
  for (int t = 24000; t <= lastGuard; t += 1500) s += Click(t, 559, 460);
  return s;
}

// The demo story from New Game: the talk, the question answered "yes", the herb, the walk off the town's south
// edge into the forest path, its crossing row's east end into the mountain pass, the info line, the camp
// menu's world map (the area, the whole map, closed), the shrine, the staff roll and the ending. The scenes'
// bounds are the moments the trace gives: the forest path's map load, the pass's, the roll's start and end.
std::string TheWholeStory() {
  std::string s = "idle-limit 60000\n" + kSkipMovie.substr(std::string("idle-limit 30000\n").size()) +
                  Click(3000, 250, 290) + "at ms 3300 mouse 600 460\n" + Click(4200, 128, 60) +
                  "at ms 4400 mouse 600 460\nat ms 8000 button left down\nat ms 8100 button left up\n" +
                  Click(10000, 174, 238) + "at ms 10300 mouse 600 460\n" +
                  "at ms 12000 button left down\nat ms 12100 button left up\n" + Click(13000, 272, 464) +
                  "at ms 13300 mouse 600 460\nat ms 21500 key DOWN down\nat ms 21800 key DOWN up\n";
  s += Click(31000, 608, 144) + "at ms 31200 mouse 600 460\n" +
       "at ms 42000 key PAGEUP down\nat ms 42100 key PAGEUP up\n" + RightClick(43000, 200, 100) +
       Click(44000, 263, 234) + Click(45500, 500, 400) + "at ms 46000 mouse 236 196\n" +
       "at ms 47000 button right down\nat ms 47050 button right up\n" + Click(48000, 560, 80) +
       "at ms 48200 mouse 600 460\nat ms 228500 close\n";
  return s;
}

std::vector<Play> Plays() {
  std::vector<Play> plays;
  plays.push_back({"opening_movie", kSkipMovie + "at ms 1400 close\n", {{"opening_movie", 1000, 1400}}});
  plays.push_back({"title",
                   kSkipMovie + "at ms 2500 mouse 250 290\nat ms 3500 mouse 280 357\nat ms 6000 close\n",
                   {{"title", 1600, 6000}}});
  plays.push_back({"load_screen",
                   kSkipMovie + "at ms 3500 mouse 280 357\n" + Click(4000, 280, 357) +
                       "at ms 5000 mouse 200 165\nat ms 6000 mouse 200 300\nat ms 8000 close\n",
                   {{"load_screen", 4100, 8000}}});
  plays.push_back({"town_walking",
                   kNewGame + "at ms 5600 key LEFT down\nat ms 5800 key LEFT up\nat ms 6700 key DOWN down\n"
                              "at ms 6900 key DOWN up\nat ms 10000 close\n",
                   {{"town_walking", 3100, 10000}}});
  {
    // The leader's turn: a walk to the cell above the large slime, the attack menu, the blow and its numbers.
    std::string s = IntoTheBattle(42000);
    s += "at ms 44500 mouse 464 106\nat ms 44700 button left down\nat ms 44800 button left up\n";
    s += Click(46500, 468, 125) +
         "at ms 46900 mouse 432 174\nat ms 47100 button left down\n"
         "at ms 47200 button left up\nat ms 49500 close\n";
    plays.push_back({"battle_turn", s, {{"battle_turn", 17000, 49500}}});
  }
  {
    // The fire spell: the magic icon, its row, the target's cell twice (aim, cast), the glow and the effect.
    std::string s = IntoTheBattle(42000) + Click(44500, 473, 425) + Click(45300, 140, 382) +
                    Click(46100, 464, 138) + Click(46900, 464, 138) + "at ms 50500 close\n";
    plays.push_back({"battle_spell", s, {{"battle_spell", 44500, 50500}}});
  }
  {
    // The leader only guards: the slimes strike until its HP is gone, the result screen says the party is
    // wiped out, a click shows the game-over screen, and a key returns to the title.
    std::string s = IntoTheBattle(70500) + Click(75500, 600, 460) +
                    "at ms 79500 key RETURN down\nat ms 79600 key RETURN up\nat ms 82000 close\n";
    plays.push_back({"game_over", s, {{"game_over", 70500, 82000}}});
  }
  {
    // The camp menu on a new game: the main menu moved over; then its status page, the sword and the mail
    // equipped; then its items window, the potion's row twice, the target picker and the potion's effect.
    std::string s = kNewGame +
                    "at ms 5000 mouse 320 240\nat ms 5100 button right down\nat ms 5200 button right up\n"
                    "at ms 6000 mouse 100 100\nat ms 6500 mouse 500 300\n" +
                    RightClick(6700, 500, 300) + RightClick(7000, 308, 240) + Click(7600, 386, 287) +
                    Click(8400, 352, 270) + Click(9200, 517, 186) + Click(9600, 517, 186) +
                    Click(10400, 352, 328) + Click(10800, 535, 359) + Click(11200, 517, 186) +
                    Click(11600, 517, 186) + Click(12400, 100, 20) + RightClick(13000, 308, 240) +
                    Click(13600, 342, 287) + Click(14400, 200, 106) + Click(14800, 200, 106) +
                    Click(15600, 260, 250) + "at ms 18000 close\n";
    plays.push_back({"camp_menu",
                     s,
                     {{"camp_menu", 5000, 6700}, {"status_page", 7600, 12400}, {"items_picker", 13600, 18000}}});
  }
  {
    // The saved game's town shop (as the replay test plays it): the keeper's greeting, the panel, two herbs
    // bought through the quantity box, the worn short sword sold, the farewell; then the inn keeper's question
    // answered yes, the night and the morning, and the camp menu with the money left.
    std::string s =
        kLoadSlot + Click(12000, 368, 410) + Click(16000, 600, 460) + Click(18000, 200, 104) +
        Click(18500, 200, 104) + Click(19000, 170, 180) + Click(20000, 250, 244) + Click(21000, 250, 280) +
        Click(22000, 460, 150) + Click(22500, 200, 64) + Click(23000, 200, 64) + Click(23500, 250, 280) +
        Click(24500, 460, 204) + Click(26500, 600, 460) + Click(28000, 560, 410) + Click(32000, 220, 326) +
        Click(34000, 600, 460) + Click(39500, 600, 460) + RightClick(41000, 300, 300) + "at ms 42500 close\n";
    plays.push_back({"shop_and_inn", s, {{"shop", 12000, 28000}, {"inn_night", 28000, 42500}}});
  }
  plays.push_back({"story_end",
                   TheWholeStory(),
                   {{"forest", 22291, 36151},
                    {"pass", 36151, 44000},
                    {"world_map", 44000, 47600},
                    {"shrine", 47600, 56908},
                    {"staff_roll", 56908, 220458},
                    {"ending", 220458, 228500}}});
  return plays;
}

using vykbench::BuildDemo;
using vykbench::g_demo;
using vykbench::g_root;
using vykbench::Run;

std::vector<Frame> PlayOnce(const Play& play, bool* ok) {
  const std::string run = g_root + "/" + play.name;
  fs::remove_all(run);
  fs::create_directories(run + "/config");
  fs::create_directories(run + "/runtime");
  fs::permissions(run + "/runtime", fs::perms::owner_all);
  { std::ofstream(run + "/script") << play.script; }
  std::map<std::string, std::string> env = {{"VYKRAN_PLATFORM", "headless"},
                                            {"VYKRAN_HOME", g_demo + "/install"},
                                            {"VYKRAN_DRIVES", "Q=" + g_demo + "/disc:cdrom"},
                                            {"VYKRAN_SCRIPT", run + "/script"},
                                            {"VYKRAN_FRAME_TIMES", run + "/frames"},
                                            {"XDG_CONFIG_HOME", run + "/config"},
                                            {"XDG_RUNTIME_DIR", run + "/runtime"},
                                            {"TZ", "UTC"}};
  if (const char* trace = std::getenv("VYK_BENCH_FRAMES_TRACE"))
    env["VYKRAN_TRACE"] = trace + std::string(play.name);
  *ok = Run({VYK_GAME_BINARY}, env);
  std::vector<Frame> frames;
  std::ifstream in(run + "/frames");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    Frame f;
    words >> f.number >> f.ms >> f.total;
    std::string word;
    while (words >> word) {
      if (word.rfind("loads=", 0) == 0) {
        f.loads = static_cast<uint32_t>(std::stoul(word.substr(6)));
      } else if (word.rfind("opens=", 0) != 0) {
        f.zones += (f.zones.empty() ? "" : " ") + word;
      }
    }
    // The first two screen changes hold the program's start (bench_start measures it), not a scene's frame.
    if (f.number > 2) frames.push_back(f);
  }
  return frames;
}

struct Figures {
  double median = 0, worst = 0, worstLoad = 0;
  size_t frames = 0, loads = 0;
  std::string worstWhere, worstLoadWhere;
};
std::map<std::string, std::vector<Figures>> g_figures;

Figures Measure(const std::vector<Frame>& frames, const Scene& scene) {
  Figures r;
  std::vector<int64_t> all;
  for (const Frame& f : frames) {
    if (f.ms < scene.from || f.ms >= scene.to) continue;
    all.push_back(f.total);
    const double us = static_cast<double>(f.total);
    if (f.loads > 0) {
      ++r.loads;
      if (us >= r.worstLoad)
        r.worstLoad = us, r.worstLoadWhere = "frame " + std::to_string(f.number) + ": " + f.zones;
    } else if (us >= r.worst) {
      r.worst = us, r.worstWhere = "frame " + std::to_string(f.number) + ": " + f.zones;
    }
  }
  r.frames = all.size();
  if (!all.empty()) {
    std::sort(all.begin(), all.end());
    r.median = static_cast<double>(all[all.size() / 2]);
  }
  return r;
}

void BM_Play(benchmark::State& state, const Play& play) {
  if (!BuildDemo()) {
    state.SkipWithError("the demo data set could not be built");
    return;
  }
  for (auto _ : state) {
    bool ok = false;
    const std::vector<Frame> frames = PlayOnce(play, &ok);
    if (!ok || frames.empty()) {
      state.SkipWithError("the play did not run to its end");
      return;
    }
    double median = 0;
    for (const Scene& scene : play.scenes) {
      const Figures f = Measure(frames, scene);
      if (f.frames == 0) {
        state.SkipWithError((std::string("no frame in the scene ") + scene.name).c_str());
        return;
      }
      g_figures[scene.name].push_back(f);
      median = std::max(median, f.median);
      const std::string n = scene.name;
      state.counters[n + ".median_us"] = f.median;
      state.counters[n + ".worst_us"] = f.worst;
      if (f.loads) state.counters[n + ".worst_load_us"] = f.worstLoad;
    }
    state.SetIterationTime(median / 1e6);
  }
}

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Play> plays = Plays();
  for (const Play& p : plays) {
    benchmark::RegisterBenchmark(p.name, [&p](benchmark::State& st) { BM_Play(st, p); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Each scene's worst of all runs, and the run it came from.
  struct Worst {
    double us = -1;
    size_t run = 0;
    std::string where;
  };
  constexpr double kFrameBudgetUs = 1000, kLoadBudgetUs = 3000;
  std::printf("\nCPU time per frame (us; the median of the runs' medians, the worst of all runs):\n");
  std::printf("  %-14s %7s %8s %8s %11s\n", "scene", "frames", "median", "worst", "worst load");
  std::map<std::string, std::pair<Worst, Worst>> worstOf;
  for (const Play& p : plays) {
    for (const Scene& s : p.scenes) {
      const auto it = g_figures.find(s.name);
      if (it == g_figures.end()) continue;
      std::vector<double> median;
      Worst frame, load;
      for (size_t i = 0; i < it->second.size(); ++i) {
        const Figures& f = it->second[i];
        median.push_back(f.median);
        if (f.worst > frame.us) frame = {f.worst, i + 1, f.worstWhere};
        if (f.loads && f.worstLoad > load.us) load = {f.worstLoad, i + 1, f.worstLoadWhere};
      }
      worstOf[s.name] = {frame, load};
      std::printf("  %-14s %7zu %8.0f %8.0f %11.0f\n", s.name, it->second.back().frames, MedianOf(median),
                  frame.us, std::max(load.us, 0.0));
      std::printf("      worst frame (run %zu): %s\n", frame.run, frame.where.c_str());
      if (load.us >= 0) std::printf("      worst load frame (run %zu): %s\n", load.run, load.where.c_str());
    }
  }
  std::printf("\nGoals (the worst frame of all runs):\n");
  for (const Play& p : plays) {
    for (const Scene& s : p.scenes) {
      std::string goal = std::string(s.name) + ": worst frame outside a load";
      const auto it = worstOf.find(s.name);
      if (it == worstOf.end()) {
        std::printf("GOAL %-58s not measured\n", goal.c_str());
        continue;
      }
      std::vector<double> median;
      for (const Figures& f : g_figures[s.name]) median.push_back(f.median);
      const double w = it->second.first.us, l = it->second.second.us;
      std::printf("GOAL %-58s %7.0f us  needs <= %4.0f us  %s (median frame %.0f us)\n", goal.c_str(), w,
                  kFrameBudgetUs, w <= kFrameBudgetUs ? "holds" : "FAILS", MedianOf(median));
      if (l >= 0) {
        goal = std::string(s.name) + ": worst load frame";
        std::printf("GOAL %-58s %7.0f us  needs <= %4.0f us  %s\n", goal.c_str(), l, kLoadBudgetUs,
                    l <= kLoadBudgetUs ? "holds" : "FAILS");
      }
    }
  }
  if (!g_root.empty()) fs::remove_all(g_root);
  return 0;
}
