// The battle view: the cell tint in both pixel layouts, the overlay passes and their wave, the panel's bars,
// the small digits, the log's display and dismissal, and a whole frame read back from the screen in its layers.
#include "battle/view.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/commands.h"
#include "battle/grid.h"
#include "battle/help.h"
#include "battle/log.h"
#include "battle/loop.h"
#include "battle/setup.h"
#include "battle/zones.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/input.h"
#include "platform/headless/control.h"
#include "platform/system.h"
#include "tests/battle/units_fixture.h"

namespace vyktest {
namespace {

// Draws into a 640 x 480 array of its own, in the pixel layout given.
class BattleViewTest : public BattleUnitsTest {
 protected:
  void SetUp() override {
    BattleUnitsTest::SetUp();
    savedPixels_ = BackBufferPixels;
    savedFormat_ = PixelFormat;
    pixels_.assign(640 * 480, 0);
    BackBufferPixels = pixels_.data();
    OverlayWaveCounter = 0;
  }
  void TearDown() override {
    BackBufferPixels = savedPixels_;
    PixelFormat = savedFormat_;
    BattleUnitsTest::TearDown();
  }
  uint16_t& At(int x, int y) { return pixels_[static_cast<size_t>(y * 640 + x)]; }
  int Count(uint16_t colour, int y, int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += At(x, y) == colour;
    return n;
  }
  std::vector<uint16_t> pixels_;
  uint16_t* savedPixels_ = nullptr;
  int32_t savedFormat_ = 0;
};

struct Channels {
  int r, g, b, spare;
  bool operator==(const Channels&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Channels& c) {
  return o << "{" << c.r << " " << c.g << " " << c.b << " spare " << c.spare << "}";
}
Channels Split(uint16_t p, bool five) {
  if (five) return {(p >> 10) & 31, (p >> 5) & 31, p & 31, p >> 15};
  return {(p >> 11) & 31, (p >> 6) & 31, p & 31, (p >> 5) & 1};
}
uint16_t Join(Channels c, bool five) {
  if (five) return static_cast<uint16_t>(c.spare << 15 | c.r << 10 | c.g << 5 | c.b);
  return static_cast<uint16_t>(c.r << 11 | c.g << 6 | c.spare << 5 | c.b);
}

// One cell, at wave step 0 (wave 0 at the cell's top-left pixel, -3 further along the diagonal): the rim adds 6
// to every channel, the colour its 8 (and the pulse's half), each channel stays within 0..31 and the spare bit
// stays as it was.
TEST_F(BattleViewTest, TintCellInBothLayouts) {
  struct Case {
    int colour, pulse;
    int x, y;  // within the cell
    Channels before, after;
  } cases[] = {
      {kTintTargetRange, 0, 0, 0, {1, 2, 3, 1}, {15, 8, 9, 1}},      // the rim: +6 each, red +8 more
      {kTintMoveRange, 12, 0, 0, {1, 2, 3, 0}, {7, 8, 23, 0}},       // blue + 8 + pulse / 2
      {kTintEffectArea, 0, 0, 0, {30, 30, 30, 1}, {31, 31, 31, 1}},  // capped at 31
      // Inside the cell (no rim), where the wave is -3 (x + y = 24): the green sum goes below 0 and stops there.
      {kTintTargetRange, 0, 12, 12, {0, 1, 0, 1}, {5, 0, 0, 1}},
  };
  for (bool five : {true, false}) {
    PixelFormat = five ? 15 : 16;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (five ? "5-5-5 " : "5-6-5 ") << c.colour << " at " << c.x << "," << c.y);
      const int px = 8 + 48 * 2 + c.x, py = 32 * 3 + c.y;
      At(px, py) = Join(c.before, five);
      At(px + 48, py) = 0x1234;  // the next cell is not touched
      TintCell(2, 3, c.pulse, c.colour);
      EXPECT_EQ(Split(At(px, py), five), c.after);
      EXPECT_EQ(At(px + 48, py), 0x1234);
    }
  }
}

// The row-at-a-time tint gives the plain per-pixel rule's words: every colour (and one that is none of them),
// every wave step, pulses inside and far outside the table's, over a screen of every kind of pixel, for cells
// inside the screen and cells cut by its right, bottom and left edges.
TEST_F(BattleViewTest, TintCellIsThePlainRuleInBothLayouts) {
  std::vector<uint16_t> noise(640 * 480), expected;
  uint32_t seed = 12345;
  for (uint16_t& p : noise) {
    seed = seed * 1103515245u + 12345u;
    p = static_cast<uint16_t>(seed >> 16);
  }
  const struct {
    int column, row;
  } cells[] = {{0, 0}, {5, 7}, {12, 14}, {13, 3}, {-1, 2}, {2, -1}, {14, 0}, {3, 15}};
  for (bool five : {true, false}) {
    PixelFormat = five ? 15 : 16;
    for (int colour : {int{kTintTargetRange}, int{kTintMoveRange}, int{kTintEffectArea}, 7}) {
      for (int pulse : {0, 7, 12, -300, 1000}) {
        for (int step = 0; step < 28; step += pulse == 7 ? 1 : 9) {
          OverlayWaveCounter = step;
          SCOPED_TRACE(testing::Message() << (five ? "5-5-5" : "5-6-5") << " colour " << colour << " pulse "
                                          << pulse << " step " << step);
          pixels_ = noise;
          for (const auto& c : cells) TintCellPlain(c.column, c.row, pulse, colour);
          expected = pixels_;
          pixels_ = noise;
          for (const auto& c : cells) TintCell(c.column, c.row, pulse, colour);
          ASSERT_TRUE(pixels_ == expected);
        }
      }
    }
  }
}

// The passes: each runs only with its bits, but both raise the wave while the selector is not 0; the counter
// wraps from 28 to 0.
TEST_F(BattleViewTest, OverlayPassesAndTheirWave) {
  uint16_t cells[kGridCells] = {};
  BattleParams.Cells = cells;
  BattleParams.ViewLeft = 1;
  BattleParams.ViewTop = 0;
  BattleParams.ViewColumns = 13;
  BattleParams.ViewRows = 12;
  cells[2 * kGridColumns + 3] = kCellTargetRange | kCellEffectArea;  // screen cell (2, 2)
  struct Case {
    uint8_t selector;
    int raised;
    bool red, green;
  } cases[] = {
      {0, 0, false, false}, {4, 2, true, false}, {2, 2, false, true}, {6, 2, true, true}, {1, 2, false, false}};
  PixelFormat = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.selector));
    std::fill(pixels_.begin(), pixels_.end(), 0);
    OverlayWaveCounter = 3;
    BattleParams.OverlayKind = c.selector;
    DrawGridOverlay();
    DrawAreaOverlay();
    EXPECT_EQ(OverlayWaveCounter, 3 + c.raised);
    const Channels middle = Split(At(8 + 96 + 24, 64 + 16), false);
    EXPECT_EQ(middle.r > 0, c.red) << middle;
    EXPECT_EQ(middle.g >= 5, c.green) << middle;
  }
  OverlayWaveCounter = 27;
  DrawGridOverlay();
  EXPECT_EQ(OverlayWaveCounter, 0);
  BattleParams.Cells = nullptr;
}

// The bars of a panel row: the gauge 74 pixels at 100 and above, the wait bar's share of the wait that has
// run, 74 once it has run out, none for a unit whose full wait is 0.
TEST_F(BattleViewTest, StatusBars) {
  BattleColours = {0x1111, 0x2222, 0x3333, 0x4444, 0xFFFF};
  struct Case {
    int gauge, wait, waitBase;
    int gaugeWidth, waitWidth;
    uint16_t waitColour;
  } cases[] = {
      {104, 0, 75, 74, 74, 0x4444}, {100, 75, 75, 74, 0, 0x3333}, {99, 30, 75, 73, 44, 0x3333},
      {50, 1, 75, 37, 73, 0x3333},  {0, 10, 0, 0, 0, 0x3333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gauge);
    std::fill(pixels_.begin(), pixels_.end(), 0);
    BattleUnit& u = units_[1];
    u.Id[0] = '1';
    u.Sheet.gauge = c.gauge;
    u.Wait = c.wait;
    u.Sheet.waitBase = c.waitBase;
    DrawUnitStatus(1, 1, 240);
    EXPECT_EQ(Count(0x1111, 240 + 213, 0, 640), c.gaugeWidth);
    EXPECT_EQ(Count(c.waitColour, 240 + 224, 0, 640), c.waitWidth);
    EXPECT_EQ(Count(0x1111, 240 + 217, 0, 640), 0);  // 4 pixels high
  }
}

// The battle colours in both pixel layouts, the gauge bar drawn in its own: (red, green, blue) gauge (21, 14, 22)
// in 5-6-5 and (21, 7, 22) in 5-5-5, half gauge (30, 20, 30) / (30, 10, 30), wait (9, 48, 7) / (9, 24, 7), ready
// (30, 36, 8) / (30, 18, 8), the highlight white.
TEST_F(BattleViewTest, TheBattleColoursAndTheGaugeBarInThem) {
  const auto rgb = [](bool five, int r, int g, int b) {
    return static_cast<uint16_t>(five ? r << 10 | g << 5 | b : r << 11 | g << 5 | b);
  };
  for (bool five : {false, true}) {
    SCOPED_TRACE(five ? "5-5-5" : "5-6-5");
    PixelFormat = five ? 15 : 16;
    SetBattleColours();
    const int g = five ? 1 : 2;  // green's steps per 5-5-5 step
    EXPECT_EQ(BattleColours.gauge, rgb(five, 21, 7 * g, 22));
    EXPECT_EQ(BattleColours.halfGauge, rgb(five, 30, 10 * g, 30));
    EXPECT_EQ(BattleColours.wait, rgb(five, 9, 24 * g, 7));
    EXPECT_EQ(BattleColours.ready, rgb(five, 30, 18 * g, 8));
    EXPECT_EQ(BattleColours.highlight, five ? 0x7FFF : 0xFFFF);
    std::fill(pixels_.begin(), pixels_.end(), 0);
    BattleUnit& u = units_[1];
    u.Id[0] = '1';
    u.Sheet.gauge = 100;
    DrawUnitStatus(1, 1, 240);
    EXPECT_EQ(Count(rgb(five, 21, 7 * g, 22), 240 + 213, 0, 640), 74);
  }
}

// Holding the left button while the acting unit slides (a member in phase 3, an enemy in phase 2) fast-forwards
// the move: only the frames whose ActionFrame is a multiple of 4 are drawn, presented and paced (33 ms); the
// others only empty the draw queue. Any button state but up counts as holding.
TEST_F(BattleViewTest, HoldingTheButtonWhileAUnitSlidesDrawsOneFrameInFour) {
  BackBufferPixels = savedPixels_;
  const std::vector<int> everyFrame = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, oneInFour = {0, 4, 8};
  const struct {
    const char* what;
    int actor, phase;
    uint32_t left;
    const std::vector<int>& drawn;
  } cases[] = {
      {"a member sliding, held", 0, 3, kButtonHeld, oneInFour},
      {"a member sliding, just pressed", 0, 3, kButtonPressed, oneInFour},
      {"a member sliding, just released", 0, 3, kButtonReleased, oneInFour},
      {"a member sliding, the button up", 0, 3, kButtonUp, everyFrame},
      {"a member taking its next step", 0, 2, kButtonHeld, everyFrame},
      {"an enemy sliding", 4, 2, kButtonHeld, oneInFour},
      {"an enemy in phase 3", 4, 3, kButtonHeld, everyFrame},
      {"no actor", -1, 3, kButtonHeld, everyFrame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BattleParams.CurrentActor = c.actor;
    BattleParams.ActionPhase = c.phase;
    InputState.left = c.left;
    WaitBattleFrame();
    std::vector<int> drawn;
    for (int frame = 0; frame <= 9; ++frame) {
      BattleParams.ActionFrame = frame;
      QueueSprite(100, 100, unitSlot_, 1, 1);
      const uint32_t presents = plat::headless::Presents(), ms = plat::Millis();
      DrawBattleFrame();
      EXPECT_EQ(DrawQueue.head[1], kDrawQueueNone) << frame;
      const bool presented = plat::headless::Presents() != presents;
      EXPECT_EQ(plat::Millis() - ms, presented ? 33u : 0u) << frame;
      if (presented) drawn.push_back(frame);
    }
    EXPECT_EQ(drawn, c.drawn);
  }
  InputState.left = kButtonUp;
}

// Five-digit numbers: leading zeros left out, the last digit always, each place 7 pixels on.
TEST_F(BattleViewTest, FiveDigitNumbers) {
  BattleColours.highlight = 0xFFFF;
  struct Case {
    int n;
    std::vector<int> places;  // the places (0..4) that show a digit
  } cases[] = {{7, {4}}, {0, {4}}, {10000, {0, 1, 2, 3, 4}}, {305, {2, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::fill(pixels_.begin(), pixels_.end(), 0);
    DrawFiveDigits(c.n, 100, 50);
    std::vector<int> lit;
    for (int place = 0; place < 5; ++place) {
      int n = 0;
      for (int y = 50; y < 57; ++y) n += Count(0xFFFF, y, 100 + 7 * place, 105 + 7 * place);
      if (n > 0) lit.push_back(place);
    }
    EXPECT_EQ(lit, c.places);
  }
}

// The log shows its line until a button is released (or F1 is held); the release on the last line answers -1,
// and so does every call after it.
TEST_F(BattleViewTest, LogLinesAndTheirDismissal) {
  CreateBattleLog();
  ASSERT_EQ(AppendBattleLog("one"), 0);
  ASSERT_EQ(AppendBattleLog("two"), 1);
  struct Step {
    uint32_t left;
    int32_t shown;
  } steps[] = {{kButtonUp, 0},      {kButtonHeld, 0},      {kButtonReleased, 1}, {kButtonUp, 1},
               {kButtonPressed, 1}, {kButtonReleased, -1}, {kButtonUp, -1}};
  for (const Step& s : steps) {
    InputState.left = s.left;
    EXPECT_EQ(ShowBattleLog(), s.shown);
  }
  // The box is drawn while a line shows.
  CreateBattleLog();
  AppendBattleLog("x");
  InputState.left = kButtonUp;
  BattleColours.highlight = 0xFFFF;
  EXPECT_EQ(ShowBattleLog(), 0);
  EXPECT_EQ(Count(0xFFFF, 24, 24, 616), 592);
  FreeBattleLog();
}

// A whole frame on the screen: the ground, the move range tinted blue under a unit's sprite, the panel's gauge
// bar, presented once.
TEST_F(BattleViewTest, FrameLayersOnTheScreen) {
  BackBufferPixels = savedPixels_;
  BattleColours = {0x07E0, 0x2222, 0x3333, 0x4444, 0xFFFF};
  std::vector<uint16_t> ground(640 * 480, 0x4208);  // mid grey
  uint16_t cells[kGridCells] = {};
  BattleParams.Cells = cells;
  BattleParams.ViewLeft = 1;
  BattleParams.ViewTop = 0;
  BattleParams.ViewColumns = 13;
  BattleParams.ViewRows = 12;
  cells[1 * kGridColumns + 2] = kCellMoveRange;  // screen cell (1, 1)
  BattleParams.OverlayKind = 1;
  BattleParams.BattleFrame = 20;
  units_[0].Id[0] = '0';
  units_[0].Sheet.gauge = 100;
  const uint32_t presents = plat::headless::Presents();
  ASSERT_TRUE(LockFrame());
  std::fill(BackBufferPixels, BackBufferPixels + 640 * 480, 0x4208);
  UnlockFrame();
  DrawBattleFrame();
  EXPECT_EQ(plat::headless::Presents(), presents + 1);
  plat::Picture p;
  ASSERT_TRUE(plat::headless::CaptureScreen(&p));
  auto pixel = [&p](int x, int y) {
    const uint8_t* q = &p.rgba[static_cast<size_t>(4 * (y * p.width + x))];
    return std::array<int, 3>{q[0], q[1], q[2]};
  };
  const auto tinted = pixel(8 + 48 + 24, 32 + 16), plain = pixel(8 + 48 * 4 + 24, 32 * 4 + 16);
  EXPECT_GT(tinted[2], plain[2] + 40) << "the move range is bluer";
  const auto bar = pixel(16 + 14 + 10, 240 + 213);
  EXPECT_EQ(bar[1], 255) << "the gauge bar over the ground";
  BattleParams.Cells = nullptr;
}

// A panel library whose frames are 4 x 4 squares, each in a colour of its own.
class BattlePanelTest : public BattleViewTest {
 protected:
  void SetUp() override {
    BattleViewTest::SetUp();
    PixelFormat = 16;
    std::array<writers::Rgb6, 256> palette{};
    std::vector<writers::SpriteImage> frames;
    for (int k = 0; k < 40; ++k) {
      palette[k + 1] = {static_cast<uint8_t>(k), static_cast<uint8_t>(40 - k), 9};
      frames.push_back({4, 4, 0, 0, std::vector<uint16_t>(16, static_cast<uint16_t>(k + 1)), {}});
    }
    const std::vector<uint8_t> bank = writers::WriteSpriteBank(palette, frames);
    BattleParams.WindowSlot = ReadSpriteBankFromImage(bank.data(), static_cast<uint32_t>(bank.size()), "btlwin");
    BattleParams.BattleFrame = 16;
    MouseZoneTable.Reset();
    OpenList.Reset();
  }
  void TearDown() override {
    ClearMouseZones();
    OpenList = OpenListRecord{};
    BattleViewTest::TearDown();
  }
  // The colour frame k shows when drawn plainly.
  uint16_t FrameColour(int k) {
    const uint16_t kept = At(200, 200);
    At(200, 200) = 0;
    DrawSprite(200, 200, BattleParams.WindowSlot, k);
    const uint16_t c = At(200, 200);
    At(200, 200) = kept;
    return c;
  }
  // The ink of the text row from y (16 pixels high) between x0 and x1: 0 none, else the one colour in it.
  uint16_t Ink(int y, int x0, int x1) {
    uint16_t ink = 0;
    for (int py = y; py < y + 16 && py < 480; ++py) {
      for (int x = x0; x < x1; ++x) {
        if (At(x, py) != 0) ink = At(x, py);
      }
    }
    return ink;
  }
  static uint16_t Grey565(int b) { return static_cast<uint16_t>(b << 11 | b << 6 | b); }
};

// The panel slides up over the first 12 battle frames and then rests at 240; its icons slide with it.
TEST_F(BattlePanelTest, PanelSlidesInDuringTheFirstFrames) {
  const struct {
    int frame, y;
  } cases[] = {{0, 327}, {1, 302}, {6, 250}, {10, 241}, {11, 240}, {12, 240}, {500, 240}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    std::fill(pixels_.begin(), pixels_.end(), 0);
    BattleParams.BattleFrame = c.frame;
    EXPECT_EQ(BattlePanelY(c.frame), c.y);
    DrawBattlePanel();
    EXPECT_EQ(At(328, c.y), FrameColour(18)) << "the background's top frame";
    if (c.y != 240) {
      EXPECT_EQ(At(328, 240), 0) << "nothing at the rest place yet";
    }
    EXPECT_EQ(At(8 + 425, 374 + c.y - 240), FrameColour(kIconDimFrame)) << "the first icon";
  }
}

// The icons: all dim with no command chosen, the chosen one lit by the white pulse and the others plain, the
// equipment disabled while the actor is transformed, the escape icon only in a field encounter.
TEST_F(BattlePanelTest, CommandIcons) {
  Party(0);
  BattleParams.CurrentActor = 0;
  enum Look { kNone, kDim, kPlain, kLit, kDisabled };
  const struct {
    int chosen, field, transformed;
    Look looks[7];
  } cases[] = {
      {0, 0, 0, {kDim, kDim, kDim, kDim, kDim, kDim, kNone}},
      {-1, 1, 1, {kDim, kDim, kDim, kDim, kDim, kDim, kDim}},
      {2, 1, 0, {kPlain, kLit, kPlain, kPlain, kPlain, kPlain, kPlain}},
      {1, 0, 1, {kLit, kPlain, kPlain, kPlain, kDisabled, kPlain, kNone}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "chosen " << c.chosen << " field " << c.field);
    std::fill(pixels_.begin(), pixels_.end(), 0);
    BattleParams.ChosenCommand = c.chosen;
    BattleParams.FieldEncounter = c.field;
    units_[0].Transformed = c.transformed;
    DrawBattlePanel();
    for (int i = 0; i < 7; ++i) {
      SCOPED_TRACE(i);
      const uint16_t seen = At(8 + kCommandIcons[i].left, kCommandIcons[i].top);
      // The lit icon at the pulse's top step (frame 16) is all white.
      const uint16_t wanted = c.looks[i] == kNone       ? 0
                              : c.looks[i] == kDim      ? FrameColour(kIconDimFrame + i)
                              : c.looks[i] == kPlain    ? FrameColour(kIconPlainFrame + i)
                              : c.looks[i] == kDisabled ? FrameColour(kIconDisabledFrame)
                                                        : 0xFFFF;
      EXPECT_EQ(seen, wanted);
    }
  }
  // At the pulse's first step the chosen icon shows its plain frame.
  BattleParams.ChosenCommand = 2;
  BattleParams.BattleFrame = 36;
  DrawBattlePanel();
  EXPECT_EQ(At(8 + kCommandIcons[1].left, kCommandIcons[1].top), FrameColour(kIconPlainFrame + 1));
}

// The open list: six rows from its first shown row, 17 pixels apart (the row that would stand at the limit is
// not drawn), the cursor's row in the running brightness, rows that cannot be chosen dim, and the numbers after
// the names.
TEST_F(BattlePanelTest, OpenListRows) {
  Party(0);
  BattleParams.CurrentActor = 0;
  MagicRecord spell{};
  spell.mpCost = 12;
  WeaponRecord sword{};
  sword.fullDurability = 30;
  const struct {
    int command, firstY, limit;
    const void* record;
    bool number;
  } cases[] = {
      {kCommandTechnique + 1, 375, 477, nullptr, false}, {kCommandMagic + 1, 377, 479, &spell, true},
      {kCommandSkill + 1, 375, 477, nullptr, false},     {kCommandItem + 1, 377, 479, nullptr, true},
      {kCommandEquipment + 1, 375, 477, &sword, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::fill(pixels_.begin(), pixels_.end(), 0);
    OpenList = OpenListRecord{};
    OpenList.count = 9;
    OpenList.top = 1;
    for (int r = 0; r < 9; ++r) OpenList.rows[r] = ListRow{kRowEntry, 0, 1, 7, "ABCD", c.record};
    OpenList.rows[2].usable = 0;
    ClearMouseZones();
    const int z = AddMouseZone(kZoneTechniqueRow + c.command - 1, 120, 409, 200, 424);
    MouseZoneTable.zones[z].value = 3;
    MouseZoneTable.hovered = z;
    BattleParams.ChosenCommand = c.command;
    BattleParams.BattleFrame = 20;  // the cursor's brightness has run down 10 steps
    DrawBattlePanel();
    EXPECT_EQ(ListFirstRowY(c.command), c.firstY);
    EXPECT_EQ(ListRowLimit(c.command), c.limit);
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      const int row = 1 + k, y = c.firstY + 17 * k;
      const int b = row == 2 ? kDisabledRowBrightness : row == 3 ? 21 : kEnabledRowBrightness;
      EXPECT_EQ(Ink(y, 120, 160), Grey565(b));
      EXPECT_EQ(Ink(y, 110, 120), 0) << "the name starts at x 120";
      EXPECT_EQ(Ink(y, 340, 380) != 0, c.number);
    }
    EXPECT_EQ(c.firstY + 17 * 6, c.limit);
    EXPECT_EQ(Ink(c.limit, 120, 160), 0) << "row 7 stays hidden";
  }
  // The brightness of the cursor's row at the start, one step in, at its last step and back again.
  const struct { int frame, b; } steps[] = {{0, 31}, {3, 30}, {28, 17}, {29, 17}, {30, 31}};
  for (const auto& s : steps) EXPECT_EQ(CursorRowBrightness(s.frame), s.b) << s.frame;
}

// The big-enemy battles by their exact names, their marks over the listed units that have HP (the marker's
// sprite following the wave), and the hover plate kept inside the view.
TEST_F(BattleViewTest, BigEnemyMarksAndTheHoverPlate) {
  const struct {
    const char* name;
    int32_t row;
  } names[] = {{"21BIG01", 0}, {"21BIG02", 1}, {"21BIG09", 8}, {"21BIG1", -1}, {"21BIG10", -1}, {"21big02", -1}};
  for (const auto& n : names) EXPECT_EQ(FindBigEnemyBattle(n.name), n.row) << n.name;

  for (int k : {4, 5}) {
    units_[k].Id[0] = 'M';
    units_[k].Sheet.hp = 10;
    units_[k].PixelX = 100 + 48 * k;
    units_[k].PixelY = 200;
  }
  const int slot = BattleParams.WindowSlot2;
  struct Case {
    const char* name;
    int hp5, wave;
    std::vector<Queued> queued;
  } cases[] = {
      {"21BIG02", 10, 0, {{4, slot, 183, 274, 182, 14}, {4, slot, 183, 322, 182, 14}}},
      {"21BIG02", 0, 7, {{4, slot, 186, 274, 182, 14}}},   // (7 / 2) & 3; unit 5 at 0 HP has none
      {"21BIG01", 10, 9, {{4, slot, 183, 274, 182, 14}}},  // (9 / 2) & 3 = 0
      {"11ABC01", 10, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BigEnemyBattle = FindBigEnemyBattle(c.name);
    units_[5].Sheet.hp = c.hp5;
    OverlayWaveCounter = c.wave;
    ClearDrawQueue();
    DrawBigEnemyMarks();
    EXPECT_EQ(TakeQueue(), c.queued);
  }
  BigEnemyBattle = -1;

  // The plate: x at most 613 + 16, y at least the view's top + 48 - 24 (the ground scrolled 64 down).
  BattleGround.scrollX = 48;
  BattleGround.scrollY = 64;
  SetCurrentMapChipSet(&BattleGround);
  const struct {
    int x, y, plateX, plateY;
  } plates[] = {{300, 300, 316, 276}, {640, 300, 629, 276}, {300, 20, 316, 88}, {700, 0, 629, 88}};
  for (const auto& p : plates) {
    ClearDrawQueue();
    DrawHoverPlate(p.x, p.y);
    const std::vector<Queued> q = TakeQueue();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].layer, 8);
    EXPECT_EQ(q[0].sprite, 182);
    EXPECT_EQ(q[0].x + 48, p.plateX) << p.x;
    EXPECT_EQ(q[0].y + 64, p.plateY) << p.y;
  }
  SetCurrentMapChipSet(nullptr);
  BattleGround.scrollX = BattleGround.scrollY = 0;
}

}  // namespace
}  // namespace vyktest
