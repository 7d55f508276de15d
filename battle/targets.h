// Targeting: the cell markers that show where an action can reach (grid bits, counts, and for some the units
// found in BattleParams.TargetList), the magic range table, and the collectors that gather the units an
// action strikes when its script starts.
//
// Ranges are path step counts (PathStepCount) from the unit's own cell, a cell qualifying when its count is at
// most the range; areas are path step counts from the actor's target cell, a cell qualifying when its count is
// below the radius. The grid is scanned row by row. TargetList holds at most 20 units: an append past that is
// dropped, so a marker's count may exceed TargetCount.
//
// A random pick considers at most 27 candidates: what is found beyond is counted but not listed. A single-cell
// picker that finds nobody empties the list, so no script acts on the target of an earlier action.
#pragma once
#include <cstdint>

inline constexpr int32_t kTargetListSize = 20;
// Room for the candidates of a random pick; further candidates are not considered.
inline constexpr int32_t kPickCandidates = 27;
// The answer of the range markers for an action that takes no target choice.
inline constexpr int32_t kNoTargetChoice = 9999;

// The position in TargetList of the multi-target scripts; the single-cell collectors reset it.
extern int32_t TargetListPosition;

// Whole-grid markers: the bits are set on every unblocked cell that qualifies; the number of cells marked.
int32_t MarkCellsFreeOfParty(uint16_t bits);
int32_t MarkAllOpenCells(uint16_t bits);
int32_t MarkOpenCellsExceptUnit(int32_t unit, uint16_t bits);
int32_t MarkCellsFreeOfEnemies(uint16_t bits);

// Range markers: the number of cells found. TargetCount is cleared first; unless countOnly, each cell found
// gets the target-range bit and, for the markers that list, its unit joins TargetList.
int32_t MarkCrossCells(int32_t unit, int32_t range, int32_t countOnly);
int32_t MarkEnemiesInRange(int32_t unit, int32_t range, int32_t countOnly);
int32_t MarkNonPartyCellsInRange(int32_t unit, int32_t range, int32_t countOnly);
int32_t MarkCellsInRange(int32_t unit, int32_t range, int32_t countOnly);
int32_t MarkUnitsInRange(int32_t unit, int32_t range, int32_t countOnly);
int32_t MarkFallenPartyInRange(int32_t unit, int32_t range, int32_t countOnly);
int32_t MarkFallenPartyNearby(int32_t unit, int32_t range, int32_t countOnly);
int32_t MarkNeighbourCells(int32_t unit, int32_t countOnly);

// The chosen spell's selection range marked by its magic index (CurrentMagic): kNoTargetChoice for a spell
// that takes none, otherwise the count; the overlay shows the target range when anything was marked.
int32_t MarkMagicRange(int32_t unit);
// Whether the chosen spell can be cast from where the unit stands.
bool CanTargetMagic(int32_t unit);

// Single-cell collectors: the unit on the actor's target cell as TargetList's one entry (position 0); an
// empty cell leaves the list empty.
void LockTargetOnCell(int32_t unit);
void TargetUnitOnCell(int32_t unit);
void TargetLivingUnitOnCell(int32_t unit);
void TargetAnyUnitOnCell(int32_t unit);

// Area collectors over the chosen spell's radius around the actor's target cell.
void CollectEnemiesInArea(int32_t unit);
void CollectEnemySideInArea(int32_t unit);
void CollectPartyInArea(int32_t unit);
void CollectUnitsInArea(int32_t unit);
void CollectOthersInArea(int32_t unit);
// n of the living units of a side in the area, drawn from BattleRand without repeats; all of them, in scan
// order, when there are not more than n.
void PickRandomEnemiesInArea(int32_t unit, int32_t n);
void PickRandomPartyInArea(int32_t unit, int32_t n);
// The living units of a side in the strip 3 cells wide and 6 deep beside the actor, in direction 0 up, 1
// right, 2 down, 3 left.
void CollectEnemiesInStrip(int32_t unit, int32_t direction);
void CollectPartyInStrip(int32_t unit, int32_t direction);
