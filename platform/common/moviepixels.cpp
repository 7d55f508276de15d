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

// A stretch of pixels whose chroma is already one sample a pixel: the plain rule, which the compiler turns into
// a vector loop (16 pixels at a time in the AVX2 build, picked at run time; 8 in the baseline SSE2 one).
template <bool kFull, bool k555>
inline void YuvStretch(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint16_t* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = YuvPixel<kFull, k555>(y[i], u[i], v[i]);
}

using YuvStretchFn = void (*)(const uint8_t*, const uint8_t*, const uint8_t*, uint16_t*, int);

template <bool kFull, bool k555>
void YuvStretchBase(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint16_t* dst, int n) {
  YuvStretch<kFull, k555>(y, u, v, dst, n);
}
#if defined(VYK_MOVIE_AVX2)
template <bool kFull, bool k555>
__attribute__((target("avx2"))) void YuvStretchAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                    uint16_t* dst, int n) {
  YuvStretch<kFull, k555>(y, u, v, dst, n);
}
#endif

YuvStretchFn PickYuvStretch(bool fullRange, bool k555) {
#if defined(VYK_MOVIE_AVX2)
  if (g_hasAvx2) {
    return fullRange ? (k555 ? YuvStretchAvx2<true, true> : YuvStretchAvx2<true, false>)
                     : (k555 ? YuvStretchAvx2<false, true> : YuvStretchAvx2<false, false>);
  }
#endif
  return fullRange ? (k555 ? YuvStretchBase<true, true> : YuvStretchBase<true, false>)
                   : (k555 ? YuvStretchBase<false, true> : YuvStretchBase<false, false>);
}

// Each of n chroma samples repeated over 1 << shift pixels.
void Repeat(const uint8_t* from, uint8_t* to, int n, int shift) {
  if (shift == 1) {
    for (int j = 0; j < n; ++j) to[2 * j] = to[2 * j + 1] = from[j];
  } else {
    for (int j = 0; j < n << shift; ++j) to[j] = from[j >> shift];
  }
}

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

void FromYuv(const uint8_t* y, const uint8_t* u, const uint8_t* v, int chromaShift, uint16_t* dst, int n,
             bool fullRange, bool k555) {
  const YuvStretchFn stretch = PickYuvStretch(fullRange, k555);
  if (chromaShift == 0) {
    stretch(y, u, v, dst, n);
    return;
  }
  // In stretches of 256 pixels, the chroma repeated into a buffer of its own first; the last stretch's odd
  // pixels (a row not a multiple of the chroma's width) by the plain rule.
  constexpr int kStretch = 256;
  uint8_t us[kStretch], vs[kStretch];
  const int whole = n >> chromaShift << chromaShift;
  int i = 0;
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
