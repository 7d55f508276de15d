// The world map window and map completion.
#pragma once
#include <cstdint>

#include "data/worldcells.h"
#include "ui/panels.h"

// 1 while the world map window is open: the field's people, doors and other objects take no clicks.
extern uint8_t WorldMapShown;

// A place of the world map: its kind (-1 none, 'c' hidden, else its mark: sprite kind + 4 of the map icons), its
// screen position in 8-pixel units, up to 5 linked places (-1 ends) and its world cells (first to last).
struct WorldPlace {
  int8_t kind;
  uint8_t x, y;
  int8_t links[5];
  int16_t firstCell, lastCell;
  const char* name;
};
inline constexpr int8_t kHiddenPlace = 'c';
extern const WorldPlace WorldPlaceTable[];
// The place's name centred in 18 bytes with spaces (19 with the NUL); "" for no such place.
const char* WorldPlaceName(int32_t place);

// -1: the whole map; else the place whose area view is shown.
extern int32_t SelectedPlace;

// The world map window (110) of the camp menu, on the world-map picture (sprite 0) and the map icons; hidden
// until the main menu's world map button opens it: 8 frames opening onto the area view of the party's place,
// clicks switch between the area view and the whole map, a right click on the whole map closes it in 6.
class WorldMapWindow : public ZoomPanel {
 public:
  WorldMapWindow(Window* parent, int32_t id, int32_t x, int32_t y, int32_t mapBank, int32_t iconBank);
  // The whole screen is the window's.
  int32_t HitTest() override;
  void OnRightClick() override;
  void Update() override;
  void Draw() override;
  // A field click while the window is open: back to the whole map, or into the hovered place's area view.
  void SelectPlace();

  int32_t iconBank;
  int32_t mouseX = 0, mouseY = 0;  // field-relative, this frame
  int32_t hoveredPlace = -1;
  int32_t step = 0;  // of the opening (8) and the closing (6)

 private:
  void DrawWorldPlaces();
  void DrawAreaView();
};
inline constexpr int32_t kWorldMapOpenSteps = 8;
inline constexpr int32_t kWorldMapCloseSteps = 6;

// The first place in table order, not hidden, whose 24 x 24 box at its mark holds the field-relative point;
// -1 when none.
int32_t PlaceAtCursor(int32_t fieldX, int32_t fieldY);
// The place of the current field map's world cell; -1 when it has none.
int32_t CurrentMapPlace();
// A line of one pixel into the locked back buffer whose colour runs along it and shifts every frame; pixels
// outside the back buffer are left out.
void DrawRouteLine(int x0, int y0, int x1, int y1);

// ---- the place sets (saved with the game) ----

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

// The map completion in hundredths of a percent, as last computed (the info line shows it).
extern int32_t MapCompletionHundredths;
// Recomputes it: the visited share of the cells the table holds (0 when it holds none); answers it.
int32_t MapCompletion();

// ---- drawing ----

// Halve the brightness of a box of the back buffer (5-5-5 and 5-6-5 pixels).
void DarkenRect555(int x, int y, int width, int height);
void DarkenRect565(int x, int y, int width, int height);
