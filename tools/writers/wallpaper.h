// Wallpaper tiles "wall%02d._vi": a 6-byte header (not read) and 128 x 128 pixels in 5-5-5, rows top to
// bottom, little-endian.
#pragma once
#include <cstdint>
#include <vector>

namespace writers {

// The tile file of 16,384 pixels in 5-5-5.
std::vector<uint8_t> WallpaperTileFile(const std::vector<uint16_t>& pixels555);
// A tile whose pixels tell where they are: red = column % 32, green = row % 32, blue = column / 32 + 4 x
// (row / 32).
std::vector<uint16_t> GradientTile();
// The gradient's pixel at (column, row).
uint16_t GradientPixel(int column, int row);
// A calmer tile for pictures: a soft diagonal weave in shades of the given 5-bit colour.
std::vector<uint16_t> WeaveTile(int red, int green, int blue);

}  // namespace writers
