#include "gfx/sprite.h"

#include <bit>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VYK_DIRECT_AVX2 1
#endif

#include "base/archive.h"
#include "base/bytereader.h"
#include "base/errors.h"
#include "base/memory.h"
#include "gfx/blend.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/rlewalk.h"

SpriteSlotTable SpriteSlot;
PaletteSlotTable PaletteSlot;

namespace {

// Entry names are lower-cased (A..Z only) in a copy; the caller's text is never written.
struct LowerName {
  char text[kLowerCaseEntryNameSize];
  explicit LowerName(const char* name) {
    size_t i = 0;
    for (; name && name[i] && i + 1 < sizeof text; ++i) {
      char c = name[i];
      text[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    text[i] = 0;
  }
};

// Loads an entry of data archive 0; its bytes stay in FileBuffer until the next load.
const uint8_t* LoadEntry(const char* name, uint32_t* length) {
  ArchiveFile file;
  LoadArchiveEntry(&file, name, 0);
  *length = LoadedEntrySize;
  return FileBuffer;
}

}  // namespace

const uint8_t* LoadLowerCaseEntry(const char* name, uint32_t* length, char* loweredName) {
  LowerName file(name);
  if (loweredName) std::memcpy(loweredName, file.text, sizeof file.text);
  return LoadEntry(file.text, length);
}

int AllocSpriteSlot() {
  for (int slot = 0; slot < kSpriteSlotsHandedOut; ++slot) {
    if (SpriteSlot.count[slot] == 0 && !SpriteSlot.taken[slot]) return slot;
  }
  FatalError("Out Of Sprite Slot");
}

void FreeSpriteRecords(SpriteRecord* records, int32_t count) {
  if (!records) return;
  for (int32_t i = 0; i < count; ++i) MemFree(records[i].data, static_cast<uint32_t>(records[i].size));
  MemFree(records, static_cast<uint32_t>(count) * sizeof(SpriteRecord));
}

namespace {

// The sprite count after the file header: signed in the libraries, unsigned in the cursor sets.
int32_t ReadSpriteCount(ByteReader& r, bool signedCount) {
  r.Skip(kSpriteFileCountOffset);
  const int32_t n = signedCount ? r.I16() : r.U16();
  r.Seek(kSpriteFileHeaderSize);
  return n;
}

}  // namespace

bool ValidSpriteFile(const uint8_t* bytes, uint32_t length, bool signedCount, uint32_t pixelBytes) {
  ByteReader r(bytes, length);
  const int32_t n = ReadSpriteCount(r, signedCount);
  if (!r.ok() || n < 0) return false;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t size = r.U32();
    const int32_t w = r.I16(), h = r.I16();
    r.Skip(4);  // the offsets
    const uint8_t* data = r.Take(size);
    if (!r.ok() || size > 0x7FFFFFFF) return false;
    if (!ValidRleSprite(data, size, w, h, pixelBytes)) return false;
  }
  return true;
}

namespace {

#if defined(VYK_DIRECT_AVX2)
// Sixteen pixels a step, as the SSE2 loop below does eight: answers how many it rewrote.
template <bool k555>
__attribute__((target("avx2"))) uint32_t ConvertDirectRunAvx2(const uint8_t* from, uint8_t* to, uint32_t n) {
  const __m256i five = _mm256_set1_epi16(31), green = _mm256_set1_epi16(0x3E0);
  uint32_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 2 * k));
    const __m256i b = _mm256_and_si256(_mm256_srli_epi16(v, 10), five);
    const __m256i r = _mm256_slli_epi16(_mm256_and_si256(v, five), k555 ? 10 : 11);
    const __m256i g = k555 ? _mm256_and_si256(v, green) : _mm256_slli_epi16(_mm256_and_si256(v, green), 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 2 * k), _mm256_or_si256(_mm256_or_si256(r, g), b));
  }
  return k;
}
#endif

// A run of stored direct-colour pixels rewritten for the display (ConvertDirectPixel's rule), with the format
// chosen once for the run (a strip of the staff roll is half a million pixels, read in the frame that loads it).
template <bool k555>
void ConvertDirectRun(const uint8_t* from, uint8_t* to, uint32_t n) {
  uint32_t k = 0;
#if defined(VYK_DIRECT_AVX2)
  // With the record's block out of the caches (as when the staff roll loads its strips), a strip measured
  // 165 us so, 190 us through the SSE2 loop below and 120 us for a plain copy of its bytes.
  if (rlewalk::VectorsAvx2()) k = ConvertDirectRunAvx2<k555>(from, to, n);
#endif
#if defined(__SSE2__)
  // Eight pixels a step, with SSE2 (every x86-64 processor has it): a staff roll strip measured 100 us so, 130 us
  // through the compiler's own loop of the plain code below, against 51 us for a plain copy of its bytes.
  const __m128i five = _mm_set1_epi16(31), green = _mm_set1_epi16(0x3E0);
  for (; k + 8 <= n; k += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * k));
    const __m128i b = _mm_and_si128(_mm_srli_epi16(v, 10), five);
    const __m128i r = _mm_slli_epi16(_mm_and_si128(v, five), k555 ? 10 : 11);
    const __m128i g = k555 ? _mm_and_si128(v, green) : _mm_slli_epi16(_mm_and_si128(v, green), 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * k), _mm_or_si128(_mm_or_si128(r, g), b));
  }
#endif
  for (; k < n; ++k) {
    uint16_t v;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, from + 2 * k, 2);
    } else {
      v = LoadU16LE(from + 2 * k);
    }
    const uint32_t r = v & 31u, g = (v >> 5) & 31u, b = (v >> 10) & 31u;
    v = static_cast<uint16_t>(k555 ? r << 10 | g << 5 | b : r << 11 | g << 6 | b);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(to + 2 * k, &v, 2);
    } else {
      to[2 * k] = static_cast<uint8_t>(v);
      to[2 * k + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
}

// A checked direct-colour sprite's bytes copied into its record with each run's pixels rewritten for the
// display on the way: the file's bytes are read once. What follows the last run is copied as it stands.
template <bool k555>
void CopyDirectRuns(const uint8_t* from, uint8_t* to, uint32_t size) {
  uint32_t runs = LoadU16LE(from);
  uint32_t at = 2;
  while (runs--) {
    const uint32_t n = from[at + 2] * 4u + from[at + 3];
    std::memcpy(to + at, from + at, 4);
    at += 4;
    ConvertDirectRun<k555>(from + at, to + at, n);
    at += n * 2;
  }
  std::memcpy(to, from, 2);
  std::memcpy(to + at, from + at, size - at);
}

// ReadSpriteRecords, the direct-colour pixels rewritten for the display (in the format PixelFormat says) when
// convertDirect is set.
SpriteRecord* ReadRecords(const uint8_t* bytes, uint32_t length, const char* fileName, bool signedCount,
                          uint32_t pixelBytes, int32_t* count, bool convertDirect) {
  *count = 0;
  // First the whole file is checked, so that nothing is allocated for a file that is refused.
  if (!ValidSpriteFile(bytes, length, signedCount, pixelBytes)) FatalBrokenFile(fileName, nullptr);
  ByteReader in(bytes, length);
  const int32_t n = ReadSpriteCount(in, signedCount);
  if (n == 0) return nullptr;
  auto* records = static_cast<SpriteRecord*>(MemAlloc(static_cast<uint32_t>(n) * sizeof(SpriteRecord)));
  for (int32_t i = 0; i < n; ++i) {
    SpriteRecord& r = records[i];
    r.size = in.I32();
    r.width = in.I16();
    r.height = in.I16();
    r.xOffset = in.I16();
    r.yOffset = in.I16();
    r.palette = nullptr;
    // The file was checked whole: the copy fills the block. A sprite of no data (of no size, never drawn) is
    // kept as one of no runs: a cleared block, a run count of 0.
    r.data = static_cast<uint8_t*>(r.size == 0 ? MemAlloc(2) : MemAllocUncleared(static_cast<uint32_t>(r.size)));
    const uint8_t* from = in.Take(static_cast<size_t>(r.size));
    if (r.size == 0) continue;
    if (!convertDirect) {
      std::memcpy(r.data, from, static_cast<size_t>(r.size));
    } else if (PixelFormat == 15) {
      CopyDirectRuns<true>(from, r.data, static_cast<uint32_t>(r.size));
    } else {
      CopyDirectRuns<false>(from, r.data, static_cast<uint32_t>(r.size));
    }
  }
  *count = n;
  return records;
}

}  // namespace

SpriteRecord* ReadSpriteRecords(const uint8_t* bytes, uint32_t length, const char* fileName, bool signedCount,
                                uint32_t pixelBytes, int32_t* count) {
  return ReadRecords(bytes, length, fileName, signedCount, pixelBytes, count, false);
}

uint16_t ConvertDirectPixel(uint16_t stored) {
  uint32_t r = stored & 31, g = (stored >> 5) & 31, b = (stored >> 10) & 31;
  if (PixelFormat == 15) return static_cast<uint16_t>(r * 1024 + g * 32 + b);
  return static_cast<uint16_t>(r * 2048 + g * 64 + b);
}

void ReadSpriteLibrary(int slot, const uint8_t* bytes, uint32_t length, const char* fileName, bool direct) {
  int32_t count = 0;
  // A direct-colour file's runs were checked when it was read; its pixels are rewritten for the display as
  // they are copied.
  SpriteRecord* records = ReadRecords(bytes, length, fileName, true, direct ? 2 : 1, &count, direct);
  if (!direct) {
    for (int32_t i = 0; i < count; ++i) records[i].palette = PaletteSlot.colours[0];
  }
  SpriteSlot.records[slot] = records;
  SpriteSlot.count[slot] = count;
  SpriteSlot.taken[slot] = 1;
}

int LoadSpriteLibrary(const char* spriteName, const char* paletteName, int) {
  LowerName sprite(spriteName), palette(paletteName);
  int slot = AllocSpriteSlot();
  uint32_t length = 0;
  const uint8_t* bytes = LoadEntry(sprite.text, &length);
  ReadSpriteLibrary(slot, bytes, length, sprite.text, false);
  SetSpritePalette(slot, 0, LoadPalLib(palette.text));
  return slot;
}

int LoadDirectSpriteLibrary(const char* name) {
  LowerName sprite(name);
  int slot = AllocSpriteSlot();
  uint32_t length = 0;
  const uint8_t* bytes = LoadEntry(sprite.text, &length);
  ReadSpriteLibrary(slot, bytes, length, sprite.text, true);
  return slot;
}

void ConvertPaletteColours(const uint8_t* bytes, uint16_t* colours) {
  for (int i = 0; i < 256; ++i) {
    uint32_t r = bytes[3 * i] >> 1, g = bytes[3 * i + 1] >> 1, b = bytes[3 * i + 2] >> 1;
    uint32_t c = PixelFormat == 16 ? r * 2048 + g * 64 + b : r * 1024 + g * 32 + b;
    colours[i] = static_cast<uint16_t>(c);
  }
}

int ConvertPalette(const uint8_t* bytes) {
  uint16_t colours[256];
  ConvertPaletteColours(bytes, colours);
  if (PaletteSlot.count <= 0) {
    std::memcpy(PaletteSlot.colours[0], colours, sizeof colours);
    PaletteSlot.count = 1;
    return 0;
  }
  for (int i = 0; i < PaletteSlot.count; ++i) {
    if (std::memcmp(PaletteSlot.colours[i], colours, sizeof colours) == 0) return i;
  }
  if (PaletteSlot.count >= kPaletteSlots) FatalError("Out of Palette Slot");
  std::memcpy(PaletteSlot.colours[PaletteSlot.count], colours, sizeof colours);
  return PaletteSlot.count++;
}

bool ValidPaletteFile(const uint8_t* bytes, uint32_t length) { return bytes && length == kPaletteFileSize; }

int ReadPalLib(const uint8_t* bytes, uint32_t length) {
  if (!ValidPaletteFile(bytes, length)) FatalError("LoadPalLib サイズ異常エラー！\n");
  return ConvertPalette(bytes);
}

int LoadPalLib(const char* name) {
  LowerName palette(name);
  uint32_t length = 0;
  const uint8_t* bytes = LoadEntry(palette.text, &length);
  return ReadPalLib(bytes, length);
}

void SetSpritePalette(int slot, int sprite, int palette) {
  if (slot < 0 || slot >= kSpriteSlots || !SpriteSlot.records[slot]) return;
  if (palette < -1 || palette >= kPaletteSlots) return;
  const uint16_t* colours = palette == -1 ? nullptr : PaletteSlot.colours[palette];
  int32_t count = SpriteSlot.count[slot];
  if (sprite == 0) {
    for (int32_t i = 0; i < count; ++i) SpriteSlot.records[slot][i].palette = colours;
  } else if (sprite > 0 && sprite <= count) {
    SpriteSlot.records[slot][sprite - 1].palette = colours;
  }
}

void FreeSpriteSlot(int slot) {
  if (slot < 0 || slot >= kSpriteSlots) return;
  if (SpriteSlot.count[slot] == 0 && !SpriteSlot.taken[slot]) return;
  FreeSpriteRecords(SpriteSlot.records[slot], SpriteSlot.count[slot]);
  SpriteSlot.records[slot] = nullptr;
  SpriteSlot.count[slot] = 0;
  SpriteSlot.taken[slot] = 0;
}

void FreeAllSpriteSlots() {
  for (int slot = 0; slot < kSpriteSlots; ++slot) FreeSpriteSlot(slot);
}

void ResetSpriteSlots() {
  // The previous scene has freed its slots: the pointers are dropped, not freed.
  std::memset(SpriteSlot.count, 0, sizeof SpriteSlot.count);
  std::memset(SpriteSlot.records, 0, sizeof SpriteSlot.records);
  std::memset(SpriteSlot.taken, 0, sizeof SpriteSlot.taken);
  PaletteSlot.count = 0;
  InitBlendTables();
}
