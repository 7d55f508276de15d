/*
 * Samples the cursor and keys into InputState and lets the arrow keys steer the system cursor.
 * PollInput derives each button's state from the one it stored last, so presses and releases are
 * counted in polls. KeyboardMouse moves the system cursor without touching InputState, so its
 * steps show there only at the next poll.
 */
#include "gfx/input.h"

#include "base/program.h"
#include "gfx/cursor.h"
#include "platform/input.h"

InputRecord InputState = {};
uint32_t KeyboardLayout = 0;
uint32_t FrameCounter = 0;
uint32_t QuarterFrameCounter = 0;
uint8_t InfoLineShown = 0;

namespace {

int ClampX(int x) { return x < 8 ? 8 : (x >= 632 ? 632 : x); }

}  // namespace

// A press and a release each last one poll: down, down, up, up from kButtonUp gives 2, 3, 1, 0.
uint32_t NextButtonState(uint32_t old, bool down) {
  bool wasDown = old == kButtonPressed || old == kButtonHeld;
  if (down) return wasDown ? kButtonHeld : kButtonPressed;
  return wasDown ? kButtonReleased : kButtonUp;
}

void PollInput() {
  int x, y;
  plat::GetCursorPosition(&x, &y);
  x = ClampX(x);
  // Saved before the new position overwrites them, so a caller can take the difference between two
  // polls.
  InputState.prevFieldX = InputState.fieldX;
  InputState.prevFieldY = InputState.fieldY;
  InputState.x = x;
  InputState.y = y;
  InputState.fieldX = x - 8;
  InputState.fieldY = y;
  // The inputs are or'd into one button: clicking while Space is held gives no second press.
  bool left =
      plat::KeyIsDown(plat::kKeySpace) || plat::KeyIsDown(plat::kKeyReturn) || plat::KeyIsDown(plat::kKeyLButton);
  bool right = plat::KeyIsDown(plat::kKeyEscape) || plat::KeyIsDown(plat::kKeyRButton);
  InputState.left = NextButtonState(InputState.left, left);
  InputState.right = NextButtonState(InputState.right, right);
}

// Layouts 0 and 1 need the modifier for the cursor and its absence for walking; 2 and 3 swap that.
// A held key thus serves exactly one use at a time.
bool IsLayoutKeyDown(int key, int use) {
  if (!plat::KeyIsDown(key)) return false;
  bool walk = use == kUseWalk;
  switch (KeyboardLayout) {
    case 0:
      return plat::KeyIsDown(plat::kKeyControl) != walk;
    case 1:
      return plat::KeyIsDown(plat::kKeyShift) != walk;
    case 2:
      return plat::KeyIsDown(plat::kKeyControl) == walk;
    case 3:
      return plat::KeyIsDown(plat::kKeyShift) == walk;
    default:
      return false;
  }
}

int IsKeyDown(int key) { return plat::KeyIsDown(key) ? 1 : 0; }

int KeyboardMouse() {
  // Counts even while minimised; after 262143 it wraps to 0, so the quarter counter stays within
  // 0..65535.
  FrameCounter = (FrameCounter + 1) % kFrameCounterPeriod;
  QuarterFrameCounter = FrameCounter / 4;
  if (!WindowMinimised) {
    int x, y;
    plat::GetCursorPosition(&x, &y);
    // The branches below share x and y, so Up and Right together move diagonally.
    x = ClampX(x);
    // The system keeps the cursor on the screen: Down stops at 640 here, the system at 479.
    if (IsLayoutKeyDown(plat::kKeyUp, kUseCursor)) {
      y = y - 8 < 0 ? 0 : y - 8;
      plat::SetCursorPosition(x, y);
    }
    if (IsLayoutKeyDown(plat::kKeyRight, kUseCursor)) {
      x = x + 8 > 632 ? 632 : x + 8;
      plat::SetCursorPosition(x, y);
    }
    if (IsLayoutKeyDown(plat::kKeyDown, kUseCursor)) {
      y = y + 8 > 640 ? 640 : y + 8;
      plat::SetCursorPosition(x, y);
    }
    if (IsLayoutKeyDown(plat::kKeyLeft, kUseCursor)) {
      x = x - 8 < 0 ? 0 : x - 8;
      plat::SetCursorPosition(x, y);
    }
  }
  if (plat::KeyIsDown(plat::kKeyPageUp)) InfoLineShown = 1;
  if (plat::KeyIsDown(plat::kKeyPageDown)) InfoLineShown = 0;
  return PumpMessages();
}

void ResetInput() {
  plat::SetCursorPosition(320, 240);
  // Field x starts at 320 like x (not 312) until the next poll puts it right.
  InputState.x = 320;
  InputState.fieldX = 320;
  InputState.y = 240;
  InputState.fieldY = 240;
  // A button still held through the reset reads as newly pressed at the next poll.
  InputState.left = kButtonUp;
  InputState.right = kButtonUp;
}

void InputStartup(int) {
  ResetInput();
  InitMouseCursor();
}

void InputShutdown() { FreeMouseCursor(); }
