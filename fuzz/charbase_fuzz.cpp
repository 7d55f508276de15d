// Character files on any bytes, through data archive 1 as a field map's people load them. The first byte
// chooses the current map's shadows (its value modulo 7 the style, 0 none; the next bits, modulo 16, the
// length); the rest is the plain file, whose 400-byte header the target scrambles as the character writer does
// before storing it as the packed entry "00fuzz1f._ch". A file the check accepts is loaded into the character
// graphics table, whose entry must then hold the plain header, the bank's frames (and a shadow of each when the
// map casts them) and rows whose step counts lie in 1..10; every row's name is then looked up and must find
// the first row of that name. A second load of the name must give the same entry without reading the file
// again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "field/charbase.h"
#include "fuzz/support.h"
#include "gfx/display.h"
#include "gfx/fieldmap.h"
#include "gfx/shadow.h"
#include "gfx/sprite.h"
#include "platform/headless/control.h"
#include "tools/writers/scrambled.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: the character loader %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseProgramFolder();
  if (size < 1 || size > (1u << 20)) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  if (file.size() >= kCharHeaderSize) {
    const std::vector<uint8_t> header =
        writers::Scramble(std::vector<uint8_t>(file.begin(), file.begin() + kCharHeaderSize));
    std::copy(header.begin(), header.end(), file.begin());
  }
  CharFileLayout layout;
  if (ParseCharFile(file.data(), static_cast<uint32_t>(file.size()), &layout)) return 0;
  fuzz::PutArchive(1, {{"00fuzz1f._ch", {}, writers::Pack::kAuto, fuzz::PackedAsLiterals(file)}});
  PixelFormat = 16;
  PaletteSlot.count = 0;  // each input starts a scene of its own, whose palettes are its own
  FieldMap = FieldMapRecord{};
  FieldMap.header.shadowStyle = data[0] % 7;
  FieldMap.header.shadowLength = data[0] / 7 % 16;
  ClearCharBase();
  const int32_t e = LoadCharFile("00FUZZ1F");
  if (e != 0 || CharBase.count != 1) Finding("filled another entry");
  const CharBaseEntry& entry = CharBase.entries[e];
  if (std::memcmp(entry.header, data + 1, kCharHeaderSize) != 0) Finding("kept a header that is not the file's");
  const int slot = entry.spriteSlot;
  if (slot < 0 || slot >= kSpriteSlots || !SpriteSlot.taken[slot]) Finding("kept no sprite slot");
  if (FieldMap.header.shadowStyle > 0 && ShadowBank.count[slot] != SpriteSlot.count[slot])
    Finding("cast another number of shadows");
  for (int32_t i = 0; i < kCharAnimations; ++i) {
    const CharAnimation& a = entry.animations[i];
    if (a.stepCount < 1 || a.stepCount > kCharAnimationSteps) Finding("kept a step count out of its range");
    const int32_t found = FindCharAnimation(e, a.name);
    if (found < 0 || found > i || std::strcmp(entry.animations[found].name, a.name) != 0)
      Finding("found another row for a row's own name");
    if (CharAnimationRow(e, a.name) != found) Finding("ran another row than it found");
  }
  if (LoadCharFile("00FUZZ1F") != e || CharBase.count != 1) Finding("loaded a name twice");
  FreeShadowBank(slot);
  FreeSpriteSlot(slot);
  ClearCharBase();
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
