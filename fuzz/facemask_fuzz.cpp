// Face masks ("._iv") on any bytes, as the portrait talk loads them from data archive 0 and its window draws the
// face through them. Seven bytes choose the draw: bit 0 of the first the display (5-6-5, else 5-5-5), bit 1 a
// face with holes; the face's width and height (1 to 256 each); its place on the screen (two i16). The rest is
// the mask, stored as the packed entry "lfuzz._iv" beside the face's direct-colour library "lfuzz._sp" (made
// by the sprite writer). The window keeps the mask as it was loaded (at most a screen of it); the face is drawn
// through it into a back buffer of known pixels, which must then differ only where a face pixel lies inside the
// play area: kept where its mask byte (the byte at row x 640 + column, 0 past the mask's end) is 0, the face's
// own pixel where it is 255.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/archive.h"
#include "base/bytereader.h"
#include "base/memory.h"
#include "fuzz/support.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "platform/headless/control.h"
#include "tools/writers/sprites.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: the masked face %s\n", what);
  std::abort();
}

uint16_t g_backBuffer[kBackBufferWidth * kBackBufferHeight];

uint16_t Background(size_t i) { return static_cast<uint16_t>(i * 2654435761u >> 16); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseProgramFolder();
  if (size > kFaceMaskCapacity + (64u << 10)) return 0;
  ByteReader in(data, size);
  const uint8_t how = in.U8();
  const int w = in.U8() + 1, h = in.U8() + 1;
  const int x = in.I16(), y = in.I16();
  if (!in.ok()) return 0;
  const std::vector<uint8_t> mask(data + in.position(), data + size);

  writers::SpriteImage face{w, h, 0, 0, {}, {}};
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      face.pixels.push_back(writers::StoredDirectPixel(c & 31, r & 31, (c + r) & 31));
      face.covered.push_back(!(how & 2) || (c * 7 + r * 3) % 5 != 0);
    }
  }
  fuzz::PutArchive(0, {{"lfuzz._sp", writers::WriteSpriteFile({face}, 2)},
                       {"lfuzz._iv", {}, writers::Pack::kAuto, fuzz::PackedAsLiterals(mask)}});
  PixelFormat = how & 1 ? 16 : 15;
  const int slot = LoadDirectSpriteLibrary("lfuzz._sp");
  ArchiveFile archive;
  LoadArchiveEntry(&archive, "lfuzz._iv", 0);
  if (LoadedEntrySize != mask.size()) Finding("loaded another length of mask");
  // What the window keeps of it.
  const uint32_t kept = LoadedEntrySize < kFaceMaskCapacity ? LoadedEntrySize : kFaceMaskCapacity;
  const std::vector<uint8_t> own(FileBuffer, FileBuffer + kept);

  BackBufferPixels = g_backBuffer;
  for (size_t i = 0; i < std::size(g_backBuffer); ++i) g_backBuffer[i] = Background(i);
  SelectFaceMask(own.data(), kept);
  (PixelFormat == 16 ? DrawMaskedSprite565 : DrawMaskedSprite555)(x, y, slot, 0);
  SelectFaceMask(nullptr, 0);

  for (int sy = 0; sy < kBackBufferHeight; ++sy) {
    for (int sx = 0; sx < kBackBufferWidth; ++sx) {
      const size_t i = static_cast<size_t>(sy) * kBackBufferWidth + sx;
      const int c = sx - x, r = sy - y;
      const bool onFace = c >= 0 && c < w && r >= 0 && r < h && face.covered[static_cast<size_t>(r * w + c)];
      const bool inside = onFace && sx >= 8 && sx < 632;
      const uint16_t before = Background(i), now = g_backBuffer[i];
      if (!inside) {
        if (now != before) Finding("drew outside its face or the play area");
        continue;
      }
      const size_t at = static_cast<size_t>(r) * 640 + static_cast<size_t>(c);
      const uint8_t a = at < kept ? own[at] : 0;
      if (a == 0 && now != before) Finding("drew where its mask is 0");
      if (a == 255 && now != ConvertDirectPixel(face.pixels[static_cast<size_t>(r * w + c)]))
        Finding("did not copy the face where its mask is 255");
    }
  }
  FreeSpriteSlot(slot);
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
