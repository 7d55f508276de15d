// Keys, mouse buttons and the cursor as the game reads them.
//
// Key and button states are read live (down now), not from the event queue. The cursor is kept on the 640 x 480
// screen whatever the pointer reports: the game relies on it (the Down key only stops at 640).
#pragma once
#include <cstdint>

namespace plat {

// Key codes, numbered as the game's key tables expect.
enum Key : uint8_t {
  kKeyLButton = 0x01,
  kKeyRButton = 0x02,
  kKeyBack = 0x08,
  kKeyTab = 0x09,
  kKeyReturn = 0x0D,
  kKeyShift = 0x10,
  kKeyControl = 0x11,
  kKeyAlt = 0x12,
  kKeyEscape = 0x1B,
  kKeySpace = 0x20,
  kKeyPageUp = 0x21,
  kKeyPageDown = 0x22,
  kKeyEnd = 0x23,
  kKeyHome = 0x24,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKeyInsert = 0x2D,
  kKeyDelete = 0x2E,
  kKey0 = 0x30,
  kKeyA = 0x41,
  kKeyZ = 0x5A,
  kKeyNumpad0 = 0x60,
  kKeyNumpad1,
  kKeyNumpad2,
  kKeyNumpad3,
  kKeyNumpad4,
  kKeyNumpad5,
  kKeyNumpad6,
  kKeyNumpad7,
  kKeyNumpad8,
  kKeyNumpad9,
  kKeyMultiply,
  kKeyAdd,
  kKeySeparator,
  kKeySubtract,
  kKeyDecimal,
  kKeyDivide,
  kKeyF1 = 0x70,
  kKeyF2,
  kKeyF3,
  kKeyF4,
  kKeyF5,
  kKeyF6,
  kKeyF7,
  kKeyF8,
  kKeyF9,
  kKeyF10,
  kKeyF11,
  kKeyF12,
  kKeyNumLock = 0x90,
};

// Whether a key or mouse button is down now. A press released within 33 ms (one frame) and before it was read
// reads down once.
bool KeyIsDown(int key);
// A synthesised key release: the key reads as up until it is pressed again.
void ReleaseKey(int key);

void ShowSystemCursor(bool shown);
bool SystemCursorShown();
void GetCursorPosition(int* x, int* y);
void SetCursorPosition(int x, int y);
// Keeps the cursor inside the rectangle (right and bottom exclusive); ClipCursorNone frees it.
void ClipCursor(int left, int top, int right, int bottom);
void ClipCursorNone();

// Input-method status: -1 when the system has none (always so here).
int InputMethodStatus();
void EnableInputMethod(bool on);

}  // namespace plat
