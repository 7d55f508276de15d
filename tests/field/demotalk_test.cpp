// The demo town's wandering woman, talked to through the real field loop: a click on her sprite (aimed from her
// own sprite rectangle at the frame the click is read) starts her first talk, her planted event, at every kind of
// moment of her walk, and her talk holds her where she stands (the wait for the leader, whose walk the camp
// menu's field callback starts, is tests/play/demotalk_test.cpp).
#include <gtest/gtest.h>

#include "tests/field/demotalk_fixture.h"

namespace {

using namespace vyktest::demotalk;

TEST_F(DemoTalkTest, AClickOnHerSpriteStartsHerTalkAtEveryMomentOfHerWalk) {
  for (const Moment& m : kMoments) {
    SCOPED_TRACE(m.name);
    int pressed = 0;
    PlayTown(800, [&](int frame) {
      // The entry event has placed the leader at his start (7, 5) by frame 30.
      if (pressed == 0 && frame >= 30 && frame < 400 && m.now(*Woman())) {
        pressed = frame;
        PressOnHer();
      }
      if (pressed != 0 && frame == pressed + m.held) Apply("button left up");
      if (pressed != 0 && frame == pressed + m.held + 1) Apply("mouse 600 460");
    });
    ASSERT_NE(pressed, 0) << "the moment never came";
    EXPECT_TRUE(Talked());
  }
}

// Her talk holds her where she stands, from the frame the leader's arrival starts it until it ends: through her
// line and the question and, after a yes, the herb's line until the herb is given; after a no, until the answer.
// So her balloons point at her. Then she wanders again.
TEST_F(DemoTalkTest, HerTalkHoldsHerWhereSheStandsAndSheWandersOnAfterIt) {
  for (const Answer& answer : kAnswers) {
    SCOPED_TRACE(answer.name);
    int pressed = 0, called = 0, ended = 0, movedAfter = 0;
    int32_t x = 0, y = 0;
    bool held = true;
    PlayTown(1400, [&](int frame) {
      const FieldNpc& w = *Woman();
      if (pressed == 0 && frame >= 30 && w.state == kNpcIdle) {
        pressed = frame;
        PressOnHer();
      }
      if (pressed != 0 && frame == pressed + 1) Apply("button left up");
      if (pressed != 0 && frame == pressed + 2) Apply("mouse 600 460");
      if (called == 0 && Talked()) {
        called = frame;
        x = w.pixelX;
        y = w.pixelY;
      }
      if (called == 0) return;
      // Her line closed with a click, the question's answer, the herb's line (after a yes) closed.
      if (frame == called + 100 || frame == called + 230) Apply("button left down");
      if (frame == called + 103 || frame == called + 233) Apply("button left up");
      if (frame == called + 160) Apply("mouse 174 " + std::to_string(answer.y));
      if (frame == called + 163) Apply("button left down");
      if (frame == called + 166) Apply("button left up");
      if (frame == called + 169) Apply("mouse 600 460");
      if (ended == 0 && !Lines(answer.ended).empty()) ended = frame;
      if (ended == 0) {
        held = held && w.pixelX == x && w.pixelY == y;
      } else if (movedAfter == 0 && (w.pixelX != x || w.pixelY != y)) {
        movedAfter = frame;
      }
    });
    ASSERT_NE(called, 0);
    ASSERT_NE(ended, 0);
    // The answer comes after her line, the herb once its own line is closed.
    EXPECT_GT(ended, called + 160);
    EXPECT_TRUE(held) << "she stood still through her talk";
    EXPECT_NE(movedAfter, 0) << "she wanders again after it";
  }
}

}  // namespace
