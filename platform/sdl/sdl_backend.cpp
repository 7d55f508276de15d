// The SDL2 backend. Until it exists, a request for it falls back to the headless backend.
#include <cstdio>

#include "platform/backend.h"

namespace plat::detail {

std::unique_ptr<Backend> MakeSdlBackend() {
  std::fprintf(stderr, "Vykran: this build has no SDL backend yet; running headless\n");
  return nullptr;
}

}  // namespace plat::detail
