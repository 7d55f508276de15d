// The demo's gear: the leader's sword and mail (worn from the start, by his character sheet), potions in the new
// game's inventory, the heal spell the leader knows, and the effect the camp menu shows when an item or a spell
// is used on a member. A gun and its bullets are in the tables too, priced, but no member's kind of weapon
// takes them and the demo hands them out nowhere.
#pragma once
#include <vector>

#include "tools/writers/archive.h"
#include "tools/writers/master_tables.h"

inline constexpr const char* kDemoSword = "0SWORD1";
inline constexpr int kDemoSwordDurability = 40;
inline constexpr const char* kDemoGun = "2GUN1";
inline constexpr const char* kDemoBullets = "3BULLET1";
inline constexpr const char* kDemoMail = "AMAIL1";
// What the mail adds to its wearer's AC.
inline constexpr int kDemoMailAc = 4;
inline constexpr const char* kDemoPotion = "UPOTION1";
inline constexpr int kDemoPotions = 3;
// The field heal: a light spell, so the leader, who learns the light school in the town, knows it.
inline constexpr const char* kDemoHeal = "ML_HEAL";

// Their rows of the master tables (the mail's skill into the skill table, the heal into the magic table).
void AddDemoGear(writers::ItemMaster* items, writers::AttackMaster* attacks);
// "OITEM._OB" of data archive 5: a sparkle that rises over the member's panel.
writers::ArchiveItem DemoUseEffect();
