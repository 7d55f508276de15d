// vykdata tiles and shadow: renders through the game's readers, and the shadow's refusals.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/image.h"
#include "tests/support/support.h"
#include "tests/tools/samples.h"
#include "tools/exit_status.h"
#include "tools/writers/archive.h"
#include "tools/writers/bytes.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/sprites.h"

namespace {

// Widens five bits to eight by repeating the top three bits at the bottom, so that the ends of the
// range meet: 31 gives 248 + 7 = 255, 16 gives 128 + 4 = 132, and 0 stays 0.
uint8_t Widen5(int v) { return static_cast<uint8_t>(v << 3 | v >> 2); }

TEST(VykdataTiles, DrawsEveryTileOfASetInAGrid) {
  std::string dir = vyktest::MakeTempDir("vykdata-tiles");
  ASSERT_TRUE(
      writers::SaveFile(dir + "/MAPS/Town01.ark", writers::WriteMapChipArchive(vyktest::NumberedTileSet(18))));
  // The name passed here differs from the saved file in case and in extension, so the run also
  // depends on the lookup that brings the two together.
  vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"tiles", dir, "town01.arj", dir + "/out.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "18 tiles, 2 x 2 cells\n");
  plat::Picture p;
  ASSERT_TRUE(plat::ReadPng(dir + "/out.png", &p));
  // Sixteen tiles of 48 x 32 stand in a row with one pixel between neighbours and none after the
  // last: 783 wide. Eighteen tiles need a second row, so the height is 65.
  EXPECT_EQ(p.width, 16 * 49 - 1);
  EXPECT_EQ(p.height, 2 * 33 - 1);
  // Tile 17 is the second of the second row; its pixel (3, 4).
  size_t at = (static_cast<size_t>(33 + 4) * p.width + 49 + 3) * 4;
  uint16_t want = writers::NumberedPixel(17, 3, 4);
  EXPECT_EQ(p.rgba[at], Widen5(want >> 10 & 31));
  EXPECT_EQ(p.rgba[at + 1], Widen5(want >> 5 & 31));
  EXPECT_EQ(p.rgba[at + 2], Widen5(want & 31));
}

TEST(VykdataShadow, DrawsTheSpriteOverItsShadow) {
  std::string dir = vyktest::MakeTempDir("vykdata-shadow");
  writers::SpriteImage s;
  s.width = 32, s.height = 48, s.xOffset = -16, s.yOffset = -48;
  // One palette index fills the whole sprite, so a transparent pixel in the result cannot come
  // from a hole in the picture. Its red of 63 is full scale in six bits and must come out as 255.
  s.pixels.assign(32 * 48, 7);
  std::array<writers::Rgb6, 256> pal{};
  pal[7] = {63, 0, 0};
  ASSERT_TRUE(writers::WriteArchive(
      dir, 0, {{"c._sp", writers::WriteSpriteFile({s}, 1)}, {"c._pa", writers::WritePaletteFile(pal)}}));
  vyktest::ToolResult r =
      vyktest::RunTool(VYK_VYKDATA_BINARY, {"shadow", dir, "c._sp", "c._pa", "0", "1", "10", dir + "/o.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  plat::Picture p;
  ASSERT_TRUE(plat::ReadPng(dir + "/o.png", &p));
  // The shadow adds 24 columns to the 32 of the sprite. The width is asserted because the offsets
  // below are computed with a row of 56.
  ASSERT_EQ(p.width, 56);
  ASSERT_EQ(p.height, 48);
  auto alpha = [&](int x, int y) { return p.rgba[(static_cast<size_t>(y) * 56 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 47), 255);  // the sprite
  EXPECT_EQ(p.rgba[(47 * 56) * 4], 255);
  EXPECT_EQ(alpha(40, 0), 128);  // the shadow's top row, 24 to the right
  // One column past the sprite in the bottom row nothing is drawn: the shadow reaches far to the
  // right at the top but not here.
  EXPECT_EQ(alpha(33, 47), 0);
  // Only the argument after the sprite index differs from the run that passed, so the usage error
  // belongs to the 4.
  r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"shadow", dir, "c._sp", "c._pa", "0", "4", "10", dir + "/o.png"});
  EXPECT_EQ(r.exitCode, kToolUsageError);
  // Index 1 is one past the single sprite. The arguments are well formed and the file is what
  // falls short, hence a failure and not a usage error.
  r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"shadow", dir, "c._sp", "c._pa", "1", "1", "10", dir + "/o.png"});
  EXPECT_EQ(r.exitCode, kToolFailed);
  EXPECT_NE(r.err.find("has 1 sprites"), std::string::npos) << r.err;
}

}  // namespace
