// Mouse and keyboard, sampled once a frame.
#pragma once
#include <cstdint>

void InputStartup(int mode);
void InputShutdown();

// The frame's sample of the cursor and the two logical buttons.
struct InputStateRecord {
  int32_t y;
  int32_t fieldY;
  int32_t fieldX;
  int32_t previousFieldX;
  int32_t previousFieldY;
  int32_t x;  // cursor x in screen pixels, clamped to 8..632
  uint32_t left;
  uint32_t right;
};
extern InputStateRecord InputState;
