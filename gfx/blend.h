// The translucency and blend-mode blitters, their lookup tables, and the tables through which the sprite
// draws reach every mixing blitter.
#pragma once
#include <cstdint>

#include "gfx/sprite.h"

using UnclippedBlitter = void (*)(const uint8_t* data, uint16_t* dest, const uint16_t* palette);
using ClippedBlitter = void (*)(int left, int top, const SpriteRecord* record);
using UnclippedTintBlitter = void (*)(const uint8_t* data, uint16_t* dest, const uint16_t* palette, int level);
using ClippedTintBlitter = void (*)(int left, int top, const SpriteRecord* record, int level);

// Filled by InitBlendTables for the display's PixelFormat (16: the 5-6-5 routines, anything else: 5-5-5).
struct BlitterTableSet {
  UnclippedBlitter translucent[9];  // level 0 draws nothing, 8 is the opaque copy
  ClippedBlitter translucentClipped[9];
  UnclippedBlitter blend[10];  // modes 1..9 (9 is the difference routine of 7); entry 0 stays empty
  ClippedBlitter blendClipped[10];
  UnclippedTintBlitter tint[4];  // white, red, green, blue
  ClippedTintBlitter tintClipped[4];
};
extern BlitterTableSet BlitterTables;

inline constexpr int kBlendShadow = 1, kBlendDodge = 2, kBlendLighten = 3, kBlendScreen = 4,
                     kBlendScreenOfDodge = 5, kBlendBurn = 6, kBlendDifference = 7, kBlendDarken = 8,
                     kBlendDifference2 = 9;

// Per-channel results indexed [destination][sprite]: 32 x 32 for 5-bit channels, 64 x 64 for the 6-bit green
// of 5-6-5.
struct BlendLookupTableSet {
  uint16_t dodge5[32][32], burn5[32][32], screen5[32][32], screenOfDodge5[32][32], difference5[32][32];
  uint16_t dodge6[64][64], burn6[64][64], screen6[64][64], screenOfDodge6[64][64], difference6[64][64];
};
extern BlendLookupTableSet BlendLookupTables;

// Builds the lookup tables and fills BlitterTables for the current PixelFormat.
void InitBlendTables();

// The members of the two families, by format: level 1..7, mode 1..8 (the tables also hold the level 0 and 8
// routines and mode 9). Unclipped: at the destination pixel of the sprite's top-left, only for a sprite
// wholly inside the clip rectangle. Clipped: writes only 8 <= x <= 631, 0 <= y <= 479.
template <bool k565, int kLevel>
void TranslucentBlit(const uint8_t* data, uint16_t* dest, const uint16_t* palette);
template <bool k565, int kLevel>
void TranslucentBlitClipped(int left, int top, const SpriteRecord* record);
template <bool k565, int kMode>
void BlendBlit(const uint8_t* data, uint16_t* dest, const uint16_t* palette);
template <bool k565, int kMode>
void BlendBlitClipped(int left, int top, const SpriteRecord* record);
