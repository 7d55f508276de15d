/*
 * Turns the mouse and walking keys into field reports sent through the window callback, and points
 * the cursor while the button is held. A press starts holdCounter at 1, Update raises it each
 * frame the button stays down, and the release reads it to tell a click from a long hold. Mouse
 * input goes to the field's objects layer by layer before the root takes its own.
 */
#include "field/root.h"

#include <cstdlib>

#include "event/events.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/player.h"
#include "gfx/cursor.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "platform/input.h"
#include "ui/message.h"

// 0 to 3 are up, right, down and left; -1 means no request. Update does not reset it, so the walk
// report repeats each frame until other code does.
int32_t WalkKeyDirection = -1;
FieldRoot* FieldRootWindow = nullptr;
uint8_t WorldMapShown = 0;

namespace {

void Report(int32_t code) { WindowCallback(kFieldRootId, code, 0, 0); }

bool PlayerInControl() { return FieldScene.controlMode == 1; }

// The cursor's shape for the pointer's place beside the player: 0 within the player's tile, else the arrow
// along the larger distance.
int32_t DirectionCursorShape() {
  if (!Player) return 0;
  // Taking the scroll off the player's map position puts it in the pointer's view coordinates.
  const int32_t dx = InputState.fieldX - (Player->pixelX - FieldGround.scrollX);
  const int32_t dy = InputState.fieldY - (Player->pixelY - FieldGround.scrollY);
  if (std::abs(dx) <= kTileWidth / 2 && std::abs(dy) <= kTileHeight / 2) return 0;
  // Ties go to the horizontal arrow. Outside the tile, dx -90 with dy 40 gives 6.
  if (std::abs(dx) >= std::abs(dy)) return dx > 0 ? 8 : 6;
  return dy > 0 ? 5 : 7;
}

}  // namespace

FieldRoot::FieldRoot(Window* parent) : Window(parent, kFieldRootId, 0, 0, WindowState::Shown) {}

void FieldRoot::OnLeftPress() { holdCounter = 1; }

void FieldRoot::OnLeftRelease() {
  if (holdCounter > kFieldHoldFrames) {
    Report(kFieldReportLongRelease);
    SetMouseCursorShape(0);
  } else if (holdCounter >= 1) {
    Report(kFieldReportClick);
    SetMouseCursorShape(0);
  }
  // A counter already at 0 means Update cancelled the hold, and the release reports nothing.
  holdCounter = 0;
}

void FieldRoot::OnRightClick() {
  if (PlayerInControl()) Report(kFieldReportRightClick);
}

void FieldRoot::OnLeftDragEnd(Window*) {
  if (PlayerInControl()) FieldRoot::OnLeftRelease();
}

void FieldRoot::OnRightDragEnd(Window*) {
  if (PlayerInControl()) Report(kFieldReportRightClick);
}

void FieldRoot::DispatchMouse() {
  // Emptied before the early return, so no stale entries remain while the field takes no input.
  ClearDisplayList();
  if (state != WindowState::Shown || !PlayerInControl()) return;
  for (Window* c = firstChild; c; c = c->nextSibling) AddToDisplayList(static_cast<FieldObject*>(c));
  // The entries point at objects that a handler may destroy during the walk; a destroyed object stays in
  // memory, marked dead, until the pass ends, and gets nothing more.
  for (int32_t layer = 0; layer < kDisplayLayers; ++layer) {
    for (int32_t i = DisplayList.head[layer]; i != kDisplayListEnd; i = DisplayList.entries[i].next) {
      FieldObject* object = DisplayList.entries[i].object;
      if (!object->IsDead()) object->DispatchMouse();
      // A handler may destroy the root too, which ends the walk and skips its own dispatch.
      if (IsDead()) return;
    }
  }
  DispatchOwnMouse();
}

void FieldRoot::Update() {
  if (FieldScene.paused) {
    SetMouseCursorShape(0);
    return;
  }
  if (!PlayerInControl()) return;
  const bool noMessage = CountMessageWindows() == 0;
  if (EventRunner.inputLock == 0 && noMessage && InputState.left != kButtonReleased &&
      IsKeyDown(plat::kKeyLButton)) {
    // Only a hold begun by OnLeftPress counts; a button already down when a message closes stays
    // at 0.
    if (holdCounter != 0) ++holdCounter;
  } else {
    holdCounter = 0;
  }
  // Equality makes this report fire once per hold.
  if (holdCounter == kFieldHoldFrames) Report(kFieldReportHeld);
  if (holdCounter > kFieldHoldFrames) SetMouseCursorShape(DirectionCursorShape());
  if (noMessage && EventRunner.inputLock == 0 && PlayerInControl()) {
    // Later tests overwrite earlier ones: up and right together give 1, and left beats the rest.
    if (IsLayoutKeyDown(plat::kKeyUp, kUseWalk)) WalkKeyDirection = 0;
    if (IsLayoutKeyDown(plat::kKeyRight, kUseWalk)) WalkKeyDirection = 1;
    if (IsLayoutKeyDown(plat::kKeyDown, kUseWalk)) WalkKeyDirection = 2;
    if (IsLayoutKeyDown(plat::kKeyLeft, kUseWalk)) WalkKeyDirection = 3;
    if (WalkKeyDirection != -1) Report(kFieldReportWalkKey);
  }
}
