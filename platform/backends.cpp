// Which backend runs: the one place that names them all. The shared code (common/) asks the backend it was
// given through the hooks of plat::detail::Backend and never which one it is.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"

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
