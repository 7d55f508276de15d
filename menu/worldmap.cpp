/*
 * Draws the camp menu's world map and switches between the whole map of known places and a
 * darkened grid of one place's visited cells. SelectedPlace carries that choice: Draw looks up the
 * place under the cursor, and SelectPlace turns it into the selection, so a click acts on what the
 * latest Draw found. Update counts the opening and closing steps; places, routes and the area view
 * appear only in the Shown state. Within a frame the order is picture, routes, marks, party and
 * area view, later ones covering earlier ones. Routes and darkening write straight into
 * BackBufferPixels and do nothing while it is null.
 */
#include "menu/worldmap.h"

#include <cstring>

#include "base/files.h"
#include "field/loop.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/fieldmap.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "ui/window.h"

int32_t SelectedPlace = -1;

// kind, x / 8, y / 8, links (-1 ends), first and last cell, name.
const WorldPlace WorldPlaceTable[kWorldPlaces] = {
    {5, 60, 23, {1, 3, -1, -1, -1}, 185, 186, "ダカマ港"},
    {3, 60, 51, {0, 2, -1, -1, -1}, 0, 32, "バース島"},
    {kHiddenPlace, 50, 44, {3, -1, -1, -1, -1}, 750, 751, "海賊の船"},
    {5, 45, 29, {-1, -1, -1, -1, -1}, 180, 182, "サイラップス"},
    {3, 27, 19, {5, 6, 9, -1, -1}, 40, 62, "カラカスの森"},
    {1, 31, 16, {-1, -1, -1, -1, -1}, 70, 95, "カラカス村"},
    {4, 22, 22, {7, 8, 18, -1, -1}, 100, 122, "プリトリア山"},
    {7, 18, 24, {-1, -1, -1, -1, -1}, 130, 159, "プリトリア村"},
    {6, 20, 18, {-1, -1, -1, -1, -1}, 160, 175, "不死鳥の洞窟"},
    {0, 28, 23, {10, -1, -1, -1, -1}, 591, 605, "ゲイシル町"},
    {3, 28, 29, {11, 12, 13, -1, -1}, 190, 219, "ゲイシルの森"},
    {1, 33, 26, {-1, -1, -1, -1, -1}, 220, 239, "ニコシア"},
    {7, 30, 33, {-1, -1, -1, -1, -1}, 240, 259, "メンフィス"},
    {6, 24, 26, {-1, -1, -1, -1, -1}, 260, 279, "火竜窟"},
    {4, 24, 37, {10, 15, 33, -1, -1}, 280, 319, "ローエン山"},
    {6, 23, 30, {-1, -1, -1, -1, -1}, 330, 349, "流星剣の洞窟"},
    {3, 19, 32, {17, -1, -1, -1, -1}, 350, 367, "魔剣の森"},
    {7, 18, 28, {-1, -1, -1, -1, -1}, 370, 389, "ボルドー"},
    {4, 14, 21, {19, 20, -1, -1, -1}, 390, 409, "ドラゴンブレス山脈"},
    {6, 12, 17, {-1, -1, -1, -1, -1}, 410, 429, "ヴィクラン本部"},
    {6, 10, 21, {-1, -1, -1, -1, -1}, 430, 449, "海賊の洞窟"},
    {3, 29, 12, {4, 23, -1, -1, -1}, 450, 469, "リブレビル"},
    {4, 29, 8, {-1, -1, -1, -1, -1}, 740, 749, "ビフロスト国境"},
    {4, 38, 11, {24, 26, -1, -1, -1}, 470, 490, "アンタナナリボ山地"},
    {1, 42, 10, {-1, -1, -1, -1, -1}, 500, 529, "アンタナナリボ要塞"},
    {6, 34, 7, {-1, -1, -1, -1, -1}, 530, 550, "一角獣の洞窟"},
    {4, 39, 6, {25, -1, -1, -1, -1}, 560, 579, "マンティコア山"},
    {2, 42, 21, {28, -1, -1, -1, -1}, 580, 590, "トゥリシス砂漠"},
    {6, 40, 36, {-1, -1, -1, -1, -1}, 610, 643, "水中都市"},
    {7, 17, 13, {30, -1, -1, -1, -1}, 650, 666, "インフェルノ監獄"},
    {4, 21, 12, {31, -1, -1, -1, -1}, 670, 691, "ＤＳ作戦ポイント"},
    {4, 25, 11, {-1, -1, -1, -1, -1}, 700, 721, "補給路奪還ポイント"},
    {4, 21, 8, {-1, -1, -1, -1, -1}, 730, 739, "暁の山頂"},
    {1, 20, 36, {16, -1, -1, -1, -1}, 320, 329, "ローエン"},
};

// ---- drawing ----

namespace {

constexpr int kPlaceNameBytes = 18;
constexpr int kGridColumns = 44;
// The area view's box and its grid.
constexpr int kAreaLeft = 64, kAreaTop = 48, kAreaWidth = 512, kAreaHeight = 384;
constexpr int kCellWidth = 12, kCellHeight = 8;
// The map icon bank's sprites.
constexpr int kPartySprite = 0, kMarkBase = 4, kHoverPlate = 12, kLabelMark = 13, kCellIconBase = 14,
              kAreaPartySprite = 26;

// A position is row * 44 + column, so it must not be negative. Position 90 is column 2, row 2: x =
// 2 * 12 + 64 = 88 and y = 2 * 8 + 48 = 64.
int CellX(int position) { return position % kGridColumns * kCellWidth + kAreaLeft; }
int CellY(int position) { return position / kGridColumns * kCellHeight + kAreaTop; }

// A line two pixels thick: the line, and again moved by one in x, in y and in both.
void ThickRoute(int x0, int y0, int x1, int y1) {
  DrawRouteLine(x0, y0, x1, y1);
  DrawRouteLine(x0 + 1, y0, x1 + 1, y1);
  DrawRouteLine(x0, y0 + 1, x1, y1 + 1);
  DrawRouteLine(x0 + 1, y0 + 1, x1 + 1, y1 + 1);
}

bool ValidPlace(int32_t place) { return place >= 0 && place < kWorldPlaces; }

// Halves the three colour channels in one shift: mask clears the bit that each channel's lowest
// bit drops into its neighbour, and keep restores bits that must stay. In 5-5-5, white 0x7FFF
// shifts to 0x3FFF and becomes 0x3DEF, 15 in each channel. The box is clipped to the back buffer
// first; one wholly outside leaves the loops empty.
void Darken(int x, int y, int width, int height, uint16_t mask, uint16_t keep) {
  if (!BackBufferPixels) return;
  const int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  const int x1 = x + width > kBackBufferWidth ? kBackBufferWidth : x + width;
  const int y1 = y + height > kBackBufferHeight ? kBackBufferHeight : y + height;
  for (int row = y0; row < y1; ++row) {
    uint16_t* p = BackBufferPixels + row * kBackBufferWidth;
    for (int col = x0; col < x1; ++col) p[col] = static_cast<uint16_t>(((p[col] >> 1) & mask) | (p[col] & keep));
  }
}

}  // namespace

// The padded names are built on the first call and kept, so the returned pointer stays valid.
// Padding counts bytes, not characters, and an odd rest goes to the right: a 7-byte name gets 5
// spaces before it and 6 after.
const char* WorldPlaceName(int32_t place) {
  static char names[kWorldPlaces][kPlaceNameBytes + 1];
  static bool built = false;
  if (!built) {
    for (int p = 0; p < kWorldPlaces; ++p) {
      const int len = static_cast<int>(strnlen(WorldPlaceTable[p].name, kPlaceNameBytes));
      const int left = (kPlaceNameBytes - len) / 2;
      std::memset(names[p], ' ', kPlaceNameBytes);
      std::memcpy(names[p] + left, WorldPlaceTable[p].name, static_cast<size_t>(len));
      names[p][kPlaceNameBytes] = 0;
    }
    built = true;
  }
  return ValidPlace(place) ? names[place] : "";
}

void DarkenRect555(int x, int y, int width, int height) { Darken(x, y, width, height, 0x3DEF, 0x8000); }
// Bit 5 (the low bit of green) is kept from the pixel as it was.
void DarkenRect565(int x, int y, int width, int height) { Darken(x, y, width, height, 0x7BCF, 0x0020); }

void DrawRouteLine(int x0, int y0, int x1, int y1) {
  if (!BackBufferPixels) return;
  // The low five bits of both bases hold 7, so adding k (0 to 15) reaches 22 at most and never
  // carries out of blue into green.
  const uint16_t base = PixelFormat == 15 ? 0x7AE7 : 0xF5C7;
  // The second + 16 and % 16 keep k in 0..15 for a negative y0: frame 0 with y0 = -3 gives 13. The
  // 0xFF mask wraps at a multiple of 16, so the shading does not jump there.
  int k = ((static_cast<int>(FrameCounter & 0xFF) + y0) % 16 + 16) % 16;
  const int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
  const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
  int x = x0, y = y0, err = dx - dy;
  for (;;) {
    if (x >= 0 && x < kBackBufferWidth && y >= 0 && y < kBackBufferHeight)
      BackBufferPixels[y * kBackBufferWidth + x] = static_cast<uint16_t>(base + k);
    if (x == x1 && y == y1) break;
    // Bresenham's step: both tests use the same e2, so one pass can move in x and y together,
    // giving a diagonal step.
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
      // k follows y only, so a pixel's shade depends on its row and the frame. That keeps the four
      // shifted copies in ThickRoute matching where they overlap.
      k = (k + sy + 16) % 16;
    }
  }
}

int32_t PlaceAtCursor(int32_t fx, int32_t fy) {
  for (int p = 0; p < kWorldPlaces; ++p) {
    const WorldPlace& w = WorldPlaceTable[p];
    if (w.kind == kHiddenPlace) continue;
    // Place 0 at (60, 23) answers to x 472..495 and y 184..207.
    if (w.x * 8 - 8 <= fx && fx < w.x * 8 + 16 && w.y * 8 <= fy && fy < w.y * 8 + 24) return p;
  }
  return -1;
}

int32_t CurrentMapPlace() {
  const int32_t cell = FieldMap.header.worldCell;
  return cell >= 0 && cell < kWorldCells ? WorldCellTable[cell].place : -1;
}

WorldMapWindow::WorldMapWindow(Window* parent, int32_t windowId, int32_t wx, int32_t wy, int32_t map,
                               int32_t icons)
    : ZoomPanel(parent, windowId, wx, wy, map, 0), iconBank(icons) {}

int32_t WorldMapWindow::HitTest() { return 1; }

void WorldMapWindow::OnRightClick() {
  // The first right click only leaves the area view; the map closes and the field resumes when the
  // whole map is already showing.
  if (SelectedPlace != -1) {
    SelectedPlace = -1;
    return;
  }
  ZoomPanel::OnRightClick();
  WorldMapShown = 0;
  FieldScene.paused = 0;
}

// With nothing hovered this stores -1, so a click on empty map changes nothing.
void WorldMapWindow::SelectPlace() { SelectedPlace = SelectedPlace != -1 ? -1 : hoveredPlace; }

void WorldMapWindow::Update() {
  if (state == WindowState::Opening) {
    ++step;
    // Cleared on each opening step so the zoom ends on the whole map; the last step then picks the
    // party's place, or stays at -1 when it has none.
    SelectedPlace = -1;
    if (step >= kWorldMapOpenSteps) {
      state = WindowState::Shown;
      step = 0;
      SelectedPlace = CurrentMapPlace();
    }
  } else if (state == WindowState::Closing) {
    if (++step >= kWorldMapCloseSteps) {
      state = WindowState::Hidden;
      step = 0;
    }
  }
}

void WorldMapWindow::Draw() {
  mouseX = InputState.fieldX;
  mouseY = InputState.fieldY;
  // Reset each frame, so while an area view is open no place counts as hovered.
  hoveredPlace = -1;
  if (SelectedPlace == -1) {
    const int32_t place = PlaceAtCursor(mouseX, mouseY);
    if (IsPlaceKnown(place)) hoveredPlace = place;
  }
  if (state == WindowState::Shown) {
    DrawPicture(x, y, pictureWidth, pictureHeight, picture);  // the reduction at full size is the picture
    SetTextColor(PixelFormat == 15 ? 0x7BDE : 0xF79E);
    DrawWorldPlaces();
    FieldScene.mapDrawMode = 1;
    return;
  }
  float scale = 1.0f;
  if (state == WindowState::Opening) {
    // Steps 6 and 7 already show full size, so the picture rests briefly before the state changes.
    // Closing runs from 6/6 down to 1/6.
    scale = step >= 6 ? 1.0f : static_cast<float>(step) / 6.0f;
  } else if (state == WindowState::Closing) {
    scale = static_cast<float>(kWorldMapCloseSteps - step) / 6.0f;
  }
  if (scale == 1.0f) {
    DrawPicture(x, y, pictureWidth, pictureHeight, picture);
  } else {
    DrawScaledPicture(x, y, pictureWidth, pictureHeight, picture, scale);
  }
  FieldScene.mapDrawMode = 0;
}

void WorldMapWindow::DrawWorldPlaces() {
  if (ValidPlace(hoveredPlace)) {
    DrawSprite(48, 32, iconBank, kHoverPlate);
    DrawOutlinedText(56, 36, WorldPlaceName(hoveredPlace));
  }
  for (int p = 0; p < kWorldPlaces; ++p) {
    const WorldPlace& from = WorldPlaceTable[p];
    if (from.kind == -1 || !IsPlaceKnown(p)) continue;
    for (int8_t link : from.links) {
      // An unknown place ends the list just as -1 does: while place 1 is unknown, place 0's route
      // to place 3 is left out too.
      if (!ValidPlace(link) || !IsPlaceKnown(link)) break;
      const WorldPlace& to = WorldPlaceTable[link];
      ThickRoute(from.x * 8 + 11, from.y * 8 + 11, to.x * 8 + 11, to.y * 8 + 11);
    }
  }
  for (int p = 0; p < kWorldPlaces; ++p) {
    const WorldPlace& w = WorldPlaceTable[p];
    if (w.kind == -1 || w.kind == kHiddenPlace || !IsPlaceKnown(p)) continue;
    DrawSprite(w.x * 8, w.y * 8, iconBank, w.kind + kMarkBase);
  }
  const int32_t here = CurrentMapPlace();
  if (ValidPlace(here)) {
    DrawSprite(WorldPlaceTable[here].x * 8 + 16, WorldPlaceTable[here].y * 8, iconBank,
               kPartySprite + static_cast<int>(FrameCounter % 4));
  }
  // Must come last, because the area view darkens what has been drawn so far.
  if (ValidPlace(SelectedPlace)) DrawAreaView();
}

void WorldMapWindow::DrawAreaView() {
  // Darkening does not build up over frames, since Draw puts the picture down afresh before this
  // runs.
  if (PixelFormat == 15) {
    DarkenRect555(kAreaLeft, kAreaTop, kAreaWidth, kAreaHeight);
  } else {
    DarkenRect565(kAreaLeft, kAreaTop, kAreaWidth, kAreaHeight);
  }
  const WorldPlace& place = WorldPlaceTable[SelectedPlace];
  const int first = place.firstCell < 0 ? 0 : place.firstCell;
  const int last = place.lastCell >= kWorldCells ? kWorldCells - 1 : place.lastCell;
  for (int c = first; c <= last; ++c) {
    const WorldCellRow& cell = WorldCellTable[c];
    if (cell.icon == kNoWorldCell || !IsCellVisited(c)) continue;
    for (uint16_t link : cell.links) {
      // The linked cell need not be visited: its route is drawn, but its icon waits until it is.
      if (link == kNoWorldCell || link >= kWorldCells) break;
      const uint16_t to = WorldCellTable[link].position;
      // Offsets 5 and 3 put the two-pixel line on the middle of a 12 x 8 cell.
      ThickRoute(CellX(cell.position) + 5, CellY(cell.position) + 3, CellX(to) + 5, CellY(to) + 3);
    }
  }
  for (int c = first; c <= last; ++c) {
    const WorldCellRow& cell = WorldCellTable[c];
    if (cell.icon == kNoWorldCell || !IsCellVisited(c)) continue;
    DrawSprite(CellX(cell.position), CellY(cell.position), iconBank, cell.icon + kCellIconBase);
  }
  for (const WorldAreaLabel& label : WorldAreaLabels[SelectedPlace]) {
    // A label with cell -1 needs no visit; the others appear once their cell is visited. Its name
    // is an index into the place table.
    if ((label.cell != -1 && !IsCellVisited(label.cell)) || !ValidPlace(label.name)) continue;
    const int position = static_cast<uint16_t>(label.position);
    DrawSprite(CellX(position), CellY(position), iconBank, kLabelMark);
    DrawOutlinedText(CellX(position) + 8, CellY(position) + 4, WorldPlaceName(label.name));
  }
  // SelectedPlace is a valid place here, so a match also proves that worldCell lies inside
  // WorldCellTable, and the next line can index with it directly.
  if (SelectedPlace == CurrentMapPlace()) {
    const uint16_t position = WorldCellTable[FieldMap.header.worldCell].position;
    DrawSprite(CellX(position), CellY(position), iconBank, kAreaPartySprite + static_cast<int>(FrameCounter % 4));
  }
}
