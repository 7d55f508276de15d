#include "gfx/blend.h"

#include <cstring>
#include <type_traits>

#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/rlewalk.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

BlitterTableSet BlitterTables{};
BlendLookupTableSet BlendLookupTables{};

namespace {

using namespace rlewalk;

// The channel layout of a format. 5-5-5 pixels keep bit 15 clear in every result, whatever the destination
// held there.
template <bool k565>
struct Layout {
  static constexpr int kRedShift = k565 ? 11 : 10;
  static constexpr uint32_t kRed = k565 ? 0xF800u : 0x7C00u;
  static constexpr uint32_t kGreen = k565 ? 0x07E0u : 0x03E0u;
  static constexpr uint32_t kBlue = 0x001Fu;
  static constexpr uint32_t kGreenMax = k565 ? 63u : 31u;
  static constexpr uint32_t kValid = kRed | kGreen | kBlue;
  // The pixel spread over 32 bits with green in the upper half: each channel gets three spare bits above it,
  // so a weighted sum of eighths cannot carry into the next channel.
  static constexpr uint32_t kSpread = k565 ? 0x07E0F81Fu : 0x03E07C1Fu;
  // Every channel without its lowest bit: (S ^ D) masked with it and halved stays within each channel.
  static constexpr uint32_t kHalf = kValid & ~((1u << kRedShift) | (1u << 5) | 1u);
  // D >> 1 masked with it: each channel halved, nothing shifted in from the channel above.
  static constexpr uint32_t kShadow = (kValid >> 1) & ~((1u << (kRedShift - 1)) | (1u << 4));
};

static_assert(Layout<false>::kShadow == 0x3DEF && Layout<true>::kShadow == 0x7BEF);
static_assert(Layout<false>::kHalf == 0x7BDE && Layout<true>::kHalf == 0xF7DE);

// floor((k * S + (8 - k) * D) / 8) on every channel. Level 4 halves the packed pixels; the other levels weigh
// each channel in 16 bits, which the compiler turns into eight pixels per instruction (measured faster than
// spreading the pixel over 32 bits with the 0x07E0F81F mask, whose results are the same).
template <bool k565, int kLevel>
inline uint16_t Translucent(uint16_t s, uint16_t d) {
  using L = Layout<k565>;
  if constexpr (kLevel == 4) {
    return static_cast<uint16_t>((s & d & L::kValid) + (((s ^ d) & L::kHalf) >> 1));
  } else {
    constexpr uint16_t kS = kLevel, kD = 8 - kLevel;
    const uint16_t r =
        static_cast<uint16_t>((((s >> L::kRedShift) & 31) * kS + ((d >> L::kRedShift) & 31) * kD) >> 3);
    const uint16_t g =
        static_cast<uint16_t>((((s >> 5) & L::kGreenMax) * kS + ((d >> 5) & L::kGreenMax) * kD) >> 3);
    const uint16_t b = static_cast<uint16_t>(((s & 31) * kS + (d & 31) * kD) >> 3);
    return static_cast<uint16_t>((r << L::kRedShift) | (g << 5) | b);
  }
}

// The table modes read, besides the tables themselves (which hold blue as it stands), copies of the red and
// green entries already moved into their channel's place, indexed by the destination's channel bits and the
// sprite's value: one mask, one shift and one or per channel, and no shift of the results.
struct PlacedTables {
  uint16_t red[1024];
  uint16_t green[4096];  // 1,024 used in 5-5-5
};
PlacedTables g_placed[10];  // by mode, for the format of the last InitBlendTables

template <bool k565>
inline uint16_t ThroughTables(uint32_t s, uint32_t d, const uint16_t (*t5)[32], const PlacedTables& placed) {
  using L = Layout<k565>;
  const uint32_t r = placed.red[((d & L::kRed) >> (L::kRedShift - 5)) | ((s >> L::kRedShift) & 31)];
  const uint32_t g = k565 ? placed.green[((d & L::kGreen) << 1) | ((s >> 5) & 63)]
                          : placed.green[(d & L::kGreen) | ((s >> 5) & 31)];
  const uint32_t b = (&t5[0][0])[((d & 31) << 5) | (s & 31)];
  return static_cast<uint16_t>(r | g | b);
}

template <class T>
inline T Max(T a, T b) {
  return a > b ? a : b;
}
template <class T>
inline T Min(T a, T b) {
  return a < b ? a : b;
}

template <bool k565, int kMode>
inline uint16_t Blend(uint32_t s, uint32_t d) {
  using L = Layout<k565>;
  const BlendLookupTableSet& t = BlendLookupTables;
  if constexpr (kMode == kBlendShadow) {
    return static_cast<uint16_t>((d >> 1) & L::kShadow);
  } else if constexpr (kMode == kBlendLighten) {
    return static_cast<uint16_t>(Max(s & L::kRed, d & L::kRed) | Max(s & L::kGreen, d & L::kGreen) |
                                 Max(s & L::kBlue, d & L::kBlue));
  } else if constexpr (kMode == kBlendDarken) {
    return static_cast<uint16_t>(Min(s & L::kRed, d & L::kRed) | Min(s & L::kGreen, d & L::kGreen) |
                                 Min(s & L::kBlue, d & L::kBlue));
  } else if constexpr (kMode == kBlendDodge) {
    return ThroughTables<k565>(s, d, t.dodge5, g_placed[kBlendDodge]);
  } else if constexpr (kMode == kBlendScreen) {
    return ThroughTables<k565>(s, d, t.screen5, g_placed[kBlendScreen]);
  } else if constexpr (kMode == kBlendScreenOfDodge) {
    return ThroughTables<k565>(s, d, t.screenOfDodge5, g_placed[kBlendScreenOfDodge]);
  } else if constexpr (kMode == kBlendBurn) {
    return ThroughTables<k565>(s, d, t.burn5, g_placed[kBlendBurn]);
  } else {
    static_assert(kMode == kBlendDifference);
    return ThroughTables<k565>(s, d, t.difference5, g_placed[kBlendDifference]);
  }
}

// The arithmetic kinds are computed in batches: the palette colours of a stretch of the run are gathered
// first, so that the mixing loop runs over plain arrays and the compiler can do several pixels per
// instruction. The batch is long enough that the gathered colours' 8-byte stores have left the store buffer
// before the vector loop loads them 32 bytes at a time (at 64 pixels each such load waited on the stores:
// a third of the time of the table modes). The table kinds without AVX2 gain nothing from it and mix as
// they read.
constexpr uint32_t kBatch = 512;

// The mixing loop over a batch on the plain path: the baseline (SSE2) as the compiler vectorises the rule.
template <bool k565, int kLevel>
void MixTranslucent(uint16_t* d, const uint16_t* colours, uint32_t m) {
  for (uint32_t i = 0; i < m; ++i) d[i] = Translucent<k565, kLevel>(colours[i], d[i]);
}
#if defined(__x86_64__) && defined(__GNUC__)
#define VYK_BLEND_AVX2 1
// The target of the routines that use the byte permutes (with AVX-512 VBMI the processor has the BW and VL forms).
#define VYK_BYTE_PERMUTES __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))
// The translucency rule on sixteen pixels in 16-bit lanes, each channel kept in its place: k S + (8 - k) D is
// at most 8 times the channel's largest value, which fits the lane for green and blue (16,128 for 6-bit
// green) as a low product; red, at the top of the lane, is weighed through the high half of the products with
// k and 8 - k moved up 13 bits: R k << 8 (or << 7 in 5-5-5), whose sum keeps the red bits of the floor of its
// eighth at the red bits' place. Level 4 halves the packed pixels as the plain rule does.
template <bool k565, int kLevel>
struct TranslucentMix {
  static constexpr bool kTwoAtOnce = false;
  __attribute__((target("avx2"))) static inline __m256i Apply(__m256i S, __m256i D) {
    using L = Layout<k565>;
    if constexpr (kLevel == 4) {
      const __m256i both =
          _mm256_and_si256(_mm256_and_si256(S, D), _mm256_set1_epi16(static_cast<short>(L::kValid)));
      const __m256i half =
          _mm256_and_si256(_mm256_xor_si256(S, D), _mm256_set1_epi16(static_cast<short>(L::kHalf)));
      return _mm256_add_epi16(both, _mm256_srli_epi16(half, 1));
    } else {
      const __m256i mr = _mm256_set1_epi16(static_cast<short>(L::kRed));
      const __m256i mg = _mm256_set1_epi16(static_cast<short>(L::kGreen)), mb = _mm256_set1_epi16(31);
      const __m256i ks = _mm256_set1_epi16(kLevel), kd = _mm256_set1_epi16(8 - kLevel);
      const __m256i hs = _mm256_set1_epi16(static_cast<short>(kLevel << 13));
      const __m256i hd = _mm256_set1_epi16(static_cast<short>((8 - kLevel) << 13));
      const __m256i r = _mm256_and_si256(_mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(S, mr), hs),
                                                          _mm256_mulhi_epu16(_mm256_and_si256(D, mr), hd)),
                                         mr);
      const __m256i g =
          _mm256_and_si256(_mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(S, mg), ks),
                                                              _mm256_mullo_epi16(_mm256_and_si256(D, mg), kd)),
                                             3),
                           mg);
      const __m256i b = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(S, mb), ks),
                                                           _mm256_mullo_epi16(_mm256_and_si256(D, mb), kd)),
                                          3);
      return _mm256_or_si256(_mm256_or_si256(r, g), b);
    }
  }
  VYK_BYTE_PERMUTES __attribute__((always_inline)) static inline __m256i ApplyPermutes(__m256i S, __m256i D) {
    return Apply(S, D);
  }
  // The same rule on 32 pixels in a 512-bit register (the byte permutes' processors have AVX-512 BW).
  VYK_BYTE_PERMUTES __attribute__((always_inline)) static inline __m512i Apply512(__m512i S, __m512i D) {
    using L = Layout<k565>;
    if constexpr (kLevel == 4) {
      const __m512i both =
          _mm512_and_si512(_mm512_and_si512(S, D), _mm512_set1_epi16(static_cast<short>(L::kValid)));
      const __m512i half =
          _mm512_and_si512(_mm512_xor_si512(S, D), _mm512_set1_epi16(static_cast<short>(L::kHalf)));
      return _mm512_add_epi16(both, _mm512_srli_epi16(half, 1));
    } else {
      const __m512i mr = _mm512_set1_epi16(static_cast<short>(L::kRed));
      const __m512i mg = _mm512_set1_epi16(static_cast<short>(L::kGreen)), mb = _mm512_set1_epi16(31);
      const __m512i ks = _mm512_set1_epi16(kLevel), kd = _mm512_set1_epi16(8 - kLevel);
      const __m512i hs = _mm512_set1_epi16(static_cast<short>(kLevel << 13));
      const __m512i hd = _mm512_set1_epi16(static_cast<short>((8 - kLevel) << 13));
      const __m512i r = _mm512_and_si512(_mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(S, mr), hs),
                                                          _mm512_mulhi_epu16(_mm512_and_si512(D, mr), hd)),
                                         mr);
      const __m512i g =
          _mm512_and_si512(_mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(S, mg), ks),
                                                              _mm512_mullo_epi16(_mm512_and_si512(D, mg), kd)),
                                             3),
                           mg);
      const __m512i b = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(S, mb), ks),
                                                           _mm512_mullo_epi16(_mm512_and_si512(D, mb), kd)),
                                          3);
      return _mm512_or_si512(_mm512_or_si512(r, g), b);
    }
  }
};

// A mixing rule M over the run: straight from the palette's pair table, sixteen pixels at a time (no batch
// of colours stored and loaded again). Answers how many pixels it mixed.
template <class M>
__attribute__((target("avx2"))) uint32_t MixPairsAvx2(uint16_t* d, const uint8_t* s, uint32_t n,
                                                      const uint32_t* pairs) {
  uint32_t i = 0;
  if constexpr (M::kTwoAtOnce) {
    for (; i + 32 <= n; i += 32) {
      const __m256i S0 = PairRead16(pairs, s + i), S1 = PairRead16(pairs, s + i + 16);
      const __m256i D0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
      const __m256i D1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i + 16));
      const __m256i R0 = M::Apply(S0, D0), R1 = M::Apply(S1, D1);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), R0);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 16), R1);
    }
  }
  for (; i + 16 <= n; i += 16) {
    const __m256i S = PairRead16(pairs, s + i);
    const __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), M::Apply(S, D));
  }
  return i;
}

// The same over a batch of colours already read.
template <class M>
__attribute__((target("avx2"))) uint32_t MixColoursAvx2(uint16_t* d, const uint16_t* colours, uint32_t m) {
  uint32_t i = 0;
  for (; i + 16 <= m; i += 16) {
    const __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + i));
    const __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), M::Apply(S, D));
  }
  return i;
}

// The front of the run straight from the pairs where AVX2 is the widest path in use (with the byte permutes
// the batched read is faster); the run is moved past what was mixed.
template <class M>
inline void MixFrontFromPairs(uint16_t*& d, const uint8_t*& s, uint32_t& n, const uint32_t* pairs) {
  if (!pairs || !VectorsAvx2() || VectorsBytePermutes()) return;
  const uint32_t done = MixPairsAvx2<M>(d, s, n, pairs);
  d += done;
  s += done;
  n -= done;
}

// Eight colours through the palette into one register: each two joined in 32 bits and inserted, so no colour
// is stored for a vector load to wait on.
__attribute__((target("avx2"))) inline __m128i PaletteRead8(const uint16_t* palette, const uint8_t* s) {
  uint64_t x;
  std::memcpy(&x, s, 8);
  const auto pair = [palette](uint64_t v) {
    return static_cast<int>(palette[v & 0xFF] | static_cast<uint32_t>(palette[(v >> 8) & 0xFF]) << 16);
  };
  __m128i v = _mm_cvtsi32_si128(pair(x));
  v = _mm_insert_epi32(v, pair(x >> 16), 1);
  v = _mm_insert_epi32(v, pair(x >> 32), 2);
  return _mm_insert_epi32(v, pair(x >> 48), 3);
}
template <bool kPairs>
__attribute__((target("avx2"), always_inline)) inline __m256i ColoursRead16(const uint16_t* palette,
                                                                            const uint32_t* pairs,
                                                                            const uint8_t* s) {
  if constexpr (kPairs) {
    (void)palette;
    return PairRead16(pairs, s);
  } else {
    (void)pairs;
    return _mm256_inserti128_si256(_mm256_castsi128_si256(PaletteRead8(palette, s)), PaletteRead8(palette, s + 8),
                                   1);
  }
}

// A run of at least sixteen pixels mixed sixteen at a time with its colours read into registers (what a
// character's short runs need: no batch of colours stored and loaded again, and no pixel left to a scalar
// tail). The last sixteen are mixed first, from the destination as it stood; the step that overlaps them
// writes the same words, and their own store comes last.
template <class M, bool kPairs>
__attribute__((target("avx2"))) void MixInRegistersAvx2(uint16_t* d, const uint8_t* s, uint32_t n,
                                                        const uint16_t* palette, const uint32_t* pairs) {
  const uint32_t last = n - 16;
  const __m256i tail = M::Apply(ColoursRead16<kPairs>(palette, pairs, s + last),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + last)));
  for (uint32_t i = 0; i < last; i += 16) {
    const __m256i S = ColoursRead16<kPairs>(palette, pairs, s + i);
    const __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), M::Apply(S, D));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + last), tail);
}
// The same with the byte permutes' forms of the rules.
template <class M, bool kPairs>
VYK_BYTE_PERMUTES void MixInRegistersPermutes(uint16_t* d, const uint8_t* s, uint32_t n, const uint16_t* palette,
                                              const uint32_t* pairs) {
  const uint32_t last = n - 16;
  const __m256i tail = M::ApplyPermutes(ColoursRead16<kPairs>(palette, pairs, s + last),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + last)));
  for (uint32_t i = 0; i < last; i += 16) {
    const __m256i S = ColoursRead16<kPairs>(palette, pairs, s + i);
    const __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), M::ApplyPermutes(S, D));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + last), tail);
}

// Below this length the byte permutes' batched read (64 pixels a step) gives way to one step of the same
// read under masks, straight into registers.
constexpr uint32_t kPermutedRun = 64;

// A palette's split bytes (PaletteBytes) in the registers of the byte permutes: the low bytes of entries 0-63,
// 64-127, 128-191, 192-255, then the high bytes.
struct SplitTables {
  __m512i lo[4], hi[4];
};
VYK_BYTE_PERMUTES __attribute__((always_inline)) inline SplitTables LoadSplitTables(const uint8_t* bytes) {
  SplitTables t;
  for (int k = 0; k < 4; ++k) {
    t.lo[k] = _mm512_load_si512(bytes + 64 * k);
    t.hi[k] = _mm512_load_si512(bytes + 256 + 64 * k);
  }
  return t;
}

// A run shorter than 64 pixels with the byte permutes: its indices loaded under a mask, read through the split
// tables 64 at a time as ReadPaletteBytePermutes reads them, and mixed sixteen at a time with the destination
// loaded and stored under masks, so no pixel is read or written past the run and none is left to a scalar
// tail.
template <class M>
VYK_BYTE_PERMUTES __attribute__((always_inline)) inline void MixPermutedShortRun(uint16_t* d, const uint8_t* s,
                                                                                 uint32_t n,
                                                                                 const SplitTables& t) {
  const __mmask64 covered = n >= 64 ? ~0ull : (1ull << n) - 1;
  const __m512i order = _mm512_set_epi64(7, 3, 6, 2, 5, 1, 4, 0);
  const __m512i idx = _mm512_maskz_permutexvar_epi64(0xFF, order, _mm512_maskz_loadu_epi8(covered, s));
  const __mmask64 top = _mm512_movepi8_mask(idx);
  const __m512i lo = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(t.lo[0], idx, t.lo[1]),
                                            _mm512_permutex2var_epi8(t.lo[2], idx, t.lo[3]));
  const __m512i hi = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(t.hi[0], idx, t.hi[1]),
                                            _mm512_permutex2var_epi8(t.hi[2], idx, t.hi[3]));
  const __m512i first = _mm512_unpacklo_epi8(lo, hi), second = _mm512_unpackhi_epi8(lo, hi);
  if constexpr (requires { M::Apply512(first, second); }) {  // 32 pixels a step where the rule has the form
    const __mmask32 m0 = n >= 32 ? ~0u : (1u << n) - 1;
    _mm512_mask_storeu_epi16(d, m0, M::Apply512(first, _mm512_maskz_loadu_epi16(m0, d)));
    if (n > 32) {
      const __mmask32 m1 = static_cast<__mmask32>((1ull << (n - 32)) - 1);
      _mm512_mask_storeu_epi16(d + 32, m1, M::Apply512(second, _mm512_maskz_loadu_epi16(m1, d + 32)));
    }
    return;
  }
  const __m256i S[4] = {
      _mm512_maskz_extracti64x4_epi64(0xF, first, 0), _mm512_maskz_extracti64x4_epi64(0xF, first, 1),
      _mm512_maskz_extracti64x4_epi64(0xF, second, 0), _mm512_maskz_extracti64x4_epi64(0xF, second, 1)};
  for (uint32_t k = 0; k < 4 && 16 * k < n; ++k) {
    const uint32_t left = n - 16 * k;
    const __mmask16 m = left >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << left) - 1);
    const __m256i D = _mm256_maskz_loadu_epi16(m, d + 16 * k);
    _mm256_mask_storeu_epi16(d + 16 * k, m, M::ApplyPermutes(S[k], D));
  }
}
template <class M>
VYK_BYTE_PERMUTES void MixPermutedShortRun(uint16_t* d, const uint8_t* s, uint32_t n, const uint8_t* bytes) {
  MixPermutedShortRun<M>(d, s, n, LoadSplitTables(bytes));
}

// The unclipped walk (rlewalk::WalkFast) on the byte permutes' path, with the split tables held in registers
// for the whole sprite: each run shorter than 64 pixels mixed in its one masked step, the longer ones handed
// to longRun(dest, pixels, count).
template <class M, class Long>
VYK_BYTE_PERMUTES void WalkPermuted(const uint8_t* p, uint16_t* dest, const uint8_t* bytes, Long longRun) {
  const SplitTables t = LoadSplitTables(bytes);
  uint32_t runs = LoadU16LE(p);
  p += 2;
  uint16_t* d = dest;
  while (runs--) {
    d += LoadU16LE(p);
    const uint32_t n = p[2] * 4u + p[3];
    p += 4;
    if (n < kPermutedRun) {
      if (n) MixPermutedShortRun<M>(d, p, n, t);
    } else {
      longRun(d, p, n);
    }
    d += n;
    p += n;
  }
}

// Mixes the run in registers where the vector paths in use take it that way: any run of sixteen or more with
// AVX2 alone, and those shorter than the byte permutes' step with them. False: the run is left to the
// batched path.
template <class M>
inline bool MixInRegisters(uint16_t* d, const uint8_t* s, uint32_t n, const uint16_t* palette,
                           const uint32_t* pairs, const uint8_t* bytes) {
  if (bytes) {  // the byte permutes
    if (n >= kPermutedRun) return false;
    MixPermutedShortRun<M>(d, s, n, bytes);
    return true;
  }
  if (n < 16 || !VectorsAvx2()) return false;
  if (VectorsBytePermutes()) {
    if (n >= kPermutedRun) return false;
    if (pairs) {
      MixInRegistersPermutes<M, true>(d, s, n, palette, pairs);
    } else {
      MixInRegistersPermutes<M, false>(d, s, n, palette, pairs);
    }
  } else if (pairs) {
    MixInRegistersAvx2<M, true>(d, s, n, palette, pairs);
  } else {
    MixInRegistersAvx2<M, false>(d, s, n, palette, pairs);
  }
  return true;
}

// ---- a small sprite's colours kept across draws ----
// With AVX2 alone (the byte permutes read a character's palette fast enough) a sprite of at most kKeptBytes of
// run-length data drawn unclipped keeps, from the draw that first reads it through a palette, its bytes and
// beside each byte that byte's colour, with the palette's entries as they were: the draws after it take the
// colours from there (a character's palette reads are otherwise two thirds of its mix: sixteen reads and their
// joins for every sixteen pixels). Each draw compares the palette's entries with those kept, and each step of
// sixteen (or eight) pixels compares its indices with the bytes kept at that place before it takes their
// colours, so a palette or a sprite changed in place, or another sprite at the same address, is never drawn in
// stale colours: a step whose indices differ reads the palette as before, and the sprite's colours are recorded
// again at its next draw.
constexpr uint32_t kKeptBytes = 16384;
constexpr int kKeptSprites = 8;
struct KeptColours {
  const uint8_t* data = nullptr;     // the sprite's run-length data (null: the entry is free)
  const uint16_t* source = nullptr;  // the palette
  uint32_t size = 0;                 // bytes of data kept
  uint16_t palette[256];             // the palette's entries then
  uint8_t bytes[kKeptBytes];         // the data then
  uint16_t colours[kKeptBytes];      // palette[bytes[i]] at every byte's place (the run headers' unused)
};
KeptColours g_kept[kKeptSprites];
int g_nextKept = 0;

// The kept colours of the sprite through the palette; where they are not kept, an entry with the palette's
// entries in which the draw records the sprite's bytes and their colours as it reads them (fresh turns true):
// the sprite's own entry when it was kept through the palette's earlier entries (a fade takes one entry, and
// compares one palette a draw), else the oldest.
KeptColours& Kept(const uint8_t* data, const uint16_t* palette, bool& fresh) {
  KeptColours* k = nullptr;
  for (KeptColours& e : g_kept) {
    if (e.data != data || e.source != palette) continue;
    if (std::memcmp(e.palette, palette, sizeof e.palette) == 0) return e;
    k = &e;
    break;
  }
  if (!k) {
    k = &g_kept[g_nextKept];
    g_nextKept = (g_nextKept + 1) % kKeptSprites;
  }
  k->data = data;
  k->source = palette;
  k->size = kKeptBytes;
  std::memcpy(k->palette, palette, sizeof k->palette);
  fresh = true;
  return *k;
}

// Sixteen (eight) colours: the kept ones where the indices at s are the bytes kept, else through the palette
// (same turns false); when kRecord, through the palette and kept.
template <bool kRecord>
__attribute__((target("avx2"), always_inline)) inline __m256i KeptRead16(const uint8_t* s, uint8_t* was,
                                                                         uint16_t* colours,
                                                                         const uint16_t* palette, bool& same) {
  if constexpr (kRecord) {
    std::memcpy(was, s, 16);
    const __m256i S = ColoursRead16<false>(palette, nullptr, s);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(colours), S);
    return S;
  }
  const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i then = _mm_loadu_si128(reinterpret_cast<const __m128i*>(was));
  if (__builtin_expect(_mm_movemask_epi8(_mm_cmpeq_epi8(now, then)) == 0xFFFF, 1))
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours));
  same = false;
  return ColoursRead16<false>(palette, nullptr, s);
}
template <bool kRecord>
__attribute__((target("avx2"), always_inline)) inline __m128i KeptRead8(const uint8_t* s, uint8_t* was,
                                                                        uint16_t* colours, const uint16_t* palette,
                                                                        bool& same) {
  if constexpr (kRecord) {
    std::memcpy(was, s, 8);
    const __m128i S = PaletteRead8(palette, s);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(colours), S);
    return S;
  }
  const __m128i now = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
  const __m128i then = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(was));
  if (__builtin_expect((_mm_movemask_epi8(_mm_cmpeq_epi8(now, then)) & 0xFF) == 0xFF, 1))
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours));
  same = false;
  return PaletteRead8(palette, s);
}

template <class M, bool kRecord>
__attribute__((target("avx2"), always_inline)) inline __m128i MixKept8(const uint16_t* d, const uint8_t* s,
                                                                       uint8_t* was, uint16_t* colours,
                                                                       const uint16_t* palette, bool& same) {
  const __m128i S = KeptRead8<kRecord>(s, was, colours, palette, same);
  const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  return _mm256_castsi256_si128(M::Apply(_mm256_zextsi128_si256(S), _mm256_zextsi128_si256(D)));
}

// A run of at least eight pixels mixed with the rule M from the kept colours: sixteen at a time with the last
// sixteen mixed first (as MixInRegistersAvx2 does), or under sixteen as two overlapping steps of eight, both
// from the destination as it stood.
template <class M, bool kRecord>
__attribute__((target("avx2"), always_inline)) inline void MixKept(uint16_t* d, const uint8_t* s, uint32_t n,
                                                                   uint8_t* was, uint16_t* colours,
                                                                   const uint16_t* palette, bool& same) {
  if (n >= 16) {
    const uint32_t last = n - 16;
    const __m256i tail = M::Apply(KeptRead16<kRecord>(s + last, was + last, colours + last, palette, same),
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + last)));
    for (uint32_t i = 0; i < last; i += 16) {
      const __m256i S = KeptRead16<kRecord>(s + i, was + i, colours + i, palette, same);
      const __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), M::Apply(S, D));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + last), tail);
    return;
  }
  const uint32_t last = n - 8;
  const __m128i head = MixKept8<M, kRecord>(d, s, was, colours, palette, same);
  const __m128i tail = MixKept8<M, kRecord>(d + last, s + last, was + last, colours + last, palette, same);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), head);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + last), tail);
}

// The unclipped walk (rlewalk::WalkFast) over a sprite with kept colours: each run of eight or more that lies
// in the kept bytes mixed from them (when kRecord, from the palette, its colours kept), the others handed to
// shortRun(dest, pixels, count).
template <class M, bool kRecord, class Short>
__attribute__((target("avx2"))) void WalkKept(const uint8_t* data, uint16_t* dest, const uint16_t* palette,
                                              KeptColours& k, Short shortRun) {
  // Recording, the bytes the steps do not read (the counts and the runs under eight) are kept with their
  // colours too, so that every kept byte has its own colour beside it whatever runs a later sprite at the same
  // address has.
  const auto keep = [&k](const uint8_t* from, uint32_t at, uint32_t n) {
    if (at + n > kKeptBytes) return;
    for (uint32_t i = 0; i < n; ++i) {
      k.bytes[at + i] = from[i];
      k.colours[at + i] = k.palette[from[i]];
    }
  };
  const uint8_t* p = data;
  uint32_t runs = LoadU16LE(p);
  if constexpr (kRecord) keep(p, 0, 2);
  p += 2;
  uint16_t* d = dest;
  bool same = true;
  while (runs--) {
    d += LoadU16LE(p);
    const uint32_t n = p[2] * 4u + p[3];
    if constexpr (kRecord) keep(p, static_cast<uint32_t>(p - data), 4);
    p += 4;
    const uint32_t at = static_cast<uint32_t>(p - data);
    if (n >= 8 && at + n <= k.size) {
      MixKept<M, kRecord>(d, p, n, k.bytes + at, k.colours + at, palette, same);
    } else if (n) {
      shortRun(d, p, n);
      if constexpr (kRecord) keep(p, at, n);
    }
    d += n;
    p += n;
  }
  if (!same) k.data = nullptr;
  // A sprite whose bytes did not all fit keeps its entry with none kept: its runs are read through the
  // palette as before, and it takes no entry from the others again.
  if constexpr (kRecord)
    k.size = static_cast<uint32_t>(p - data) <= kKeptBytes ? static_cast<uint32_t>(p - data) : 0;
}

// Draws the sprite from its kept colours, or records them as it draws, where the AVX2 path alone is in use;
// false where it is not and nothing was drawn.
template <class M, class Short>
inline bool DrawKept(const uint8_t* data, uint16_t* dest, const uint16_t* palette, Short shortRun) {
  if (!VectorsAvx2() || VectorsBytePermutes()) return false;
  bool fresh = false;
  KeptColours& k = Kept(data, palette, fresh);
  if (fresh) {
    WalkKept<M, true>(data, dest, palette, k, shortRun);
  } else {
    WalkKept<M, false>(data, dest, palette, k, shortRun);
  }
  return true;
}

// Lighten and darken on sixteen pixels: each channel's larger (smaller) value, the channels masked in place.
template <bool k565, int kMode>
struct ExtremeMix {
  static constexpr bool kTwoAtOnce = false;
  __attribute__((target("avx2"), always_inline)) static inline __m256i Apply(__m256i S, __m256i D) {
    using L = Layout<k565>;
    return _mm256_or_si256(_mm256_or_si256(Pick(S, D, L::kRed), Pick(S, D, L::kGreen)), Pick(S, D, L::kBlue));
  }
  __attribute__((target("avx2"), always_inline)) static inline __m256i Pick(__m256i S, __m256i D, uint32_t bits) {
    const __m256i m = _mm256_set1_epi16(static_cast<short>(bits));
    const __m256i s = _mm256_and_si256(S, m), d = _mm256_and_si256(D, m);
    return kMode == kBlendLighten ? _mm256_max_epu16(s, d) : _mm256_min_epu16(s, d);
  }
};
#endif

template <bool k565, int kLevel>
inline void TranslucentRun(uint16_t* d, const uint8_t* s, uint32_t n, const uint16_t* palette,
                           const uint32_t* pairs, const uint8_t* bytes) {
#if defined(VYK_BLEND_AVX2)
  using M = TranslucentMix<k565, kLevel>;
  if (MixInRegisters<M>(d, s, n, palette, pairs, bytes)) return;
  MixFrontFromPairs<M>(d, s, n, pairs);
#else
  (void)bytes;
#endif
  uint16_t colours[kBatch];
  while (n) {
    uint32_t m = n < kBatch ? n : kBatch;
    ReadPalette(colours, s, m, palette, pairs);
#if defined(VYK_BLEND_AVX2)
    if (VectorsAvx2()) {
      for (uint32_t i = MixColoursAvx2<M>(d, colours, m); i < m; ++i)
        d[i] = Translucent<k565, kLevel>(colours[i], d[i]);
    } else {
      MixTranslucent<k565, kLevel>(d, colours, m);
    }
#else
    MixTranslucent<k565, kLevel>(d, colours, m);
#endif
    d += m;
    s += m;
    n -= m;
  }
}

#if defined(VYK_BLEND_AVX2)
// The table modes computed on sixteen pixels at a time with AVX2, each channel in a 16-bit lane, by the rules
// the tables are built from (BuildTables below), so the words are the tables' own. a is the destination's
// channel, b the sprite's; N = 32 or 64, C = N - 1.
// - dodge min(C, N a / (N - b)): for 5-bit channels 32 a / y, y = 32 - b, is the multiply-high of 32 a by
//   ceil(65,536 / y) (read from a 32-entry table with byte shuffles or permutes): the multiplier exceeds
//   65,536 / y by less than one, so the product exceeds the quotient by less than 992 / 65,536 < 1 / y and
//   the integer part is the same; for y = 1 the multiplier is 65,535, which gives 32 a - 1, at least 31 for
//   every a but 0, and the bound to 31 makes it right. For 6-bit channels 64 a / y, y = 64 - b, is the
//   multiply-high of 16 a by ceil(262,144 / y) for y >= 5 (a 64-entry table; 16 a is at most 1,008, so the
//   product again exceeds the quotient by less than 1 / y), and for y = 2-4, where that multiplier does not
//   fit 16 bits, of 64 a by ceil(65,536 / y) (64 a at most 4,032: less than 4,032 / 65,536 < 1 / y over);
//   for y = 1, 65,535 again gives 64 a - 1, bound to 63 like the quotient. That is the byte permutes' path;
//   the AVX2 one divides the 6-bit channels (see TableMix).
// - burn min(C, a (N - b)^3 / N^3): (a r) times r^2 in a 16 x 16 multiply-high, r = N - b.
// - screen hi + (C - hi) lo / C: the integer quotient through a multiply-high (2,115 / 65,536 for 31, exact
//   below 962; 1,041 / 65,536 for 63, exact below 1,394; (C - hi) lo stays below 1,024). For 5-bit channels
//   it is the tables' value (with C = 31 a prime the quotient is never a whole number but 0); for 6-bit ones
//   the tables' double precision comes out one below it at four (hi, lo) pairs, taken from it here.
// - difference |a - b|.
// The dodge's multipliers for the sprite's value b (DodgeMultiplier5 and DodgeMultiplier6). As the byte
// shuffles read them: the 5-bit ones split into low and high bytes of entries 0-15 and 16-31, each 16-byte table
// twice (once per 128-bit half, as the byte shuffle reads it). As the byte permutes read them: each table whole,
// in order.
struct DodgeMultipliers {
  alignas(32) uint8_t low[2][32];
  alignas(32) uint8_t high[2][32];
  alignas(64) uint16_t permuted5[32];
  alignas(64) uint16_t permuted6[64];
};
constexpr DodgeMultipliers MakeDodgeMultipliers() {
  DodgeMultipliers m{};
  for (int b = 0; b < 32; ++b) {
    const uint32_t r = DodgeMultiplier5(b);
    for (int half = 0; half < 2; ++half) {
      m.low[b >> 4][half * 16 + (b & 15)] = static_cast<uint8_t>(r);
      m.high[b >> 4][half * 16 + (b & 15)] = static_cast<uint8_t>(r >> 8);
    }
    m.permuted5[b] = static_cast<uint16_t>(r);
  }
  for (int b = 0; b < 64; ++b) {
    const uint32_t r = DodgeMultiplier6(b);
    m.permuted6[b] = static_cast<uint16_t>(r);
  }
  return m;
}
constexpr DodgeMultipliers kDodgeMultipliers = MakeDodgeMultipliers();

__attribute__((target("avx2"))) inline __m256i Masked(__m256i v, int bits) {
  return _mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(bits)));
}

__attribute__((target("avx2"))) inline __m256i Bytes32(const uint8_t* t) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(t));
}

// The 5-bit multiplier of each lane's b (0-31): b in both bytes of the lane; adding 0x70 with saturation keeps
// entries 0-15 in the low four bits with bit 7 clear, and sets bit 7 (a zero from the shuffle) for 16-31;
// flipping bit 7 selects the other way round, 16-31 by their low four bits.
// The shuffles answer each byte of idx (a value 0-31) with that entry's low byte (low) and its high byte (high).
struct MultiplierBytes {
  __m256i low, high;
};
__attribute__((target("avx2"))) inline MultiplierBytes Multiplier5Bytes(__m256i idx) {
  const __m256i idx0 = _mm256_adds_epu8(idx, _mm256_set1_epi8(0x70));
  const __m256i idx1 = _mm256_xor_si256(idx0, _mm256_set1_epi8(static_cast<char>(0x80)));
  return {_mm256_or_si256(_mm256_shuffle_epi8(Bytes32(kDodgeMultipliers.low[0]), idx0),
                          _mm256_shuffle_epi8(Bytes32(kDodgeMultipliers.low[1]), idx1)),
          _mm256_or_si256(_mm256_shuffle_epi8(Bytes32(kDodgeMultipliers.high[0]), idx0),
                          _mm256_shuffle_epi8(Bytes32(kDodgeMultipliers.high[1]), idx1))};
}
__attribute__((target("avx2"))) inline __m256i Multiplier5Shuffles(__m256i b) {
  const MultiplierBytes m = Multiplier5Bytes(_mm256_or_si256(b, _mm256_slli_epi16(b, 8)));
  return _mm256_or_si256(_mm256_and_si256(m.low, _mm256_set1_epi16(0x00FF)),
                         _mm256_and_si256(m.high, _mm256_set1_epi16(static_cast<short>(0xFF00))));
}
// The 5-bit multipliers of red and blue in one set of shuffles: the pixel's blue value in the low byte of each
// lane and its red value (from bit kRedShift) in the high byte, so that each shuffle's 32 answers serve both.
template <int kRedShift>
__attribute__((target("avx2"))) inline void Multiplier5RedBlue(__m256i S, __m256i& red, __m256i& blue) {
  const __m256i idx =
      _mm256_or_si256(_mm256_and_si256(S, _mm256_set1_epi16(31)),
                      _mm256_and_si256(_mm256_srli_epi16(S, kRedShift - 8), _mm256_set1_epi16(0x1F00)));
  const MultiplierBytes m = Multiplier5Bytes(idx);
  const __m256i lowByte = _mm256_set1_epi16(0x00FF), highByte = _mm256_set1_epi16(static_cast<short>(0xFF00));
  blue = _mm256_or_si256(_mm256_and_si256(m.low, lowByte), _mm256_slli_epi16(m.high, 8));
  red = _mm256_or_si256(_mm256_srli_epi16(m.low, 8), _mm256_and_si256(m.high, highByte));
}

// The same through the byte permutes: bytes 2 b and 2 b + 1 of the word table; the 5-bit table's 64 bytes in
// one permute over two registers, the 6-bit table's 128 in two such permutes, bit 6 of the byte picking one.
VYK_BYTE_PERMUTES inline __m256i WordIndex(__m256i b) {
  const __m256i twice = _mm256_slli_epi16(b, 1);
  return _mm256_or_si256(_mm256_or_si256(twice, _mm256_slli_epi16(twice, 8)), _mm256_set1_epi16(0x0100));
}
VYK_BYTE_PERMUTES inline __m256i Multiplier5Permutes(__m256i b) {
  const uint8_t* t = reinterpret_cast<const uint8_t*>(kDodgeMultipliers.permuted5);
  return _mm256_permutex2var_epi8(Bytes32(t), WordIndex(b), Bytes32(t + 32));
}
VYK_BYTE_PERMUTES inline __m256i Multiplier6Permutes(__m256i b) {
  const uint8_t* t = reinterpret_cast<const uint8_t*>(kDodgeMultipliers.permuted6);
  const __m256i idx = WordIndex(b);
  const __m256i low = _mm256_permutex2var_epi8(Bytes32(t), idx, Bytes32(t + 32));
  const __m256i high = _mm256_permutex2var_epi8(Bytes32(t + 64), idx, Bytes32(t + 96));
  return _mm256_mask_blend_epi8(_mm256_movepi8_mask(_mm256_slli_epi16(idx, 1)), low, high);
}

// One half of the 6-bit dodge's quotients where it divides: x / y truncated, in 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i DodgeHalf(__m256i x, __m256i y) {
  const __m256 xf = _mm256_cvtepi32_ps(x), yf = _mm256_cvtepi32_ps(y);
  return _mm256_cvttps_epi32(_mm256_div_ps(xf, yf));
}

// The 6-bit dodge where it divides, from x = 64 a: min(63, x / (64 - b)).
__attribute__((target("avx2"))) inline __m256i DodgeQuotient6(__m256i x, __m256i b) {
  const __m256i zero = _mm256_setzero_si256(), y = _mm256_sub_epi16(_mm256_set1_epi16(64), b);
  const __m256i lo = DodgeHalf(_mm256_unpacklo_epi16(x, zero), _mm256_unpacklo_epi16(y, zero));
  const __m256i hi = DodgeHalf(_mm256_unpackhi_epi16(x, zero), _mm256_unpackhi_epi16(y, zero));
  return _mm256_min_epu16(_mm256_packus_epi32(lo, hi), _mm256_set1_epi16(63));
}

// The dodge of sixteen channels with the multipliers m of their b (Multiplier5 / Multiplier6), or for 6-bit
// channels with kDivide a single-precision quotient on 32-bit halves (of integers below 4,096, truncated, it is
// the exact integer quotient).
template <int kN, bool kDivide>
__attribute__((target("avx2"))) inline __m256i Dodge16(__m256i a, __m256i b, __m256i m) {
  if constexpr (kN == 64 && kDivide) {
    (void)m;
    return DodgeQuotient6(_mm256_slli_epi16(a, 6), b);
  } else if constexpr (kN == 32) {
    (void)b;
    const __m256i q = _mm256_mulhi_epu16(_mm256_slli_epi16(a, 5), m);
    return _mm256_min_epu16(q, _mm256_set1_epi16(31));
  } else {
    const __m256i near = _mm256_cmpgt_epi16(b, _mm256_set1_epi16(59));  // 64 a for b = 60-63, else 16 a
    const __m256i x = _mm256_blendv_epi8(_mm256_slli_epi16(a, 4), _mm256_slli_epi16(a, 6), near);
    return _mm256_min_epu16(_mm256_mulhi_epu16(x, m), _mm256_set1_epi16(63));
  }
}

template <int kN>
__attribute__((target("avx2"))) inline __m256i Screen16(__m256i a, __m256i b) {
  const __m256i hi = _mm256_max_epu16(a, b), lo = _mm256_min_epu16(a, b);
  const __m256i x = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_set1_epi16(kN - 1), hi), lo);
  __m256i v = _mm256_add_epi16(hi, _mm256_mulhi_epu16(x, _mm256_set1_epi16(kN == 32 ? 2115 : 1041)));
  if constexpr (kN == 64) {
    const __m256i key = _mm256_or_si256(_mm256_slli_epi16(hi, 6), lo);
    __m256i low = _mm256_cmpeq_epi16(key, _mm256_set1_epi16(14 * 64 + 9));
    low = _mm256_or_si256(low, _mm256_cmpeq_epi16(key, _mm256_set1_epi16(18 * 64 + 7)));
    low = _mm256_or_si256(low, _mm256_cmpeq_epi16(key, _mm256_set1_epi16(18 * 64 + 14)));
    low = _mm256_or_si256(low, _mm256_cmpeq_epi16(key, _mm256_set1_epi16(30 * 64 + 21)));
    v = _mm256_add_epi16(v, low);  // -1 at the four pairs
  }
  return v;
}

// One channel of a table mode; m holds the dodge's multipliers of b (unused by the other modes and by the 6-bit
// dodge that divides).
template <int kMode, int kN, bool kDivide>
__attribute__((target("avx2"))) inline __m256i TableChannel(__m256i a, __m256i b, __m256i m) {
  if constexpr (kMode == kBlendDodge) {
    return Dodge16<kN, kDivide>(a, b, m);
  } else if constexpr (kMode == kBlendScreen) {
    return Screen16<kN>(a, b);
  } else if constexpr (kMode == kBlendScreenOfDodge) {
    return Screen16<kN>(b, Dodge16<kN, kDivide>(a, b, m));
  } else if constexpr (kMode == kBlendBurn) {
    const __m256i r = _mm256_sub_epi16(_mm256_set1_epi16(kN), b);
    const __m256i ar = _mm256_mullo_epi16(a, r), r2 = _mm256_mullo_epi16(r, r);
    const __m256i v = kN == 32 ? _mm256_mulhi_epu16(ar, _mm256_slli_epi16(r2, 1))
                               : _mm256_srli_epi16(_mm256_mulhi_epu16(ar, r2), 2);
    return _mm256_min_epu16(v, _mm256_set1_epi16(kN - 1));
  } else {
    static_assert(kMode == kBlendDifference);
    return _mm256_abs_epi16(_mm256_sub_epi16(a, b));
  }
}

// A table mode on sixteen pixels: Apply reads the dodge's 5-bit multipliers with byte shuffles and divides for
// the 6-bit green (a 64-entry table read with eight shuffles and seven byte blends measured a fifth slower than
// the two single-precision divisions; so did a reciprocal estimate with an integer correction, a long division
// in 16-bit lanes and one division per pair of lanes through the reciprocal of their product); ApplyPermutes
// (for the loops built for the byte permutes) reads all of them with byte permutes. The words are the same.
// Always inlined into the loops (the compiler left a call for every sixteen pixels, which cost a third of the
// dodge's time). The dodge's loop is bound by its count of vector operations (about fifty per sixteen pixels,
// at over four a cycle), not by the divider or the shuffle ports: with the divisions replaced by
// multiplications it ran only 4 % faster, and dividing the green in the pixels' own 32-bit lanes (masks and the
// divisor's exponent in place of the unpacks and the pack) gave the same time.
template <bool k565, int kMode>
struct TableMix {
  using L = Layout<k565>;
  static constexpr bool kDodges = kMode == kBlendDodge || kMode == kBlendScreenOfDodge;
  // The dodges' loop over the pair table takes two sets of sixteen pixels in each step.
  static constexpr bool kTwoAtOnce = kDodges;
  static constexpr int kGreenN = k565 ? 64 : 32;
  struct Channels {
    __m256i r, g, b;
  };
  __attribute__((target("avx2"), always_inline)) static inline Channels Split(__m256i P) {
    const __m256i m5 = _mm256_set1_epi16(31), mg = _mm256_set1_epi16(static_cast<short>(L::kGreenMax));
    return {_mm256_and_si256(_mm256_srli_epi16(P, L::kRedShift), m5),
            _mm256_and_si256(_mm256_srli_epi16(P, 5), mg), _mm256_and_si256(P, m5)};
  }
  template <bool kDivide6>
  __attribute__((target("avx2"), always_inline)) static inline __m256i Mix(const Channels& s, const Channels& d,
                                                                           const Channels& m) {
    const __m256i r = TableChannel<kMode, 32, false>(d.r, s.r, m.r);
    const __m256i g = TableChannel<kMode, kGreenN, kDivide6>(d.g, s.g, m.g);
    const __m256i b = TableChannel<kMode, 32, false>(d.b, s.b, m.b);
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, L::kRedShift), _mm256_slli_epi16(g, 5)), b);
  }
  // The dodge alone takes each channel of the destination where it stands, moved to 32 a (64 a for the 6-bit
  // green) with one shift and one mask, and puts each quotient straight into its place.
  __attribute__((target("avx2"), always_inline)) static inline __m256i Dodge(__m256i S, __m256i D) {
    const __m256i c31 = _mm256_set1_epi16(31);
    __m256i mr, mb;
    Multiplier5RedBlue<L::kRedShift>(S, mr, mb);
    const __m256i blue = _mm256_min_epu16(_mm256_mulhi_epu16(Masked(_mm256_slli_epi16(D, 5), 0x3E0), mb), c31);
    const __m256i red = _mm256_slli_epi16(
        _mm256_min_epu16(_mm256_mulhi_epu16(Masked(_mm256_srli_epi16(D, L::kRedShift - 5), 0x3E0), mr), c31),
        L::kRedShift);
    __m256i green;
    if constexpr (k565) {
      green = DodgeQuotient6(Masked(_mm256_slli_epi16(D, 1), 0xFC0), Masked(_mm256_srli_epi16(S, 5), 63));
    } else {
      const __m256i mg = Multiplier5Shuffles(Masked(_mm256_srli_epi16(S, 5), 31));
      green = _mm256_min_epu16(_mm256_mulhi_epu16(Masked(D, 0x3E0), mg), c31);
    }
    return _mm256_or_si256(_mm256_or_si256(red, _mm256_slli_epi16(green, 5)), blue);
  }
  __attribute__((target("avx2"), always_inline)) static inline __m256i Apply(__m256i S, __m256i D) {
    if constexpr (kMode == kBlendDodge) return Dodge(S, D);
    const Channels s = Split(S);
    Channels m{};
    if constexpr (kDodges) {
      Multiplier5RedBlue<L::kRedShift>(S, m.r, m.b);
      m.g = k565 ? _mm256_setzero_si256() : Multiplier5Shuffles(s.g);
    }
    return Mix<k565>(s, Split(D), m);
  }
  VYK_BYTE_PERMUTES __attribute__((always_inline)) static inline __m256i ApplyPermutes(__m256i S, __m256i D) {
    const Channels s = Split(S);
    Channels m{};
    if constexpr (kDodges) {
      m = {Multiplier5Permutes(s.r), k565 ? Multiplier6Permutes(s.g) : Multiplier5Permutes(s.g),
           Multiplier5Permutes(s.b)};
    }
    return Mix<false>(s, Split(D), m);
  }
};

// MixColoursAvx2 for the processors with byte permutes.
template <class M>
VYK_BYTE_PERMUTES uint32_t MixColoursPermutes(uint16_t* d, const uint16_t* colours, uint32_t m) {
  uint32_t i = 0;
  for (; i + 16 <= m; i += 16) {
    const __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + i));
    const __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), M::ApplyPermutes(S, D));
  }
  return i;
}
#endif

template <bool k565, int kMode>
inline void BlendRun(uint16_t* d, const uint8_t* s, uint32_t n, const uint16_t* palette, const uint32_t* pairs,
                     const uint8_t* bytes) {
  (void)bytes;
  if constexpr (kMode == kBlendShadow) {
    (void)s;
    (void)palette;
    (void)pairs;
    for (uint32_t i = 0; i < n; ++i) d[i] = Blend<k565, kMode>(0, d[i]);
  } else if constexpr (kMode == kBlendLighten || kMode == kBlendDarken) {
    uint16_t colours[kBatch];
    while (n) {
      uint32_t m = n < kBatch ? n : kBatch;
      ReadPalette(colours, s, m, palette, pairs);
      for (uint32_t i = 0; i < m; ++i) d[i] = Blend<k565, kMode>(colours[i], d[i]);
      d += m;
      s += m;
      n -= m;
    }
  } else {
#if defined(VYK_BLEND_AVX2)
    if (VectorsAvx2()) {
      using M = TableMix<k565, kMode>;
      if (MixInRegisters<M>(d, s, n, palette, pairs, bytes)) return;
      MixFrontFromPairs<M>(d, s, n, pairs);
      uint16_t colours[kBatch];
      while (n) {
        uint32_t m = n < kBatch ? n : kBatch;
        ReadPalette(colours, s, m, palette, pairs);
        uint32_t i =
            VectorsBytePermutes() ? MixColoursPermutes<M>(d, colours, m) : MixColoursAvx2<M>(d, colours, m);
        for (; i < m; ++i) d[i] = Blend<k565, kMode>(colours[i], d[i]);
        d += m;
        s += m;
        n -= m;
      }
      return;
    }
#endif
    (void)pairs;
    for (uint32_t i = 0; i < n; ++i) d[i] = Blend<k565, kMode>(palette[s[i]], d[i]);
  }
}

// The palette's split bytes for the byte permutes' short runs, or null off that path.
inline const uint8_t* SplitBytes(const uint16_t* palette) {
#if defined(VYK_BLEND_AVX2)
  if (VectorsBytePermutes()) return PaletteBytes(palette);
#endif
  (void)palette;
  return nullptr;
}
// The modes whose runs take the vector table rules (the others mix as the compiler vectorises them).
template <int kMode>
constexpr bool kTableMode = kMode == kBlendDodge || kMode == kBlendScreen || kMode == kBlendScreenOfDodge ||
                            kMode == kBlendBurn || kMode == kBlendDifference;

inline bool Drawable(int left, int top, const SpriteRecord* r) {
  return r && r->palette && r->data && Visible(left, top, r, kBackBufferWidth);
}

void BlitNothing(const uint8_t*, uint16_t*, const uint16_t*) {}
void BlitNothingClipped(int, int, const SpriteRecord*) {}

}  // namespace

template <bool k565, int kLevel>
void TranslucentBlit(const uint8_t* data, uint16_t* dest, const uint16_t* palette) {
  const uint32_t* pairs = PalettePairs(palette);
  const uint8_t* bytes = SplitBytes(palette);
#if defined(VYK_BLEND_AVX2)
  if (bytes) {
    WalkPermuted<TranslucentMix<k565, kLevel>>(data, dest, bytes,
                                               [palette, pairs, bytes](uint16_t* d, const uint8_t* s, uint32_t n) {
                                                 TranslucentRun<k565, kLevel>(d, s, n, palette, pairs, bytes);
                                               });
    return;
  }
  if (DrawKept<TranslucentMix<k565, kLevel>>(data, dest, palette,
                                             [palette, pairs](uint16_t* d, const uint8_t* s, uint32_t n) {
                                               TranslucentRun<k565, kLevel>(d, s, n, palette, pairs, nullptr);
                                             }))
    return;
#endif
  WalkFast<1>(data, dest, [palette, pairs, bytes](uint16_t* d, const uint8_t* s, uint32_t n, uint32_t) {
    TranslucentRun<k565, kLevel>(d, s, n, palette, pairs, bytes);
  });
}

template <bool k565, int kLevel>
void TranslucentBlitClipped(int left, int top, const SpriteRecord* record) {
  if (!Drawable(left, top, record)) return;
  const uint16_t* palette = record->palette;
  const uint32_t* pairs = PalettePairs(palette);
  const uint8_t* bytes = SplitBytes(palette);
  WalkClipped<1>(left, top, record, [palette, pairs, bytes](uint16_t* d, const uint8_t* s, uint32_t n, uint32_t) {
    TranslucentRun<k565, kLevel>(d, s, n, palette, pairs, bytes);
  });
}

template <bool k565, int kMode>
void BlendBlit(const uint8_t* data, uint16_t* dest, const uint16_t* palette) {
  const uint32_t* pairs = PalettePairs(palette);
  const uint8_t* bytes = kTableMode<kMode> ? SplitBytes(palette) : nullptr;
#if defined(VYK_BLEND_AVX2)
  if constexpr (kTableMode<kMode>) {
    if (bytes) {
      WalkPermuted<TableMix<k565, kMode>>(data, dest, bytes,
                                          [palette, pairs, bytes](uint16_t* d, const uint8_t* s, uint32_t n) {
                                            BlendRun<k565, kMode>(d, s, n, palette, pairs, bytes);
                                          });
      return;
    }
  }
  if constexpr (kMode != kBlendShadow) {
    using M = std::conditional_t<kTableMode<kMode>, TableMix<k565, kMode>, ExtremeMix<k565, kMode>>;
    if (DrawKept<M>(data, dest, palette, [palette, pairs](uint16_t* d, const uint8_t* s, uint32_t n) {
          BlendRun<k565, kMode>(d, s, n, palette, pairs, nullptr);
        }))
      return;
  }
#endif
  WalkFast<1>(data, dest, [palette, pairs, bytes](uint16_t* d, const uint8_t* s, uint32_t n, uint32_t) {
    BlendRun<k565, kMode>(d, s, n, palette, pairs, bytes);
  });
}

template <bool k565, int kMode>
void BlendBlitClipped(int left, int top, const SpriteRecord* record) {
  if (!Drawable(left, top, record)) return;
  const uint16_t* palette = record->palette;
  const uint32_t* pairs = PalettePairs(palette);
  const uint8_t* bytes = kTableMode<kMode> ? SplitBytes(palette) : nullptr;
  WalkClipped<1>(left, top, record, [palette, pairs, bytes](uint16_t* d, const uint8_t* s, uint32_t n, uint32_t) {
    BlendRun<k565, kMode>(d, s, n, palette, pairs, bytes);
  });
}

#define VYK_LEVEL(f, k)                                                            \
  template void TranslucentBlit<f, k>(const uint8_t*, uint16_t*, const uint16_t*); \
  template void TranslucentBlitClipped<f, k>(int, int, const SpriteRecord*);
#define VYK_MODE(f, k)                                                       \
  template void BlendBlit<f, k>(const uint8_t*, uint16_t*, const uint16_t*); \
  template void BlendBlitClipped<f, k>(int, int, const SpriteRecord*);
// clang-format lays this list out differently on each pass, so it is left as written.
// clang-format off
#define VYK_FORMAT(f) \
  VYK_LEVEL(f, 1) VYK_LEVEL(f, 2) VYK_LEVEL(f, 3) VYK_LEVEL(f, 4) VYK_LEVEL(f, 5) VYK_LEVEL(f, 6) VYK_LEVEL(f, 7) \
  VYK_MODE(f, 1) VYK_MODE(f, 2) VYK_MODE(f, 3) VYK_MODE(f, 4) VYK_MODE(f, 5) VYK_MODE(f, 6) VYK_MODE(f, 7) \
  VYK_MODE(f, 8)
// clang-format on
VYK_FORMAT(false)
VYK_FORMAT(true)
#undef VYK_FORMAT
#undef VYK_MODE
#undef VYK_LEVEL

namespace {

// The screen rule in double precision, in exactly this order: (C - M) times the double 1/C, times m,
// truncated. It comes out one below the exact quotient at a few 6-bit entries, which the game's pictures
// were made with.
uint16_t Screen(int a, int b, int c) {
  int hi = Max(a, b), lo = Min(a, b);
  double scaled = (static_cast<double>(c - hi) * (1.0 / c)) * lo;
  return static_cast<uint16_t>(hi + static_cast<int>(scaled));
}

template <int kN>
void BuildTables(uint16_t (*dodge)[kN], uint16_t (*burn)[kN], uint16_t (*screen)[kN],
                 uint16_t (*screenOfDodge)[kN], uint16_t (*difference)[kN]) {
  constexpr int kC = kN - 1;
  constexpr int64_t kCube = static_cast<int64_t>(kN) * kN * kN;
  for (int a = 0; a < kN; ++a) {
    for (int b = 0; b < kN; ++b) {
      int d = Min(kC, (kN * a) / (kN - b));
      dodge[a][b] = static_cast<uint16_t>(d);
      int64_t rest = kN - b;
      burn[a][b] = static_cast<uint16_t>(Min<int64_t>(kC, (a * rest * rest * rest) / kCube));
      screen[a][b] = Screen(a, b, kC);
      screenOfDodge[a][b] = Screen(b, d, kC);
      difference[a][b] = static_cast<uint16_t>(Max(a, b) - Min(a, b));
    }
  }
}

template <bool k565>
void FillBlitters() {
  BlitterTableSet& t = BlitterTables;
  t = BlitterTableSet{};
  t.translucent[0] = BlitNothing;
  t.translucentClipped[0] = BlitNothingClipped;
  t.translucent[1] = TranslucentBlit<k565, 1>;
  t.translucent[2] = TranslucentBlit<k565, 2>;
  t.translucent[3] = TranslucentBlit<k565, 3>;
  t.translucent[4] = TranslucentBlit<k565, 4>;
  t.translucent[5] = TranslucentBlit<k565, 5>;
  t.translucent[6] = TranslucentBlit<k565, 6>;
  t.translucent[7] = TranslucentBlit<k565, 7>;
  t.translucentClipped[1] = TranslucentBlitClipped<k565, 1>;
  t.translucentClipped[2] = TranslucentBlitClipped<k565, 2>;
  t.translucentClipped[3] = TranslucentBlitClipped<k565, 3>;
  t.translucentClipped[4] = TranslucentBlitClipped<k565, 4>;
  t.translucentClipped[5] = TranslucentBlitClipped<k565, 5>;
  t.translucentClipped[6] = TranslucentBlitClipped<k565, 6>;
  t.translucentClipped[7] = TranslucentBlitClipped<k565, 7>;
  t.translucent[8] = BlitOpaque;
  t.translucentClipped[8] = BlitOpaqueClipped;
  t.blend[1] = BlendBlit<k565, 1>;
  t.blend[2] = BlendBlit<k565, 2>;
  t.blend[3] = BlendBlit<k565, 3>;
  t.blend[4] = BlendBlit<k565, 4>;
  t.blend[5] = BlendBlit<k565, 5>;
  t.blend[6] = BlendBlit<k565, 6>;
  t.blend[7] = BlendBlit<k565, 7>;
  t.blend[8] = BlendBlit<k565, 8>;
  t.blend[9] = BlendBlit<k565, kBlendDifference>;
  t.blendClipped[1] = BlendBlitClipped<k565, 1>;
  t.blendClipped[2] = BlendBlitClipped<k565, 2>;
  t.blendClipped[3] = BlendBlitClipped<k565, 3>;
  t.blendClipped[4] = BlendBlitClipped<k565, 4>;
  t.blendClipped[5] = BlendBlitClipped<k565, 5>;
  t.blendClipped[6] = BlendBlitClipped<k565, 6>;
  t.blendClipped[7] = BlendBlitClipped<k565, 7>;
  t.blendClipped[8] = BlendBlitClipped<k565, 8>;
  t.blendClipped[9] = BlendBlitClipped<k565, kBlendDifference>;
  t.tint[kTintWhite] = BlitTinted<k565, kTintWhite>;
  t.tint[kTintRed] = BlitTinted<k565, kTintRed>;
  t.tint[kTintGreen] = BlitTinted<k565, kTintGreen>;
  t.tint[kTintBlue] = BlitTinted<k565, kTintBlue>;
  t.tintClipped[kTintWhite] = BlitTintedClipped<k565, kTintWhite>;
  t.tintClipped[kTintRed] = BlitTintedClipped<k565, kTintRed>;
  t.tintClipped[kTintGreen] = BlitTintedClipped<k565, kTintGreen>;
  t.tintClipped[kTintBlue] = BlitTintedClipped<k565, kTintBlue>;
}

}  // namespace

void InitBlendTables() {
  BlendLookupTableSet& t = BlendLookupTables;
  BuildTables<32>(t.dodge5, t.burn5, t.screen5, t.screenOfDodge5, t.difference5);
  BuildTables<64>(t.dodge6, t.burn6, t.screen6, t.screenOfDodge6, t.difference6);
  const bool k565 = PixelFormat == 16;
  const struct {
    int mode;
    const uint16_t (*t5)[32];
    const uint16_t (*t6)[64];
  } kinds[] = {{kBlendDodge, t.dodge5, t.dodge6},
               {kBlendScreen, t.screen5, t.screen6},
               {kBlendScreenOfDodge, t.screenOfDodge5, t.screenOfDodge6},
               {kBlendBurn, t.burn5, t.burn6},
               {kBlendDifference, t.difference5, t.difference6}};
  for (const auto& k : kinds) {
    PlacedTables& p = g_placed[k.mode];
    for (int i = 0; i < 1024; ++i) p.red[i] = static_cast<uint16_t>(k.t5[i >> 5][i & 31] << (k565 ? 11 : 10));
    if (k565) {
      for (int i = 0; i < 4096; ++i) p.green[i] = static_cast<uint16_t>(k.t6[i >> 6][i & 63] << 5);
    } else {
      for (int i = 0; i < 1024; ++i) p.green[i] = static_cast<uint16_t>(k.t5[i >> 5][i & 31] << 5);
    }
  }
  if (k565) {
    FillBlitters<true>();
  } else {
    FillBlitters<false>();
  }
}
