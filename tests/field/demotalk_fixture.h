// The demo town's wandering woman through the real field loop: a new game's town played with a step at every
// frame's end, the mouse on her sprite or a tile, the moments of her walk and the answers to her question.
#pragma once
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

namespace vyktest::demotalk {

inline std::function<void(int)> g_atFrameEnd;
inline int g_frame = 0;
inline int FrameEnd() {
  const int keys = kFieldFrameCalls.keyboardMouse();
  ++g_frame;
  if (g_atFrameEnd) g_atFrameEnd(g_frame);
  return keys;
}

inline const FieldNpc* Woman() { return static_cast<const FieldNpc*>(MapContents.people[0]); }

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
inline bool Walking(const FieldNpc& w, int32_t facing) {
  return w.state == kNpcWalking && w.facing == facing && !IsTileCentre(w.pixelX, w.pixelY);
}
inline const Moment kMoments[] = {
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

// The answers to her question: the answer's button and the trace line of the talk's end.
struct Answer {
  const char* name;
  int y;              // the answer's button
  const char* ended;  // the trace line of the talk's end
};
inline const Answer kAnswers[] = {{"yes", 238, "event-item UHERB1"}, {"no", 273, "event-answer 2 flag 12"}};

}  // namespace vyktest::demotalk
