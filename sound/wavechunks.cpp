// The chunk walk of a sound effect's RIFF WAVE image. It depends on nothing but the image (a fuzz target can
// take this file alone).
#include <cstring>

#include "sound/effects.h"

namespace {
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

bool FindWaveChunks(const uint8_t* image, uint32_t imageSize, plat::WaveFormat* format, const uint8_t** data,
                    uint32_t* size) {
  *format = plat::WaveFormat{};
  *data = nullptr;
  *size = 0;
  if (!image || imageSize < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) {
    return false;
  }
  uint64_t riffEnd = 8 + static_cast<uint64_t>(Le32(image + 4));
  if (riffEnd <= 12) return false;
  uint64_t walkEnd = riffEnd < imageSize ? riffEnd : imageSize;
  bool haveFormat = false, haveData = false;
  uint64_t pos = 12;
  for (;;) {
    if (pos + 8 > walkEnd) return false;
    const uint8_t* chunk = image + pos;
    uint32_t chunkSize = Le32(chunk + 4);
    if (pos + 8 + chunkSize > imageSize) return false;  // a chunk reaching past the bytes read
    if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 14) return false;
      const uint8_t* f = chunk + 8;
      format->formatTag = Le16(f);
      format->channels = Le16(f + 2);
      format->samplesPerSec = Le32(f + 4);
      format->avgBytesPerSec = Le32(f + 8);
      format->blockAlign = Le16(f + 12);
      // A 14-byte chunk has no sample size: the block align and the channels give it.
      format->bitsPerSample = chunkSize >= 16 ? Le16(f + 14)
                              : format->channels ? static_cast<uint16_t>(format->blockAlign * 8 / format->channels)
                                                 : 0;
      haveFormat = true;
    } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
      *data = chunk + 8;
      *size = chunkSize;
      haveData = true;
    }
    if (haveFormat && haveData) return true;
    pos += 8 + static_cast<uint64_t>(chunkSize) + (chunkSize & 1);
    if (pos >= riffEnd) return false;
  }
}

