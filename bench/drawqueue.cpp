// A frame's draw queue: 999 mixed entries (opaque, translucent, blended and shadows, 48 x 64 sprites over
// the whole play area, all 16 layers) queued and flushed, in microseconds per frame. Goal: the flush under
// 2 ms, 1/16 of the 33 ms frame (the median CPU time of the rounds). The chip set has no overlay tiles, so the
// tile copies are not part of it.
#include "gfx/drawqueue.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "app/winmain.h"
#include "bench/ratio.h"
#include "bench/scene.h"
#include "gfx/display.h"
#include "gfx/mapchip.h"
#include "gfx/sprite.h"
#include "platform/headless/control.h"
#include "platform/system.h"
#include "tools/writers/sprites.h"

namespace {

struct Frame {
  int slot = -1;
  std::vector<uint16_t> overlay, tiles;
  MapChipSet set{};
};

void Setup(Frame& f, int format) {
  bench::StartSpriteScene(format);
  writers::SpriteImage ch = bench::RaggedCharacter(48, 64);
  ch.xOffset = -24;
  ch.yOffset = -60;
  f.slot = bench::LoadSprites({ch}, 1, "queue._sp");
  f.overlay.assign(40 * 40 * kOverlayDepths, kNoOverlayTile);
  f.tiles.assign(kTilePixels, 1);
  f.set.width = f.set.height = 40;
  f.set.overlay = f.overlay.data();
  f.set.tileCount = 1;
  f.set.tiles = f.tiles.data();
  f.set.scrollX = 96;
  f.set.scrollY = 64;
  CurrentMapChipSet = &f.set;
}

void QueueFrame(const Frame& f) {
  static const int kModes[] = {0, 0, 14, 13, 1, 4, 2, 0, 16, 8};
  for (int i = 0; i < 999; ++i) {
    int x = 96 + (i * 37) % 640, y = 64 + 40 + (i * 53) % 460;
    QueueSpriteMode(x, y, f.slot, 1, i % 16, kModes[i % 10]);
  }
}

void BM_QueueAndFlush999(benchmark::State& state) {
  Frame f;
  Setup(f, static_cast<int>(state.range(0)));
  LockFrame();
  for (auto _ : state) {
    QueueFrame(f);
    FlushDrawQueue();
    benchmark::ClobberMemory();
  }
  UnlockFrame();
  CurrentMapChipSet = nullptr;
  FreeAllSpriteSlots();
  DisplayShutdown();
}

void BM_Flush999(benchmark::State& state) {
  Frame f;
  Setup(f, static_cast<int>(state.range(0)));
  LockFrame();
  for (auto _ : state) {
    state.PauseTiming();
    QueueFrame(f);
    state.ResumeTiming();
    FlushDrawQueue();
    benchmark::ClobberMemory();
  }
  UnlockFrame();
  CurrentMapChipSet = nullptr;
  FreeAllSpriteSlots();
  DisplayShutdown();
}

}  // namespace

BENCHMARK(BM_QueueAndFlush999)->Arg(16)->Arg(15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flush999)->Arg(16)->Arg(15)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  std::vector<vykbench::TimeGoal> goals;
  for (const char* f : {"16", "15"}) {
    const std::string in = std::string(f) == "16" ? " 5-6-5" : " 5-5-5";
    goals.push_back(
        {std::string("BM_QueueAndFlush999/") + f, 2000, "999 sprites queued and flushed" + in + " <= 2 ms"});
  }
  return vykbench::RunWithRatios(argc, argv, {}, goals);
}
