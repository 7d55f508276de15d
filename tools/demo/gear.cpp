#include "tools/demo/gear.h"

#include <array>
#include <cstdint>

#include "tools/demo/canvas.h"
#include "tools/writers/objects.h"
#include "tools/writers/sprites.h"

namespace {

// A star of the size: a cross and its diagonals, white at its centre.
writers::SpriteImage Star(int size) {
  writers::SpriteImage s = demo::CentredSquareSprite(size);
  const int c = size / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int dx = x - c, dy = y - c;
      const bool ray = dx == 0 || dy == 0 || dx == dy || dx == -dy;
      const int d = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
      if (!ray && d > size / 6) continue;
      const size_t at = static_cast<size_t>(y) * size + x;
      s.covered[at] = 1;
      s.pixels[at] = d <= size / 6 ? 2 : 1;
    }
  }
  return s;
}

}  // namespace

void AddDemoGear(writers::ItemMaster* items, writers::AttackMaster* attacks) {
  auto weapon = [&](const char* id, const char* name, uint8_t kind, uint32_t price, int16_t durability,
                    int16_t attack, int16_t guardCut, int16_t guardAbsorb, int16_t hitBonus) {
    writers::WeaponRow w;
    w.id = id;
    w.name = name;
    w.kind = kind;
    w.price = price;
    w.durability = durability;
    w.attack = attack;
    w.guardCut = guardCut;
    w.guardAbsorb = guardAbsorb;
    w.hitBonus = hitBonus;
    items->weapons.push_back(w);
  };
  // Priced so that the shop pays for them: half the price at full durability.
  weapon(kDemoSword, "鋼の剣", 0, 300, kDemoSwordDurability, 14, 4, 2, 6);
  weapon(kDemoGun, "短銃", 2, 500, 30, 22, 0, 0, 10);
  weapon(kDemoBullets, "鉛の弾", 3, 100, 24, 3, 0, 0, 0);
  writers::ItemRow mail{
      .id = kDemoMail, .name = "鎖帷子", .line1 = "ＡＣ＋４、技「鉄壁」", .icon = 0, .price = 400};
  mail.attributes[0] = "AC+";
  mail.amounts[0] = kDemoMailAc;
  mail.attributes[1] = "K_GUARD";
  items->armour.push_back(mail);
  // The first row of the usable items: in a battle the first row heals 500 HP, so it does in the camp menu.
  writers::ItemRow potion{
      .id = kDemoPotion, .name = "傷薬", .line1 = "ＨＰを５００回復。", .icon = 0, .price = 20};
  potion.attributes[0] = "HP+";
  potion.amounts[0] = 500;
  items->usable.insert(items->usable.begin(), potion);
  attacks->magic.push_back({.code = kDemoHeal,
                            .name = "ヒール",
                            .description = "仲間一人のＨＰを回復する。",
                            .school = 4,
                            .intNeed = 1,
                            .mpCost = 4});
  attacks->skills.push_back({.code = "K_GUARD", .name = "鉄壁", .lines = {"技ゲージを１５上げる"}});
}

writers::ArchiveItem DemoUseEffect() {
  std::array<writers::Rgb6, 256> colours{};
  colours[1] = {40, 56, 63};
  colours[2] = {63, 63, 63};
  const std::vector<writers::SpriteImage> frames = {Star(12), Star(20), Star(28), Star(20)};
  // Eight pictures of three updates: 24 frames, within the 48 the camp menu waits.
  return {"OITEM._OB", writers::WriteObjectSpriteFile(3, 14, {0, 1, 2, 3, 2, 1, 2, 0},
                                                      writers::WriteSpriteBank(colours, frames))};
}
