// vykdata message: a message window in the middle of its typing, with and without a face.
#include <gtest/gtest.h>

#include <string>

#include "platform/image.h"
#include "tests/support/golden.h"
#include "tests/support/support.h"

namespace {

using vyktest::Channels5;

TEST(VykdataMessage, DrawsTheBoxTheTypedPartAndTheFace) {
  std::string dir = vyktest::MakeTempDir("vykdata-message");
  plat::Picture face;
  face.width = 40;
  face.height = 50;
  for (int i = 0; i < 40 * 50; ++i) face.rgba.insert(face.rgba.end(), {255, 0, 0, 255});
  ASSERT_TRUE(plat::WritePng(dir + "/face.png", face));

  // Thirty characters: after two thirds of the typing the last ones are not there yet.
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!!!!";
  vyktest::ToolResult r =
      vyktest::RunTool(VYK_VYKDATA_BINARY, {"message", text, dir + "/face.png", dir + "/m.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  plat::Picture picture;
  ASSERT_TRUE(plat::ReadPng(dir + "/m.png", &picture));
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  // The box: 64 high, 24 above the bottom, from screen x 24; its outline, its cream.
  EXPECT_EQ(Channels5(picture, 24, 392), "0,0,0");
  EXPECT_EQ(Channels5(picture, 25, 393), "31,28,21");
  // The face at rest at the right edge of the play area, its bottom on the screen's.
  EXPECT_EQ(Channels5(picture, 632 - 40, 479), "31,0,0");
  EXPECT_EQ(Channels5(picture, 631, 430), "31,0,0");
  // White ink under the first characters, none under the last ones yet (the line starts at x 34, y 402).
  auto ink = [&](int x0, int x1) {
    int n = 0;
    for (int y = 402; y < 418; ++y)
      for (int x = x0; x < x1; ++x) n += Channels5(picture, x, y) == "31,31,31";
    return n;
  };
  EXPECT_GT(ink(34, 34 + 8 * 10), 40);
  EXPECT_EQ(ink(34 + 8 * 26, 34 + 8 * 30), 0);

  r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"message", "AB", dir + "/plain.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
