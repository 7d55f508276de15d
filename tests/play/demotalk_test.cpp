// The demo town's woman in red waits for the leader she has been clicked from however long his walk up to her
// takes: one click from the town's far corner (the camp menu's field callback turns it into his walk) starts her
// talk once he stands beside her.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/field/demotalk_fixture.h"

namespace {

using namespace vyktest::demotalk;

// From the town's south-west corner the walk up to her takes longer than the 150 frames (5 seconds) a person
// who wanders waits before she walks on; she stands at her place and keeps waiting, and her talk begins when
// the leader has come up, with her still on her tile.
TEST_F(DemoTalkTest, OneClickFromTheFarCornerStartsHerTalkWhenTheLeaderArrives) {
  enum Step { kWalkAway, kWaitFar, kClickFar, kDone };
  Step step = kWalkAway;
  int pressed = 0, called = 0;
  int32_t leaderX = 0, leaderY = 0;
  bool still = true;
  PlayTown(1200, [&](int frame) {
    const FieldNpc& w = *Woman();
    still = still && w.tileX == kDemoWomanX && w.tileY == kDemoWomanY;
    switch (step) {
      case kWalkAway:
        if (frame == 30) PressOnTile(2, 15);
        if (frame == 31) Apply("button left up");
        if (frame == 32) step = kWaitFar, Apply("mouse 600 460");
        break;
      case kWaitFar:
        if (Player->walkState == kPlayerStanding && Player->tileX == 2 && Player->tileY == 15) {
          step = kClickFar;
          pressed = frame;
          PressOnHer();
        }
        break;
      case kClickFar:
        if (frame == pressed + 1) Apply("button left up");
        if (frame == pressed + 2) Apply("mouse 600 460");
        if (Talked()) {
          called = frame;
          leaderX = Player->tileX;
          leaderY = Player->tileY;
          step = kDone;
        }
        break;
      case kDone:
        break;
    }
  });
  ASSERT_NE(pressed, 0) << "the leader reached the corner";
  ASSERT_NE(called, 0) << "her talk began";
  EXPECT_GT(called - pressed, 150) << "the walk took longer than a wanderer's wait";
  EXPECT_LE(std::abs(leaderX - kDemoWomanX), 3) << "the leader stands beside her";
  EXPECT_LE(std::abs(leaderY - kDemoWomanY), 3);
  EXPECT_TRUE(still) << "she stood at her place";
}

}  // namespace
