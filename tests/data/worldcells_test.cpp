// The world-cell file: what the writer makes the reader gives back, and the rows it refuses.
#include "data/worldcells.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/data/fixture.h"
#include "tools/writers/world_cells.h"

using vyktest::DataTest;

namespace {

using WorldCells = DataTest;

// Four cells and two labels at the edges of what the reader accepts: the last cell index 759, the
// last place 33 with its last slot 5, the largest position below the 0xFFFF marker, and -1 for no
// place. The tests below edit copies of it by position in these lists, so the order of the rows
// matters.
writers::WorldCellContent Sample() {
  writers::WorldCellContent c;
  c.cells = {{.index = 0, .position = 1437, .icon = 10, .links = {1, 0xFFFF, 0xFFFF}, .place = 1},
             {.index = 592, .position = 1295, .icon = 0, .links = {605, 759, 0xFFFF}, .place = 9},
             {.index = 759, .position = 65534, .icon = 0xFFFF, .place = 33},
             {.index = 12, .position = 0, .icon = 3, .place = -1}};
  c.labels = {{.place = 0, .slot = 0, .cell = -1, .name = 0, .position = 90},
              {.place = 33, .slot = 5, .cell = 759, .name = 33, .position = -5}};
  return c;
}

// Checks both signed and unsigned fields: 65534 has to come back as a large position, while a
// place of -1 and a label position of -5 keep their sign.
TEST_F(WorldCells, TheWrittenFileReadsBackRowForRow) {
  ASSERT_TRUE(writers::WriteWorldCells(folder, Sample()));
  char why[160] = {};
  ASSERT_TRUE(ReadWorldCells(kWorldCellFile, why, sizeof why)) << why;
  EXPECT_EQ(WorldCellTable[0].position, 1437);
  EXPECT_EQ(WorldCellTable[0].icon, 10);
  EXPECT_EQ(WorldCellTable[0].links[0], 1);
  EXPECT_EQ(WorldCellTable[0].links[1], kNoWorldCell);
  EXPECT_EQ(WorldCellTable[0].place, 1);
  EXPECT_EQ(WorldCellTable[592].links[1], 759);
  EXPECT_EQ(WorldCellTable[592].place, 9);
  EXPECT_EQ(WorldCellTable[759].position, 65534) << "positions are not bounded: the drawing clips them";
  EXPECT_EQ(WorldCellTable[12].place, -1);
  EXPECT_EQ(WorldCellTable[1].position, kNoWorldCell) << "a row not given is no cell";
  EXPECT_EQ(WorldAreaLabels[0][0].cell, -1);
  EXPECT_EQ(WorldAreaLabels[0][0].name, 0);
  EXPECT_EQ(WorldAreaLabels[0][0].position, 90);
  EXPECT_EQ(WorldAreaLabels[33][5].cell, 759);
  EXPECT_EQ(WorldAreaLabels[33][5].position, -5);
  // A label slot that the content leaves out reads back with -1 as its name.
  EXPECT_EQ(WorldAreaLabels[33][4].name, -1);
  // LoadWorldCells reports through the trace, so older lines are cleared first and the last line
  // must come from this call. The 4 matches the four sample cells; the two labels are not in it.
  plat::headless::ClearTrace();
  LoadWorldCells();
  EXPECT_FALSE(plat::headless::TraceLines().empty());
  EXPECT_EQ(plat::headless::TraceLines().back(), "world-cells 4");
  ClearWorldCells();
}

// Each case breaks one thing in a good file. Links may go up to 759 or be the no-cell marker,
// places and names run from -1 to 33, and the counts must match exactly. Messages use table
// numbers, not list positions: cells[1] is cell 592, and place 33 with slot 5 is label 33 * 6 + 5
// = 203.
TEST_F(WorldCells, RowsThatWouldReadOutsideTheTablesAreRefusedAndNothingChanges) {
  struct Case {
    const char* what;
    void (*edit)(writers::WorldCellContent*);
    const char* why;
  } cases[] = {
      {"a byte short", [](writers::WorldCellContent* c) { c->cut = 1; }, "10351 bytes"},
      {"another magic", [](writers::WorldCellContent* c) { c->magic = "WCL2"; }, "WCL1"},
      {"759 cells", [](writers::WorldCellContent* c) { c->cellCount = 759; }, "759 cells"},
      {"205 labels", [](writers::WorldCellContent* c) { c->labelCount = 205; }, "205 labels"},
      {"a link to 760", [](writers::WorldCellContent* c) { c->cells[0].links[2] = 760; },
       "cell 0 links to cell 760"},
      {"place 34", [](writers::WorldCellContent* c) { c->cells[1].place = 34; }, "cell 592 belongs to place 34"},
      {"place -2", [](writers::WorldCellContent* c) { c->cells[1].place = -2; }, "place -2"},
      {"name 34", [](writers::WorldCellContent* c) { c->labels[1].name = 34; }, "label 203 names place name 34"},
      {"name -2", [](writers::WorldCellContent* c) { c->labels[0].name = -2; }, "label 0 names place name -2"},
  };
  ASSERT_TRUE(writers::WriteWorldCells(folder, Sample()));
  char why[160] = {};
  // A good read comes first, so the tables hold known values that a refused file could spoil.
  ASSERT_TRUE(ReadWorldCells(kWorldCellFile, why, sizeof why)) << why;
  for (const Case& c : cases) {
    writers::WorldCellContent content = Sample();
    c.edit(&content);
    ASSERT_TRUE(writers::WriteWorldCells(folder, content));
    // Emptied so that a message from the case before can't satisfy the search below.
    why[0] = 0;
    EXPECT_FALSE(ReadWorldCells(kWorldCellFile, why, sizeof why)) << c.what;
    EXPECT_NE(std::string(why).find(c.why), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(WorldCellTable[0].position, 1437) << c.what << ": the tables are left as they were";
    // In the "name 34" case this is the very row that was edited, so a reader that stored rows
    // before checking them would show 34 here.
    EXPECT_EQ(WorldAreaLabels[33][5].name, 33) << c.what;
  }
  ClearWorldCells();
  EXPECT_FALSE(ReadWorldCells("Objs\\none.Wcl", why, sizeof why));
  EXPECT_STREQ(why, "cannot be opened");
}

// What follows the last section (a byte, or a trailer of any length) is not read: the file reads as without it,
// for the inspector and for the game's start alike.
TEST_F(WorldCells, BytesAfterTheLabelsAreNotRead) {
  for (int more : {1, 4096}) {
    SCOPED_TRACE(more);
    writers::WorldCellContent content = Sample();
    // A positive cut drops bytes from the end, so a negative one adds them.
    content.cut = -more;
    ASSERT_TRUE(writers::WriteWorldCells(folder, content));
    // Emptied so that the values checked below come from this read and not from an earlier one.
    ClearWorldCells();
    char why[160] = {};
    ASSERT_TRUE(ReadWorldCells(kWorldCellFile, why, sizeof why)) << why;
    EXPECT_EQ(WorldCellTable[592].links[1], 759);
    EXPECT_EQ(WorldAreaLabels[33][5].position, -5);
    // Emptied again, so LoadWorldCells has to fill the tables itself for the place of cell 759 to
    // be 33.
    ClearWorldCells();
    plat::headless::ClearTrace();
    LoadWorldCells();
    ASSERT_FALSE(plat::headless::TraceLines().empty());
    EXPECT_EQ(plat::headless::TraceLines().back(), "world-cells 4");
    EXPECT_EQ(WorldCellTable[759].place, 33);
  }
  // The tables are global, so they are left empty for whatever test runs next.
  ClearWorldCells();
}

}  // namespace
