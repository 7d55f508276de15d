// The two walks over a sprite's run-length data that every palette blitter shares: the fast one for a sprite
// wholly inside the clip rectangle, and the clipped one with column and row trackers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "base/bytereader.h"
#include "gfx/display.h"
#include "gfx/sprite.h"

namespace rlewalk {

constexpr int kPitch = kBackBufferWidth;

// True when the sprite at (left, top) lies wholly inside the fast-path bounds.
inline bool Inside(int left, int top, const SpriteRecord* r) {
  return left >= kPlayAreaLeft && top >= 0 && left + r->width < kPlayAreaRight &&
         top + r->height < kBackBufferHeight;
}

// Nothing is drawn when the sprite is empty or wholly outside. rightLimit is 632 for the slot forms and 640
// for the record forms.
inline bool Visible(int left, int top, const SpriteRecord* r, int rightLimit) {
  if (r->width < 1 || r->height < 1) return false;
  if (left + r->width < 0 || top + r->height < 0) return false;
  return left < rightLimit && top < kBackBufferHeight;
}

inline uint16_t* DestAt(int left, int top) {
  return BackBufferPixels + static_cast<ptrdiff_t>(top) * kPitch + left;
}

// The clipped walk: column and row trackers follow the destination; of each run only the pixels inside the
// clip rectangle are handed to put(dest, first source pixel, count, position from the top-left along the
// 640 pitch), in one piece (a run never crosses a row).
template <uint32_t kPixelBytes, class Put>
void WalkClipped(int left, int top, const SpriteRecord* r, Put put) {
  const uint8_t* p = r->data;
  uint32_t runs = LoadU16LE(p);
  p += 2;
  const int64_t right = static_cast<int64_t>(left) + r->width;
  int64_t cx = left;
  int64_t cy = top;
  uint32_t pos = 0;
  while (runs--) {
    uint32_t skip = LoadU16LE(p);
    uint32_t n = p[2] * 4u + p[3];
    p += 4;
    cx += skip;
    pos += skip;
    while (cx > right) {
      cx -= kPitch;
      ++cy;
    }
    if (cy >= kBackBufferHeight) return;
    if (cy >= 0 && n > 0) {
      int64_t x0 = cx < kPlayAreaLeft ? kPlayAreaLeft : cx;
      int64_t x1 = cx + n > kPlayAreaRight ? kPlayAreaRight : cx + n;
      if (x0 < x1) {
        uint32_t from = static_cast<uint32_t>(x0 - cx);
        put(BackBufferPixels + cy * kPitch + x0, p + from * kPixelBytes, static_cast<uint32_t>(x1 - x0),
            pos + from);
      }
    }
    cx += n;
    pos += n;
    p += n * kPixelBytes;
  }
}

// The fast walk: the whole sprite is inside, so no pixel is tested.
template <uint32_t kPixelBytes, class Put>
inline void WalkFast(const uint8_t* p, uint16_t* dest, Put put) {
  uint32_t runs = LoadU16LE(p);
  p += 2;
  uint16_t* d = dest;
  while (runs--) {
    d += LoadU16LE(p);
    uint32_t n = p[2] * 4u + p[3];
    p += 4;
    put(d, p, n, static_cast<uint32_t>(d - dest));
    d += n;
    p += n * kPixelBytes;
  }
}

// ---- the palette read ----
// A large picture through a palette reads two pixels at a time from a table of pixel pairs (65,536 words:
// entry hi << 8 | lo is palette[lo] | palette[hi] << 16), one load for two table reads. The table is kept
// for the palette it was made from (its 256 entries compared on each use, so a changed palette is never read
// stale) and made again only by a draw of a large picture (PreparePalettePairs), whose pixels pay for it.

inline constexpr int64_t kPalettePairsPixels = 65536;  // the least sprite area that makes the table
// Makes the table for the palette when a sprite of this area is drawn through it.
void PreparePalettePairs(const uint16_t* palette, int64_t area);
// The table when it holds this palette's pairs, else null.
const uint32_t* PalettePairs(const uint16_t* palette);
// The vector paths of the palette reads and the mixing blitters, widest last. Each processor takes the widest
// it has; LimitVectorPaths keeps the drawing to the narrower ones (what a processor without the wider ones
// runs: benchmarks measure, and tests compare, every path on a machine that has them all) and answers the
// widest now in use.
enum VectorPaths { kVectorsPlain = 0, kVectorsAvx2 = 1, kVectorsBytePermutes = 2 };
int LimitVectorPaths(int widest);
// Whether the AVX2 routines are in use now.
bool VectorsAvx2();
// Whether the byte permutes of AVX-512 VBMI (with the BW and VL forms, 256-bit permutes included) are in use now.
bool VectorsBytePermutes();
// The palette's low bytes and then its high bytes (512, 64-byte aligned), as the byte permutes read them: kept
// for the last few palettes asked for, each compared entry by entry on every call (a palette changed in place
// is split afresh). Valid until the next call.
const uint8_t* PaletteBytes(const uint16_t* palette);
// The front of a run whose palette has its pair table: with byte permutes over 64 lanes, 64 pixels at a time
// from the table's palette split into low and high bytes; then, with AVX2, from the pair table: one pixel at a
// time up to a 32-byte boundary of the output, 32 at a time in two aligned stores, and 8 at a time (four pairs
// gathered into one vector register and stored at once). Answers how many pixels it read (0 on the plain
// path).
uint32_t ReadPaletteWide(uint16_t* out, const uint8_t* s, uint32_t n);

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels through the pair table: the four pairs are inserted into one register (measured a third
// faster than the same reads stored a pair at a time, and than the processor's gathers).
__attribute__((target("avx2"))) inline __m128i PairRead8(const uint32_t* pairs, const uint8_t* s) {
  uint64_t x;
  std::memcpy(&x, s, 8);
  __m128i v = _mm_cvtsi32_si128(static_cast<int>(pairs[x & 0xFFFF]));
  v = _mm_insert_epi32(v, static_cast<int>(pairs[(x >> 16) & 0xFFFF]), 1);
  v = _mm_insert_epi32(v, static_cast<int>(pairs[(x >> 32) & 0xFFFF]), 2);
  return _mm_insert_epi32(v, static_cast<int>(pairs[x >> 48]), 3);
}
__attribute__((target("avx2"))) inline __m256i PairRead16(const uint32_t* pairs, const uint8_t* s) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(PairRead8(pairs, s)), PairRead8(pairs, s + 8), 1);
}
#endif

// n pixels of the run through the palette into out (pairs: the palette's pair table, or null).
inline void ReadPalette(uint16_t* out, const uint8_t* s, uint32_t n, const uint16_t* palette,
                        const uint32_t* pairs) {
  uint32_t i = 0;
  if (pairs) {
    if (n >= 8) i = ReadPaletteWide(out, s, n);
    // A pair at a time, each index and each pair moved whole (fewer instructions than one 8-byte load of the
    // indices taken apart and two pairs joined for each store).
    for (; i + 8 <= n; i += 8) {
      for (uint32_t k = 0; k < 8; k += 2) {
        uint16_t x;
        std::memcpy(&x, s + i + k, 2);
        const uint32_t pair = pairs[x];
        std::memcpy(out + i + k, &pair, 4);
      }
    }
  }
  for (; i + 4 <= n; i += 4) {
    out[i] = palette[s[i]];
    out[i + 1] = palette[s[i + 1]];
    out[i + 2] = palette[s[i + 2]];
    out[i + 3] = palette[s[i + 3]];
  }
  for (; i < n; ++i) out[i] = palette[s[i]];
}

}  // namespace rlewalk
