/*
 * Plans walkers' routes on the terrain grid with the characters beside them turned into walls for
 * the length of the search. Both planners keep one order: mark the neighbours, search, take the
 * marks back. The marks are written into the shared cells themselves, so every path out of a
 * planner has to pass through the clearing.
 */
#include "field/roam.h"

#include <algorithm>

#include "base/rand.h"

namespace {

// The eight neighbours in the search's order: up, right, down, left, up-left, up-right, down-right, down-left.
constexpr int32_t kNeighbourX[8] = {0, 1, 0, -1, -1, 1, 1, -1};
constexpr int32_t kNeighbourY[8] = {-1, 0, 1, 0, -1, -1, 1, 1};

// x1 + rand mod (x2 - x1 + 1), in 64 bits: a rectangle from a file may span more than an int holds.
int32_t RandomIn(int32_t low, int32_t high) {
  const int64_t span = static_cast<int64_t>(high) - low + 1;
  // Corners 3 and 7 give a span of 5, so results run from 3 to 7. Reversed bounds return low
  // without drawing a random number.
  if (span < 1) return low;
  return static_cast<int32_t>(low + GameRand() % span);
}

}  // namespace

NeighbourMarks MarkNeighbourCharacters(const TerrainGrid& grid, int32_t x, int32_t y) {
  NeighbourMarks marks;
  for (int i = 0; i < 8; ++i) {
    uint8_t* c = grid.Cell(x + kNeighbourX[i], y + kNeighbourY[i]);
    // Cells off the map come back null and are skipped, so a walker at the edge gets fewer marks.
    if (c && (*c & kTerrainCharacter) && !(*c & kTerrainBlocked)) {
      *c = static_cast<uint8_t>(*c | kTerrainBlocked);
      marks.x[marks.count] = x + kNeighbourX[i];
      marks.y[marks.count] = y + kNeighbourY[i];
      ++marks.count;
    }
  }
  return marks;
}

void ClearNeighbourMarks(const TerrainGrid& grid, const NeighbourMarks& marks) {
  for (int32_t i = 0; i < marks.count; ++i) grid.Clear(marks.x[i], marks.y[i], kTerrainBlocked);
}

WanderRect NormalisedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void RandomCellIn(const WanderRect& rect, int32_t* x, int32_t* y) {
  *x = RandomIn(rect.x1, rect.x2);
  *y = RandomIn(rect.y1, rect.y2);
}

bool PlanWander(PersonRoute* route, const TerrainGrid& grid, const WanderRect& rect, int32_t x, int32_t y) {
  const NeighbourMarks marks = MarkNeighbourCharacters(grid, x, y);
  bool found = false;
  for (int32_t i = 0; i < kWanderTries && !found; ++i) {
    int32_t toX, toY;
    RandomCellIn(rect, &toX, &toY);
    // A draw of the walker's own cell still uses up a try, so a one-tile rectangle under the
    // walker fails after 100 draws.
    found = (toX != x || toY != y) && PlanRoute(route, x, y, toX, toY) != 0;
  }
  ClearNeighbourMarks(grid, marks);
  return found;
}

int32_t PlanAroundCharacters(PersonRoute* route, const TerrainGrid& grid, int32_t x, int32_t y, int32_t toX,
                             int32_t toY) {
  const NeighbourMarks marks = MarkNeighbourCharacters(grid, x, y);
  const int32_t planned = PlanRoute(route, x, y, toX, toY);
  ClearNeighbourMarks(grid, marks);
  return planned;
}
