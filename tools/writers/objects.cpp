/*
 * Serialises sprite frames into a bank and puts object headers in front of finished banks. A bank
 * is built first by WriteSpriteBank and then passed to one of the object functions, which append
 * its bytes unchanged and with no size before them.
 */
#include "tools/writers/objects.h"

#include "tools/writers/bytes.h"

namespace writers {

std::vector<uint8_t> WriteSpriteBank(const std::array<Rgb6, 256>& palette,
                                     const std::vector<SpriteImage>& frames) {
  Bytes out;
  std::vector<uint8_t> colours = WritePaletteFile(palette);
  out.Raw(colours.data(), colours.size());
  out.U32(static_cast<uint32_t>(frames.size()));
  for (const SpriteImage& f : frames) {
    // A noData frame keeps its dimensions and offsets but stores a data size of 0 and no data.
    std::vector<uint8_t> rle = f.noData ? std::vector<uint8_t>{} : EncodeRle(f, 1);
    out.U16(static_cast<uint32_t>(f.width));
    out.U16(static_cast<uint32_t>(f.height));
    // The cast carries negative offsets through: -3 is stored as 0xFFFD.
    out.U16(static_cast<uint32_t>(f.xOffset));
    out.U16(static_cast<uint32_t>(f.yOffset));
    out.U32(static_cast<uint32_t>(rle.size()));
    out.Raw(rle.data(), rle.size());
  }
  return out.data();
}

std::vector<uint8_t> WriteObjectSpriteFile(const std::array<int32_t, 16>& header,
                                           const std::vector<uint32_t>& sequence,
                                           const std::vector<uint8_t>& bank) {
  Bytes out;
  for (int32_t w : header) out.I32(w);
  // An empty sequence still writes a length of 0 here, unlike the layout without a sequence, which
  // has no length word.
  out.U32(static_cast<uint32_t>(sequence.size()));
  for (uint32_t s : sequence) out.U32(s);
  out.Raw(bank.data(), bank.size());
  return out.data();
}

std::vector<uint8_t> WriteObjectSpriteFile(int32_t period, int32_t drawMode, const std::vector<uint32_t>& sequence,
                                           const std::vector<uint8_t>& bank) {
  std::array<int32_t, 16> header{};
  header[1] = period;
  header[4] = drawMode;
  return WriteObjectSpriteFile(header, sequence, bank);
}

std::vector<uint8_t> WriteObjectSpriteFileNoSequence(const std::array<int32_t, 16>& header,
                                                     const std::vector<uint8_t>& bank) {
  Bytes out;
  for (int32_t w : header) out.I32(w);
  out.Raw(bank.data(), bank.size());
  return out.data();
}

}  // namespace writers
