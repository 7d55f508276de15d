// The sprite-bank reader on any bytes: a bank it accepts is then drawn whole, clipped and unclipped, into a
// back buffer, so a run that passed the checks but would leave its sprite shows up here.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/errors.h"
#include "base/files.h"
#include "base/memory.h"
#include "gfx/blend.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/spritebank.h"

// What the reader and the draws reach besides themselves.
namespace {
std::jmp_buf g_refused;
uint16_t g_backBuffer[640 * 480];
}  // namespace
[[noreturn]] void FatalError(const char*) { std::longjmp(g_refused, 1); }
uint32_t ReadFileData(FileHandle*, void*, uint32_t, uint32_t) { return 0; }
SpriteSlotTable SpriteSlot;
PaletteSlotTable PaletteSlot;
BlitterTableSet BlitterTables;
uint16_t* BackBufferPixels = g_backBuffer;
int32_t PixelFormat = 16;
int AllocSpriteSlot() {
  for (int slot = 0; slot < kSpriteSlotsHandedOut; ++slot) {
    if (SpriteSlot.count[slot] == 0 && !SpriteSlot.taken[slot]) return slot;
  }
  std::longjmp(g_refused, 1);
}
void FreeSpriteRecords(SpriteRecord* records, int32_t count) {
  if (!records) return;
  for (int32_t i = 0; i < count; ++i) MemFree(records[i].data, static_cast<uint32_t>(records[i].size));
  MemFree(records, static_cast<uint32_t>(count) * sizeof(SpriteRecord));
}
int ConvertPalette(const uint8_t* bytes) {
  for (int i = 0; i < 256; ++i)
    PaletteSlot.colours[0][i] = static_cast<uint16_t>(bytes[3 * i] << 8 | bytes[3 * i + 1]);
  PaletteSlot.count = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4u << 20) return 0;
  // The reader's own copy, so that it can never read past what it was given.
  uint8_t* copy = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(size)));
  std::memcpy(copy, data, size);
  if (setjmp(g_refused) == 0) {
    int slot = ReadSpriteBankFromImage(copy, static_cast<uint32_t>(size), "fuzz");
    for (int32_t i = 0; i < SpriteSlot.count[slot]; ++i) {
      const SpriteRecord* r = &SpriteSlot.records[slot][i];
      DrawSpriteRecord(8 - r->xOffset, -r->yOffset, r);    // inside when it fits
      DrawSpriteRecord(600, 460, r);                       // clipped at the right and the bottom
      DrawSpriteRecord(-r->width / 2, -r->height / 2, r);  // clipped at the left and the top
    }
    FreeSpriteRecords(SpriteSlot.records[slot], SpriteSlot.count[slot]);
    SpriteSlot.records[slot] = nullptr;
    SpriteSlot.count[slot] = 0;
    SpriteSlot.taken[slot] = 0;
  }
  MemFree(copy, static_cast<uint32_t>(size));
  return 0;
}
