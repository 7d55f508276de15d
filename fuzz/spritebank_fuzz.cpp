// The sprite-bank reader on any bytes: a bank its check accepts is read into a slot and drawn whole, clipped
// and unclipped, into a back buffer, so a run that passed the checks but would leave its sprite shows up here.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/spritebank.h"

namespace {

uint16_t g_backBuffer[kBackBufferWidth * kBackBufferHeight];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4u << 20) return 0;
  // The reader's own copy, allocated to the byte, so that it can never read past what it was given.
  const std::vector<uint8_t> image(data, data + size);
  const uint32_t length = static_cast<uint32_t>(size);
  if (!ValidSpriteBankImage(image.data(), length)) return 0;
  PixelFormat = 16;
  BackBufferPixels = g_backBuffer;
  PaletteSlot.count = 0;  // each input starts a scene of its own, whose palettes are its own
  const int slot = ReadSpriteBankFromImage(image.data(), length, "fuzz");
  for (int32_t i = 0; i < SpriteSlot.count[slot]; ++i) {
    const SpriteRecord* r = &SpriteSlot.records[slot][i];
    DrawSpriteRecord(8 - r->xOffset, -r->yOffset, r);    // inside when it fits
    DrawSpriteRecord(600, 460, r);                       // clipped at the right and the bottom
    DrawSpriteRecord(-r->width / 2, -r->height / 2, r);  // clipped at the left and the top
  }
  FreeSpriteSlot(slot);
  return 0;
}
