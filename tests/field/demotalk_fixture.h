// The demo town's woman in red through the real field loop: a new game's town played with a step at every
// frame's end, the mouse on her sprite or a tile, and the answers to her question.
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
#include "tools/demo/field.h"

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
  // The mouse on the middle of the on-screen part of her sprite, and the left button pressed.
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

// The answers to her question: the answer's button and the trace line of the talk's end.
struct Answer {
  const char* name;
  int y;              // the answer's button
  const char* ended;  // the trace line of the talk's end
};
inline const Answer kAnswers[] = {{"yes", 238, "event-item UHERB1"}, {"no", 273, "event-answer 2 flag 12"}};

}  // namespace vyktest::demotalk
