// The tile-set reader and the shadow builder on any bytes. The first byte chooses the path and how it draws.
// Even: the bytes are a chip-set member; whatever the check accepts is read and its ground, backdrop, battle
// and full grounds are drawn once, at the scrolls of the member's last eight bytes (bit 1 set: as they stand,
// else brought into +-4096), the field ground in the row mode of bit 2, over a terrain grid of the member's
// own bytes. Odd: the bytes are run-length data of a sprite whose box comes from the next bytes; one shadow
// bank is built, in the style of bits 1-2 (1 to 3; 0 builds style 3) and the length of bits 3-6 (0..15, the
// builder keeps it to 1..10).
//
// One draw of each kind and one bank an input keep the target fast: the fuzzer reaches every pass, style and
// length through the first byte instead of each input paying for all of them. A build allocates and clears a
// work picture of (width + height / 2) x height; the box is kept to widths below 700 (past a row of the
// back buffer) and heights below 160, so that the picture stays under 128 KiB, which the sanitizer's allocator
// serves without mapping fresh pages at every input.
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/bytereader.h"
#include "base/memory.h"
#include "gfx/display.h"
#include "gfx/fieldmap.h"
#include "gfx/mapchip.h"
#include "gfx/shadow.h"
#include "gfx/sprite.h"

namespace {

uint16_t Screen[kBackBufferWidth * kBackBufferHeight];

void ChipSet(uint8_t how, const uint8_t* data, size_t size) {
  if (size > (1u << 20) || CheckMapChipFile(data, static_cast<uint32_t>(size))) return;
  // The set takes over a block from MemAlloc, which rounds its size up: the bytes past the member are
  // poisoned, so that a read past it is caught all the same.
  auto* member = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(size)));
  std::memcpy(member, data, size);
  ASAN_POISON_MEMORY_REGION(member + size, RoundBlockSize(static_cast<uint32_t>(size)) - size);
  PixelFormat = 16;  // the tiles are converted to 5-6-5 as they are read
  MapChipSet set;
  InitMapChipSet(&set);
  ReadMapChipSet(&set, member, static_cast<uint32_t>(size), "fuzz");
  BackBufferPixels = Screen;
  static uint8_t terrain[kMapGridCells];
  for (size_t i = 0; i < kMapGridCells; ++i) terrain[i] = data[i % size];
  FieldMap = FieldMapRecord{};
  FieldMap.header.width = set.width;
  FieldMap.header.height = set.height;
  FieldMap.header.backdropFlag = 1;
  FieldMap.terrain = terrain;
  // The scrolls: the member's last eight bytes.
  ByteReader tail(data + (size >= 8 ? size - 8 : 0), size >= 8 ? 8 : 0);
  const int32_t sx = tail.I32(), sy = tail.I32();
  const bool raw = how & 2;
  set.scrollX = raw ? sx : sx % 4096;
  set.scrollY = raw ? sy : sy % 4096;
  DrawMapBackdrop(&set);
  DrawMapGround(&set, (how >> 2) & 1);
  DrawBattleGround(&set);
  DrawFullGround(&set);
  ASAN_UNPOISON_MEMORY_REGION(member + size, RoundBlockSize(static_cast<uint32_t>(size)) - size);
  FreeMapChipSet(&set);
  FieldMap = FieldMapRecord{};
}

void Shadows(uint8_t how, const uint8_t* data, size_t size) {
  if (size < 8 || size > 65536) return;
  ByteReader box(data, 8);
  const int w = box.I16() % 700, h = box.I16() % 160;
  const int xOffset = box.I16(), yOffset = box.I16();
  data += 8, size -= 8;
  SpriteRecord* r = static_cast<SpriteRecord*>(MemAlloc(sizeof(SpriteRecord)));
  *r = SpriteRecord{static_cast<int32_t>(size), w, h, xOffset, yOffset, nullptr, nullptr};
  r->data = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(size)));
  if (size) std::memcpy(r->data, data, size);
  ASAN_POISON_MEMORY_REGION(r->data + size, RoundBlockSize(static_cast<uint32_t>(size)) - size);
  SpriteSlot.records[3] = r;
  SpriteSlot.count[3] = 1;
  const int style = (how >> 1) & 3;
  BuildShadowBank(3, style ? style : 3, (how >> 3) & 15);
  FreeAllShadowBanks();
  ASAN_UNPOISON_MEMORY_REGION(r->data + size, RoundBlockSize(static_cast<uint32_t>(size)) - size);
  FreeSpriteRecords(r, 1);
  SpriteSlot.records[3] = nullptr;
  SpriteSlot.count[3] = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1)
    Shadows(data[0], data + 1, size - 1);
  else
    ChipSet(data[0], data + 1, size - 1);
  return 0;
}
