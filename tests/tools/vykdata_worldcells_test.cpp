// vykdata worldcells: the cells and labels our writer wrote, and the refusal of a broken file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tools/exit_status.h"
#include "tools/writers/world_cells.h"

namespace {

// Turns a u8 literal into a plain string of the same UTF-8 bytes, for comparing with the tool's
// output.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(VykdataWorldCells, ListsTheCellsAndLabelsOurWriterWrote) {
  const std::string dir = vyktest::MakeTempDir("vykdata-worldcells");
  writers::WorldCellContent c;
  // A position counts along rows of 44 columns: 1295 = 29 * 44 + 19 is listed as column 19 row 29.
  // A link of 0xFFFF is an empty place and is not listed; the second cell leaves icon and links
  // out and shows icon -1 and an empty list.
  c.cells = {{.index = 592, .position = 1295, .icon = 0, .links = {605, 0xFFFF, 0xFFFF}, .place = 9},
             {.index = 605, .position = 1300, .place = 9}};
  c.labels = {{.place = 9, .slot = 2, .cell = -1, .name = 9, .position = 1200}};
  ASSERT_TRUE(writers::WriteWorldCells(dir, c));
  vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"worldcells", dir});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const std::string& want : std::vector<std::string>{
           "cells 2 labels 1",
           U8(u8"cell 592 position 1295 (column 19 row 29) icon 0 links 605 place 9 \"ゲイシル町\""),
           "cell 605 position 1300 (column 24 row 29) icon -1 links place 9",
           U8(u8"label 9.2 cell -1 name 9 \"ゲイシル町\" position 1200")}) {
    EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
  }
  // The content holds cells 592 and 605, so a link to 760 leads nowhere. The rest is rewritten
  // unchanged, which leaves this link as the one cause of the refusal.
  c.cells[0].links[0] = 760;
  ASSERT_TRUE(writers::WriteWorldCells(dir, c));
  r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"worldcells", dir});
  EXPECT_EQ(r.exitCode, kToolFailed);
  EXPECT_NE(r.err.find("cell 592 links to cell 760, which is no cell"), std::string::npos) << r.err;
}

}  // namespace
