// Shadow and reflection banks: every sprite of a slot decoded into a picture of palette indices, slanted
// (a cast shadow) or mirrored below its foot (a reflection), shortened, and encoded again as run-length data.
#include "gfx/shadow.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/bytereader.h"
#include "base/memory.h"

ShadowBankTable ShadowBank{};

namespace {

constexpr int kPitch = 640;
// Longest run the layout's count bytes hold (count / 4 in one byte, count % 4 in the other).
constexpr uint32_t kMaxRun = 255 * 4 + 3;
constexpr uint32_t kMaxSkip = 65535;
constexpr uint32_t kMaxRuns = 65535;
// Pictures larger than this (no sprite of the game comes near) get an empty record instead of a build.
constexpr uint64_t kMaxPicturePixels = 4096u * 4096u;

// Decodes 8-bit runs into the picture. slant 1 or 3 applies the cast shadow's edit of the skips while the runs
// are read: style 1 moves the first run right by half and every other row start one pixel left (so the top
// ends up about half pixels right of the bottom), style 3 moves every other row start one pixel right. The
// edit is made on 32-bit positions, so that no 16-bit skip can overflow.
void DecodeRuns(const uint8_t* data, uint32_t size, int width, int height, int pitch, uint8_t* picture, int slant,
                int half) {
  if (width <= 0 || height <= 0) return;
  std::memset(picture, kNoPixel, static_cast<size_t>(width) * height);
  if (!data || size < 2 || pitch <= 0) return;
  uint32_t runs = LoadU16LE(data);
  uint64_t at = 2;
  int64_t pos = 0;
  int64_t column = 0;  // the shadow walk's column tracker
  uint32_t rowStarts = 0;
  for (uint32_t k = 0; k < runs; ++k) {
    if (at + 4 > size) return;
    int64_t skip = LoadU16LE(data + at);
    uint32_t n = data[at + 2] * 4u + data[at + 3];
    at += 4;
    if (at + n > size) n = static_cast<uint32_t>(size - at);
    int64_t edited = skip;
    if (slant) {
      if (k == 0) {
        if (slant == 1) edited += half;
        column = skip % kPitch + n + half;
      } else if (column + skip > kPitch) {
        // The run starts on a later row; the first, third, fifth, ... such row start moves by one.
        if (++rowStarts % 2 == 1) edited += slant == 1 ? -1 : 1;
        column = (column + skip) % kPitch + n;
      } else {
        column += skip + n;
      }
    }
    pos += edited;
    for (uint32_t i = 0; i < n; ++i) {
      int64_t p = pos + i;
      if (p < 0) continue;
      int64_t row = p / pitch, col = p % pitch;
      if (row < height && col < width) picture[row * width + col] = data[at + i];
    }
    pos += n;
    at += n;
  }
}

// The encoder's walk, shared by the measuring pass (out null) and the writing pass.
uint32_t EncodeRuns(const uint8_t* picture, int width, int height, int pitch, uint8_t* out) {
  uint32_t bytes = 2, runs = 0;
  auto emit = [&](uint32_t skip, uint32_t n, const uint8_t* pixels) {
    if (out) {
      uint8_t* o = out + bytes;
      o[0] = static_cast<uint8_t>(skip);
      o[1] = static_cast<uint8_t>(skip >> 8);
      o[2] = static_cast<uint8_t>(n / 4);
      o[3] = static_cast<uint8_t>(n % 4);
      if (n) std::memcpy(o + 4, pixels, n);
    }
    bytes += 4 + n;
    ++runs;
  };
  if (width > 0 && height > 0) {
    const uint64_t total = static_cast<uint64_t>(width) * height;
    const uint64_t rowPad = pitch > width ? static_cast<uint64_t>(pitch - width) : 0;
    uint64_t p = 0;
    bool rowEnd = false;
    while (p < total && runs < kMaxRuns) {
      uint64_t skip = 0;
      for (;;) {
        if (rowEnd) skip += rowPad, rowEnd = false;
        if (picture[p] != kNoPixel) break;
        ++skip, ++p;
        if (p >= total) break;
        if (p % width == 0) skip += rowPad;
      }
      const uint8_t* start = picture + p;
      uint32_t n = 0;
      while (p < total && picture[p] != kNoPixel && n < kMaxRun) {
        ++n, ++p;
        if (p % width == 0) {
          rowEnd = true;
          break;
        }
      }
      // A skip too long for 16 bits is carried by runs of no pixels.
      while (skip > kMaxSkip && runs < kMaxRuns - 1) emit(kMaxSkip, 0, nullptr), skip -= kMaxSkip;
      if (skip > kMaxSkip) break;
      emit(static_cast<uint32_t>(skip), n, start);
    }
  }
  if (out) out[0] = static_cast<uint8_t>(runs), out[1] = static_cast<uint8_t>(runs >> 8);
  return bytes;
}

// A record of no runs: drawn as nothing.
void EmptyRecord(SpriteRecord* r) {
  r->size = 2;
  r->data = static_cast<uint8_t*>(MemAlloc(2));
  r->data[0] = r->data[1] = 0;
}

uint64_t PictureFor(const SpriteRecord& s, int style) {
  if (s.width <= 0 || s.height <= 0) return 0;
  uint64_t w = static_cast<uint64_t>(s.width) + (style == 2 ? 0 : s.height / 2);
  return w * static_cast<uint64_t>(s.height);
}

void BuildRecord(const SpriteRecord& s, SpriteRecord* b, int style, int length, uint8_t* picture) {
  const int w = s.width, h = s.height;
  b->palette = s.palette;
  b->height = h;
  const int d = std::abs(s.yOffset + h);  // how far the sprite reaches below its origin
  const int keep = h - d;
  int newH = 0, pictureWidth = w;
  if (style == 2) {
    b->width = w;
    b->xOffset = s.xOffset;
    b->yOffset = 0;
    if (w > 0 && h > 0) {
      DecodeRuns(s.data, static_cast<uint32_t>(s.size), w, h, kPitch, picture, 0, 0);
      for (int r = 0; r < h / 2; ++r) {
        uint8_t* a = picture + static_cast<size_t>(r) * w;
        uint8_t* z = picture + static_cast<size_t>(h - 1 - r) * w;
        for (int c = 0; c < w; ++c) std::swap(a[c], z[c]);
      }
      // The part below the origin, now at the top, is dropped.
      if (d < h - 1)
        std::memmove(picture, picture + static_cast<size_t>(d) * w, static_cast<size_t>(h - 1 - d) * w);
      if (keep > 0) newH = SquashPicture(w, keep, picture, length);
    }
  } else {
    const int half = h / 2;
    pictureWidth = w + half;
    b->width = pictureWidth;
    b->xOffset = style == 1 ? s.xOffset - d / 2 : s.xOffset - half + d / 2;
    if (w > 0 && h > 0) {
      DecodeRuns(s.data, static_cast<uint32_t>(s.size), pictureWidth, h, kPitch, picture, style, half);
      if (keep > 0) newH = SquashPicture(pictureWidth, keep, picture, length);
    }
    b->yOffset = s.yOffset + keep - newH;  // the shortened picture ends where it did
  }
  if (newH <= 0) {
    EmptyRecord(b);
    return;
  }
  b->data = EncodeRleFromPicture(picture, pictureWidth, newH, kPitch, &b->size);
}

}  // namespace

void DecodeRleToPicture(const uint8_t* data, uint32_t size, int width, int height, int pitch, uint8_t* picture) {
  DecodeRuns(data, size, width, height, pitch, picture, 0, 0);
}

int SquashPicture(int width, int height, uint8_t* picture, int length) {
  if (width <= 0 || height <= 0) return 0;
  if (length < 1) length = 1;
  if (length > 10) length = 10;
  const int newH = height * length / 10;
  for (int r = 0; r < newH; ++r) {
    int from = 10 * r / length;
    if (from != r)
      std::memcpy(picture + static_cast<size_t>(r) * width, picture + static_cast<size_t>(from) * width, width);
  }
  std::memset(picture + static_cast<size_t>(newH) * width, kNoPixel, static_cast<size_t>(height - newH) * width);
  return newH;
}

uint8_t* EncodeRleFromPicture(const uint8_t* picture, int width, int height, int pitch, int32_t* size) {
  uint32_t bytes = EncodeRuns(picture, width, height, pitch, nullptr);
  auto* out = static_cast<uint8_t*>(MemAlloc(bytes));
  EncodeRuns(picture, width, height, pitch, out);
  *size = static_cast<int32_t>(bytes);
  return out;
}

void ClearShadowBanks() { ShadowBank = ShadowBankTable{}; }

void FreeShadowBank(int bank) {
  if (bank < 0 || bank >= kSpriteSlots) return;
  FreeSpriteRecords(ShadowBank.records[bank], ShadowBank.count[bank]);
  ShadowBank.records[bank] = nullptr;
  ShadowBank.count[bank] = 0;
}

void FreeAllShadowBanks() {
  for (int i = 0; i < kSpriteSlots; ++i) FreeShadowBank(i);
}

void BuildShadowBank(int slot, int style, int length) {
  if (slot < 0 || slot >= kSpriteSlots) return;
  FreeShadowBank(slot);  // a bank built again replaces the old one
  int32_t count = SpriteSlot.count[slot];
  const SpriteRecord* source = SpriteSlot.records[slot];
  if (count <= 0 || !source || style < 1 || style > 3) return;
  if (length < 1) length = 1;
  if (length > 10) length = 10;
  uint64_t largest = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint64_t need = PictureFor(source[i], style);
    if (need <= kMaxPicturePixels && need > largest) largest = need;
  }
  auto* records = static_cast<SpriteRecord*>(MemAlloc(static_cast<uint32_t>(count) * sizeof(SpriteRecord)));
  std::memset(static_cast<void*>(records), 0, static_cast<size_t>(count) * sizeof(SpriteRecord));
  // One work picture for the build, as large as the largest sprite needs.
  auto* picture = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(largest ? largest : 1)));
  for (int32_t i = 0; i < count; ++i) {
    const SpriteRecord& s = source[i];
    if (PictureFor(s, style) > kMaxPicturePixels) {
      records[i] = SpriteRecord{0, s.width, s.height, s.xOffset, s.yOffset, s.palette, nullptr};
      EmptyRecord(&records[i]);
      continue;
    }
    BuildRecord(s, &records[i], style, length, picture);
  }
  MemFree(picture, static_cast<uint32_t>(largest ? largest : 1));
  ShadowBank.count[slot] = count;
  ShadowBank.records[slot] = records;
}
