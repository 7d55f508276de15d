// The sprite-library, palette and cursor-set readers on any bytes, through data archive 0 as the game loads
// them. The first byte chooses the file (modulo 3): 0 a palette library and its palette ("fuzz._sp",
// "fuzz._pa"), 1 a direct-colour library, 2 the mouse cursor's shapes and palette ("fuzz._cu", "fuzz._pa");
// a u16 palette length and the palette's bytes follow, then the sprite file. Both are stored in the archive
// as packed entries. What the readers' checks accept is loaded by name and every sprite drawn whole,
// clipped and unclipped; a cursor palette of any length is converted as far as it goes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytereader.h"
#include "fuzz/support.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "platform/headless/control.h"

namespace {

uint16_t g_backBuffer[kBackBufferWidth * kBackBufferHeight];

void DrawAll(const SpriteRecord* records, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const SpriteRecord* r = &records[i];
    DrawSpriteRecord(8 - r->xOffset, -r->yOffset, r);    // inside when it fits
    DrawSpriteRecord(600, 460, r);                       // clipped at the right and the bottom
    DrawSpriteRecord(-r->width / 2, -r->height / 2, r);  // clipped at the left and the top
  }
}

// A direct-colour slot draws through its own blitter (its records have no palette).
void DrawAllDirect(int slot) {
  for (int32_t i = 0; i < SpriteSlot.count[slot]; ++i) {
    const SpriteRecord* r = &SpriteSlot.records[slot][i];
    DrawDirectSprite(8 - r->xOffset, -r->yOffset, slot, i);
    DrawDirectSprite(600, 460, slot, i);
    DrawDirectSprite(-r->xOffset - r->width / 2, -r->yOffset - r->height / 2, slot, i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseProgramFolder();
  if (size > (256u << 10)) return 0;
  ByteReader in(data, size);
  const int kind = in.U8() % 3;
  const uint32_t paletteLength = in.U16();
  const uint8_t* palette = in.Take(paletteLength);
  if (!in.ok()) return 0;
  const std::vector<uint8_t> pal(palette, palette + paletteLength);
  const std::vector<uint8_t> file(data + in.position(), data + size);
  const uint32_t length = static_cast<uint32_t>(file.size());
  const char* spriteName = kind == 2 ? "fuzz._cu" : "fuzz._sp";
  const bool valid =
      kind == 0   ? ValidSpriteFile(file.data(), length, true, 1) && ValidPaletteFile(pal.data(), paletteLength)
      : kind == 1 ? ValidSpriteFile(file.data(), length, true, 2)
                  : ValidSpriteFile(file.data(), length, false, 1);
  if (!valid) return 0;
  fuzz::PutArchive(0, {{spriteName, {}, writers::Pack::kAuto, fuzz::PackedAsLiterals(file)},
                       {"fuzz._pa", {}, writers::Pack::kAuto, fuzz::PackedAsLiterals(pal)}});
  PixelFormat = 16;
  BackBufferPixels = g_backBuffer;
  PaletteSlot.count = 0;  // each input starts a scene of its own, whose palettes are its own
  if (kind == 0) {
    const int slot = LoadSpriteLibrary("FUZZ._SP", "Fuzz._pa");
    DrawAll(SpriteSlot.records[slot], SpriteSlot.count[slot]);
    FreeSpriteSlot(slot);
  } else if (kind == 1) {
    const int slot = LoadDirectSpriteLibrary("fuzz._SP");
    DrawAllDirect(slot);
    FreeSpriteSlot(slot);
  } else {
    LoadCursorPalette("fuzz._pa");
    LoadCursorSprites("fuzz._cu");
    DrawAll(MouseCursor.records, MouseCursor.count);
    FreeMouseCursor();
  }
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
