/*
 * Draws run-length coded sprites and plain 16-bit pictures into the back buffer. A typical sprite
 * draw finds its record, adds the record's offsets, then takes the unclipped walk when the sprite
 * lies wholly inside and the clipped walk otherwise; the walk hands over one run of pixels at a
 * time. Palette indices become colours through the palette, a two-pixel pair table or vector code,
 * chosen at run time by processor and run length. The pair table, split palettes, TintPalette and
 * face mask are shared globals changed here without a lock, so drawing belongs inside a locked
 * frame, which BackBufferPixels needs anyway.
 */
#include "gfx/draw.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Compiles the vector paths in. They carry their own target attributes, so g_vectors must be
// tested at run time before one of them is called.
#define VYK_DRAW_BYTE_PERMUTES 1
#endif

#include "base/bytereader.h"
#include "gfx/blend.h"
#include "gfx/display.h"
#include "gfx/rlewalk.h"

// Scratch result of the latest tint build; the next tinted draw overwrites all 256 entries.
uint16_t TintPalette[256];
uint8_t FaceMask[kFaceMaskCapacity];
uint32_t FaceMaskLength = 0;

namespace {
// Borrowed, not copied: the mask given to SelectFaceMask must stay alive while masked sprites are
// drawn with it.
const uint8_t* g_faceMask = nullptr;  // null: FaceMask
uint32_t g_faceMaskLength = 0;
}  // namespace

namespace {

using namespace rlewalk;

// Null for a bad slot or index and for a slot without records, so callers need one null test. The
// index is checked against the slot's count before the record's address is formed.
const SpriteRecord* SlotRecord(int slot, int index) {
  if (slot < 0 || slot >= kSpriteSlots || index < 0 || index >= SpriteSlot.count[slot]) return nullptr;
  return SpriteSlot.records[slot] ? &SpriteSlot.records[slot][index] : nullptr;
}

// The pair table is looked up once per sprite rather than per run, because the lookup compares the
// whole 512-byte palette. A null result leaves ReadPalette with the palette itself.
void OpaqueThrough(const uint8_t* data, uint16_t* dest, const uint16_t* palette) {
  const uint32_t* pairs = PalettePairs(palette);
  WalkFast<1>(data, dest, [palette, pairs](uint16_t* d, const uint8_t* s, uint32_t n, uint32_t) {
    ReadPalette(d, s, n, palette, pairs);
  });
}

void OpaqueClippedThrough(int left, int top, const SpriteRecord* r, const uint16_t* palette) {
  const uint32_t* pairs = PalettePairs(palette);
  WalkClipped<1>(left, top, r, [palette, pairs](uint16_t* d, const uint8_t* s, uint32_t n, uint32_t) {
    ReadPalette(d, s, n, palette, pairs);
  });
}

// Turns two palette indices into two pixels with one read. There is one table, 256 KB of pairs, so
// a new palette replaces the old one. The copy of the entries shows when a palette was changed in
// place at the same address.
struct PairTable {
  const uint16_t* source = nullptr;  // the palette it was made from
  uint16_t palette[256];             // ... and that palette's entries then
  uint32_t pairs[65536];
  // The 64-byte alignment is required: ReadPaletteBytePermutes uses aligned loads, which fault on
  // other addresses.
  alignas(64) uint8_t low[256];  // the palette's low bytes, then its high bytes
  alignas(64) uint8_t high[256];
};
PairTable g_pairs;

// The split palettes of the byte permutes' short runs: a few palettes, each kept with its entries (compared
// on each use) and taken over round the ring when a new one comes.
struct SplitPalette {
  const uint16_t* source = nullptr;
  uint16_t palette[256];
  alignas(64) uint8_t bytes[512];  // the low bytes, then the high bytes
};
constexpr int kSplitPalettes = 4;
SplitPalette g_split[kSplitPalettes];
// The entry the next miss overwrites. The ring goes by age of filling, not by last use, so a
// palette in steady use is still replaced when its turn comes.
int g_nextSplit = 0;

// A palette's low bytes and its high bytes, as the byte permutes read them.
void SplitPaletteBytes(const uint16_t* palette, uint8_t* low, uint8_t* high) {
  // An entry 0x7C1F gives low 0x1F and high 0x7C.
  for (int i = 0; i < 256; ++i) {
    low[i] = static_cast<uint8_t>(palette[i]);
    high[i] = static_cast<uint8_t>(palette[i] >> 8);
  }
}
#if defined(VYK_DRAW_BYTE_PERMUTES)
// The levels are ordered and tested with >=, so a processor at the byte permute level also takes
// the AVX2 paths.
const int g_widestVectors = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
                                    __builtin_cpu_supports("avx512vl")
                                ? kVectorsBytePermutes
                            : __builtin_cpu_supports("avx2") ? kVectorsAvx2
                                                             : kVectorsPlain;
#else
const int g_widestVectors = kVectorsPlain;
#endif
// The level in use. It must stay defined after g_widestVectors, since globals of one file are
// initialised in order and it would otherwise start from zero.
int g_vectors = g_widestVectors;

// rightLimit goes to the visibility test alone; the clipped walk is not told of it.
void DrawOpaque(int x, int y, const SpriteRecord* r, int rightLimit) {
  if (!r || !r->palette || !r->data) return;
  int left = x + r->xOffset, top = y + r->yOffset;
  if (!Visible(left, top, r, rightLimit)) return;
  // This comes after the visibility test, so an unseen sprite does not replace the pair table, and
  // before the draw, which looks the table up. The area is multiplied in 64 bits so that it cannot
  // overflow an int.
  PreparePalettePairs(r->palette, static_cast<int64_t>(r->width) * r->height);
  if (Inside(left, top, r)) {
    OpaqueThrough(r->data, DestAt(left, top), r->palette);
  } else {
    OpaqueClippedThrough(left, top, r, r->palette);
  }
}

}  // namespace

namespace rlewalk {

// Filling the table takes 65,536 writes, which pays off only over many pixels, so smaller sprites
// leave it as it is. They still use it when it already holds their palette.
void PreparePalettePairs(const uint16_t* palette, int64_t area) {
  if (!palette || area < kPalettePairsPixels || PalettePairs(palette)) return;
  PairTable& t = g_pairs;
  t.source = palette;
  // The pairs are made from this copy, so the table and the entries it is later compared with
  // agree.
  std::memcpy(t.palette, palette, sizeof t.palette);
  for (uint32_t hi = 0; hi < 256; ++hi) {
    const uint32_t high = static_cast<uint32_t>(t.palette[hi]) << 16;
    // The first pixel's index is the low byte, as a little-endian 16-bit read of two indices gives
    // it. Indices 3 then 5 read as 0x0503, whose entry is palette[5] << 16 | palette[3]; stored as
    // 32 bits, palette[3] lands first.
    for (uint32_t lo = 0; lo < 256; ++lo) t.pairs[hi << 8 | lo] = high | t.palette[lo];
  }
  SplitPaletteBytes(t.palette, t.low, t.high);
}

#if defined(VYK_DRAW_BYTE_PERMUTES)
// Each 64-byte plane quarter answers 64 indices; a permute over two of them answers the index's low seven
// bits, and its top bit picks the pair. The loaded indices are put in the order that the in-lane byte
// interleave of low and high bytes leaves the words in pixel order.
// low and high: a palette's low and high bytes, 64-byte aligned.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) uint32_t ReadPaletteBytePermutes(
    const uint8_t* low, const uint8_t* high, uint16_t* out, const uint8_t* s, uint32_t n) {
  const __m512i lo0 = _mm512_load_si512(low), lo1 = _mm512_load_si512(low + 64);
  const __m512i lo2 = _mm512_load_si512(low + 128), lo3 = _mm512_load_si512(low + 192);
  const __m512i hi0 = _mm512_load_si512(high), hi1 = _mm512_load_si512(high + 64);
  const __m512i hi2 = _mm512_load_si512(high + 128), hi3 = _mm512_load_si512(high + 192);
  // Listed from the highest down: the eight-byte groups end up as 0, 4, 1, 5, 2, 6, 3, 7. Each
  // 16-byte lane then has a group of the first 32 pixels in its low half and one of the last 32 in
  // its high half, as the two unpacks below take them.
  const __m512i order = _mm512_set_epi64(7, 3, 6, 2, 5, 1, 4, 0);
  uint32_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i idx = _mm512_maskz_permutexvar_epi64(0xFF, order, _mm512_loadu_si512(s + i));
    // Index 200 has its top bit set and low seven bits 72, so the second pair answers: 72 is byte
    // 8 of that pair's upper quarter, and 192 + 8 = 200.
    const __mmask64 top = _mm512_movepi8_mask(idx);
    const __m512i lo = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(lo0, idx, lo1),
                                              _mm512_permutex2var_epi8(lo2, idx, lo3));
    const __m512i hi = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(hi0, idx, hi1),
                                              _mm512_permutex2var_epi8(hi2, idx, hi3));
    // The low byte goes first in each 16-bit pixel, as the little-endian store needs.
    _mm512_storeu_si512(out + i, _mm512_unpacklo_epi8(lo, hi));
    _mm512_storeu_si512(out + i + 32, _mm512_unpackhi_epi8(lo, hi));
  }
  // A multiple of 64; the caller must convert the remaining pixels.
  return i;
}

#endif

#if defined(VYK_DRAW_BYTE_PERMUTES)
// Reads the shared pair table without asking whose palette it holds, so the caller must first have
// had a non-null PalettePairs for the palette being drawn. Returns the number of pixels done; a
// tail of fewer than 8 is left to the caller.
__attribute__((target("avx2"))) uint32_t ReadPaletteQuads(uint16_t* out, const uint8_t* s, uint32_t n) {
  const uint32_t* pairs = g_pairs.pairs;
  uint32_t i = 0;
  // Single pixels first, so that no wide store splits a cache line (a pair entry whose high index is 0 holds
  // the pixel's colour in its low half).
  for (; i < n && (reinterpret_cast<uintptr_t>(out + i) & 31) != 0; ++i)
    out[i] = static_cast<uint16_t>(pairs[s[i]]);
  for (; i + 32 <= n; i += 32) {
    const __m256i a = PairRead16(pairs, s + i), b = PairRead16(pairs, s + i + 16);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16), b);
  }
  for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), PairRead8(pairs, s + i));
  return i;
}
#endif

// Converts as much of a run as the vector paths can and returns that count, 0 at the plain level.
// It has the same precondition as ReadPaletteQuads. With byte permutes, 100 indices go as 64, then
// 32 when the output is 32-byte aligned, and 96 is returned.
uint32_t ReadPaletteWide(uint16_t* out, const uint8_t* s, uint32_t n) {
  uint32_t i = 0;
#if defined(VYK_DRAW_BYTE_PERMUTES)
  if (g_vectors >= kVectorsBytePermutes && n >= 64)
    i = ReadPaletteBytePermutes(g_pairs.low, g_pairs.high, out, s, n);
  if (g_vectors >= kVectorsAvx2) i += ReadPaletteQuads(out + i, s + i, n - i);
#else
  (void)out;
  (void)s;
  (void)n;
#endif
  return i;
}

// Clamps the wanted level between plain and what the processor supports and returns the level now
// in use. A later call may raise it again, but not past g_widestVectors.
int LimitVectorPaths(int widest) {
  g_vectors = widest < g_widestVectors ? widest : g_widestVectors;
  if (g_vectors < kVectorsPlain) g_vectors = kVectorsPlain;
  return g_vectors;
}

bool VectorsAvx2() { return g_vectors >= kVectorsAvx2; }
bool VectorsBytePermutes() { return g_vectors >= kVectorsBytePermutes; }

// The palette must not be null, since its entries are read on a hit and on a miss. The returned
// bytes belong to the ring: use them before asking for another palette, as the next miss may
// overwrite them.
const uint8_t* PaletteBytes(const uint16_t* palette) {
  for (const SplitPalette& t : g_split) {
    if (t.source == palette && std::memcmp(t.palette, palette, sizeof t.palette) == 0) return t.bytes;
  }
  SplitPalette& t = g_split[g_nextSplit];
  g_nextSplit = (g_nextSplit + 1) % kSplitPalettes;
  t.source = palette;
  std::memcpy(t.palette, palette, sizeof t.palette);
  SplitPaletteBytes(t.palette, t.bytes, t.bytes + 256);
  return t.bytes;
}

// Null unless the table matches both address and entries. The address alone proves nothing:
// TintPalette keeps its address while each tint rewrites it.
const uint32_t* PalettePairs(const uint16_t* palette) {
  const PairTable& t = g_pairs;
  if (!palette || palette != t.source || std::memcmp(t.palette, palette, sizeof t.palette) != 0) return nullptr;
  return t.pairs;
}

}  // namespace rlewalk

// Walks the runs without drawing, because the unclipped drawing and DecodeSprite do not check
// them. The data is a 16-bit run count, then per run a 16-bit skip, two count bytes and the
// pixels, of pixelBytes each. Positions count along rows of kPitch pixels, so a skip to the next
// row includes the part of the pitch beside the sprite.
bool ValidRleSprite(const uint8_t* data, uint32_t size, int32_t width, int32_t height, uint32_t pixelBytes) {
  if (width > kPitch) return false;
  // A sprite of no size (never drawn) may still carry runs, but none with pixels; or no data at all.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (size == 0 && (width == 0 || height == 0)) return true;
  ByteReader r(data, size);
  uint32_t runs = r.U16();
  uint64_t pos = 0;
  // The position is kept in 64 bits too, so adding up skips and runs cannot wrap round and pass
  // the test.
  const uint64_t end = static_cast<uint64_t>(height) * kPitch;
  while (runs--) {
    pos += r.U16();
    const uint32_t quarters = r.U8(), rest = r.U8();  // the count / 4 and the count % 4
    if (!r.ok() || rest > 3) return false;
    const uint32_t n = quarters * 4 + rest;
    if (n > 0) {
      // For width 100, a run of 50 at position 700 starts in column 60 and would end at 110, so it
      // is refused. As width is at most kPitch, this also stops a run from crossing into the next
      // row. Runs without pixels are exempt and may step past the end.
      if (pos >= end || pos % kPitch + n > static_cast<uint64_t>(width)) return false;
    }
    r.Skip(static_cast<size_t>(n) * pixelBytes);
    pos += n;
  }
  return r.ok();
}

// Tests nothing and clips nothing: the caller must know that the data is valid and that the whole
// sprite fits at dest. It does not prepare the pair table but uses a matching one.
void BlitOpaque(const uint8_t* data, uint16_t* dest, const uint16_t* palette) {
  OpaqueThrough(data, dest, palette);
}

void BlitOpaqueClipped(int left, int top, const SpriteRecord* record) {
  if (!record || !record->palette || !record->data || !Visible(left, top, record, kBackBufferWidth)) return;
  OpaqueClippedThrough(left, top, record, record->palette);
}

void DrawSpriteRecord(int x, int y, const SpriteRecord* record) { DrawOpaque(x, y, record, kBackBufferWidth); }

// The limit here is column 632, the end of the play area, where DrawSpriteRecord goes by the full
// 640.
void DrawSprite(int x, int y, int slot, int index) { DrawOpaque(x, y, SlotRecord(slot, index), kPlayAreaRight); }

namespace {

// One run of 16-bit pixels: short runs (the commonest, in character sprites) are copied in eight-byte steps
// without a library call.
inline void DirectRun(uint16_t* d, const uint8_t* s, uint32_t n, uint32_t) {
  if (n > 64) {
    std::memcpy(d, s, n * 2);
    return;
  }
  uint32_t bytes = n * 2, i = 0;
  auto* out = reinterpret_cast<uint8_t*>(d);
  // Five pixels are 10 bytes: one eight-byte step, then one pixel below. The memcpy calls allow
  // the source to lie at any address.
  for (; i + 8 <= bytes; i += 8) {
    uint64_t v;
    std::memcpy(&v, s + i, 8);
    std::memcpy(out + i, &v, 8);
  }
  for (; i < bytes; i += 2) {
    uint16_t v;
    std::memcpy(&v, s + i, 2);
    std::memcpy(out + i, &v, 2);
  }
}

}  // namespace

// The sprite data holds finished 16-bit pixels, copied unchanged, so no palette is needed and the
// data must already be in the display's format.
void DrawDirectSprite(int x, int y, int slot, int index) {
  const SpriteRecord* r = SlotRecord(slot, index);
  if (!r || !r->data) return;
  int left = x + r->xOffset, top = y + r->yOffset;
  if (!Visible(left, top, r, kPlayAreaRight)) return;
  if (Inside(left, top, r)) {
    WalkFast<2>(r->data, DestAt(left, top), DirectRun);
  } else {
    WalkClipped<2>(left, top, r, DirectRun);
  }
}

namespace {

// The shared dispatch of the translucent, blended and tinted draws.
void Dispatch(int x, int y, const SpriteRecord* r, UnclippedBlitter fast, ClippedBlitter clipped) {
  // A null blitter means the table has no entry for this effect, and nothing is drawn.
  if (!r || !r->data || !r->palette || !fast || !clipped) return;
  PreparePalettePairs(r->palette, static_cast<int64_t>(r->width) * r->height);
  int left = x + r->xOffset, top = y + r->yOffset;
  // There is no visibility test here: a sprite of no size, or one partly or wholly outside, goes
  // to the clipped blitter, which must reject what cannot be seen.
  if (r->width > 0 && r->height > 0 && Inside(left, top, r)) {
    fast(r->data, DestAt(left, top), r->palette);
  } else {
    clipped(left, top, r);
  }
}

// The colour indexes the tables unchecked, so pass one of the kTint constants. The pair table is
// not prepared, because the pixels come through TintPalette and not through the record's palette.
void DispatchTint(int x, int y, const SpriteRecord* r, int colour, int level) {
  if (!r || !r->data || !r->palette || level < 0 || level > 8) return;
  UnclippedTintBlitter fast = BlitterTables.tint[colour];
  ClippedTintBlitter clipped = BlitterTables.tintClipped[colour];
  if (!fast || !clipped) return;
  int left = x + r->xOffset, top = y + r->yOffset;
  if (r->width > 0 && r->height > 0 && Inside(left, top, r)) {
    fast(r->data, DestAt(left, top), r->palette, level);
  } else {
    clipped(left, top, r, level);
  }
}

}  // namespace

void DrawSpriteRecordTranslucent(int x, int y, const SpriteRecord* record, int level) {
  // Must come before the tables are indexed; levels run from 0 to 8.
  if (level < 0 || level > 8) return;
  Dispatch(x, y, record, BlitterTables.translucent[level], BlitterTables.translucentClipped[level]);
}

void DrawSpriteTranslucent(int x, int y, int slot, int index, int level) {
  DrawSpriteRecordTranslucent(x, y, SlotRecord(slot, index), level);
}

void DrawSpriteRecordBlended(int x, int y, const SpriteRecord* record, int mode) {
  // Modes count from 1, so 0 draws nothing.
  if (mode < 1 || mode > 9) return;
  Dispatch(x, y, record, BlitterTables.blend[mode], BlitterTables.blendClipped[mode]);
}

void DrawSpriteRecordWhiteTint(int x, int y, const SpriteRecord* r, int level) {
  DispatchTint(x, y, r, kTintWhite, level);
}
void DrawSpriteRecordRedTint(int x, int y, const SpriteRecord* r, int level) {
  DispatchTint(x, y, r, kTintRed, level);
}
void DrawSpriteRecordGreenTint(int x, int y, const SpriteRecord* r, int level) {
  DispatchTint(x, y, r, kTintGreen, level);
}
void DrawSpriteRecordBlueTint(int x, int y, const SpriteRecord* r, int level) {
  DispatchTint(x, y, r, kTintBlue, level);
}

namespace {

// Moves a channel level eighths of the way to its maximum, rounding down: 10 towards 31 at level 4
// is 10 + 84 / 8 = 20. Level 0 keeps it and level 8 gives the maximum. c must not exceed max, or
// the unsigned difference wraps.
inline uint32_t TowardMax(uint32_t c, uint32_t max, int level) {
  return c + ((max - c) * static_cast<uint32_t>(level)) / 8;
}

template <bool k565>
void BuildTint(const uint16_t* palette, int colour, int level) {
  constexpr uint32_t kRedShift = k565 ? 11 : 10;
  constexpr uint32_t kGreenMax = k565 ? 63 : 31;
  const bool red = colour == kTintWhite || colour == kTintRed;
  const bool green = colour == kTintWhite || colour == kTintGreen;
  const bool blue = colour == kTintWhite || colour == kTintBlue;
  for (int i = 0; i < 256; ++i) {
    // Each entry is read before the same entry is written, so TintPalette may itself be the
    // source.
    uint32_t p = palette[i];
    uint32_t r = (p >> kRedShift) & 31, g = (p >> 5) & kGreenMax, b = p & 31;
    if (red) r = TowardMax(r, 31, level);
    if (green) g = TowardMax(g, kGreenMax, level);
    if (blue) b = TowardMax(b, 31, level);
    TintPalette[i] = static_cast<uint16_t>((r << kRedShift) | (g << 5) | b);  // 5-5-5: bit 15 becomes 0
  }
}

}  // namespace

// A PixelFormat other than 16, including the undecided 0, is treated as 5-5-5. The level is
// expected to be 0 to 8.
void BuildTintPalette(const uint16_t* palette, int colour, int level) {
  if (!palette || colour < 0 || colour > 3) return;
  if (PixelFormat == 16) {
    BuildTint<true>(palette, colour, level);
  } else {
    BuildTint<false>(palette, colour, level);
  }
}

// Format and colour are template arguments so that each combination is a plain function that fits
// a table of blitters; the level stays a run-time argument.
template <bool k565, int kColour>
void BlitTinted(const uint8_t* data, uint16_t* dest, const uint16_t* palette, int level) {
  BuildTint<k565>(palette, kColour, level);
  OpaqueThrough(data, dest, TintPalette);
}

template <bool k565, int kColour>
void BlitTintedClipped(int left, int top, const SpriteRecord* record, int level) {
  // Tested before the build, so a sprite that cannot be seen costs no palette work and leaves
  // TintPalette alone.
  if (!record || !record->palette || !record->data || !Visible(left, top, record, kBackBufferWidth)) return;
  BuildTint<k565>(record->palette, kColour, level);
  OpaqueClippedThrough(left, top, record, TintPalette);
}

#define VYK_TINTS(k565)                                                                        \
  template void BlitTinted<k565, kTintWhite>(const uint8_t*, uint16_t*, const uint16_t*, int); \
  template void BlitTinted<k565, kTintRed>(const uint8_t*, uint16_t*, const uint16_t*, int);   \
  template void BlitTinted<k565, kTintGreen>(const uint8_t*, uint16_t*, const uint16_t*, int); \
  template void BlitTinted<k565, kTintBlue>(const uint8_t*, uint16_t*, const uint16_t*, int);  \
  template void BlitTintedClipped<k565, kTintWhite>(int, int, const SpriteRecord*, int);       \
  template void BlitTintedClipped<k565, kTintRed>(int, int, const SpriteRecord*, int);         \
  template void BlitTintedClipped<k565, kTintGreen>(int, int, const SpriteRecord*, int);       \
  template void BlitTintedClipped<k565, kTintBlue>(int, int, const SpriteRecord*, int);
// The template bodies are in this file, so other files can link only to the instances made here:
// eight for each format.
VYK_TINTS(false)
VYK_TINTS(true)
#undef VYK_TINTS

void CopyFaceMask(const uint8_t* bytes, uint32_t length) {
  // A null source gives an empty mask. Bytes past the capacity are dropped and the unused rest is
  // zeroed. A mask chosen by SelectFaceMask stays in force over this copy.
  if (!bytes) length = 0;
  FaceMaskLength = length < kFaceMaskCapacity ? length : kFaceMaskCapacity;
  if (FaceMaskLength) std::memcpy(FaceMask, bytes, FaceMaskLength);
  std::memset(FaceMask + FaceMaskLength, 0, kFaceMaskCapacity - FaceMaskLength);
}

// Null goes back to the mask held in FaceMask.
void SelectFaceMask(const uint8_t* mask, uint32_t length) {
  g_faceMask = mask;
  g_faceMaskLength = mask ? length : 0;
}

namespace {

// One channel: floor(S * a / 256) + floor(D * (255 - a) / 256).
inline uint32_t Mix(uint32_t s, uint32_t d, uint32_t a) { return ((s * a) >> 8) + ((d * (255 - a)) >> 8); }

template <bool k565>
inline uint16_t MaskPixel(uint16_t s, uint16_t d, uint32_t a) {
  // Green is mixed by its upper five bits, and its lowest bit is taken from the sprite pixel. Mix
  // yields at most 30 from five-bit channels, so no sum carries into the neighbouring channel.
  if (k565) {
    uint32_t r = Mix(s >> 11, d >> 11, a), g = Mix((s >> 6) & 31, (d >> 6) & 31, a), b = Mix(s & 31, d & 31, a);
    return static_cast<uint16_t>((r << 11) | (g << 6) | (s & 0x20) | b);
  }
  uint32_t r = Mix((s >> 10) & 31, (d >> 10) & 31, a), g = Mix((s >> 5) & 31, (d >> 5) & 31, a),
           b = Mix(s & 31, d & 31, a);
  return static_cast<uint16_t>((s & 0x8000) | (r << 10) | (g << 5) | b);
}

template <bool k565>
inline void MaskPut(uint16_t* d, uint16_t s, uint32_t pos) {
  const uint8_t* mask = g_faceMask ? g_faceMask : FaceMask;
  const uint32_t length = g_faceMask ? g_faceMaskLength : FaceMaskLength;
  // A position past the end of the mask counts as 0, which leaves the background as it is.
  uint32_t a = pos < length ? mask[pos] : 0;
  // Full cover is copied, not mixed, because Mix would darken it: a channel of 31 at 255 comes out
  // as 30.
  if (a == 255) {
    *d = s;
  } else if (a != 0) {
    *d = MaskPixel<k565>(s, *d, a);
  }
}

template <bool k565>
void MaskRun(uint16_t* d, const uint8_t* s, uint32_t n, uint32_t pos) {
  for (uint32_t i = 0; i < n; ++i) MaskPut<k565>(d + i, LoadU16LE(s + 2 * i), pos + i);
}

// k565 must match the sprite's and the screen's pixel format; nothing here compares it with
// PixelFormat.
template <bool k565>
void DrawMasked(int x, int y, int slot, int index) {
  const SpriteRecord* r = SlotRecord(slot, index);
  if (!r || !r->data) return;
  int left = x + r->xOffset, top = y + r->yOffset;
  if (!Visible(left, top, r, kPlayAreaRight)) return;
  if (Inside(left, top, r)) {
    WalkFast<2>(r->data, DestAt(left, top), MaskRun<k565>);
  } else {
    WalkClipped<2>(left, top, r, MaskRun<k565>);
  }
}

}  // namespace

void DrawMaskedSprite555(int x, int y, int slot, int index) { DrawMasked<false>(x, y, slot, index); }
void DrawMaskedSprite565(int x, int y, int slot, int index) { DrawMasked<true>(x, y, slot, index); }

// Unpacks a palette sprite into width x height pixels without gaps between rows; the caller
// provides that room. The runs are not checked here, so the data must have passed ValidRleSprite
// with one byte per pixel.
void DecodeSprite(int slot, int index, uint16_t* picture) {
  const SpriteRecord* r = SlotRecord(slot, index);
  if (!r || !picture || r->width < 1 || r->height < 1) return;
  const uint64_t width = static_cast<uint64_t>(r->width), area = width * static_cast<uint64_t>(r->height);
  if (!r->data || !r->palette) {
    std::memset(picture, 0, area * sizeof *picture);
    return;
  }
  // The picture is written once, front to back: the gap before each run cleared, the run read through the
  // palette. A checked sprite's runs lie inside its rows and in order, so each run lands behind the one before
  // it. With byte permutes the runs' fronts go 64 pixels at a time through the palette split into its low and
  // high bytes (the pair table's split when it holds this palette, else made here: the drawing's pair table is
  // neither needed nor made), the rest through the pair table when it holds this palette.
  const uint32_t* pairs = PalettePairs(r->palette);
#if defined(VYK_DRAW_BYTE_PERMUTES)
  const bool permutes = g_vectors >= kVectorsBytePermutes;
  alignas(64) uint8_t ownLow[256];
  alignas(64) uint8_t ownHigh[256];
  const uint8_t* low = g_pairs.low;
  const uint8_t* high = g_pairs.high;
  // Without a pair table for this palette, the split bytes in g_pairs belong to another one and
  // would give wrong colours.
  if (permutes && !pairs) {
    SplitPaletteBytes(r->palette, ownLow, ownHigh);
    low = ownLow;
    high = ownHigh;
  }
#endif
  const uint8_t* p = r->data;
  uint32_t runs = LoadU16LE(p);
  p += 2;
  uint64_t pos = 0, written = 0;
  while (runs--) {
    pos += LoadU16LE(p);
    const uint32_t n = p[2] * 4u + p[3];
    p += 4;
    if (n > 0) {
      // Converts a position in pitch-wide rows to one in the packed picture: at width 100,
      // position 1290 is row 2, column 10, and so pixel 210.
      const uint64_t at = (pos / kPitch) * width + pos % kPitch;
      if (at > written) std::memset(picture + written, 0, (at - written) * sizeof *picture);
      uint32_t done = 0;
#if defined(VYK_DRAW_BYTE_PERMUTES)
      if (permutes && n >= 64) done = ReadPaletteBytePermutes(low, high, picture + at, p, n);
#endif
      ReadPalette(picture + at + done, p + done, n - done, r->palette, pairs);
      // Everything before written is final, so the next gap is cleared from there and no run is
      // wiped.
      if (at + n > written) written = at + n;
    }
    p += n;
    pos += n;
  }
  if (area > written) std::memset(picture + written, 0, (area - written) * sizeof *picture);
}

namespace {

// The reduction's step (256 / scale in 8.8 fixed point) and size; false when the scale is refused (only
// reduction: an enlargement would repeat rows without a bound).
bool ReducedSize(int width, int height, float scale, uint32_t* step, int* dw, int* dh) {
  // Written as a negated range so that a NaN scale, which fails both comparisons, is refused too.
  // Scale 0.75 gives step 341, about 1.33 source pixels per output pixel, and turns width 100 into
  // 75.
  if (!(scale > 0.0f && scale <= 1.0f) || width < 1 || height < 1) return false;
  *step = static_cast<uint32_t>(256.0 / scale);
  *dw = static_cast<int>(width * scale);
  *dh = static_cast<int>(height * scale);
  return true;
}

// x counts from the play area's left edge, not the back buffer's; callers add kPlayAreaLeft when
// they form the address. The whole picture must fit, as there is no clipping.
bool FitsPlayArea(int x, int y, int dw, int dh) {
  return x >= 0 && y >= 0 && x < kPlayAreaWidth && y < kBackBufferHeight && x + dw <= kPlayAreaWidth &&
         y + dh <= kBackBufferHeight;
}

// The nearest-neighbour walk: dw x dh pixels into rows `pitch` apart.
void ReduceInto(const uint16_t* picture, int width, int height, uint32_t step, int dw, int dh, uint16_t* to,
                ptrdiff_t pitch) {
  const uint16_t* srcRow = picture;
  int sourceRow = 0;
  uint32_t rowFraction = 0;
  for (int row = 0; row < dh; ++row) {
    uint16_t* d = to + row * pitch;
    uint32_t column = 0, fraction = 0;
    for (int i = 0; i < dw; ++i) {
      // The fraction carries between pixels: step 341 reads columns 0, 1, 2, 3, 5. The clamp keeps
      // the read inside the row.
      d[i] = srcRow[column < static_cast<uint32_t>(width) ? column : width - 1];
      fraction += step;
      column += fraction >> 8;
      fraction &= 0xFF;
    }
    rowFraction += step;
    int advance = static_cast<int>(rowFraction >> 8);
    rowFraction &= 0xFF;
    // An advance past the last row is not taken and the current row is used again, so srcRow stays
    // inside the picture.
    if (sourceRow + advance < height) {
      sourceRow += advance;
      srcRow += static_cast<ptrdiff_t>(advance) * width;
    }
  }
}

}  // namespace

// Draws nothing unless the whole reduced picture fits. BackBufferPixels is used directly, so the
// frame must be locked.
void DrawScaledPicture(int x, int y, int width, int height, const uint16_t* picture, float scale) {
  uint32_t step = 0;
  int dw = 0, dh = 0;
  if (!picture || !ReducedSize(width, height, scale, &step, &dw, &dh) || !FitsPlayArea(x, y, dw, dh)) return;
  ReduceInto(picture, width, height, step, dw, dh,
             BackBufferPixels + static_cast<ptrdiff_t>(y) * kPitch + x + kPlayAreaLeft, kPitch);
}

// Copies whole rows, zero pixels included, so nothing behind the picture shows through. The source
// rows are packed, width pixels apart.
void DrawPicture(int x, int y, int width, int height, const uint16_t* picture) {
  if (!picture || width < 1 || height < 1 || !FitsPlayArea(x, y, width, height)) return;
  uint16_t* d = BackBufferPixels + static_cast<ptrdiff_t>(y) * kPitch + x + kPlayAreaLeft;
  for (int row = 0; row < height; ++row) {
    std::memcpy(d + static_cast<ptrdiff_t>(row) * kPitch, picture + static_cast<ptrdiff_t>(row) * width,
                static_cast<size_t>(width) * 2);
  }
}
