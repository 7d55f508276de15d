// vykdata widgets: a sample of the lists, panels, pictures, animation and gauges drawn by the game's own
// window tree, as PNG.
#include <gtest/gtest.h>

#include <string>

#include "platform/image.h"
#include "tests/support/golden.h"
#include "tests/support/support.h"

namespace {

TEST(VykdataWidgets, DrawsBothFormats) {
  std::string dir = vyktest::MakeTempDir("vykdata-widgets");
  for (const char* format : {"555", "565"}) {
    std::string out = dir + "/widgets" + format + ".png";
    vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"widgets", out, format});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    plat::Picture picture;
    ASSERT_TRUE(plat::ReadPng(out, &picture)) << format;
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    auto pixel = [&](int x, int y) { return vyktest::Channels5(picture, x, y); };
    EXPECT_EQ(pixel(24, 20), "31,28,21") << format;  // the items panel's cream edge
    // The gauges on the ground, 99 columns at full: half, full, and over the maximum kept inside.
    EXPECT_EQ(pixel(348, 234), "24,0,10") << format;
    EXPECT_EQ(pixel(348 + 49, 234), "24,0,10") << format;
    EXPECT_NE(pixel(348 + 50, 234), "24,0,10") << format;
    for (int y : {248, 262}) {
      EXPECT_EQ(pixel(348 + 98, y), "24,0,10") << format << y;
      EXPECT_NE(pixel(348 + 99, y), "24,0,10") << format << y;
    }
    EXPECT_NE(pixel(348, 220), "24,0,10") << format;  // the empty one
  }
}

}  // namespace
