// The field root: the full-screen window at the back of the field's window tree, parent of every field object.
//
// Its mouse pass replaces the walk over its children by a walk over the display list (the objects that show a
// sprite on the view, layers 0 to 15, in each the largest screen y first), then runs its own part of the
// window protocol with a hit test that is always true. Clicks and held buttons on empty ground, right clicks
// and the walking keys become reports to the screen's callback with control id 0:
//   1  the left button released after being held more than 10 frames
//   2  the left button released after a press held 1 to 10 frames (a click on the ground)
//   5  a right click, or a right drag ended, on the field (player in control)
//   6  the left button held for exactly 10 frames
//   8  a walking key is down, or a walking direction is still pending
// While the left button is held on the ground it shows the direction cursor (shapes 5 to 8 pointing down,
// left, up and right of the player; 0 near the player).
//
// The root runs its own part of the protocol through Window::DispatchOwnMouse, the same code every window runs, so
// drags whose source or target is the root behave exactly as anywhere else. The display list is rebuilt in the
// mouse pass (empty while the player is not in control), and an object a handler destroyed during the walk is
// skipped. The press sets the hold count to 1 and that frame's update counts it, so the count is one more than the
// frames the button was down.
#pragma once
#include <cstdint>

#include "ui/window.h"

// The id the field root reports with, and its report codes.
inline constexpr int32_t kFieldRootId = 0;
inline constexpr int32_t kFieldReportLongRelease = 1;
inline constexpr int32_t kFieldReportClick = kWindowClick;
inline constexpr int32_t kFieldReportRightClick = kWindowClose;
inline constexpr int32_t kFieldReportHeld = 6;
inline constexpr int32_t kFieldReportWalkKey = 8;
// The frame of a held press that turns it into a walk after the mouse.
inline constexpr int32_t kFieldHoldFrames = 10;

// The held walking direction: -1 none, 0 up, 1 right, 2 down, 3 left. The root writes it from the keys; the
// player reads and resets it.
extern int32_t WalkKeyDirection;

class FieldRoot : public Window {
 public:
  // Id 0 at (0, 0), shown.
  explicit FieldRoot(Window* parent);

  int32_t HitTest() override { return 1; }
  void OnLeftPress() override;
  void OnLeftRelease() override;
  void OnRightClick() override;
  void OnLeftDragEnd(Window* target) override;
  void OnRightDragEnd(Window* target) override;
  void DispatchMouse() override;
  void Update() override;
  void DrawTree() override {}

  // 0 idle; 1 after a left press on empty ground; then counts the frames the left button stays down.
  int32_t holdCounter = 0;
};

// The field's root, null while no field map is entered.
extern FieldRoot* FieldRootWindow;
// 1 while the camp menu's world map window is open: the field's people, doors and other objects take no
// clicks.
extern uint8_t WorldMapShown;
