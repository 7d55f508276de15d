// The world map window and map completion.
#pragma once
#include <cstdint>

#include "data/placesets.h"
#include "field/root.h"
#include "ui/panels.h"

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

// ---- drawing ----

// Halve the brightness of a box of the back buffer (5-5-5 and 5-6-5 pixels).
void DarkenRect555(int x, int y, int width, int height);
void DarkenRect565(int x, int y, int width, int height);
