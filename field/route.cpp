// The tile path search and the routes built on it.
//
// The search is a greedy best-first search, not a shortest-path one: its key is the squared straight-line
// distance to the target, its open list is a plain array scanned for the smallest key (the earliest entry wins
// a tie, and the taken entry is replaced by the list's last one, which reorders later ties), and a cell's
// distance is the order in which it was reached plus one. The target is found as soon as it is a neighbour of
// an expanded cell, added or not, so a blocked target (a door, a box, a character) is reachable. Walkers rely
// on these exact steps; keep every rule as it is.
#include "field/route.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "base/files.h"
#include "base/memory.h"
#include "gfx/fieldmap.h"
#include "gfx/mapchip.h"

PathGridRecord PathGrid;

namespace {

// Up, right, down, left, up-left, up-right, down-right, down-left.
constexpr int32_t kNeighbourDx[8] = {0, 1, 0, -1, -1, 1, 1, -1};
constexpr int32_t kNeighbourDy[8] = {-1, 0, 1, 0, -1, -1, 1, 1};

// The visible screen in cells: 14 columns and 16 rows from the scroll's cell.
constexpr int32_t kScreenColumnsPastFirst = 13;
constexpr int32_t kScreenRowsPastFirst = 15;

bool Inside(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < PathGrid.width && y < PathGrid.height; }
int32_t CellIndex(int32_t x, int32_t y) { return y * PathGrid.width + x; }
uint32_t CellCount() { return static_cast<uint32_t>(PathGrid.width) * static_cast<uint32_t>(PathGrid.height); }

int32_t KeyOf(int32_t x, int32_t y) {
  const int32_t dx = x - PathGrid.targetX, dy = y - PathGrid.targetY;
  return dx * dx + dy * dy;
}

bool OnScreen(int32_t x, int32_t y) {
  const int32_t scrollX = CurrentMapChipSet ? CurrentMapChipSet->scrollX : 0;
  const int32_t scrollY = CurrentMapChipSet ? CurrentMapChipSet->scrollY : 0;
  const int32_t column = scrollX / kTileWidth, row = scrollY / kTileHeight;
  return x >= column && x <= column + kScreenColumnsPastFirst && y >= row && y <= row + kScreenRowsPastFirst;
}

// One cell from the destination toward the walker, along y when |dx| <= |dy|, else along x.
void MoveTowardWalker(int32_t* destinationX, int32_t* destinationY, int32_t walkerX, int32_t walkerY) {
  const int32_t dx = walkerX - *destinationX, dy = walkerY - *destinationY;
  if (std::abs(dx) <= std::abs(dy)) {
    *destinationY += dy > 0 ? 1 : -1;
  } else {
    *destinationX += dx > 0 ? 1 : -1;
  }
}

// The walk back of a found search into the route's steps, from the walker's neighbour to the destination.
// False when a step would leave the screen (unless the screen does not count); the last step is then unset.
template <int32_t kSteps>
bool WalkBack(FieldRoute<kSteps>* route, bool screenOnly) {
  int32_t last = kSteps - 1;
  for (int32_t i = 0; i < kSteps; ++i) {
    int32_t x = 0, y = 0;
    if (PathStepBack(&x, &y) == 0) {
      last = i - 1;
      break;
    }
    if (screenOnly && !OnScreen(x, y)) return false;
    route->steps[i] = RouteStep{x, y};
    if (x == route->destinationX && y == route->destinationY) {
      last = i;
      break;
    }
  }
  route->lastStep = last;
  return true;
}

template <int32_t kSteps>
int32_t NextStep(FieldRoute<kSteps>* route, int32_t walkerX, int32_t walkerY, int32_t* outX, int32_t* outY) {
  route->currentX = walkerX;
  route->currentY = walkerY;
  if (route->nextStep > route->lastStep) {
    return walkerX == route->destinationX && walkerY == route->destinationY ? kRouteArrived : kRouteUsedUp;
  }
  const RouteStep step = route->steps[route->nextStep];
  if (walkerX != step.x && walkerY != step.y) {
    // A diagonal step: the horizontal move first, then the vertical one; the step stays next.
    const int32_t x = walkerX > step.x ? walkerX - 1 : walkerX + 1;
    if (!IsCellBlockedForWalk(x, walkerY)) {
      *outX = x;
      *outY = walkerY;
      return kRouteGo;
    }
    const int32_t y = walkerY < step.y ? walkerY + 1 : walkerY - 1;
    if (!IsCellBlockedForWalk(walkerX, y)) {
      *outX = walkerX;
      *outY = y;
      return kRouteGo;
    }
    return kRouteTaken;
  }
  if (IsCellBlockedForWalk(step.x, step.y)) return kRouteTaken;
  *outX = step.x;
  *outY = step.y;
  ++route->nextStep;
  return kRouteGo;
}

// The saved form is the route's own layout, written and read whole.
static_assert(std::endian::native == std::endian::little);

template <int32_t kSteps>
bool SaveAnyRoute(const FieldRoute<kSteps>* route, int32_t file) {
  return WriteScrambled(route, sizeof *route, 1, file);
}

template <int32_t kSteps>
bool LoadAnyRoute(FieldRoute<kSteps>* route, int32_t file) {
  FieldRoute<kSteps> staged;
  if (!ReadScrambled(&staged, sizeof staged, 1, file)) return false;
  // Both indexes reach the step array: a save from elsewhere must not take them past it.
  staged.lastStep = std::clamp(staged.lastStep, -1, kSteps - 1);
  staged.nextStep = std::clamp(staged.nextStep, 0, kSteps);
  *route = staged;
  return true;
}

// The open list. Its rule: take the entry of the smallest key, the earliest in the list on a tie, and move the
// list's last entry into the taken one's place. Scanning the whole list for every cell costs milliseconds on
// a large map once the search runs to its limit, so while every key of the map fits the buckets the list is
// also kept as one bucket per key under a three-level bitmap of the keys in use. A bucket is a ring of the
// cells open with its key, in the order of their places in the list: the smallest key is three bit scans
// away and its earliest cell is the ring's first. A new entry takes the list's last place, so it joins its
// ring at the end; the entry moved from the last place is the last of its ring and walks back to its new
// place. A map whose keys do not fit (a long, thin one) scans the list, which such a map keeps short. Both
// give the same cell, so the same search.
constexpr int32_t kKeyBuckets = 1 << 17;  // keys 0 .. 131,071: any map up to 256 x 256 cells

struct KeyBuckets {
  int32_t head[kKeyBuckets];  // one more than the first cell of each key's ring; 0 when empty
  uint64_t used0[kKeyBuckets / 64];
  uint64_t used1[kKeyBuckets / 64 / 64];
  uint64_t used2;
  struct Node {
    int32_t next, prev;  // the cell's neighbours in its ring
    int32_t place;       // its index in the open list
  };
  Node node[kMapGridCells];  // per open cell
};
KeyBuckets Buckets;

// Every key of the map measured from the target lies below kKeyBuckets.
bool KeysFitBuckets() {
  const PathGridRecord& g = PathGrid;
  const int64_t dx = std::max<int64_t>(std::abs(static_cast<int64_t>(g.targetX)),
                                       std::abs(static_cast<int64_t>(g.width) - 1 - g.targetX));
  const int64_t dy = std::max<int64_t>(std::abs(static_cast<int64_t>(g.targetY)),
                                       std::abs(static_cast<int64_t>(g.height) - 1 - g.targetY));
  return dx * dx + dy * dy < kKeyBuckets;
}

class OpenQueue {
 public:
  explicit OpenQueue(bool bucketed) : bucketed_(bucketed) {}
  // The buckets are left empty for the next search, whatever its end.
  ~OpenQueue() {
    if (!bucketed_) return;
    const PathGridRecord& g = PathGrid;
    for (int32_t i = 0; i < g.openCount; ++i) {
      const int32_t key = g.open[i].key;
      Buckets.head[key] = 0;
      Buckets.used0[key >> 6] = 0;
      Buckets.used1[key >> 12] = 0;
    }
    Buckets.used2 = 0;
  }
  OpenQueue(const OpenQueue&) = delete;
  OpenQueue& operator=(const OpenQueue&) = delete;

  void Push(int32_t x, int32_t y) {
    PathGridRecord& g = PathGrid;
    const int32_t key = KeyOf(x, y);
    const int32_t at = g.openCount++;
    g.open[at] = PathOpenEntry{x, y, key};
    if (bucketed_) Insert(CellIndex(x, y), key, at);
  }

  // Takes the entry by the list's rule (the list is not empty).
  PathOpenEntry Take() {
    PathGridRecord& g = PathGrid;
    int32_t best = 0;
    if (bucketed_) {
      KeyBuckets& b = Buckets;
      const int32_t top = std::countr_zero(b.used2);
      const int32_t word = top * 64 + std::countr_zero(b.used1[top]);
      const int32_t key = word * 64 + std::countr_zero(b.used0[word]);
      const int32_t cell = b.head[key] - 1;
      best = b.node[cell].place;
      Unlink(cell, key);
    } else {
      for (int32_t i = 1; i < g.openCount; ++i) {
        if (g.open[i].key < g.open[best].key) best = i;
      }
    }
    const PathOpenEntry taken = g.open[best];
    const PathOpenEntry moved = g.open[--g.openCount];
    g.open[best] = moved;
    if (bucketed_ && best != g.openCount) {
      const int32_t cell = CellIndex(moved.x, moved.y);
      Unlink(cell, moved.key);
      Insert(cell, moved.key, best);
    }
    return taken;
  }

 private:
  // Puts the cell into its key's ring at its place's order.
  static void Insert(int32_t cell, int32_t key, int32_t place) {
    KeyBuckets& b = Buckets;
    KeyBuckets::Node& n = b.node[cell];
    n.place = place;
    if (b.head[key] == 0) {
      n.next = n.prev = cell;
      b.head[key] = cell + 1;
      b.used0[key >> 6] |= uint64_t{1} << (key & 63);
      b.used1[key >> 12] |= uint64_t{1} << ((key >> 6) & 63);
      b.used2 |= uint64_t{1} << (key >> 12);
      return;
    }
    const int32_t first = b.head[key] - 1;
    int32_t after = b.node[first].prev;  // the ring's last
    if (b.node[first].place > place) {
      b.head[key] = cell + 1;  // the new first: after the last, before the old first
    } else {
      while (b.node[after].place > place) after = b.node[after].prev;
    }
    const int32_t before = b.node[after].next;
    n.prev = after;
    n.next = before;
    b.node[after].next = cell;
    b.node[before].prev = cell;
  }

  static void Unlink(int32_t cell, int32_t key) {
    KeyBuckets& b = Buckets;
    const KeyBuckets::Node& n = b.node[cell];
    if (n.next == cell) {
      b.head[key] = 0;
      const int32_t word = key >> 6, top = key >> 12;
      if ((b.used0[word] &= ~(uint64_t{1} << (key & 63))) == 0 &&
          (b.used1[top] &= ~(uint64_t{1} << (word & 63))) == 0) {
        b.used2 &= ~(uint64_t{1} << top);
      }
      return;
    }
    b.node[n.prev].next = n.next;
    b.node[n.next].prev = n.prev;
    if (b.head[key] == cell + 1) b.head[key] = n.next + 1;
  }

  bool bucketed_;
};

}  // namespace

void FreePathGrid() {
  const uint32_t cells = CellCount();
  if (PathGrid.distance) MemFree(PathGrid.distance, cells * sizeof(uint16_t));
  if (PathGrid.open) MemFree(PathGrid.open, cells * sizeof(PathOpenEntry));
  PathGrid = PathGridRecord{};
}

void AllocPathGrid(int32_t width, int32_t height, uint8_t* terrain) {
  FreePathGrid();
  if (!terrain || width <= 0 || height <= 0 || width > static_cast<int32_t>(kMapGridCells) ||
      static_cast<int64_t>(width) * height > kMapGridCells) {
    return;
  }
  PathGrid.width = width;
  PathGrid.height = height;
  PathGrid.terrain = terrain;
  const uint32_t cells = CellCount();
  PathGrid.distance = static_cast<uint16_t*>(MemAlloc(cells * sizeof(uint16_t)));
  // Every cell enters the open list at most once per search, so the list never fills.
  PathGrid.open = static_cast<PathOpenEntry*>(MemAlloc(cells * sizeof(PathOpenEntry)));
}

bool IsCellBlocked(int32_t x, int32_t y) {
  return !Inside(x, y) || (PathGrid.terrain[CellIndex(x, y)] & 0x01) != 0;
}

bool IsCellBlockedForWalk(int32_t x, int32_t y) {
  return !Inside(x, y) || (PathGrid.terrain[CellIndex(x, y)] & 0x81) != 0;
}

int32_t SearchPath(int32_t startX, int32_t startY, int32_t targetX, int32_t targetY, int32_t limit) {
  PathGridRecord& g = PathGrid;
  g.startX = startX;
  g.startY = startY;
  g.targetX = targetX;
  g.targetY = targetY;
  if (IsCellBlocked(startX, startY)) {
    g.found = 0;
    return 0;
  }
  if (startX == targetX && startY == targetY) {
    // Found where it stands: the walk back answers the start, never a cell of an earlier search.
    g.found = 1;
    g.backX = startX;
    g.backY = startY;
    return 1;
  }
  std::fill(g.distance, g.distance + CellCount(), kPathUnreached);
  g.distance[CellIndex(startX, startY)] = 0;
  g.openCount = 0;
  g.found = 0;
  OpenQueue queue(KeysFitBuckets());
  queue.Push(startX, startY);
  if (limit < 1) return 0;
  // The neighbours' offsets in the grid, for cells whose eight neighbours all lie inside the map.
  const int32_t w = g.width;
  const int32_t offsets[8] = {-w, 1, w, -1, -w - 1, -w + 1, w + 1, w - 1};
  int32_t expanded = 0;
  for (;;) {
    const PathOpenEntry taken = queue.Take();
    const int32_t at = CellIndex(taken.x, taken.y);
    const uint16_t next = static_cast<uint16_t>(g.distance[at] + 1);
    const bool inner = taken.x > 0 && taken.y > 0 && taken.x < w - 1 && taken.y < g.height - 1;
    for (int n = 0; n < 8; ++n) {
      const int32_t x = taken.x + kNeighbourDx[n], y = taken.y + kNeighbourDy[n];
      const int32_t cell = at + offsets[n];
      const bool open = inner ? (g.terrain[cell] & 0x01) == 0 : !IsCellBlocked(x, y);
      if (open && g.distance[cell] == kPathUnreached) {
        g.distance[cell] = next;
        queue.Push(x, y);
      }
      if (x == targetX && y == targetY) {
        g.found = 1;
        g.backX = targetX;
        g.backY = targetY;
        return 1;
      }
    }
    ++expanded;
    if (g.openCount == 0 || expanded >= limit) return 0;
  }
}

int32_t PathStepBack(int32_t* outX, int32_t* outY) {
  PathGridRecord& g = PathGrid;
  if (!g.found) return 0;
  if (g.backX == g.startX && g.backY == g.startY) {
    g.found = 0;
    *outX = g.startX;
    *outY = g.startY;
    return 1;
  }
  int32_t bestX = 0, bestY = 0;
  uint32_t bestDistance = kPathUnreached + 1u;
  for (int n = 0; n < 8; ++n) {
    const int32_t x = g.backX + kNeighbourDx[n], y = g.backY + kNeighbourDy[n];
    if (!Inside(x, y)) continue;
    const uint16_t d = g.distance[CellIndex(x, y)];
    if (d < bestDistance) {
      bestDistance = d;
      bestX = x;
      bestY = y;
    }
  }
  // The distances fall strictly toward the start; a walk with nowhere lower to go has no path under it.
  if (bestDistance >= kPathUnreached) {
    g.found = 0;
    return 0;
  }
  g.backX = *outX = bestX;
  g.backY = *outY = bestY;
  return 2;
}

int32_t PlanRoute(PersonRoute* route, int32_t walkerX, int32_t walkerY, int32_t destinationX,
                  int32_t destinationY) {
  route->nextStep = 0;
  route->currentX = walkerX;
  route->currentY = walkerY;
  route->destinationX = destinationX;
  route->destinationY = destinationY;
  if (destinationX == walkerX && destinationY == walkerY) {
    route->lastStep = -1;
    return 1;
  }
  if (!SearchPath(destinationX, destinationY, walkerX, walkerY, route->searchLimit)) {
    route->lastStep = -1;
    return 0;
  }
  WalkBack(route, false);
  return 1;
}

int32_t NextRouteStep(PersonRoute* route, int32_t walkerX, int32_t walkerY, int32_t* outX, int32_t* outY) {
  return NextStep(route, walkerX, walkerY, outX, outY);
}

int32_t PlanPlayerRoute(PlayerRoute* route, int32_t walkerX, int32_t walkerY, int32_t destinationX,
                        int32_t destinationY, int32_t mode) {
  for (;;) {
    route->nextStep = 0;
    route->currentX = walkerX;
    route->currentY = walkerY;
    route->destinationX = destinationX;
    route->destinationY = destinationY;
    if (destinationX == walkerX && destinationY == walkerY) {
      route->lastStep = -1;
      return 1;
    }
    if (SearchPath(destinationX, destinationY, walkerX, walkerY, route->searchLimit) &&
        WalkBack(route, mode != kPlayerRouteScripted)) {
      return 1;
    }
    // No route (or none on the screen): nearer by one cell, or give up with no route at all.
    MoveTowardWalker(&destinationX, &destinationY, walkerX, walkerY);
    if (mode != kPlayerRouteNearest) {
      route->lastStep = -1;
      return 0;
    }
  }
}

int32_t NextPlayerRouteStep(PlayerRoute* route, int32_t walkerX, int32_t walkerY, int32_t* outX, int32_t* outY) {
  return NextStep(route, walkerX, walkerY, outX, outY);
}

bool SaveRoute(const PersonRoute* route, int32_t file) { return SaveAnyRoute(route, file); }
bool LoadRoute(PersonRoute* route, int32_t file) { return LoadAnyRoute(route, file); }
bool SavePlayerRoute(const PlayerRoute* route, int32_t file) { return SaveAnyRoute(route, file); }
bool LoadPlayerRoute(PlayerRoute* route, int32_t file) { return LoadAnyRoute(route, file); }
