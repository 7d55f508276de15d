#include "tools/demo/magic.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "tools/demo/canvas.h"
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
  writers::SpriteImage s = demo::CentredSquareSprite(size);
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
// light, "O" + the school's letters. Only battles show it, and a battle counts a part's pictures from 0.
writers::ArchiveItem Orb(const char* name, uint16_t colour) {
  const std::vector<writers::SpriteImage> frames = {Disc(12, colour), Disc(24, colour), Disc(36, colour)};
  return {
      std::string(name) + "._OB",
      writers::WriteObjectSpriteFile(3, 14, {0, 1, 2, 2, 1, 0}, writers::WriteSpriteBank(SpellColours(), frames))};
}

// An effect of the orb: three parts rising one after another.
writers::ArchiveItem Effect(const std::string& name, const char* orb) {
  return {name + "._OB", writers::WriteFxDefinitionFile({{.type = 0, .name = orb, .startFrame = 0},
                                                         {.type = 0, .name = orb, .startFrame = 4, .dy = -10},
                                                         {.type = 0, .name = orb, .startFrame = 8, .dy = -20}})};
}

// What a spell's script opens: up to two effect objects ("NAME_" stands for its four facings, NAME_1 .. NAME_4),
// or its movie "Objs\CODE.avi".
struct SpellLook {
  const char* effects[2];
  bool movie;
};
constexpr SpellLook Shows(const char* first, const char* second = nullptr) { return {{first, second}, false}; }
constexpr SpellLook kMovie = {{nullptr, nullptr}, true};

// clang-format off
constexpr SpellLook kFire[] = {Shows("EFIRE1_", "EHIT_FIR"), Shows("EFIRE2"), Shows("EFIRE3_", "EEXPO3"),
                               Shows("EFIRE4"), Shows("EFIRE5"), Shows("EFIRE6"), Shows("EFIRE7_"), Shows("EFIRE8"),
                               kMovie, kMovie};
constexpr SpellLook kIce[] = {Shows("EICE1_", "EHIT_ICE"), Shows("EICE2"), Shows("EICE3"), Shows("EICE4"),
                              Shows("EICE5"), Shows("EICE6"), Shows("EICE7_"), Shows("EICE8_1", "EICE8_2"), kMovie};
constexpr SpellLook kThunder[] = {Shows("ETHUN1_", "EHIT_THU"), Shows("ETHUN2"), Shows("ETHUN3"), Shows("ETHUN4"),
                                  Shows("ETHUN5"), kMovie, Shows("ETHUN7"), Shows("ETHUN8"), kMovie};
constexpr SpellLook kAssist[] = {Shows("EASSIST1"), Shows("EASSIST2"), Shows("EASSIST3"), Shows("EASSIST4"),
                                 Shows("EASSIST5"), Shows("EASSIST6"), Shows("EASSIST7")};
// The first light is the field's light, already in the archive.
constexpr SpellLook kLight[] = {Shows(nullptr), Shows("ELIGHT2"), Shows("ELIGHT3"), Shows("ELIGHT4"),
                                kMovie, Shows("ELIGHT6"), kMovie};
constexpr SpellLook kDark[] = {Shows("EDARK1_1", "EDARK1_3"), Shows("EDARK2"), Shows("EDARK3"), Shows("EDARK4"),
                               Shows("EDARK5"), Shows("EDARK6"), kMovie};
// clang-format on

// What each spell does, as the battle's magic scripts run it (a spell's row in the table picks its script): one
// line of the help panel each. "皆" is every unit in the area, the party's own included; "敵味方一人" a unit of
// either side, so the light's first heals a slime it is cast on.
// clang-format off
constexpr const char* kFireDoes[] = {"一体を炎の矢で撃つ。", "一人の武器に炎を宿す。", "火球が範囲の皆を焼く。",
                                     "一体を炎で包む。", "範囲の敵を焼く。", "近くの敵４体まで焼く。",
                                     "前方の敵を焼き払う。", "周りの敵を焼く。", "範囲の敵を業火で焼く。",
                                     "範囲の敵を焼き尽くす。"};
constexpr const char* kIceDoes[] = {"一体を氷の矢で撃つ。", "一人の武器に氷を宿す。", "範囲の皆を凍らせる。",
                                    "一体を氷で包む。", "範囲の敵を凍らせる。", "近くの敵４体を凍らす。",
                                    "前方の敵を凍らせる。", "周りの敵を凍らせる。", "範囲の敵を吹雪で撃つ。"};
constexpr const char* kThunderDoes[] = {"一体に雷を落とす。", "一人の武器に雷を宿す。", "範囲の皆に雷を落とす。",
                                        "一体を雷で撃つ。", "範囲の敵に雷を落とす。", "敵４体までを雷で撃つ。",
                                        "前方の敵を雷で貫く。", "周りの敵に雷を落とす。", "範囲の敵を雷で撃つ。"};
constexpr const char* kAssistDoes[] = {"範囲の皆を遅くする。", "範囲の皆を速くする。", "一体の呪文を封じる。",
                                       "一人の守りを固める。", "一体の守りを下げる。", "一体をしびれさせる。",
                                       "一人を障壁で守る。"};
constexpr const char* kLightDoes[] = {"敵味方一人のＨＰ回復。", "範囲の味方のＨＰ回復。", "一人の状態異常を治す。",
                                      "一人のＨＰを全回復。", "範囲の味方を大回復。", "倒れた一人を生き返す。",
                                      "味方を回復し敵を撃つ。"};
constexpr const char* kDarkDoes[] = {"敵一体のＨＰを吸う。", "一人の武器に闇を宿す。", "範囲の敵を毒にする。",
                                     "一体を闇で撃つ。", "一体を石にする。", "一体の武器を壊す。",
                                     "自分以外の皆を撃つ。"};
// clang-format on

// The lines by school, in the order of kSchools.
const std::span<const char* const> kDoes[] = {kFireDoes,   kIceDoes,   kThunderDoes,
                                              kAssistDoes, kLightDoes, kDarkDoes};
static_assert(std::size(kFireDoes) == std::size(kFire) && std::size(kIceDoes) == std::size(kIce) &&
              std::size(kThunderDoes) == std::size(kThunder) && std::size(kAssistDoes) == std::size(kAssist) &&
              std::size(kLightDoes) == std::size(kLight) && std::size(kDarkDoes) == std::size(kDark));

struct School {
  const char* prefix;
  const char* name;  // the spells' names: the school's word and the number
  const char* orb;   // the object sprite its effects show
  uint16_t colour;   // its colour in SpellColours
  std::span<const SpellLook> spells;
};
const School kSchools[] = {{"EFIRE", "炎", "OFIRE", 1, kFire},     {"EICE", "氷", "OICE", 2, kIce},
                           {"ETHUN", "雷", "OTHUN", 3, kThunder},  {"EASSIST", "補助", "OASSIST", 4, kAssist},
                           {"ELIGHT", "光", "OLIGHTS", 5, kLight}, {"EDARK", "闇", "ODARK", 6, kDark}};

// A number of one digit in its full-width form.
std::string Wide(int digit) {
  static const char* const kDigits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  return kDigits[digit];
}

}  // namespace

std::vector<writers::MagicRow> DemoMagicRows() {
  std::vector<writers::MagicRow> rows;
  uint8_t school = 0;
  for (const School& s : kSchools) {
    for (int n = 1; n <= static_cast<int>(s.spells.size()); ++n) {
      writers::MagicRow r;
      r.code = std::string(s.prefix) + std::to_string(n);
      r.name = std::string(s.name) + std::to_string(n);
      r.recoveryDelay = 40;
      r.power = 5;
      r.hitPercent = 90;
      r.selectionRange = 4;
      r.areaRadius = 2;
      r.mpCost = 4;
      // What the spell does, on one line, and after an "@" its reach, area and cost: the status page shows the two
      // side by side, the battle's help panel the first line and, under its heading, the second.
      r.description = kDoes[school][n - 1];
      r.area = "@射程" + Wide(r.selectionRange) + "、範囲" + Wide(r.areaRadius) + "、ＭＰ" + Wide(r.mpCost);
      r.school = school;
      r.index = static_cast<uint8_t>(rows.size());
      // Each school's stronger spells need more INT: the new leader (INT 12) knows the first six of each,
      // 36 spells, within the 40 a character holds.
      r.intNeed = static_cast<int16_t>(2 * n);
      rows.push_back(r);
    }
    ++school;
  }
  return rows;
}

std::vector<writers::ArchiveItem> DemoMagicEffects() {
  std::vector<writers::ArchiveItem> items;
  for (const School& s : kSchools) items.push_back(Orb(s.orb, s.colour));
  const char* glows[] = {"ECHAR_R", "ECHAR_B", "ECHAR_G", "ECHAR_BG", "ECHAR_LG", "ECHAR_M"};
  for (size_t k = 0; k < std::size(kSchools); ++k) items.push_back(Effect(glows[k], kSchools[k].orb));
  for (const School& s : kSchools) {
    for (const SpellLook& spell : s.spells) {
      for (const char* name : spell.effects) {
        if (!name) continue;
        const std::string n = name;
        if (n.back() != '_') {
          items.push_back(Effect(n, s.orb));
          continue;
        }
        for (int f = 1; f <= 4; ++f) items.push_back(Effect(n + std::to_string(f), s.orb));
      }
    }
  }
  return items;
}

std::vector<DemoSpellMovie> DemoSpellMovies() {
  const std::array<writers::Rgb6, 256> colours = SpellColours();
  std::vector<DemoSpellMovie> movies;
  for (const School& s : kSchools) {
    for (size_t n = 0; n < s.spells.size(); ++n) {
      if (!s.spells[n].movie) continue;
      const writers::Rgb6 c = colours[s.colour];
      const uint32_t rgb = static_cast<uint32_t>(c.r) << 18 | static_cast<uint32_t>(c.g) << 10 | c.b << 2;
      movies.push_back({std::string(s.prefix) + std::to_string(n + 1), rgb});
    }
  }
  return movies;
}
