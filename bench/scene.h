// What the drawing benchmarks share: a fresh headless display in a pixel format, a palette, a ragged
// character sprite, sprite libraries read into slots, and the count of pixels a sprite covers.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "app/winmain.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "platform/headless/control.h"
#include "platform/system.h"
#include "tools/writers/sprites.h"

namespace bench {

// format: 16 for 5-6-5, 15 for 5-5-5.
inline void StartDisplay(int format) {
  DisplayShutdown();
  plat::StartupWith(plat::BackendKind::Headless);
  plat::headless::ChooseScreenMasks(format == 16 ? plat::kMasks565 : plat::kMasks555);
  WindowMinimised = 0;
  DisplayInit(640, 480, 16);
}

// StartDisplay, no sprite slots, and a palette of varied colours in palette slot 0.
inline void StartSpriteScene(int format) {
  StartDisplay(format);
  ResetSpriteSlots();
  std::array<writers::Rgb6, 256> pal{};
  for (int i = 0; i < 256; ++i) pal[i] = {uint8_t(i & 63), uint8_t((i * 3) & 63), uint8_t((i * 7) & 63)};
  ReadPalLib(writers::WritePaletteFile(pal).data(), 768);
}

// A figure narrower than its box, different on every row.
inline writers::SpriteImage RaggedCharacter(int width, int height) {
  writers::SpriteImage ch;
  ch.width = width;
  ch.height = height;
  for (int y = 0; y < height; ++y) {
    int margin = (y * 7) % 9;
    for (int x = 0; x < width; ++x) {
      ch.pixels.push_back(static_cast<uint16_t>((x * 5 + y) & 255));
      ch.covered.push_back(x >= margin && x < width - margin / 2);
    }
  }
  return ch;
}

// The images as a library (pixelBytes 1: palette indices, 2: direct colour) read into a new slot.
inline int LoadSprites(const std::vector<writers::SpriteImage>& images, int pixelBytes, const char* name) {
  std::vector<uint8_t> lib = writers::WriteSpriteFile(images, pixelBytes);
  int slot = AllocSpriteSlot();
  ReadSpriteLibrary(slot, lib.data(), static_cast<uint32_t>(lib.size()), name, pixelBytes == 2);
  return slot;
}

// The pixels the first sprite of the slot covers.
inline int64_t CoveredPixels(int slot) {
  const SpriteRecord& r = SpriteSlot.records[slot][0];
  const uint8_t* p = r.data;
  uint32_t runs = p[0] | (p[1] << 8);
  p += 2;
  int64_t n = 0;
  while (runs--) {
    uint32_t c = p[2] * 4u + p[3];
    n += c;
    p += 4 + c * (r.palette ? 1 : 2);
  }
  return n;
}

}  // namespace bench
