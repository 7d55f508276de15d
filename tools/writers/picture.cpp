#include "tools/writers/picture.h"

#include "tools/writers/bytes.h"

namespace writers {

std::vector<uint8_t> FullScreenPictureFile(const std::vector<uint32_t>& rgbTopDown) {
  const uint32_t rowBytes = kPictureWidth * 3;
  const uint32_t dataBytes = rowBytes * kPictureHeight;
  Bytes out;
  // The Windows bitmap header (the game does not read it; other viewers do).
  out.Raw("BM");
  out.U32(54 + dataBytes);
  out.U32(0);
  out.U32(54);
  out.U32(40);
  out.U32(kPictureWidth);
  out.U32(kPictureHeight);
  out.U16(1);
  out.U16(24);
  out.U32(0);
  out.U32(dataBytes);
  out.U32(2835);
  out.U32(2835);
  out.U32(0);
  out.U32(0);
  size_t rows = rgbTopDown.size() / kPictureWidth;
  for (size_t r = rows; r-- > 0;) {
    for (int x = 0; x < kPictureWidth; ++x) {
      uint32_t c = rgbTopDown[r * kPictureWidth + x];
      out.U8(c);        // blue
      out.U8(c >> 8);   // green
      out.U8(c >> 16);  // red
    }
  }
  // A partial last row (a broken picture) is written as it stands.
  for (size_t i = rows * kPictureWidth; i < rgbTopDown.size(); ++i) {
    uint32_t c = rgbTopDown[i];
    out.U8(c);
    out.U8(c >> 8);
    out.U8(c >> 16);
  }
  return out.data();
}

std::vector<uint8_t> PlainPictureFile(uint32_t rgb) {
  return FullScreenPictureFile(std::vector<uint32_t>(kPictureWidth * kPictureHeight, rgb));
}

}  // namespace writers
