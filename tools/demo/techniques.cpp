#include "tools/demo/techniques.h"

#include <array>
#include <cstdint>
#include <string>

#include "tools/writers/effects.h"
#include "tools/writers/objects.h"
#include "tools/writers/sprites.h"

namespace {

constexpr int kTechniqueRowBase = 65;

std::array<writers::Rgb6, 256> Colours() {
  std::array<writers::Rgb6, 256> p{};
  p[1] = {63, 60, 20};  // lightning
  p[2] = {63, 63, 56};
  p[3] = {50, 20, 60};  // the slime's cut
  p[4] = {63, 40, 63};
  return p;
}

// A zigzag bolt of the colours, w x h, standing on its base point.
writers::SpriteImage Bolt(int w, int h, uint16_t edge, uint16_t core, int phase) {
  writers::SpriteImage s{w, h, -w / 2, -h, std::vector<uint16_t>(w * h, 0), std::vector<uint8_t>(w * h, 0)};
  for (int y = 0; y < h; ++y) {
    const int step = (y / 6 + phase) % 2 ? 1 : -1;
    const int cx = w / 2 + step * ((y % 6) - 3);
    for (int x = cx - 3; x <= cx + 3; ++x) {
      if (x < 0 || x >= w) continue;
      s.covered[y * w + x] = 1;
      s.pixels[y * w + x] = x == cx ? core : edge;
    }
  }
  return s;
}

// A crescent cut of w x h.
writers::SpriteImage Cut(int w, int h, uint16_t edge, uint16_t core, int grow) {
  writers::SpriteImage s{w, h, -w / 2, -h / 2, std::vector<uint16_t>(w * h, 0), std::vector<uint8_t>(w * h, 0)};
  const int r = w / 2 - 1, inner = r - 3 - grow;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int dx = x - w / 2, dy = y - h / 2, d = dx * dx + dy * dy;
      const int ix = dx + 4, i = ix * ix + dy * dy;
      if (d > r * r || i < inner * inner) continue;
      s.covered[y * w + x] = 1;
      s.pixels[y * w + x] = d > (r - 2) * (r - 2) ? edge : core;
    }
  }
  return s;
}

}  // namespace

void AddDemoTechniqueRows(writers::AttackMaster* attacks) {
  auto row = [&](int id, writers::AttackRow r) {
    const size_t at = static_cast<size_t>(kTechniqueRowBase + id);
    if (attacks->attacks.size() <= at) attacks->attacks.resize(at + 1);
    attacks->attacks[at] = std::move(r);
  };
  // Family 1, the leader's: the roster grants it to the leader (no stat needs, offered at any gauge).
  row(10, {.code = kDemoLeaderTechnique,
           .name = "雷撃斬",
           .description = "周りの敵を雷で斬る。",
           .family = 1,
           .recoveryDelay = 30,
           .gaugeValue = 0,
           .power = 10,
           .hitBonus = 10,
           .range = 12});
  row(26, {.code = kDemoSlimeTechnique,
           .name = "風月斬",
           .description = "風の刃で斬りつける。",
           .recoveryDelay = 40,
           .power = 5,
           .hitBonus = 5,
           .range = 4});
}

void AddDemoTechniqueEffects(std::vector<writers::ArchiveItem>* archive5) {
  const std::array<writers::Rgb6, 256> colours = Colours();
  // The leader's bolt: three pictures flickering over 12 frames, the part 8 frames later once more (a battle
  // effect's sequence counts its pictures from 0).
  archive5->emplace_back("E3JUNP._OB",
                         writers::WriteObjectSpriteFile(
                             2, 0, {0, 1, 2, 1, 0, 1},
                             writers::WriteSpriteBank(
                                 colours, {Bolt(20, 60, 1, 2, 0), Bolt(24, 72, 1, 2, 1), Bolt(20, 60, 2, 1, 0)})));
  archive5->emplace_back("E3JUN_S._OB", writers::WriteFxDefinitionFile(
                                            {{.type = 0, .name = "E3JUNP", .startFrame = 0},
                                             {.type = 0, .name = "E3JUNP", .startFrame = 8, .dx = 12, .dy = 6}}));
  // The slime's cut, one definition per facing over the same part.
  archive5->emplace_back(
      "E8PUNP._OB",
      writers::WriteObjectSpriteFile(
          3, 0, {0, 1, 2, 2},
          writers::WriteSpriteBank(colours, {Cut(40, 40, 3, 4, 0), Cut(44, 44, 3, 4, 2), Cut(48, 48, 4, 3, 4)})));
  for (int f = 1; f <= 4; ++f) {
    archive5->emplace_back("E8PUN_S" + std::to_string(f) + "._OB",
                           writers::WriteFxDefinitionFile({{.type = 0, .name = "E8PUNP", .startFrame = 0}}));
  }
}
