// The field's per-frame picture work: the full-screen ground (scrolled, 14 x 16 tiles) in both formats beside
// a memcpy of the 614,400-byte screen in the same run (goal: within 2x), the ground over a backdrop with
// every cell see-through (the transparent copies), and one frame of 500 raindrops and of 500 snowflakes
// (goal: each under 0.3 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/winmain.h"
#include "base/memory.h"
#include "base/rand.h"
#include "bench/ratio.h"
#include "bench/scene.h"
#include "gfx/display.h"
#include "gfx/fieldmap.h"
#include "gfx/mapchip.h"
#include "gfx/weather.h"
#include "platform/headless/control.h"
#include "platform/system.h"
#include "tools/writers/mapchip.h"

namespace {

constexpr int64_t kScreenBytes = 640 * 480 * 2;

MapChipSet Ground;
std::vector<uint8_t> Terrain;

void Setup(int format) {
  UnlockFrame();
  bench::StartDisplay(format);
  writers::MapChipImage image;
  for (int t = 0; t < 64; ++t) image.tiles.push_back(writers::NumberedTile(t, true));
  image.width = 40;
  image.height = 40;
  for (int i = 0; i < 40 * 40; ++i) image.ground.push_back(static_cast<uint16_t>((i * 7) % 64));
  std::vector<uint8_t> bytes = writers::WriteMapChipMember(image);
  FreeMapChipSet(&Ground);
  InitMapChipSet(&Ground);
  auto* member = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(bytes.size())));
  std::memcpy(member, bytes.data(), bytes.size());
  ReadMapChipSet(&Ground, member, static_cast<uint32_t>(bytes.size()), "bench.ark");
  Ground.scrollX = 317;  // not on a tile edge: the outer columns and the last row are clipped
  Ground.scrollY = 211;
  Terrain.assign(40 * 40, 0x04);
  FieldMap = FieldMapRecord{};
  FieldMap.header.width = FieldMap.header.height = 40;
  FieldMap.terrain = Terrain.data();
  LockFrame();
}

void BM_Ground(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  FieldMap.header.backdropFlag = 0;
  for (auto _ : state) {
    DrawMapGround(&Ground, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kScreenBytes);
}

void BM_GroundSeeThrough(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  FieldMap.header.backdropFlag = 1;
  for (auto _ : state) {
    DrawMapGround(&Ground, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kScreenBytes);
}

void BM_ReferenceMemcpyScreen(benchmark::State& state) { vykbench::MemcpyReference(state, kScreenBytes); }

void BM_Rain500(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  ResetWeather();
  GameSrand(1);
  RainLimit = 500;
  for (int i = 0; i < 600; ++i) UpdateRain();  // every drop active
  for (auto _ : state) {
    UpdateRain();
    benchmark::ClobberMemory();
  }
}

void BM_Snow500(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  ResetWeather();
  GameSrand(1);
  SnowLimit = 500;
  for (int i = 0; i < 600; ++i) UpdateSnow();
  for (auto _ : state) {
    UpdateSnow();
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_Ground)->Arg(16)->Arg(15);
BENCHMARK(BM_GroundSeeThrough)->Arg(16)->Arg(15);
BENCHMARK(BM_ReferenceMemcpyScreen);
BENCHMARK(BM_Rain500)->Arg(16)->Arg(15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snow500)->Arg(16)->Arg(15)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return vykbench::RunWithRatios(argc, argv,
                                 {{"BM_Ground/16", "BM_ReferenceMemcpyScreen"},
                                  {"BM_Ground/15", "BM_ReferenceMemcpyScreen"},
                                  {"BM_GroundSeeThrough/16", "BM_ReferenceMemcpyScreen"},
                                  {"BM_GroundSeeThrough/15", "BM_ReferenceMemcpyScreen"}});
}
