// The translucency and blend-mode blitters and the tables through which the sprite draws reach them.
#pragma once
#include <cstdint>

#include "gfx/sprite.h"

using UnclippedBlitter = void (*)(const uint8_t* data, uint16_t* dest, const uint16_t* palette);
using ClippedBlitter = void (*)(int left, int top, const SpriteRecord* record);
using UnclippedTintBlitter = void (*)(const uint8_t* data, uint16_t* dest, const uint16_t* palette, int level);
using ClippedTintBlitter = void (*)(int left, int top, const SpriteRecord* record, int level);

// Filled by InitBlendTables for the display's PixelFormat. An empty entry draws nothing.
struct BlitterTableSet {
  UnclippedBlitter translucent[9];
  ClippedBlitter translucentClipped[9];
  UnclippedBlitter blend[10];  // modes 1..9
  ClippedBlitter blendClipped[10];
  UnclippedTintBlitter tint[4];  // white, red, green, blue
  ClippedTintBlitter tintClipped[4];
};
extern BlitterTableSet BlitterTables;

void InitBlendTables();
