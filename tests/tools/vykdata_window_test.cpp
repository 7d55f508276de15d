// vykdata window: skinned windows over a wallpaper drawn by the game's own routines, as PNG.
#include <gtest/gtest.h>

#include <string>

#include "platform/image.h"
#include "tests/support/golden.h"
#include "tests/support/support.h"

namespace {

TEST(VykdataWindow, DrawsBothFormats) {
  std::string dir = vyktest::MakeTempDir("vykdata-window");
  for (const char* format : {"555", "565"}) {
    std::string out = dir + "/window" + format + ".png";
    vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"window", out, format});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    plat::Picture picture;
    ASSERT_TRUE(plat::ReadPng(out, &picture)) << format;
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    auto pixel = [&](int x, int y) { return vyktest::Channels5(picture, x, y); };
    EXPECT_EQ(pixel(40, 230), "0,0,0") << format;          // the message box's outline
    EXPECT_EQ(pixel(41, 231), "31,28,21") << format;       // its cream
    EXPECT_EQ(pixel(223 + 1, 330), "31,28,21") << format;  // the tail's first row, over the bottom edge
  }
}

}  // namespace
