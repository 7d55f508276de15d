// The party, character and item commands: which record a command finds, experience and levels, the inventory at
// its limits (the commands that refresh the camp menu are tests/play/party_test.cpp).
#include "event/party.h"

#include <gtest/gtest.h>

#include "tests/event/party_fixture.h"

namespace {

using namespace vyktest::party;

// The first 6 characters of the id select the first record whose id begins with them; an id no record has
// changes nothing at all (not record 0).
TEST_F(PartyTest, TheCharacterIsFoundByTheFirstSixCharacters) {
  const struct {
    const char* id;
    int32_t record;  // -1: none
  } cases[] = {{"00SHARN", 8}, {"00SHAR", 8},  {"00SHARXYZ", 8}, {"00CYRA", 0}, {"00CLAU", 11},
               {"00SHA", -1},  {"XXCYRA", -1}, {"", -1},         {"00cyra", -1}};
  for (const auto& c : cases) {
    Reset();
    Roster();
    const std::vector<uint8_t> before = Block();
    Value(503, c.id, 7);
    if (c.record < 0) {
      EXPECT_EQ(Block(), before) << c.id;
    } else {
      EXPECT_EQ(GameState.records[c.record].level, 7) << c.id;
      for (int k = 0; k < kRosterSize; ++k) {
        if (k != c.record) {
          EXPECT_EQ(GameState.records[k].level, 1) << c.id << " " << k;
        }
      }
    }
    EXPECT_EQ(FindCharacterRecord(c.id), c.record) << c.id;
  }
}

// CHREXP adds and recomputes: two levels at once refill HP and MP; the sum stops at 16,000,000.
TEST_F(PartyTest, ExperienceRaisesLevelsAndStopsAtTheCap) {
  CharacterRecord& r = GameState.records[3];
  r.baseMaxHp = 100;
  r.hpGrowth = 10;
  r.baseMaxMp = 20;
  r.mpGrowth = 2;
  r.hp = 1;
  r.mp = 1;
  Value(506, "00ESME", ExpTable[2]);  // enough for level 2 and level 3
  EXPECT_EQ(r.level, 3);
  EXPECT_EQ(r.exp, ExpTable[2]);
  EXPECT_EQ(r.maxHp, 120);
  EXPECT_EQ(r.hp, 120);
  EXPECT_EQ(r.mp, r.maxMp);
  Value(506, "00ESME", ExpTable[3] - ExpTable[2] - 1);  // one short of level 4
  EXPECT_EQ(r.level, 3);
  const struct {
    int32_t exp, gain, after;
  } caps[] = {{15999990, 10, kExpCap},      {15999990, 11, kExpCap}, {15999990, 9, 15999999},
              {15999990, INT_MAX, kExpCap}, {100, -50, 50},          {100, INT_MIN, 0}};
  for (const auto& c : caps) {
    r.exp = c.exp;
    Value(506, "00ESME", c.gain);
    EXPECT_EQ(r.exp, c.after) << c.exp << " + " << c.gain;
  }
}

// The item commands at the inventory's limits: stacks, whole entries, the 384th entry and the 385th.
TEST_F(PartyTest, ItemCommandsAtTheInventoryLimits) {
  vyktest::InstallTables({.weapons = {writers::WeaponRow{.id = "0SWORD", .durability = 30}},
                          .usable = {writers::ItemRow{.id = "IHERB"}}});
  auto entries = [] {
    std::string s;
    for (int i = 0; i < GameState.inventoryCount; ++i) {
      s += (s.empty() ? "" : " ") + std::string(GameState.inventory[i].id) + "=" +
           std::to_string(GameState.inventory[i].value);
    }
    return s;
  };
  auto item = [](int32_t opcode, const char* id) { Run(EventBlockWriter().Event(1, 1).Cond(1).CmdS(opcode, id)); };
  item(531, "IHERB");
  item(531, "IHERB");
  item(531, "0SWORD");
  EXPECT_EQ(entries(), "IHERB=2 0SWORD=30");
  item(532, "IHERB");
  EXPECT_EQ(entries(), "IHERB=1 0SWORD=30");
  item(532, "IHERB");
  EXPECT_EQ(entries(), "0SWORD=30") << "a stack of 1 taken is the entry gone";
  for (int i = 0; i < 5; ++i) item(531, "IHERB");
  item(533, "IHERB");
  EXPECT_EQ(entries(), "0SWORD=30") << "ITEMTAKEALL takes the whole stack";
  item(532, "IHERB");
  item(531, "IUNKNOWN");
  EXPECT_EQ(entries(), "0SWORD=30") << "an item not held, or of no table, changes nothing";
  // 383 entries: the 384th fits, the 385th does not; a stack already held still grows.
  item(531, "IHERB");
  while (GameState.inventoryCount < kInventorySize - 1) AddOneItem("0SWORD");
  item(531, "0SWORD");
  EXPECT_EQ(GameState.inventoryCount, kInventorySize);
  plat::headless::ClearTrace();
  item(531, "0SWORD");
  EXPECT_EQ(GameState.inventoryCount, kInventorySize);
  EXPECT_EQ(Lines("event-item-refused 0SWORD").size(), 1u);
  item(531, "IHERB");
  EXPECT_EQ(GameState.inventory[1].value, 2);
  EXPECT_EQ(CountItem("0SWORD"), kInventorySize - 1);
}

}  // namespace
