// The real program, headless: the display's frames are presented, counted and snapped to PNG.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/image.h"
#include "tests/support/support.h"

namespace {

using vyktest::FindLine;
using vyktest::RunGame;
using vyktest::Sandbox;

// Each test runs the whole game under a short input script and then judges it from outside, by its
// exit code, its trace lines and the files it leaves. The script says when to snap a frame and
// when to close. A new fixture is built for each test, so every run has its own sandbox.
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
  // The fourth byte is the first pixel's alpha: the snapped frame must be opaque.
  EXPECT_EQ(picture.rgba[3], 255);
}

// VYKRAN_FRAME_TIMES: one line per screen change, numbered as the presents are, with the clock, the CPU time
// and every zone's share; the frames that opened files say how many, and those in which the game began a load
// (each of the title's four pictures) say so.
TEST_F(DisplayRun, FrameTimesGiveEveryFrameItsLine) {
  const std::string file = box.root + "/frames";
  auto r = RunGame(box, "at ms 1500 close\n", {}, {{"VYKRAN_FRAME_TIMES", file}});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  int presents = 0;
  for (const std::string& line : r.trace) presents += line.rfind("present ", 0) == 0;
  std::istringstream in(vyktest::ReadFile(file));
  std::vector<std::string> lines;
  uint32_t opens = 0, loads = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    uint32_t frame = 0, ms = 0;
    // A line that ends before its third number leaves this at -1, since reading from an exhausted
    // stream does not touch the target, and the check on total then fails.
    long long total = -1;
    words >> frame >> ms >> total;
    EXPECT_EQ(frame, lines.size() + 1) << line;
    EXPECT_GE(ms, 1000u) << line;
    EXPECT_GE(total, 0) << line;
    std::vector<std::string> names;
    for (std::string word; words >> word;) {
      names.push_back(word.substr(0, word.find('=')));
      // For "opens=3" the name is the part before the sign and the count starts at index 6;
      // "loads" has the same length, so the same offset serves.
      if (names.back() == "opens") opens += static_cast<uint32_t>(std::stoul(word.substr(6)));
      if (names.back() == "loads") loads += static_cast<uint32_t>(std::stoul(word.substr(6)));
    }
    // Order and number both count here, so a line must carry opens and loads even when they are 0.
    EXPECT_EQ(names, (std::vector<std::string>{"game", "draw", "files", "images", "fonts", "movie", "audio",
                                               "present", "opens", "loads"}))
        << line;
    lines.push_back(line);
  }
  EXPECT_EQ(static_cast<int>(lines.size()), presents);
  EXPECT_GT(presents, 1);
  EXPECT_GT(opens, 0u) << "the start opens the data archives";
  EXPECT_EQ(loads, 4u) << "the start reads the title's four pictures, and nothing else is a load";
}

TEST_F(DisplayRun, RefusedModeRunsAtTwiceTheSize) {
  std::string png = box.root + "/big.png";
  auto r = RunGame(box, "at frame 1 snap " + png + "\nat ms 2000 close\n", {},
                   {{"VYKRAN_FAULTS", "display-mode-640,pixels-555"}});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  int refused = FindLine(r.trace, "display-mode-refused 640 480 16");
  EXPECT_GE(refused, 0);
  // Comparing positions proves the order: the larger mode is set only after the refusal.
  EXPECT_GT(FindLine(r.trace, "display-mode 1280 960 16"), refused);
  plat::Picture picture;
  ASSERT_TRUE(plat::ReadPng(png, &picture));
  EXPECT_EQ(picture.width, 1280);
}

TEST_F(DisplayRun, AScreenOfAnotherDepthIsFatal) {
  auto r = RunGame(box, "", {}, {{"VYKRAN_FAULTS", "depth-24"}});
  EXPECT_EQ(r.exitCode, 1);
  // This index hides the fixture's sandbox of the same name from here on, so the run has to come
  // first.
  int box = -1;
  for (size_t i = 0; i < r.trace.size(); ++i) {
    if (r.trace[i].find("DD OK - Current Color Depth : 16bit") != std::string::npos) box = static_cast<int>(i);
  }
  EXPECT_GE(box, 0);
  // FindLine gives -1 for no match: the program ended before any first frame was presented.
  EXPECT_EQ(FindLine(r.trace, "present 1"), -1);
}

}  // namespace
