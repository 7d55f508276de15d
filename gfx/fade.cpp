/*
 * Fades 16-bit pictures toward black or white and blends two pictures, with 5-bit arithmetic per
 * channel. Three lookup tables per effect, one for each channel, hold results already shifted into
 * place, so a pixel is three lookups joined by OR; the fades compute the same values with vector
 * instructions where they can. The surface effects are called through routine pointers whose first
 * call builds the tables or selects the routine and then replaces the pointer. The black and white
 * tables last until they are built again, while the single blend table set is refilled for the
 * level of each blend. Surfaces are locked around the pixel work, except a back buffer already
 * locked for the frame.
 */
#include "gfx/fade.h"

#include <algorithm>
#include <cstddef>

#include "base/bytereader.h"
#include "base/errors.h"
#include "gfx/rlewalk.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Says only that the compiler can build the wide paths; whether they run is decided by processor
// checks at run time.
#define VYK_FADE_AVX2 1
#endif

ScreenFadeTableSet ScreenFadeTables{};
// Shared by all blends, so a blend at another level overwrites it; BlendFrameOver reads whatever
// was built last.
FadeTable BlendTables{};

namespace {

// The defaults report the stream path but never a frame, so a cross fade draws nothing until a
// source is installed.
bool NoStreamPath() { return true; }
bool NoFrame(MovieFrame*) { return false; }
void NoUnlock() {}
CrossFadeFrameSource g_frames = {NoStreamPath, NoFrame, NoUnlock, NoFrame};

// Beyond avoiding a second build, this flag tells FadeSpanToBlack whether the table entries can be
// replaced by arithmetic.
bool g_blackBuilt = false;
bool g_whiteBuilt = false;

// The level becomes a table index and the factor 31 - level, so an out-of-range value is brought
// to the nearest end instead of reading past a row.
int ClampLevel(int level) { return std::clamp(level, 0, kFadeLevels - 1); }

// Fills the three tables of one effect: entry(v, l) is the 5-bit result for channel value v at level l.
template <typename Entry>
void FillTable(FadeTable* t, bool format555, Entry entry) {
  const int redShift = format555 ? 10 : 11;
  // Green keeps five bits in 5-6-5 too, placed in the upper five of its six. The lowest green bit
  // is therefore 0 in each result: 0xFFFF faded to black at level 0 comes out as 0xFFDF.
  const int greenShift = format555 ? 5 : 6;
  for (int v = 0; v < 32; ++v) {
    for (int l = 0; l < 32; ++l) {
      uint16_t e = static_cast<uint16_t>(entry(v, l));
      t->red[v][l] = static_cast<uint16_t>(e << redShift);
      t->green[v][l] = static_cast<uint16_t>(e << greenShift);
      t->blue[v][l] = e;
    }
  }
  // The row loops choose their pixel layout from this flag, not from PixelFormat, so that shifts
  // and table contents stay matched.
  t->format555 = format555 ? 1 : 0;
}

// The pixel rule. In 5-5-5 the red index is masked, so that a pixel with bit 15 set stays inside the table.
template <bool k555>
inline uint16_t FadePixel(const FadeTable& t, uint32_t p, int l) {
  if constexpr (k555) {
    return static_cast<uint16_t>(t.red[(p >> 10) & 31][l] | t.green[(p >> 5) & 31][l] | t.blue[p & 31][l]);
  } else {
    // Shifting green by 6 drops its lowest bit, which leaves an index of 0..31 as for the other
    // channels.
    return static_cast<uint16_t>(t.red[(p >> 11) & 31][l] | t.green[(p >> 6) & 31][l] | t.blue[p & 31][l]);
  }
}

// The blend: p is the first picture's pixel, m the second's.
template <bool k555>
inline uint16_t BlendPixel(const FadeTable& t, uint32_t p, uint32_t m) {
  // Here the second index is the other picture's channel value, not a level; the level is already
  // worked into the entries by BuildBlendTables.
  if constexpr (k555) {
    return static_cast<uint16_t>(t.red[(p >> 10) & 31][(m >> 10) & 31] | t.green[(p >> 5) & 31][(m >> 5) & 31] |
                                 t.blue[p & 31][m & 31]);
  } else {
    return static_cast<uint16_t>(t.red[(p >> 11) & 31][(m >> 11) & 31] | t.green[(p >> 6) & 31][(m >> 6) & 31] |
                                 t.blue[p & 31][m & 31]);
  }
}

// One row of a fade, from src to dst (which may be the same pixels). Both fades are, per channel,
// (v * k + c) / 31 with k = 31 - level and c = 0 (black) or 31 * level (white), and v * k + c never exceeds
// 961, for which (x * 2115) >> 16 is exactly x / 31: eight pixels at a time compute the tables' entries; the
// tail reads the tables. (The 5-6-5 red needs no mask: a 16-bit pixel shifted by 11 keeps five bits.)
#if defined(VYK_FADE_AVX2)
const bool g_hasAvx2 = __builtin_cpu_supports("avx2");

// Sixteen pixels at a time; returns how many were done.
template <bool k555>
__attribute__((target("avx2"))) int FadeRowAvx2(bool white, int level, const uint16_t* src, uint16_t* dst, int n) {
  constexpr int kRed = k555 ? 10 : 11;
  constexpr int kGreen = k555 ? 5 : 6;
  const __m256i k = _mm256_set1_epi16(static_cast<short>(31 - level));
  const __m256i c = _mm256_set1_epi16(static_cast<short>(white ? 31 * level : 0));
  // Multiplying by 2115 and keeping the high 16 bits divides by 31. For v = 20 at level 10 toward
  // black, 20 * 21 = 420, and 420 * 2115 >> 16 = 13, the same as 420 / 31; toward white, 730 gives
  // 23.
  const __m256i div31 = _mm256_set1_epi16(2115);
  const __m256i m31 = _mm256_set1_epi16(31);
  int i = 0;
  // Only whole blocks are done, so nothing is read or written past n; the caller goes on from the
  // returned index.
  for (; i + 16 <= n; i += 16) {
    __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i r = _mm256_srli_epi16(p, kRed);
    if constexpr (k555) r = _mm256_and_si256(r, m31);
    __m256i g = _mm256_and_si256(_mm256_srli_epi16(p, kGreen), m31);
    __m256i b = _mm256_and_si256(p, m31);
    // The low half of the first product is enough because the sum stays within 961, far below 16
    // bits.
    r = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(r, k), c), div31);
    g = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(g, k), c), div31);
    b = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(b, k), c), div31);
    __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, kRed), _mm256_slli_epi16(g, kGreen)), b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  return i;
}
#endif

template <bool k555>
void FadeRow(const FadeTable& t, bool white, int level, const uint16_t* src, uint16_t* dst, int n) {
  // The index is handed on from the widest path to the narrowest. A row of 30 pixels on a
  // processor with AVX2 is split into 16, then 8, then 6 from the tables. Each block is loaded
  // before it is stored at the same index, which is what makes fading in place work.
  int i = 0;
#if defined(VYK_FADE_AVX2)
  if (g_hasAvx2) i = FadeRowAvx2<k555>(white, level, src, dst, n);
#endif
#if defined(__SSE2__)
  constexpr int kRed = k555 ? 10 : 11;
  constexpr int kGreen = k555 ? 5 : 6;
  const __m128i k = _mm_set1_epi16(static_cast<short>(31 - level));
  const __m128i c = _mm_set1_epi16(static_cast<short>(white ? 31 * level : 0));
  const __m128i div31 = _mm_set1_epi16(2115);
  const __m128i m31 = _mm_set1_epi16(31);
  for (; i + 8 <= n; i += 8) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i r = _mm_srli_epi16(p, kRed);
    if constexpr (k555) r = _mm_and_si128(r, m31);
    __m128i g = _mm_and_si128(_mm_srli_epi16(p, kGreen), m31);
    __m128i b = _mm_and_si128(p, m31);
    r = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(r, k), c), div31);
    g = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(g, k), c), div31);
    b = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(b, k), c), div31);
    __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, kRed), _mm_slli_epi16(g, kGreen)), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
#else
  (void)white;
#endif
  // Takes what the vectors left, or the whole row in a build without SSE2. It must agree with them
  // exactly, or the last columns would show a different shade.
  for (; i < n; ++i) dst[i] = FadePixel<k555>(t, src[i], level);
}

// The span fade to black, widest path first: 32 pixels at a time with AVX-512 (BW), 16 with AVX2, 8 with SSE2;
// each answers how far it got.
#if defined(VYK_FADE_AVX2)
template <bool k555>
__attribute__((target("avx2,avx512f,avx512bw"))) uint32_t FadeSpan512(int level, const uint8_t* src, uint16_t* dst,
                                                                      uint32_t n) {
  // The source is a byte pointer, so pixel i starts at src + 2 * i and may lie at an odd address;
  // the loads used here accept that. Black adds no constant, so the sum of the row fade is
  // missing.
  constexpr int kRed = k555 ? 10 : 11;
  constexpr int kGreen = k555 ? 5 : 6;
  const __m512i k = _mm512_set1_epi16(static_cast<short>(31 - level));
  const __m512i div31 = _mm512_set1_epi16(2115);
  const __m512i m31 = _mm512_set1_epi16(31);
  uint32_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m512i p = _mm512_loadu_si512(src + 2 * i);
    __m512i r = _mm512_srli_epi16(p, kRed);
    if constexpr (k555) r = _mm512_and_si512(r, m31);
    __m512i g = _mm512_and_si512(_mm512_srli_epi16(p, kGreen), m31);
    __m512i b = _mm512_and_si512(p, m31);
    r = _mm512_mulhi_epu16(_mm512_mullo_epi16(r, k), div31);
    g = _mm512_mulhi_epu16(_mm512_mullo_epi16(g, k), div31);
    b = _mm512_mulhi_epu16(_mm512_mullo_epi16(b, k), div31);
    _mm512_storeu_si512(
        dst + i, _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(r, kRed), _mm512_slli_epi16(g, kGreen)), b));
  }
  return i;
}

// The same computation as FadeSpan512 in blocks of 16; up to 15 pixels are left over.
template <bool k555>
__attribute__((target("avx2"))) uint32_t FadeSpan256(int level, const uint8_t* src, uint16_t* dst, uint32_t n) {
  constexpr int kRed = k555 ? 10 : 11;
  constexpr int kGreen = k555 ? 5 : 6;
  const __m256i k = _mm256_set1_epi16(static_cast<short>(31 - level));
  const __m256i div31 = _mm256_set1_epi16(2115);
  const __m256i m31 = _mm256_set1_epi16(31);
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * i));
    __m256i r = _mm256_srli_epi16(p, kRed);
    if constexpr (k555) r = _mm256_and_si256(r, m31);
    __m256i g = _mm256_and_si256(_mm256_srli_epi16(p, kGreen), m31);
    __m256i b = _mm256_and_si256(p, m31);
    r = _mm256_mulhi_epu16(_mm256_mullo_epi16(r, k), div31);
    g = _mm256_mulhi_epu16(_mm256_mullo_epi16(g, k), div31);
    b = _mm256_mulhi_epu16(_mm256_mullo_epi16(b, k), div31);
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(dst + i),
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, kRed), _mm256_slli_epi16(g, kGreen)), b));
  }
  return i;
}
#endif

template <bool k555>
void FadeSpan(const FadeTable& t, bool computed, int level, const uint8_t* src, uint16_t* dst, uint32_t n) {
  uint32_t i = 0;
  // Without this flag the arithmetic might differ from the table contents, so all pixels then take
  // the lookup loop at the end.
  if (computed) {
#if defined(VYK_FADE_AVX2)
    if (rlewalk::VectorsBytePermutes()) i = FadeSpan512<k555>(level, src, dst, n);
    // Each path starts where the one before stopped and adds its count: 60 pixels become 32, 16, 8
    // and 4 when all paths are available.
    if (rlewalk::VectorsAvx2()) i += FadeSpan256<k555>(level, src + 2 * i, dst + i, n - i);
#endif
#if defined(__SSE2__)
    constexpr int kRed = k555 ? 10 : 11;
    constexpr int kGreen = k555 ? 5 : 6;
    const __m128i k = _mm_set1_epi16(static_cast<short>(31 - level));
    const __m128i div31 = _mm_set1_epi16(2115);
    const __m128i m31 = _mm_set1_epi16(31);
    for (; i + 8 <= n; i += 8) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
      __m128i r = _mm_srli_epi16(p, kRed);
      if constexpr (k555) r = _mm_and_si128(r, m31);
      __m128i g = _mm_and_si128(_mm_srli_epi16(p, kGreen), m31);
      __m128i b = _mm_and_si128(p, m31);
      r = _mm_mulhi_epu16(_mm_mullo_epi16(r, k), div31);
      g = _mm_mulhi_epu16(_mm_mullo_epi16(g, k), div31);
      b = _mm_mulhi_epu16(_mm_mullo_epi16(b, k), div31);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, kRed), _mm_slli_epi16(g, kGreen)), b));
    }
#endif
  }
  // Reads each pixel from two bytes in little-endian order, so src needs no alignment.
  for (; i < n; ++i) dst[i] = FadePixel<k555>(t, LoadU16LE(src + 2 * i), level);
}

// Both pitches count pixels, not bytes. Source and destination may be the same rows, since each
// pixel depends only on the one at its own position.
void FadeRows(const FadeTable& t, bool white, int level, const uint16_t* src, int srcPitch, uint16_t* dst,
              int dstPitch, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const uint16_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
    uint16_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    if (t.format555) {
      FadeRow<true>(t, white, level, s, d, width);
    } else {
      FadeRow<false>(t, white, level, s, d, width);
    }
  }
}

// A surface held locked for an effect: its pixels, pitch (in pixels) and size.
struct Held {
  Surface surface = plat::kNoSurface;
  uint16_t* pixels = nullptr;
  int pitch = 0, width = 0, height = 0;
  // False when the pixels are borrowed from the frame's lock, which Release must then leave alone.
  bool unlock = false;
};

// Locks the whole surface. The back buffer while the frame is locked is used through that lock. False (nothing
// held) when the surface is lost: the effect is skipped this time.
bool Hold(Surface surface, Held* h) {
  h->surface = surface;
  // The frame's own lock already gives the pixels, so the back buffer is not locked a second time.
  if (surface == BackBuffer && FrameLocked && BackBufferPixels) {
    h->pixels = BackBufferPixels;
    h->pitch = kBackBufferWidth;
    h->unlock = false;
  } else {
    int pitchBytes = 0;
    h->pixels = LockSurfaceUnlessLost(surface, &pitchBytes);
    if (!h->pixels) return false;
    // The lock reports bytes, while row arithmetic on uint16_t pointers needs pixels.
    h->pitch = pitchBytes / 2;
    h->unlock = true;
  }
  // An unknown size becomes 0 x 0, which makes the callers' clipping come out empty. The surface
  // still counts as held and must be released.
  if (plat::GetSurfaceSize(surface, &h->width, &h->height) != plat::kDisplayOk) h->width = h->height = 0;
  return true;
}

void Release(const Held& h) {
  if (h.unlock) UnlockSurface(h.surface);
}

// The rectangle names the same position in source and destination; a null rect means the whole
// source. If either surface is lost, nothing is drawn and no lock is kept.
void FadeSurface(const FadeTable& t, bool white, Surface source, Surface destination, const SurfaceRect* rect,
                 int level) {
  level = ClampLevel(level);
  SurfaceRect r;
  if (rect) {
    r = *rect;
  } else {
    int w = 0, h = 0;
    if (int32_t e = plat::GetSurfaceSize(source, &w, &h)) FatalDisplayError(e, "GetSurfaceDesc");
    r = SurfaceRect{0, 0, w, h};
  }
  Held s;
  if (!Hold(source, &s)) return;
  Held d = s;
  // One surface used as both ends is held and released once, with d as a plain copy of s.
  const bool same = destination == source;
  if (!same && !Hold(destination, &d)) {
    Release(s);
    return;
  }
  // The rectangle is cut to both surfaces.
  const int left = std::max(r.left, 0), top = std::max(r.top, 0);
  // A rectangle from x -10 to 700 on surfaces 640 wide becomes 0 to 640; one that ends up empty or
  // reversed draws nothing.
  const int right = std::min({r.right, s.width, d.width}), bottom = std::min({r.bottom, s.height, d.height});
  if (left < right && top < bottom) {
    FadeRows(t, white, level, s.pixels + static_cast<std::ptrdiff_t>(top) * s.pitch + left, s.pitch,
             d.pixels + static_cast<std::ptrdiff_t>(top) * d.pitch + left, d.pitch, right - left, bottom - top);
  }
  Release(s);
  if (!same) Release(d);
}

// The routines of each format. The tables are built for the format whose routine is selected.
void SurfaceFadeToBlackIn(Surface source, Surface destination, const SurfaceRect* rect, int level) {
  FadeSurface(ScreenFadeTables.black, false, source, destination, rect, level);
}
void SurfaceFadeToWhiteIn(Surface source, Surface destination, const SurfaceRect* rect, int level) {
  FadeSurface(ScreenFadeTables.white, true, source, destination, rect, level);
}
// Until the tables are built the first call builds them.
void FirstSurfaceFadeToBlack(Surface source, Surface destination, const SurfaceRect* rect, int level) {
  // Building also points SurfaceFadeToBlack at the real routine, so the call below does not come
  // back here; without that change it would recurse without end.
  BuildFadeTables();
  SurfaceFadeToBlack(source, destination, rect, level);
}
void FirstSurfaceFadeToWhite(Surface source, Surface destination, const SurfaceRect* rect, int level) {
  // Relies on BuildWhiteTables replacing the pointer, as the black version does with its own
  // builder.
  BuildWhiteTables();
  SurfaceFadeToWhite(source, destination, rect, level);
}

template <bool k555>
void CrossFadeIn(Surface picture, Surface destination, int px, int py, int dx, int dy, int level) {
  if (!g_frames.streamPath()) {
    // The AVIFile path: only the 5-5-5 display blends the decoded frame.
    if constexpr (k555) SurfaceCrossFadeAvi(picture, destination, px, py, dx, dy, level);
    return;
  }
  // The tables must hold this level before BlendFrameOver runs, because that function receives no
  // level.
  BuildBlendTables(level);
  MovieFrame frame;
  // A failed lock returns without the unlock call; a successful one is paired with it after the
  // blend.
  if (!g_frames.lockStreamFrame(&frame)) return;
  BlendFrameOver(frame, picture, destination, px, py, dx, dy);
  g_frames.unlockStreamFrame();
}
void FirstSurfaceCrossFade(Surface picture, Surface destination, int px, int py, int dx, int dy, int level) {
  // Replaces the pointer before it is called again. The tables need no build here, since each
  // cross fade fills them for its own level.
  SelectBlendRoutines();
  SurfaceCrossFade(picture, destination, px, py, dx, dy, level);
}

// Fades columns left to right - 1 over the full height, in place, so calling it again in the same
// frame darkens or lightens the earlier result further.
void FadeBackBuffer(const FadeTable& t, bool white, int level, int left, int right) {
  level = ClampLevel(level);
  // Remembers whether the caller already held the frame, so that only a lock taken here is
  // released at the end.
  const uint8_t wasLocked = FrameLocked;
  if (!LockFrame()) return;  // minimised or lost: nothing is drawn this frame
  FadeRows(t, white, level, BackBufferPixels + left, kBackBufferWidth, BackBufferPixels + left, kBackBufferWidth,
           right - left, kBackBufferHeight);
  if (!wasLocked) UnlockFrame();
}

}  // namespace

// The source is copied, so the caller's structure need not live on, but its functions are called
// by later cross fades.
void InstallCrossFadeFrames(const CrossFadeFrameSource& source) { g_frames = source; }

void FadeSpanToBlack(bool format555, int level, const uint8_t* src, uint16_t* dst, uint32_t n) {
  level = ClampLevel(level);
  const FadeTable& t = ScreenFadeTables.black;
  // The vector arithmetic may stand in for the tables only when they are built and in the caller's
  // format. Otherwise the entries are used as they stand; before the first build they are all 0,
  // and so is the output.
  const bool computed = g_blackBuilt && (t.format555 != 0) == format555;
  if (format555) {
    FadeSpan<true>(t, computed, level, src, dst, n);
  } else {
    FadeSpan<false>(t, computed, level, src, dst, n);
  }
}

// Callers should go through these pointers each time and not keep a copy, because the first call
// changes where they lead.
SurfaceFadeRoutine SurfaceFadeToBlack = FirstSurfaceFadeToBlack;
SurfaceFadeRoutine SurfaceFadeToWhite = FirstSurfaceFadeToWhite;
SurfaceCrossFadeRoutine SurfaceCrossFade = FirstSurfaceCrossFade;

// The format is read at the moment of building. After a change of PixelFormat the tables keep the
// old layout until this is called again, since FadeToBlack builds them only once.
void BuildFadeTables() {
  // Level 0 keeps the channel and level 31 gives 0; a full 31 at level 10 becomes 31 * 21 / 31 =
  // 21.
  FillTable(&ScreenFadeTables.black, PixelFormat == 15, [](int v, int l) { return v * (31 - l) / 31; });
  SurfaceFadeToBlack = SurfaceFadeToBlackIn;
  g_blackBuilt = true;
}

void BuildWhiteTables() {
  // Level 31 gives 31 for any value; a channel of 10 at level 10 becomes (210 + 310) / 31 = 16,
  // rounded down.
  FillTable(&ScreenFadeTables.white, PixelFormat == 15, [](int v, int l) { return (v * (31 - l) + 31 * l) / 31; });
  SurfaceFadeToWhite = SurfaceFadeToWhiteIn;
  g_whiteBuilt = true;
}

// Any format other than 15 is treated as 5-6-5. The choice affects only the AVIFile path; the
// pixel layout of the blend comes from the tables.
void SelectBlendRoutines() { SurfaceCrossFade = PixelFormat == 15 ? CrossFadeIn<true> : CrossFadeIn<false>; }

void BuildBlendTables(int level) {
  const int a = ClampLevel(level);
  // The level weighs the second picture: at 0 the result is the first one, at 31 the second. At
  // level 10, a first value of 31 over a second of 0 gives 31 * 21 / 31 = 21.
  FillTable(&BlendTables, PixelFormat == 15, [a](int v, int l) { return (v * (31 - a) + l * a) / 31; });
}

// Builds its own tables, so it can also be called directly. The bitmap frame is taken without a
// matching unlock, unlike the stream frame.
void SurfaceCrossFadeAvi(Surface picture, Surface destination, int px, int py, int dx, int dy, int level) {
  BuildBlendTables(level);
  MovieFrame frame;
  if (!g_frames.bitmapFrame(&frame)) return;
  BlendFrameOver(frame, picture, destination, px, py, dx, dy);
}

// Blends the frame at double size over the picture and writes the result to the destination;
// BlendTables must already be built. Each frame row goes to every second output row only, and the
// rows between keep what the destination held.
void BlendFrameOver(const MovieFrame& frame, Surface picture, Surface destination, int px, int py, int dx,
                    int dy) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.pitch < frame.width) return;
  Held p;
  if (!Hold(picture, &p)) return;
  Held d = p;
  const bool same = destination == picture;
  if (!same && !Hold(destination, &d)) {
    Release(p);
    return;
  }
  // Output column k (0 .. 2w - 1) is written when px + k lies inside the picture and dx + k inside the
  // destination; row r when py + 2r and dy + 2r do.
  const int64_t k0 = std::max<int64_t>({0, -int64_t{px}, -int64_t{dx}});
  const int64_t k1 = std::min<int64_t>({2 * int64_t{frame.width}, int64_t{p.width} - px, int64_t{d.width} - dx});
  for (int r = 0; r < frame.height && k0 < k1; ++r) {
    const int64_t yp = py + 2 * int64_t{r}, yd = dy + 2 * int64_t{r};
    // A row outside either surface is skipped rather than ending the loop, because with a negative
    // offset later rows can still fall inside.
    if (yp < 0 || yp >= p.height || yd < 0 || yd >= d.height) continue;
    const uint16_t* m = frame.pixels + static_cast<std::ptrdiff_t>(r) * frame.pitch;
    const uint16_t* prow = p.pixels + yp * p.pitch;
    uint16_t* drow = d.pixels + yd * d.pitch;
    for (int64_t k = k0; k < k1; ++k) {
      // Halving k doubles the frame horizontally: output columns 6 and 7 both use frame pixel 3.
      const uint16_t q = prow[px + k];
      drow[dx + k] = BlendTables.format555 ? BlendPixel<true>(BlendTables, q, m[k >> 1])
                                           : BlendPixel<false>(BlendTables, q, m[k >> 1]);
    }
  }
  if (!same) Release(d);
  Release(p);
}

// Here the picture is the first input and the destination's present content the second, so level 0
// shows the picture. The result replaces that content, and a repeated call starts from the blend
// before it.
void SurfaceBandBlend(Surface picture, Surface destination, int level) {
  BuildBlendTables(level);
  Held p;
  if (!Hold(picture, &p)) return;
  Held d = p;
  const bool same = destination == picture;
  if (!same && !Hold(destination, &d)) {
    Release(p);
    return;
  }
  // Both pictures are aligned at their top-left corners, and only the area they share is touched.
  const int width = std::min(p.width, d.width), height = std::min(p.height, d.height);
  for (int y = 0; y < height; ++y) {
    // Rows that BandBlendRow turns down keep their old pixels.
    if (!BandBlendRow(y)) continue;
    const uint16_t* prow = p.pixels + static_cast<std::ptrdiff_t>(y) * p.pitch;
    uint16_t* drow = d.pixels + static_cast<std::ptrdiff_t>(y) * d.pitch;
    for (int x = 0; x < width; ++x) {
      drow[x] = BlendTables.format555 ? BlendPixel<true>(BlendTables, prow[x], drow[x])
                                      : BlendPixel<false>(BlendTables, prow[x], drow[x]);
    }
  }
  if (!same) Release(d);
  Release(p);
}

void FadeToBlack(int level) {
  // Guards against reading zeroed tables; the build also readies the surface fade, which uses the
  // same ones.
  if (!g_blackBuilt) BuildFadeTables();
  FadeBackBuffer(ScreenFadeTables.black, false, level, 0, kBackBufferWidth);
}

void FadeToWhite(int level) {
  if (!g_whiteBuilt) BuildWhiteTables();
  // Only the play area turns white, while the black fade covers the full width; the columns on
  // either side keep their pixels.
  FadeBackBuffer(ScreenFadeTables.white, true, level, kPlayAreaLeft, kPlayAreaRight);
}
