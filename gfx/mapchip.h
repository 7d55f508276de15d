// Map chip sets: 48 x 32 tiles with a ground layer and an overlay layer, the current set, the tile copies and
// the ground drawing of the field and the battle, and the tile geometry every map position is measured by.
//
// A tile set is the first ARJ member of "maps\" plus the name the map file gives, its last character replaced by
// 'k', under the disc root; a name that is not a plain tile-set name gets the retry screen of a file that cannot
// be opened. The member is checked whole when it loads (CheckMapChipFile); the layers and tiles are then used in
// place in the member, and 5-6-5 displays convert the tiles once. The ground routines skip tiles wholly outside
// the play area and cells outside the set before they index anything, so a scroll at the map's edge never reads
// past a layer. The unclipped copy moves each tile row with one fixed-size memcpy (the compiler makes it a few
// vector moves); bench/tiles.cpp measures the full-screen ground against a memcpy of the screen.
#pragma once
#include <cstddef>
#include <cstdint>

// Tile geometry, one rule for the field map, the objects on it and the battle grid: tiles of 48 x 32 pixels,
// tile (x, y) covering map pixels x * 48 .. x * 48 + 47 and y * 32 .. y * 32 + 31, an object standing at its
// tile's centre (x * 48 + 24, y * 32 + 16).
inline constexpr int kTileWidth = 48;
inline constexpr int kTileHeight = 32;
inline constexpr int kTilePixels = kTileWidth * kTileHeight;
// The map pixel of a tile's left and top edge.
constexpr int32_t TileLeft(int32_t tileX) { return tileX * kTileWidth; }
constexpr int32_t TileTop(int32_t tileY) { return tileY * kTileHeight; }
// The map pixel of a tile's centre, where an object on it stands.
constexpr int32_t TileCentreX(int32_t tileX) { return tileX * kTileWidth + kTileWidth / 2; }
constexpr int32_t TileCentreY(int32_t tileY) { return tileY * kTileHeight + kTileHeight / 2; }
// The tile of a map pixel (the division truncates toward zero, so pixels just left of or above the map give
// tile 0 as well).
constexpr int32_t TileOfX(int32_t pixelX) { return pixelX / kTileWidth; }
constexpr int32_t TileOfY(int32_t pixelY) { return pixelY / kTileHeight; }
// True for a pixel that is a tile's centre: an object there has finished its step.
constexpr bool IsTileCentre(int32_t pixelX, int32_t pixelY) {
  return pixelX % kTileWidth == kTileWidth / 2 && pixelY % kTileHeight == kTileHeight / 2;
}
inline constexpr int kOverlayDepths = 15;  // overlay entries per cell, one for each depth 0..14
inline constexpr uint16_t kNoOverlayTile = 60000;

struct MapChipSet {
  int32_t state;  // 0 empty, 1 loaded from a chip-set file
  int32_t fromFile;
  uint32_t size;    // bytes of the loaded member
  uint8_t* member;  // owned by the set
  int32_t width;    // in cells
  int32_t height;
  const uint16_t* ground;   // width * height tile numbers
  const uint16_t* overlay;  // width * height * 15 tile numbers
  int32_t tileCount;
  uint16_t* tiles;  // tileCount * 1536 display pixels
  int32_t scrollX;  // the map pixel shown at play-area x 0 (back-buffer x 8)
  int32_t scrollY;
};

// The set whose scroll and overlay the draw queue, the overlay redraw and the backdrop use.
extern MapChipSet* CurrentMapChipSet;

void InitMapChipSet(MapChipSet* set);
void SetCurrentMapChipSet(MapChipSet* set);
void LoadMapChipSet(const char* name, MapChipSet* set);
void FreeMapChipSet(MapChipSet* set);

// Tile copies into the locked back buffer; tile points at 1536 display pixels.
void CopyTile(int x, int y, const uint16_t* tile);
void CopyTileClipped(int x, int y, const uint16_t* tile);
void CopyTileTransparent(int x, int y, const uint16_t* tile);
void CopyTileTransparentClipped(int x, int y, const uint16_t* tile);

void DrawMapGround(const MapChipSet* set, int rowMode);
void DrawMapBackdrop(const MapChipSet* backdrop);
void DrawBattleGround(const MapChipSet* set);
void DrawFullGround(const MapChipSet* set);

// The layout of a chip-set file's member: u32 tile count, the tiles (48 x 32 pixels of 5-5-5), u32 width,
// u32 height, the ground layer, the overlay layer.
inline constexpr uint32_t kMapChipTileBytes = kTilePixels * 2;

// Null when the member holds a whole chip set (sizes, every ground tile below the tile count, every overlay
// entry below it or none), else what is wrong with it.
const char* CheckMapChipFile(const uint8_t* bytes, uint32_t length);
// True for a tile-set name that names a file in the maps folder: a plain file name (base/names.h) of 1 to 15
// bytes.
inline constexpr size_t kMapChipNameMax = 15;
bool ValidMapChipName(const char* name);
// Takes over a member from MemAlloc and makes it the set's (the tiles converted for the display); a member
// that does not hold a whole chip set is a fatal error naming fileName.
void ReadMapChipSet(MapChipSet* set, uint8_t* member, uint32_t length, const char* fileName);
