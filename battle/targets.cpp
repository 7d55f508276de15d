// Targeting: cell markers, the magic range table and the target collectors.
#include "battle/targets.h"

#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/grid.h"
#include "battle/scripts/targets.h"
#include "battle/state.h"

// Marks the grid cells an action can reach and gathers the units it strikes, leaving the results
// in the shared BattleParams: bits in Cells, entries in TargetList and TargetCount. The markers
// and collectors pass small predicates to shared scans, so most public functions differ only in
// what they accept. For magic, CurrentMagic.index picks a marker from a table; CanTargetMagic runs
// it as a count and MarkMagicRange runs it to mark. The single-cell and area collectors read the
// unit's TargetCellX and TargetCellY, which must be set first, while the strips start from its own
// cell.
int32_t TargetListPosition = 0;

namespace {

constexpr int32_t kNotFound = -1;
constexpr int32_t kCellOnly = -2;  // the cell qualifies; no unit joins the list

bool Usable(int32_t x, int32_t y) { return x >= 1 && x <= 13 && y >= 1 && y <= 15; }

// Off the grid, or with no grid, a cell reads as blocked, so callers can test a neighbour's
// coordinates without a bounds check of their own.
uint16_t Word(int32_t x, int32_t y) {
  if (!BattleParams.Cells || x < 0 || y < 0 || x >= kGridColumns || y >= kGridRows) return kCellBlocked;
  return BattleParams.Cells[y * kGridColumns + x];
}
bool Blocked(int32_t x, int32_t y) { return (Word(x, y) & kCellBlocked) != 0; }
bool Occupied(int32_t x, int32_t y) { return (Word(x, y) & kCellOccupied) != 0; }
// Checks neither bounds nor the grid pointer: callers must first have found the cell unblocked.
void MarkCell(int32_t x, int32_t y, uint16_t bits) { BattleParams.Cells[y * kGridColumns + x] |= bits; }

// Null outside 0 to UnitCount - 1, so a loop may run to kPartyUnits even when fewer units exist.
const BattleUnit* UnitAt(int32_t i) {
  if (!BattleParams.Units || i < 0 || i >= BattleParams.UnitCount) return nullptr;
  return &BattleParams.Units[i];
}

void Append(int32_t unit) {
  if (BattleParams.TargetCount < kTargetListSize) BattleParams.TargetList[BattleParams.TargetCount++] = unit;
}

bool IsEnemyIndex(int32_t i) { return i >= kPartyUnits; }
bool IsPartyIndex(int32_t i) { return i >= 0 && i < kPartyUnits; }

// ---- whole grid ----

template <class Free>
int32_t MarkWhole(uint16_t bits, Free free) {
  if (!BattleParams.Cells) return 0;
  int32_t n = 0;
  for (int32_t y = 0; y < kGridRows; ++y) {
    for (int32_t x = 0; x < kGridColumns; ++x) {
      if (Blocked(x, y) || !free(x, y)) continue;
      MarkCell(x, y, bits);
      ++n;
    }
  }
  return n;
}

bool StandsOn(int32_t first, int32_t last, int32_t x, int32_t y, bool livingOnly) {
  for (int32_t i = first; i < last; ++i) {
    const BattleUnit* u = UnitAt(i);
    // With livingOnly, a unit at 0 hp or below no longer holds its cell; without it, a fallen one
    // still does.
    if (!u || !UnitInUse(*u) || (livingOnly && u->Sheet.hp <= 0)) continue;
    if (u->CellX == x && u->CellY == y) return true;
  }
  return false;
}

// ---- ranges ----

// Scans the grid for the cells within range of the unit that `find` accepts; find answers the unit to list,
// kCellOnly, or kNotFound.
template <class Find>
int32_t MarkRange(int32_t unit, int32_t range, int32_t countOnly, bool lists, Find find) {
  // Cleared before the checks, so an invalid unit leaves an empty list and not the previous one.
  BattleParams.TargetCount = 0;
  const BattleUnit* self = UnitAt(unit);
  if (!self || !BattleParams.Cells) return 0;
  int32_t n = 0;
  for (int32_t y = 0; y < kGridRows; ++y) {
    for (int32_t x = 0; x < kGridColumns; ++x) {
      if (BeyondSteps(self->CellX, self->CellY, x, y, range)) continue;
      const int32_t found = find(x, y);
      if (found == kNotFound) continue;
      // The path is counted last, only for cells that find has accepted. With range 3, a path of 3
      // steps is in and one of 4 is out.
      if (PathStepCount(self->CellX, self->CellY, x, y) > range) continue;
      ++n;
      if (countOnly) continue;
      MarkCell(x, y, kCellTargetRange);
      if (lists && found >= 0) Append(found);
    }
  }
  return n;
}

// The fallen party member on a cell: the first unit in state 1 or 2 there, when it is a party unit in state 2.
int32_t FallenPartyAt(int32_t x, int32_t y) {
  const int32_t k = FindUnitAt(x, y);
  // The party test also rejects a negative index before Units is read with it.
  if (!IsPartyIndex(k) || BattleParams.Units[k].UnitState != kUnitKnockedOut) return kNotFound;
  return k;
}

// ---- areas ----

int32_t TargetCellDistance(int32_t unit, int32_t x, int32_t y) {
  // There is no null check here: AreaUnits tests the same unit before its scan.
  const BattleUnit* self = UnitAt(unit);
  return PathStepCount(self->TargetCellX, self->TargetCellY, x, y);
}

// The living units the side accepts on the unblocked cells of the area, in scan order, into out (at most max).
template <class Side>
int32_t AreaUnits(int32_t unit, Side side, int32_t* out, int32_t max) {
  if (!UnitAt(unit) || !BattleParams.Cells) return 0;
  const int32_t radius = CurrentMagic.areaRadius;
  int32_t n = 0;
  for (int32_t y = 0; y < kGridRows; ++y) {
    for (int32_t x = 0; x < kGridColumns; ++x) {
      if (Blocked(x, y)) continue;
      const int32_t k = FindLivingUnitAt(x, y);
      if (k < 0 || !side(k)) continue;
      // The radius itself is outside: with areaRadius 3, step counts 0 to 2 qualify and 3 does
      // not.
      if (TargetCellDistance(unit, x, y) >= radius) continue;
      // Once out is full, later units are dropped, so the result never exceeds max.
      if (n < max) out[n++] = k;
    }
  }
  return n;
}

template <class Side>
void CollectArea(int32_t unit, Side side) {
  BattleParams.TargetCount = AreaUnits(unit, side, BattleParams.TargetList, kTargetListSize);
}

template <class Side>
void PickRandom(int32_t unit, int32_t n, Side side) {
  int32_t candidates[kPickCandidates];
  const int32_t c = AreaUnits(unit, side, candidates, kPickCandidates);
  BattleParams.TargetCount = 0;
  // Capped before the comparison with c: asked for 25 with 22 candidates, n becomes 20 and a draw
  // takes place, where 25 would have listed them in scan order and lost the last two.
  if (n > kTargetListSize) n = kTargetListSize;
  if (c <= n) {
    for (int32_t i = 0; i < c; ++i) Append(candidates[i]);
    return;
  }
  bool taken[kPickCandidates] = {};
  for (int32_t k = 0; k < n; ++k) {
    int32_t r;
    // Draws again until a free index comes up. This ends because n is below c here: picking 3 of
    // 5, the last draw still has 3 free indices.
    do {
      r = BattleRand.Next() % c;
    } while (taken[r]);
    taken[r] = true;
    Append(candidates[r]);
  }
}

template <class Side>
void CollectStrip(int32_t unit, int32_t direction, Side side) {
  BattleParams.TargetCount = 0;
  const BattleUnit* self = UnitAt(unit);
  if (!self || !BattleParams.Cells || direction < 0 || direction > 3) return;
  // Goes outward row by row. For an actor at (5, 8) and direction 1, the strip covers x 6 to 11
  // and y 7 to 9. Its 18 cells give at most one unit each, so the list of 20 cannot overflow.
  for (int32_t depth = 1; depth <= 6; ++depth) {
    for (int32_t across = -1; across <= 1; ++across) {
      int32_t x = self->CellX, y = self->CellY;
      switch (direction) {
        case 0:
          x += across, y -= depth;
          break;
        case 1:
          x += depth, y += across;
          break;
        case 2:
          x += across, y += depth;
          break;
        default:
          x -= depth, y += across;
          break;
      }
      // A blocked cell is skipped without ending the strip, so units behind it are still
      // collected.
      if (!Usable(x, y) || Blocked(x, y)) continue;
      const int32_t k = FindLivingUnitAt(x, y);
      if (k >= 0 && side(k)) Append(k);
    }
  }
}

// ---- single cells ----

template <class Accept>
int32_t FirstOnTargetCell(int32_t unit, Accept accept) {
  const BattleUnit* self = UnitAt(unit);
  if (!self) return kNotFound;
  // The lowest index wins when several accepted units share the cell.
  for (int32_t i = 0; i < BattleParams.UnitCount; ++i) {
    const BattleUnit& u = BattleParams.Units[i];
    if (!UnitInUse(u) || !accept(u)) continue;
    if (u.CellX == self->TargetCellX && u.CellY == self->TargetCellY) return i;
  }
  return kNotFound;
}

// The one entry, or an empty list: an empty cell never leaves an earlier target in the list.
void SingleTarget(int32_t k) {
  BattleParams.TargetCount = 0;
  TargetListPosition = 0;
  if (k >= 0) Append(k);
}

bool Active(const BattleUnit& u) { return u.UnitState == kUnitActive; }

// ---- the magic range table ----

enum class MagicMarker {
  kNone,
  kLines,
  kUnits,
  kCross,
  kEnemies,
  kNonParty,
  kNoChoice,
  kNeighbours,
  kCells,
  kFallen
};

// The marker of each magic index; any index above 48 has none.
constexpr int32_t kMagicIndices = 49;

// The index is the position in the table, so 12 gives kCross and 40 gives kFallen. Inserting an
// entry would shift the marker of each later index.
MagicMarker MarkerOf(int32_t index) {
  using enum MagicMarker;
  // clang-format off
  static constexpr MagicMarker kMarkers[kMagicIndices] = {
      kLines, kUnits, kCross, kEnemies, kNonParty,             // 0..4
      kNoChoice, kNeighbours, kNoChoice, kNoChoice, kNoChoice,  // 5..9
      kLines, kUnits, kCross, kEnemies, kNonParty,             // 10..14
      kNoChoice, kNeighbours, kNoChoice, kNoChoice, kLines,     // 15..19
      kUnits, kCross, kEnemies, kNonParty, kNoChoice,          // 20..24
      kNeighbours, kNoChoice, kNoChoice, kCells, kCells,        // 25..29
      kUnits, kUnits, kUnits, kUnits, kUnits,                  // 30..34
      kUnits, kCells, kUnits, kUnits, kNoChoice,               // 35..39
      kFallen, kNoChoice, kEnemies, kUnits, kNonParty,         // 40..44
      kEnemies, kEnemies, kEnemies, kNoChoice,                 // 45..48
  };
  // clang-format on
  return index >= 0 && index < kMagicIndices ? kMarkers[index] : kNone;
}

// kNeighbours drops the range, since that marker looks only at the four adjacent cells. kNone and
// kNoChoice reach the default, where no marker runs to clear TargetCount.
int32_t RunMagicMarker(MagicMarker marker, int32_t unit, int32_t range, int32_t countOnly) {
  switch (marker) {
    case MagicMarker::kLines:
      return FindLineTargets(unit, range, countOnly);
    case MagicMarker::kUnits:
      return MarkUnitsInRange(unit, range, countOnly);
    case MagicMarker::kCross:
      return MarkCrossCells(unit, range, countOnly);
    case MagicMarker::kEnemies:
      return MarkEnemiesInRange(unit, range, countOnly);
    case MagicMarker::kNonParty:
      return MarkNonPartyCellsInRange(unit, range, countOnly);
    case MagicMarker::kNeighbours:
      return MarkNeighbourCells(unit, countOnly);
    case MagicMarker::kCells:
      return MarkCellsInRange(unit, range, countOnly);
    case MagicMarker::kFallen:
      return MarkFallenPartyInRange(unit, range, countOnly);
    default:
      return 0;
  }
}

}  // namespace

int32_t MarkCellsFreeOfParty(uint16_t bits) {
  return MarkWhole(bits, [](int32_t x, int32_t y) { return !StandsOn(0, kPartyUnits, x, y, false); });
}

int32_t MarkAllOpenCells(uint16_t bits) {
  return MarkWhole(bits, [](int32_t, int32_t) { return true; });
}

int32_t MarkOpenCellsExceptUnit(int32_t unit, uint16_t bits) {
  const BattleUnit* u = UnitAt(unit);
  // An invalid unit gives (-1, -1), which matches no grid cell, so no open cell is left out.
  const int32_t ux = u ? u->CellX : -1, uy = u ? u->CellY : -1;
  return MarkWhole(bits, [&](int32_t x, int32_t y) { return x != ux || y != uy; });
}

int32_t MarkCellsFreeOfEnemies(uint16_t bits) {
  return MarkWhole(
      bits, [](int32_t x, int32_t y) { return !StandsOn(kPartyUnits, BattleParams.UnitCount, x, y, true); });
}

int32_t MarkCrossCells(int32_t unit, int32_t range, int32_t countOnly) {
  BattleParams.TargetCount = 0;
  const BattleUnit* self = UnitAt(unit);
  if (!self || !BattleParams.Cells) return 0;
  constexpr int32_t kDx[4] = {0, 0, -1, 1};  // up, down, left, right
  constexpr int32_t kDy[4] = {-1, 1, 0, 0};
  int32_t n = 0;
  for (int line = 0; line < 4; ++line) {
    for (int32_t k = 1; k <= range; ++k) {
      const int32_t x = self->CellX + kDx[line] * k, y = self->CellY + kDy[line] * k;
      // The first blocked or unusable cell ends its line and hides the cells behind it. With range
      // 3 and a block two steps to the right, the right line adds 1 cell.
      if (!Usable(x, y) || Blocked(x, y)) break;
      ++n;
      if (!countOnly) MarkCell(x, y, kCellTargetRange);
    }
  }
  return n;
}

int32_t MarkEnemiesInRange(int32_t unit, int32_t range, int32_t countOnly) {
  return MarkRange(unit, range, countOnly, true, [](int32_t x, int32_t y) {
    if (Blocked(x, y)) return kNotFound;
    const int32_t k = FindLivingUnitAt(x, y);
    return IsEnemyIndex(k) ? k : kNotFound;
  });
}

int32_t MarkNonPartyCellsInRange(int32_t unit, int32_t range, int32_t countOnly) {
  // An empty cell gives no party index, so it qualifies just as an enemy's cell does.
  return MarkRange(unit, range, countOnly, false, [](int32_t x, int32_t y) {
    if (Blocked(x, y)) return kNotFound;
    return IsPartyIndex(FindLivingUnitAt(x, y)) ? kNotFound : kCellOnly;
  });
}

int32_t MarkCellsInRange(int32_t unit, int32_t range, int32_t countOnly) {
  return MarkRange(unit, range, countOnly, false,
                   [](int32_t x, int32_t y) { return Blocked(x, y) ? kNotFound : kCellOnly; });
}

int32_t MarkUnitsInRange(int32_t unit, int32_t range, int32_t countOnly) {
  return MarkRange(unit, range, countOnly, true, [](int32_t x, int32_t y) {
    if (Blocked(x, y)) return kNotFound;
    const int32_t k = FindLivingUnitAt(x, y);
    return k >= 0 ? k : kNotFound;
  });
}

int32_t MarkFallenPartyInRange(int32_t unit, int32_t range, int32_t countOnly) {
  return MarkRange(unit, range, countOnly, true, [countOnly](int32_t x, int32_t y) {
    // The occupied bit rules a cell out only when marking. A count-only call, as from
    // CanTargetMagic, includes such a cell, so its count can be higher.
    if (Blocked(x, y) || (!countOnly && Occupied(x, y))) return kNotFound;
    return FallenPartyAt(x, y);
  });
}

int32_t MarkFallenPartyNearby(int32_t unit, int32_t range, int32_t countOnly) {
  const BattleUnit* self = UnitAt(unit);
  const int32_t ux = self ? self->CellX : -1, uy = self ? self->CellY : -1;
  return MarkRange(unit, range, countOnly, true, [ux, uy](int32_t x, int32_t y) {
    // Here an occupied cell, and the unit's own, is excluded from count-only calls too.
    if (Blocked(x, y) || Occupied(x, y) || (x == ux && y == uy)) return kNotFound;
    return FallenPartyAt(x, y);
  });
}

int32_t MarkNeighbourCells(int32_t unit, int32_t countOnly) {
  BattleParams.TargetCount = 0;
  const BattleUnit* self = UnitAt(unit);
  if (!self || !BattleParams.Cells) return 0;
  constexpr int32_t kDx[4] = {0, -1, 1, 0};  // up, left, right, down
  constexpr int32_t kDy[4] = {-1, 0, 0, 1};
  int32_t n = 0;
  for (int k = 0; k < 4; ++k) {
    const int32_t x = self->CellX + kDx[k], y = self->CellY + kDy[k];
    // A neighbour beyond the edge reads as blocked, which keeps MarkCell on the grid.
    if (Blocked(x, y)) continue;
    ++n;
    if (!countOnly) MarkCell(x, y, kCellTargetRange);
  }
  return n;
}

int32_t MarkMagicRange(int32_t unit) {
  // Runs before the early return, so a spell without a target choice also removes the old marks.
  ClearGridMarks();
  const MagicMarker marker = MarkerOf(CurrentMagic.index);
  if (marker == MagicMarker::kNoChoice) return kNoTargetChoice;
  const int32_t n = RunMagicMarker(marker, unit, CurrentMagic.selectionRange, 0);
  if (n > 0) BattleParams.OverlayKind = kOverlayTargetRange;
  return n;
}

bool CanTargetMagic(int32_t unit) {
  const MagicMarker marker = MarkerOf(CurrentMagic.index);
  // Both kinds pass without a look at the grid, so free neighbour cells are not required.
  if (marker == MagicMarker::kNoChoice || marker == MagicMarker::kNeighbours) return true;
  return RunMagicMarker(marker, unit, CurrentMagic.selectionRange, 1) > 0;
}

void LockTargetOnCell(int32_t unit) {
  const int32_t k = FirstOnTargetCell(unit, Active);
  SingleTarget(k);
  // On an empty cell Target and CurrentTarget keep their earlier values. A unit found here also
  // proves that unit is a valid index for the write below.
  if (k < 0) return;
  BattleParams.Units[unit].Target = k;
  BattleParams.CurrentTarget = k;
}

void TargetUnitOnCell(int32_t unit) { SingleTarget(FirstOnTargetCell(unit, Active)); }

void TargetLivingUnitOnCell(int32_t unit) {
  // The hp test is part of the filter, so a unit at 0 hp does not hide a living one with a higher
  // index on the same cell.
  SingleTarget(FirstOnTargetCell(unit, [](const BattleUnit& u) { return Active(u) && u.Sheet.hp != 0; }));
}

void TargetAnyUnitOnCell(int32_t unit) {
  SingleTarget(FirstOnTargetCell(unit, [](const BattleUnit&) { return true; }));
}

void CollectEnemiesInArea(int32_t unit) { CollectArea(unit, IsEnemyIndex); }
void CollectEnemySideInArea(int32_t unit) { CollectArea(unit, IsEnemyIndex); }
void CollectPartyInArea(int32_t unit) { CollectArea(unit, IsPartyIndex); }
void CollectUnitsInArea(int32_t unit) {
  CollectArea(unit, [](int32_t) { return true; });
}
void CollectOthersInArea(int32_t unit) {
  // Leaves out the actor alone, by index; others of its side are still collected.
  CollectArea(unit, [unit](int32_t k) { return k != unit; });
}

void PickRandomEnemiesInArea(int32_t unit, int32_t n) { PickRandom(unit, n, IsEnemyIndex); }
void PickRandomPartyInArea(int32_t unit, int32_t n) { PickRandom(unit, n, IsPartyIndex); }

void CollectEnemiesInStrip(int32_t unit, int32_t direction) { CollectStrip(unit, direction, IsEnemyIndex); }
void CollectPartyInStrip(int32_t unit, int32_t direction) { CollectStrip(unit, direction, IsPartyIndex); }
