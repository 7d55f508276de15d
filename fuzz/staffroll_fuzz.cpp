// The staff roll's own sprite walkers on any sprite file: the list's palette draw (DrawStaffSprite) and the
// strips' direct-colour draws (DrawRollPicture, DrawRollPictureFaded), which place every pixel along the 640
// pitch with no clip rectangle. The first byte chooses: bit 0 the kind (0 a palette library, 1 a direct-colour
// library), bit 1 the display's format (0 5-6-5, 1 5-5-5), bits 2-3 the widest vector path (modulo 3: plain,
// AVX2, byte permutes, as far as the processor has them); the second byte is the fade level (the direct
// draws take it from -2 to 40, past both ends); then a drawing point (two i16), then the sprite file. What the
// library reader's check accepts is read into a slot and every sprite drawn at that point and at the roll's
// own points (the strips' rows from far above the screen to below it, the list's first and last rows), walked
// from its first run and from the marks of its runs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytereader.h"
#include "fuzz/support.h"
#include "gfx/display.h"
#include "gfx/fade.h"
#include "gfx/rlewalk.h"
#include "gfx/sprite.h"
#include "menu/staffroll.h"
#include "platform/headless/control.h"

namespace {

uint16_t g_backBuffer[kBackBufferWidth * kBackBufferHeight];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseProgramFolder();
  if (size > (2u << 20)) return 0;
  ByteReader in(data, size);
  const uint8_t choice = in.U8();
  const int level = static_cast<int>(in.U8() % 43) - 2;
  const int x = static_cast<int16_t>(in.U16()), y = static_cast<int16_t>(in.U16());
  if (!in.ok()) return 0;
  const bool direct = choice & 1;
  const uint8_t* file = data + in.position();
  const uint32_t length = static_cast<uint32_t>(size - in.position());
  if (!ValidSpriteFile(file, length, true, direct ? 2 : 1)) return 0;
  PixelFormat = choice & 2 ? 15 : 16;
  BuildFadeTables();
  rlewalk::LimitVectorPaths((choice >> 2 & 3) % 3);
  BackBufferPixels = g_backBuffer;
  PaletteSlot.count = 0;  // each input starts a scene of its own
  const int slot = AllocSpriteSlot();
  if (slot < 0) return 0;
  ReadSpriteLibrary(slot, file, length, "fuzz._sp", direct);
  const int points[][2] = {{x, y},    {8, 0},   {8, -2920}, {8, -370},        {8, 479},      {-640, 100},
                           {639, -1}, {8, 512}, {8, -2640}, {-32768, -32768}, {32767, 32767}};
  for (int i = 0; i < SpriteSlot.count[slot]; ++i) {
    const RollRunMarks marks = MarkRollRuns(slot, i, direct ? 2 : 1);
    for (const auto& p : points) {
      for (const RollRunMarks* m : {static_cast<const RollRunMarks*>(nullptr), &marks}) {
        if (direct) {
          DrawRollPicture(p[0], p[1], slot, i, m);
          DrawRollPictureFaded(p[0], p[1], slot, i, level, m);
        } else {
          DrawStaffSprite(p[0], p[1], slot, i, m);
        }
      }
    }
  }
  FreeSpriteSlot(slot);
  plat::headless::ClearTrace();
  return 0;
}
