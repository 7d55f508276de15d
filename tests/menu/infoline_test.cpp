// The info line: its entries' texts, where they stand in each placement, and the darkened box behind them.
#include "menu/infoline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/roster.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "menu/worldmap.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/scoped_swap.h"

namespace {

plat::LocalTime g_now{2024, 5, 3, 12, 34, 56};
plat::LocalTime FixedClock() { return g_now; }

class InfoLineTest : public HeadlessTest {
 protected:
  // The clock stands at the test's time.
  vyktest::ScopedSwap<plat::LocalTime (*)()> clock_{InfoLineClock, FixedClock};

  void SetUp() override {
    HeadlessTest::SetUp();
    g_now = {2024, 5, 3, 12, 34, 56};
    InfoLineShown = 1;
    PartyMoney = 1234;
    GameState.playTime.hours = 12;
    GameState.playTime.minutes = 2;
    GameState.playTime.seconds = 3;
    MapCompletionHundredths = 5025;
  }
  void TearDown() override {
    InfoLineShown = 0;
    InfoLineModes[0] = InfoLineModes[1] = 0;
    InfoLinePlacement = 0;
    PartyMoney = 0;
    GameState.playTime = {};
    MapCompletionHundredths = 0;
    HeadlessTest::TearDown();
  }
  static std::string Text(uint32_t mode) {
    char out[48];
    InfoLineText(mode, g_now, out, sizeof out);
    return out;
  }
  // The info line drawn over a white back buffer; the pixels kept.
  void Draw(uint32_t placement, uint32_t mode1, uint32_t mode2) {
    InfoLinePlacement = placement;
    InfoLineModes[0] = mode1;
    InfoLineModes[1] = mode2;
    ASSERT_EQ(LockFrame(), 1);
    std::fill(BackBufferPixels, BackBufferPixels + 640 * 480, 0xFFFF);
    UnlockFrame();
    InfoLine();
    EXPECT_EQ(FrameLocked, 0) << "found unlocked, left unlocked";
    ASSERT_EQ(LockFrame(), 1);
    pixels_.assign(BackBufferPixels, BackBufferPixels + 640 * 480);
    UnlockFrame();
  }
  // The first column of text ink (the light grey) in rows y .. y + 15 from x on; -1 when none.
  int FirstInk(int x, int y) const {
    for (int c = x; c < 640; ++c) {
      for (int r = y; r < y + 16; ++r) {
        if (pixels_[static_cast<size_t>(r) * 640 + c] == 0xEF5D) return c;
      }
    }
    return -1;
  }
  uint16_t Px(int x, int y) const { return pixels_[static_cast<size_t>(y) * 640 + x]; }
  std::vector<uint16_t> pixels_;
};

TEST_F(InfoLineTest, EachEntrysText) {
  EXPECT_EQ(Text(kInfoDate), "2024/ 5/ 3");
  EXPECT_EQ(Text(kInfoClock), "12:34:56");
  g_now.hour = 9;
  g_now.minute = 5;
  g_now.second = 7;
  EXPECT_EQ(Text(kInfoClock), " 9:05:07");
  EXPECT_EQ(Text(kInfoMoney), "    1234");
  EXPECT_EQ(Text(kInfoPlayTime), " 12:02:03");
  GameState.playTime.hours = 1000;
  EXPECT_EQ(Text(kInfoPlayTime), "1000:02:03") << "a thousand hours widen the text";
  EXPECT_EQ(Text(kInfoCompletion), "050.25％");
  MapCompletionHundredths = 10000;
  EXPECT_EQ(Text(kInfoCompletion), "100.00％");
  EXPECT_EQ(Text(kInfoNone), "");
  EXPECT_EQ(Text(6), "");
  const int offsets[] = {0, 0, 16, 16, 8, 16, 0};
  for (uint32_t mode = 0; mode <= 6; ++mode) EXPECT_EQ(InfoLineTextOffset(mode), offsets[mode]) << mode;
}

TEST_F(InfoLineTest, ThePlacementsPutTheBoxAndBothEntries) {
  // Lower right: the clock at x 462, the money 104 pixels further at 566 (its four blanks first), both at y 462.
  Draw(0, kInfoClock, kInfoMoney);
  EXPECT_GE(FirstInk(462, 462), 462);
  EXPECT_LT(FirstInk(462, 462), 470);
  EXPECT_EQ(FirstInk(462 + 64, 462), FirstInk(566 + 32, 462))
      << "nothing between the clock and the money's digits";
  EXPECT_LT(FirstInk(566, 462), 566 + 40);
  EXPECT_EQ(Px(446, 479), 0x7BEF);
  EXPECT_EQ(Px(631, 479), 0x7BEF);
  EXPECT_EQ(Px(445, 479), 0xFFFF);
  EXPECT_EQ(Px(632, 479), 0xFFFF);
  EXPECT_EQ(Px(446, 461), 0xFFFF);
  // Left: the clock at (24, 224), the money 16 pixels lower at (24, 240).
  Draw(3, kInfoClock, kInfoMoney);
  EXPECT_GE(FirstInk(24, 224), 24);
  EXPECT_LT(FirstInk(24, 224), 32);
  EXPECT_GE(FirstInk(24, 240), 24 + 32);
  EXPECT_LT(FirstInk(24, 240), 24 + 40);
  EXPECT_EQ(Px(8, 224), 0x7BEF);
  EXPECT_EQ(Px(87, 255), 0x7BEF);
  EXPECT_EQ(Px(88, 255), 0xFFFF);
  EXPECT_EQ(Px(8, 256), 0xFFFF);
  // The other three boxes, by their corners.
  const struct {
    uint32_t placement;
    int x, y, w, h;
  } boxes[] = {{1, 550, 224, 82, 32}, {2, 8, 0, 184, 16}, {4, 280, 224, 80, 32}};
  for (const auto& b : boxes) {
    Draw(b.placement, kInfoNone, kInfoNone);
    EXPECT_EQ(Px(b.x, b.y), 0x7BEF) << b.placement;
    EXPECT_EQ(Px(b.x + b.w - 1, b.y + b.h - 1), 0x7BEF) << b.placement;
    EXPECT_EQ(Px(b.x + b.w, b.y + b.h - 1), 0xFFFF) << b.placement;
    EXPECT_EQ(Px(b.x, b.y + b.h), 0xFFFF) << b.placement;
    EXPECT_EQ(FirstInk(0, b.y), -1) << "both modes 0: no text";
  }
  // Upper left: the date at the box's corner.
  Draw(2, kInfoDate, kInfoNone);
  EXPECT_GE(FirstInk(8, 0), 8);
  EXPECT_LT(FirstInk(8, 0), 16);
}

TEST_F(InfoLineTest, HiddenItDrawsNothing) {
  InfoLineShown = 0;
  Draw(0, kInfoClock, kInfoMoney);
  EXPECT_EQ(Px(446, 479), 0xFFFF);
  EXPECT_EQ(FirstInk(446, 462), -1);
}

TEST_F(InfoLineTest, DrawnInsideALockedFrameItLeavesTheFrameLocked) {
  InfoLineModes[0] = kInfoClock;
  ASSERT_EQ(LockFrame(), 1);
  InfoLine();
  EXPECT_EQ(FrameLocked, 1);
  UnlockFrame();
}

}  // namespace
