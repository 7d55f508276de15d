// Map chip sets: loading a set from its ARJ archive on the disc, the four tile copies, and the ground drawing
// of the field (with its backdrop) and of the battle.
#include "gfx/mapchip.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/arjload.h"
#include "base/bytereader.h"
#include "base/disc.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/memory.h"
#include "base/names.h"
#include "base/program.h"
#include "gfx/display.h"
#include "gfx/fieldmap.h"

MapChipSet* CurrentMapChipSet = nullptr;

namespace {

constexpr int kVisibleColumns = 14;
constexpr int kMapRows = 16;
constexpr int kBattleRows = 12;
constexpr uint8_t kTerrainSeeThrough = 0x04;  // ground tile drawn with colour 0 transparent
constexpr uint8_t kTerrainHidden = 0x02;      // ground tile not drawn

// The terrain byte of a cell of the current map; cells outside the map (or with no map loaded) have no bits.
uint8_t TerrainAt(int column, int row) {
  const FieldMapRecord& map = FieldMap;
  if (!map.terrain || column < 0 || row < 0 || column >= map.header.width || row >= map.header.height) return 0;
  uint64_t index = static_cast<uint64_t>(row) * static_cast<uint64_t>(map.header.width) + column;
  if (index >= kMapGridCells) return 0;
  return map.terrain[index];
}

bool Unclipped(int x, int y) { return x >= 8 && x <= 584 && y >= 0 && y <= 448; }
bool Offscreen(int x, int y) {
  return x >= kPlayAreaRight || x + kTileWidth <= kPlayAreaLeft || y >= 480 || y + kTileHeight <= 0;
}

void PutTile(int x, int y, const uint16_t* tile) {
  if (Unclipped(x, y))
    CopyTile(x, y, tile);
  else
    CopyTileClipped(x, y, tile);
}
void PutTileTransparent(int x, int y, const uint16_t* tile) {
  if (Unclipped(x, y))
    CopyTileTransparent(x, y, tile);
  else
    CopyTileTransparentClipped(x, y, tile);
}

// The ground tile of a cell, or null outside the set (or for a tile number the set lacks).
const uint16_t* GroundTile(const MapChipSet* set, int column, int row) {
  if (column < 0 || row < 0 || column >= set->width || row >= set->height) return nullptr;
  uint32_t t = set->ground[static_cast<size_t>(row) * set->width + column];
  if (t >= static_cast<uint32_t>(set->tileCount)) return nullptr;
  return set->tiles + static_cast<size_t>(t) * kTilePixels;
}

bool CanDraw(const MapChipSet* set) {
  return !RetryScreenActive && set && BackBufferPixels && set->ground && set->tiles;
}

// The visible grid of the ground routines, every tile opaque.
void DrawOpaqueGrid(const MapChipSet* set, int rows) {
  if (!CanDraw(set)) return;
  int c0 = set->scrollX / kTileWidth, r0 = set->scrollY / kTileHeight;
  int x0 = 8 - set->scrollX % kTileWidth, y0 = -(set->scrollY % kTileHeight);
  for (int k = 0; k < rows; ++k) {
    int y = y0 + kTileHeight * k;
    for (int j = 0; j < kVisibleColumns; ++j) {
      int x = x0 + kTileWidth * j;
      if (Offscreen(x, y)) continue;
      if (const uint16_t* tile = GroundTile(set, c0 + j, r0 + k)) PutTile(x, y, tile);
    }
  }
}

[[noreturn]] void BrokenSet(const char* fileName, const char* why) {
  char text[600];
  std::snprintf(text, sizeof text, "%s: %s", fileName, why);
  FatalError(text);
}

}  // namespace

void InitMapChipSet(MapChipSet* set) {
  *set = MapChipSet{};
  CurrentMapChipSet = set;
}

void SetCurrentMapChipSet(MapChipSet* set) { CurrentMapChipSet = set; }

bool ValidMapChipName(const char* name) { return IsPlainFileName(name, kMapChipNameMax); }

const char* CheckMapChipFile(const uint8_t* bytes, uint32_t length) {
  ByteReader r(bytes, length);
  const uint64_t n = r.U32();
  if (!r.ok()) return "too short for its tile count";
  r.Skip(n * kMapChipTileBytes);
  const uint64_t w = r.U32(), h = r.U32();
  if (!r.ok()) return "too short for its tiles";
  const uint64_t cells = w * h;  // both below 2^32: no overflow
  if (w > 0x7FFFFFFF || h > 0x7FFFFFFF || cells > length || cells * 32 > r.remaining()) {
    return "too short for its layers";
  }
  // Both layers are there: the reads below stay inside them.
  for (uint64_t i = 0; i < cells; ++i) {
    if (r.U16() >= n) return "a ground tile number beyond its tiles";
  }
  for (uint64_t i = 0; i < cells * kOverlayDepths; ++i) {
    const uint16_t t = r.U16();
    if (t != kNoOverlayTile && t >= n) return "an overlay tile number beyond its tiles";
  }
  return nullptr;
}

void ReadMapChipSet(MapChipSet* set, uint8_t* member, uint32_t length, const char* fileName) {
  if (const char* why = CheckMapChipFile(member, length)) {
    MemFree(member, length);
    BrokenSet(fileName, why);
  }
  ByteReader r(member, length);
  const uint32_t n = r.U32();
  uint8_t* tiles = member + r.position();
  r.Skip(static_cast<size_t>(n) * kMapChipTileBytes);
  set->fromFile = 1;
  set->size = length;
  set->member = member;
  set->tileCount = static_cast<int32_t>(n);
  set->tiles = reinterpret_cast<uint16_t*>(tiles);
  set->width = static_cast<int32_t>(r.U32());
  set->height = static_cast<int32_t>(r.U32());
  set->ground = reinterpret_cast<const uint16_t*>(member + r.position());
  set->overlay = set->ground + static_cast<size_t>(set->width) * set->height;
  if (PixelFormat == 16) Convert555To565(set->tiles, n * static_cast<uint32_t>(kTilePixels));
  set->state = 1;
  set->scrollX = 0;
  set->scrollY = 0;
}

void LoadMapChipSet(const char* name, MapChipSet* set) {
  FreeMapChipSet(set);
  set->fromFile = 1;
  std::string path = DiscRoot + name;
  if (!path.empty()) path.back() = 'k';
  // The tile-set name comes from the map file: anything but a plain name in the maps folder is refused like
  // a file that cannot be opened.
  const char* plain = name;
  if (strncasecmp(name, "maps\\", 5) == 0) plain = name + 5;
  if (plain == name || !ValidMapChipName(plain)) {
    char line1[600];
    std::snprintf(line1, sizeof line1, "[%s]", path.c_str());
    for (;;) {
      if (!RetryScreen(line1, kRetryOpenFailedLine, "", kRetryClickLine)) {
        QuitProgramWithError();
      }
    }
  }
  uint32_t length = 0;
  uint8_t* member = ArjLoad(path.c_str(), &length);
  ReadMapChipSet(set, member, length, path.c_str());
}

void FreeMapChipSet(MapChipSet* set) {
  if (set->state == 0) return;
  MemFree(set->member, set->size);
  set->member = nullptr;
  set->ground = set->overlay = nullptr;
  set->tiles = nullptr;
  set->tileCount = set->width = set->height = 0;
  set->size = 0;
  set->state = 0;
}

void CopyTile(int x, int y, const uint16_t* tile) {
  uint16_t* d = BackBufferPixels + y * kBackBufferWidth + x;
  for (int r = 0; r < kTileHeight; ++r, d += kBackBufferWidth, tile += kTileWidth) {
    std::memcpy(d, tile, kTileWidth * sizeof(uint16_t));
  }
}

void CopyTileClipped(int x, int y, const uint16_t* tile) {
  int r0 = y < 0 ? -y : 0, r1 = 480 - y < kTileHeight ? 480 - y : kTileHeight;
  int c0 = x < kPlayAreaLeft ? kPlayAreaLeft - x : 0;
  int c1 = kPlayAreaRight - x < kTileWidth ? kPlayAreaRight - x : kTileWidth;
  if (r0 >= r1 || c0 >= c1) return;
  for (int r = r0; r < r1; ++r) {
    std::memcpy(BackBufferPixels + (y + r) * kBackBufferWidth + x + c0, tile + r * kTileWidth + c0,
                static_cast<size_t>(c1 - c0) * sizeof(uint16_t));
  }
}

namespace {

// One row of a transparent copy: pixels of value 0 leave the screen as it is. The pointers never overlap
// (tiles live in their set, the screen in the back buffer), which lets the compiler use vector blends.
inline void TransparentRow(uint16_t* __restrict d, const uint16_t* __restrict s, int from, int to) {
  for (int c = from; c < to; ++c) d[c] = s[c] ? s[c] : d[c];
}

}  // namespace

void CopyTileTransparent(int x, int y, const uint16_t* tile) {
  uint16_t* d = BackBufferPixels + y * kBackBufferWidth + x;
  for (int r = 0; r < kTileHeight; ++r, d += kBackBufferWidth, tile += kTileWidth)
    TransparentRow(d, tile, 0, kTileWidth);
}

void CopyTileTransparentClipped(int x, int y, const uint16_t* tile) {
  int r0 = y < 0 ? -y : 0, r1 = 480 - y < kTileHeight ? 480 - y : kTileHeight;
  int c0 = x < kPlayAreaLeft ? kPlayAreaLeft - x : 0;
  int c1 = kPlayAreaRight - x < kTileWidth ? kPlayAreaRight - x : kTileWidth;
  for (int r = r0; r < r1; ++r)
    TransparentRow(BackBufferPixels + (y + r) * kBackBufferWidth + x, tile + r * kTileWidth, c0, c1);
}

void DrawMapGround(const MapChipSet* set, int rowMode) {
  if (!CanDraw(set)) return;
  bool backdrop = FieldMap.header.backdropFlag != 0;
  int c0 = set->scrollX / kTileWidth, r0 = set->scrollY / kTileHeight;
  int x0 = 8 - set->scrollX % kTileWidth, y0 = -(set->scrollY % kTileHeight);
  for (int k = 0; k < kMapRows; ++k) {
    if (rowMode == 1 && k >= 2 && k <= 12) continue;
    int y = y0 + kTileHeight * k;
    for (int j = 0; j < kVisibleColumns; ++j) {
      int x = x0 + kTileWidth * j;
      if (Offscreen(x, y)) continue;
      const uint16_t* tile = GroundTile(set, c0 + j, r0 + k);
      if (!tile) continue;
      // The terrain is the map's own grid, indexed with the map's width.
      uint8_t bits = backdrop ? TerrainAt(c0 + j, r0 + k) : 0;
      if (bits & kTerrainSeeThrough) {
        PutTileTransparent(x, y, tile);
      } else if (!(bits & kTerrainHidden)) {
        PutTile(x, y, tile);
      }
    }
  }
}

void DrawMapBackdrop(const MapChipSet* backdrop) {
  if (!CanDraw(backdrop) || !FieldMap.header.backdropFlag || !CurrentMapChipSet) return;
  int sx = backdrop->scrollX, sy = backdrop->scrollY;
  if (!(sx + kPlayAreaWidth > 0 && sx < kTileWidth * backdrop->width && sy + 480 > 0 &&
        sy < kTileHeight * backdrop->height)) {
    return;
  }
  int firstRow, y0, rows, firstColumn, x0, columns;
  if (sy >= 0) {
    firstRow = sy / kTileHeight, y0 = -(sy % kTileHeight), rows = kMapRows;
  } else {
    firstRow = 0, y0 = -sy, rows = (sy + 480) / kTileHeight + 1;
  }
  if (sx >= 0) {
    firstColumn = sx / kTileWidth, x0 = 8 - sx % kTileWidth, columns = kVisibleColumns;
  } else {
    firstColumn = 0, x0 = 8 - sx, columns = (sx + kPlayAreaWidth) / kTileWidth + 1;
  }
  if (rows > backdrop->height - firstRow) rows = backdrop->height - firstRow;
  if (columns > backdrop->width - firstColumn) columns = backdrop->width - firstColumn;
  const MapChipSet* main = CurrentMapChipSet;
  for (int k = 0; k < rows; ++k) {
    int ty = y0 + kTileHeight * k;
    for (int j = 0; j < columns; ++j) {
      int tx = x0 + kTileWidth * j;
      if (Offscreen(tx, ty)) continue;
      // The main map's cell under the tile, found with the back-buffer x (margin included).
      int mc = (main->scrollX + tx) / kTileWidth, mr = (main->scrollY + ty) / kTileHeight;
      uint8_t bits = TerrainAt(mc, mr) | TerrainAt(mc + 1, mr) | TerrainAt(mc, mr + 1) | TerrainAt(mc + 1, mr + 1);
      if (!(bits & (kTerrainHidden | kTerrainSeeThrough))) continue;
      if (const uint16_t* tile = GroundTile(backdrop, firstColumn + j, firstRow + k)) PutTile(tx, ty, tile);
    }
  }
}

void DrawBattleGround(const MapChipSet* set) { DrawOpaqueGrid(set, kBattleRows); }
void DrawFullGround(const MapChipSet* set) { DrawOpaqueGrid(set, kMapRows); }
