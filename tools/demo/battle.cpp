#include "tools/demo/battle.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "tools/demo/canvas.h"
#include "tools/demo/field.h"
#include "tools/demo/gear.h"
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
    writers::SpriteImage s{
        size, size, -size / 2, -size, std::vector<uint16_t>(size * size, 0), std::vector<uint8_t>(size * size, 0)};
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

// The battle windows' colours (one palette for both libraries): 0 unused, then the panel, its frame, the words,
// the greyed words, gold, an icon's face, a dim icon's face, a bar's trough, the dark outline, the pop-up
// numbers (damage, healing, items), red and white.
constexpr uint32_t kPanel = 0x202430, kPanelFrame = 0x8890B0, kWords = 0xFFF0D0, kGreyWords = 0x686C78,
                   kGold = 0xE0B040, kFace = 0x2C4468, kDimFace = 0x1C2434, kTrough = 0x0C0E14,
                   kOutline = 0x000001, kDamage = 0xFFE060, kHealing = 0x60FF90, kItemNumber = 0x80D0FF,
                   kRed = 0xE04030, kWhite = 0xFFFFFF;
const std::vector<uint32_t> kBattleColours = {0x000000, kPanel,   kPanelFrame, kWords,  kGreyWords,
                                              kGold,    kFace,    kDimFace,    kTrough, kOutline,
                                              kDamage,  kHealing, kItemNumber, kRed,    kWhite};

writers::SpriteImage Sprite(const demo::Canvas& c, int dx = 0, int dy = 0) {
  return demo::SpriteOf(c, demo::kKey, kBattleColours, dx, dy);
}

// A framed box with its word (or words, one a line) centred, as wide as its place.
demo::Canvas Labelled(int w, int h, const std::vector<const char*>& lines, uint32_t face, uint32_t frame,
                      uint32_t words) {
  demo::Canvas c(w, h, face);
  // A small button's frame is a pixel thin, so that a word as wide as the button keeps every glyph whole.
  const int thick = h <= 20 ? 1 : 2;
  c.Frame(0, 0, w, h, thick, frame);
  const int step = h / static_cast<int>(lines.size() + 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int y = lines.size() == 1 ? (h - 16) / 2 : step * static_cast<int>(i + 1) - 8;
    demo::TextCentred(&c, w / 2, y, lines[i], demo::FitScale(lines[i], thick == 1 ? w + 4 : w), 1.0, words);
  }
  return c;
}

// A word in the colour with its outline, on nothing, standing centred over its base point.
writers::SpriteImage Mark(const char* word, uint32_t colour) {
  const int w = static_cast<int>(std::strlen(word)) * 8 + 2;
  demo::Canvas c(w, 18, demo::kKey);
  demo::Text(&c, 1, 1, word, 1.0, 1.0, colour, kOutline);
  return Sprite(c, -w / 2, -18);
}

// The command icons by their places: technique, magic, skill, item, equipment, guard, escape (upright).
struct Command {
  std::vector<const char*> words;
};
const Command kCommands[7] = {{{"TECHNIQUE"}},
                              {{"MAGIC"}},
                              {{"SKILL"}},
                              {{"ITEM"}},
                              {{"EQUIP"}},
                              {{"GUARD"}},
                              {{"E", "S", "C", "A", "P", "E"}}};

// A status row's frame (row r drawn at (16 + 102 r, 375)): "HP" and "MP" before their numbers (each the
// value over the maximum, printed by the battle at x 30 and y 25, 37, 51 and 63), and the troughs of the two
// bars (x 14, y 78 and 89, 74 wide), "T" the technique gauge, "W" the wait.
writers::SpriteImage StatusFrame() {
  demo::Canvas c(100, 102, kPanel);
  c.Frame(0, 0, 100, 102, 1, kPanelFrame);
  demo::Text(&c, 4, 5, "STATUS", 1.0, 1.0, kGold);
  demo::Text(&c, 4, 29, "HP", 1.0, 1.0, kWords);
  demo::Text(&c, 4, 55, "MP", 1.0, 1.0, kWords);
  for (const int y : {37, 63}) demo::Text(&c, 20, y, "/", 1.0, 0.75, kGreyWords);
  for (const int y : {78, 89}) c.Fill(13, y - 1, 89, y + 5, kTrough);
  demo::Text(&c, 3, 75, "T", 1.0, 0.625, kWords);
  demo::Text(&c, 3, 86, "W", 1.0, 0.625, kWords);
  return Sprite(c);
}

// An arrow of 16 x 16 pointing up (0), right (1), down (2) or left (3).
demo::Canvas Arrow(int d) {
  demo::Canvas c(16, 16, demo::kKey);
  for (int k = 0; k < 8; ++k) {
    for (int t = 7 - k; t <= 8 + k; ++t) {
      const int along = d == 0 || d == 3 ? 3 + k : 12 - k;
      if (d % 2 == 0) {
        c.Put(t, along, k == 7 ? kOutline : kGold);
      } else {
        c.Put(along, t, k == 7 ? kOutline : kGold);
      }
    }
  }
  return c;
}

// The first battle window library (the battle draws its pictures at their places): 0 the panel's backdrop,
// drawn at (328, 240), which covers the rows under the battle ground (y 384..479, x 8..631) that the ground is
// not redrawn over after the battle's first frames (above them a unit on the lowest cells stays in sight); 1..4
// the status rows' frames; 5..11 the command icons with their words, 27..33 the same dim (no command open), 34 the
// equipment icon refused; 18 the panel's second layer and 19..26 the tabs of party units 1..3 (drawn at (328 + 48
// n, 240)): the demo's status rows carry each member's frame, so the second layer and a member's lit tab are a
// pixel of the backdrop and the dim tab marks an empty row; 35 the choice list's frame over the status rows beside
// the actor's, with the arrows that scroll the list in its right edge (the battle's arrow zones: x 395..416, y
// 373..401 and 447..476).
std::vector<uint8_t> WindowLibrary(int n) {
  std::vector<writers::SpriteImage> sprites;
  demo::Canvas dot(1, 1, kPanel);
  for (int i = 0; i < n; ++i) sprites.push_back(Sprite(dot, -320, 144));
  demo::Canvas backdrop(624, 96, kPanel);
  backdrop.Fill(0, 0, 624, 1, kPanelFrame);
  sprites[0] = Sprite(backdrop, -320, 144);
  for (int row = 0; row < 4; ++row) sprites[static_cast<size_t>(1 + row)] = StatusFrame();
  for (int slot = 1; slot <= 3; ++slot) {
    demo::Canvas empty(100, 102, kPanel);
    empty.Frame(0, 0, 100, 102, 1, kDimFace);
    demo::TextCentred(&empty, 50, 43, "EMPTY", 1.0, 1.0, kGreyWords);
    sprites[static_cast<size_t>(23 + slot)] = Sprite(empty, 16 + 102 * slot - (328 + 48 * slot), 135);
  }
  for (int i = 0; i < 7; ++i) {
    const int w = i == 6 ? 25 : 81, h = i == 6 ? 104 : 34;
    sprites[static_cast<size_t>(5 + i)] = Sprite(Labelled(w, h, kCommands[i].words, kFace, kGold, kWords));
    sprites[static_cast<size_t>(27 + i)] =
        Sprite(Labelled(w, h, kCommands[i].words, kDimFace, kGreyWords, kGreyWords));
  }
  sprites[34] = Sprite(Labelled(81, 34, {"EQUIP"}, kDimFace, kRed, kGreyWords));
  // The frame lies at (112, 370) and reaches the screen's last row: the sixth row of the magic and item lists
  // stands at y 462 and its letters, outlined, take 18 rows.
  demo::Canvas list(304, 110, kPanel);
  list.Frame(0, 0, 304, 110, 2, kPanelFrame);
  // Each arrow in the middle of its zone.
  for (const auto& [d, y] : {std::pair{0, 379}, std::pair{2, 453}}) {
    const demo::Canvas arrow = Arrow(d);
    for (int ay = 0; ay < 16; ++ay)
      for (int ax = 0; ax < 16; ++ax)
        if (arrow.At(ax, ay) != demo::kKey) list.Put(397 - 112 + ax, y - 370 + ay, arrow.At(ax, ay));
  }
  sprites[35] = Sprite(list, -216, 130);
  return writers::WriteSpriteFile(sprites, 1);
}

// The second battle window library, in the numbers the battle asks for (1 the first): the status rows'
// digits (35..44, 8 x 12), the pop-up digits of damage (65..74), of healing (75..84) and of items (85..94),
// the attack menu's buttons (48 x 20 from 115: the button, greyed, lit; "ATTACK", the plain attack, at 163),
// its frame and connectors (151..158), the level-up, break and miss marks (166, 172, 181), the four facing
// arrows around a unit's point (173..176), the actor's marker over its head (177), the grid cursor over a cell
// (178, 180: outlines of 48 x 32 about the cell's centre), the hover plate (182) and the status icons (187..).
std::vector<uint8_t> BattleWindowLibrary() {
  demo::Canvas dot(2, 2, kPanelFrame);
  std::vector<writers::SpriteImage> sprites(199, Sprite(dot));
  auto at = [&](int number) -> writers::SpriteImage& { return sprites[static_cast<size_t>(number - 1)]; };
  for (int d = 0; d < 10; ++d) {
    const char digit[2] = {static_cast<char>('0' + d), 0};
    demo::Canvas small(8, 12, demo::kKey);
    demo::Text(&small, 0, 0, digit, 1.0, 0.75, kWords, kPanel);
    at(35 + d) = Sprite(small);
    const uint32_t colours[3] = {kDamage, kHealing, kItemNumber};
    for (int set = 0; set < 3; ++set) {
      demo::Canvas big(10, 18, demo::kKey);
      demo::Text(&big, 1, 1, digit, 1.0, 1.0, colours[set], kOutline);
      at(65 + 10 * set + d) = Sprite(big, -1, -18);
    }
  }
  for (int button = 115; button <= 165; ++button) {
    if (button >= 151 && button <= 158) continue;
    const int k = (button - 115) % 3;  // the button, its greyed and its lit sprite
    at(button) = Sprite(k == 1 ? Labelled(48, 20, {"ATTACK"}, kDimFace, kGreyWords, kGreyWords)
                               : Labelled(48, 20, {"ATTACK"}, kFace, kGold, kWords));
  }
  for (int piece = 151; piece <= 158; ++piece) {
    demo::Canvas c(4, 4, piece >= 155 ? kGold : kPanelFrame);
    at(piece) = Sprite(c, 0, 16);
  }
  at(166) = Mark("LEVEL UP!", kGold);
  at(172) = Mark("BREAK", kRed);
  at(181) = Mark("MISS", kWhite);
  const int arrows[4][2] = {{-8, -72}, {20, -32}, {-8, 4}, {-36, -32}};
  for (int d = 0; d < 4; ++d) at(173 + d) = Sprite(Arrow(d), arrows[d][0], arrows[d][1]);
  at(177) = Sprite(Arrow(2), -8, -68);
  for (int cursor : {178, 180}) {
    demo::Canvas c(48, 32, demo::kKey);
    c.Frame(0, 0, 48, 32, 2, kWhite);
    at(cursor) = Sprite(c, -24, -16);
  }
  // The hover plate: the battle prints the unit's HP over its maximum on it.
  demo::Canvas plate(48, 30, kPanel);
  plate.Frame(0, 0, 48, 30, 1, kPanelFrame);
  plate.Fill(4, 14, 44, 15, kGreyWords);
  at(182) = Sprite(plate);
  const char* icons[] = {"H+", "SL", "D+", "D-", "BR", "SP", "SI", "E1", "E2", "E3", "E4", "E5"};
  for (int i = 0; i < 12; ++i) {
    demo::Canvas c(18, 14, kDimFace);
    c.Frame(0, 0, 18, 14, 1, kGold);
    demo::Text(&c, 1, 1, icons[i], 1.0, 0.75, kWords);
    at(187 + i) = Sprite(c, -9, -14);
  }
  return writers::WriteSpriteFile(sprites, 1);
}

}  // namespace

bool WriteDemoBattle(const std::string& programFolder, std::vector<writers::ArchiveItem>* archive0,
                     std::vector<writers::ArchiveItem>* characters) {
  archive0->emplace_back("btlwin._sp", WindowLibrary(40));
  archive0->emplace_back("btlwin._pa", demo::Palette(kBattleColours));
  archive0->emplace_back("btlwin2._sp", BattleWindowLibrary());
  archive0->emplace_back("btlwin2._pa", demo::Palette(kBattleColours));

  auto monster = [&](const char* file, writers::CharacterSheet sheet, std::vector<uint8_t> bank) {
    characters->emplace_back(
        file, writers::CharacterFile(sheet, {std::move(bank), MonsterAnimations(), std::vector<uint8_t>(400, 0)}));
  };
  // Two slimes of the enemy table (they walk and strike with the plain attack; the purple one's pattern has its
  // technique after it).
  monster("03slim01._ch", MonsterSheet(24, 6, 3), MonsterBank({20, 50, 20}, {63, 63, 63}, 36));
  monster("03slim02._ch", MonsterSheet(40, 8, 4), MonsterBank({50, 20, 45}, {63, 60, 10}, 44));

  writers::EnemyGroupContent group;
  group.enemies = {{.id = "03SLIM01", .level = 1, .placement = 1, .exp = 12, .eld = 20},
                   {.id = "03SLIM01", .level = 2, .placement = 1, .exp = 15, .eld = 25},
                   {.id = "03SLIM02",
                    .level = 2,
                    .placement = 0,
                    .exp = 30,
                    .eld = 60,
                    .drop1 = kDemoDrop,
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
  // Each level: 12 HP, 3 MP, a point of STR, most of one of DEX and INT (STR and INT grow by twice the growth in
  // tenths, DEX by one and a half times). INT reaches the 14 that each school's seventh spell needs at level 4.
  s.hpGrowth = 12;
  s.mpGrowth = 3;
  s.strGrowth = 5;
  s.dexGrowth = 4;
  s.intGrowth = 4;
  // He sets out with the sword in his hand and the mail on (armour goes into the slots after the weapon's two).
  s.equipment[0] = kDemoSword;
  s.durability[0] = kDemoSwordDurability;
  s.equipment[2] = kDemoMail;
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
  // She grows in magic more than in strength.
  s.hpGrowth = 8;
  s.mpGrowth = 5;
  s.strGrowth = 3;
  s.dexGrowth = 4;
  s.intGrowth = 7;
  // A sword of the leader's kind, the shop's short one, in her hand.
  s.equipment[0] = kDemoShortSword;
  s.durability[0] = kDemoShortSwordDurability;
  return s;
}

writers::CharacterSheet DemoRosterSheet(size_t record) {
  return record == 0 ? DemoLeaderSheet() : record == 3 ? DemoMemberSheet() : writers::CharacterSheet{};
}

writers::AttackMaster DemoBattleAttacks() {
  writers::AttackMaster m;
  // The enemies' pattern names row 0; the leader's menu takes its attack by code.
  m.attacks.push_back({.code = "ATT_MN01",
                       .name = "体当たり",
                       .description = "敵に体当たりする。",
                       .recoveryDelay = 10,
                       .power = 100,
                       .hitBonus = 0,
                       .range = 1});
  m.attacks.push_back({.code = "ATT_NM01",
                       .name = "攻撃",
                       .description = "隣の敵を攻撃する。",
                       .recoveryDelay = 10,
                       .power = 250,
                       .range = 1});
  AddDemoTechniqueRows(&m);
  m.magic = DemoMagicRows();
  return m;
}
