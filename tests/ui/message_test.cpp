/*
 * Drives message and question windows frame by frame, without a display, and checks what they draw
 * and when they change state. A test opens a window, which takes a slot of MessageWindowTable,
 * then runs frames of input, mouse dispatch, update and draw; the recorder swapped in for the
 * drawing functions keeps the calls of the last frame. The checks read those calls together with
 * the window's own state. A window grows, types, waits and shrinks, after which its slot is null,
 * so loops look the slot up again on each pass.
 */
#include "ui/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "tests/support/headless_fixture.h"
#include "tests/ui/draw_recorder.h"
#include "tests/ui/recording_window.h"
#include "ui/wallpaper.h"

namespace {

using vyktest::DrawCall;
using vyktest::FakeSpriteSlot;
using vyktest::InputFrame;

constexpr int kSkinSlot = 50, kFaceSlot = 51, kDigitSlot = 52, kThinFaceSlot = 53;
constexpr int kBoxX = 8, kBoxY = 0;  // the box at play-area (0, 0)

class MessageTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // Glyphs looks colours up by their 565 values and the face test expects masked draws of format
    // 16, so both depend on this.
    PixelFormat = 16;
    CreateWindowRoot(nullptr);
    WindowSkin.slot = kSkinSlot;
    SmallNumberFont = kDigitSlot;
    HideMouseCursor();
    // The same point as the default frame's pointer, so an idle frame does not move the mouse.
    vyktest::ResetInputAt(300, 300);
  }
  void TearDown() override {
    DestroyWindowRoot();
    HeadlessTest::TearDown();
  }

  // Opens a window for a speaker at (100, 300) with the box at play-area (0, 0) and no tail.
  // Returns the slot, or -1 when none is free.
  int32_t Open(const char* text, int32_t click = 1, int32_t hold = 5, int32_t width = 400, int32_t height = 200,
               int32_t face = -1, int32_t fromLeft = 0, uint16_t colour = kNoColourOverride) {
    return OpenMessageWindow(100, 300, 0, 0, width, height, text, click, hold, face, fromLeft, 0, colour);
  }
  // One frame as the screens run it: input, mouse, update, draw (only the draw is recorded).
  void Frame(InputFrame f = {300, 300}) {
    vyktest::PollFrame(f);
    RunPasses();
  }
  void RunPasses() {
    DispatchWindowMouse();
    UpdateWindows();
    // Cleared after the update and before the draw, so the recorder holds exactly one frame's
    // picture when a check reads it.
    draws_.Clear();
    DrawWindows();
  }
  // A press and a release at (x, y), two frames.
  void Click(int x = 300, int y = 300) {
    Frame({x, y, true});
    Frame({x, y, false});
  }
  // Frames until the window in the slot waits at the end of its text; false when it never does.
  bool RunToEnd(int32_t slot, int limit = 400) {
    // The state is tested before a frame is run, so a window already at its end gets no extra
    // frame. Nothing is clicked here: a click-wait window that stops at a full page runs into the
    // limit and gives false.
    for (int i = 0; i < limit; ++i) {
      MessageWindow* w = MessageWindowTable[slot];
      if (!w) return false;
      if (w->msgState == MessageWindowState::kWaiting && w->waitReason == WaitReason::kTextEnded) return true;
      Frame();
    }
    return false;
  }
  // The characters the last frame drew: "C@x,y cN" relative to the box, N the colour index.
  std::string Glyphs() const {
    std::string out;
    for (const DrawCall& c : draws_.Of("char")) {
      int index = -1;
      for (int i = 0; i < kTextColourCount; ++i) {
        // Turns the recorded colour back into its table index, which is what the control codes
        // name. A colour that is not in the table shows as c-1.
        if (TextColourTable[i].c565 == c.colour) index = i;
      }
      out += (out.empty() ? "" : " ") + Utf8(c.text.c_str()) + "@" + std::to_string(c.x - kBoxX) + "," +
             std::to_string(c.y - kBoxY) + " c" + std::to_string(index);
    }
    return out;
  }

  // The 60 x 20 size is that of the answer buttons, so one placed at (200, 130) covers 200..259 x
  // 130..149.
  FakeSpriteSlot skin_{kSkinSlot, {{60, 20}, {60, 20}, {60, 20}}};
  // The offsets 5 and 3 are not zero so that the face's expected positions show them being
  // subtracted.
  FakeSpriteSlot face_{kFaceSlot, {{200, 100, 5, 3}}};
  FakeSpriteSlot thinFace_{kThinFaceSlot, {{1, 10}}};
  vyktest::DrawRecorder draws_;
};

// Text starts at (10, 10) in the box; a one-byte character advances 8, a two-byte one 17, and a
// line is 24 high. In a box 40 wide the one-byte limit is 40 - 18 = 22: B at 18 fits, C would
// start at 26 and goes to the next line. Brackets are not drawn but switch to colour 6 and back.
TEST_F(MessageTest, ControlCodesAsTheDrawSeesThem) {
  struct Case {
    const char* text;
    const char* glyphs;
    int32_t width = 400;
    uint16_t colour = kNoColourOverride;
  } cases[] = {
      {"AB", "A@10,10 c5 B@18,10 c5"},
      {"/2cAB", "A@10,10 c2 B@18,10 c2"},
      {"/2CA", "A@10,10 c2"},  // the letter in either case
      {"A/4c/0cB", "A@10,10 c5 B@18,10 c0"},
      {"A/nB", "A@10,10 c5 B@10,34 c5"},
      {"A\nB", "A@10,10 c5 B@10,34 c5"},
      {"  A", "A@10,10 c5"},  // spaces at a line start
      {"A/0~B", "A@10,10 c5 B@18,10 c5"},
      {"A/3dB", "A@10,10 c5 B@18,10 c5"},
      {"[ab]c", "a@10,10 c6 b@18,10 c6 c@26,10 c5"},
      {"<ab>c", "a@10,10 c6 b@18,10 c6 c@26,10 c5"},
      {"a]b", "a@10,10 c5 b@18,10 c5"},
      {"あA", "あ@10,10 c5 A@27,10 c5"},
      {"ｱA", "ｱ@10,10 c5 A@18,10 c5"},                              // half-width katakana: one byte, 8 wide
      {"ABCD", "A@10,10 c5 B@18,10 c5 C@10,34 c5 D@18,34 c5", 40},  // wraps past x + width - 18
      {"あいう", "あ@10,10 c5 い@10,34 c5 う@10,58 c5", 40},        // past x + width - 27
      {"AB", "A@10,10 c3 B@18,10 c3", 400, 3},                      // a colour for every page
  };
  for (const Case& c : cases) {
    const int32_t slot = Open(c.text, 1, 5, c.width, 200, -1, 0, c.colour);
    ASSERT_TRUE(RunToEnd(slot)) << c.text;
    Frame();  // a redraw of the ended page
    EXPECT_EQ(Glyphs(), Utf8(c.glyphs)) << Utf8(c.text);
    // Glyphs collects the characters of every window drawn, so one left open would mix into the
    // next case.
    MessageWindowTable[slot]->Destroy(1);
  }
}

TEST_F(MessageTest, BadControlCodesEndTheProgram) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"A/7cB", "Invalid Text Color"},
      {"/1234567890c", "Invalid Control Sequence"},
      {"/x", "Invalid Control Code"},
      {"A/", "Invalid Control Code"},
  };
  for (const Case& c : cases) {
    // The block runs in a child process, so its exit does not end the test run; gtest looks for
    // the message in that child's error output. The 40 frames cover the growth and the few typing
    // steps, and bound the loop if no error comes.
    EXPECT_EXIT(
        {
          plat::headless::EchoTrace(true);
          const int32_t slot = Open(c.text);
          for (int i = 0; i < 40 && MessageWindowTable[slot]; ++i) Frame();
        },
        ::testing::ExitedWithCode(1), c.error);
  }
  // Nine digits are still a number.
  const int32_t slot = Open("/000000005cA");
  ASSERT_TRUE(RunToEnd(slot));
  // Leading zeros count as digits, so this is the longest number accepted; one digit more is the
  // error case above.
  EXPECT_EQ(MessageWindowTable[slot]->currentColour, 5);
}

TEST_F(MessageTest, AMessageGrowsTypesWaitsForAClickAndShrinks) {
  const int32_t slot = Open("ABC", 1, 5);
  ASSERT_EQ(slot, 0);
  MessageWindow* w = MessageWindowTable[slot];
  EXPECT_EQ(WindowRoot->firstChild, w);
  EXPECT_EQ(w->id, kMessageWindowId);
  // Growing: 8 frames out of the speaker's point (108, 300) into the box (8, 0)-(407, 199).
  Frame();
  ASSERT_EQ(draws_.Of("window").size(), 1u);
  const DrawCall g = draws_.Of("window")[0];
  // The first frame is already two ninths of the way from the point to the box: left is (16 + 756)
  // / 9 = 85 and top is (0 + 2100) / 9 = 233. Style 0 goes with growing, 2 with typing, 3 with
  // waiting and 1 with shrinking.
  EXPECT_EQ((std::vector<int>{g.x, g.y, g.slot, g.index, g.style}),
            (std::vector<int>{(8 * 2 + 108 * 7) / 9, (0 * 2 + 300 * 7) / 9, (407 * 2 + 108 * 7) / 9,
                              (199 * 2 + 300 * 7) / 9, 0}));
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_EQ(w->msgState, MessageWindowState::kTyping);
  EXPECT_EQ(draws_.Of("window").at(0).style, 2);
  EXPECT_EQ(Glyphs(), "");
  // One typing step a frame, then the wait at the end with its prompt.
  std::vector<std::string> typed;
  // Three steps show the three characters; the fourth finds the end of the text and starts the
  // wait, so the picture stays the same.
  for (int i = 0; i < 4; ++i) {
    Frame();
    typed.push_back(draws_.Chars());
  }
  EXPECT_EQ(typed, (std::vector<std::string>{"A", "AB", "ABC", "ABC"}));
  EXPECT_EQ(w->msgState, MessageWindowState::kWaiting);
  EXPECT_EQ(w->waitReason, WaitReason::kTextEnded);
  Frame();
  const DrawCall frame = draws_.Of("window").at(0);
  EXPECT_EQ((std::vector<int>{frame.x, frame.y, frame.slot, frame.index, frame.style}),
            (std::vector<int>{8, 0, 407, 199, 3}));
  ASSERT_EQ(draws_.Of("sprite").size(), 1u);
  const DrawCall prompt = draws_.Of("sprite")[0];
  // The prompt sits 24 pixels in from the right and bottom edges, at (384, 176), and cycles
  // through sprites 10 to 13.
  EXPECT_EQ(
      (std::vector<int>{prompt.x, prompt.y, prompt.slot, prompt.index}),
      (std::vector<int>{8 + 400 - 24, 200 - 24, kDigitSlot, 10 + static_cast<int>(QuarterFrameCounter % 4)}));
  // A click-wait window does not time out.
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_EQ(w->msgState, MessageWindowState::kWaiting);
  Click();
  EXPECT_EQ(w->msgState, MessageWindowState::kShrinking);
  EXPECT_EQ(draws_.Of("window").at(0).style, 1);
  int frames = 0;
  while (MessageWindowTable[slot] && frames < 50) {
    Frame();
    ++frames;
  }
  // Counted after the click, whose last frame has already drawn the box with the shrinking style.
  EXPECT_EQ(frames, 8);
  EXPECT_EQ(MessageWindowTable[slot], nullptr);
  EXPECT_EQ(WindowRoot->childCount, 0);
}

TEST_F(MessageTest, ATimedWindowEndsItsHoldFramesAfterItsTextAndNeverTakesTheMouse) {
  // Covers the whole screen below the message window. The idle pointer at (300, 300) is outside
  // the box, yet a click there answers a click-wait window; a timed one has to let the mouse
  // through to this window.
  auto* behind = new vyktest::RecordingWindow(WindowRoot, "B", 0, 0, 640, 480);
  const int32_t slot = Open("AB", 0, 6);
  ASSERT_TRUE(RunToEnd(slot));
  int frames = 0;
  // The frame on which the wait began was run by RunToEnd and is not counted, so a hold of 6 gives
  // 6.
  while (MessageWindowTable[slot]->msgState == MessageWindowState::kWaiting) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(behind->hovered, 1);
  EXPECT_TRUE(draws_.Of("sprite").empty());  // no prompt
}

TEST_F(MessageTest, APauseWaitsItsFramesOnceAndARedrawDoesNotPauseAgain) {
  const int32_t slot = Open("A/30dB", 1, 5);
  MessageWindow* w = MessageWindowTable[slot];
  while (w->msgState != MessageWindowState::kWaiting) Frame();
  EXPECT_EQ(w->waitReason, WaitReason::kPause);
  EXPECT_EQ(draws_.Chars(), "A");
  // The window marks a pause as done by changing its d to ~ in its own copy of the text. Each
  // frame draws the page again from that copy, and without the mark the redraw would meet the same
  // pause again.
  EXPECT_STREQ(w->textCopy.get(), "A/30~B");
  EXPECT_TRUE(draws_.Of("sprite").empty());  // no prompt on the frame the pause began
  int frames = 0;
  while (w->msgState == MessageWindowState::kWaiting) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 30);
  Frame();
  EXPECT_EQ(draws_.Chars(), "AB");
  ASSERT_TRUE(RunToEnd(slot));
  Frame();
  EXPECT_EQ(w->waitReason, WaitReason::kTextEnded);
  EXPECT_EQ(draws_.Chars(), "AB");
}

TEST_F(MessageTest, ClicksShowThePageTurnItAndCutAPauseShort) {
  // While typing: the rest of the page at once.
  int32_t slot = Open("ABCDEF");
  MessageWindow* w = MessageWindowTable[slot];
  while (w->msgState != MessageWindowState::kTyping) Frame();
  Frame();
  // One character is out by now and typing adds one a frame, so the two frames of a click alone
  // could not reach F. The whole page shows that the click completed it.
  Click();
  EXPECT_EQ(draws_.Chars(), "ABCDEF");
  w->Destroy(1);

  // At a full page: the next page. The box holds two lines (its last line at y 34).
  slot = Open("A\nB\nC", 1, 5, 400, 64);
  w = MessageWindowTable[slot];
  while (w->msgState != MessageWindowState::kWaiting) Frame();
  EXPECT_EQ(w->waitReason, WaitReason::kPageFull);
  // Lines start at 10 and 34; a third would start at 58, too low for a box 64 high, so C waits for
  // the next page.
  EXPECT_EQ(Glyphs(), "A@10,10 c5 B@10,34 c5");
  EXPECT_EQ(draws_.Of("sprite").size(), 1u);  // the prompt at a full page too
  Click();
  EXPECT_EQ(w->msgState, MessageWindowState::kTyping);
  Frame();
  EXPECT_EQ(Glyphs(), "C@10,10 c5");
  w->Destroy(1);

  // During a pause: the page, and the pause is over.
  slot = Open("A/30dBC");
  w = MessageWindowTable[slot];
  while (w->msgState != MessageWindowState::kWaiting) Frame();
  ASSERT_EQ(w->waitReason, WaitReason::kPause);
  // Press and release are run apart here to show that the press alone leaves the pause standing
  // and the release ends it.
  Frame({300, 300, true});
  EXPECT_EQ(w->waitReason, WaitReason::kPause);
  Frame();
  EXPECT_EQ(draws_.Chars(), "ABC");
  EXPECT_EQ(w->waitReason, WaitReason::kTextEnded);
}

// The steps in add up to 64 + 32 + 16 + 8 + 4 + 2 + 1 = 127, so the face from the right starts at
// 427 + 127 = 554 and the one from the left at 3 - 127 = -124. On the way out the steps double
// from 1, towards the side it came from.
TEST_F(MessageTest, AFaceSlidesInByHalvingStepsAndLeavesAccelerating) {
  struct Case {
    int32_t fromLeft;
    std::vector<int> slides;
    int rest;
  } cases[] = {{0, {-64, -32, -16, -8, -4, -2, -1}, 632 - 200 - 5}, {1, {64, 32, 16, 8, 4, 2, 1}, 8 - 5}};
  for (const Case& c : cases) {
    const int32_t slot = Open("A", 1, 5, 400, 200, kFaceSlot, c.fromLeft);
    MessageWindow* w = MessageWindowTable[slot];
    // With a face the growth lasts as long as the slide, seven halvings from 64 to 1, instead of
    // the 8 frames of a window without one.
    EXPECT_EQ(w->growFrames, 7);
    EXPECT_EQ(w->faceY, 480 - 3 - 100);
    std::vector<int> slides;
    for (int i = 0; i < 7; ++i) {
      const int before = w->faceX;
      Frame();
      slides.push_back(w->faceX - before);
    }
    EXPECT_EQ(slides, c.slides);
    EXPECT_EQ(w->faceX, c.rest);
    EXPECT_EQ(w->msgState, MessageWindowState::kTyping);
    // Drawn before the box, masked, in the display's format.
    EXPECT_EQ(draws_.calls.at(0).op, "masked");
    EXPECT_EQ(
        (std::vector<int>{draws_.calls[0].x, draws_.calls[0].y, draws_.calls[0].slot, draws_.calls[0].style}),
        (std::vector<int>{c.rest, 480 - 3 - 100, kFaceSlot, 16}));
    ASSERT_TRUE(RunToEnd(slot));
    Click();
    std::vector<int> leaving;
    for (int i = 0; i < 3; ++i) {
      const int before = w->faceX;
      Frame();
      leaving.push_back(w->faceX - before);
    }
    const int out = c.fromLeft ? -1 : 1;
    EXPECT_EQ(leaving, (std::vector<int>{out, 2 * out, 4 * out}));
    w->Destroy(1);
  }
}

TEST_F(MessageTest, TheTailPointsAtTheSpeakerForThisWindowOnly) {
  const int32_t slot = OpenMessageWindow(100, 300, 0, 0, 400, 200, "A", 1, 5, -1, 0, 1, kNoColourOverride);
  ASSERT_TRUE(RunToEnd(slot));
  const DrawCall frame = draws_.Of("window").at(0);
  // The tail is aimed 7 pixels left of the speaker's screen x, 108 - 7 = 101, on the bottom edge
  // of the box.
  EXPECT_EQ((std::vector<int>{frame.tailX, frame.tailY}), (std::vector<int>{108 - 7, 199}));
  // TailPoint is shared by all windows. It is back at -1 after the draw, so the next box does not
  // inherit this tail.
  EXPECT_EQ(TailPoint.x, -1);
}

TEST_F(MessageTest, TwentyWindowsAtMost) {
  // A free slot is taken from the lowest number up, which is why the numbers come in order and
  // slot 5 is the one reused below.
  for (int i = 0; i < kMessageWindowSlots; ++i) EXPECT_EQ(Open("A"), i);
  EXPECT_EQ(CountMessageWindows(), 20);
  const int32_t children = WindowRoot->childCount;
  EXPECT_EQ(Open("A"), -1);
  EXPECT_EQ(OpenChoiceWindow(0, 0, 0, 0, 100, 100, "A", 1, 5, -1, 0, nullptr, 5), -1);
  // A refused open must not leave a half-made window under the root.
  EXPECT_EQ(WindowRoot->childCount, children);
  const uint32_t generation = MessageSlotGeneration[5];
  MessageWindowTable[5]->Destroy(1);
  EXPECT_EQ(CountMessageWindows(), 19);
  EXPECT_EQ(Open("A"), 5);
  // The slot number alone cannot tell the new window from the one it replaced; the generation
  // differs.
  EXPECT_EQ(MessageSlotGeneration[5], generation + 1);
}

// A box is its longest line plus 20 wide and 24 a line plus 16 high. Ten two-byte characters are
// 170 + 20 = 190 by 40. With a wrap width of 100 the line breaks once it has reached the width, so
// the sixth character still goes on it: 6 * 17 = 102, plus 20 is 122. Square brackets are measured
// although they are not drawn, and spaces at a line start are not.
TEST_F(MessageTest, MeasuredBoxes) {
  struct Case {
    const char* text;
    int32_t wrap;
    int32_t width, height;
  } cases[] = {
      {"あいうえおかきくけこ", 171, 190, 40},
      {"あいうえおかきくけこ", 170, 190, 40},  // the line ends at the wrap width, and no empty line follows
      {"あいうえおかきくけこ", 100, 122, 64},  // 6 characters reach 102
      {"AB\nCDE", 500, 44, 64},
      {"AB/nCDE", 500, 44, 64},
      {"  AB", 500, 36, 40},
      {"/5cAB", 500, 36, 40},
      {"/5c/nAB", 500, 36 + 8 + 8, 40},  // the character after a code is measured at once, even a "/"
      {"[AB]", 500, 52, 40},
      {"AAAA/n", 32, 52, 40},  // the "/n" right after a wrap is skipped
      {"", 500, 20, 40},
      {"AB/", 500, 36, 40},
      {"AB/5", 500, 36, 40},
      {"A\x82", 500, 36, 40},
  };
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    MeasureMessageText(c.text, &w, &h, c.wrap);
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{c.width, c.height})) << Utf8(c.text) << " " << c.wrap;
  }
}

// Adds a question with two buttons to the fixture. The buttons are numbered from 1 in the order
// they are added, and that number is what an answer writes to result.
class ChoiceTest : public MessageTest {
 protected:
  int32_t OpenChoice(const char* text, int32_t click, int32_t hold, int32_t height = 200) {
    const int32_t slot = OpenChoiceWindow(100, 300, 0, 0, 400, height, text, click, hold, -1, 0, &result, 4);
    auto* c = static_cast<ChoiceWindow*>(MessageWindowTable[slot]);
    EXPECT_EQ(c->AddChoice(200, 100, "はい", 0xFFFF, 0, 1, 2), 1);
    EXPECT_EQ(c->AddChoice(200, 130, "いいえ", 0xFFFF, 0, 1, 2), 2);
    return slot;
  }
  // Frames until the window is gone; how many.
  int RunToClose(int32_t slot) {
    int frames = 0;
    while (MessageWindowTable[slot] && frames < 100) {
      Frame();
      ++frames;
    }
    return frames;
  }
  // Neither button's number, so a question that closes unanswered can be told from an answered
  // one.
  int32_t result = 7;
};

TEST_F(ChoiceTest, AnsweredByTheMouse) {
  const int32_t slot = OpenChoice("Go?", 1, 5);
  auto* c = static_cast<ChoiceWindow*>(MessageWindowTable[slot]);
  EXPECT_TRUE(MouseCursorShown());
  // The buttons exist from the start but stay hidden until the text has ended, so a question
  // cannot be answered before it is read.
  EXPECT_EQ(c->choices[0]->state, WindowState::Hidden);
  ASSERT_TRUE(RunToEnd(slot));
  EXPECT_EQ(c->choices[0]->state, WindowState::Shown);
  EXPECT_EQ(c->choices[1]->state, WindowState::Shown);
  EXPECT_EQ(Glyphs(), "G@10,10 c4 o@18,10 c4 ?@26,10 c4");
  EXPECT_TRUE(draws_.Of("sprite").size() == 2u);  // the buttons, no prompt
  // A click on the text does not end the wait.
  Click();
  EXPECT_EQ(c->msgState, MessageWindowState::kWaiting);
  // The second button (200..259 x 130..149).
  Frame({210, 135});
  // The frame before this one puts the pointer over the button, so the press does not arrive
  // together with the move.
  Click(210, 135);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(c->msgState, MessageWindowState::kShrinking);
  // The buttons go as soon as the answer is in, while the window itself still has its 8 shrinking
  // frames to run.
  EXPECT_EQ(c->choices[0], nullptr);
  EXPECT_EQ(RunToClose(slot), 8);
  EXPECT_FALSE(MouseCursorShown());
}

TEST_F(ChoiceTest, AnsweredByTheKeys) {
  const int32_t slot = OpenChoice("Go?", 1, 5);
  ASSERT_TRUE(RunToEnd(slot));
  // The pointer over the first button; Enter is the left button.
  Apply("mouse 218 105");
  PollInput();
  // Frame would feed in a pointer and button of its own, so this test polls the scripted input
  // itself and runs only the passes. Key down and key up get a poll each, which makes them a press
  // and a release in separate frames.
  RunPasses();
  Apply("key RETURN down");
  PollInput();
  RunPasses();
  Apply("key RETURN up");
  PollInput();
  RunPasses();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(RunToClose(slot), 8);
}

TEST_F(ChoiceTest, ATimeoutKeepsTheOldResultAndTheCursorIsPutBack) {
  // The fixture hides the cursor; showing it first makes this the case where closing must leave it
  // visible.
  ShowMouseCursor();
  const int32_t slot = OpenChoice("Go?", 0, 3);
  ASSERT_TRUE(RunToEnd(slot));
  RunToClose(slot);
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(MouseCursorShown());  // it was shown before
}

TEST_F(ChoiceTest, ClosedEarlyByItsOpenerItHidesTheCursorAgain) {
  const int32_t slot = OpenChoice("Go?", 1, 5);
  EXPECT_TRUE(MouseCursorShown());
  // Three frames leave the window in the middle of growing, so it is destroyed without passing
  // through the answer or the shrinking.
  for (int i = 0; i < 3; ++i) Frame();
  MessageWindowTable[slot]->Destroy(1);
  EXPECT_EQ(MessageWindowTable[slot], nullptr);
  EXPECT_FALSE(MouseCursorShown());
}

TEST_F(ChoiceTest, AClickTurnsAFullPageOfAQuestion) {
  const int32_t slot = OpenChoice("A\nB\nC", 1, 5, 64);
  auto* c = static_cast<ChoiceWindow*>(MessageWindowTable[slot]);
  while (c->msgState != MessageWindowState::kWaiting) Frame();
  ASSERT_EQ(c->waitReason, WaitReason::kPageFull);
  // The same click beside the buttons that is ignored at the end of a question's text still turns
  // a page before it.
  Click();
  ASSERT_TRUE(RunToEnd(slot));
  Frame();
  EXPECT_EQ(draws_.Chars(), "C");
}

// Texts and boxes that used to leave a window waiting forever, or walk past the end of its text.
TEST_F(MessageTest, EveryWindowComesToAnEnd) {
  // With click 0 a window has to close by its hold count alone; with 1 the loop below clicks
  // whenever it waits.
  struct Case {
    const char* what;
    const char* text;
    int32_t click, hold, height = 200, face = -1;
  } cases[] = {
      {"a pause of 0", "A/0dB", 0, 5},
      {"a bare pause", "A/dB", 0, 5},
      {"a hold of 0", "A", 0, 0},
      {"a hold of 0 at a full page", "A\nB\nC", 0, 0, 64},
      {"a one-pixel face", "A", 0, 2, 200, kThinFaceSlot},
      {"an empty text", "", 0, 2},
      {"an empty text that waits for a click", "", 1, 2},
      {"a line feed at the end of a full page", "A\nB\n", 0, 2, 64},
      {"a box too low for one line", "AB\nCD\nEF", 0, 1, 20},
      {"a code at the end", "A/5c", 0, 2},
      {"a pause at the end", "A/5d", 0, 2},
      {"an unclosed bracket", "A[BC", 0, 2},
      {"a bracket at the end", "A[", 0, 2},
      {"an angle bracket at the end", "A<", 0, 2},
      {"a closing bracket at the end", "A>", 0, 2},
      {"a line feed at the end", "A\n", 0, 2},
      {"spaces at the end", "A\n   ", 0, 2},
      {"a lead byte at the end", "A\x82", 0, 2},
  };
  for (const Case& c : cases) {
    const int32_t slot = Open(c.text, c.click, c.hold, 400, c.height, c.face);
    int frames = 0;
    // The cap turns a window that never closes into a failure naming its case instead of a hang;
    // the next case then simply gets another slot. A pass that clicks runs two frames but counts
    // as one.
    while (MessageWindowTable[slot] && frames < 300) {
      MessageWindow* w = MessageWindowTable[slot];
      const bool waits = w->msgState == MessageWindowState::kWaiting;
      if (c.click && waits) {
        EXPECT_FALSE(draws_.Of("window").empty()) << c.what;  // the waiting box is seen
        Click();
      } else {
        Frame();
      }
      ++frames;
    }
    EXPECT_EQ(MessageWindowTable[slot], nullptr) << c.what;
  }
}

}  // namespace
