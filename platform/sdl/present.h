// The window surface's present: the game's 16-bit picture scaled by a whole number into a 32-bit surface, and
// the rows two pictures differ in. No SDL types here, so tests and benchmarks run anywhere.
#pragma once
#include <cstdint>

#include "platform/sdl/mapping.h"

namespace plat::sdl {

// Where the 8-bit channels sit in a 32-bit destination pixel (bit positions, each a multiple of 8; the one
// byte no channel uses is written as 0xFF, so a surface with alpha reads opaque).
struct Layout32 {
  int redShift = 16, greenShift = 8, blueShift = 0;
};

// True when a surface's masks describe such a layout (8-bit channels on byte boundaries); *layout gets it.
bool Layout32FromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, Layout32* layout);

// Picture rows [top, bottom) (640 pixels each, 5-6-5 or 5-5-5) scaled by `scale` (1 and up) into dst, whose
// first byte is where picture pixel (0, 0) goes: picture pixel (x, y) fills the scale x scale block at
// (x * scale, y * scale). pitch is dst's row length in bytes. Each 5- or 6-bit channel widens to its share of
// full brightness in 8 bits, rounded (31 to 255, 16 to 132), as a GPU reads a 16-bit texture.
void ScalePictureRows(const uint16_t* picture, bool is565, int top, int bottom, int scale, const Layout32& layout,
                      uint8_t* dst, int pitch);

// The band of rows [*top, *bottom) outside which two 640 x 480 pictures are equal; false (and an empty band)
// when they are equal everywhere.
bool ChangedRows(const uint16_t* before, const uint16_t* after, int* top, int* bottom);

}  // namespace plat::sdl
