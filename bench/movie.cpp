// A movie frame: decoding one frame of a 312 x 184 fixture (Cinepak, Microsoft Video 1, uncompressed RGB),
// converting it to 16 bits and drawing it doubled (624 x 368) into a 640 x 480 screen, in microseconds per
// frame; beside a memcpy of the doubled picture's bytes (the least any frame costs), in the same run. The goal
// is under 2 ms a frame (a 15 fps movie then costs under 3 % of a core).
#include "platform/movie.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "gfx/display.h"
#include "platform/system.h"
#include "sound/movie.h"

namespace {

constexpr size_t kDoubledBytes = 624 * 368 * 2;
const char* const kFiles[] = {"cinepak_pcm.avi", "msvideo1.avi", "rgb24_pcm.avi"};

void Frame(benchmark::State& state, int mode) {
  plat::StartupWith(plat::BackendKind::Headless);
  PixelFormat = 16;
  std::string path = std::string(VYK_SOURCE_DIR) + "/tests/sound/movies/" + kFiles[state.range(0)];
  plat::Movie* movie = plat::OpenMovie(path);
  if (!movie) {
    state.SkipWithError("cannot open the fixture");
    return;
  }
  int64_t count = plat::GetMovieInfo(movie).frameCount;
  std::vector<uint16_t> picture(312 * 184), screen(640 * 480, 0x1234);
  int64_t f = 0;
  for (auto _ : state) {
    plat::MovieFrame frame;
    if (!plat::GetMovieFrame(movie, f, &frame)) {
      state.SkipWithError("decode failed");
      break;
    }
    ConvertMovieRgb(frame.rgb, frame.pitch, 312, 184, picture.data(), 312, 16);
    DrawMoviePicture(picture.data(), 312, 312, 184, screen.data(), 640, 640, 480, 8, 80, mode, 16);
    benchmark::ClobberMemory();
    f = f + 1 < count ? f + 1 : 0;  // the return to frame 0 (a seek) is part of the cost
  }
  plat::ReleaseMovie(movie);
  state.SetLabel(kFiles[state.range(0)]);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDoubledBytes));
}

void BM_MovieFrameOpaque(benchmark::State& state) { Frame(state, 0); }
void BM_MovieFrameBlended(benchmark::State& state) { Frame(state, 1); }

void BM_ReferenceMemcpyPicture(benchmark::State& state) { vykbench::MemcpyReference(state, kDoubledBytes); }

}  // namespace

BENCHMARK(BM_MovieFrameOpaque)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovieFrameBlended)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceMemcpyPicture)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return vykbench::RunWithRatios(argc, argv,
                                 {{"BM_MovieFrameOpaque/0", "BM_ReferenceMemcpyPicture"},
                                  {"BM_MovieFrameOpaque/1", "BM_ReferenceMemcpyPicture"},
                                  {"BM_MovieFrameOpaque/2", "BM_ReferenceMemcpyPicture"},
                                  {"BM_MovieFrameBlended/0", "BM_ReferenceMemcpyPicture"},
                                  {"BM_MovieFrameBlended/1", "BM_ReferenceMemcpyPicture"},
                                  {"BM_MovieFrameBlended/2", "BM_ReferenceMemcpyPicture"}});
}
