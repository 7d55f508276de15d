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

// Rows [top, bottom) of the picture.
struct RowBand {
  int top = 0, bottom = 0;
  bool Empty() const { return top >= bottom; }
};

// Copies into `copy` (a 640 x 480 picture) each row of `picture` that differs from it, and marks those rows
// in `changed` (one flag a row; a row marked before stays marked). False when no row differed: the one
// compare tells both whether anything changed and where.
bool CopyChangedRows(const uint16_t* picture, uint16_t* copy, uint8_t* changed);

// The marked rows of `marked` (one flag a row) as bands, top to bottom, into runs (room for `most`, at least
// 1); two bands fewer than `gap` unmarked rows apart go out as one, and the last band that fits reaches down to
// the last marked row. Returns how many bands came out (0 when no row is marked).
int MarkedBands(const uint8_t* marked, int gap, RowBand* runs, int most);

}  // namespace plat::sdl
