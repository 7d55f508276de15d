// The place sets a saved game stores, and the map completion over the world cells.
#include "data/placesets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/files.h"
#include "platform/files.h"
#include "tests/support/headless_fixture.h"

namespace {

class PlaceSetsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    for (WorldCellRow& row : WorldCellTable) row = WorldCellRow{};
  }
  void TearDown() override {
    for (WorldCellRow& row : WorldCellTable) row = WorldCellRow{};
    HeadlessTest::TearDown();
  }
};

TEST_F(PlaceSetsTest, ANewGameStartsWithOnlyTheStartCellVisited) {
  std::memset(&PlaceSets, 0xFF, sizeof PlaceSets);
  ResetPlaceSets();
  for (int cell = 0; cell < kVisitedCellBytes * 8; ++cell)
    EXPECT_EQ(IsCellVisited(cell), cell == kStartCell) << cell;
  for (int place = 0; place < kKnownPlaceBytes * 8; ++place) EXPECT_FALSE(IsPlaceKnown(place)) << place;
  EXPECT_EQ(PlaceSets.visitedCells[74], 1);  // 592 = 74 * 8
}

TEST_F(PlaceSetsTest, BitsAndBounds) {
  ResetPlaceSets();
  MarkPlaceKnown(9);
  MarkPlaceKnown(33);
  MarkCellVisited(0);
  MarkCellVisited(759);
  EXPECT_EQ(PlaceSets.knownPlaces[1], 0x02);
  EXPECT_EQ(PlaceSets.knownPlaces[4], 0x02);
  EXPECT_TRUE(IsPlaceKnown(33));
  EXPECT_FALSE(IsPlaceKnown(32));
  EXPECT_EQ(PlaceSets.visitedCells[0], 0x01);
  EXPECT_EQ(PlaceSets.visitedCells[94], 0x80);
  // Numbers outside a set change nothing and are never set.
  PlaceSetsBlock before = PlaceSets;
  for (int n : {-1, 64, 100000}) MarkPlaceKnown(n);
  for (int n : {-1, 2048, 100000}) MarkCellVisited(n);
  EXPECT_EQ(std::memcmp(&before, &PlaceSets, sizeof before), 0);
  EXPECT_FALSE(IsPlaceKnown(-1));
  EXPECT_FALSE(IsPlaceKnown(64));
  EXPECT_FALSE(IsCellVisited(2048));
  EXPECT_FALSE(IsCellVisited(2047));
}

TEST_F(PlaceSetsTest, WrittenScrambledAndReadBack) {
  ResetPlaceSets();
  MarkPlaceKnown(3);
  MarkCellVisited(181);
  PlaceSetsBlock saved = PlaceSets;
  int32_t file = CreateForWrite("places.bin");
  ASSERT_TRUE(WritePlaceSets(file));
  CloseFile(file);
  std::string stored = vyktest::ReadFile(Path("places.bin"));
  ASSERT_EQ(stored.size(), 264u);
  EXPECT_EQ(static_cast<uint8_t>(stored[0]), ScrambleByte(saved.knownPlaces[0]));
  EXPECT_EQ(static_cast<uint8_t>(stored[8 + 22]), ScrambleByte(saved.visitedCells[22]));

  ResetPlaceSets();
  file = OpenForRead("places.bin");
  ASSERT_TRUE(ReadPlaceSets(file));
  CloseFile(file);
  EXPECT_EQ(std::memcmp(&saved, &PlaceSets, sizeof saved), 0);

  // A block that comes up short leaves the sets as they were.
  vyktest::WriteFile(Path("short.bin"), stored.substr(0, 100));
  ResetPlaceSets();
  PlaceSetsBlock fresh = PlaceSets;
  file = OpenForRead("short.bin");
  EXPECT_FALSE(ReadPlaceSets(file));
  CloseFile(file);
  EXPECT_EQ(std::memcmp(&fresh, &PlaceSets, sizeof fresh), 0);
}

TEST_F(PlaceSetsTest, CompletionIsTheVisitedShareOfTheCellsTheTableHolds) {
  ResetPlaceSets();
  EXPECT_EQ(MapCompletion(), 0) << "no cells: nothing done, no division by zero";
  EXPECT_EQ(MapCompletionHundredths, 0);
  // 614 cells, the first 307 of them visited (the start cell among the others is not in the table).
  std::memset(&PlaceSets, 0, sizeof PlaceSets);
  int held = 0;
  for (int cell = 0; cell < kWorldCells && held < 614; ++cell) {
    if (cell % 5 == 4 && cell < 730) continue;  // 146 rows hold no cell
    WorldCellTable[cell].position = static_cast<uint16_t>(cell);
    if (held < 307) MarkCellVisited(cell);
    ++held;
  }
  ASSERT_EQ(held, 614);
  EXPECT_EQ(MapCompletion(), 5000);
  EXPECT_EQ(MapCompletionHundredths, 5000);
  MarkCellVisited(4);  // a visited cell the table does not hold does not count
  EXPECT_EQ(MapCompletion(), 5000);
  std::memset(PlaceSets.visitedCells, 0xFF, sizeof PlaceSets.visitedCells);
  EXPECT_EQ(MapCompletion(), 10000);
  std::memset(PlaceSets.visitedCells, 0, sizeof PlaceSets.visitedCells);
  MarkCellVisited(0);
  EXPECT_EQ(MapCompletion(), 10000 / 614);  // integer division: 16 (0.16 %)
}

}  // namespace
