#include "tools/demo/battlefx.h"

#include <array>
#include <cstdint>

#include "tools/demo/canvas.h"
#include "tools/writers/effects.h"
#include "tools/writers/objects.h"
#include "tools/writers/sprites.h"

namespace {

// Colours 1 and 2: the flask's glass and its cork; 3 and 4: the sparkle's rays and its white core.
std::array<writers::Rgb6, 256> Colours() {
  std::array<writers::Rgb6, 256> p{};
  p[1] = {30, 50, 63};
  p[2] = {44, 28, 12};
  p[3] = {40, 63, 40};
  p[4] = {63, 63, 63};
  return p;
}

// A round flask of height h standing on its base point, its cork on top, lit by a white spot when lit.
writers::SpriteImage Flask(int h, bool lit) {
  const int w = h * 3 / 4;
  writers::SpriteImage s{w,
                         h,
                         -w / 2,
                         -h,
                         std::vector<uint16_t>(static_cast<size_t>(w) * h, 0),
                         std::vector<uint8_t>(static_cast<size_t>(w) * h, 0)};
  const int neck = h / 3, r = w / 2;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int dx = x - r, dy = y - (h - r);
      const bool body = y >= neck && dx * dx + dy * dy <= r * r;
      const bool stem = y < neck && dx >= -w / 8 && dx <= w / 8;
      if (!body && !stem) continue;
      const size_t at = static_cast<size_t>(y) * w + x;
      s.covered[at] = 1;
      s.pixels[at] = y < h / 8 ? 2 : lit && dx * dx + (dy + r / 3) * (dy + r / 3) <= r * r / 9 ? 4 : 1;
    }
  }
  return s;
}

// A sparkle of the size: four rays and a white core, centred on its base point.
writers::SpriteImage Sparkle(int size) {
  writers::SpriteImage s = demo::CentredSquareSprite(size);
  const int c = size / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int dx = x - c, dy = y - c, ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
      const bool ray = (ax <= 1 && ay <= c) || (ay <= 1 && ax <= c);
      const bool core = ax + ay <= size / 5;
      if (!ray && !core) continue;
      const size_t at = static_cast<size_t>(y) * size + x;
      s.covered[at] = 1;
      s.pixels[at] = core ? 4 : 3;
    }
  }
  return s;
}

}  // namespace

void AddDemoBattleItemEffects(std::vector<writers::ArchiveItem>* archive5) {
  const std::array<writers::Rgb6, 256> colours = Colours();
  // The flask held up for 30 frames (from the script's frame 20 to the sparkle at 50), glinting twice.
  archive5->emplace_back(
      "OFITEM._OB",
      writers::WriteObjectSpriteFile(5, 0, {0, 0, 1, 0, 1, 0},
                                     writers::WriteSpriteBank(colours, {Flask(24, false), Flask(24, true)})));
  archive5->emplace_back("EFITEM._OB", writers::WriteFxDefinitionFile({{.type = 0, .name = "OFITEM"}}));
  // The sparkle on the unit: growing and shrinking over 24 frames, twice with a small lag.
  archive5->emplace_back("OSPARKLE._OB", writers::WriteObjectSpriteFile(
                                             3, 0, {0, 1, 2, 3, 2, 1, 0, 0},
                                             writers::WriteSpriteBank(
                                                 colours, {Sparkle(10), Sparkle(18), Sparkle(26), Sparkle(34)})));
  // The personal skill of the demo's skill table (its first row, the gauge's rise): the sparkle three times
  // around the user, rising.
  archive5->emplace_back("EBERSER._OB", writers::WriteFxDefinitionFile(
                                            {{.type = 0, .name = "OSPARKLE", .dx = -12, .dy = -8},
                                             {.type = 0, .name = "OSPARKLE", .startFrame = 8, .dx = 12, .dy = -24},
                                             {.type = 0, .name = "OSPARKLE", .startFrame = 16, .dy = -40}}));
  archive5->emplace_back(
      "EITEM._OB",
      writers::WriteFxDefinitionFile({{.type = 0, .name = "OSPARKLE"},
                                      {.type = 0, .name = "OSPARKLE", .startFrame = 6, .dx = 10, .dy = -14}}));
}
