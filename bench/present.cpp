// The picture's way to the window, side by side: the window surface's whole-number scale (ours) against SDL's
// own software chain for the same 16-bit picture as a user of SDL sets it up (the picture converted once to the
// window's 32-bit format, then stretched within that format: SDL's fast same-format stretch, not its generic
// scaled blit between two formats) and the memcpy floor of its output, then whole presents on a
// private Xvfb (Mesa's software rasteriser behind SDL's GL renderer, as on a machine without a GPU): a new
// 640 x 480 picture shown twice its size by the renderer (texture upload, scaled copy, present) and by the
// window surface (our scale, the window system's image put). The presents count the CPU time of the whole
// process, the rasteriser's threads among them. Speeds are in bytes of 1280 x 960 x 32-bit output.
//
// Goals: our scale >= 1.5x SDL's chain; on Xvfb the surface present >= 3x the renderer's.
#include "platform/sdl/present.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio.h"

extern char** environ;

namespace {

using plat::sdl::kPictureHeight;
using plat::sdl::kPictureWidth;

constexpr int kOutWidth = kPictureWidth * 2, kOutHeight = kPictureHeight * 2;
constexpr int64_t kOutBytes = static_cast<int64_t>(kOutWidth) * kOutHeight * 4;

// A picture with something in every pixel; each call changes it (as a new frame of a walking scene would).
std::vector<uint16_t>& Picture() {
  static std::vector<uint16_t> picture = [] {
    std::vector<uint16_t> p(kPictureWidth * kPictureHeight);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint16_t>(i * 40503u);
    return p;
  }();
  return picture;
}
void NextFrame() {
  for (uint16_t& v : Picture()) v = static_cast<uint16_t>(v + 0x0821);
}

void BM_ScaleTwiceOurs(benchmark::State& state) {
  const bool is565 = state.range(0) == 16;
  std::vector<uint32_t> out(static_cast<size_t>(kOutWidth) * kOutHeight);
  const plat::sdl::Layout32 xrgb{16, 8, 0};
  for (auto _ : state) {
    plat::sdl::ScalePictureRows(Picture().data(), is565, 0, kPictureHeight, 2, xrgb,
                                reinterpret_cast<uint8_t*>(out.data()), kOutWidth * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kOutBytes);
}

void BM_SdlScaleTwice(benchmark::State& state) {
  const Uint32 format = state.range(0) == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(Picture().data(), kPictureWidth, kPictureHeight, 16,
                                                        kPictureWidth * 2, format);
  SDL_Surface* converted =
      SDL_CreateRGBSurfaceWithFormat(0, kPictureWidth, kPictureHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kOutWidth, kOutHeight, 32, SDL_PIXELFORMAT_RGB888);
  if (!src || !converted || !dst) {
    state.SkipWithError("SDL cannot make the surfaces");
    return;
  }
  SDL_Rect whole{0, 0, kOutWidth, kOutHeight};
  for (auto _ : state) {
    SDL_BlitSurface(src, nullptr, converted, nullptr);
    SDL_BlitScaled(converted, nullptr, dst, &whole);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(converted);
  SDL_FreeSurface(dst);
  state.SetBytesProcessed(state.iterations() * kOutBytes);
}

void BM_ReferenceMemcpyOutput(benchmark::State& state) { vykbench::MemcpyReference(state, kOutBytes); }

pid_t g_server = -1;
void StopServer() {
  if (g_server > 0) {
    kill(g_server, SIGTERM);
    waitpid(g_server, nullptr, 0);
  }
  g_server = -1;
}

// A private X server of the screen's size, and SDL's video on it; up for the whole run (the server ends
// with the process).
struct Display {
  pid_t server = -1;
  bool up = false;
  std::string why;
  SDL_Window* rendered = nullptr;  // the renderer's window
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Window* surfaced = nullptr;  // the window surface's window

  Display() {
    int fds[2];
    if (pipe(fds) != 0) {
      why = "no pipe";
      return;
    }
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x960x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawnp(&server, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) server = -1;
    posix_spawn_file_actions_destroy(&actions);
    g_server = server;
    std::atexit(StopServer);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (server > 0 && poll(&p, 1, 20000) > 0) {
      char buf[16];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
      why = "Xvfb did not start (Debian package xvfb)";
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why = SDL_GetError();
      return;
    }
    rendered = SDL_CreateWindow("renderer", 0, 0, kOutWidth, kOutHeight, SDL_WINDOW_SHOWN);
    surfaced = SDL_CreateWindow("surface", 0, 0, kOutWidth, kOutHeight, SDL_WINDOW_SHOWN);
    if (rendered) renderer = SDL_CreateRenderer(rendered, -1, SDL_RENDERER_ACCELERATED);
    if (renderer) {
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, kPictureWidth,
                                  kPictureHeight);
    }
    if (!texture || !surfaced || !SDL_GetWindowSurface(surfaced)) {
      why = std::string("SDL: ") + SDL_GetError();
      return;
    }
    SDL_PumpEvents();
    up = true;
  }
};

Display& TheDisplay() {
  static Display* display = new Display;  // SDL's video stays up until the process ends
  return *display;
}

void BM_PresentRenderer(benchmark::State& state) {
  Display& d = TheDisplay();
  if (!d.up) {
    state.SkipWithError(d.why.c_str());
    return;
  }
  SDL_Rect dst{0, 0, kOutWidth, kOutHeight};
  for (auto _ : state) {
    NextFrame();
    SDL_UpdateTexture(d.texture, nullptr, Picture().data(), kPictureWidth * 2);
    SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
    SDL_RenderClear(d.renderer);
    SDL_RenderCopy(d.renderer, d.texture, nullptr, &dst);
    SDL_RenderPresent(d.renderer);
    SDL_PumpEvents();
  }
  state.SetBytesProcessed(state.iterations() * kOutBytes);
}

void BM_PresentSurface(benchmark::State& state) {
  Display& d = TheDisplay();
  if (!d.up) {
    state.SkipWithError(d.why.c_str());
    return;
  }
  SDL_Surface* s = SDL_GetWindowSurface(d.surfaced);
  plat::sdl::Layout32 layout;
  if (!s || s->format->BytesPerPixel != 4 ||
      !plat::sdl::Layout32FromMasks(s->format->Rmask, s->format->Gmask, s->format->Bmask, &layout)) {
    state.SkipWithError("the window surface has no 32-bit layout");
    return;
  }
  for (auto _ : state) {
    NextFrame();
    plat::sdl::ScalePictureRows(Picture().data(), true, 0, kPictureHeight, 2, layout,
                                static_cast<uint8_t*>(s->pixels), s->pitch);
    SDL_UpdateWindowSurface(d.surfaced);
    SDL_PumpEvents();
  }
  state.SetBytesProcessed(state.iterations() * kOutBytes);
}

BENCHMARK(BM_ScaleTwiceOurs)->Arg(16)->Arg(15);
BENCHMARK(BM_SdlScaleTwice)->Arg(16)->Arg(15);
BENCHMARK(BM_ReferenceMemcpyOutput);
BENCHMARK(BM_PresentRenderer)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentSurface)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<vykbench::Ratio> pairs;
  for (const char* f : {"/16", "/15"}) {
    std::string F = f, in = F == "/16" ? " 5-6-5" : " 5-5-5";
    pairs.push_back({"BM_ScaleTwiceOurs" + F, "BM_SdlScaleTwice" + F, 1.5,
                     "picture x2 to 32 bits" + in + " >= 1.5x SDL's convert and stretch"});
    pairs.push_back({"BM_ScaleTwiceOurs" + F, "BM_ReferenceMemcpyOutput"});
  }
  pairs.push_back({"BM_PresentSurface/process_time", "BM_PresentRenderer/process_time", 3.0,
                   "Xvfb present, window surface >= 3x SDL's GL renderer"});
  return vykbench::RunWithRatios(argc, argv, std::move(pairs));
}
