// Map tile sets: the chip-set member (u32 tile count, 48 x 32 tiles of 5-5-5 pixels, u32 width and height,
// the ground layer, 15 overlay entries per cell) and the ARJ archive that carries it on the disc.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace writers {

inline constexpr int kChipTilePixels = 48 * 32;
inline constexpr uint16_t kChipNoOverlay = 60000;

struct MapChipImage {
  std::vector<std::vector<uint16_t>> tiles;  // each 1,536 pixels of 5-5-5, rows of 48
  uint32_t width = 0, height = 0;            // in cells
  std::vector<uint16_t> ground;              // width * height
  std::vector<uint16_t> overlay;             // width * height * 15; empty: no overlay anywhere
};

// The member's bytes, exactly as the layout stands (counts and tile numbers are written as given, so that
// broken sets can be made too).
std::vector<uint8_t> WriteMapChipMember(const MapChipImage& image);
// The archive: the member as its only file, compressed (method 1..3) by our ARJ writer.
std::vector<uint8_t> WriteMapChipArchive(const MapChipImage& image, const std::string& memberName = "tiles.bin",
                                         int method = 1);
// The file name of a tile set on the disc: the set's name with its last character replaced by 'k'.
std::string MapChipFileName(const std::string& setName);

// A tile whose pixels tell which tile and where: red = tile number % 31 + 1 (never 0), green = column % 32, blue =
// row; pixel (0, 0) is transparent when transparentCorner.
std::vector<uint16_t> NumberedTile(int tile, bool transparentCorner = false);
uint16_t NumberedPixel(int tile, int column, int row);

}  // namespace writers
