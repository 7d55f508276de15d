// The object sprite files (effect parts, ground objects, doors, the animation windows) on any bytes, through
// data archive 5 as the game reads them. The first byte chooses the entry: even, "FUZZ._OB", a packed entry
// read whole; odd, "OBD.OBC", stored raw and read piece by piece from the data file. An
// entry the check accepts is read and played as an animation window plays it: each frame of the sequence in
// turn, in the draw mode of the header, a frame number past the bank drawing nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support.h"
#include "gfx/display.h"
#include "gfx/objects.h"
#include "gfx/sprite.h"
#include "platform/headless/control.h"
#include "ui/pictures.h"
#include "ui/uidraw.h"

namespace {

uint16_t g_backBuffer[kBackBufferWidth * kBackBufferHeight];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseProgramFolder();
  if (size < 1 || size > (256u << 10)) return 0;
  const bool raw = data[0] & 1;
  const std::vector<uint8_t> file(data + 1, data + size);
  const uint32_t length = static_cast<uint32_t>(file.size());
  if (!ValidObjectSpriteFile(file.data(), length)) return 0;
  if (raw) {
    fuzz::PutArchive(kObjectArchive, {{"OBD.OBC", file, writers::Pack::kRaw}});
  } else {
    fuzz::PutArchive(kObjectArchive, {{"FUZZ._OB", {}, writers::Pack::kAuto, fuzz::PackedAsLiterals(file)}});
  }
  PixelFormat = 16;
  BackBufferPixels = g_backBuffer;
  PaletteSlot.count = 0;  // each input starts a scene of its own, whose palettes are its own
  ObjectSprites sprites;
  ReadObjectSpriteFile(raw ? "OBD" : "fuzz", &sprites);
  // At most a few hundred frames an input: a long sequence repeats what its first frames show.
  const uint32_t shown = sprites.sequenceLength < 256 ? sprites.sequenceLength : 256;
  for (uint32_t i = 0; i < shown; ++i) {
    const uint32_t frame = sprites.sequence[i];
    if (frame > 0x7FFFFFFFu) continue;
    const SpriteRecord* r = UiSpriteRecord(sprites.slot, static_cast<int32_t>(frame));
    DrawSpriteRecordByMode(320 - (r ? r->width / 2 : 0), 240, r, sprites.header[4]);
    DrawSpriteRecordByMode(-8, 470, r, sprites.header[4]);
  }
  FreeObjectSprites(&sprites);
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
