// The battle grid and its ground, the party's placement, and the greedy best-first path search.
#include "battle/grid.h"

#include <cstring>

#include "base/memory.h"
#include "battle/state.h"
#include "battle/view.h"
#include "data/mapstate.h"
#include "data/roster.h"
#include "gfx/display.h"
#include "gfx/fieldmap.h"
#include "gfx/mapchip.h"

// Turns the part of the field map on screen into the battle's grid, places the party on it and
// answers path questions about it. BuildBattleGrid makes the cell words and the ground,
// CaptureBattleGround replaces that ground with a picture of the field, and PlaceParty closes
// unreachable cells and looks for a formation that fits. The cell words are bit flags shared by
// terrain, occupancy and the range marks. The path search keeps a plain pointer to them, so it
// must be bound after the grid is built, before PlaceParty, and bound again whenever the grid is
// rebuilt.
MapChipSet BattleGround;

namespace {

// The largest 16-bit value, so an unvisited or outside cell never looks nearer to the start than a
// visited one when WalkBack compares distances.
constexpr uint16_t kUnvisited = 65535;
// Two bytes for each back buffer pixel. The same size is passed when the picture is allocated and
// when it is freed.
constexpr uint32_t kPictureBytes = kBackBufferWidth * kBackBufferHeight * 2;

uint16_t* g_groundTiles = nullptr;   // 255 tile numbers
uint16_t* g_groundLayers = nullptr;  // 255 x 15 layer words

// The search state: the bound cell words, the distance map and the open list.
uint16_t* g_cells = nullptr;
int32_t g_width = 0, g_height = 0;
// One map serves all searches and is overwritten by the next one, so whatever is wanted from it
// must be read before searching again. The same holds for the open list.
uint16_t* g_distance = nullptr;
int32_t g_distanceCells = 0;
struct OpenEntry {
  int32_t x, y, priority;
};
OpenEntry g_open[kOpenListCapacity];

// Rounds toward minus infinity for a positive b, where plain division rounds toward zero: -1 by 48
// gives -1, not 0. A scroll position left of or above the map thus falls into the tile before it.
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The terrain byte of a field map cell; a cell outside the map is blocked.
uint8_t FieldTerrain(int32_t x, int32_t y) {
  const FieldMapRecord& map = FieldMap;
  if (!map.terrain || x < 0 || y < 0 || x >= map.header.width || y >= map.header.height) return 1;
  // Computed in 64 bits so that a large height times width cannot overflow before the limit is
  // tested.
  const int64_t index = int64_t{y} * map.header.width + x;
  if (index >= kMapGridCells) return 1;
  return map.terrain[index];
}

bool InGrid(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < g_width && y < g_height; }

bool Wall(int32_t x, int32_t y, uint16_t mask) {
  // Everything counts as wall while no grid is bound and outside the grid, which keeps the search
  // from leaving the array.
  if (!g_cells || !InGrid(x, y)) return true;
  return (g_cells[y * g_width + x] & mask) != 0;
}

uint16_t Distance(int32_t x, int32_t y) { return InGrid(x, y) ? g_distance[y * g_width + x] : kUnvisited; }

int32_t Priority(int32_t x, int32_t y, int32_t gx, int32_t gy) {
  // The squared straight distance to the goal: from (3, 4) to (6, 8) it is 9 + 16 = 25. The steps
  // already taken play no part, so the path found is a way to the goal but not necessarily the
  // shortest.
  return (x - gx) * (x - gx) + (y - gy) * (y - gy);
}

// The order is that of the facing numbers 0 to 3, and it also settles which neighbour is opened
// first.
constexpr int32_t kStepX[4] = {0, 1, 0, -1};  // up, right, down, left
constexpr int32_t kStepY[4] = {-1, 0, 1, 0};

// With kSearchSame or kSearchNoPath the search leaves its output cell unset; callers may read it
// only after kSearchFound.
enum SearchResult { kSearchNoPath, kSearchSame, kSearchFound };

// The search behind every operation: on kSearchFound, (*cx, *cy) is the cell from which the goal was found.
SearchResult Search(int32_t fx, int32_t fy, int32_t gx, int32_t gy, uint16_t mask, bool goalTested, int32_t* cx,
                    int32_t* cy) {
  // The start is tested too: a unit whose own cell is blocked under the mask finds no path at all,
  // not even to that same cell.
  if (!g_distance || Wall(fx, fy, mask)) return kSearchNoPath;
  // PathReachable leaves this test out, so a blocked goal still counts as reached when one of its
  // neighbours is.
  if (goalTested && Wall(gx, gy, mask)) return kSearchNoPath;
  if (fx == gx && fy == gy) return kSearchSame;
  for (int32_t i = 0; i < g_width * g_height; ++i) g_distance[i] = kUnvisited;
  g_distance[fy * g_width + fx] = 0;
  int32_t open = 0;
  g_open[open++] = {fx, fy, Priority(fx, fy, gx, gy)};
  while (open > 0) {
    // The first entry of the smallest priority; the last entry takes its place.
    int32_t best = 0;
    // Strictly smaller, so among equal priorities the one first in the list wins. Changing this or
    // the neighbour order can change which path units take.
    for (int32_t i = 1; i < open; ++i) {
      if (g_open[i].priority < g_open[best].priority) best = i;
    }
    const OpenEntry current = g_open[best];
    g_open[best] = g_open[--open];
    const uint16_t d = g_distance[current.y * g_width + current.x];
    for (int k = 0; k < 4; ++k) {
      const int32_t nx = current.x + kStepX[k], ny = current.y + kStepY[k];
      // Tested before the wall test, so the goal is found from its neighbour and never entered in
      // the distance map; WalkBack counts that last step separately.
      if (nx == gx && ny == gy) {
        *cx = current.x;
        *cy = current.y;
        return kSearchFound;
      }
      // The wall test must stand first, since it keeps the index behind it inside the map.
      if (Wall(nx, ny, mask) || g_distance[ny * g_width + nx] != kUnvisited) continue;
      // A cell gets its distance when it is put on the list and is not put there again. With the
      // bound grid no larger than the list's capacity, the list cannot overflow.
      g_distance[ny * g_width + nx] = static_cast<uint16_t>(d + 1);
      if (open < kOpenListCapacity) g_open[open++] = {nx, ny, Priority(nx, ny, gx, gy)};
    }
  }
  return kSearchNoPath;
}

// The walk back from (x, y) to the start: the steps of the path found, and the cell the walk reached the
// start from (the goal when the walk starts at the start).
int32_t WalkBack(int32_t x, int32_t y, int32_t gx, int32_t gy, int32_t* px, int32_t* py) {
  // Starts at 1 for the step into the goal. From (3, 5) to (5, 5) the goal is found from (4, 5):
  // one walk step back to the start makes the count 2, and (4, 5) is handed back as the first cell
  // of the path.
  int32_t count = 1;
  *px = gx;
  *py = gy;
  // The second condition bounds the loop by the number of cells, so it ends even if the distances
  // led nowhere.
  while (Distance(x, y) != 0 && count <= g_width * g_height) {
    int32_t bx = x, by = y;
    uint16_t bd = kUnvisited;
    for (int k = 0; k < 4; ++k) {
      const int32_t nx = x + kStepX[k], ny = y + kStepY[k];
      const uint16_t nd = Distance(nx, ny);
      // Goes to the neighbour with the smallest distance, which may join the path earlier than the
      // order in which the search opened the cells.
      if (nd < bd) bd = nd, bx = nx, by = ny;
    }
    *px = x;
    *py = y;
    x = bx;
    y = by;
    ++count;
  }
  return count;
}

int32_t StepCount(int32_t fx, int32_t fy, int32_t tx, int32_t ty, uint16_t mask) {
  int32_t cx, cy, px, py;
  switch (Search(fx, fy, tx, ty, mask, true, &cx, &cy)) {
    // Only a free cell gets this far: the search tests for walls before it compares start and
    // goal, so a blocked start gives kNoPath even for a distance of zero.
    case kSearchSame:
      return 0;
    case kSearchFound:
      return WalkBack(cx, cy, tx, ty, &px, &py);
    default:
      return kNoPath;
  }
}

int32_t FirstFacing(int32_t fx, int32_t fy, int32_t tx, int32_t ty, uint16_t mask) {
  int32_t cx, cy, px, py;
  // Start and goal being the same cell also answers kNoPath, since there is no direction to take;
  // callers read it as the end of the move.
  if (Search(fx, fy, tx, ty, mask, true, &cx, &cy) != kSearchFound) return kNoPath;
  WalkBack(cx, cy, tx, ty, &px, &py);
  // The first cell of the path differs from the start by one step on one axis, so a single
  // comparison decides; what is left over is up.
  if (px > fx) return 1;
  if (px < fx) return 3;
  if (py > fy) return 2;
  return 0;
}

uint16_t Masked(int32_t x, int32_t y, uint16_t mask) {
  // Outside the grid the whole mask comes back, as if each of its bits were set; inside, only the
  // bits actually set there, so callers can tell why a cell is closed.
  if (!g_cells || !InGrid(x, y)) return mask;
  return g_cells[y * g_width + x] & mask;
}

constexpr int kRowMarks = kGridColumns;

// The enemy cells of directions 0 and 1; the others are these turned about the cell (7, 8).
struct PlacementMaps {
  uint8_t cells[8][kGridCells];
};
// Worked out at compile time. Directions 0 and 1 are written by hand and must be complete before
// the turning starts.
constexpr PlacementMaps BuildPlacementMaps() {
  PlacementMaps m{};
  auto mark = [&m](int d, int y, int x0, int x1, uint8_t v) {
    for (int x = x0; x <= x1; ++x) m.cells[d][y * kRowMarks + x] = v;
  };
  for (int y = 3; y <= 4; ++y) {
    mark(0, y, 3, 4, 3);
    mark(0, y, 10, 11, 3);
    mark(0, y, 5, 9, 4);
  }
  mark(0, 5, 4, 10, 3);
  mark(0, 6, 4, 10, 3);
  mark(0, 7, 5, 9, 3);
  mark(1, 3, 8, 9, 3);
  mark(1, 3, 10, 12, 4);
  mark(1, 4, 5, 9, 3);
  mark(1, 4, 10, 12, 4);
  mark(1, 5, 6, 9, 3);
  mark(1, 5, 10, 12, 4);
  mark(1, 6, 7, 12, 3);
  mark(1, 7, 8, 12, 3);
  mark(1, 8, 9, 11, 3);
  mark(1, 9, 10, 11, 3);
  mark(1, 10, 11, 11, 3);
  // One clockwise quarter turn about (7, 8): (x, y) -> (15 - y, x + 1).
  for (int d = 2; d < 8; ++d) {
    // Each map is made from the one two directions before it, so d must rise. Cell (5, 7) of
    // direction 0 becomes (8, 6) in direction 2, and two turns take (x, y) to (14 - x, 16 - y).
    for (int c = 0; c < kGridCells; ++c) {
      const uint8_t v = m.cells[d - 2][c];
      if (v == 0) continue;
      const int x = c % kGridColumns, y = c / kGridColumns;
      m.cells[d][(x + 1) * kGridColumns + (15 - y)] = v;
    }
  }
  return m;
}
constexpr PlacementMaps kPlacementMaps = BuildPlacementMaps();

}  // namespace

// The mask wraps the direction into the eight maps, so the pointer is valid for any number passed.
const uint8_t* EnemyPlacementMap(int32_t direction) { return kPlacementMaps.cells[direction & 7]; }

// Read as [direction][formation position], giving the column and row offset from the anchor.
// Position 0 is the anchor itself; position 1 is one cell up in direction 0 and one cell down in
// direction 4.
const int32_t FormationOffsetTable[8][5][2] = {
    {{0, 0}, {0, -1}, {-1, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 0}},
    {{0, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 0}}, {{0, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {-1, 0}, {0, -1}}, {{0, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 0}},
    {{0, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 0}}, {{0, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 0}},
};

// Anchors in order of preference: in direction 0 row 12 is tried from the middle outward, then row
// 11, then row 10. The rows are shorter than 33, so the rest are zeros, and PlaceParty stops at
// the first column 0; a longer row must still leave one.
const int8_t PartyAnchorTable[8][33][2] = {
    {{7, 12}, {8, 12}, {6, 12}, {9, 12}, {5, 12}, {10, 12}, {4, 12}, {11, 12}, {3, 12},
     {7, 11}, {8, 11}, {6, 11}, {9, 11}, {5, 11}, {10, 11}, {4, 11}, {11, 11}, {3, 11},
     {7, 10}, {8, 10}, {6, 10}, {9, 10}, {5, 10}, {10, 10}, {4, 10}, {11, 10}, {3, 10}},
    {{4, 11}, {3, 11}, {4, 12}, {3, 12}, {3, 10}, {5, 12}, {4, 10}, {5, 11}, {3, 9},  {6, 12},
     {5, 10}, {4, 9},  {6, 11}, {3, 8},  {7, 12}, {5, 9},  {6, 10}, {4, 8},  {7, 11}, {3, 7},
     {8, 12}, {6, 9},  {5, 8},  {7, 10}, {4, 7},  {8, 11}, {3, 6},  {9, 12}},
    {{3, 8}, {3, 9}, {3, 7}, {3, 10}, {3, 6}, {3, 11}, {3, 5}, {3, 12}, {3, 4},
     {4, 8}, {4, 9}, {4, 7}, {4, 10}, {4, 6}, {4, 11}, {4, 5}, {4, 12}, {4, 4},
     {5, 8}, {5, 9}, {5, 7}, {5, 10}, {5, 6}, {5, 11}, {5, 5}, {5, 12}, {5, 4}},
    {{4, 5}, {4, 4}, {3, 5}, {3, 4}, {5, 4}, {3, 6}, {5, 5}, {4, 6}, {6, 4}, {3, 7},
     {5, 6}, {6, 5}, {4, 7}, {7, 4}, {3, 8}, {6, 6}, {5, 7}, {7, 5}, {4, 8}, {8, 4},
     {3, 9}, {6, 7}, {7, 6}, {5, 8}, {8, 5}, {4, 9}, {9, 4}, {3, 10}},
    {{7, 4}, {6, 4}, {8, 4}, {5, 4}, {9, 4}, {4, 4}, {10, 4}, {3, 4}, {11, 4},
     {7, 5}, {6, 5}, {8, 5}, {5, 5}, {9, 5}, {4, 5}, {10, 5}, {3, 5}, {11, 5},
     {7, 6}, {6, 6}, {8, 6}, {5, 6}, {9, 6}, {4, 6}, {10, 6}, {3, 6}, {11, 6}},
    {{10, 5}, {10, 4}, {11, 5}, {11, 4}, {9, 4},  {11, 6}, {9, 5}, {10, 6}, {8, 4},  {11, 7},
     {9, 6},  {8, 5},  {10, 7}, {7, 4},  {11, 8}, {8, 6},  {9, 7}, {7, 5},  {10, 8}, {6, 4},
     {11, 9}, {8, 7},  {7, 6},  {9, 8},  {6, 5},  {10, 9}, {5, 4}, {11, 10}},
    {{11, 8}, {11, 7}, {11, 9}, {11, 6}, {11, 10}, {11, 5}, {11, 11}, {11, 4}, {11, 12},
     {10, 8}, {10, 7}, {10, 9}, {10, 6}, {10, 10}, {10, 5}, {10, 11}, {10, 4}, {10, 12},
     {9, 8},  {9, 7},  {9, 9},  {9, 6},  {9, 10},  {9, 5},  {9, 11},  {9, 4},  {9, 12}},
    {{10, 11}, {11, 11}, {10, 12}, {11, 12}, {11, 10}, {9, 12}, {10, 10}, {9, 11}, {11, 9}, {8, 12},
     {9, 10},  {10, 9},  {8, 11},  {11, 8},  {7, 12},  {9, 9},  {8, 10},  {10, 8}, {7, 11}, {11, 7},
     {6, 12},  {8, 9},   {9, 8},   {7, 10},  {10, 7},  {6, 11}, {11, 6},  {5, 12}},
};

// ---- the grid and the ground ----

void ScreenTopLeftTile(int32_t* c0, int32_t* r0) {
  const MapChipSet* field = BattleParams.FieldGround;
  *c0 = field ? FloorDiv(field->scrollX, kTileWidth) : 0;
  *r0 = field ? FloorDiv(field->scrollY, kTileHeight) : 0;
}

void BuildBattleGrid() {
  // Gives back the arrays of an earlier battle first, so building twice does not lose them.
  FreeBattleGrid();
  MapChipSet* field = BattleParams.FieldGround;
  InitMapChipSet(&BattleGround);
  g_groundTiles = static_cast<uint16_t*>(MemAlloc(kGridCells * sizeof(uint16_t)));
  g_groundLayers = static_cast<uint16_t*>(MemAlloc(kGridCells * kOverlayDepths * sizeof(uint16_t)));
  for (int i = 0; i < kGridCells * kOverlayDepths; ++i) g_groundLayers[i] = kNoOverlayTile;
  int32_t c0, r0;
  ScreenTopLeftTile(&c0, &r0);
  // The 13 x 16 field cells from the screen's top-left tile; a cell outside the field's set keeps tile 0 and
  // no layer words.
  for (int32_t y = 1; y <= 16; ++y) {
    for (int32_t x = 1; x <= 13; ++x) {
      // The grid has a border of one cell, so the screen's top-left tile lands on cell (1, 1).
      const int32_t fx = c0 + x - 1, fy = r0 + y - 1;
      if (!field || !field->ground || fx < 0 || fy < 0 || fx >= field->width || fy >= field->height) continue;
      const size_t from = static_cast<size_t>(fy) * field->width + fx;
      const int cell = y * kGridColumns + x;
      g_groundTiles[cell] = field->ground[from];
      if (field->overlay) {
        std::memcpy(g_groundLayers + cell * kOverlayDepths, field->overlay + from * kOverlayDepths,
                    kOverlayDepths * sizeof(uint16_t));
      }
    }
  }
  BattleGround.width = kGridColumns;
  BattleGround.height = kGridRows;
  BattleGround.ground = g_groundTiles;
  BattleGround.overlay = g_groundLayers;
  // The tile pictures are borrowed from the field's set and not copied; FreeBattleGrid therefore
  // lets go of them without freeing.
  BattleGround.tiles = field ? field->tiles : nullptr;
  BattleGround.tileCount = field ? field->tileCount : 0;
  // Scrolled by one tile, which puts the border outside the view and cell (1, 1) in its top-left
  // corner.
  BattleGround.scrollX = kTileWidth;
  BattleGround.scrollY = kTileHeight;
  BattleParams.Ground = &BattleGround;
  BattleParams.GroundPicture = BattleGround.tiles;

  uint16_t* cells = static_cast<uint16_t*>(MemAlloc(kGridCells * sizeof(uint16_t)));
  // All cells start blocked and the loop below opens the walkable ones, so the border stays closed
  // without being treated separately.
  for (int i = 0; i < kGridCells; ++i) cells[i] = kCellBlocked;
  for (int32_t r = 0; r <= 14; ++r) {
    for (int32_t c = 0; c <= 12; ++c) {
      const uint8_t t = FieldTerrain(c0 + c, r0 + r);
      uint16_t& cell = cells[(r + 1) * kGridColumns + c + 1];
      // Row r = 0 is never opened, so grid row 1 stays blocked and the open cells begin in row 2:
      // r = 1, c = 0 opens (1, 2).
      if (!(t & 1) && r >= 1) cell = 0;
      // Only a special battle carries the no-walk terrain over; elsewhere such ground counts like
      // its blocked bit alone says.
      if (BattleParams.SpecialBattle == 1 && (t & kTerrainNoWalk)) cell |= kCellNoWalk;
    }
  }
  BattleParams.Cells = cells;
  BattleParams.ViewLeft = 1;
  BattleParams.ViewTop = 1;
  BattleParams.ViewColumns = 13;
  BattleParams.ViewRows = 12;
}

void CaptureBattleGround() {
  MapChipSet* field = BattleParams.FieldGround;
  // Kept across calls and allocated only once; FreeBattleGrid releases it.
  if (!BattleParams.BattlePicture) BattleParams.BattlePicture = static_cast<uint16_t*>(MemAlloc(kPictureBytes));
  if (field) {
    SetCurrentMapChipSet(field);
    if (LockFrame()) {
      const int32_t sx = field->scrollX, sy = field->scrollY;
      // The scroll is rounded down to whole tiles so that the copied pieces line up with the
      // grid's cells. The field's own values are put back after the copy.
      field->scrollX = FloorDiv(sx, kTileWidth) * kTileWidth;
      field->scrollY = FloorDiv(sy, kTileHeight) * kTileHeight;
      // What the ground leaves undrawn (past the map's edge) is black, not the screen before it.
      for (int y = 0; y < 15 * kTileHeight; ++y) {
        std::memset(BackBufferPixels + y * kBackBufferWidth + kPlayAreaLeft, 0,
                    13 * kTileWidth * sizeof(uint16_t));
      }
      DrawMapGround(field, 0);
      for (int t = 1; t <= kGroundTiles; ++t) {
        // Pieces are numbered from 1, thirteen to a row: t = 15 is the second piece of the second
        // row. The ground numbers written at the end of this function use the same formula, (2 -
        // 1) * 13 + 2 = 15, and the two must stay in step.
        const int x = kPlayAreaLeft + (t - 1) % 13 * kTileWidth, y = (t - 1) / 13 * kTileHeight;
        uint16_t* tile = BattleParams.BattlePicture + t * kTilePixels;
        for (int row = 0; row < kTileHeight; ++row) {
          std::memcpy(tile + row * kTileWidth, BackBufferPixels + (y + row) * kBackBufferWidth + x,
                      kTileWidth * sizeof(uint16_t));
        }
      }
      UnlockFrame();
      field->scrollX = sx;
      field->scrollY = sy;
    }
  }
  SetCurrentMapChipSet(&BattleGround);
  if (!g_groundTiles) return;
  // Cells outside the captured area get tile 0, which the copy above does not fill.
  std::memset(g_groundTiles, 0, kGridCells * sizeof(uint16_t));
  for (int y = 1; y <= 15; ++y) {
    for (int x = 1; x <= 13; ++x) g_groundTiles[y * kGridColumns + x] = static_cast<uint16_t>((y - 1) * 13 + x);
  }
}

void DrawGroundFromPicture(bool full) {
  if (!BattleParams.BattlePicture) return;
  BattleGround.tiles = BattleParams.BattlePicture;
  // One more than the number of pieces, because numbering starts at 1 and tile 0 takes a place
  // too.
  BattleGround.tileCount = kGroundTiles + 1;
  if (full) {
    DrawFullGround(&BattleGround);
  } else {
    DrawBattleGround(&BattleGround);
  }
  const MapChipSet* field = BattleParams.FieldGround;
  // The picture is lent only for this drawing; afterwards the set points at the field's tiles
  // again. The count is restored only if the field still uses those tiles, else it is 0.
  BattleGround.tiles = BattleParams.GroundPicture;
  BattleGround.tileCount = field && field->tiles == BattleParams.GroundPicture ? field->tileCount : 0;
}

void FreeBattleGrid() {
  MemFree(BattleParams.BattlePicture, kPictureBytes);
  BattleParams.BattlePicture = nullptr;
  // The path search may still hold this pointer; it has to be released or bound anew before its
  // next use.
  MemFree(BattleParams.Cells, kGridCells * sizeof(uint16_t));
  BattleParams.Cells = nullptr;
  MemFree(g_groundTiles, kGridCells * sizeof(uint16_t));
  MemFree(g_groundLayers, kGridCells * kOverlayDepths * sizeof(uint16_t));
  g_groundTiles = g_groundLayers = nullptr;
  // The current set must not go on pointing at a ground whose arrays are gone.
  if (CurrentMapChipSet == &BattleGround) CurrentMapChipSet = nullptr;
  BattleGround = MapChipSet{};
  BattleParams.GroundPicture = nullptr;
}

// ---- the party's placement ----

namespace {
// A party slot's formation position (0..4; a saved game's values are brought into range when it loads).
int FormationPosition(int slot) {
  const int16_t p = FormationSlots[slot];
  return p >= 0 && p <= kMaxFormationSlot ? p : 0;
}
}  // namespace

int32_t FormationFits(int32_t ax, int32_t ay) {
  const int32_t d = BattleParams.ApproachDirection & 7;
  for (int slot = 0; slot < kPartyUnits; ++slot) {
    // Empty party slots are skipped, so a small party fits into places too narrow for a full one.
    if (!MapState.partySlots[slot][0]) continue;
    const int32_t* offset = FormationOffsetTable[d][FormationPosition(slot)];
    const int32_t x = ax + offset[0], y = ay + offset[1];
    // Tested before the cell is read, since an anchor near the edge plus its offset may leave the
    // grid. In direction 0, anchor (7, 12) and position 3 give (8, 12).
    if (x < 0 || y < 0 || x >= kGridColumns || y >= kGridRows) return 0;
    const uint16_t cell = BattleParams.Cells[y * kGridColumns + x];
    if (cell & kCellBlocked) return 0;
    if (BattleParams.SpecialBattle == 1 && (cell & kCellNoWalk)) return 0;
  }
  return 1;
}

int32_t PlaceParty() {
  uint16_t* cells = BattleParams.Cells;
  const int32_t d = BattleParams.ApproachDirection & 7;
  int32_t c0, r0;
  ScreenTopLeftTile(&c0, &r0);
  // From map tiles to grid cells, with the border added: a player at column 20 with the screen
  // starting at 14 stands in grid column 7.
  const int32_t lx = BattleParams.PlayerTileX - c0 + 1, ly = BattleParams.PlayerTileY - r0 + 1;
  for (int32_t y = 1; y <= 15; ++y) {
    for (int32_t x = 1; x <= 13; ++x) {
      uint16_t& cell = cells[y * kGridColumns + x];
      // Open cells that cannot be reached from the player are closed, so nobody is placed in a
      // pocket cut off from the rest. Closing them while searching does no harm, because no path
      // from the player leads through them.
      if (cell == 0 && !PathReachable(lx, ly, x, y)) cell = kCellBlocked;
    }
  }
  int32_t ax = 0, ay = 0;
  for (int i = 0;; ++i) {
    // The end of the list without a fit: the party cannot be placed, and the answer is 0 before
    // any destination is set.
    if (PartyAnchorTable[d][i][0] == 0) return 0;
    if (FormationFits(PartyAnchorTable[d][i][0], PartyAnchorTable[d][i][1])) {
      ax = PartyAnchorTable[d][i][0];
      ay = PartyAnchorTable[d][i][1];
      break;
    }
  }
  BattleParams.PartyCount = 0;
  for (int slot = 0; slot < kPartyUnits; ++slot) {
    if (!MapState.partySlots[slot][0]) continue;
    const int32_t* offset = FormationOffsetTable[d][FormationPosition(slot)];
    BattleParams.PartyDestX[slot] = TileCentreX(ax + offset[0]);
    BattleParams.PartyDestY[slot] = TileCentreY(ay + offset[1]);
    ++BattleParams.PartyCount;
  }
  const uint8_t* marks = EnemyPlacementMap(d);
  for (int c = 0; c < kGridCells; ++c) {
    // The party's place alone is not enough: at least one cell with mark 3 must be unblocked, or
    // the answer is 0 although the destinations are already set.
    if (marks[c] == 3 && !(cells[c] & kCellBlocked)) return 1;
  }
  return 0;
}

// ---- the path search ----

void BindGridPathSearchTo(uint16_t* cells, int32_t width, int32_t height) {
  FreeGridPathSearch();
  // Refuses a grid larger than the open list, on which the search relies. After a refusal nothing
  // is bound and searches find no path.
  if (!cells || width <= 0 || height <= 0 || width * height > kOpenListCapacity) return;
  g_cells = cells;
  g_width = width;
  g_height = height;
  g_distanceCells = width * height;
  g_distance = static_cast<uint16_t*>(MemAlloc(static_cast<uint32_t>(g_distanceCells) * sizeof(uint16_t)));
}

void BindGridPathSearch() { BindGridPathSearchTo(BattleParams.Cells, BattleGround.width, BattleGround.height); }

void FreeGridPathSearch() {
  // The size goes with the pointer, so it must be cleared only afterwards. The cell words belong
  // to the caller and are merely forgotten here.
  MemFree(g_distance, static_cast<uint32_t>(g_distanceCells) * sizeof(uint16_t));
  g_distance = nullptr;
  g_distanceCells = 0;
  g_cells = nullptr;
  g_width = g_height = 0;
}

int32_t PathReachable(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  int32_t cx, cy;
  // Standing on the goal already counts as reachable. The goal's own cell is not tested, so a wall
  // next to an open cell is reachable as well.
  return Search(fromX, fromY, toX, toY, kMaskUnits, false, &cx, &cy) != kSearchNoPath ? 1 : 0;
}
// The three kinds of step count, and of first facing below, run the same search and differ only in
// which cell bits count as walls.
int32_t PathStepCountUnits(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  return StepCount(fromX, fromY, toX, toY, kMaskUnits);
}
int32_t PathStepCount(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  return StepCount(fromX, fromY, toX, toY, kMaskBlocked);
}
int32_t PathStepCountSpecial(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  return StepCount(fromX, fromY, toX, toY, kMaskSpecial);
}
int32_t PathFirstFacingUnits(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  return FirstFacing(fromX, fromY, toX, toY, kMaskUnits);
}
int32_t PathFirstFacing(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  return FirstFacing(fromX, fromY, toX, toY, kMaskBlocked);
}
int32_t PathFirstFacingSpecial(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  return FirstFacing(fromX, fromY, toX, toY, kMaskSpecial);
}

uint16_t CellBlockedForUnits(int32_t x, int32_t y) { return Masked(x, y, kMaskUnits); }
uint16_t CellBlocked(int32_t x, int32_t y) { return Masked(x, y, kMaskBlocked); }
uint16_t CellBlockedSpecial(int32_t x, int32_t y) { return Masked(x, y, kMaskSpecial); }

void RefreshOccupancy() {
  uint16_t* cells = BattleParams.Cells;
  if (!cells) return;
  // The bits are rebuilt from the units instead of being adjusted, so any left behind by moves,
  // deaths or the step searches disappear here.
  for (int i = 0; i < kGridCells; ++i) cells[i] &= static_cast<uint16_t>(~kCellOccupied);
  for (int32_t i = 0; BattleParams.Units && i < BattleParams.UnitCount; ++i) {
    const BattleUnit& u = BattleParams.Units[i];
    if (!UnitInUse(u) || u.Sheet.hp <= 0) continue;
    // A party member holds its cell in any state except out of play, an enemy only while active.
    // Units without hit points were dropped above and leave their cell free.
    const bool stands = IsPartyUnit(u) ? u.UnitState != kUnitOutOfPlay : u.UnitState == kUnitActive;
    if (!stands || u.CellX < 0 || u.CellY < 0 || u.CellX >= kGridColumns || u.CellY >= kGridRows) continue;
    cells[u.CellY * kGridColumns + u.CellX] |= kCellOccupied;
  }
}

void ClearGridMarks() {
  // The overlay is reset even when there is no grid. Callers that want one shown must set
  // OverlayKind after this call, not before.
  BattleParams.OverlayKind = kOverlayNone;
  OverlayWaveCounter = 0;
  if (!BattleParams.Cells) return;
  // Takes off the mark bits alone; bits outside kCellMarks stay as they were.
  for (int i = 0; i < kGridCells; ++i) BattleParams.Cells[i] &= static_cast<uint16_t>(~kCellMarks);
}
