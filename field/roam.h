// What people, roaming enemies and the player share on the terrain grid: bounded access to a cell, the
// characters beside a walker counted as walls while it plans a route, and the search for a random destination
// inside a walker's rectangle.
//
// Terrain bits: 0 blocked, 6 a roaming enemy's cell, 7 a character's cell (a person or the player).
//
// The wander search tries 100 random tiles of the rectangle, x then y. A walker marks only bit 6, which blocks
// nobody: one leaving a shared cell takes the mark, the one staying puts it back the next frame. Corners are
// normalised, so a rectangle meant as none must have x1 = x2 = 9999 (x1 alone would become a huge rectangle).
#pragma once
#include <cstdint>

#include "field/route.h"

inline constexpr uint8_t kTerrainBlocked = 0x01;
inline constexpr uint8_t kTerrainEnemy = 0x40;
inline constexpr uint8_t kTerrainCharacter = 0x80;

// A map's terrain grid and its size, as the walkers on it hold them.
struct TerrainGrid {
  uint8_t* cells = nullptr;
  int32_t width = 0, height = 0;

  // The cell's byte; null outside the map (or without a grid).
  uint8_t* Cell(int32_t x, int32_t y) const {
    if (!cells || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return &cells[y * width + x];
  }
  bool Inside(int32_t x, int32_t y) const { return Cell(x, y) != nullptr; }
  void Set(int32_t x, int32_t y, uint8_t bits) const {
    if (uint8_t* c = Cell(x, y)) *c = static_cast<uint8_t>(*c | bits);
  }
  void Clear(int32_t x, int32_t y, uint8_t bits) const {
    if (uint8_t* c = Cell(x, y)) *c = static_cast<uint8_t>(*c & ~bits);
  }
};

// The characters next to a walker count as walls while a route is planned. Only the marks set here are taken
// back afterwards: a character standing on a real wall (a keeper behind a counter) keeps its wall.
struct NeighbourMarks {
  int32_t count = 0;
  int32_t x[8], y[8];
};
NeighbourMarks MarkNeighbourCharacters(const TerrainGrid& grid, int32_t x, int32_t y);
void ClearNeighbourMarks(const TerrainGrid& grid, const NeighbourMarks& marks);

// A walker's rectangle in tiles, minimum and maximum per axis; x1 9999: none (the walker stays where it is).
struct WanderRect {
  int32_t x1, y1, x2, y2;
};
// The rectangle of two corners given in either order.
WanderRect NormalisedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A random cell of the rectangle: x = x1 + rand mod (x2 - x1 + 1), then y likewise.
void RandomCellIn(const WanderRect& rect, int32_t* x, int32_t* y);

// The tries of a wander: random cells until one other than the walker's own has a route.
inline constexpr int32_t kWanderTries = 100;
// Plans the route to a random cell of the rectangle, with the characters beside the walker marked as walls;
// true when one of the 100 tries planned (the walker's own cell is passed over without a search).
bool PlanWander(PersonRoute* route, const TerrainGrid& grid, const WanderRect& rect, int32_t x, int32_t y);
// Plans the route to (toX, toY) with the characters beside the walker marked as walls; 1 planned, 0 not.
int32_t PlanAroundCharacters(PersonRoute* route, const TerrainGrid& grid, int32_t x, int32_t y, int32_t toX,
                             int32_t toY);
