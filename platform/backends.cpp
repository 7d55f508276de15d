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
  std::fprintf(stderr, "Vykran: no display (DISPLAY and WAYLAND_DISPLAY are unset); running headless\n");
  return BackendKind::Headless;
}

std::unique_ptr<Backend> MakeBackend(BackendKind kind) {
  std::unique_ptr<Backend> backend;
  if (kind == BackendKind::Sdl) backend = MakeSdlBackend();
  if (!backend) backend = MakeHeadlessBackend();
  return backend;
}

}  // namespace plat::detail
