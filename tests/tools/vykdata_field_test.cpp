// vykdata map and chars: a written map's ground with its placements marked, a character's animations, and the
// refusals of broken or missing files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image.h"
#include "tests/support/support.h"
#include "tests/tools/samples.h"
#include "tools/exit_status.h"
#include "tools/writers/archive.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/field_map.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/objects.h"

namespace {

// Writes small maps and characters with known tiles, sprites and placements, runs vykdata's map
// and chars commands on them, then reads the PNG back and checks single pixels as well as the
// printed text. ThreeByTwo supplies the map for both map tests, and the refusal test only enlarges
// it. At picks a pixel out of the decoded picture as an Rgb, and Widen5 turns 5-bit colour parts
// into the 8-bit ones a PNG holds. Each picture has to be read after the run that writes it.
uint8_t Widen5(int v) { return static_cast<uint8_t>(v << 3 | v >> 2); }

// The parts are int so that the stream operator below prints them as numbers; uint8_t would come
// out as characters in a failed check.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
// Pixels lie row by row, four bytes each, and the alpha byte is left out of the result. The caller
// must keep x and y inside the picture.
Rgb At(const plat::Picture& p, int x, int y) {
  const uint8_t* q = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
  return {q[0], q[1], q[2]};
}
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << c.r << "," << c.g << "," << c.b; }

// A 3 x 2 map on two numbered tiles: a person at (0, 1) wandering over the map, a box at (2, 0) moved by
// (4, -3), the right column blocked.
writers::MapFileContent ThreeByTwo() {
  writers::MapFileContent m;
  m.groundTileSet = "Town05.arj";
  m.width = 3;
  m.height = 2;
  // Row by row, so indexes 2 and 5, both in column 2, are the blocked cells.
  m.terrain = {0, 0, 1, 0, 0, 1};
  m.people = {{.name = "00kana1f", .tileX = 0, .tileY = 1, .x1 = 0, .y1 = 0, .x2 = 2, .y2 = 1}};
  m.objects = {{.name = "T01", .tileX = 2, .tileY = 0, .dx = 4, .dy = -3}};
  m.areas = {{.group = "E01", .x1 = 1, .y1 = 1, .x2 = 1, .y2 = 1, .walkers = 2}};
  return m;
}

TEST(VykdataMap, DrawsTheGroundWithWhatTheMapPlaces) {
  std::string dir = vyktest::MakeTempDir("vykdata-map"), disc = dir + "/disc";
  ASSERT_TRUE(writers::WriteArchive(dir, 3, {{"FL05_S01._AC", writers::MapFile(ThreeByTwo())}}));
  writers::MapChipImage tiles;
  tiles.tiles = {writers::NumberedTile(0), writers::NumberedTile(1)};
  tiles.width = 3, tiles.height = 2;
  // Also row by row: 0 1 0 over 1 0 1. Cell (1, 0) is index 1 and so shows tile 1, which the pixel
  // check below relies on.
  tiles.ground = {0, 1, 0, 1, 0, 1};
  // The map names Town05.arj, but the tiles are saved as town05.ark under MAPS, so the command has
  // to find them across the other extension and case.
  ASSERT_TRUE(writers::SaveFile(disc + "/MAPS/town05.ark", writers::WriteMapChipArchive(tiles)));

  vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"map", dir, "fl05_s01", dir + "/a.png", disc});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(
      r.out.substr(0, r.out.find('\n')),
      "FL05_S01._AC (archive 3): 3 x 2 cells, ground Town05.arj, 1 people, 4 event bytes, 0 messages, 1 areas "
      "(2 walkers), 1 objects");
  plat::Picture p;
  ASSERT_TRUE(plat::ReadPng(dir + "/a.png", &p));
  ASSERT_EQ(p.width, 3 * 48);
  ASSERT_EQ(p.height, 2 * 32);
  // Cell (1, 0) shows tile 1; the pixel (5, 20) inside it.
  const uint16_t want = writers::NumberedPixel(1, 5, 20);
  // The wanted pixel holds 5 bits a part, red highest. Widen5 repeats the top bits at the bottom
  // so that full stays full: 31 gives 248 + 7 = 255, and 16 gives 128 + 4 = 132.
  EXPECT_EQ(At(p, 48 + 5, 20), (Rgb{Widen5(want >> 10 & 31), Widen5(want >> 5 & 31), Widen5(want & 31)}));
  EXPECT_EQ(At(p, 24, 32 + 16), (Rgb{40, 80, 255}));              // the person at its tile's centre
  // Column 2 starts at 96; half a cell and the offset 4 make 124, and 16 - 3 makes 13, the same
  // position the text line reports.
  EXPECT_EQ(At(p, 2 * 48 + 24 + 4, 16 - 3), (Rgb{255, 200, 0}));  // the box at its pixel position
  EXPECT_EQ(At(p, 48 + 1, 32 + 1), (Rgb{220, 30, 30}));           // the enemy area's frame
  EXPECT_NE(r.out.find("treasure box T01 at (2, 0) pixel (124, 13)"), std::string::npos) << r.out;

  // Without the disc the terrain stands in for the tiles: free and blocked cells in two shades.
  r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"map", dir, "FL05_S01", dir + "/b.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(plat::ReadPng(dir + "/b.png", &p));
  EXPECT_EQ(At(p, 48 + 10, 10), (Rgb{120, 150, 110}));
  // Cell (2, 1) is terrain index 5, a blocked one; the check above reads cell (1, 0), which is
  // free.
  EXPECT_EQ(At(p, 2 * 48 + 30, 32 + 10), (Rgb{70, 70, 80}));
}

TEST(VykdataMap, RefusesWhatItCannotDraw) {
  std::string dir = vyktest::MakeTempDir("vykdata-map-bad");
  writers::MapFileContent big = ThreeByTwo();
  // Only the size changes, to 25760 cells, and the error has to name the map size as the reason.
  big.width = 161, big.height = 160;
  ASSERT_TRUE(writers::WriteArchive(dir, 2, {{"FL01._AC", writers::MapFile(big)}}));
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"map", dir, "fl01", dir + "/o.png"}, kToolFailed, "map: FL01._AC is broken: map size"},
      {{"map", dir, "fl02", dir + "/o.png"}, kToolFailed, "map: no entry FL02._AC in data archives 2 to 4 of"},
      {{"map", dir, "fl01"}, kToolUsageError, "usage: vykdata map DIR NAME OUT.png [DISC]"},
      {{"chars", dir, "00kana1f", dir + "/o.png"}, kToolFailed, "chars: cannot read archive 1"},
  };
  for (const auto& c : cases) {
    vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, c.args);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(VykdataChars, DrawsEachNamedAnimationAsARow) {
  std::string dir = vyktest::MakeTempDir("vykdata-chars");
  writers::CharacterSheet sheet;
  sheet.shortName = "KANA";
  // The middle animation has no name, so the output counts two and gives it no row. Step 5 of walk
  // points past the two sprites and is listed as (none).
  writers::CharacterGraphics g{
      writers::WriteSpriteBank(vyktest::RedGreen(), {vyktest::TwoByTwo(), vyktest::TwoByTwo()}),
      {{"stand", 8, 1, {0}}, {}, {"walk", 4, 3, {1, 0, 5}}},
      {}};
  ASSERT_TRUE(writers::WriteArchive(
      dir, 1,
      {{"00kana1f._ch", writers::CharacterFile(sheet, g)}, {"00none._ch", writers::CharacterFile(sheet)}}));
  vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"chars", dir, "00KANA1F", dir + "/c.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "00kana1f._ch: \"KANA\", 2 sprites, 2 named animations\n"
            "stand: 8 frames a step: 0\n"
            "walk: 4 frames a step: 1 0 5(none)\n");
  plat::Picture p;
  ASSERT_TRUE(plat::ReadPng(dir + "/c.png", &p));
  // Cells of 3 + 4 by 2 + 4 pixels, three steps wide, two rows; a sprite at (2, 2) inside its cell.
  ASSERT_EQ(p.width, 3 * 7);
  ASSERT_EQ(p.height, 2 * 6);
  EXPECT_EQ(At(p, 2, 2), (Rgb{255, 0, 0}));
  // Second row, second step: the cell starts at (7, 6), the sprite at (9, 8), and this is the
  // pixel to its right, at (10, 8).
  EXPECT_EQ(At(p, 7 + 2 + 1, 6 + 2), (Rgb{0, 255, 0}));
  EXPECT_EQ(p.rgba[(static_cast<size_t>(6 + 2) * p.width + 14 + 3) * 4 + 3], 0);  // sprite 5 does not exist
  // This character was written without graphics, so the entry is found but there is nothing to
  // draw.
  r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"chars", dir, "00none", dir + "/d.png"});
  EXPECT_EQ(r.exitCode, kToolFailed);
  EXPECT_NE(r.err.find("00none._ch has no named animations"), std::string::npos) << r.err;
}

}  // namespace
