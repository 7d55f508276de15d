// The camp menu's portraits by name, on any character id, zone and library: the id comes from a saved game's
// party slots or an event, the zone from the map state, so both are any bytes. The input is the 12-byte id field,
// the 12-byte zone field, one byte (bit 0: the leader's position) and then the direct-colour library. The
// portrait's file name is made as the camp menu makes it; it must be a name of at most 15 bytes that begins with
// "s" and ends in "._sp". When the library passes the reader's check it is stored under that name (as the
// loader lower-cases it) in data archive 0, loaded by the name as the camp menu loads a portrait, held and shown
// (every picture drawn whole and clipped) and released.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytereader.h"
#include "fuzz/support.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "menu/campmenu.h"
#include "platform/headless/control.h"
#include "ui/slots.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: the portrait %s\n", what);
  std::abort();
}

uint16_t g_backBuffer[kBackBufferWidth * kBackBufferHeight];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseProgramFolder();
  if (size > (256u << 10)) return 0;
  ByteReader in(data, size);
  char id[12], zone[12];
  in.Bytes(id, sizeof id);
  in.Bytes(zone, sizeof zone);
  const bool leader = in.U8() & 1;
  if (!in.ok()) return 0;
  // The camp menu's fields are 12 bytes; the name maker reads at most that much of each.
  char name[16];
  std::memset(name, 0x55, sizeof name);
  PortraitFileName(id, zone, leader, name);
  const size_t length = strnlen(name, sizeof name);
  if (length == sizeof name) Finding("name has no end within its 16 bytes");
  if (length < 5 || name[0] != 's' || std::strcmp(name + length - 4, "._sp") != 0)
    Finding("name is not s + id + ._sp");
  const std::vector<uint8_t> file(data + in.position(), data + size);
  if (!ValidSpriteFile(file.data(), static_cast<uint32_t>(file.size()), true, 2)) return 0;
  // A name cut inside the id (its NUL) is the entry the loader asks for.
  std::string stored(name);
  for (char& c : stored) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  fuzz::PutArchive(0, {{stored, {}, writers::Pack::kAuto, fuzz::PackedAsLiterals(file)}});
  PixelFormat = 16;
  BackBufferPixels = g_backBuffer;
  const int32_t slot = LoadDirectSpriteLibrary(name);
  HoldSpriteSlot(slot);
  for (int32_t i = 0; i < SpriteSlot.count[slot]; ++i) {
    const SpriteRecord* r = &SpriteSlot.records[slot][i];
    DrawDirectSprite(8 - r->xOffset, -r->yOffset, slot, i);
    DrawDirectSprite(600, 460, slot, i);
    DrawDirectSprite(-r->xOffset - r->width / 2, -r->yOffset - r->height / 2, slot, i);
  }
  ReleaseSpriteSlot(slot);
  if (SpriteSlot.count[slot] != 0) Finding("slot outlived its release");
  BackBufferPixels = nullptr;
  plat::headless::ClearTrace();
  return 0;
}
