#include "tools/demo/battle.h"

#include <array>
#include <cstdint>
#include <string>

#include "tools/demo/magic.h"
#include "tools/demo/techniques.h"
#include "tools/writers/bytes.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/enemy_pack.h"
#include "tools/writers/objects.h"
#include "tools/writers/sprites.h"

namespace {

// A round monster of the colour, standing on its base point, in the four directions (one sprite each, the
// walking rows' eight sprites in pairs).
std::vector<uint8_t> MonsterBank(writers::Rgb6 body, writers::Rgb6 eye, int size) {
  std::array<writers::Rgb6, 256> palette{};
  palette[1] = body;
  palette[2] = eye;
  palette[3] = {8, 8, 8};
  std::vector<writers::SpriteImage> frames;
  for (int d = 0; d < 8; ++d) {
    writers::SpriteImage s{size, size, -size / 2, -size, std::vector<uint16_t>(size * size, 0),
                           std::vector<uint8_t>(size * size, 0)};
    const int r = size / 2 - 1;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const int dx = x - size / 2, dy = y - size / 2;
        if (dx * dx + dy * dy > r * r) continue;
        const int at = y * size + x;
        s.covered[at] = 1;
        s.pixels[at] = dx * dx + dy * dy > (r - 2) * (r - 2) ? 3 : 1;
        // Eyes toward the facing: up (0), right (1), down (2), left (3) for each pair.
        const int facing = d / 2, ex = facing == 1 ? 4 : facing == 3 ? -4 : 0, ey = facing == 0 ? -6 : 0;
        for (int e : {-1, 1}) {
          const int cx = ex + (facing % 2 ? 0 : e * 5), cy = ey - 2 + (facing % 2 ? e * 4 : 0);
          if ((dx - cx) * (dx - cx) + (dy - cy) * (dy - cy) <= 4 && facing != 0) s.pixels[at] = 2;
        }
      }
    }
    frames.push_back(s);
  }
  return writers::WriteSpriteBank(palette, frames);
}

writers::CharacterSheet MonsterSheet(int hp, int stat, int growth) {
  writers::CharacterSheet s;
  s.maxHp = hp;
  s.maxMp = 10;
  s.str = s.dex = s.intel = stat;
  s.sp = 3;
  s.waitBase = 60;
  s.hpGrowth = s.strGrowth = s.dexGrowth = s.intGrowth = growth;
  return s;
}

// The walkers' rows and the poses a battle asks of a monster, in the four directions: the dash and the guard
// stance show the standing sprite, the blow steps through both of the direction's sprites once, the guard and
// the hurt pose hold the second.
std::vector<writers::CharacterAnimation> MonsterAnimations() {
  std::vector<writers::CharacterAnimation> rows = writers::WalkingAnimations();
  const char* directions = "URDL";
  for (uint32_t d = 0; d < 4; ++d) {
    const std::string letter(1, directions[d]);
    rows.push_back({"ダッシュ" + letter, 4, 2, {2 * d, 2 * d + 1}});
    rows.push_back({"防御待機" + letter, 8, 1, {2 * d}});
    rows.push_back({"弱攻撃" + letter, 6, 2, {2 * d + 1, 2 * d}});
    rows.push_back({"ダメージ" + letter, 8, 1, {2 * d + 1}});
    rows.push_back({"防御" + letter, 8, 1, {2 * d + 1}});
  }
  return rows;
}

// A framed box of w x h in colour c (index 1..7) with a white border, drawn from (dx, dy) of the draw point.
writers::SpriteImage Box(int w, int h, int dx, int dy, uint16_t c) {
  writers::SpriteImage s{w, h, dx, dy, std::vector<uint16_t>(static_cast<size_t>(w * h), c), {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) s.pixels[static_cast<size_t>(y * w + x)] = 8;
    }
  }
  return s;
}

// A window library of n small flat sprites (the numbers the battle draws from it all exist), but for the first:
// the panel's backdrop, drawn at (328, 240), which covers the four rows under the battle ground (y 384..479,
// x 8..631) that the ground is not redrawn over after the battle's first frames; the command icons as boxes the
// size of their places (plain, dim, the disabled equipment icon) and the choice list's frame over the status
// rows beside the actor's.
std::vector<uint8_t> WindowLibrary(int n) {
  std::vector<writers::SpriteImage> sprites;
  for (int i = 0; i < n; ++i) sprites.push_back({8, 8, 0, 0, std::vector<uint16_t>(64, 1 + i % 7), {}});
  sprites[0] = {624, 96, -320, 144, std::vector<uint16_t>(624 * 96, 9), {}};
  for (int i = 0; i < 7; ++i) {
    const int w = i == 6 ? 25 : 81, h = i == 6 ? 104 : 34;
    sprites[static_cast<size_t>(5 + i)] = Box(w, h, 0, 0, 2);
    sprites[static_cast<size_t>(27 + i)] = Box(w, h, 0, 0, 9);
  }
  sprites[34] = Box(81, 34, 0, 0, 1);
  sprites[35] = Box(304, 108, -216, 130, 9);
  return writers::WriteSpriteFile(sprites, 1);
}

// The second battle window library: small flat sprites, but for the attack menu's buttons (48 x 20; a greyed
// one dark), its frame and connectors, the four facing arrows around a unit's point and the grid cursor over a
// cell (outlines of 48 x 32 about the cell's centre).
std::vector<uint8_t> BattleWindowLibrary() {
  std::vector<writers::SpriteImage> sprites;
  for (int i = 0; i < 199; ++i) sprites.push_back({8, 8, 0, 0, std::vector<uint16_t>(64, 1 + i % 7), {}});
  auto at = [&](int number) -> writers::SpriteImage& { return sprites[static_cast<size_t>(number - 1)]; };
  for (int button = 115; button <= 168; ++button) {
    if (button >= 151 && button <= 158) continue;
    const int k = (button - 115) % 3;  // the button, its greyed and its lit sprite
    at(button) = Box(48, 20, 0, 0, k == 1 ? 9 : 2);
  }
  for (int piece = 151; piece <= 158; ++piece) at(piece) = Box(8, 8, 0, 16, piece >= 155 ? 4 : 3);
  const int arrows[4][2] = {{-8, -72}, {20, -32}, {-8, 4}, {-36, -32}};
  for (int d = 0; d < 4; ++d) at(173 + d) = Box(16, 16, arrows[d][0], arrows[d][1], 5);
  for (int cursor : {178, 180}) {
    writers::SpriteImage s = Box(48, 32, -24, -16, 0);
    for (size_t p = 0; p < s.pixels.size(); ++p) s.covered.push_back(s.pixels[p] == 8 ? 1 : 0);
    at(cursor) = s;
  }
  return writers::WriteSpriteFile(sprites, 1);
}

}  // namespace

bool WriteDemoBattle(const std::string& programFolder, std::vector<writers::ArchiveItem>* archive0,
                     std::vector<writers::ArchiveItem>* characters) {
  std::array<writers::Rgb6, 256> palette{};
  for (int i = 1; i < 8; ++i) palette[i] = {static_cast<uint8_t>(9 * i), 40, static_cast<uint8_t>(63 - 9 * i)};
  palette[8] = {63, 63, 63};
  palette[9] = {16, 16, 20};
  archive0->emplace_back("btlwin._sp", WindowLibrary(40));
  archive0->emplace_back("btlwin._pa", writers::WritePaletteFile(palette));
  archive0->emplace_back("btlwin2._sp", BattleWindowLibrary());
  archive0->emplace_back("btlwin2._pa", writers::WritePaletteFile(palette));

  auto monster = [&](const char* file, writers::CharacterSheet sheet, std::vector<uint8_t> bank) {
    characters->emplace_back(file, writers::CharacterFile(sheet, {std::move(bank), MonsterAnimations(),
                                                                  std::vector<uint8_t>(400, 0)}));
  };
  // Two slimes of the enemy table (they walk and strike with the plain attack; the purple one's pattern has its
  // technique after it).
  monster("03slim01._ch", MonsterSheet(24, 6, 3), MonsterBank({20, 50, 20}, {63, 63, 63}, 36));
  monster("03slim02._ch", MonsterSheet(40, 8, 4), MonsterBank({50, 20, 45}, {63, 60, 10}, 44));

  writers::EnemyGroupContent group;
  group.enemies = {{.id = "03SLIM01", .level = 1, .placement = 1, .exp = 12, .eld = 20},
                   {.id = "03SLIM01", .level = 2, .placement = 1, .exp = 15, .eld = 25},
                   {.id = "03SLIM02", .level = 2, .placement = 0, .exp = 30, .eld = 60, .drop1 = kDemoDrop,
                    .patterns = {"ATT_MN01", kDemoSlimeTechnique}}};
  return writers::SaveFile(programFolder + "/Objs/Enemy.Enc", writers::EnemyPack({{"E0001", group}}));
}

writers::CharacterSheet DemoLeaderSheet() {
  writers::CharacterSheet s;
  s.shortName = "Vykran";
  s.maxHp = 120;
  s.maxMp = 20;
  s.str = s.dex = s.intel = 12;
  s.sp = 6;
  s.waitBase = 40;
  s.ac = s.mr = 5;
  return s;
}

writers::CharacterSheet DemoMemberSheet() {
  writers::CharacterSheet s;
  s.shortName = "Esmer";
  s.maxHp = 90;
  s.maxMp = 30;
  s.str = s.dex = 9;
  s.intel = 14;
  s.sp = 5;
  s.waitBase = 50;
  s.ac = 4;
  s.mr = 7;
  return s;
}

writers::AttackMaster DemoBattleAttacks() {
  writers::AttackMaster m;
  // The enemies' pattern names row 0; the leader's menu takes its attack by code.
  m.attacks.push_back({.code = "ATT_MN01", .name = "体当たり", .description = "敵に体当たりする。",
                       .recoveryDelay = 10, .power = 100, .hitBonus = 0, .range = 1});
  m.attacks.push_back({.code = "ATT_NM01", .name = "攻撃", .description = "隣の敵を攻撃する。",
                       .recoveryDelay = 10, .power = 250, .range = 1});
  AddDemoTechniqueRows(&m);
  m.magic = DemoMagicRows();
  return m;
}
