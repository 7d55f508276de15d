// The battle grid's overlay over a whole view (13 x 12 cells, every one in the move range and the target
// range, as a long-range unit's turn shows them: two tints of 48 x 32 pixels a cell), in both pixel formats,
// in megapixels per second: the overlay pass the battle frame runs, beside the same pass through the plain
// per-pixel tint and a memcpy of the tinted bytes (the memory-bandwidth floor), in the same run.
// Goals: the pass at least 10x the plain tint, and within 6x of the memcpy.
#include "battle/grid.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "battle/state.h"
#include "battle/view.h"
#include "bench/ratio.h"
#include "gfx/display.h"

namespace {

constexpr int kColumns = 13, kRows = 12;
constexpr int64_t kTintedBytes = int64_t{2} * kColumns * kRows * 48 * 32 * 2;

struct Grid {
  std::vector<uint16_t> cells = std::vector<uint16_t>(kGridCells, kCellMoveRange | kCellTargetRange);
  std::vector<uint16_t> screen = std::vector<uint16_t>(640 * 480);
  uint16_t* savedPixels = BackBufferPixels;

  explicit Grid(int format) {
    PixelFormat = format;
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    BackBufferPixels = screen.data();
    BattleParams.Cells = cells.data();
    BattleParams.ViewLeft = 1;
    BattleParams.ViewTop = 0;
    BattleParams.ViewColumns = kColumns;
    BattleParams.ViewRows = kRows;
    BattleParams.OverlayKind = 5;
    OverlayWaveCounter = 0;
  }
  ~Grid() {
    BackBufferPixels = savedPixels;
    BattleParams.Cells = nullptr;
  }
};

void BM_GridOverlay(benchmark::State& state) {
  Grid g(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DrawGridOverlay();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kTintedBytes);
}

// The same two tints of every cell, a pixel at a time.
void BM_GridOverlayPlain(benchmark::State& state) {
  Grid g(static_cast<int>(state.range(0)));
  int32_t pulse = 0;
  for (auto _ : state) {
    for (int32_t colour : {kTintTargetRange, kTintMoveRange}) {
      for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) TintCellPlain(c, r, pulse, colour);
      }
    }
    pulse = (pulse + 1) % 13;
    OverlayWaveCounter = (OverlayWaveCounter + 1) % 28;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kTintedBytes);
}

void BM_ReferenceMemcpyTinted(benchmark::State& state) { vykbench::MemcpyReference(state, kTintedBytes); }

}  // namespace

BENCHMARK(BM_GridOverlay)->Arg(16)->Arg(15);
BENCHMARK(BM_GridOverlayPlain)->Arg(16)->Arg(15);
BENCHMARK(BM_ReferenceMemcpyTinted);

int main(int argc, char** argv) {
  std::vector<vykbench::Ratio> ratios;
  for (const char* f : {"/16", "/15"}) {
    const std::string F = f, name = F == "/16" ? "5-6-5" : "5-5-5";
    ratios.push_back({"BM_GridOverlay" + F, "BM_GridOverlayPlain" + F, 10.0,
                      "grid overlay, " + name + " >= 10x the plain tint"});
    ratios.push_back({"BM_GridOverlay" + F, "BM_ReferenceMemcpyTinted", 1.0 / 6,
                      "grid overlay, " + name + " within 6x memcpy"});
  }
  return vykbench::RunWithRatios(argc, argv, ratios);
}
