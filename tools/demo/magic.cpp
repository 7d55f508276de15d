#include "tools/demo/magic.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "tools/writers/effects.h"
#include "tools/writers/objects.h"
#include "tools/writers/sprites.h"

namespace {

// Colours 1..6: fire, ice, thunder, assist, light, dark; 7 white.
std::array<writers::Rgb6, 256> SpellColours() {
  std::array<writers::Rgb6, 256> p{};
  p[1] = {63, 30, 8};
  p[2] = {20, 44, 63};
  p[3] = {63, 60, 16};
  p[4] = {24, 60, 40};
  p[5] = {60, 63, 48};
  p[6] = {40, 12, 52};
  p[7] = {63, 63, 63};
  return p;
}

// A disc of the colour with a white core, centred on its base point.
writers::SpriteImage Disc(int size, uint16_t colour) {
  writers::SpriteImage s{size, size, -size / 2, -size / 2, std::vector<uint16_t>(size * size, 0),
                         std::vector<uint8_t>(size * size, 0)};
  const int r = size / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int dx = x - r, dy = y - r, d = dx * dx + dy * dy;
      if (d > r * r) continue;
      const size_t at = static_cast<size_t>(y) * size + x;
      s.covered[at] = 1;
      s.pixels[at] = d * 9 < r * r ? 7 : colour;
    }
  }
  return s;
}

// The object sprite of a school: a disc growing and shrinking, translucent (draw mode 14) like the field's
// light, "O" + the school's letters.
writers::ArchiveItem Orb(const char* name, uint16_t colour) {
  const std::vector<writers::SpriteImage> frames = {Disc(12, colour), Disc(24, colour), Disc(36, colour)};
  return {std::string(name) + "._OB",
          writers::WriteObjectSpriteFile(3, 14, {1, 2, 3, 3, 2, 1}, writers::WriteSpriteBank(SpellColours(), frames))};
}

// An effect of the orb: three parts rising one after another.
writers::ArchiveItem Effect(const std::string& name, const char* orb) {
  return {name + "._OB", writers::WriteFxDefinitionFile({{.type = 0, .name = orb, .startFrame = 0},
                                                         {.type = 0, .name = orb, .startFrame = 4, .dy = -10},
                                                         {.type = 0, .name = orb, .startFrame = 8, .dy = -20}})};
}

struct School {
  const char* prefix;
  int count;
  const char* name;  // the spells' names: the school's word and the number
};
constexpr School kSchools[] = {{"EFIRE", 10, "炎"},   {"EICE", 9, "氷"},   {"ETHUN", 9, "雷"},
                               {"EASSIST", 7, "補助"}, {"ELIGHT", 7, "光"}, {"EDARK", 7, "闇"}};

}  // namespace

std::vector<writers::MagicRow> DemoMagicRows() {
  std::vector<writers::MagicRow> rows;
  uint8_t school = 0;
  for (const School& s : kSchools) {
    for (int n = 1; n <= s.count; ++n) {
      writers::MagicRow r;
      r.code = std::string(s.prefix) + std::to_string(n);
      r.name = std::string(s.name) + std::to_string(n);
      r.description = r.name + "の魔法。";
      r.school = school;
      r.index = static_cast<uint8_t>(rows.size());
      // Each school's stronger spells need more INT: the new leader (INT 12) knows the first six of each,
      // 36 spells, within the 40 a character holds.
      r.intNeed = static_cast<int16_t>(2 * n);
      r.recoveryDelay = 40;
      r.power = 5;
      r.hitPercent = 90;
      r.selectionRange = 4;
      r.areaRadius = 2;
      r.mpCost = 4;
      rows.push_back(r);
    }
    ++school;
  }
  return rows;
}

std::vector<writers::ArchiveItem> DemoMagicEffects() {
  std::vector<writers::ArchiveItem> items = {Orb("OFIRE", 1),   Orb("OICE", 2),   Orb("OTHUN", 3),
                                             Orb("OASSIST", 4), Orb("OLIGHTS", 5), Orb("ODARK", 6)};
  const char* glows[][2] = {{"ECHAR_R", "OFIRE"},    {"ECHAR_B", "OICE"},     {"ECHAR_G", "OTHUN"},
                            {"ECHAR_BG", "OASSIST"}, {"ECHAR_LG", "OLIGHTS"}, {"ECHAR_M", "ODARK"}};
  for (const auto& g : glows) items.push_back(Effect(g[0], g[1]));
  for (int f = 1; f <= 4; ++f) {
    items.push_back(Effect("EFIRE1_" + std::to_string(f), "OFIRE"));
    items.push_back(Effect("EICE1_" + std::to_string(f), "OICE"));
    items.push_back(Effect("ETHUN1_" + std::to_string(f), "OTHUN"));
  }
  items.push_back(Effect("EHIT_FIR", "OFIRE"));
  items.push_back(Effect("EHIT_ICE", "OICE"));
  items.push_back(Effect("EHIT_THU", "OTHUN"));
  items.push_back(Effect("EASSIST5", "OASSIST"));
  items.push_back(Effect("EDARK4", "ODARK"));
  return items;
}
