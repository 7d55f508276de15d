// The mouse as one poll leaves it for the field: the tests that drive the window tree's mouse pass by hand.
#pragma once
#include <cstdint>

#include "gfx/input.h"

namespace vyktest {

// The pointer moved to field (x, y) (the screen 8 pixels to the right, the field starting there), the last
// position kept as the previous one, and the left button in the given state.
inline void SetFieldMouse(int32_t x, int32_t y, uint32_t left) {
  InputState.prevFieldX = InputState.fieldX;
  InputState.prevFieldY = InputState.fieldY;
  InputState.fieldX = x;
  InputState.x = x + 8;
  InputState.fieldY = InputState.y = y;
  InputState.left = left;
}

}  // namespace vyktest
