#include "gfx/picturerows.h"

#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "gfx/display.h"
#include "gfx/rlewalk.h"

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Eight 3-byte pixels (blue, green, red) as display pixels in 32-bit words: each 128-bit lane takes four pixels
// (12 bytes) and spreads them to one word each (blue | green << 8 | red << 16), from which the shifts and masks
// take the top bits of each channel as PackRgb565 and PackRgb555 do.
template <bool k555>
__attribute__((target("avx2"))) inline __m256i ConvertBgrEight(const uint8_t* p) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4,
                                          5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i v = _mm256_shuffle_epi8(
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1),
      spread);
  const __m256i r =
      _mm256_and_si256(_mm256_srli_epi32(v, k555 ? 9 : 8), _mm256_set1_epi32(k555 ? 0x7C00 : 0xF800));
  const __m256i g =
      _mm256_and_si256(_mm256_srli_epi32(v, k555 ? 6 : 5), _mm256_set1_epi32(k555 ? 0x03E0 : 0x07E0));
  const __m256i b = _mm256_and_si256(_mm256_srli_epi32(v, 3), _mm256_set1_epi32(0x001F));
  return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

// The front of a row, 16 pixels at a time. Every load of 16 bytes stays inside the row: the loop leaves the
// last pixels (18 or fewer) to the plain loop. Answers how many pixels it converted.
template <bool k555>
__attribute__((target("avx2"))) int ConvertBgrRowAvx2(const uint8_t* in, uint16_t* out, int width) {
  int x = 0;
  for (; x + 18 <= width; x += 16, in += 48) {
    // The packs take each lane's four words from both: pixels 0-3, 8-11 | 4-7, 12-15, put back in order.
    const __m256i packed = _mm256_packus_epi32(ConvertBgrEight<k555>(in), ConvertBgrEight<k555>(in + 24));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute4x64_epi64(packed, 0xD8));
  }
  return x;
}
#endif

}  // namespace

void ConvertPictureRows(const uint8_t* bgr, int width, int height, uint16_t* pixels, int pitch, int format) {
  for (int row = 0; row < height; ++row) {
    // The file's first row is the picture's last.
    uint16_t* out = pixels + static_cast<ptrdiff_t>(height - 1 - row) * pitch;
    const uint8_t* in = bgr + static_cast<ptrdiff_t>(row) * width * 3;
    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (rlewalk::VectorsAvx2())
      x = format == 16 ? ConvertBgrRowAvx2<false>(in, out, width) : ConvertBgrRowAvx2<true>(in, out, width);
    in += x * 3;
#endif
    if (format == 16) {
      for (; x < width; ++x, in += 3) out[x] = PackRgb565(in[2], in[1], in[0]);
    } else {
      for (; x < width; ++x, in += 3) out[x] = PackRgb555(in[2], in[1], in[0]);
    }
  }
}
