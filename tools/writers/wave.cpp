/*
 * Assembles a wave file from the inside out: the chunks go into a body first, so the RIFF size in
 * front can be taken from its finished length. The size deltas change only the numbers written,
 * not the bytes. OffsetSamples makes sample data in which each whole frame holds its own index.
 */
#include "tools/writers/wave.h"

#include "tools/writers/bytes.h"

namespace writers {

std::vector<uint8_t> WaveFile(const std::vector<uint8_t>& samples, const WaveSpec& spec) {
  Bytes body;
  auto chunk = [&](const std::string& id, const std::vector<uint8_t>& data, int64_t sizeDelta) {
    body.Fixed(id, 4);
    body.U32(static_cast<uint32_t>(static_cast<int64_t>(data.size()) + sizeDelta));
    body.Raw(data.data(), data.size());
    // The pad byte keeps the next chunk at an even offset and is not counted in this chunk's size.
    if (data.size() & 1) body.U8(0);
  };
  for (const auto& [id, data] : spec.extraChunks) chunk(id, data, 0);
  Bytes fmt;
  fmt.U16(spec.formatTag);
  fmt.U16(spec.channels);
  fmt.U32(spec.rate);
  // 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame, so 22,050 frames take 88,200 bytes a second.
  uint32_t align = spec.channels * spec.bits / 8;
  fmt.U32(spec.rate * align);
  fmt.U16(align);
  if (spec.formatSize >= 16) fmt.U16(spec.bits);
  while (fmt.size() < spec.formatSize) fmt.U8(0);
  std::vector<uint8_t> fmtBytes(fmt.data().begin(), fmt.data().begin() + spec.formatSize);
  if (spec.dataFirst) {
    chunk("data", samples, spec.dataSizeDelta);
    chunk("fmt ", fmtBytes, 0);
  } else {
    chunk("fmt ", fmtBytes, 0);
    chunk("data", samples, spec.dataSizeDelta);
  }
  Bytes file;
  file.Raw("RIFF");
  // The 4 is the "WAVE" tag; the first 8 bytes are not counted.
  file.U32(static_cast<uint32_t>(4 + static_cast<int64_t>(body.size()) + spec.riffSizeDelta));
  file.Raw("WAVE");
  file.Raw(body.data().data(), body.size());
  return file.data();
}

std::vector<uint8_t> OffsetSamples(uint32_t bytes) {
  Bytes b;
  for (uint32_t o = 0; o + 4 <= bytes; o += 4) {
    // Offset 262,148 is frame 65,537, stored as left 1 and right 1.
    b.U16((o / 4) & 0xFFFF);
    b.U16((o / 4) >> 16);
  }
  while (b.size() < bytes) b.U8(0);
  return b.data();
}

}  // namespace writers
