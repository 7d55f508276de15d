// Mouse and keyboard, sampled once a frame.
#pragma once
#include <cstdint>

// A logical button as the last poll saw it.
enum ButtonState : uint32_t {
  kButtonUp = 0,
  kButtonReleased = 1,  // down at the poll before, up now
  kButtonPressed = 2,   // up (or just released) before, down now
  kButtonHeld = 3,
};

// The one input record, written by each poll. Field coordinates are relative to the field view, 8 pixels
// from the screen's left edge.
struct InputRecord {
  int32_t y;
  int32_t fieldY;
  int32_t fieldX;
  int32_t prevFieldX;
  int32_t prevFieldY;
  int32_t x;  // clamped to 8..632
  ButtonState left;
  ButtonState right;
};
extern InputRecord InputState;

void InputStartup(int mode);
void InputShutdown();
