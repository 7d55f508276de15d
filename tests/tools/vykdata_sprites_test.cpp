// vykdata sprite / cursor / palette: libraries made by the writers in a data archive, rendered through the
// game's loaders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image.h"
#include "tests/support/support.h"
#include "tests/tools/samples.h"
#include "tools/writers/archive.h"
#include "tools/writers/bytes.h"
#include "tools/writers/sprites.h"

namespace {

using vyktest::RedGreen;
using vyktest::TwoByTwo;

TEST(VykdataSprites, RendersALibraryAPaletteAndACursor) {
  std::string dir = vyktest::MakeTempDir("vykdata-sprite");
  writers::SpriteImage direct = TwoByTwo();
  direct.pixels.assign(6, writers::StoredDirectPixel(0, 0, 31));
  // The files in data archive 0 of the program folder, where the game's loaders find them.
  ASSERT_TRUE(writers::WriteArchive(dir, 0,
                                    {{"hero._sp", writers::WriteSpriteFile({TwoByTwo(), TwoByTwo()}, 1)},
                                     {"hero._pa", writers::WritePaletteFile(RedGreen())},
                                     {"default._cu", writers::WriteCursorSet({TwoByTwo()})},
                                     {"face._sp", writers::WriteSpriteFile({direct}, 2)}}));

  struct Case {
    std::vector<std::string> args;
    uint8_t red, green, blue;  // of pixel (0, 0)
    uint8_t hole;              // alpha of pixel (2, 0)
  } cases[] = {
      {{"sprite", dir, "hero._sp", "hero._pa", "1", dir + "/out.png"}, 255, 0, 0, 0},
      {{"sprite", dir, "hero._sp", "hero._pa", "0", dir + "/out.png", "black"}, 255, 0, 0, 255},
      {{"sprite", dir, "face._sp", "-", "0", dir + "/out.png"}, 0, 0, 255, 0},
      {{"cursor", dir, "default._cu", "hero._pa", "0", dir + "/out.png"}, 255, 0, 0, 0},
  };
  for (const Case& c : cases) {
    vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, c.args);
    ASSERT_EQ(r.exitCode, 0) << c.args[0] << ": " << r.err;
    plat::Picture p;
    ASSERT_TRUE(plat::ReadPng(dir + "/out.png", &p));
    ASSERT_EQ(p.width, 3);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.rgba[0], c.red);
    EXPECT_EQ(p.rgba[1], c.green);
    EXPECT_EQ(p.rgba[2], c.blue);
    EXPECT_EQ(p.rgba[3], 255);
    EXPECT_EQ(p.rgba[8 + 3], c.hole);
    EXPECT_EQ(p.rgba[4 + 1],
              c.args[2] == "face._sp" ? 0 : 251);  // pixel (1, 0): green 62 of 63 through the palette
  }

  vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"palette", dir, "hero._pa", dir + "/pal.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  plat::Picture p;
  ASSERT_TRUE(plat::ReadPng(dir + "/pal.png", &p));
  ASSERT_EQ(p.width, 128);
  EXPECT_EQ(p.rgba[(8 + 0) * 4], 255);       // entry 1: red
  EXPECT_EQ(p.rgba[(16 + 0) * 4 + 1], 251);  // entry 2: green (its lowest bit is 0)
}

}  // namespace
