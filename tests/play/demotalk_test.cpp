// The demo town's wandering woman waits 150 frames for the leader, so a leader who needs longer to come up beside
// her loses the talk, and a click on the ground that brings him near (the camp menu's field callback turns it
// into his walk) starts it.
#include <gtest/gtest.h>

#include "tests/field/demotalk_fixture.h"

namespace {

using namespace vyktest::demotalk;

// She waits 150 frames (5 seconds) for the leader to stand still beside her. From the town's south-west corner
// the walk up to her takes longer, and she walks on without her talk; a click once the leader has come near
// (where the first one took him) starts it.
TEST_F(DemoTalkTest, SheWaits150FramesForTheLeaderAndAClickFromNearStartsHerTalk) {
  enum Step { kWalkAway, kWaitFar, kClickFar, kWaitNear, kClickNear, kDone };
  Step step = kWalkAway;
  int talkBegan = 0, dropped = 0, stood = 0;
  bool talkedFar = true;
  PlayTown(1500, [&](int frame) {
    const FieldNpc& w = *Woman();
    switch (step) {
      case kWalkAway:
        if (frame == 30) PressOnTile(2, 15);
        if (frame == 31) Apply("button left up");
        if (frame == 32) step = kWaitFar, Apply("mouse 600 460");
        break;
      case kWaitFar:
        if (Player->walkState == kPlayerStanding && Player->tileX == 2 && Player->tileY == 15 &&
            w.state == kNpcIdle) {
          step = kClickFar;
          PressOnHer();
        }
        break;
      case kClickFar:
        if (w.state == kNpcTalking && talkBegan == 0) {
          talkBegan = frame;
          Apply("button left up");
          Apply("mouse 600 460");
        }
        if (talkBegan != 0 && w.state != kNpcTalking) {
          dropped = frame;
          talkedFar = Talked();
          step = kWaitNear;
        }
        break;
      case kWaitNear:
        if (Player->walkState == kPlayerStanding) ++stood;
        if (stood > 20 && w.state == kNpcIdle) {
          step = kClickNear;
          PressOnHer();
        }
        break;
      case kClickNear:
        Apply("button left up");
        Apply("mouse 600 460");
        step = kDone;
        break;
      case kDone:
        break;
    }
  });
  ASSERT_NE(talkBegan, 0);
  ASSERT_NE(dropped, 0);
  EXPECT_EQ(dropped - talkBegan, 150) << "she waits 150 frames";
  EXPECT_FALSE(talkedFar) << "the leader came too late";
  ASSERT_EQ(step, kDone);
  EXPECT_TRUE(Talked()) << "the click from near starts her talk";
}

}  // namespace
