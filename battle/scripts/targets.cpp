// Target choice and area marking.
#include "battle/scripts/targets.h"

#include <initializer_list>

#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/enemyturn.h"
#include "battle/grid.h"
#include "battle/state.h"
#include "battle/targets.h"

// Chooses targets for techniques and marks on the battle grid where an action can aim and what it
// will cover. The choosing routines set target-range bits and fill TargetList or the unit's target
// cell; the area routines then set effect-area bits, mostly by path distance from that target
// cell. The technique is read from the first loaded attack record and the spell from CurrentMagic,
// so both must be loaded beforehand. Marks are only added here, apart from ClearGridMarks at the
// start of the two technique target routines. PickRandomPartyTargetCell depends on target-range
// marks already being on the grid.
PartyTargetCellList PartyTargetCells;

namespace {

// A fixed inner rectangle, tested separately from the grid bounds that Word and MarkCell use.
bool Usable(int32_t x, int32_t y) { return x >= 1 && x <= 13 && y >= 1 && y <= 15; }
// A position off the grid, or a missing grid, reads as blocked, so callers can probe neighbours
// without a bounds test of their own.
uint16_t Word(int32_t x, int32_t y) {
  if (!BattleParams.Cells || x < 0 || y < 0 || x >= kGridColumns || y >= kGridRows) return kCellBlocked;
  return BattleParams.Cells[y * kGridColumns + x];
}
bool Blocked(int32_t x, int32_t y) { return (Word(x, y) & kCellBlocked) != 0; }
void MarkCell(int32_t x, int32_t y, uint16_t bits) {
  if (BattleParams.Cells && x >= 0 && y >= 0 && x < kGridColumns && y < kGridRows) {
    BattleParams.Cells[y * kGridColumns + x] |= bits;
  }
}
BattleUnit* UnitAt(int32_t i) {
  if (!BattleParams.Units || i < 0 || i >= BattleParams.UnitCount) return nullptr;
  return &BattleParams.Units[i];
}
// A full list drops further units without a sign to the caller.
void Append(int32_t unit) {
  if (BattleParams.TargetCount < kTargetListSize) BattleParams.TargetList[BattleParams.TargetCount++] = unit;
}
bool In(int32_t id, std::initializer_list<int32_t> ids) {
  for (int32_t i : ids) {
    if (i == id) return true;
  }
  return false;
}

// Moves the action's centre onto the unit itself. MarkByPath measures from the target cell, so
// this has to run before it.
void MarkOwnCell(BattleUnit* u) {
  u->TargetCellX = u->CellX;
  u->TargetCellY = u->CellY;
}
void MarkTargetCell(const BattleUnit& u) { MarkCell(u.TargetCellX, u.TargetCellY, kCellEffectArea); }

// Every unblocked cell whose path step count from the unit's target cell passes the test.
template <class Within>
void MarkByPath(int32_t unit, Within within) {
  const BattleUnit* u = UnitAt(unit);
  if (!u || !BattleParams.Cells) return;
  for (int32_t i = 0; i < kGridCells; ++i) {
    // Cells are stored row by row: the remainder gives the column and the quotient the row.
    const int32_t x = i % kGridColumns, y = i / kGridColumns;
    if (Blocked(x, y)) continue;
    if (within(PathStepCount(u->TargetCellX, u->TargetCellY, x, y))) MarkCell(x, y, kCellEffectArea);
  }
}

const AttackRecord& Technique() { return LoadedAttacks.records[0]; }
int32_t TechniqueId() { return Technique().family; }
int32_t TechniqueRange() { return Technique().range; }

// Shared by the area, target and usability routines, so that the three agree on which techniques
// strike along a straight line.
constexpr std::initializer_list<int32_t> kLineTechniques = {0, 5, 11, 12, 14, 15, 18, 21};

}  // namespace

void MarkAreaByPathRadius(int32_t unit, int32_t r) {
  MarkByPath(unit, [r](int32_t steps) { return steps <= r; });
}

// The range is exclusive here: a range of 3 accepts step counts up to 2, the same cells as
// MarkAreaByPathRadius with 2.
void MarkTechniqueRadius(int32_t unit) {
  const int32_t range = TechniqueRange();
  MarkByPath(unit, [range](int32_t steps) { return steps < range; });
}

// Marks a band three cells wide and six deep in front of the unit. The passed facing counts only
// when the target cell is the unit's own. From (5,5) with the target at (7,4), up is chosen first
// and then replaced by right, giving columns 6 to 11 and rows 4 to 6.
void MarkFacingBand(int32_t unit, int32_t facing) {
  const BattleUnit* u = UnitAt(unit);
  if (!u) return;
  // Each later test overrides the earlier: left beats below, below beats right, right beats above.
  int32_t d = facing;
  if (u->TargetCellY < u->CellY) d = 0;
  if (u->TargetCellX > u->CellX) d = 1;
  if (u->TargetCellY > u->CellY) d = 2;
  if (u->TargetCellX < u->CellX) d = 3;
  constexpr int32_t kAlongX[4] = {0, 1, 0, -1}, kAlongY[4] = {-1, 0, 1, 0};
  d &= 3;
  for (int32_t depth = 1; depth <= 6; ++depth) {
    for (int32_t side = -1; side <= 1; ++side) {
      // The sideways offset is added only on the axis the band does not advance along.
      const int32_t x = u->CellX + kAlongX[d] * depth + (kAlongX[d] == 0 ? side : 0);
      const int32_t y = u->CellY + kAlongY[d] * depth + (kAlongY[d] == 0 ? side : 0);
      // A blocked cell is left out by itself and does not shorten the band behind it.
      if (Usable(x, y) && !Blocked(x, y)) MarkCell(x, y, kCellEffectArea);
    }
  }
}

void MarkMagicArea(int32_t unit) {
  BattleUnit* u = UnitAt(unit);
  if (!u) return;
  BattleParams.OverlayKind = kOverlayEffectArea;
  // Indexes 0 to 48 each fall in one branch; another index sets the overlay but marks nothing.
  const int32_t m = CurrentMagic.index;
  if (In(m, {0, 1, 3, 10, 11, 13, 19, 20, 22, 30, 31, 32, 33, 34, 35, 37, 38, 40, 42, 43, 45, 46, 47})) {
    MarkTargetCell(*u);
  } else if (In(m, {2, 12, 21, 28, 29, 44})) {
    MarkAreaByPathRadius(unit, 1);
  } else if (In(m, {4, 14, 23})) {
    MarkAreaByPathRadius(unit, 3);
  } else if (In(m, {5, 15, 24})) {
    // Centred on the caster, whatever cell was chosen before; index 36 below uses the same radius
    // around the chosen cell.
    MarkOwnCell(u);
    MarkAreaByPathRadius(unit, 2);
  } else if (In(m, {6, 16, 25})) {
    MarkFacingBand(unit, u->Facing);
  } else if (In(m, {7, 17, 26})) {
    MarkOwnCell(u);
    MarkAreaByPathRadius(unit, 4);
  } else if (In(m, {8, 9, 18, 27})) {
    MarkCellsFreeOfParty(kCellEffectArea);
  } else if (m == 36) {
    MarkAreaByPathRadius(unit, 2);
  } else if (m == 39) {
    MarkCellsFreeOfEnemies(kCellEffectArea);
  } else if (m == 41) {
    MarkAllOpenCells(kCellEffectArea);
  } else if (m == 48) {
    MarkOpenCellsExceptUnit(unit, kCellEffectArea);
  }
}

void MarkSkillArea(int32_t unit) {
  const BattleUnit* u = UnitAt(unit);
  if (!u) return;
  BattleParams.OverlayKind = kOverlayEffectArea;
  MarkCell(u->CellX, u->CellY, kCellEffectArea);
}

void MarkTechniqueArea(int32_t unit) {
  BattleUnit* u = UnitAt(unit);
  if (!u) return;
  BattleParams.OverlayKind = kOverlayEffectArea;
  const int32_t id = TechniqueId();
  if (In(id, kLineTechniques)) {
    MarkTargetCell(*u);
  } else if (id == 2 || id == 7) {
    MarkTechniqueRadius(unit);
  } else if (In(id, {10, 17, 20})) {
    // The radius is fixed at 1 for these three and does not follow the record's range.
    MarkOwnCell(u);
    MarkAreaByPathRadius(unit, 1);
  } else {
    MarkCellsFreeOfParty(kCellEffectArea);
  }
}

int32_t FindLineTargets(int32_t unit, int32_t range, int32_t countOnly) {
  // Emptied even for a count-only call, so an earlier target list does not survive a usability
  // check.
  BattleParams.TargetCount = 0;
  const BattleUnit* u = UnitAt(unit);
  if (!u) return 0;
  constexpr int32_t kDx[4] = {0, 0, -1, 1};  // up, down, left, right
  constexpr int32_t kDy[4] = {-1, 1, 0, 0};
  int32_t found = 0;
  for (int line = 0; line < 4; ++line) {
    for (int32_t k = 1; k <= range; ++k) {
      const int32_t x = u->CellX + kDx[line] * k, y = u->CellY + kDy[line] * k;
      // A wall or the edge of the usable area ends the line, hiding what stands behind it.
      if (!Usable(x, y) || Blocked(x, y)) break;
      const int32_t at = FindLivingUnitAt(x, y);
      if (at < 0) continue;
      // A party member also ends the line. With range 3, an empty cell and then an enemy gives one
      // target, and the third cell is not looked at; four lines give at most 4.
      if (at < kPartyUnits) break;
      ++found;
      if (!countOnly) {
        MarkCell(x, y, kCellTargetRange);
        Append(at);
      }
      break;
    }
  }
  return found;
}

int32_t MarkTechniqueTargets(int32_t unit) {
  ClearGridMarks();
  const int32_t id = TechniqueId();
  // Tested before the line search, so these return without marks or an overlay.
  if (In(id, {2, 7, 10, 13, 17, 20, 24, 32, 33, 34, 35, 36})) return kNoTargetChoice;
  int32_t n = 0;
  if (In(id, kLineTechniques)) n = FindLineTargets(unit, TechniqueRange(), 0);
  if (n != 0) BattleParams.OverlayKind = kOverlayTargetRange;
  return n;
}

bool IsTechniqueUsable(int32_t unit) {
  const BattleUnit* u = UnitAt(unit);
  if (!u) return false;
  const int32_t id = TechniqueId();
  if (In(id, kLineTechniques)) return FindLineTargets(unit, TechniqueRange(), 1) > 0;
  if (In(id, {2, 7, 10, 13, 17, 20, 32, 33, 34, 35, 36})) return true;
  // LoadSupportFire later changes this counter by targets minus 3, so a start of at least 3 keeps
  // that sum from going below zero.
  if (id == 24) return UseCounter(*u, 1) >= 3;
  return false;
}

int32_t PickRandomPartyTargetCell(int32_t unit) {
  BattleUnit* u = UnitAt(unit);
  PartyTargetCells.count = 0;
  if (!u || !BattleParams.Cells) return 0;
  for (int32_t i = 0; i < kGridCells; ++i) {
    const int32_t x = i % kGridColumns, y = i / kGridColumns;
    if (!(Word(x, y) & kCellTargetRange)) continue;
    const int32_t at = FindLivingUnitAt(x, y);
    // At most four cells are kept, in row order, which decides the cell a given draw selects.
    if (at < 0 || at >= kPartyUnits || PartyTargetCells.count >= 4) continue;
    PartyTargetCells.cells[PartyTargetCells.count][0] = static_cast<int16_t>(x);
    PartyTargetCells.cells[PartyTargetCells.count][1] = static_cast<int16_t>(y);
    ++PartyTargetCells.count;
  }
  if (PartyTargetCells.count == 0) return 0;
  // A single candidate is taken without a draw, leaving the random sequence where it was.
  const int32_t pick = PartyTargetCells.count == 1 ? 0 : BattleRand.Next() % PartyTargetCells.count;
  u->TargetCellX = PartyTargetCells.cells[pick][0];
  u->TargetCellY = PartyTargetCells.cells[pick][1];
  return 1;
}

int32_t ChooseEnemyTechniqueTarget(int32_t unit) {
  BattleUnit* u = UnitAt(unit);
  ClearGridMarks();
  if (!u) return 0;
  const int32_t id = TechniqueId();
  if (id == 10 || id == 20) {
    // The line search only tells whether party members are near enough. The technique is centred
    // on its user, so no cell is picked, and the target cell is set even when the count is 0.
    const int32_t n = MarkPartyInLines(unit, 2);
    if (n > 0) BattleParams.OverlayKind = kOverlayTargetRange;
    MarkOwnCell(u);
    return n;
  }
  if (In(id, {11, 12, 14, 15, 21, 26, 27, 28, 37})) {
    const int32_t n = MarkPartyInLines(unit, TechniqueRange());
    if (n > 0) BattleParams.OverlayKind = kOverlayTargetRange;
    // Picks among the marked cells. When no living party member stands on one, the answer is 0
    // despite a positive line count.
    return PickRandomPartyTargetCell(unit) ? n : 0;
  }
  // These need no aim, so they are available wherever the unit stands.
  if (id == 13 || id == 29 || (id >= 41 && id <= 55)) {
    MarkOwnCell(u);
    return kNoTargetChoice;
  }
  return 0;
}
