#include "gfx/spritebank.h"

#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "base/memory.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"

namespace {

inline uint32_t Rd16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
inline uint32_t Rd32(const uint8_t* p) { return Rd16(p) | (Rd16(p + 2) << 16); }
inline int32_t RdI16(const uint8_t* p) { return static_cast<int16_t>(Rd16(p)); }

[[noreturn]] void BrokenBank(const char* fileName) {
  char text[200];
  std::snprintf(text, sizeof text, "Broken File : %s", fileName ? fileName : "");
  FatalError(text);
}

// A frame header as stored: i16 width, height, x offset, y offset, u32 data size.
void ReadFrameHeader(const uint8_t* h, SpriteRecord* r) {
  r->width = RdI16(h);
  r->height = RdI16(h + 2);
  r->xOffset = RdI16(h + 4);
  r->yOffset = RdI16(h + 6);
  r->size = static_cast<int32_t>(Rd32(h + 8));
  r->palette = nullptr;
  r->data = nullptr;
}

// The frames become a new slot's records, drawn through the converted palette.
int KeepBank(const uint8_t* palette, SpriteRecord* records, int32_t count) {
  const uint16_t* colours = PaletteSlot.colours[ConvertPalette(palette)];
  int slot = AllocSpriteSlot();
  for (int32_t i = 0; i < count; ++i) records[i].palette = colours;
  SpriteSlot.records[slot] = records;
  SpriteSlot.count[slot] = count;
  SpriteSlot.taken[slot] = 1;  // a bank of no frames keeps its slot too
  return slot;
}

}  // namespace

int ReadSpriteBankFromImage(const uint8_t* image, uint32_t length, const char* fileName) {
  if (!image || length < kSpriteBankFramesOffset) BrokenBank(fileName);
  const uint32_t n = Rd32(image + kSpriteBankCountOffset);
  if (n > (length - kSpriteBankFramesOffset) / kSpriteBankFrameHeaderSize) BrokenBank(fileName);
  // Everything is checked first, so that nothing is taken for a bank that is refused.
  uint64_t at = kSpriteBankFramesOffset;
  for (uint32_t i = 0; i < n; ++i) {
    if (at + kSpriteBankFrameHeaderSize > length) BrokenBank(fileName);
    SpriteRecord r;
    ReadFrameHeader(image + at, &r);
    at += kSpriteBankFrameHeaderSize;
    const uint32_t size = Rd32(image + at - 4);
    if (size > length - at || size > 0x7FFFFFFF) BrokenBank(fileName);
    if (!ValidRleSprite(image + at, size, r.width, r.height, 1)) BrokenBank(fileName);
    at += size;
  }
  SpriteRecord* records = nullptr;
  if (n > 0) records = static_cast<SpriteRecord*>(MemAlloc(n * static_cast<uint32_t>(sizeof(SpriteRecord))));
  at = kSpriteBankFramesOffset;
  for (uint32_t i = 0; i < n; ++i) {
    SpriteRecord& r = records[i];
    ReadFrameHeader(image + at, &r);
    at += kSpriteBankFrameHeaderSize;
    r.data = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(r.size)));
    std::memcpy(r.data, image + at, static_cast<size_t>(r.size));
    at += static_cast<uint32_t>(r.size);
  }
  return KeepBank(image, records, static_cast<int32_t>(n));
}

int ReadSpriteBankFromFile(FileHandle* file, uint32_t available, const char* fileName) {
  uint8_t head[kSpriteBankFramesOffset];
  if (available < kSpriteBankFramesOffset ||
      ReadFileData(file, head, kSpriteBankFramesOffset, sizeof head) != kSpriteBankFramesOffset) {
    BrokenBank(fileName);
  }
  uint32_t left = available - kSpriteBankFramesOffset;
  const uint32_t n = Rd32(head + kSpriteBankCountOffset);
  if (n > left / kSpriteBankFrameHeaderSize) BrokenBank(fileName);
  SpriteRecord* records = nullptr;
  if (n > 0) records = static_cast<SpriteRecord*>(MemAlloc(n * static_cast<uint32_t>(sizeof(SpriteRecord))));
  // Each frame is checked as it is read; a broken one ends the program (what was read dies with it).
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t h[kSpriteBankFrameHeaderSize];
    if (left < sizeof h || ReadFileData(file, h, sizeof h, sizeof h) != sizeof h) BrokenBank(fileName);
    left -= sizeof h;
    SpriteRecord& r = records[i];
    ReadFrameHeader(h, &r);
    const uint32_t size = Rd32(h + 8);
    if (size > left || size > 0x7FFFFFFF || size < 2) BrokenBank(fileName);
    r.data = static_cast<uint8_t*>(MemAlloc(size));
    if (ReadFileData(file, r.data, size, size) != size) BrokenBank(fileName);
    left -= size;
    if (!ValidRleSprite(r.data, size, r.width, r.height, 1)) BrokenBank(fileName);
  }
  return KeepBank(head, records, static_cast<int32_t>(n));
}
