// Sprite libraries ("._sp"), cursor sets ("._cu"), palettes ("._pa") and face masks ("._iv").
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace writers {

// One sprite as a picture: pixel values (8-bit palette indices or stored 16-bit pixels) and which pixels it
// covers (the rest are transparent).
struct SpriteImage {
  int width = 0, height = 0, xOffset = 0, yOffset = 0;
  std::vector<uint16_t> pixels;  // width * height
  std::vector<uint8_t> covered;  // width * height; empty: every pixel is covered
  // A sprite of no size stored with no run data at all (a data size of 0), in a sprite file or a bank.
  bool noData = false;
};

// The run-length data of one sprite; pixelBytes 1 (indices) or 2 (16-bit pixels). Runs are cut at row ends and
// at 1,023 pixels; skips beyond 65,535 are carried by runs of no pixels.
std::vector<uint8_t> EncodeRle(const SpriteImage& image, int pixelBytes);

// A sprite file: 128-byte header of zeros with the count at offset 66, then each sprite's header and data.
std::vector<uint8_t> WriteSpriteFile(const std::vector<SpriteImage>& sprites, int pixelBytes);
// The same layout for a cursor set (palette indices).
inline std::vector<uint8_t> WriteCursorSet(const std::vector<SpriteImage>& shapes) {
  return WriteSpriteFile(shapes, 1);
}
// A stored direct-colour pixel from 5-bit channels (red in bits 0..4, blue in 10..14).
inline uint16_t StoredDirectPixel(int r, int g, int b) {
  return static_cast<uint16_t>((r & 31) | ((g & 31) << 5) | ((b & 31) << 10));
}

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;  // 0..63
};
// 768 bytes of 6-bit red, green, blue.
std::vector<uint8_t> WritePaletteFile(const std::array<Rgb6, 256>& colours);

// 8-bit alpha with rows 640 bytes apart, height rows; alpha holds width * height values.
std::vector<uint8_t> WriteFaceMask(int width, int height, const std::vector<uint8_t>& alpha);

}  // namespace writers
