// The window skin: a 600 x 150 message window (frame and wallpaper), averaged with the screen and opaque,
// beside a memcpy of the same number of bytes, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "gfx/display.h"
#include "tools/writers/wallpaper.h"
#include "ui/wallpaper.h"

namespace {

// Both corners lie inside the window: 619 - 20 + 1 = 600 pixels across, 449 - 300 + 1 = 150 down,
// and at two bytes each 180,000 bytes.
constexpr int kX0 = 20, kY0 = 300, kX1 = 619, kY1 = 449;
constexpr size_t kBytes = static_cast<size_t>(kX1 - kX0 + 1) * (kY1 - kY0 + 1) * 2;

void Skin(benchmark::State& state, uint8_t blend) {
  PixelFormat = static_cast<int32_t>(state.range(0));
  std::vector<uint16_t> screen(640 * 480, 0x1234);
  // Points into this call's own screen vector, so the global pointer to it is cleared before
  // returning.
  SkinTarget target{screen.data(), 640, 480, 640};
  SkinDrawTarget = &target;
  AllocWallpaper();
  std::vector<uint8_t> tile = writers::WallpaperTileFile(writers::WeaveTile(4, 6, 14));
  // The tile's bytes must be in the buffer before ReadWallpaperTile, which is handed only their
  // size and a name.
  std::memcpy(WallpaperBuffer, tile.data(), tile.size());
  ReadWallpaperTile(static_cast<uint32_t>(tile.size()), "wall01._vi");
  WallpaperBlend = blend;
  TailPoint = {300, kY1};
  // Picked before the loop, so the choice is not timed; any format but 16 takes the 5-5-5 routine.
  DrawWindowProc draw = PixelFormat == 16 ? DrawWindow565 : DrawWindow555;
  for (auto _ : state) {
    draw(kX0, kY0, kX1, kY1, 2);
    benchmark::ClobberMemory();
  }
  TailPoint = {-1, 0};
  SkinDrawTarget = nullptr;
  // Counts each window pixel once, blended or not, so the rate compares directly with the memcpy
  // of kBytes.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}

void BM_MessageWindowBlended(benchmark::State& state) { Skin(state, 1); }
void BM_MessageWindowOpaque(benchmark::State& state) { Skin(state, 0); }
void BM_ReferenceMemcpyWindow(benchmark::State& state) { vykbench::MemcpyReference(state, kBytes); }

}  // namespace

// The argument becomes PixelFormat and also the "/16" or "/15" suffix by which main names the run.
BENCHMARK(BM_MessageWindowBlended)->Arg(16)->Arg(15);
BENCHMARK(BM_MessageWindowOpaque)->Arg(16)->Arg(15);
BENCHMARK(BM_ReferenceMemcpyWindow);

int main(int argc, char** argv) {
  return vykbench::RunWithRatios(argc, argv,
                                 {{"BM_MessageWindowBlended/16", "BM_ReferenceMemcpyWindow"},
                                  {"BM_MessageWindowBlended/15", "BM_ReferenceMemcpyWindow"},
                                  {"BM_MessageWindowOpaque/16", "BM_ReferenceMemcpyWindow"},
                                  {"BM_MessageWindowOpaque/15", "BM_ReferenceMemcpyWindow"}});
}
