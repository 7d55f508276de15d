#include "platform/common/moviepixels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VYK_MOVIE_AVX2 1
#endif

namespace plat::moviepixels {

namespace {

inline uint16_t Truncate(uint32_t r, uint32_t g, uint32_t b, bool k555) {
  return k555 ? static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
              : static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

// 5-5-5 to 5-6-5: red and green move up a bit; the new low green bit is the top one of the 5-bit green (the
// 8-bit widening (g5 << 3 | g5 >> 2), truncated to 6 bits, is g5 << 1 | g5 >> 4).
inline uint16_t Widen(uint32_t v) {
  return static_cast<uint16_t>(((v & 0x7FE0) << 1) | ((v >> 4) & 0x20) | (v & 0x1F));
}

#if defined(VYK_MOVIE_AVX2)
const bool g_hasAvx2 = __builtin_cpu_supports("avx2");

// Four pixels of 12 bytes in each lane (the lane's 16 bytes read whole) into 32-bit lanes of 16-bit words.
__attribute__((target("avx2"))) inline __m256i EightFromRgb24(const uint8_t* p, __m256i order, bool k555) {
  __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 12), reinterpret_cast<const __m128i*>(p));
  v = _mm256_shuffle_epi8(v, order);  // R | G << 8 | B << 16
  __m256i r = _mm256_and_si256(v, _mm256_set1_epi32(0xF8));
  r = k555 ? _mm256_slli_epi32(r, 7) : _mm256_slli_epi32(r, 8);
  __m256i g = _mm256_and_si256(v, _mm256_set1_epi32(k555 ? 0xF800 : 0xFC00));
  g = k555 ? _mm256_srli_epi32(g, 6) : _mm256_srli_epi32(g, 5);
  __m256i b = _mm256_srli_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0xF80000)), 19);
  return _mm256_or_si256(_mm256_or_si256(r, g), b);  // pixels 0..3 | 4..7
}

// Sixteen pixels at a time; the last group of a step reads 4 bytes past its 48, so the loop stops while 52 bytes
// are left. Returns how many pixels were done.
__attribute__((target("avx2"))) int FromRgb24Avx2(const uint8_t* src, uint16_t* dst, int n, bool bgr, bool k555) {
  const __m256i order = bgr ? _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2, 1, 0, -1,
                                               5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                            : _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1,
                                               3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  int i = 0;
  for (; i + 16 <= n && (n - i) * 3 >= 52; i += 16) {
    const uint8_t* p = src + i * 3;
    __m256i a = EightFromRgb24(p, order, k555), b = EightFromRgb24(p + 24, order, k555);
    // packus within lanes: 0..3, 8..11 | 4..7, 12..15; the qword permute puts them in order.
    __m256i w = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), w);
  }
  return i;
}

__attribute__((target("avx2"))) int From555Avx2(const uint16_t* src, uint16_t* dst, int n, bool k555) {
  const __m256i keep = _mm256_set1_epi16(0x7FFF), high = _mm256_set1_epi16(0x7FE0), top = _mm256_set1_epi16(0x20),
                low = _mm256_set1_epi16(0x1F);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i w = k555 ? _mm256_and_si256(v, keep)
                     : _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(v, high), 1),
                                                       _mm256_and_si256(_mm256_srli_epi16(v, 4), top)),
                                       _mm256_and_si256(v, low));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), w);
  }
  return i;
}
#endif

// BT.601 in 13-bit fixed point: luma's scale and offset, then the chroma weights of red, green (two) and blue.
template <bool kFull>
struct Matrix;
template <>
struct Matrix<true> {  // JPEG range: 1, 1.402, -0.344136, -0.714136, 1.772
  static constexpr int32_t kY = 8192, kYOffset = 0, kRv = 11485, kGu = -2819, kGv = -5850, kBu = 14516;
};
template <>
struct Matrix<false> {  // studio range: 255 / 219, then the chroma weights times 255 / 224
  static constexpr int32_t kY = 9539, kYOffset = 16, kRv = 13075, kGu = -3209, kGv = -6660, kBu = 16525;
};

inline int32_t Clamp8(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

template <bool kFull, bool k555>
inline uint16_t YuvPixel(int32_t y, int32_t u, int32_t v) {
  using M = Matrix<kFull>;
  const int32_t l = (y - M::kYOffset) * M::kY + 4096, cb = u - 128, cr = v - 128;
  const int32_t r = Clamp8((l + M::kRv * cr) >> 13), g = Clamp8((l + M::kGu * cb + M::kGv * cr) >> 13),
                b = Clamp8((l + M::kBu * cb) >> 13);
  return Truncate(static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b), k555);
}

// A stretch of pixels whose chroma is already one sample a pixel: the plain rule (the baseline build's
// compiler turns it into a vector loop, 8 pixels at a time with SSE2).
template <bool kFull, bool k555>
void YuvStretch(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint16_t* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = YuvPixel<kFull, k555>(y[i], u[i], v[i]);
}

using YuvStretchFn = void (*)(const uint8_t*, const uint8_t*, const uint8_t*, uint16_t*, int);

YuvStretchFn PickYuvStretch(bool fullRange, bool k555) {
  return fullRange ? (k555 ? YuvStretch<true, true> : YuvStretch<true, false>)
                   : (k555 ? YuvStretch<false, true> : YuvStretch<false, false>);
}

// Each of n chroma samples repeated over 1 << shift pixels.
void Repeat(const uint8_t* from, uint8_t* to, int n, int shift) {
  if (shift == 1) {
    for (int j = 0; j < n; ++j) to[2 * j] = to[2 * j + 1] = from[j];
  } else {
    for (int j = 0; j < n << shift; ++j) to[j] = from[j >> shift];
  }
}

#if defined(VYK_MOVIE_AVX2)
// The rule on sixteen pixels with AVX2. Each channel's sum is formed exactly in 32 bits by the 16-bit
// multiply-adds of word pairs: (Y - offset, Cr) with (kY, kRv) for red, (Y - offset, Cb) with (kY, kBu) for blue,
// and for green (Y - offset, Cb) with (kY, kGu) plus (Cr, 1) with (kGv, 4096), the rounding half; red and blue
// add the half after. The pairs' halves of the row go through the products and come back in their order when
// the 32-bit sums (shifted down 13, as the plain rule's) are packed into words, which are then clamped to
// 0..255 and truncated. The chroma of 1 << kShift pixels a sample is repeated in the registers.
template <int kShift>
__attribute__((target("avx2"))) inline __m256i Chroma16(const uint8_t* c) {
  __m128i b;
  if constexpr (kShift == 0) {
    b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
  } else if constexpr (kShift == 1) {
    b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c));
    b = _mm_unpacklo_epi8(b, b);
  } else {
    uint32_t w;
    std::memcpy(&w, c, 4);
    b = _mm_cvtsi32_si128(static_cast<int>(w));
    b = _mm_unpacklo_epi8(b, b);
    b = _mm_unpacklo_epi16(b, b);
  }
  return _mm256_sub_epi16(_mm256_cvtepu8_epi16(b), _mm256_set1_epi16(128));
}

// Two halves of 32-bit sums, shifted down to the 8-bit value and packed into sixteen words in row order,
// clamped to 0..255.
__attribute__((target("avx2"))) inline __m256i Level16(__m256i lo, __m256i hi) {
  const __m256i w = _mm256_packs_epi32(_mm256_srai_epi32(lo, 13), _mm256_srai_epi32(hi, 13));
  return _mm256_min_epi16(_mm256_max_epi16(w, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

template <bool kFull, bool k555, int kShift>
__attribute__((target("avx2"))) int YuvAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint16_t* dst,
                                            int n) {
  using M = Matrix<kFull>;
  auto pair = [](int32_t a, int32_t b) {
    return static_cast<int>(static_cast<uint32_t>(b) << 16 | (static_cast<uint32_t>(a) & 0xFFFF));
  };
  const __m256i red = _mm256_set1_epi32(pair(M::kY, M::kRv)), blue = _mm256_set1_epi32(pair(M::kY, M::kBu)),
                greenU = _mm256_set1_epi32(pair(M::kY, M::kGu)), greenV = _mm256_set1_epi32(pair(M::kGv, 4096)),
                half = _mm256_set1_epi32(4096), one = _mm256_set1_epi16(1);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i l =
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i))),
                         _mm256_set1_epi16(M::kYOffset));
    const __m256i cb = Chroma16<kShift>(u + (i >> kShift)), cr = Chroma16<kShift>(v + (i >> kShift));
    const __m256i lrLo = _mm256_unpacklo_epi16(l, cr), lrHi = _mm256_unpackhi_epi16(l, cr);
    const __m256i lbLo = _mm256_unpacklo_epi16(l, cb), lbHi = _mm256_unpackhi_epi16(l, cb);
    const __m256i r1Lo = _mm256_unpacklo_epi16(cr, one), r1Hi = _mm256_unpackhi_epi16(cr, one);
    const __m256i r = Level16(_mm256_add_epi32(_mm256_madd_epi16(lrLo, red), half),
                              _mm256_add_epi32(_mm256_madd_epi16(lrHi, red), half));
    const __m256i b = Level16(_mm256_add_epi32(_mm256_madd_epi16(lbLo, blue), half),
                              _mm256_add_epi32(_mm256_madd_epi16(lbHi, blue), half));
    const __m256i g = Level16(_mm256_add_epi32(_mm256_madd_epi16(lbLo, greenU), _mm256_madd_epi16(r1Lo, greenV)),
                              _mm256_add_epi32(_mm256_madd_epi16(lbHi, greenU), _mm256_madd_epi16(r1Hi, greenV)));
    __m256i w;
    if constexpr (k555) {
      w = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, _mm256_set1_epi16(0xF8)), 7),
                          _mm256_slli_epi16(_mm256_and_si256(g, _mm256_set1_epi16(0xF8)), 2));
    } else {
      w = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, _mm256_set1_epi16(0xF8)), 8),
                          _mm256_slli_epi16(_mm256_and_si256(g, _mm256_set1_epi16(0xFC)), 3));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(w, _mm256_srli_epi16(b, 3)));
  }
  return i;
}

using YuvAvx2Fn = int (*)(const uint8_t*, const uint8_t*, const uint8_t*, uint16_t*, int);

// The JPEG range's rule on 32 pixels of one row or of two rows sharing their chroma, with AVX2. Its luma weight
// is exactly 1 (8192 in 13 bits), so each channel is the luma plus a term of the chroma sample alone, rounded
// as the plain rule rounds the whole sum ((w x c + 4096) >> 13): the terms are formed once a sample and added
// to every pixel's luma in words. Red's and blue's are the rounding high multiply of 2c by 2w (2w still fits a
// signed word; (4wc + 16384) >> 15 is the same value); green's two products are summed exactly in 32 bits.
// The words are clamped to 0..255 by the saturating pack into bytes, and the 16-bit pixel's high and low bytes
// built from those.
template <bool k555>
__attribute__((target("avx2"))) inline void StoreFull32(__m256i rA, __m256i gA, __m256i bA, __m256i rB, __m256i gB,
                                                        __m256i bB, uint16_t* dst) {
  // Bytes in the packs' order (0..7 of A, 0..7 of B | 8..15 of A, 8..15 of B), which the final byte unpacks
  // put back into row order.
  const __m256i r = _mm256_packus_epi16(rA, rB), g = _mm256_packus_epi16(gA, gB), b = _mm256_packus_epi16(bA, bB);
  const __m256i blue = _mm256_and_si256(_mm256_srli_epi16(b, 3), _mm256_set1_epi8(static_cast<char>(0x1F)));
  __m256i hi, lo;
  if constexpr (k555) {
    hi = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(r, 1), _mm256_set1_epi8(static_cast<char>(0x7C))),
                         _mm256_and_si256(_mm256_srli_epi16(g, 6), _mm256_set1_epi8(static_cast<char>(0x03))));
    lo = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(g, 2), _mm256_set1_epi8(static_cast<char>(0xE0))),
                         blue);
  } else {
    hi = _mm256_or_si256(_mm256_and_si256(r, _mm256_set1_epi8(static_cast<char>(0xF8))),
                         _mm256_and_si256(_mm256_srli_epi16(g, 5), _mm256_set1_epi8(static_cast<char>(0x07))));
    lo = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(g, 3), _mm256_set1_epi8(static_cast<char>(0xE0))),
                         blue);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_unpacklo_epi8(lo, hi));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 16), _mm256_unpackhi_epi8(lo, hi));
}

// Sixteen chroma samples' terms (red, green, blue), from their bytes.
__attribute__((target("avx2"))) inline void FullTerms(__m128i u8, __m128i v8, bool pairOrder, __m256i* dr,
                                                      __m256i* dg, __m256i* db) {
  using M = Matrix<true>;
  __m256i cb = _mm256_sub_epi16(_mm256_cvtepu8_epi16(u8), _mm256_set1_epi16(128));
  __m256i cr = _mm256_sub_epi16(_mm256_cvtepu8_epi16(v8), _mm256_set1_epi16(128));
  if (pairOrder) {  // samples 0..3, 8..11 | 4..7, 12..15: each one then repeated in place by the word unpacks
    cb = _mm256_permute4x64_epi64(cb, 0xD8);
    cr = _mm256_permute4x64_epi64(cr, 0xD8);
  }
  *dr = _mm256_mulhrs_epi16(_mm256_add_epi16(cr, cr), _mm256_set1_epi16(2 * M::kRv));
  *db = _mm256_mulhrs_epi16(_mm256_add_epi16(cb, cb), _mm256_set1_epi16(2 * M::kBu));
  const __m256i green = _mm256_set1_epi32(
      static_cast<int>(static_cast<uint32_t>(M::kGv) << 16 | (static_cast<uint32_t>(M::kGu) & 0xFFFF)));
  const __m256i half = _mm256_set1_epi32(4096);
  const __m256i lo =
      _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(cb, cr), green), half), 13);
  const __m256i hi =
      _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(cb, cr), green), half), 13);
  *dg = _mm256_packs_epi32(lo, hi);
}

__attribute__((target("avx2"))) inline __m256i Luma16(const uint8_t* y) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
}

// y1 and d1 null: one row. Returns how many pixels of each row were done.
template <bool k555, int kShift>
__attribute__((target("avx2"))) int YuvFullAvx2(const uint8_t* y0, const uint8_t* y1, const uint8_t* u,
                                                const uint8_t* v, uint16_t* d0, uint16_t* d1, int n) {
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i rA, gA, bA, rB, gB, bB;
    if constexpr (kShift == 0) {
      FullTerms(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)), false, &rA, &gA, &bA);
      FullTerms(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i + 16)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + 16)), false, &rB, &gB, &bB);
    } else {
      __m256i r, g, b;
      FullTerms(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i / 2)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i / 2)), true, &r, &g, &b);
      rA = _mm256_unpacklo_epi16(r, r), rB = _mm256_unpackhi_epi16(r, r);
      gA = _mm256_unpacklo_epi16(g, g), gB = _mm256_unpackhi_epi16(g, g);
      bA = _mm256_unpacklo_epi16(b, b), bB = _mm256_unpackhi_epi16(b, b);
    }
    for (int row = 0; row < 2; ++row) {
      const uint8_t* y = row ? y1 : y0;
      if (!y) break;
      const __m256i a = Luma16(y + i), c = Luma16(y + i + 16);
      StoreFull32<k555>(_mm256_add_epi16(a, rA), _mm256_add_epi16(a, gA), _mm256_add_epi16(a, bA),
                        _mm256_add_epi16(c, rB), _mm256_add_epi16(c, gB), _mm256_add_epi16(c, bB),
                        (row ? d1 : d0) + i);
    }
  }
  return i;
}

using YuvFullAvx2Fn = int (*)(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, uint16_t*, uint16_t*,
                              int);

template <int kShift>
YuvAvx2Fn PickYuvAvx2(bool fullRange, bool k555) {
  return fullRange ? (k555 ? YuvAvx2<true, true, kShift> : YuvAvx2<true, false, kShift>)
                   : (k555 ? YuvAvx2<false, true, kShift> : YuvAvx2<false, false, kShift>);
}
#endif

}  // namespace

void FromYuvPlain(const uint8_t* y, const uint8_t* u, const uint8_t* v, int chromaShift, uint16_t* dst, int n,
                  bool fullRange, bool k555) {
  for (int i = 0; i < n; ++i) {
    const int c = i >> chromaShift;
    dst[i] = fullRange
                 ? (k555 ? YuvPixel<true, true>(y[i], u[c], v[c]) : YuvPixel<true, false>(y[i], u[c], v[c]))
                 : (k555 ? YuvPixel<false, true>(y[i], u[c], v[c]) : YuvPixel<false, false>(y[i], u[c], v[c]));
  }
}

namespace {

// The row from pixel `start` on (the pixels before it are done): the 16-pixel vector steps, then the plain rule.
void FromYuvFrom(const uint8_t* y, const uint8_t* u, const uint8_t* v, int chromaShift, uint16_t* dst, int n,
                 bool fullRange, bool k555, int start) {
  // Whole chroma samples only: a row that is not a multiple of the chroma's width ends by the plain rule.
  const int whole = n >> chromaShift << chromaShift;
  int i = start;
#if defined(VYK_MOVIE_AVX2)
  if (g_hasAvx2 && chromaShift <= 2 && i < whole) {
    const YuvAvx2Fn row = chromaShift == 0   ? PickYuvAvx2<0>(fullRange, k555)
                          : chromaShift == 1 ? PickYuvAvx2<1>(fullRange, k555)
                                             : PickYuvAvx2<2>(fullRange, k555);
    i += row(y + i, u + (i >> chromaShift), v + (i >> chromaShift), dst + i, whole - i);
    // The last whole samples' pixels short of sixteen: one more step ending at them, over words already
    // written (the same words again).
    if (i < whole && whole >= 16)
      i = whole - 16 +
          row(y + whole - 16, u + ((whole - 16) >> chromaShift), v + ((whole - 16) >> chromaShift),
              dst + whole - 16, 16);
  }
#endif
  if (i >= n) return;
  if (chromaShift == 0) {
    PickYuvStretch(fullRange, k555)(y + i, u + i, v + i, dst + i, n - i);
    return;
  }
  // In stretches of 256 pixels, the chroma repeated into a buffer of its own first.
  const YuvStretchFn stretch = PickYuvStretch(fullRange, k555);
  constexpr int kStretch = 256;
  uint8_t us[kStretch], vs[kStretch];
  while (i < whole) {
    const int m = whole - i < kStretch ? whole - i : kStretch;
    Repeat(u + (i >> chromaShift), us, m >> chromaShift, chromaShift);
    Repeat(v + (i >> chromaShift), vs, m >> chromaShift, chromaShift);
    stretch(y + i, us, vs, dst + i, m);
    i += m;
  }
  if (i < n)
    FromYuvPlain(y + i, u + (i >> chromaShift), v + (i >> chromaShift), chromaShift, dst + i, n - i, fullRange,
                 k555);
}

}  // namespace

void FromYuvRows(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, int chromaShift,
                 uint16_t* d0, uint16_t* d1, int n, bool fullRange, bool k555) {
  if (!y1 || !d1) y1 = nullptr, d1 = nullptr;
  int i = 0;
#if defined(VYK_MOVIE_AVX2)
  // The JPEG range with a chroma sample for one or two pixels: 32 pixels a step, the terms of each sample
  // formed once for both rows; the last whole samples short of 32 by one more step ending at them.
  const int whole = n >> chromaShift << chromaShift;
  if (g_hasAvx2 && fullRange && chromaShift <= 1 && whole >= 32) {
    const YuvFullAvx2Fn rows = chromaShift == 0 ? (k555 ? YuvFullAvx2<true, 0> : YuvFullAvx2<false, 0>)
                                                : (k555 ? YuvFullAvx2<true, 1> : YuvFullAvx2<false, 1>);
    i = rows(y0, y1, u, v, d0, d1, whole);
    if (i < whole) {
      const int at = whole - 32;
      i = at + rows(y0 + at, y1 ? y1 + at : nullptr, u + (at >> chromaShift), v + (at >> chromaShift), d0 + at,
                    d1 ? d1 + at : nullptr, 32);
    }
  }
#endif
  FromYuvFrom(y0, u, v, chromaShift, d0, n, fullRange, k555, i);
  if (y1) FromYuvFrom(y1, u, v, chromaShift, d1, n, fullRange, k555, i);
}

void FromYuv(const uint8_t* y, const uint8_t* u, const uint8_t* v, int chromaShift, uint16_t* dst, int n,
             bool fullRange, bool k555) {
  FromYuvRows(y, nullptr, u, v, chromaShift, dst, nullptr, n, fullRange, k555);
}

void FromRgb24Plain(const uint8_t* src, uint16_t* dst, int n, bool bgr, bool k555) {
  for (int i = 0; i < n; ++i, src += 3)
    dst[i] = bgr ? Truncate(src[2], src[1], src[0], k555) : Truncate(src[0], src[1], src[2], k555);
}

void From555Plain(const uint16_t* src, uint16_t* dst, int n, bool k555) {
  for (int i = 0; i < n; ++i) dst[i] = k555 ? static_cast<uint16_t>(src[i] & 0x7FFF) : Widen(src[i]);
}

void FromRgb24(const uint8_t* src, uint16_t* dst, int n, bool bgr, bool k555) {
  int i = 0;
#if defined(VYK_MOVIE_AVX2)
  if (g_hasAvx2) i = FromRgb24Avx2(src, dst, n, bgr, k555);
#endif
  // SSE2 has no byte shuffle: the rest is the plain loop.
  FromRgb24Plain(src + i * 3, dst + i, n - i, bgr, k555);
}

void From555(const uint16_t* src, uint16_t* dst, int n, bool k555) {
  int i = 0;
#if defined(VYK_MOVIE_AVX2)
  if (g_hasAvx2) i = From555Avx2(src, dst, n, k555);
#endif
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi16(0x7FFF), high = _mm_set1_epi16(0x7FE0), top = _mm_set1_epi16(0x20),
                low = _mm_set1_epi16(0x1F);
  for (; i + 8 <= n; i += 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i w = k555 ? _mm_and_si128(v, keep)
                     : _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, high), 1),
                                                 _mm_and_si128(_mm_srli_epi16(v, 4), top)),
                                    _mm_and_si128(v, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), w);
  }
#endif
  From555Plain(src + i, dst + i, n - i, k555);
}

}  // namespace plat::moviepixels
