// The world map window: the places and routes of the whole map, the area view of a place's visited cells, its
// opening, closing and clicks, the route line's colour walk and the darkeners of both pixel formats.
#include "menu/worldmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/memory.h"
#include "data/worldcells.h"
#include "field/loop.h"
#include "gfx/display.h"
#include "gfx/fieldmap.h"
#include "gfx/input.h"
#include "gfx/sprite.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/sprite_images.h"
#include "tools/writers/archive.h"
#include "tools/writers/sprites.h"
#include "ui/window.h"

namespace {

int32_t g_reportId = 0, g_reportCode = 0;
void Report(int32_t id, int32_t code, int32_t, int32_t) {
  g_reportId = id;
  g_reportCode = code;
}

class WorldMapTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    if (!PackedBuffer) AllocWorkBlock();
    ResetSpriteSlots();
    ClearWorldCells();
    ResetPlaceSets();
    FrameCounter = 0;
    SelectedPlace = -1;
    WorldMapShown = 0;
    FieldScene.Reset();
    // Palette index i + 2 is a colour of its own; the map picture is a 16 x 16 box, each of the 30 icons a 2 x 2
    // box of its own index.
    std::array<writers::Rgb6, 256> colours{};
    for (int i = 0; i < 40; ++i)
      colours[static_cast<size_t>(i)] = {static_cast<uint8_t>(i + 10), 20, static_cast<uint8_t>(63 - i)};
    std::vector<writers::SpriteImage> icons;
    for (int i = 0; i < 30; ++i) icons.push_back(vyktest::Box(2, 2, static_cast<uint16_t>(i + 2)));
    const std::vector<uint8_t> palette = writers::WritePaletteFile(colours);
    ASSERT_TRUE(writers::WriteArchive(folder_, 0,
                                      {{"wmap._sp", writers::WriteSpriteFile({vyktest::Box(16, 16, 1)}, 1)},
                                       {"wmap._pa", palette},
                                       {"wicon._sp", writers::WriteSpriteFile(icons, 1)},
                                       {"wicon._pa", palette}}));
    mapSlot_ = LoadSpriteLibrary("wmap._sp", "wmap._pa");
    iconSlot_ = LoadSpriteLibrary("wicon._sp", "wicon._pa");
    CreateWindowRoot(Report);
    window_ = new WorldMapWindow(WindowRoot, 110, 0, 0, mapSlot_, iconSlot_);
    FieldMap.header.worldCell = 592;
    WorldCellTable[592] = {1295, 0, {593, kNoWorldCell, kNoWorldCell}, 9};
  }
  void TearDown() override {
    DestroyWindowRoot();
    FreeSpriteSlot(mapSlot_);
    FreeSpriteSlot(iconSlot_);
    ClearWorldCells();
    FieldMap.header.worldCell = 0;
    WorldMapShown = 0;
    FieldScene.Reset();
    SelectedPlace = -1;
    HeadlessTest::TearDown();
  }
  // The icon's colour as drawn.
  uint16_t Icon(int sprite) const { return SpriteSlot.records[iconSlot_][sprite].palette[sprite + 2]; }
  // The window drawn over a back buffer of one colour; the buffer kept for Px.
  void DrawOver(uint16_t colour) {
    ASSERT_EQ(LockFrame(), 1);
    std::fill(BackBufferPixels, BackBufferPixels + 640 * 480, colour);
    window_->Draw();
    pixels_.assign(BackBufferPixels, BackBufferPixels + 640 * 480);
    UnlockFrame();
  }
  uint16_t Px(int x, int y) const { return pixels_[static_cast<size_t>(y) * 640 + x]; }
  // The route line's colour at a pixel of row y while the frame counter is 0, along a line going down.
  static uint16_t Route(int y) { return static_cast<uint16_t>(0xF5C7 + y % 16); }
  void Show() {
    window_->state = WindowState::Shown;
    window_->step = 0;
  }

  int mapSlot_ = -1, iconSlot_ = -1;
  WorldMapWindow* window_ = nullptr;
  std::vector<uint16_t> pixels_;
};

TEST_F(WorldMapTest, RoutesStopAtTheFirstUnknownPlaceAndHiddenPlacesHaveNoMark) {
  // Place 4 links 5, 6, 9: with 6 unknown, 4 to 5 is drawn and 4 to 9 is not. Hidden place 2 links 3.
  for (int place : {4, 5, 9, 2, 3}) MarkPlaceKnown(place);
  Show();
  DrawOver(0);
  EXPECT_EQ(Px(27 * 8 + 11, 19 * 8 + 11), 0xF5C7 + (19 * 8 + 11) % 16) << "4 to 5 starts at place 4 (going up)";
  EXPECT_NE(Px(31 * 8 + 11, 16 * 8 + 12), 0) << "the line is two pixels thick at its end";
  EXPECT_EQ(Px(28 * 8 + 11, 23 * 8 + 11), 0) << "4 to 9 comes after the unknown 6: not drawn";
  EXPECT_NE(Px(50 * 8 + 11, 44 * 8 + 11), 0) << "the hidden place's route is drawn";
  EXPECT_EQ(Px(50 * 8, 44 * 8), 0) << "but it has no mark";
  // Marks: sprite kind + 4 at the place's position; place 6 unknown has none.
  EXPECT_EQ(Px(27 * 8, 19 * 8), Icon(3 + 4));
  EXPECT_EQ(Px(45 * 8, 29 * 8), Icon(5 + 4));
  EXPECT_EQ(Px(22 * 8, 22 * 8), 0);
  // The party beside its map's place (cell 592 is place 9), frame counter 0: sprite 0.
  EXPECT_EQ(Px(28 * 8 + 16, 23 * 8), Icon(0));
  EXPECT_EQ(FieldScene.mapDrawMode, 1) << "the field's map layers are not drawn behind the open map";
}

TEST_F(WorldMapTest, OnlyKnownPlacesThatAreNotHiddenAreHovered) {
  MarkPlaceKnown(9);
  MarkPlaceKnown(2);
  struct Case {
    int x, y, place;
  } cases[] = {{28 * 8 - 8, 23 * 8, 9},  {28 * 8 + 15, 23 * 8 + 23, 9}, {28 * 8 + 16, 23 * 8, -1},
               {28 * 8 - 9, 23 * 8, -1}, {28 * 8, 23 * 8 + 24, -1},     {50 * 8, 44 * 8 + 4, -1}};
  for (const Case& c : cases) EXPECT_EQ(PlaceAtCursor(c.x, c.y), c.place) << c.x << "," << c.y;
  Show();
  InputState.fieldX = 28 * 8;
  InputState.fieldY = 23 * 8 + 4;
  DrawOver(0);
  EXPECT_EQ(window_->hoveredPlace, 9);
  EXPECT_EQ(Px(48, 32), Icon(12)) << "the name plate";
  InputState.fieldX = 24 * 8;  // place 13, not known
  InputState.fieldY = 26 * 8;
  DrawOver(0);
  EXPECT_EQ(window_->hoveredPlace, -1);
  EXPECT_EQ(Px(48, 32), 0);
}

TEST_F(WorldMapTest, TheAreaViewShowsTheVisitedCellsTheirRoutesLabelsAndTheParty) {
  MarkPlaceKnown(9);
  // 592 (visited at a new game) links 593; 593 visited; 594 not visited; 595 visited but without an icon; 596
  // visited far off the grid, linked from 597 (positions from data are clipped as they draw).
  WorldCellTable[593] = {1297, 1, {kNoWorldCell, kNoWorldCell, kNoWorldCell}, 9};
  WorldCellTable[594] = {1300, 2, {kNoWorldCell, kNoWorldCell, kNoWorldCell}, 9};
  WorldCellTable[595] = {1302, kNoWorldCell, {kNoWorldCell, kNoWorldCell, kNoWorldCell}, 9};
  WorldCellTable[596] = {65534, 3, {kNoWorldCell, kNoWorldCell, kNoWorldCell}, 9};
  WorldCellTable[597] = {1100, 4, {596, kNoWorldCell, kNoWorldCell}, 9};
  for (int cell : {593, 595, 596, 597}) MarkCellVisited(cell);
  WorldAreaLabels[9][0] = {-1, 9, 1200};    // always
  WorldAreaLabels[9][1] = {594, 10, 1210};  // its cell not visited
  WorldAreaLabels[9][2] = {593, -1, 1220};  // no name
  FieldMap.header.worldCell = 593;
  Show();
  SelectedPlace = 9;
  DrawOver(0xFFFF);
  const auto at = [](int position) { return std::pair(position % 44 * 12 + 64, position / 44 * 8 + 48); };
  EXPECT_EQ(Px(70, 60), 0x7BEF) << "the box is darkened";
  EXPECT_EQ(Px(63, 60), 0xFFFF);
  EXPECT_EQ(Px(576, 431), 0xFFFF);
  EXPECT_EQ(Px(575, 431), 0x7BEF);
  auto [x592, y592] = at(1295);
  EXPECT_EQ(Px(x592, y592), Icon(0 + 14));
  EXPECT_EQ(Px(x592 + 13, y592 + 3), Route(y592 + 3)) << "592 to 593, along row " << y592 + 3;
  auto [x593, y593] = at(1297);
  EXPECT_EQ(Px(x593, y593), Icon(26)) << "the party stands on its map's cell";
  auto [x594, y594] = at(1300);
  EXPECT_EQ(Px(x594, y594), 0x7BEF) << "not visited";
  auto [x595, y595] = at(1302);
  EXPECT_EQ(Px(x595, y595), 0x7BEF) << "no icon";
  auto [x597, y597] = at(1100);
  EXPECT_EQ(Px(x597, y597), Icon(4 + 14));
  EXPECT_NE(Px(x597 + 5, y597 + 4), 0x7BEF) << "the route towards the far cell starts";
  auto [xl0, yl0] = at(1200);
  EXPECT_EQ(Px(xl0, yl0), Icon(13));
  auto [xl1, yl1] = at(1210);
  EXPECT_EQ(Px(xl1, yl1), 0x7BEF);
  auto [xl2, yl2] = at(1220);
  EXPECT_EQ(Px(xl2, yl2), 0x7BEF);
}

TEST_F(WorldMapTest, OpensOnThePartysPlaceAndRightClicksGoBackThenClose) {
  MarkPlaceKnown(9);
  WorldMapShown = 1;
  FieldScene.paused = 1;
  window_->Open();
  for (int i = 1; i < 8; ++i) {
    window_->Update();
    EXPECT_EQ(window_->state, WindowState::Opening) << i;
    EXPECT_EQ(SelectedPlace, -1);
  }
  DrawOver(0);
  EXPECT_EQ(FieldScene.mapDrawMode, 0);
  window_->Update();
  EXPECT_EQ(window_->state, WindowState::Shown);
  EXPECT_EQ(SelectedPlace, 9) << "the area view of the party's place";
  // A click toggles between the area view and the hovered place.
  window_->SelectPlace();
  EXPECT_EQ(SelectedPlace, -1);
  InputState.fieldX = 28 * 8;
  InputState.fieldY = 23 * 8;
  DrawOver(0);
  window_->SelectPlace();
  EXPECT_EQ(SelectedPlace, 9);
  window_->OnRightClick();
  EXPECT_EQ(SelectedPlace, -1);
  EXPECT_EQ(window_->state, WindowState::Shown);
  EXPECT_EQ(WorldMapShown, 1);
  window_->OnRightClick();
  EXPECT_EQ(window_->state, WindowState::Closing);
  EXPECT_EQ(g_reportId, 110);
  EXPECT_EQ(g_reportCode, 5);
  EXPECT_EQ(WorldMapShown, 0);
  EXPECT_EQ(FieldScene.paused, 0);
  for (int i = 1; i < 6; ++i) window_->Update();
  EXPECT_EQ(window_->state, WindowState::Closing);
  window_->Update();
  EXPECT_EQ(window_->state, WindowState::Hidden);
  EXPECT_EQ(window_->HitTest(), 1) << "the whole screen is the window's";
}

TEST_F(WorldMapTest, TheRouteColourRunsAlongRowsAndShiftsByFrameAndStaysInTheBuffer) {
  ASSERT_EQ(LockFrame(), 1);
  std::fill(BackBufferPixels, BackBufferPixels + 640 * 480, 0);
  FrameCounter = 0x305;           // low byte 5
  DrawRouteLine(10, 20, 10, 24);  // down: k from (5 + 20) mod 16 = 9, one more each row
  for (int y = 20; y <= 24; ++y) EXPECT_EQ(BackBufferPixels[y * 640 + 10], 0xF5C7 + (9 + y - 20) % 16) << y;
  DrawRouteLine(30, 24, 30, 20);  // up: k from (5 + 24) mod 16 = 13, one less each row
  for (int y = 24; y >= 20; --y) EXPECT_EQ(BackBufferPixels[y * 640 + 30], 0xF5C7 + (13 - (24 - y)) % 16) << y;
  DrawRouteLine(40, 30, 50, 30);  // along a row the colour stays
  for (int x = 40; x <= 50; ++x) EXPECT_EQ(BackBufferPixels[30 * 640 + x], 0xF5C7 + (5 + 30) % 16) << x;
  // A line out of the buffer on every side draws only its pixels inside.
  DrawRouteLine(-20, -20, 700, 700);
  EXPECT_NE(BackBufferPixels[0], 0);
  EXPECT_NE(BackBufferPixels[479 * 640 + 479], 0);
  DrawRouteLine(600, 470, 60000, 30000);
  PixelFormat = 15;
  DrawRouteLine(100, 100, 100, 100);
  EXPECT_EQ(BackBufferPixels[100 * 640 + 100], 0x7AE7 + (5 + 100) % 16);
  PixelFormat = 16;
  UnlockFrame();
}

TEST_F(WorldMapTest, TheDarkenersHalveEachFormatKeepingTheirBit) {
  struct Case {
    bool is555;
    uint16_t in, out;
  } cases[] = {{true, 0xFFFF, 0xBDEF},  {true, 0x7C1F, 0x3C0F},  {true, 0x03E0, 0x01E0},
               {true, 0x8421, 0x8000},  {false, 0xFFFF, 0x7BEF}, {false, 0xF81F, 0x780F},
               {false, 0x07E0, 0x03E0}, {false, 0x0020, 0x0020}, {false, 0x0841, 0x0000}};
  ASSERT_EQ(LockFrame(), 1);
  for (const Case& c : cases) {
    std::fill(BackBufferPixels, BackBufferPixels + 640 * 480, c.in);
    if (c.is555) {
      DarkenRect555(10, 20, 3, 2);
    } else {
      DarkenRect565(10, 20, 3, 2);
    }
    for (int y = 19; y <= 22; ++y) {
      for (int x = 9; x <= 13; ++x) {
        const bool inside = x >= 10 && x < 13 && y >= 20 && y < 22;
        EXPECT_EQ(BackBufferPixels[y * 640 + x], inside ? c.out : c.in) << c.in << " at " << x << "," << y;
      }
    }
  }
  // A box reaching past the buffer is cut to it.
  DarkenRect565(630, 470, 100, 100);
  EXPECT_EQ(BackBufferPixels[479 * 640 + 639], 0x0000);
  UnlockFrame();
}

TEST_F(WorldMapTest, PlaceNamesAreCentredInEighteenBytes) {
  EXPECT_EQ(std::strlen(WorldPlaceName(9)), 18u);
  EXPECT_EQ(std::string(WorldPlaceName(9)), std::string(4, ' ') + "ゲイシル町" + std::string(4, ' '));
  EXPECT_EQ(std::string(WorldPlaceName(31)), "補給路奪還ポイント");
  EXPECT_STREQ(WorldPlaceName(34), "");
  EXPECT_STREQ(WorldPlaceName(-1), "");
}

}  // namespace
