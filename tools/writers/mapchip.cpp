/*
 * Serialises a tile set with its ground and overlay grids and wraps it as the single member of an
 * ARJ archive. The numbered helpers make test-pattern tiles whose pixels encode their position.
 */
#include "tools/writers/mapchip.h"

#include "tools/writers/arj.h"
#include "tools/writers/bytes.h"

namespace writers {

std::vector<uint8_t> WriteMapChipMember(const MapChipImage& image) {
  Bytes b;
  b.U32(static_cast<uint32_t>(image.tiles.size()));
  for (const std::vector<uint16_t>& tile : image.tiles) {
    // Short tiles are filled up with 0 and long ones cut, so each takes the same space.
    for (int i = 0; i < kChipTilePixels; ++i) b.U16(i < static_cast<int>(tile.size()) ? tile[i] : 0);
  }
  b.U32(image.width);
  b.U32(image.height);
  size_t cells = static_cast<size_t>(image.width) * image.height;
  for (size_t i = 0; i < cells; ++i) b.U16(i < image.ground.size() ? image.ground[i] : 0);
  // Each cell has 15 overlay entries; missing ones get the no-overlay value, not 0.
  for (size_t i = 0; i < cells * 15; ++i) b.U16(i < image.overlay.size() ? image.overlay[i] : kChipNoOverlay);
  return b.data();
}

std::vector<uint8_t> WriteMapChipArchive(const MapChipImage& image, const std::string& memberName, int method) {
  return ArjArchive({ArjFile(memberName, WriteMapChipMember(image), method)});
}

std::string MapChipFileName(const std::string& setName) {
  std::string name = setName;
  // Replaces the last character, so "abc" becomes "abk".
  if (!name.empty()) name.back() = 'k';
  return name;
}

uint16_t NumberedPixel(int tile, int column, int row) {
  // Tile 0, column 1, row 2 gives 1024 + 32 + 2 = 1058. Adding 1 to the tile part keeps pixels of
  // non-negative tiles from being 0; tile 31 repeats tile 0.
  return static_cast<uint16_t>(((tile % 31) + 1) << 10 | (column % 32) << 5 | (row % 32));
}

std::vector<uint16_t> NumberedTile(int tile, bool transparentCorner) {
  std::vector<uint16_t> pixels(kChipTilePixels);
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 48; ++c) pixels[r * 48 + c] = NumberedPixel(tile, c, r);
  }
  if (transparentCorner) pixels[0] = 0;
  return pixels;
}

}  // namespace writers
