// A movie frame: decoding one frame of a 312 x 184 movie, turning it into the screen's 16 bits and drawing it
// doubled (624 x 368) into a 640 x 480 screen, opaque at (8, 80) or blended half and half at (8, 0), in
// microseconds per frame, in both pixel formats. The movies: the fixtures (Cinepak, Microsoft Video 1,
// uncompressed RGB, Motion JPEG) and every movie of the demo data set (its opening movie and its spells'
// movies, Motion JPEG as the demo builder encodes them; the builder is run once into a temporary folder).
// Beside each, in the same run, the peer doing the same work with the general tools: libavformat and
// libavcodec decoding, libswscale turning the picture straight into 5-6-5 (or 5-5-5), and SDL2's scaled blit
// onto a screen of that format (for the blended frame with an alpha modulation of 128 from a doubled
// picture); and a memcpy of the doubled picture's bytes (the least any frame costs).
// Goals: both frames at least 1.5x the peer chain, every movie, both formats.
#include "platform/movie.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "gfx/display.h"
#include "platform/system.h"
#include "sound/movie.h"

namespace {

constexpr size_t kDoubledBytes = 624 * 368 * 2;
// The movies measured: each one's path and its name in the report.
struct MovieFile {
  std::string path, name;
};
std::vector<MovieFile> g_files;

std::string FixturePath(int64_t i) { return g_files[static_cast<size_t>(i)].path; }
const char* FileName(int64_t i) { return g_files[static_cast<size_t>(i)].name.c_str(); }

// The fixtures, then the demo's movies: the builder (beside the benchmarks in the build) writes its data set
// into a fresh temporary folder, removed at the end. Without ffmpeg the demo has no movies and only the
// fixtures are measured.
std::string g_demoFolder;
void FindMovies() {
  for (const char* f : {"cinepak_pcm.avi", "msvideo1.avi", "rgb24_pcm.avi", "mjpeg.avi"})
    g_files.push_back({std::string(VYK_SOURCE_DIR) + "/tests/sound/movies/" + f, f});
  char folder[] = "/tmp/vyk-bench-movie-XXXXXX";
  if (!mkdtemp(folder)) return;
  g_demoFolder = folder;
  const std::string command = std::string("'") + VYK_DEMO_BINARY + "' '" + g_demoFolder + "' >/dev/null";
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_movie: the demo builder failed; the demo's movies are not measured\n");
    return;
  }
  std::vector<MovieFile> demo;
  for (const char* where : {"/disc/maps", "/install/Objs"}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(g_demoFolder + where, ec)) {
      if (e.path().extension() == ".avi")
        demo.push_back({e.path().string(), "demo " + e.path().filename().string()});
    }
  }
  std::sort(demo.begin(), demo.end(), [](const MovieFile& a, const MovieFile& b) { return a.name < b.name; });
  g_files.insert(g_files.end(), demo.begin(), demo.end());
}

// The game's path: the frame by index from the movie service, written in the screen's format straight into
// the movie picture (taking it there is then nothing), drawn doubled by the player's drawing routine.
void Frame(benchmark::State& state, int mode) {
  plat::StartupWith(plat::BackendKind::Headless);
  const int format = static_cast<int>(state.range(1));
  PixelFormat = format;
  plat::Movie* movie = plat::OpenMovie(FixturePath(state.range(0)));
  if (!movie) {
    state.SkipWithError("cannot open the movie");
    return;
  }
  plat::SetMoviePixels(movie, format == 15 ? plat::MoviePixels::k555 : plat::MoviePixels::k565);
  int64_t count = plat::GetMovieInfo(movie).frameCount;
  std::vector<uint16_t> picture(312 * 184), screen(640 * 480, 0x1234);
  const plat::MovieTarget target{picture.data(), 312, 312, 184};
  int64_t f = 0;
  for (auto _ : state) {
    plat::MovieFrame frame;
    if (!plat::GetMovieFrame(movie, f, &frame, &target)) {
      state.SkipWithError("decode failed");
      break;
    }
    TakeMoviePicture(frame, 312, 184, picture.data(), 312, format);
    DrawMoviePicture(picture.data(), 312, 312, 184, screen.data(), 640, 640, 480, 8, mode ? 0 : 80, mode, format);
    benchmark::ClobberMemory();
    f = f + 1 < count ? f + 1 : 0;  // the return to frame 0 (a seek) is part of the cost
  }
  plat::ReleaseMovie(movie);
  state.SetLabel(FileName(state.range(0)));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDoubledBytes));
}

// The peer: the same file decoded frame after frame by libavcodec (one thread, as the movie service), each
// picture turned into the screen's format by libswscale (point sampling) and blitted doubled by SDL.
void Peer(benchmark::State& state, int mode) {
  const bool k555 = state.range(1) == 15;
  const Uint32 surfaceFormat = k555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
  const AVPixelFormat toFormat = k555 ? AV_PIX_FMT_RGB555 : AV_PIX_FMT_RGB565;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, FixturePath(state.range(0)).c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(format, nullptr) < 0) {
    state.SkipWithError("cannot open the movie");
    return;
  }
  const AVCodec* decoder = nullptr;
  int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
  codec->thread_count = 1;
  avcodec_open2(codec, decoder, nullptr);
  for (unsigned i = 0; i < format->nb_streams; ++i)
    format->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  int scalerWidth = 0, scalerHeight = 0, scalerFormat = -1;
  // libswscale's vector converters may write a little past a row's end and the last row: the picture's
  // pixels get rows of 640 bytes and a spare row of their own.
  std::vector<uint16_t> picturePixels(320 * 186);
  SDL_Surface* picture =
      SDL_CreateRGBSurfaceWithFormatFrom(picturePixels.data(), 312, 184, 16, 640, surfaceFormat);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, surfaceFormat);
  // Blended: doubled into a picture of its own first (SDL's scaled blit has no fast path with an alpha), which
  // is then blitted with the alpha onto the screen.
  SDL_Surface* doubled = SDL_CreateRGBSurfaceWithFormat(0, 624, 368, 16, surfaceFormat);
  SDL_FillRect(screen, nullptr, 0x1234);
  SDL_SetSurfaceBlendMode(doubled, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(doubled, 128);
  // The next decoded picture; at the end of the file, back to its start.
  auto next = [&]() -> bool {
    for (int tries = 0; tries < 100000; ++tries) {
      int r = avcodec_receive_frame(codec, frame);
      if (r == 0) return true;
      if (r == AVERROR_EOF) {
        av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        continue;
      }
      r = av_read_frame(format, packet);
      if (r == AVERROR_EOF) {
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      if (r < 0) return false;
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
    return false;
  };
  for (auto _ : state) {
    if (!next()) {
      state.SkipWithError("decode failed");
      break;
    }
    if (mode == 2) continue;  // the decoding alone
    // The converter is made once per picture shape. sws_getCachedContext cannot serve here: for the JPEG-range
    // formats of Motion JPEG it keeps the context under the plain format it turned them into, never matches, and
    // would build the converter again every frame, which no real player does.
    if (!scaler || frame->width != scalerWidth || frame->height != scalerHeight || frame->format != scalerFormat) {
      sws_freeContext(scaler);
      scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), 312, 184,
                              toFormat, SWS_POINT, nullptr, nullptr, nullptr);
      scalerWidth = frame->width, scalerHeight = frame->height, scalerFormat = frame->format;
    }
    uint8_t* planes[4] = {static_cast<uint8_t*>(picture->pixels), nullptr, nullptr, nullptr};
    int pitches[4] = {picture->pitch, 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
    if (mode) {
      SDL_BlitScaled(picture, nullptr, doubled, nullptr);
      SDL_Rect to{8, 0, 624, 368};
      SDL_BlitSurface(doubled, nullptr, screen, &to);
    } else {
      SDL_Rect to{8, 80, 624, 368};
      SDL_BlitScaled(picture, nullptr, screen, &to);
    }
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(doubled);
  SDL_FreeSurface(picture);
  SDL_FreeSurface(screen);
  sws_freeContext(scaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  state.SetLabel(FileName(state.range(0)));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDoubledBytes));
}

void BM_MovieFrameOpaque(benchmark::State& state) { Frame(state, 0); }
void BM_MovieFrameBlended(benchmark::State& state) { Frame(state, 1); }
void BM_PeerFrameOpaque(benchmark::State& state) { Peer(state, 0); }
void BM_PeerFrameBlended(benchmark::State& state) { Peer(state, 1); }
// What decoding alone costs (the floor of both chains).
void BM_DecodeOnly(benchmark::State& state) { Peer(state, 2); }

void BM_ReferenceMemcpyPicture(benchmark::State& state) { vykbench::MemcpyReference(state, kDoubledBytes); }

}  // namespace

int main(int argc, char** argv) {
  FindMovies();
  const int files = static_cast<int>(g_files.size());
  auto each = [files](const char* name, void (*fn)(benchmark::State&), bool formats) {
    for (int i = 0; i < files; ++i) {
      for (int format : {16, 15}) {
        if (!formats && format == 15) continue;
        benchmark::RegisterBenchmark(name, fn)->Args({i, format})->Unit(benchmark::kMicrosecond);
      }
    }
  };
  each("BM_MovieFrameOpaque", BM_MovieFrameOpaque, true);
  each("BM_PeerFrameOpaque", BM_PeerFrameOpaque, true);
  each("BM_MovieFrameBlended", BM_MovieFrameBlended, true);
  each("BM_PeerFrameBlended", BM_PeerFrameBlended, true);
  each("BM_DecodeOnly", BM_DecodeOnly, false);
  benchmark::RegisterBenchmark("BM_ReferenceMemcpyPicture", BM_ReferenceMemcpyPicture)
      ->Unit(benchmark::kMicrosecond);
  std::vector<vykbench::Ratio> ratios;
  for (int i = 0; i < files; ++i) {
    for (int format : {16, 15}) {
      const std::string n = "/" + std::to_string(i) + "/" + std::to_string(format), file = g_files[i].name;
      const std::string f = format == 15 ? " 5-5-5" : " 5-6-5";
      ratios.push_back({"BM_MovieFrameOpaque" + n, "BM_PeerFrameOpaque" + n, 1.5,
                        "movie frame, opaque, " + file + f + " >= 1.5x the peer"});
      ratios.push_back({"BM_MovieFrameBlended" + n, "BM_PeerFrameBlended" + n, 1.5,
                        "movie frame, blended, " + file + f + " >= 1.5x the peer"});
    }
  }
  for (int i = 0; i < files; ++i) {
    const std::string n = "/" + std::to_string(i) + "/16";
    ratios.push_back({"BM_MovieFrameOpaque" + n, "BM_ReferenceMemcpyPicture"});
    ratios.push_back({"BM_MovieFrameBlended" + n, "BM_ReferenceMemcpyPicture"});
  }
  const int status = vykbench::RunWithRatios(argc, argv, ratios);
  if (!g_demoFolder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(g_demoFolder, ec);
  }
  return status;
}
