// The SDL backend's module and its table (see entry.cpp).
#pragma once
#include <cstdint>
#include <memory>

namespace plat::detail {

class Backend;

struct SdlModule {
  std::unique_ptr<Backend> (*makeBackend)();
  bool (*openAudio)(int rate, int channels, uint32_t* leadFrames);
  void (*closeAudio)();
};

}  // namespace plat::detail

extern "C" const plat::detail::SdlModule* VykSdlModule();
