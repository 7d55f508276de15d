// The sprite-bank readers on any bytes. A bank its check accepts is read three times: from the memory image,
// from a memory cursor (the reader a character file's bank goes through), and field by field from a file of
// the platform that holds the same bytes (the reader the raw object files use), each told that every byte
// belongs to it. All must give the same frames, and the cursor and the file reader must stop just past the
// bank; then the frames are drawn whole, clipped and unclipped, into a back buffer, so a run
// that passed the checks but would leave its sprite shows up here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/files.h"
#include "fuzz/support.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/spritebank.h"

namespace {

uint16_t g_backBuffer[kBackBufferWidth * kBackBufferHeight];

[[noreturn]] void Disagree(const char* what) {
  std::fprintf(stderr, "fuzz: the sprite-bank readers disagree: %s\n", what);
  std::abort();
}

// The bank read from a file of the platform: a new slot, the file's position after it in *end.
int ReadThroughFile(const uint8_t* data, uint32_t length, int32_t* end) {
  fuzz::PutFile("bank.bin", data, length);
  FileHandle file;
  if (!OpenFileHandle(&file, "bank.bin")) Disagree("the file cannot be opened");
  const int slot = ReadSpriteBankFromFile(&file, length, "fuzz");
  *end = SeekFile(file.handle, 0, 1);
  CloseFileHandle(&file);
  return slot;
}

void SameFrames(int a, int b) {
  if (SpriteSlot.count[a] != SpriteSlot.count[b]) Disagree("frame count");
  for (int32_t i = 0; i < SpriteSlot.count[a]; ++i) {
    const SpriteRecord& x = SpriteSlot.records[a][i];
    const SpriteRecord& y = SpriteSlot.records[b][i];
    if (x.size != y.size || x.width != y.width || x.height != y.height || x.xOffset != y.xOffset ||
        x.yOffset != y.yOffset || std::memcmp(x.data, y.data, static_cast<size_t>(x.size)) != 0) {
      Disagree("a frame");
    }
    // Identical palettes share a palette slot.
    if (x.palette != y.palette) Disagree("the palette");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4u << 20) return 0;
  fuzz::UseProgramFolder();
  // The reader's own copy, allocated to the byte, so that it can never read past what it was given.
  const std::vector<uint8_t> image(data, data + size);
  const uint32_t length = static_cast<uint32_t>(size);
  if (!ValidSpriteBankImage(image.data(), length)) return 0;
  PixelFormat = 16;
  BackBufferPixels = g_backBuffer;
  PaletteSlot.count = 0;  // each input starts a scene of its own, whose palettes are its own
  const int slot = ReadSpriteBankFromImage(image.data(), length, "fuzz");
  int32_t end = -1;
  const int fromFile = ReadThroughFile(image.data(), length, &end);
  SameFrames(slot, fromFile);
  const uint8_t* cursor = image.data();
  const int fromCursor = ReadSpriteBank(&cursor, length, "fuzz");
  SameFrames(slot, fromCursor);
  FreeSpriteSlot(fromCursor);
  uint64_t bank = kSpriteBankFramesOffset;
  for (int32_t i = 0; i < SpriteSlot.count[slot]; ++i) {
    bank += kSpriteBankFrameHeaderSize + static_cast<uint32_t>(SpriteSlot.records[slot][i].size);
  }
  if (end < 0 || static_cast<uint64_t>(end) != bank) Disagree("where the bank ends");
  if (static_cast<uint64_t>(cursor - image.data()) != bank) Disagree("where the cursor leaves the bank");
  FreeSpriteSlot(fromFile);
  for (int32_t i = 0; i < SpriteSlot.count[slot]; ++i) {
    const SpriteRecord* r = &SpriteSlot.records[slot][i];
    DrawSpriteRecord(8 - r->xOffset, -r->yOffset, r);    // inside when it fits
    DrawSpriteRecord(600, 460, r);                       // clipped at the right and the bottom
    DrawSpriteRecord(-r->width / 2, -r->height / 2, r);  // clipped at the left and the top
  }
  FreeSpriteSlot(slot);
  return 0;
}
