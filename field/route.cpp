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
#include <utility>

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
// kept as one bucket per key under a three-level bitmap of the keys in use, and written out whole when the
// search ends. A bucket is a run of slots in one block, as many as there are cells (dx, dy) with its key, so
// it never fills (a cell is added at most once per search); it holds the key's open cells in the order of
// their places in the list. The smallest key is three bit scans away and its earliest cell is the run's
// first. A new entry takes the list's last place, so it joins its run at the end; the entry moved from the
// last place is the last of its run and slides back to its new place's order. A map whose keys do not fit (a
// long, thin one) scans the list, which such a map keeps short. Both give the same cell, so the same search.
constexpr int32_t kKeyBuckets = 1 << 17;  // keys 0 .. 131,071: any map up to 256 x 256 cells

// The cells (dx, dy) whose key dx * dx + dy * dy lies below keys: the slots of all the buckets together.
constexpr int32_t CellsWithKeysBelow(int32_t keys) {
  int32_t count = 0, y = 0;
  while ((y + 1) * (y + 1) < keys) ++y;
  for (int32_t x = 0; x * x < keys; ++x) {
    while (x * x + y * y >= keys) --y;
    count += (x == 0 ? 1 : 2) * (2 * y + 1);
  }
  return count;
}
static_assert(CellsWithKeysBelow(1) == 1 && CellsWithKeysBelow(2) == 5 && CellsWithKeysBelow(26) == 81);
constexpr int32_t kBucketSlots = CellsWithKeysBelow(kKeyBuckets);

// A list entry packs the cell (below 2^15, as every map has at most 25,600 cells) under its key; a slot packs
// the place in the list over the cell, so slots compare as their places do.
static_assert(kMapGridCells <= 1u << 15);
constexpr uint32_t kCellMask = (1u << 15) - 1;

struct KeyBuckets {
  // A bucket's run is slot[kRunStarts.at[key] + first .. kRunStarts.at[key] + end); an empty run starts
  // again at 0 (every run is empty between searches).
  struct Run {
    uint8_t first, end;
  };
  uint32_t slot[kBucketSlots];
  Run run[kKeyBuckets];
  uint64_t used0[kKeyBuckets / 64];
  uint64_t used1[kKeyBuckets / 64 / 64];
  uint64_t used2;
  uint32_t list[kMapGridCells];  // the open list: key << 15 | cell by place
};

// Each key's run starts after the runs of all smaller keys: a table made by the compiler (counting one quarter
// of the plane, each cell off an axis standing for its mirror images), so no search fills it.
struct RunStarts {
  uint32_t at[kKeyBuckets];
};
constexpr RunStarts MakeRunStarts() {
  RunStarts r{};
  constexpr int32_t kReach = 362;  // 362 * 362 < kKeyBuckets <= 363 * 363
  for (int32_t y = 0; y <= kReach; ++y) {
    for (int32_t x = 0; x <= kReach; ++x) {
      const int32_t key = x * x + y * y;
      if (key < kKeyBuckets) r.at[key] += (x ? 2u : 1u) * (y ? 2u : 1u);
    }
  }
  uint32_t at = 0;
  for (uint32_t& s : r.at) at += std::exchange(s, at);
  return r;
}
constexpr RunStarts kRunStarts = MakeRunStarts();

// Made on the first search that uses them, zero-filled by the system as its pages are first touched: a search
// brings in only the pages of the keys and slots it uses, not the whole 2.5 MB.
KeyBuckets& Buckets() {
  static KeyBuckets* const buckets = [] {
    auto* b = static_cast<KeyBuckets*>(std::calloc(1, sizeof(KeyBuckets)));
    if (!b) OutOfMemory();
    return b;
  }();
  return *buckets;
}

// Every key of the map measured from the target lies below kKeyBuckets.
bool KeysFitBuckets() {
  const PathGridRecord& g = PathGrid;
  const int64_t dx = std::max<int64_t>(std::abs(static_cast<int64_t>(g.targetX)),
                                       std::abs(static_cast<int64_t>(g.width) - 1 - g.targetX));
  const int64_t dy = std::max<int64_t>(std::abs(static_cast<int64_t>(g.targetY)),
                                       std::abs(static_cast<int64_t>(g.height) - 1 - g.targetY));
  return dx * dx + dy * dy < kKeyBuckets;
}

struct OpenCell {
  int32_t cell, x, y, key;
};

// The open list in buckets (see above). Finish writes it out to the grid record's list.
class BucketQueue {
 public:
  BucketQueue() : b_(Buckets()) {
    // Turns y * width + x back into y (exact for cells and widths below 2^16).
    reciprocal_ = (uint64_t{1} << 32) / static_cast<uint32_t>(PathGrid.width) + 1;
  }
  BucketQueue(const BucketQueue&) = delete;
  BucketQueue& operator=(const BucketQueue&) = delete;

  bool Empty() const { return count_ == 0; }

  void Push(int32_t cell, int32_t /*x*/, int32_t /*y*/, int32_t key) {
    const uint32_t place = count_++;
    b_.list[place] = static_cast<uint32_t>(key) << 15 | static_cast<uint32_t>(cell);
    KeyBuckets::Run& r = b_.run[key];
    if (r.first == r.end) {
      b_.used0[key >> 6] |= uint64_t{1} << (key & 63);
      b_.used1[key >> 12] |= uint64_t{1} << ((key >> 6) & 63);
      b_.used2 |= uint64_t{1} << (key >> 12);
    }
    b_.slot[kRunStarts.at[key] + r.end++] = place << 16 | static_cast<uint32_t>(cell);
  }

  // Takes the entry by the list's rule (the list is not empty).
  OpenCell Take() {
    const int32_t top = std::countr_zero(b_.used2);
    const int32_t word = top * 64 + std::countr_zero(b_.used1[top]);
    const int32_t key = word * 64 + std::countr_zero(b_.used0[word]);
    KeyBuckets::Run& r = b_.run[key];
    const uint32_t taken = b_.slot[kRunStarts.at[key] + r.first++];
    if (r.first == r.end) {
      r = KeyBuckets::Run{};
      if ((b_.used0[word] &= ~(uint64_t{1} << (key & 63))) == 0 &&
          (b_.used1[top] &= ~(uint64_t{1} << (word & 63))) == 0) {
        b_.used2 &= ~(uint64_t{1} << top);
      }
    }
    const uint32_t place = taken >> 16;
    const uint32_t last = --count_;
    if (place != last) {
      const uint32_t moved = b_.list[last];
      b_.list[place] = moved;
      const uint32_t movedKey = moved >> 15;
      const KeyBuckets::Run& m = b_.run[movedKey];
      // The moved entry is its run's last; it slides back before the run's entries of later places (none,
      // most of the time: runs are short, and a new place is mostly later than every other in its run).
      uint32_t* const first = b_.slot + kRunStarts.at[movedKey] + m.first;
      uint32_t* at = b_.slot + kRunStarts.at[movedKey] + m.end - 1;
      const uint32_t entry = place << 16 | (moved & kCellMask);
      for (; at > first && at[-1] > entry; --at) *at = at[-1];
      *at = entry;
    }
    const int32_t cell = static_cast<int32_t>(taken & 0xFFFF);
    const int32_t y = RowOf(cell);
    return OpenCell{cell, cell - y * PathGrid.width, y, key};
  }

  // The list by place into the grid record's; the runs and the bitmap left empty for the next search.
  void Finish() {
    PathGridRecord& g = PathGrid;
    g.openCount = static_cast<int32_t>(count_);
    for (uint32_t place = 0; place < count_; ++place) {
      const uint32_t entry = b_.list[place];
      const int32_t cell = static_cast<int32_t>(entry & kCellMask), y = RowOf(cell);
      const int32_t key = static_cast<int32_t>(entry >> 15);
      g.open[place] = PathOpenEntry{cell - y * g.width, y, key};
      b_.run[key] = KeyBuckets::Run{};
    }
    for (uint64_t tops = b_.used2; tops; tops &= tops - 1) {
      const int32_t top = std::countr_zero(tops);
      for (uint64_t words = b_.used1[top]; words; words &= words - 1)
        b_.used0[top * 64 + std::countr_zero(words)] = 0;
      b_.used1[top] = 0;
    }
    b_.used2 = 0;
  }

 private:
  int32_t RowOf(int32_t cell) const {
    return static_cast<int32_t>(static_cast<uint64_t>(cell) * reciprocal_ >> 32);
  }

  KeyBuckets& b_;
  uint32_t count_ = 0;
  uint64_t reciprocal_;
};

// The open list as a plain array in the grid record, scanned whole for every take.
class ScanQueue {
 public:
  bool Empty() const { return PathGrid.openCount == 0; }
  void Push(int32_t /*cell*/, int32_t x, int32_t y, int32_t key) {
    PathGrid.open[PathGrid.openCount++] = PathOpenEntry{x, y, key};
  }
  OpenCell Take() {
    PathGridRecord& g = PathGrid;
    int32_t best = 0;
    for (int32_t i = 1; i < g.openCount; ++i) {
      if (g.open[i].key < g.open[best].key) best = i;
    }
    const PathOpenEntry taken = g.open[best];
    g.open[best] = g.open[--g.openCount];
    return OpenCell{CellIndex(taken.x, taken.y), taken.x, taken.y, taken.key};
  }
  void Finish() {}
};

// Expands cells from the queue until the target is a neighbour of one or the limit is reached: 1 found, 0 not.
template <class Queue>
int32_t Expand(Queue& queue, int32_t limit) {
  PathGridRecord& g = PathGrid;
  uint16_t* const distance = g.distance;
  const uint8_t* const terrain = g.terrain;
  const int32_t w = g.width, h = g.height, tx = g.targetX, ty = g.targetY;
  // The neighbours' offsets in the grid, for cells whose eight neighbours all lie inside the map.
  const int32_t offsets[8] = {-w, 1, w, -1, -w - 1, -w + 1, w + 1, w - 1};
  for (int32_t expanded = 0;;) {
    const OpenCell taken = queue.Take();
    const uint16_t next = static_cast<uint16_t>(distance[taken.cell] + 1);
    const int32_t dx = taken.x - tx, dy = taken.y - ty;
    if (taken.x > 0 && taken.y > 0 && taken.x < w - 1 && taken.y < h - 1 &&
        (dx < -1 || dx > 1 || dy < -1 || dy > 1)) {
      // Every neighbour lies inside the map and none is the target: the eight are walked unrolled, each
      // neighbour's key the taken key plus (2 dx + ox) ox + (2 dy + oy) oy.
      [&]<int... n>(std::integer_sequence<int, n...>) {
        const auto visit = [&](int32_t offset, int32_t ox, int32_t oy) {
          const int32_t cell = taken.cell + offset;
          if (distance[cell] == kPathUnreached && (terrain[cell] & 0x01) == 0) {
            distance[cell] = next;
            queue.Push(cell, taken.x + ox, taken.y + oy, taken.key + (2 * dx + ox) * ox + (2 * dy + oy) * oy);
          }
        };
        (visit(offsets[n], kNeighbourDx[n], kNeighbourDy[n]), ...);
      }
      (std::make_integer_sequence<int, 8>{});
    } else {
      for (int n = 0; n < 8; ++n) {
        const int32_t x = taken.x + kNeighbourDx[n], y = taken.y + kNeighbourDy[n];
        if (!IsCellBlocked(x, y) && distance[CellIndex(x, y)] == kPathUnreached) {
          distance[CellIndex(x, y)] = next;
          queue.Push(CellIndex(x, y), x, y, KeyOf(x, y));
        }
        if (x == tx && y == ty) return 1;
      }
    }
    ++expanded;
    if (queue.Empty() || expanded >= limit) return 0;
  }
}

template <class Queue>
int32_t RunSearch(int32_t limit) {
  PathGridRecord& g = PathGrid;
  Queue queue;
  queue.Push(CellIndex(g.startX, g.startY), g.startX, g.startY, KeyOf(g.startX, g.startY));
  const int32_t found = limit < 1 ? 0 : Expand(queue, limit);
  queue.Finish();
  return found;
}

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
  if (!(KeysFitBuckets() ? RunSearch<BucketQueue>(limit) : RunSearch<ScanQueue>(limit))) return 0;
  g.found = 1;
  g.backX = targetX;
  g.backY = targetY;
  return 1;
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
