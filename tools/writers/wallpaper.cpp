/*
 * Makes 128 x 128 tiles of 5-5-5 pixels and turns such a pixel list into file bytes. Both
 * generators return plain pixels, row after row, in the order WallpaperTileFile takes them.
 */
#include "tools/writers/wallpaper.h"

#include "tools/writers/bytes.h"

namespace writers {

std::vector<uint8_t> WallpaperTileFile(const std::vector<uint16_t>& pixels555) {
  Bytes b;
  b.Zeros(6);
  // Missing pixels become 0 and surplus ones are dropped, so the file size stays fixed.
  for (size_t i = 0; i < 128 * 128; ++i) b.U16(i < pixels555.size() ? pixels555[i] : 0);
  return b.data();
}

uint16_t GradientPixel(int column, int row) {
  // Column 37, row 66 gives red 5, green 2 and blue 1 + 4 * 2 = 9.
  return static_cast<uint16_t>((column % 32) << 10 | (row % 32) << 5 | (column / 32 + 4 * (row / 32)));
}

std::vector<uint16_t> GradientTile() {
  std::vector<uint16_t> tile(128 * 128);
  for (int r = 0; r < 128; ++r)
    for (int c = 0; c < 128; ++c) tile[r * 128 + c] = GradientPixel(c, r);
  return tile;
}

std::vector<uint16_t> WeaveTile(int red, int green, int blue) {
  std::vector<uint16_t> tile(128 * 128);
  for (int r = 0; r < 128; ++r) {
    for (int c = 0; c < 128; ++c) {
      // Two crossing diagonal bands every 16 pixels, a little lighter where they meet.
      int shade = ((c + r) % 16 < 3 ? 3 : 0) + ((c - r + 128) % 16 < 3 ? 3 : 0);
      // Stops at 31 so that a bright channel cannot spill into its neighbour's bits.
      auto ch = [&](int v) { return v + shade > 31 ? 31 : v + shade; };
      tile[r * 128 + c] = static_cast<uint16_t>(ch(red) << 10 | ch(green) << 5 | ch(blue));
    }
  }
  return tile;
}

}  // namespace writers
