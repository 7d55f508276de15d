#include "tools/demo/things.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "tools/demo/battle.h"
#include "tools/demo/battlefx.h"
#include "tools/demo/field.h"
#include "tools/demo/gear.h"
#include "tools/demo/magic.h"
#include "tools/demo/techniques.h"
#include "tools/writers/bytes.h"
#include "tools/writers/effects.h"
#include "tools/writers/objects.h"
#include "tools/writers/sprites.h"
#include "tools/writers/wave.h"

namespace {

// A palette of the few colours the objects use: 1 wood, 2 dark wood, 3 iron, 4 gold, 5 light, 6 stone.
std::array<writers::Rgb6, 256> Colours() {
  std::array<writers::Rgb6, 256> p{};
  p[1] = {40, 26, 12};
  p[2] = {24, 14, 6};
  p[3] = {30, 30, 34};
  p[4] = {60, 50, 10};
  p[5] = {63, 60, 40};
  p[6] = {36, 36, 36};
  return p;
}
// A w x h picture standing on its base point (bottom centre), filled with the body colour inside a border.
writers::SpriteImage Block(int w, int h, uint16_t body, uint16_t border) {
  writers::SpriteImage s;
  s.width = w;
  s.height = h;
  s.xOffset = -w / 2;
  s.yOffset = 16 - h;
  s.pixels.assign(static_cast<size_t>(w) * h, body);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) s.pixels[static_cast<size_t>(y) * w + x] = border;
    }
  }
  return s;
}

}  // namespace

std::vector<writers::MapObject> DemoThings() {
  return {{.name = "BWOOD", .number = 2, .tileX = 5, .tileY = 4, .extra = 2},
          {.name = "T001", .number = 3, .tileX = 1, .tileY = 8},
          {.name = "DGATE", .number = 4, .tileX = 6, .tileY = 1},
          {.name = "H001", .number = 5, .tileX = 8, .tileY = 3}};
}

int32_t DemoThingFrame(const writers::MapObject& object) {
  switch (object.name[0]) {
    case 'B':
      return 3;  // "BWOOD"
    case 'H':
      return 7;
    default:
      return 1;  // a closed door, a closed box
  }
}

bool WriteDemoThings(const std::string& programFolder, std::vector<writers::ArchiveItem>* archive0,
                     writers::ItemMaster* items) {
  // sign._sp: frames 1, 2, 3, 5, 6 the five signs, 7 the light post; trbox._sp: closed, opened, locked,
  // unlocked and opened.
  std::vector<writers::SpriteImage> signs = {Block(32, 40, 3, 2), Block(32, 40, 6, 2), Block(32, 40, 1, 2),
                                             Block(8, 8, 0, 0),   Block(32, 40, 1, 3), Block(32, 40, 5, 3),
                                             Block(12, 56, 5, 3)};
  std::vector<writers::SpriteImage> boxes = {Block(32, 24, 1, 4), Block(32, 12, 2, 4), Block(32, 24, 1, 3),
                                             Block(32, 12, 2, 3)};
  archive0->emplace_back("sign._sp", writers::WriteSpriteFile(signs, 1));
  archive0->emplace_back("sign._pa", writers::WritePaletteFile(Colours()));
  archive0->emplace_back("trbox._sp", writers::WriteSpriteFile(boxes, 1));
  archive0->emplace_back("trbox._pa", writers::WritePaletteFile(Colours()));

  writers::ItemRow key;
  key.id = "UKEYER";
  key.name = "万能鍵";
  items->other.push_back(key);
  // The shop's swords, for the leader's kind of weapon: the short one is also the worn piece of the saved game.
  writers::WeaponRow shortSword;
  shortSword.id = kDemoShortSword;
  shortSword.name = "短剣";
  shortSword.price = 200;
  shortSword.durability = kDemoShortSwordDurability;
  shortSword.attack = 8;
  shortSword.guardCut = 5;
  shortSword.guardAbsorb = 3;
  shortSword.hitBonus = 10;
  items->weapons.push_back(shortSword);
  writers::WeaponRow longSword = shortSword;
  longSword.id = kDemoLongSword;
  longSword.name = "長剣";
  longSword.price = 600;
  longSword.durability = 60;
  longSword.attack = 16;
  longSword.guardCut = 8;
  longSword.guardAbsorb = 6;
  longSword.hitBonus = 5;
  items->weapons.push_back(longSword);
  // What the large slime of the demo battle leaves behind, and the herb the town's person gives. A battle heals
  // by the row of the usable item (after the potion, the first row: 2000 HP, then the whole HP), so the camp
  // menu heals as much and the texts say so.
  writers::ItemRow jelly;
  jelly.id = kDemoDrop;
  jelly.name = "ゼリー";
  jelly.line1 = "ＨＰを２０００回復。";
  jelly.price = 60;
  jelly.attributes[0] = "HP+";
  jelly.amounts[0] = 2000;
  items->usable.push_back(jelly);
  writers::ItemRow herb;
  herb.id = kDemoHerb;
  herb.name = "薬草";
  herb.line1 = "ＨＰを全回復する。";
  herb.price = 30;
  herb.attributes[0] = "HP+";
  herb.amounts[0] = 9999;
  items->usable.push_back(herb);
  items->boxes = {writers::TreasureRow{}, {.state = 0, .count = 1, .itemId = "UKEYER"}};

  // The door needs the key (kind 2); it opens in four steps of 3 frames (its fifth picture is never shown).
  std::array<int32_t, 16> door{};
  door[0] = 2;
  door[1] = 3;
  std::vector<writers::SpriteImage> leaves;
  for (int w : {44, 32, 20, 8, 2}) leaves.push_back(Block(w, 32, 2, 3));
  // The light: a glow of three growing pictures, shown translucent on layer 2. The light post shows it, and so
  // does the battle's first light spell: the field counts a part's pictures from 1, a battle from 0, so the
  // bank holds each picture twice and the sequence names the first of each pair, which the field shows, while
  // a battle shows the second.
  std::array<int32_t, 16> glow{};
  glow[1] = 4;
  glow[2] = 2;
  glow[4] = 14;
  std::vector<writers::SpriteImage> rings;
  for (int size : {16, 32, 48}) {
    rings.push_back(Block(size, size, 5, 5));
    rings.push_back(Block(size, size, 5, 5));
  }
  std::vector<writers::ArchiveItem> objects = {
      {"DGATE._OB", writers::WriteObjectSpriteFileNoSequence(door, writers::WriteSpriteBank(Colours(), leaves))},
      {"OLIGHT._OB",
       writers::WriteObjectSpriteFile(glow, {1, 3, 5, 3, 1}, writers::WriteSpriteBank(Colours(), rings))},
      {"ELIGHT1._OB",
       writers::WriteFxDefinitionFile({{.type = 0, .name = "OLIGHT", .startFrame = 0},
                                       {.type = 0, .name = "OLIGHT", .startFrame = 6, .dy = -12}})}};

  // "Light1": a rising chime.
  writers::Bytes chime;
  for (int i = 0; i < 22050 / 2; ++i) {
    const double t = i / 22050.0, f = 660 + 440 * t;
    const auto v = static_cast<int16_t>(6000 * (1 - 2 * t) * std::sin(2 * 3.14159265 * f * t));
    chime.U16(static_cast<uint16_t>(v));
    chime.U16(static_cast<uint16_t>(v));
  }
  objects.push_back(DemoUseEffect());
  AddDemoTechniqueEffects(&objects);
  AddDemoBattleItemEffects(&objects);
  for (writers::ArchiveItem& item : DemoMagicEffects()) objects.push_back(std::move(item));
  return writers::WriteArchive(programFolder, 5, objects) &&
         writers::SaveFile(programFolder + "/Objs/light1.sef", writers::WaveFile(chime.data()));
}
