// The real program, headless: the display's frames are presented, counted and snapped to PNG.
#include <gtest/gtest.h>

#include "platform/image.h"
#include "tests/support/support.h"

namespace {

using vyktest::FindLine;
using vyktest::RunGame;
using vyktest::Sandbox;

class DisplayRun : public ::testing::Test {
 protected:
  Sandbox box{"e2e-display"};
  void SetUp() override { vyktest::WriteFile(box.disc + "/vyk_win.cd1", ""); }
};

TEST_F(DisplayRun, SnapWritesTheShownFrame) {
  std::string png = box.root + "/frame.png";
  auto r = RunGame(box, "at frame 1 snap " + png + "\nat ms 2000 close\n");
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_GE(FindLine(r.trace, "present 1"), 0);
  EXPECT_GE(FindLine(r.trace, "snap " + png), 0);
  plat::Picture picture;
  ASSERT_TRUE(plat::ReadPng(png, &picture));
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 480);
  EXPECT_EQ(picture.rgba[3], 255);
}

TEST_F(DisplayRun, RefusedModeRunsAtTwiceTheSize) {
  std::string png = box.root + "/big.png";
  auto r = RunGame(box, "at frame 1 snap " + png + "\nat ms 2000 close\n", {},
                   {{"VYKRAN_FAULTS", "display-mode-640,pixels-555"}});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  int refused = FindLine(r.trace, "display-mode-refused 640 480 16");
  EXPECT_GE(refused, 0);
  EXPECT_GT(FindLine(r.trace, "display-mode 1280 960 16"), refused);
  plat::Picture picture;
  ASSERT_TRUE(plat::ReadPng(png, &picture));
  EXPECT_EQ(picture.width, 1280);
}

TEST_F(DisplayRun, AScreenOfAnotherDepthIsFatal) {
  auto r = RunGame(box, "", {}, {{"VYKRAN_FAULTS", "depth-24"}});
  EXPECT_EQ(r.exitCode, 1);
  int box = -1;
  for (size_t i = 0; i < r.trace.size(); ++i) {
    if (r.trace[i].find("DD OK - Current Color Depth : 16bit") != std::string::npos) box = static_cast<int>(i);
  }
  EXPECT_GE(box, 0);
  EXPECT_EQ(FindLine(r.trace, "present 1"), -1);
}

}  // namespace
