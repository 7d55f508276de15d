// The chunk walk of a sound effect's RIFF WAVE image.
#include "sound/wavechunks.h"

#include <cstring>

#include "base/bytereader.h"

bool FindWaveChunks(const uint8_t* image, uint32_t imageSize, plat::WaveFormat* format, const uint8_t** data,
                    uint32_t* size) {
  *format = plat::WaveFormat{};
  *data = nullptr;
  *size = 0;
  ByteReader r(image, imageSize);
  const uint8_t* riff = r.Take(4);
  const uint64_t riffEnd = 8 + static_cast<uint64_t>(r.U32());
  const uint8_t* wave = r.Take(4);
  if (!r.ok() || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(wave, "WAVE", 4) != 0) return false;
  if (riffEnd <= 12) return false;
  bool haveFormat = false, haveData = false;
  for (;;) {
    // A chunk starts inside the RIFF data; its header and its bytes lie inside the bytes read.
    if (r.position() >= riffEnd) return false;
    const uint8_t* id = r.Take(4);
    const uint32_t chunkSize = r.U32();
    const uint8_t* chunk = r.Take(chunkSize);
    if (!r.ok()) return false;
    if (!haveFormat && std::memcmp(id, "fmt ", 4) == 0) {
      if (chunkSize < 14) return false;
      ByteReader f(chunk, chunkSize);
      format->formatTag = f.U16();
      format->channels = f.U16();
      format->samplesPerSec = f.U32();
      format->avgBytesPerSec = f.U32();
      format->blockAlign = f.U16();
      // A 14-byte chunk has no sample size: the block align and the channels give it.
      format->bitsPerSample = chunkSize >= 16    ? f.U16()
                              : format->channels ? static_cast<uint16_t>(format->blockAlign * 8 / format->channels)
                                                 : 0;
      haveFormat = true;
    } else if (!haveData && std::memcmp(id, "data", 4) == 0) {
      *data = chunk;
      *size = chunkSize;
      haveData = true;
    }
    if (haveFormat && haveData) return true;
    r.Skip(chunkSize & 1);  // the pad byte after a chunk of odd size
  }
}
