// The demo town's wandering woman, talked to through the real field loop: a click on her sprite (aimed from her
// own sprite rectangle at the frame the click is read) starts her first talk, her planted event, at every kind of
// moment of her walk; she waits 150 frames for the leader, so a leader who needs longer to come up beside her
// loses the talk, and a click once he is near starts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/master.h"
#include "data/roster.h"
#include "field/loop.h"
#include "field/npc.h"
#include "field/player.h"
#include "field/zone.h"
#include "gfx/mapchip.h"
#include "gfx/sprite.h"
#include "tests/field/fixture.h"
#include "tests/support/scoped_swap.h"

namespace {

std::function<void(int)> g_atFrameEnd;
int g_frame = 0;
int FrameEnd() {
  const int keys = kFieldFrameCalls.keyboardMouse();
  ++g_frame;
  if (g_atFrameEnd) g_atFrameEnd(g_frame);
  return keys;
}

const FieldNpc* Woman() { return static_cast<const FieldNpc*>(MapContents.people[0]); }

class DemoTalkTest : public vyktest::FieldTest {
 protected:
  // The game's own frame calls, with the test's step at each frame's end.
  vyktest::ScopedSwap<FieldFrameCalls> frame_{FieldFrame, kFieldFrameCalls};

  void SetUp() override {
    FieldTest::SetUp();
    UseDemoDataSet("demo-talk");
    LoadMasterTables();
    frame_->keyboardMouse = FrameEnd;
    FieldScene.Reset();
  }
  void TearDown() override {
    g_atFrameEnd = nullptr;
    FreeMasterTables();
    FieldTest::TearDown();
  }
  // A new game's town, with the step at every frame's end, until the frame given (the field is left then).
  void PlayTown(int lastFrame, const std::function<void(int)>& step) {
    NewGameRoster();
    std::strcpy(MapState.destination, "00");
    plat::headless::ClearTrace();
    g_frame = 0;
    g_atFrameEnd = [&](int frame) {
      step(frame);
      if (frame != lastFrame) return;
      FieldScene.controlMode = 2;
      std::memset(MapState.nextFieldMap, 0, sizeof MapState.nextFieldMap);
      std::strcpy(MapState.destination, "Title");
    };
    FieldJob();
    g_atFrameEnd = nullptr;
  }
  // The mouse on the middle of the on-screen part of her sprite as it stands now (the next frame's dispatch
  // sees her there: she moves only in the window update after it), and the left button pressed.
  void PressOnHer() {
    const FieldNpc* w = Woman();
    const SpriteRecord& s = SpriteSlot.records[w->spriteSlot][w->frame - 1];
    const int32_t left = w->pixelX - FieldGround.scrollX + s.xOffset;
    const int32_t top = std::max(0, w->pixelY - FieldGround.scrollY + s.yOffset);
    const int32_t bottom = w->pixelY - FieldGround.scrollY + s.yOffset + s.height;
    Apply("mouse " + std::to_string(left + s.width / 2 + 8) + " " + std::to_string((top + bottom) / 2));
    Apply("button left down");
  }
  // The mouse on a tile's centre and the left button pressed.
  void PressOnTile(int32_t x, int32_t y) {
    Apply("mouse " + std::to_string(TileCentreX(x) - FieldGround.scrollX + 8) + " " +
          std::to_string(TileCentreY(y) - FieldGround.scrollY));
    Apply("button left down");
  }
  bool Talked() { return !Lines("event-call 2").empty(); }
};

// The moments of her walk, found by her state as the frame ends; the button is held for the frames given.
struct Moment {
  const char* name;
  bool (*now)(const FieldNpc&);
  int held;
};
bool Walking(const FieldNpc& w, int32_t facing) {
  return w.state == kNpcWalking && w.facing == facing && !IsTileCentre(w.pixelX, w.pixelY);
}
const Moment kMoments[] = {
    {"standing", [](const FieldNpc& w) { return w.state == kNpcIdle; }, 1},
    {"mid-step up", [](const FieldNpc& w) { return Walking(w, 4); }, 1},
    {"mid-step right", [](const FieldNpc& w) { return Walking(w, 5); }, 1},
    {"mid-step down", [](const FieldNpc& w) { return Walking(w, 6); }, 1},
    {"mid-step left", [](const FieldNpc& w) { return Walking(w, 7); }, 1},
    {"on a tile centre, setting off (just turned)",
     [](const FieldNpc& w) { return w.state == kNpcWalking && IsTileCentre(w.pixelX, w.pixelY); }, 1},
    {"past the middle of a step (her tile already the one she walks into)",
     [](const FieldNpc& w) {
       const int32_t x = w.pixelX % kTileWidth, y = w.pixelY % kTileHeight;
       return w.state == kNpcWalking && ((w.facing == 5 && x < 24) || (w.facing == 7 && x > 24) ||
                                         (w.facing == 6 && y < 16) || (w.facing == 4 && y > 16));
     },
     1},
    {"walking, the button held 5 frames while she walks from under it",
     [](const FieldNpc& w) { return w.state == kNpcWalking && w.facing % 2 == 1; }, 5},
};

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

// Her talk holds her where she stands, from the frame the leader's arrival starts it until it ends: through her
// line and the question and, after a yes, the herb's line until the herb is given; after a no, until the answer.
// So her balloons point at her. Then she wanders again.
struct Answer {
  const char* name;
  int y;              // the answer's button
  const char* ended;  // the trace line of the talk's end
};
const Answer kAnswers[] = {{"yes", 238, "event-item UHERB1"}, {"no", 273, "event-answer 2 flag 12"}};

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
