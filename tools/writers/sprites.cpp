/*
 * Packs pictures, palettes and masks into bytes. A sprite is walked row by row into runs of a
 * skip, a length and pixels, with skips measured along rows 640 pixels apart; EncodeRle counts the
 * runs on the way and puts the count in front at the end, and WriteSpriteFile stores each result
 * behind its size and placement. Palettes and masks are written straight through, without runs.
 * The pixel, coverage and alpha lists are indexed directly, so they must be as long as width and
 * height say.
 */
#include "tools/writers/sprites.h"

#include "tools/writers/bytes.h"

namespace writers {

std::vector<uint8_t> EncodeRle(const SpriteImage& image, int pixelBytes) {
  Bytes runs;
  uint32_t count = 0;
  uint64_t pending = 0;  // pixels to skip before the next run, along the 640 pitch
  auto emit = [&](const uint16_t* px, uint32_t n) {
    // A skip field has 16 bits, so a skip of 70,000 becomes an empty run skipping 65,535 and then
    // the real one skipping 4,465.
    while (pending > 0xFFFF) {
      runs.U16(0xFFFF);
      runs.U8(0);
      runs.U8(0);
      pending -= 0xFFFF;
      ++count;
    }
    runs.U16(static_cast<uint32_t>(pending));
    // The length is split into groups of four and a rest: 1,023 pixels give 255 and 3, the most
    // these two bytes can carry, hence the cut in the loop below.
    runs.U8(n / 4);
    runs.U8(n % 4);
    for (uint32_t i = 0; i < n; ++i) {
      if (pixelBytes == 2)
        runs.U16(px[i]);
      else
        runs.U8(px[i]);
    }
    pending = 0;
    ++count;
  };
  for (int y = 0; y < image.height; ++y) {
    int x = 0;
    while (x < image.width) {
      size_t at = static_cast<size_t>(y) * image.width + x;
      bool on = image.covered.empty() || image.covered[at];
      if (!on) {
        ++pending;
        ++x;
        continue;
      }
      int end = x;
      while (end < image.width && end - x < 1023 &&
             (image.covered.empty() || image.covered[static_cast<size_t>(y) * image.width + end])) {
        ++end;
      }
      emit(&image.pixels[at], static_cast<uint32_t>(end - x));
      x = end;
    }
    // The next row starts 640 pixels on, so a sprite 100 wide adds 540. A skip left over after the
    // last run is not written.
    pending += 640 - image.width;
  }
  Bytes out;
  out.U16(count);
  out.Raw(runs.data().data(), runs.size());
  return out.data();
}

std::vector<uint8_t> WriteSpriteFile(const std::vector<SpriteImage>& sprites, int pixelBytes) {
  Bytes out;
  out.Zeros(128);
  out.data()[66] = static_cast<uint8_t>(sprites.size());
  out.data()[67] = static_cast<uint8_t>(sprites.size() >> 8);
  for (const SpriteImage& s : sprites) {
    std::vector<uint8_t> rle = s.noData ? std::vector<uint8_t>{} : EncodeRle(s, pixelBytes);
    out.U32(static_cast<uint32_t>(rle.size()));
    out.U16(static_cast<uint32_t>(s.width));
    out.U16(static_cast<uint32_t>(s.height));
    out.U16(static_cast<uint32_t>(s.xOffset));
    out.U16(static_cast<uint32_t>(s.yOffset));
    out.Raw(rle.data(), rle.size());
  }
  return out.data();
}

std::vector<uint8_t> WritePaletteFile(const std::array<Rgb6, 256>& colours) {
  Bytes out;
  for (const Rgb6& c : colours) {
    out.U8(c.r & 63);
    out.U8(c.g & 63);
    out.U8(c.b & 63);
  }
  return out.data();
}

std::vector<uint8_t> WriteFaceMask(int width, int height, const std::vector<uint8_t>& alpha) {
  std::vector<uint8_t> out(static_cast<size_t>(640) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width && x < 640; ++x) {
      out[static_cast<size_t>(y) * 640 + x] = alpha[static_cast<size_t>(y) * width + x];
    }
  }
  return out;
}

}  // namespace writers
