// The chunk walk of a sound effect on any bytes: what it finds lies inside the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sound/effects.h"
#include "sound/wavechunks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  plat::WaveFormat format;
  const uint8_t* samples = nullptr;
  uint32_t count = 0;
  if (FindWaveChunks(image.data(), static_cast<uint32_t>(image.size()), &format, &samples, &count)) {
    if (samples < image.data() || samples + count > image.data() + image.size()) std::abort();
  }
  return 0;
}
