/*
 * Finds the picture rows that changed and writes them, widened to 32 bits and enlarged, into a
 * surface. CopyChangedRows marks rows as the game shows an image; MarkedBands later joins the
 * marks into bands, and ScalePictureRows draws each band in the layout that Layout32FromMasks
 * accepted. On x86 a Packer built once per call converts eight pixels at a time, with a special
 * path for scale 2; other processors go pixel by pixel. Nothing is kept here between calls: the
 * picture copy and the row flags belong to the caller.
 */
#include "platform/sdl/present.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VYK_PRESENT_X86 1
#endif

namespace plat::sdl {
namespace {

// A channel's share of full brightness in 8 bits, rounded: v * 255 / 31 (or / 63) to the nearest.
constexpr uint32_t Widen5(uint32_t v) { return (v * 527 + 23) >> 6; }
// The multiply and shift replace a division: 63 gives (63 * 259 + 33) >> 6 = 16350 >> 6 = 255.
constexpr uint32_t Widen6(uint32_t v) { return (v * 259 + 33) >> 6; }

// One pixel the plain way: the reference the vector paths agree with, and the path of other processors.
inline uint32_t Widen(uint16_t p, bool is565, const Layout32& layout, uint32_t fill) {
  uint32_t r, g, b;
  if (is565) {
    r = p >> 11;
    g = Widen6((p >> 5) & 0x3F);
  } else {
    r = (p >> 10) & 0x1F;
    g = Widen5((p >> 5) & 0x1F);
  }
  // Only green differs in width between the formats, so red and blue share the 5-bit widening.
  // Pure red in 5-6-5, 0xF800, gives 31, then 255, and 0xFFFF0000 in the default layout.
  r = Widen5(r);
  b = Widen5(p & 0x1F);
  return r << layout.redShift | g << layout.greenShift | b << layout.blueShift | fill;
}

// The byte no channel uses, as 0xFF in its place.
uint32_t FillOf(const Layout32& layout) {
  // Shifts of 16, 8 and 0 use 0x00FFFFFF and leave 0xFF000000. This counts on three different
  // shifts, or more than one byte would be filled.
  uint32_t used = 0xFFu << layout.redShift | 0xFFu << layout.greenShift | 0xFFu << layout.blueShift;
  return ~used;
}

[[maybe_unused]] void WidenRowPlain(const uint16_t* src, bool is565, const Layout32& layout, uint32_t* out) {
  const uint32_t fill = FillOf(layout);
  for (int x = 0; x < kPictureWidth; ++x) out[x] = Widen(src[x], is565, layout, fill);
}

#if VYK_PRESENT_X86

// The channels of eight pixels widened to 8 bits, each in its 16-bit lane, then packed into the low and the
// high halves of the destination pixels: a channel at bit 16 or 24 goes into the high half.
struct Packer {
  __m128i loMask[3], hiMask[3];  // per channel (r, g, b): all ones where it goes
  __m128i count[3];              // its shift inside its half: 0 or 8
  __m128i fillLo, fillHi;

  explicit Packer(const Layout32& layout) {
    const int shifts[3] = {layout.redShift, layout.greenShift, layout.blueShift};
    for (int c = 0; c < 3; ++c) {
      // A shift of 24 becomes the high half with a count of 24 & 15 = 8, and 16 the high half with
      // 0; 8 and 0 stay in the low half.
      bool high = shifts[c] >= 16;
      loMask[c] = high ? _mm_setzero_si128() : _mm_set1_epi16(-1);
      hiMask[c] = high ? _mm_set1_epi16(-1) : _mm_setzero_si128();
      count[c] = _mm_cvtsi32_si128(shifts[c] & 15);
    }
    uint32_t fill = FillOf(layout);
    fillLo = _mm_set1_epi16(static_cast<short>(fill & 0xFFFF));
    fillHi = _mm_set1_epi16(static_cast<short>(fill >> 16));
  }

  // Eight source pixels to their destination pixels: *first gets pixels 0-3, *second 4-7.
  void Eight(__m128i p, bool is565, __m128i* first, __m128i* second) const {
    const __m128i five = _mm_set1_epi16(0x1F);
    // Widen5 and Widen6, eight lanes at once (the products stay below 2^15).
    auto widen5 = [](__m128i v) {
      return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(527)), _mm_set1_epi16(23)), 6);
    };
    __m128i r, g, b;
    if (is565) {
      // The logical shift brings in zeros, so the top field needs no mask; in 5-5-5 red is masked
      // because bit 15 is not part of it.
      r = _mm_srli_epi16(p, 11);
      g = _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(0x3F));
      g = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(g, _mm_set1_epi16(259)), _mm_set1_epi16(33)), 6);
    } else {
      r = _mm_and_si128(_mm_srli_epi16(p, 10), five);
      g = widen5(_mm_and_si128(_mm_srli_epi16(p, 5), five));
    }
    r = widen5(r);
    b = widen5(_mm_and_si128(p, five));
    const __m128i ch[3] = {r, g, b};
    __m128i lo = fillLo, hi = fillHi;
    for (int c = 0; c < 3; ++c) {
      // Channels are at most 255, so a shift by 8 loses no bits in a 16-bit lane. The masks then
      // keep each channel in one half only, and interleaving lo with hi puts hi in the upper 16
      // bits of each little-endian pixel.
      __m128i placed = _mm_sll_epi16(ch[c], count[c]);
      lo = _mm_or_si128(lo, _mm_and_si128(placed, loMask[c]));
      hi = _mm_or_si128(hi, _mm_and_si128(placed, hiMask[c]));
    }
    *first = _mm_unpacklo_epi16(lo, hi);
    *second = _mm_unpackhi_epi16(lo, hi);
  }
};

void WidenRow(const uint16_t* src, bool is565, const Packer& packer, uint32_t* out) {
  // 640 is a multiple of 8, so 80 steps cover the row with no remainder; a picture width that is
  // not would read and write past the end.
  for (int x = 0; x < kPictureWidth; x += 8) {
    __m128i a, b;
    packer.Eight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), is565, &a, &b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), b);
  }
}

// Each pixel twice, into both destination rows at once.
void DoubleRow(const uint16_t* src, bool is565, const Packer& packer, uint32_t* row0, uint32_t* row1) {
  for (int x = 0; x < kPictureWidth; x += 8) {
    __m128i a, b;
    packer.Eight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), is565, &a, &b);
    // Pixels a0 to a3 become a0 a0 a1 a1 in d0 and a2 a2 a3 a3 in d1, so eight source pixels fill
    // sixteen in each row.
    const __m128i d0 = _mm_unpacklo_epi32(a, a), d1 = _mm_unpackhi_epi32(a, a);
    const __m128i d2 = _mm_unpacklo_epi32(b, b), d3 = _mm_unpackhi_epi32(b, b);
    __m128i* o0 = reinterpret_cast<__m128i*>(row0 + 2 * x);
    __m128i* o1 = reinterpret_cast<__m128i*>(row1 + 2 * x);
    _mm_storeu_si128(o0, d0);
    _mm_storeu_si128(o0 + 1, d1);
    _mm_storeu_si128(o0 + 2, d2);
    _mm_storeu_si128(o0 + 3, d3);
    _mm_storeu_si128(o1, d0);
    _mm_storeu_si128(o1 + 1, d1);
    _mm_storeu_si128(o1 + 2, d2);
    _mm_storeu_si128(o1 + 3, d3);
  }
}

#endif

}  // namespace

bool Layout32FromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, Layout32* layout) {
  auto shiftOf = [](uint32_t mask, int* shift) {
    for (int s = 0; s < 32; s += 8) {
      // The mask must match exactly: 0x00FF0000 gives 16, while a zero mask or a 10-bit channel
      // matches nothing and the layout is refused.
      if (mask == 0xFFu << s) {
        *shift = s;
        return true;
      }
    }
    return false;
  };
  // Filled in a local first, so the caller's layout is untouched on failure.
  Layout32 l;
  if (!shiftOf(redMask, &l.redShift) || !shiftOf(greenMask, &l.greenShift) || !shiftOf(blueMask, &l.blueShift)) {
    return false;
  }
  if (l.redShift == l.greenShift || l.redShift == l.blueShift || l.greenShift == l.blueShift) return false;
  *layout = l;
  return true;
}

void ScalePictureRows(const uint16_t* picture, bool is565, int top, int bottom, int scale, const Layout32& layout,
                      uint8_t* dst, int pitch) {
  if (top < 0) top = 0;
  if (bottom > kPictureHeight) bottom = kPictureHeight;
  if (scale < 1 || top >= bottom) return;
  const size_t rowBytes = static_cast<size_t>(kPictureWidth) * scale * sizeof(uint32_t);
#if VYK_PRESENT_X86
  const Packer packer(layout);
#endif
  uint32_t widened[kPictureWidth];
  for (int y = top; y < bottom; ++y) {
    const uint16_t* src = picture + static_cast<size_t>(y) * kPictureWidth;
    // The offset counts from picture row 0, not from top, so dst stays the same whichever band is
    // drawn.
    uint8_t* first = dst + static_cast<std::ptrdiff_t>(y) * scale * pitch;
    auto* out = reinterpret_cast<uint32_t*>(first);
#if VYK_PRESENT_X86
    if (scale == 2) {
      DoubleRow(src, is565, packer, out, reinterpret_cast<uint32_t*>(first + pitch));
      continue;
    }
    // At scale 1 the row is final and goes straight to the surface; larger scales widen it once
    // into the buffer and repeat it from there.
    WidenRow(src, is565, packer, scale == 1 ? out : widened);
#else
    WidenRowPlain(src, is565, layout, scale == 1 ? out : widened);
#endif
    if (scale == 1) continue;
    for (int x = 0; x < kPictureWidth; ++x) {
      for (int k = 0; k < scale; ++k) out[x * scale + k] = widened[x];
    }
    // Copies rowBytes, not pitch: at scale 3 that is 640 * 3 * 4 = 7680 bytes, which leaves the
    // bars beside the picture alone.
    for (int k = 1; k < scale; ++k) std::memcpy(first + static_cast<std::ptrdiff_t>(k) * pitch, first, rowBytes);
  }
}

// The flags are only ever set here. TakeScreen clears them after taking the rows, so changes from
// several images shown in between add up. Both pictures are packed, with no padding between rows.
bool CopyChangedRows(const uint16_t* picture, uint16_t* copy, uint8_t* changed) {
  const size_t rowBytes = kPictureWidth * sizeof(uint16_t);
  bool any = false;
  for (int y = 0; y < kPictureHeight; ++y) {
    const size_t at = static_cast<size_t>(y) * kPictureWidth;
    if (std::memcmp(copy + at, picture + at, rowBytes) == 0) continue;
    std::memcpy(copy + at, picture + at, rowBytes);
    changed[y] = 1;
    any = true;
  }
  return any;
}

int MarkedBands(const uint8_t* marked, int gap, RowBand* runs, int most) {
  int count = 0;
  for (int y = 0; y < kPictureHeight;) {
    if (!marked[y]) {
      ++y;
      continue;
    }
    int end = y + 1;
    while (end < kPictureHeight && marked[end]) ++end;
    // With a gap of 8, rows 10-11 and 15 become one band [10, 16), as 15 - 12 = 3. Once runs is
    // full the last band grows instead, taking in the unmarked rows between; testing count first
    // keeps runs[count - 1] valid.
    if (count > 0 && (y - runs[count - 1].bottom < gap || count == most)) {
      runs[count - 1].bottom = end;
    } else {
      runs[count++] = RowBand{y, end};
    }
    y = end;
  }
  return count;
}

}  // namespace plat::sdl
