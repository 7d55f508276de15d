// vykdata text: a line drawn by the game's text drawer into a PNG.
#include <gtest/gtest.h>

#include <string>

#include "platform/image.h"
#include "tests/support/support.h"

namespace {

TEST(VykdataText, DrawsTheLineOutlinedOverWindowBlue) {
  std::string dir = vyktest::MakeTempDir("vykdata-text");
  // 16 double-byte characters: 32 bytes, 8 pixels each, and a margin of 2.
  const char8_t* line = u8"ラノヴァのＣＤを入れてください。";  // the argument is UTF-8
  vyktest::ToolResult r =
      vyktest::RunTool(VYK_VYKDATA_BINARY, {"text", reinterpret_cast<const char*>(line), dir + "/line.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  plat::Picture picture;
  ASSERT_TRUE(plat::ReadPng(dir + "/line.png", &picture));
  EXPECT_EQ(picture.width, 8 * 32 + 4);
  EXPECT_EQ(picture.height, 20);
  int white = 0, black = 0;
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    const uint8_t* p = &picture.rgba[i];
    white += p[0] == 255 && p[1] == 255 && p[2] == 255;
    black += p[0] == 0 && p[1] == 0 && p[2] == 0;
  }
  EXPECT_GT(white, 16 * 20) << "every character has ink";
  EXPECT_GT(black, white) << "the outline is wider than the strokes";
  EXPECT_EQ(picture.rgba[2], 0x84) << "the corner is the window blue";
}

}  // namespace
