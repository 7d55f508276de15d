// The demo town's woman in red, talked to through the real field loop: she stands at her place, so one click on
// her picture starts her first talk, her planted event, whenever it comes, and neither her talk nor its answers
// move her (the leader's walk up to her from afar, however long it takes, is tests/play/demotalk_test.cpp).
#include <gtest/gtest.h>

#include "tests/field/demotalk_fixture.h"

namespace {

using namespace vyktest::demotalk;

// One click on her, as the town is entered or later, let go at once or held, starts her talk as soon as the
// leader has walked up from his start: within 90 frames (3 seconds) of the press.
TEST_F(DemoTalkTest, OneClickOnHerStartsHerTalkWheneverItComes) {
  const struct {
    const char* name;
    int at, held;
  } cases[] = {
      {"as the town is entered", 30, 1}, {"after a while in the town", 600, 1}, {"held 5 frames", 200, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int called = 0;
    bool still = true;
    PlayTown(c.at + 200, [&](int frame) {
      // The entry event has placed the leader at his start (7, 5) by frame 30.
      if (frame == c.at) PressOnHer();
      if (frame == c.at + c.held) Apply("button left up");
      if (frame == c.at + c.held + 1) Apply("mouse 600 460");
      if (called == 0 && Talked()) called = frame;
      still = still && Woman()->tileX == kDemoWomanX && Woman()->tileY == kDemoWomanY &&
              Woman()->pixelX == TileCentreX(kDemoWomanX) && Woman()->pixelY == TileCentreY(kDemoWomanY);
    });
    ASSERT_NE(called, 0) << "her talk began";
    EXPECT_LE(called - c.at, 90);
    EXPECT_TRUE(still) << "she stands at her place";
  }
}

// Her talk holds her where she stands, from the frame the leader's arrival starts it until it ends: through her
// line and the question and, after a yes, the herb's line until the herb is given; after a no, until the answer.
// So her balloons point at her. After it she stays there.
TEST_F(DemoTalkTest, HerTalkHoldsHerAtHerPlaceAndSheStaysThereAfterIt) {
  for (const Answer& answer : kAnswers) {
    SCOPED_TRACE(answer.name);
    int pressed = 0, called = 0, ended = 0;
    bool held = true, wanders = false;
    PlayTown(1400, [&](int frame) {
      const FieldNpc& w = *Woman();
      wanders = wanders || w.Wanders();
      if (frame == 30) {
        pressed = frame;
        PressOnHer();
      }
      if (pressed != 0 && frame == pressed + 1) Apply("button left up");
      if (pressed != 0 && frame == pressed + 2) Apply("mouse 600 460");
      if (called == 0 && Talked()) called = frame;
      // From the press to the run's end, through her talk and the 1,000 frames after it.
      held = held && w.pixelX == TileCentreX(kDemoWomanX) && w.pixelY == TileCentreY(kDemoWomanY);
      if (called == 0) return;
      // Her line closed with a click, the question's answer, the herb's line (after a yes) closed.
      if (frame == called + 100 || frame == called + 230) Apply("button left down");
      if (frame == called + 103 || frame == called + 233) Apply("button left up");
      if (frame == called + 160) Apply("mouse 174 " + std::to_string(answer.y));
      if (frame == called + 163) Apply("button left down");
      if (frame == called + 166) Apply("button left up");
      if (frame == called + 169) Apply("mouse 600 460");
      if (ended == 0 && !Lines(answer.ended).empty()) ended = frame;
    });
    ASSERT_NE(called, 0);
    ASSERT_NE(ended, 0);
    // The answer comes after her line, the herb once its own line is closed.
    EXPECT_GT(ended, called + 160);
    EXPECT_LT(ended, 1400 - 600) << "the run goes on long after her talk";
    EXPECT_TRUE(held) << "she stood at her place through her talk and after it";
    EXPECT_FALSE(wanders) << "she was given no rectangle to wander in";
  }
}

}  // namespace
