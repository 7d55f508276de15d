// The world map window and map completion.
#pragma once
#include <cstdint>

#include "ui/window.h"

// 1 while the world map window is open: the field's people, doors and other objects take no clicks.
extern uint8_t WorldMapShown;

// The world map window (110) of the camp menu, on the world-map and map-icon pictures; hidden until the main
// menu's world map button opens it.
class WorldMapWindow : public Window {
 public:
  WorldMapWindow(Window* parent, int32_t id, int32_t x, int32_t y, int32_t mapBank, int32_t iconBank);
  // A field click while the window is open: the place under the pointer is chosen.
  void ChoosePlace();
  void OnRightClick() override;
  int32_t mapBank, iconBank;
};

// ---- the place sets (saved with the game) ----

inline constexpr int kWorldPlaces = 34;
inline constexpr int kWorldCells = 760;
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

// ---- the world cells and map completion ----

// A world cell: grid position (65535: no such cell), icon (65535: none), up to 3 linked cells (65535 ends),
// the place it belongs to. The rows are map data; a cell the table does not hold keeps position 65535.
inline constexpr uint16_t kNoWorldCell = 0xFFFF;
struct WorldCellRow {
  uint16_t position = kNoWorldCell;
  uint16_t icon = kNoWorldCell;
  uint16_t links[3] = {kNoWorldCell, kNoWorldCell, kNoWorldCell};
  int16_t place = -1;
};
static_assert(sizeof(WorldCellRow) == 12);
extern WorldCellRow WorldCellTable[kWorldCells];

// The map completion in hundredths of a percent, as last computed (the info line shows it).
extern int32_t MapCompletionHundredths;
// Recomputes it: the visited share of the cells the table holds (0 when it holds none); answers it.
int32_t MapCompletion();

// ---- drawing ----

// Halve the brightness of a box of the back buffer (5-5-5 and 5-6-5 pixels).
void DarkenRect555(int x, int y, int width, int height);
void DarkenRect565(int x, int y, int width, int height);
// A new game's place sets: nothing known, only the starting cell visited.
void ResetPlaceSets();
