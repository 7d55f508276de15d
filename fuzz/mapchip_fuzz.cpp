// The tile-set reader and the shadow builder on any bytes. First byte 0: the bytes are a chip-set member;
// whatever the check accepts is read and its ground, backdrop and battle grounds are drawn at scrolls taken
// from the member, over a terrain grid of the member's own bytes. First byte 1: the bytes are run-length data
// of a sprite whose size comes from the next bytes; its shadows and reflection are built in every style.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/winmain.h"
#include "base/arj.h"
#include "base/disc.h"
#include "base/errors.h"
#include "base/files.h"
#include "gfx/display.h"
#include "gfx/fieldmap.h"
#include "gfx/mapchip.h"
#include "gfx/shadow.h"
#include "gfx/sprite.h"

// What the chip-set and shadow code calls besides the code under test.
[[noreturn]] void FatalError(const char*) { std::abort(); }
[[noreturn]] void QuitProgram() { std::abort(); }
[[noreturn]] void QuitProgramWithError() { std::abort(); }
bool RetryScreen(const char*, const char*, const char*, const char*) { return false; }
uint8_t* ArjLoad(const char*, uint32_t*) { std::abort(); }
std::string DiscRoot;
uint8_t RetryScreenActive = 0;
uint16_t* BackBufferPixels = nullptr;
int32_t PixelFormat = 16;
SpriteSlotTable SpriteSlot;
void Convert555To565(uint16_t* pixels, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t p = pixels[i];
    pixels[i] = static_cast<uint16_t>((p & 0x7FE0) << 1 | (p & 0x1F));
  }
}
void FreeSpriteRecords(SpriteRecord* records, int32_t count) {
  if (!records) return;
  for (int32_t i = 0; i < count; ++i) std::free(records[i].data);
  std::free(records);
}

namespace {

uint16_t Screen[640 * 480];

void ChipSet(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || CheckMapChipFile(data, static_cast<uint32_t>(size))) return;
  auto* member = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(size)));
  std::memcpy(member, data, size);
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
  int32_t s[2] = {0, 0};
  std::memcpy(s, data + (size >= 8 ? size - 8 : 0), size >= 8 ? 8 : 0);
  for (int pass = 0; pass < 2; ++pass) {
    set.scrollX = pass ? s[0] : s[0] % 4096;
    set.scrollY = pass ? s[1] : s[1] % 4096;
    DrawMapBackdrop(&set);
    DrawMapGround(&set, pass);
    DrawBattleGround(&set);
    DrawFullGround(&set);
  }
  FreeMapChipSet(&set);
  FieldMap = FieldMapRecord{};
}

void Shadows(const uint8_t* data, size_t size) {
  if (size < 8 || size > 65536) return;
  int16_t box[4];
  std::memcpy(box, data, 8);
  data += 8, size -= 8;
  int w = box[0] % 700, h = box[1] % 500;
  SpriteRecord* r = static_cast<SpriteRecord*>(MemAlloc(sizeof(SpriteRecord)));
  *r = SpriteRecord{static_cast<int32_t>(size), w, h, box[2], box[3], nullptr, nullptr};
  r->data = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(size ? size : 1)));
  if (size) std::memcpy(r->data, data, size);
  SpriteSlot.records[3] = r;
  SpriteSlot.count[3] = 1;
  for (int style = 1; style <= 3; ++style) {
    for (int length : {1, 5, 10}) BuildShadowBank(3, style, length);
  }
  FreeAllShadowBanks();
  FreeSpriteRecords(r, 1);
  SpriteSlot.records[3] = nullptr;
  SpriteSlot.count[3] = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) Shadows(data + 1, size - 1); else ChipSet(data + 1, size - 1);
  return 0;
}
