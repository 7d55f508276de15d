// The demo's new party and what the demo hands it, read through the game's own tables: the members wear their
// gear from the start, every item the town's events, its box, the shop and the battle's drop hand out is of use
// (a weapon fits a member, a usable item heals) and sells for a price, and a level up raises the values the
// status page shows.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "battle/commands.h"
#include "battle/help.h"
#include "data/master.h"
#include "data/roster.h"
#include "data/stats.h"
#include "event/commands.h"
#include "event/events.h"
#include "menu/shop.h"
#include "menu/statuspage.h"
#include "tests/field/things_fixture.h"
#include "tools/demo/battle.h"
#include "tools/demo/gear.h"

namespace {

// The new game's party: the leader and Esmer (roster records 0 and 3).
constexpr int32_t kParty[] = {0, 3};
constexpr int32_t kItemGive = 531, kShopGoods = 305;
constexpr int32_t kWeapon = 0, kArmour = 1, kUsable = 2;

class DemoPartyTest : public vyktest::ThingsTest {
 protected:
  void SetUp() override {
    ThingsTest::SetUp();
    UseDemoDataSet("demo-party");
    Load("FL00_S01._AC", 1, "00cyra1f", 3, 6);
    NewGameRoster();
  }
  // Every item id the town's events give or sell, its boxes hold and the battle leaves behind.
  static std::set<std::string> HandedOut() {
    std::set<std::string> ids = {kDemoDrop};
    for (int32_t i = 0; i < EventTable.count; ++i) {
      const MapEvent& e = EventTable.events[i];
      for (int32_t k = 0; k < e.commandCount; ++k) {
        if (e.commands[k].opcode != kItemGive && e.commands[k].opcode != kShopGoods) continue;
        // The item's id is the command's name, after its opcode.
        char id[kCommandNameBytes + 1];
        EventItemText(&e.commands[k], sizeof e.commands[k].opcode, kCommandNameBytes, id);
        ids.insert(id);
      }
    }
    for (int32_t i = 0; i < TreasureTable.count; ++i) {
      char id[sizeof TreasureTable.rows[i].itemId + 1] = {};
      std::memcpy(id, TreasureTable.rows[i].itemId, sizeof TreasureTable.rows[i].itemId);
      if (id[0]) ids.insert(id);
    }
    return ids;
  }
};

TEST_F(DemoPartyTest, TheNewPartyWearsItsGearAndEverythingHandedOutIsOfUseAndSells) {
  RecomputeCharacter(1);
  const CharacterRecord& leader = GameState.records[kParty[0]];
  const CharacterRecord& esmer = GameState.records[kParty[1]];
  EXPECT_STREQ(leader.equipment[0], "0SWORD1");
  EXPECT_STREQ(leader.equipment[2], "AMAIL1");
  EXPECT_STREQ(esmer.equipment[0], "0SHORT");
  // The sword and the mail count: the attack the status page shows, STR / 10 plus the sword's 14, and the
  // mail's AC 4.
  EXPECT_EQ(leader.str / 10 + GetWeaponAttack(leader.equipment[0]), 26);
  EXPECT_EQ(leader.ac, leader.baseAc + 4);

  std::set<std::string> ids = HandedOut();
  for (int32_t m : kParty) {
    for (const auto& slot : GameState.records[m].equipment) {
      if (slot[0]) ids.insert(slot);
    }
  }
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    int32_t itemClass = -1, row = -1;
    ASSERT_TRUE(FindItemRecord(id.c_str(), &itemClass, &row));
    if (itemClass == kWeapon) {
      bool fits = false;
      for (int32_t m : kParty) fits = fits || CanEquipWeapon(m, row);
      EXPECT_TRUE(fits) << "a member can use it";
      EXPECT_GT(ShopSellPrice(WeaponTable.rows[row].price, 1.0f, false), 0);
    } else if (itemClass == kArmour) {
      EXPECT_GT(ShopSellPrice(ArmourTable.rows[row].price, 1.0f, false), 0);
    } else if (itemClass == kUsable) {
      const ItemRecord& r = UsableTable.rows[row];
      EXPECT_STREQ(r.attributes[0], "HP+") << "it heals";
      EXPECT_GT(r.amounts[0], 0);
      EXPECT_GT(ShopSellPrice(r.price, 1.0f, false), 0);
      // A battle's ITEM list offers the usable items by their id's kind letter.
      EXPECT_EQ(FindUsableItemRow(id.c_str()), row) << "a battle's ITEM list offers it";
    }
  }
}

// 50 EXP take a level-1 member to level 3: every value the status page shows grows.
TEST_F(DemoPartyTest, ALevelUpRaisesEveryMembersValues) {
  RecomputeCharacter(1);
  for (int32_t m : kParty) {
    SCOPED_TRACE(m);
    const CharacterRecord before = GameState.records[m];
    ASSERT_EQ(before.level, 1);
    GameState.records[m].exp = 50;
    RecomputeCharacter(1);
    const CharacterRecord& after = GameState.records[m];
    EXPECT_EQ(after.level, 3);
    EXPECT_GT(after.maxHp, before.maxHp);
    EXPECT_GT(after.maxMp, before.maxMp);
    EXPECT_GT(after.str / 10, before.str / 10);
    EXPECT_GT(after.dex / 10, before.dex / 10);
    EXPECT_GT(after.intel / 10, before.intel / 10);
    EXPECT_EQ(after.hp, after.maxHp) << "a level up fills the HP";
  }
}

// Each spell's help reads whole in the two windows that show it: the status page draws the description as it
// stands, on one line, and the second text after its leading "@"; the battle's help panel breaks the description
// at each "@" and shows the second text under its heading, each line from x 456 to the screen's edge (eleven
// characters of 16 pixels). The heal, which the battle never casts, has only its description.
TEST_F(DemoPartyTest, EverySpellsHelpReadsWholeOnTheStatusPageAndInTheBattle) {
  constexpr size_t kPanelLineBytes = 22;
  ASSERT_GT(MagicTable.count, 1);
  for (int32_t i = 0; i < MagicTable.count; ++i) {
    const MagicRecord& m = MagicTable.rows[i];
    const std::string code(FieldText(m.code));
    const std::string_view does = MagicDescription(m), second = MagicAreaText(m);
    EXPECT_FALSE(does.empty()) << code;
    EXPECT_EQ(HelpLineEnd(does, 0), does.size()) << code << ": no line break in the description";
    if (code == kDemoHeal) continue;
    EXPECT_LE(does.size(), kPanelLineBytes) << code;
    ASSERT_FALSE(second.empty()) << code;
    EXPECT_EQ(second[0], '@') << code;
    EXPECT_LE(second.size() - 1, kPanelLineBytes) << code;
    EXPECT_NE(second.find("射程"), std::string_view::npos) << code << ": the reach";
    EXPECT_NE(second.find("範囲"), std::string_view::npos) << code << ": the area";
    EXPECT_NE(second.find("ＭＰ"), std::string_view::npos) << code << ": the cost";
  }
}

}  // namespace
