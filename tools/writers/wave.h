// RIFF WAVE files: the sound effects (".sef") and the music tracks ("Z%03d.wav").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace writers {

struct WaveSpec {
  uint16_t channels = 2;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  uint16_t formatTag = 1;
  uint32_t formatSize = 16;  // 14 leaves out the sample size; more adds zero bytes
  bool dataFirst = false;    // "data" before "fmt "
  // Chunks written before the two (id of four characters, contents; odd sizes get their pad byte).
  std::vector<std::pair<std::string, std::vector<uint8_t>>> extraChunks;
  int64_t riffSizeDelta = 0;  // added to the RIFF size written (a broken header)
  int64_t dataSizeDelta = 0;  // added to the "data" size written
};

// A wave file of the sample bytes, laid out as `spec` asks.
std::vector<uint8_t> WaveFile(const std::vector<uint8_t>& samples, const WaveSpec& spec = {});

// 16-bit stereo samples that tell where they came from: the frame at byte offset o holds o / 4 as its left
// sample (low 16 bits) and right sample (high 16 bits).
std::vector<uint8_t> OffsetSamples(uint32_t bytes);
// The byte offset a 16-bit stereo frame of OffsetSamples came from.
inline uint32_t OffsetOfFrame(int16_t left, int16_t right) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(left)) | static_cast<uint32_t>(static_cast<uint16_t>(right))
                                                                   << 16) *
         4;
}

}  // namespace writers
