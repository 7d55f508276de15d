// Which backend runs: the one place that names them all. The shared code (common/) asks the backend it was
// given through the hooks of plat::detail::Backend and never which one it is.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/common/services.h"
#include "platform/sdl/entry.h"

namespace plat::detail {

BackendKind BackendAskedFor() {
  const char* want = std::getenv("VYKRAN_PLATFORM");
  if (want && std::strcmp(want, "sdl") == 0) return BackendKind::Sdl;
  if (want && std::strcmp(want, "headless") == 0) return BackendKind::Headless;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  if ((x && *x) || (w && *w)) return BackendKind::Sdl;
  // A game nobody can see and nobody drives would run for good: a run without a window is asked for by name.
  std::fprintf(stderr,
               "Vykran: no display (DISPLAY and WAYLAND_DISPLAY are unset); VYKRAN_PLATFORM=headless runs "
               "without one\n");
  std::exit(1);
}

#ifndef VYK_SDL_LINKED
// The SDL backend lives in its module (platform/sdl/entry.cpp), loaded the first time a window or the real
// sound output is asked for; these pass the calls on. The module's own functions of the same names are hidden
// in it and never meet these.
namespace {
const SdlModule* Sdl() {
  static const SdlModule* module = [] {
    auto entry = reinterpret_cast<const SdlModule* (*)()>(LoadModuleEntry("libvyksdl.so", "VykSdlModule"));
    return entry ? entry() : nullptr;
  }();
  return module;
}
}  // namespace

std::unique_ptr<Backend> MakeSdlBackend() { return Sdl() ? Sdl()->makeBackend() : nullptr; }
bool OpenSdlAudio(int rate, int channels, uint32_t* leadFrames) {
  return Sdl() && Sdl()->openAudio(rate, channels, leadFrames);
}
void CloseSdlAudio() {
  if (Sdl()) Sdl()->closeAudio();
}
#endif

std::unique_ptr<Backend> MakeBackend(BackendKind kind, bool mayFallBack) {
  std::unique_ptr<Backend> backend;
  if (kind == BackendKind::Sdl) {
    backend = MakeSdlBackend();
    if (!backend && !mayFallBack) {
      std::fprintf(stderr, "Vykran: no window can be opened; VYKRAN_PLATFORM=headless runs without one\n");
      std::exit(1);
    }
    if (!backend) std::fprintf(stderr, "Vykran: running headless\n");
  }
  if (!backend) backend = MakeHeadlessBackend();
  return backend;
}

}  // namespace plat::detail
