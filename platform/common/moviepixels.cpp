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
inline uint16_t Widen(uint32_t v) { return static_cast<uint16_t>(((v & 0x7FE0) << 1) | ((v >> 4) & 0x20) | (v & 0x1F)); }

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
  const __m256i order = bgr ? _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2, 1, 0, -1, 5,
                                                4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                            : _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3,
                                                4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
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

}  // namespace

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
