// The translucency and blend-mode blitters, their lookup tables, and the tables through which the sprite
// draws reach every mixing blitter.
//
// The blitters (blend.cpp) are templates over the pixel format and the level or mode, instantiated for both
// formats in an unclipped and a clipped form and reached through BlitterTables; the walks over the run-length data
// are shared with the opaque draws (gfx/rlewalk.h), so no routine tests a pixel more than once or dispatches per
// pixel.
//
// The weighted levels mix each channel in 16 bits over a stretch of 512 gathered palette colours (long enough that
// their stores have left the store buffer when the vector loop loads them), D + ((S - D) k >> 3) per channel,
// sixteen pixels at a time in an AVX2 build of the loop (picked at run time) and eight in the baseline SSE2 one;
// level 4 halves the packed pixels. A picture of at least 65,536 pixels reads its palette two pixels at a time
// from a table of pixel pairs (256 KB, kept for one palette and compared entry by entry with the palette on each
// draw, so a palette changed in place is never read stale), for the opaque draw, the levels and the lighten and
// darken modes; AVX2's gather measured slower here than the scalar palette reads. Where the processor has AVX-512
// VBMI, runs of at least 64 such pixels read the palette 64 at a time through byte permutes;
// rlewalk::UseBytePermutes(false) turns them off, so the benchmarks (VYK_BENCH_VECTORS=avx2) measure the AVX2 path
// of most players' processors on a machine that has both. A character's runs are short, so there a run under 64
// pixels reads its colours into registers instead: with the byte permutes in one masked step through the
// palette's split bytes (rlewalk::PaletteBytes, held in registers for the whole sprite on the unclipped path) and
// mixed under masks; with AVX2 alone a run of 16 or more sixteen at a time, its last sixteen mixed first from the
// destination as it stood, so the step that overlaps them writes the same words. With AVX2 alone a sprite of
// up to 16 KB of run-length data drawn unclipped also keeps its bytes and their colours from the draw that
// first reads them through a palette (eight sprites at a time, each with the palette's entries then), so that its
// next draws read no palette: each draw compares the palette's entries, and each step its indices, with those
// kept before it takes a kept colour.
//
// The table modes read the [destination][sprite] tables; the red and green entries are also kept moved into their
// channel's place, so a pixel costs three reads and two ors. Where the processor has AVX2 (picked at run time),
// dodge, screen, the screen of the dodge, burn and difference are computed instead, sixteen pixels at a time with
// a channel in each 16-bit lane, by the rules the tables are built from (burn and screen through 16 x 16
// multiply-highs, the 6-bit screen with the four (hi, lo) pairs where the tables' double precision comes out one
// below the integer quotient taken from it; the dodge as a multiply-high by a reciprocal read from a table of 32
// or 64 entries with byte permutes where the processor has them, else the 5-bit one with byte shuffles (red's and
// blue's in one set) and the 6-bit one as a single-precision quotient on 32-bit halves, all exact for these
// integers), so the words are the tables' own. InitBlendTables runs once after the display starts (the game
// start-up) and again at every sprite-slot reset. 5-5-5 results always have bit 15 clear, whatever the
// destination held.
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

// The AVX2 dodge of a 5-bit channel takes 32 a / (32 - b) as the high half of 32 a times this multiplier,
// ceil(65,536 / (32 - b)), or 65,535 for b = 31 (where the result is bound to 31 anyway).
constexpr uint32_t DodgeMultiplier5(int b) {
  const uint32_t y = static_cast<uint32_t>(32 - b);
  return y == 1 ? 65535u : (65536u + y - 1) / y;
}

// The vector dodge of the 6-bit green takes 64 a / (64 - b) as the high half of 16 a times this multiplier,
// ceil(262,144 / (64 - b)), for b up to 59; for b = 60-63 (where the multiplier would not fit 16 bits) as the
// high half of 64 a times ceil(65,536 / (64 - b)), or 65,535 for b = 63 (where the result is bound to 63).
constexpr uint32_t DodgeMultiplier6(int b) {
  const uint32_t y = static_cast<uint32_t>(64 - b);
  return y == 1 ? 65535u : y <= 4 ? (65536u + y - 1) / y : (262144u + y - 1) / y;
}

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
