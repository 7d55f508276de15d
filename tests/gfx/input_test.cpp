// Input sampling: logical buttons, the cursor clamp, the keyboard layouts and the keyboard tick.
#include "gfx/input.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "menu/infoline.h"
#include "platform/input.h"
#include "tests/support/headless_fixture.h"

namespace {

class InputTest : public HeadlessTest {};

TEST_F(InputTest, ButtonStatesFollowTheKeysAndButtons) {
  struct Step {
    const char* command;  // applied before the poll ("" for none)
    uint32_t left, right;
  };
  const Step steps[] = {
      {"button left down", kButtonPressed, kButtonUp},
      {"", kButtonHeld, kButtonUp},
      {"", kButtonHeld, kButtonUp},
      {"button left up", kButtonReleased, kButtonUp},
      {"", kButtonUp, kButtonUp},
      {"key SPACE down", kButtonPressed, kButtonUp},
      {"key SPACE up", kButtonReleased, kButtonUp},
      {"key RETURN down", kButtonPressed, kButtonUp},
      {"key ESCAPE down", kButtonHeld, kButtonPressed},
      {"key RETURN up", kButtonReleased, kButtonHeld},
      {"button right down", kButtonUp, kButtonHeld},
      {"key ESCAPE up", kButtonUp, kButtonHeld},
      {"button right up", kButtonUp, kButtonReleased},
  };
  int n = 0;
  for (const Step& s : steps) {
    if (*s.command) Apply(s.command);
    PollInput();
    EXPECT_EQ(InputState.left, s.left) << "step " << n << " " << s.command;
    EXPECT_EQ(InputState.right, s.right) << "step " << n << " " << s.command;
    ++n;
  }
}

// A click whose press and release arrive between two polls (a tap on a touchpad, a synthesised click) is
// seen: pressed at the next frame's poll, released at the one after, for every key and button the buttons
// read.
TEST_F(InputTest, APressAndReleaseBetweenTwoPollsIsSeenOnce) {
  struct Case {
    const char* name;
    bool right;
  };
  const Case cases[] = {{"button left", false},
                        {"button right", true},
                        {"key SPACE", false},
                        {"key RETURN", false},
                        {"key ESCAPE", true}};
  for (const Case& c : cases) {
    ResetInput();
    PollInput();
    Apply(std::string(c.name) + " down");
    Apply(std::string(c.name) + " up");
    PollInput();
    EXPECT_EQ(c.right ? InputState.right : InputState.left, kButtonPressed) << c.name;
    EXPECT_EQ(c.right ? InputState.left : InputState.right, kButtonUp) << c.name;
    plat::headless::AdvanceClock(33);
    PollInput();
    EXPECT_EQ(c.right ? InputState.right : InputState.left, kButtonReleased) << c.name;
    plat::headless::AdvanceClock(33);
    PollInput();
    EXPECT_EQ(c.right ? InputState.right : InputState.left, kButtonUp) << c.name;
  }
}

// The raw key state: a press released within one frame (33 ms) reads down to every read of the frame that first
// reads it (within 20 ms of that read) and up from the next frame on; a longer one released before it was read
// is gone as before; a held key reads down until it is released, and a synthesised release wipes a press
// nobody read.
TEST_F(InputTest, AQuickPressReadsDownForOneFrameAndAHeldOneUntilItsRelease) {
  struct Case {
    uint32_t heldMs;
    bool seen;
  };
  for (const Case& c : {Case{0, true}, Case{33, true}, Case{34, false}, Case{100, false}}) {
    Apply("key F1 down");
    plat::headless::AdvanceClock(c.heldMs);
    Apply("key F1 up");
    plat::headless::AdvanceClock(5);
    EXPECT_EQ(plat::KeyIsDown(plat::kKeyF1), c.seen) << c.heldMs << " ms";
    plat::headless::AdvanceClock(19);
    EXPECT_EQ(plat::KeyIsDown(plat::kKeyF1), c.seen) << c.heldMs << " ms, later in the same frame";
    plat::headless::AdvanceClock(1);
    EXPECT_FALSE(plat::KeyIsDown(plat::kKeyF1)) << c.heldMs << " ms, the next frame";
    EXPECT_FALSE(plat::KeyIsDown(plat::kKeyF1)) << c.heldMs << " ms, the next frame";
  }
  Apply("key F2 down");
  EXPECT_TRUE(plat::KeyIsDown(plat::kKeyF2));
  EXPECT_TRUE(plat::KeyIsDown(plat::kKeyF2));
  Apply("key F2 up");
  EXPECT_FALSE(plat::KeyIsDown(plat::kKeyF2));
  Apply("key F3 down");
  Apply("key F3 up");
  plat::ReleaseKey(plat::kKeyF3);
  EXPECT_FALSE(plat::KeyIsDown(plat::kKeyF3));
}

// A quick press that nothing reads (a screen that waits for no key) still reads down in the frame after the one
// it came in (one show of the screen since its release), and is up once the screen has been shown twice: a
// later screen's wait does not take it for a press of its own, however long ago it was made.
TEST_F(InputTest, AQuickPressNobodyReadsIsGoneOnceTheScreenWasShownTwiceSinceItsRelease) {
  for (const auto& [shows, waitMs, seen] : {std::tuple{1, 0u, true}, std::tuple{1, 5000u, true},
                                            std::tuple{2, 0u, false}, std::tuple{40, 0u, false}}) {
    Apply("key F4 down");
    Apply("key F4 up");
    for (int i = 0; i < shows; ++i) UpdatePrimary();
    plat::headless::AdvanceClock(waitMs);
    EXPECT_EQ(plat::KeyIsDown(plat::kKeyF4), seen) << shows << " shows";
    plat::headless::AdvanceClock(19);
    EXPECT_EQ(plat::KeyIsDown(plat::kKeyF4), seen) << shows << " shows, later in the same frame";
    plat::headless::AdvanceClock(1);
    EXPECT_FALSE(plat::KeyIsDown(plat::kKeyF4)) << shows << " shows, the next frame";
  }
}

TEST_F(InputTest, CursorIsClampedByTheSystemAndThePoll) {
  struct Case {
    int mouseX, mouseY;
    int x, y, fieldX;
  };
  const Case cases[] = {
      {0, 0, 8, 0, 0},     {639, 479, 632, 479, 624}, {631, 100, 631, 100, 623},
      {-50, -50, 8, 0, 0}, {900, 900, 632, 479, 624}, {320, 240, 320, 240, 312},
  };
  int prevFieldX = InputState.fieldX, prevFieldY = InputState.fieldY;
  for (const Case& c : cases) {
    Apply("mouse " + std::to_string(c.mouseX) + " " + std::to_string(c.mouseY));
    PollInput();
    EXPECT_EQ(InputState.x, c.x) << c.mouseX;
    EXPECT_EQ(InputState.y, c.y) << c.mouseY;
    EXPECT_EQ(InputState.fieldX, c.fieldX) << c.mouseX;
    EXPECT_EQ(InputState.fieldY, c.y) << c.mouseY;
    EXPECT_EQ(InputState.prevFieldX, prevFieldX);
    EXPECT_EQ(InputState.prevFieldY, prevFieldY);
    prevFieldX = InputState.fieldX;
    prevFieldY = InputState.fieldY;
  }
}

TEST_F(InputTest, LayoutTableDecidesWhichArrowWalksAndWhichMovesTheCursor) {
  // For each layout: {key alone, key with Ctrl, key with Shift} for walking, then for the cursor.
  struct Case {
    uint32_t layout;
    bool walk[3];
    bool cursor[3];
  };
  const Case cases[] = {
      {0, {true, false, true}, {false, true, false}},    {1, {true, true, false}, {false, false, true}},
      {2, {false, true, false}, {true, false, true}},    {3, {false, false, true}, {true, true, false}},
      {4, {false, false, false}, {false, false, false}},
  };
  const char* modifiers[3] = {nullptr, "CONTROL", "SHIFT"};
  for (const Case& c : cases) {
    KeyboardLayout = c.layout;
    for (int m = 0; m < 3; ++m) {
      SetUp();
      KeyboardLayout = c.layout;
      Apply("key UP down");
      if (modifiers[m]) Apply(std::string("key ") + modifiers[m] + " down");
      EXPECT_EQ(IsLayoutKeyDown(plat::kKeyUp, kUseWalk), c.walk[m]) << c.layout << " " << m;
      EXPECT_EQ(IsLayoutKeyDown(plat::kKeyUp, kUseCursor), c.cursor[m]) << c.layout << " " << m;
      EXPECT_FALSE(IsLayoutKeyDown(plat::kKeyDown, kUseWalk)) << "a key that is up never matches";
    }
  }
  KeyboardLayout = 0;
}

TEST_F(InputTest, ArrowKeysMoveTheCursorEightPixelsWithinTheScreen) {
  struct Case {
    int fromX, fromY;
    const char* key;
    int toX, toY;
  };
  const Case cases[] = {
      {100, 100, "UP", 100, 92},     {100, 4, "UP", 100, 0},       {100, 100, "RIGHT", 108, 100},
      {628, 100, "RIGHT", 632, 100}, {100, 476, "DOWN", 100, 479}, {100, 100, "LEFT", 92, 100},
      {4, 100, "LEFT", 0, 100},      {2, 100, "RIGHT", 16, 100},  // x is clamped to 8 before it moves
  };
  for (const Case& c : cases) {
    SetUp();
    KeyboardLayout = 2;  // the arrows alone move the cursor
    plat::SetCursorPosition(c.fromX, c.fromY);
    Apply(std::string("key ") + c.key + " down");
    KeyboardMouse();
    int x, y;
    plat::GetCursorPosition(&x, &y);
    EXPECT_EQ(x, c.toX) << c.key << " from " << c.fromX << "," << c.fromY;
    EXPECT_EQ(y, c.toY) << c.key << " from " << c.fromX << "," << c.fromY;
  }
  KeyboardLayout = 0;
}

TEST_F(InputTest, MinimisedTheArrowsDoNotMoveTheCursor) {
  KeyboardLayout = 2;
  WindowMinimised = 1;
  plat::SetCursorPosition(100, 100);
  Apply("key UP down");
  KeyboardMouse();
  int x, y;
  plat::GetCursorPosition(&x, &y);
  EXPECT_EQ(y, 100);
  KeyboardLayout = 0;
}

TEST_F(InputTest, PageUpShowsAndPageDownHidesTheInfoLine) {
  InfoLineShown = 0;
  Apply("key PAGEUP down");
  KeyboardMouse();
  EXPECT_EQ(InfoLineShown, 1);
  Apply("key PAGEDOWN down");
  KeyboardMouse();
  EXPECT_EQ(InfoLineShown, 0) << "both held: PageDown is tested last";
  Apply("key PAGEDOWN up");
  KeyboardMouse();
  EXPECT_EQ(InfoLineShown, 1);
  InfoLineShown = 0;
}

TEST_F(InputTest, FrameCountersWrap) {
  FrameCounter = kFrameCounterPeriod - 2;
  KeyboardMouse();
  EXPECT_EQ(FrameCounter, kFrameCounterPeriod - 1);
  EXPECT_EQ(QuarterFrameCounter, (kFrameCounterPeriod - 1) / 4);
  KeyboardMouse();
  EXPECT_EQ(FrameCounter, 0u);
  EXPECT_EQ(QuarterFrameCounter, 0u);
}

TEST_F(InputTest, ResetInputCentresTheCursorAndClearsTheButtons) {
  Apply("mouse 100 50");
  PollInput();
  Apply("mouse 10 10");
  Apply("button left down");
  PollInput();
  ResetInput();
  int x, y;
  plat::GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  EXPECT_EQ(InputState.x, 320);
  // Field x is 320 like x until the next poll (the game's own value, not 312).
  EXPECT_EQ(InputState.fieldX, 320);
  EXPECT_EQ(InputState.y, 240);
  EXPECT_EQ(InputState.fieldY, 240);
  EXPECT_EQ(InputState.left, kButtonUp);
  EXPECT_EQ(InputState.right, kButtonUp);
  EXPECT_EQ(InputState.prevFieldX, 92) << "the previous positions are left alone";
  EXPECT_EQ(InputState.prevFieldY, 50);
}

}  // namespace
