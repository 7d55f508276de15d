// The full-screen fades in both pixel formats beside a memcpy of the same 614,400 bytes in the same run (the
// memory-bandwidth floor). Goal: each fade within 3x of the memcpy (a speed ratio of at least 0.33).
#include "gfx/fade.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/winmain.h"
#include "bench/ratio.h"
#include "bench/scene.h"
#include "gfx/display.h"
#include "platform/headless/control.h"
#include "platform/system.h"

namespace {

constexpr int64_t kScreenBytes = 640 * 480 * 2;

// A fresh display in the format, its back buffer holding a picture of every colour, the tables built.
void Setup(int format) {
  bench::StartDisplay(format);
  BuildFadeTables();
  BuildWhiteTables();
  LockFrame();
  for (int i = 0; i < 640 * 480; ++i) BackBufferPixels[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  UnlockFrame();
}

// The back buffer in place, as the battle and the ending fade it (the frame locked by the caller's frame).
void BM_FadeToBlack(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  LockFrame();
  int level = 0;
  for (auto _ : state) {
    FadeToBlack(level);
    level = (level + 1) & 3;  // low levels: the picture does not fade away over the iterations
    benchmark::ClobberMemory();
  }
  UnlockFrame();
  state.SetBytesProcessed(state.iterations() * kScreenBytes);
  DisplayShutdown();
}

// A work picture faded onto the back buffer, as the title and the staff roll do (both surfaces locked on each
// call).
void BM_SurfaceFadeToWhite(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  Surface work = CreateWorkSurface(640, 480);
  BlitSurface(BackBuffer, nullptr, work, 0, 0);
  int level = 0;
  for (auto _ : state) {
    SurfaceFadeToWhite(work, BackBuffer, nullptr, level);
    level = (level + 7) & 31;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kScreenBytes);
  ReleaseSurface(work);
  DisplayShutdown();
}

void BM_ReferenceMemcpyScreen(benchmark::State& state) { vykbench::MemcpyReference(state, kScreenBytes); }

}  // namespace

BENCHMARK(BM_FadeToBlack)->Arg(16)->Arg(15);
BENCHMARK(BM_SurfaceFadeToWhite)->Arg(16)->Arg(15);
BENCHMARK(BM_ReferenceMemcpyScreen);

int main(int argc, char** argv) {
  return vykbench::RunWithRatios(argc, argv,
                                 {{"BM_FadeToBlack/16", "BM_ReferenceMemcpyScreen"},
                                  {"BM_FadeToBlack/15", "BM_ReferenceMemcpyScreen"},
                                  {"BM_SurfaceFadeToWhite/16", "BM_ReferenceMemcpyScreen"},
                                  {"BM_SurfaceFadeToWhite/15", "BM_ReferenceMemcpyScreen"}});
}
