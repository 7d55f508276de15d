#include "gfx/spritebank.h"

#include <cstdio>
#include <cstring>

#include "base/bytereader.h"
#include "base/errors.h"
#include "base/memory.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"

namespace {

// A frame header as stored: i16 width, height, x offset, y offset, u32 data size (returned as read; the
// record keeps it as a signed size).
uint32_t ReadFrameHeader(ByteReader& h, SpriteRecord* r) {
  r->width = h.I16();
  r->height = h.I16();
  r->xOffset = h.I16();
  r->yOffset = h.I16();
  const uint32_t size = h.U32();
  r->size = static_cast<int32_t>(size);
  r->palette = nullptr;
  r->data = nullptr;
  return size;
}

// A frame stored with no data (one of no size, never drawn) is kept as a frame of no runs: its block holds a
// run count of 0 (cleared), so whatever walks the runs of every frame finds none.
uint32_t FrameBlockSize(uint32_t size) { return size < 2 ? 2 : size; }

// The frames become a new slot's records, drawn through the converted palette (in a palette slot, or in the
// caller's colours).
int KeepBank(const uint8_t* palette, SpriteRecord* records, int32_t count, uint16_t* own) {
  if (own) ConvertPaletteColours(palette, own);
  const uint16_t* colours = own ? own : PaletteSlot.colours[ConvertPalette(palette)];
  int slot = AllocSpriteSlot();
  for (int32_t i = 0; i < count; ++i) records[i].palette = colours;
  SpriteSlot.records[slot] = records;
  SpriteSlot.count[slot] = count;
  SpriteSlot.taken[slot] = 1;  // a bank of no frames keeps its slot too
  return slot;
}

}  // namespace

uint32_t SpriteBankImageLength(const uint8_t* image, uint32_t length) {
  ByteReader r(image, length);
  r.Skip(kSpriteBankPaletteSize);
  const uint32_t n = r.U32();
  if (!r.ok() || n > r.remaining() / kSpriteBankFrameHeaderSize) return 0;
  for (uint32_t i = 0; i < n; ++i) {
    SpriteRecord frame;
    const uint32_t size = ReadFrameHeader(r, &frame);
    const uint8_t* data = r.Take(size);
    if (!r.ok() || size > 0x7FFFFFFF) return 0;
    if (!ValidRleSprite(data, size, frame.width, frame.height, 1)) return 0;
  }
  return static_cast<uint32_t>(r.position());
}

bool ValidSpriteBankImage(const uint8_t* image, uint32_t length) {
  return SpriteBankImageLength(image, length) != 0;
}

int ReadSpriteBank(const uint8_t** cursor, uint32_t available, const char* fileName) {
  const uint32_t length = SpriteBankImageLength(*cursor, available);
  if (length == 0) FatalBrokenFile(fileName, nullptr);
  int slot = ReadSpriteBankFromImage(*cursor, length, fileName);
  *cursor += length;
  return slot;
}

int ReadSpriteBankFromImage(const uint8_t* image, uint32_t length, const char* fileName, uint16_t* colours) {
  // Everything is checked first, so that nothing is taken for a bank that is refused.
  if (!ValidSpriteBankImage(image, length)) FatalBrokenFile(fileName, nullptr);
  ByteReader r(image, length);
  r.Skip(kSpriteBankPaletteSize);
  const uint32_t n = r.U32();
  SpriteRecord* records = nullptr;
  if (n > 0) records = static_cast<SpriteRecord*>(MemAlloc(n * static_cast<uint32_t>(sizeof(SpriteRecord))));
  for (uint32_t i = 0; i < n; ++i) {
    SpriteRecord& frame = records[i];
    const uint32_t size = ReadFrameHeader(r, &frame);
    frame.data = static_cast<uint8_t*>(MemAlloc(FrameBlockSize(size)));
    r.Bytes(frame.data, size);
  }
  return KeepBank(image, records, static_cast<int32_t>(n), colours);
}

int ReadSpriteBankFromFile(FileHandle* file, uint32_t available, const char* fileName, uint16_t* colours) {
  uint8_t head[kSpriteBankFramesOffset];
  if (available < kSpriteBankFramesOffset ||
      ReadFileData(file, head, kSpriteBankFramesOffset, sizeof head) != kSpriteBankFramesOffset) {
    FatalBrokenFile(fileName, nullptr);
  }
  uint32_t left = available - kSpriteBankFramesOffset;
  ByteReader count(head + kSpriteBankCountOffset, sizeof head - kSpriteBankCountOffset);
  const uint32_t n = count.U32();
  if (n > left / kSpriteBankFrameHeaderSize) FatalBrokenFile(fileName, nullptr);
  SpriteRecord* records = nullptr;
  if (n > 0) records = static_cast<SpriteRecord*>(MemAlloc(n * static_cast<uint32_t>(sizeof(SpriteRecord))));
  // Each frame is checked as it is read; a broken one ends the program (what was read dies with it).
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t h[kSpriteBankFrameHeaderSize];
    if (left < sizeof h || ReadFileData(file, h, sizeof h, sizeof h) != sizeof h)
      FatalBrokenFile(fileName, nullptr);
    left -= sizeof h;
    SpriteRecord& r = records[i];
    ByteReader header(h, sizeof h);
    const uint32_t size = ReadFrameHeader(header, &r);
    if (size > left || size > 0x7FFFFFFF) FatalBrokenFile(fileName, nullptr);
    r.data = static_cast<uint8_t*>(MemAlloc(FrameBlockSize(size)));
    // (A count of 0 would read the whole file: a frame of no data reads nothing.)
    if (size > 0 && ReadFileData(file, r.data, size, size) != size) FatalBrokenFile(fileName, nullptr);
    left -= size;
    if (!ValidRleSprite(r.data, size, r.width, r.height, 1)) FatalBrokenFile(fileName, nullptr);
  }
  return KeepBank(head, records, static_cast<int32_t>(n), colours);
}
