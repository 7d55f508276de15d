// The place sets (saved with the game): the places the party knows and the world cells it has visited, and the
// map completion computed from them. The field marks them on every map entry, the events read and write them
// as flags, and the world map window and the info line show them.
#pragma once
#include <cstdint>

#include "data/worldcells.h"

inline constexpr int kKnownPlaceBytes = 8;
inline constexpr int kVisitedCellBytes = 256;
// The cell a new game starts with visited.
inline constexpr int kStartCell = 592;

// Place n is bit (n mod 8) of byte n / 8 of the known places; cell n likewise of the visited cells. The two
// sets lie one after the other, as a saved game stores them (the event flags 256 to 399 are these bytes).
struct PlaceSetsBlock {
  uint8_t knownPlaces[kKnownPlaceBytes];
  uint8_t visitedCells[kVisitedCellBytes];
};
static_assert(sizeof(PlaceSetsBlock) == 264);
extern PlaceSetsBlock PlaceSets;

// A new game: both sets cleared, then the start cell visited.
void ResetPlaceSets();
// Bit operations on the sets; numbers outside a set mark nothing and are never known or visited.
void MarkPlaceKnown(int32_t place);
bool IsPlaceKnown(int32_t place);
void MarkCellVisited(int32_t cell);
bool IsCellVisited(int32_t cell);
// The 8 known-place bytes, then the 256 visited-cell bytes, through the scrambling writer and reader; false
// unless all 264 were transferred (a short read leaves the sets as they were).
bool WritePlaceSets(int32_t file);
bool ReadPlaceSets(int32_t file);

// ---- map completion ----

// The map completion in hundredths of a percent, as last computed (the info line shows it).
extern int32_t MapCompletionHundredths;
// Recomputes it: the visited share of the cells the world cell table holds (0 when it holds none); answers it.
int32_t MapCompletion();
