// The real start-up, headless: the retry screen of a missing file shows its lines as text (snapped to PNG).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image.h"
#include "tests/support/support.h"

namespace {

// Bright pixels (the white text) in rows top .. top + 15.
int BrightIn(const plat::Picture& p, int top) {
  int n = 0;
  for (int y = top; y < top + 16; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* px = &p.rgba[static_cast<size_t>((y * p.width + x) * 4)];
      n += px[0] > 200 && px[1] > 200 && px[2] > 200;
    }
  return n;
}

TEST(RetryText, TheNoticeOfAMissingFileIsReadable) {
  vyktest::Sandbox box("retry-text");
  vyktest::WriteFile(box.disc + "/vyk_win.cd1", "1");
  std::string png = box.root + "/retry.png";
  vyktest::RunResult r =
      vyktest::RunProgram(VYK_PROBE_BINARY, box, "at ms 1400 snap " + png + "\nat ms 1500 button right down\n", {},
                          {{"VYKPROBE_HOW", "read"}, {"VYKPROBE_FILE", "objs\\missing.dat"}});
  EXPECT_EQ(r.exitCode, 1) << r.stderrText;
  ASSERT_GE(vyktest::FindLine(r.trace, "retry-screen "), 0);
  ASSERT_GE(vyktest::FindLine(r.trace, "snap " + png), 0);
  plat::Picture picture;
  ASSERT_TRUE(plat::ReadPng(png, &picture));
  // The name, the failure, an empty line, the click line: 20 pixels apart from y 200.
  const int lines[4] = {BrightIn(picture, 200), BrightIn(picture, 220), BrightIn(picture, 240),
                        BrightIn(picture, 260)};
  EXPECT_GT(lines[0], 100);
  EXPECT_GT(lines[1], 100);
  EXPECT_EQ(lines[2], 0);
  EXPECT_GT(lines[3], 300);
  EXPECT_EQ(BrightIn(picture, 100), 0);
}

}  // namespace
