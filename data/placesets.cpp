/*
 * Keeps two bit sets in one block and works out a completion figure from the second. Marking and
 * testing share one range check before they touch a byte. Saving and loading pass the sets in the
 * same fixed order, and the completion figure is refreshed by MapCompletion, not by marking or
 * loading.
 */
#include "data/placesets.h"

#include <cstring>

#include "base/files.h"

PlaceSetsBlock PlaceSets{};
int32_t MapCompletionHundredths = 0;

namespace {

// Valid numbers run from 0 to 63 for the 8-byte set and 0 to 2047 for the 256-byte set.
bool InSet(int32_t n, int bytes) { return n >= 0 && n < bytes * 8; }

}  // namespace

void ResetPlaceSets() {
  std::memset(&PlaceSets, 0, sizeof PlaceSets);
  MarkCellVisited(kStartCell);
}

void MarkPlaceKnown(int32_t place) {
  // Place 13 sets bit 5 of byte 1; marking it again changes nothing.
  if (InSet(place, kKnownPlaceBytes)) PlaceSets.knownPlaces[place / 8] |= static_cast<uint8_t>(1u << (place % 8));
}

bool IsPlaceKnown(int32_t place) {
  return InSet(place, kKnownPlaceBytes) && (PlaceSets.knownPlaces[place / 8] >> (place % 8) & 1) != 0;
}

void MarkCellVisited(int32_t cell) {
  if (InSet(cell, kVisitedCellBytes)) PlaceSets.visitedCells[cell / 8] |= static_cast<uint8_t>(1u << (cell % 8));
}

bool IsCellVisited(int32_t cell) {
  return InSet(cell, kVisitedCellBytes) && (PlaceSets.visitedCells[cell / 8] >> (cell % 8) & 1) != 0;
}

bool WritePlaceSets(int32_t file) {
  return WriteScrambled(PlaceSets.knownPlaces, kKnownPlaceBytes, 1, file) &&
         WriteScrambled(PlaceSets.visitedCells, kVisitedCellBytes, 1, file);
}

bool ReadPlaceSets(int32_t file) {
  PlaceSetsBlock staged;
  if (!ReadScrambled(staged.knownPlaces, kKnownPlaceBytes, 1, file) ||
      !ReadScrambled(staged.visitedCells, kVisitedCellBytes, 1, file)) {
    return false;
  }
  PlaceSets = staged;
  return true;
}

int32_t MapCompletion() {
  // Multiplying before dividing keeps the hundredths: 1 of 3 cells gives 10000 / 3 = 3333.
  int32_t counted = 0, visited = 0;
  for (int32_t cell = 0; cell < kWorldCells; ++cell) {
    if (WorldCellTable[cell].position == kNoWorldCell) continue;
    ++counted;
    if (IsCellVisited(cell)) ++visited;
  }
  // A table that holds no cell (none loaded) counts as nothing done, not as a division by zero.
  MapCompletionHundredths = counted ? visited * 10000 / counted : 0;
  return MapCompletionHundredths;
}
