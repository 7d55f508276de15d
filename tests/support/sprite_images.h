// Sprite pictures for the tests' sprite files, banks and cursor sets (the writers encode them).
#pragma once
#include <cstdint>

#include "tools/writers/sprites.h"

namespace vyktest {

// A w x h sprite covered all over by one value (a palette index, or a stored direct-colour pixel), placed at
// its offsets from the drawing point.
inline writers::SpriteImage Box(int w, int h, uint16_t value, int xOffset = 0, int yOffset = 0) {
  writers::SpriteImage s;
  s.width = w;
  s.height = h;
  s.xOffset = xOffset;
  s.yOffset = yOffset;
  s.pixels.assign(static_cast<size_t>(w) * h, value);
  return s;
}

}  // namespace vyktest
