/*
 * Converts between window and picture geometry and turns SDL key numbers into the game's codes,
 * keeping no state between calls. FitPicture places the picture, and its viewport is what
 * OutputToPicture uses to read the mouse and PictureToOutput to place the pointer, so both need
 * the viewport of the current output size. WindowedScale sizes the window, while KeyForScancode
 * and IsSystemKey settle the code and kind of a key event.
 */
#include "platform/sdl/mapping.h"

#include <SDL_scancode.h>

#include "platform/input.h"

namespace plat::sdl {
namespace {

constexpr int kKeyClear = 0x0C;  // the number pad's 5 without NumLock

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Floor division for a non-negative divisor.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

Viewport FitPicture(int outputWidth, int outputHeight) {
  Viewport v;
  if (outputWidth <= 0 || outputHeight <= 0) return v;
  // The tighter side decides: 1920 x 1080 gives 3 across but 2 down, so the picture is 1280 x 960
  // at (320, 60).
  int scale = outputWidth / kPictureWidth;
  if (outputHeight / kPictureHeight < scale) scale = outputHeight / kPictureHeight;
  if (scale >= 1) {
    v.w = kPictureWidth * scale;
    v.h = kPictureHeight * scale;
  } else if (static_cast<int64_t>(outputWidth) * 3 <= static_cast<int64_t>(outputHeight) * 4) {
    v.w = outputWidth;
    v.h = outputWidth * 3 / 4;
  } else {
    v.h = outputHeight;
    v.w = outputHeight * 4 / 3;
  }
  // A tiny output can round a side to 0 (1 x 1 gives a height of 3 / 4 = 0), and the sides are
  // divisors in OutputToPicture.
  if (v.w < 1) v.w = 1;
  if (v.h < 1) v.h = 1;
  v.x = (outputWidth - v.w) / 2;
  v.y = (outputHeight - v.h) / 2;
  return v;
}

void OutputToPicture(const Viewport& view, int ox, int oy, int* px, int* py) {
  if (view.w <= 0 || view.h <= 0) {
    *px = 0;
    *py = 0;
    return;
  }
  // With the view at x 320 and 1280 wide, 1599 gives 1279 * 640 / 1280 = 639; 1600, in the bar,
  // gives 640 and is clamped to 639.
  int64_t x = FloorDiv((static_cast<int64_t>(ox) - view.x) * kPictureWidth, view.w);
  int64_t y = FloorDiv((static_cast<int64_t>(oy) - view.y) * kPictureHeight, view.h);
  *px = static_cast<int>(x < 0 ? 0 : (x > kPictureWidth - 1 ? kPictureWidth - 1 : x));
  *py = static_cast<int>(y < 0 ? 0 : (y > kPictureHeight - 1 ? kPictureHeight - 1 : y));
}

void PictureToOutput(const Viewport& view, int px, int py, int* ox, int* oy) {
  // Doubled coordinates reach a pixel's middle without fractions: pixel 0 in a view at 320, 1280
  // wide, gives 320 + 1 * 1280 / 1280 = 321.
  px = Clamp(px, 0, kPictureWidth - 1);
  py = Clamp(py, 0, kPictureHeight - 1);
  *ox = view.x + static_cast<int>((static_cast<int64_t>(2 * px + 1) * view.w) / (2 * kPictureWidth));
  *oy = view.y + static_cast<int>((static_cast<int64_t>(2 * py + 1) * view.h) / (2 * kPictureHeight));
}

// HandleKey stores the result in a uint8_t and takes 0 for no key, so codes must stay within 1 to
// 255.
int KeyForScancode(int scancode, bool numLock) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return kKeyA + (scancode - SDL_SCANCODE_A);
  // SDL numbers 0 after 9, here and on the number pad, so both zeros are left to the switch.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return kKey0 + 1 + (scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return kKeyF1 + (scancode - SDL_SCANCODE_F1);
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    int digit = 1 + (scancode - SDL_SCANCODE_KP_1);
    if (numLock) return kKeyNumpad0 + digit;
    static const int kMoves[10] = {kKeyInsert, kKeyEnd,   kKeyDown, kKeyPageDown, kKeyLeft,
                                   kKeyClear,  kKeyRight, kKeyHome, kKeyUp,       kKeyPageUp};
    return kMoves[digit];
  }
  switch (scancode) {
    case SDL_SCANCODE_0:
      return kKey0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return kKeyReturn;
    case SDL_SCANCODE_ESCAPE:
      return kKeyEscape;
    case SDL_SCANCODE_BACKSPACE:
      return kKeyBack;
    case SDL_SCANCODE_TAB:
      return kKeyTab;
    case SDL_SCANCODE_SPACE:
      return kKeySpace;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return kKeyShift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return kKeyControl;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return kKeyAlt;
    case SDL_SCANCODE_PAGEUP:
      return kKeyPageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return kKeyPageDown;
    case SDL_SCANCODE_END:
      return kKeyEnd;
    case SDL_SCANCODE_HOME:
      return kKeyHome;
    case SDL_SCANCODE_LEFT:
      return kKeyLeft;
    case SDL_SCANCODE_UP:
      return kKeyUp;
    case SDL_SCANCODE_RIGHT:
      return kKeyRight;
    case SDL_SCANCODE_DOWN:
      return kKeyDown;
    case SDL_SCANCODE_INSERT:
      return kKeyInsert;
    case SDL_SCANCODE_DELETE:
      return kKeyDelete;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return kKeyNumLock;
    case SDL_SCANCODE_KP_0:
      return numLock ? kKeyNumpad0 : kKeyInsert;
    case SDL_SCANCODE_KP_PERIOD:
      return numLock ? kKeyDecimal : kKeyDelete;
    case SDL_SCANCODE_KP_MULTIPLY:
      return kKeyMultiply;
    case SDL_SCANCODE_KP_PLUS:
      return kKeyAdd;
    case SDL_SCANCODE_KP_MINUS:
      return kKeySubtract;
    case SDL_SCANCODE_KP_DIVIDE:
      return kKeyDivide;
    default:
      return 0;
  }
}

bool IsSystemKey(int scancode, bool altHeld) {
  // Alt's scancodes are tested as well, since the modifiers sent with its own release may no
  // longer include it.
  return altHeld || scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
}

int WindowedScale(int usableWidth, int usableHeight, int frameWidth, int frameHeight) {
  int scale = 2;
  // A usable 1366 x 728 cannot hold 960 rows, so 2 drops to 1; the loop ends there even if 1 does
  // not fit either.
  while (scale > 1 && (kPictureWidth * scale + frameWidth > usableWidth ||
                       kPictureHeight * scale + frameHeight > usableHeight)) {
    --scale;
  }
  return scale;
}

}  // namespace plat::sdl
