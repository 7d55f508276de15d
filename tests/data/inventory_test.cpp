/*
 * Runs the inventory's add, remove, count and find calls on a master table of four items, one of
 * each kind, and checks what they leave in GameState. The calls share that global block:
 * DataTest's SetUp zeroes it before a test, and the sequence test zeroes it again between its
 * rows. Items are looked up by id in the installed tables, so these must be in place before the
 * first add. The last test reads the equipment of the character records instead of the inventory.
 */
#include "data/inventory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/mapstate.h"
#include "tests/data/fixture.h"

using vyktest::InstallTables;
using vyktest::SetId;
using namespace writers;

namespace {

struct Inventory : vyktest::DataTest {
  void SetUp() override {
    DataTest::SetUp();
    // The durability of 30 is what AddOneItem gives a new weapon, as in "0SWORD=30" below.
    InstallTables({.weapons = {WeaponRow{.id = "0SWORD", .durability = 30}},
                   .armour = {ItemRow{.id = "ASHIELD"}},
                   .usable = {ItemRow{.id = "IPOTION"}},
                   .other = {ItemRow{.id = "XKEY"}}});
  }
  // "id=value ..." of the entries in use.
  static std::string Entries() {
    std::string s;
    for (int i = 0; i < GameState.inventoryCount; ++i) {
      if (!s.empty()) s += ' ';
      s += std::string(GameState.inventory[i].id) + "=" + std::to_string(GameState.inventory[i].value);
    }
    return s;
  }
  // Entries() stops at the count, so this looks at the slots behind it: a removal that closes the
  // gap must also blank the slot it frees.
  static bool TailIsFree() {
    for (int i = GameState.inventoryCount; i < kInventorySize; ++i) {
      if (GameState.inventory[i].id[0]) return false;
    }
    return true;
  }
};

// One operation: add n ('+'), add one ('1'), remove n ('-'), remove at an index ('@').
struct Op {
  char kind;
  const char* id;
  int32_t n = 0;
  int32_t index = 0;
  // Leave it at -1 for '@', which yields no answer to compare.
  int expected = -1;  // the answer, where the operation gives one (0 false, 1 true)
};

struct Sequence {
  const char* what;
  std::vector<Op> ops;
  const char* entries;
};

TEST_F(Inventory, OperationSequencesLeaveTheExpectedEntries) {
  // For a weapon n is the durability of one piece, for a stack the number added. RemoveItem
  // answers true when the amount asked is met exactly, when n is 0 or when the id is absent; it
  // answers false when some are left (5 - 1 = 4) or there were too few (3 from 2).
  const Sequence sequences[] = {
      {"a usable item stacks", {{'+', "IPOTION", 2}, {'+', "XKEY", 1}, {'+', "IPOTION", 3}}, "IPOTION=5 XKEY=1"},
      {"weapons do not stack", {{'+', "0SWORD", 12}, {'1', "0SWORD"}}, "0SWORD=12 0SWORD=30"},
      {"armour is one piece whatever n is", {{'+', "ASHIELD", 5}, {'1', "ASHIELD"}}, "ASHIELD=1 ASHIELD=1"},
      {"unknown ids are ignored", {{'+', "NOTHING", 1, 0, 0}, {'1', "NOTHING", 0, 0, 0}}, ""},
      {"remove 1 from 1 closes the gap",
       {{'+', "0SWORD", 9}, {'+', "IPOTION", 1}, {'+', "XKEY", 2}, {'-', "IPOTION", 1, 0, 1}},
       "0SWORD=9 XKEY=2"},
      {"remove 1 from 5 leaves 4", {{'+', "IPOTION", 5}, {'-', "IPOTION", 1, 0, 0}}, "IPOTION=4"},
      {"remove 3 from 2 removes the entry but answers false",
       {{'+', "IPOTION", 2}, {'-', "IPOTION", 3, 0, 0}},
       ""},
      {"n = 0 removes a whole stack",
       {{'+', "IPOTION", 7}, {'+', "XKEY", 1}, {'-', "IPOTION", 0, 0, 1}},
       "XKEY=1"},
      {"n = 0 removes one weapon piece",
       {{'+', "0SWORD", 3}, {'+', "0SWORD", 4}, {'-', "0SWORD", 0, 0, 1}},
       "0SWORD=4"},
      {"removing an absent id answers true", {{'+', "XKEY", 1}, {'-', "IPOTION", 1, 0, 1}}, "XKEY=1"},
      {"remove at an index", {{'+', "0SWORD", 3}, {'+', "XKEY", 2}, {'@', "", 0, 0}}, "XKEY=2"},
      {"remove at -1 or past the count does nothing",
       {{'+', "XKEY", 2}, {'@', "", 1, -1}, {'@', "", 1, 1}, {'@', "", 1, 384}},
       "XKEY=2"},
  };
  for (const Sequence& s : sequences) {
    // SetUp runs once for the whole test, so without this a row would start with the entries of
    // the row before.
    std::memset(&GameState, 0, sizeof GameState);
    for (const Op& op : s.ops) {
      int answer = -1;
      switch (op.kind) {
        case '+':
          answer = AddItem(op.id, op.n);
          break;
        case '1':
          answer = AddOneItem(op.id);
          break;
        case '-':
          answer = RemoveItem(op.id, op.n);
          break;
        case '@':
          RemoveItemAt(op.index, op.n);
          break;
      }
      if (op.expected >= 0) {
        EXPECT_EQ(answer, op.expected) << s.what << ": " << op.kind << op.id;
      }
    }
    EXPECT_EQ(Entries(), s.entries) << s.what;
    EXPECT_TRUE(TailIsFree()) << s.what;
  }
}

// The adds leave sword, potion, sword, shield, key at indexes 0 to 4. The find calls count from 1
// and answer an index, or -1 when there is no such entry: the second non-weapon is the shield at
// 3.
TEST_F(Inventory, CountsAndFinds) {
  AddItem("0SWORD", 10);
  AddItem("IPOTION", 4);
  AddItem("0SWORD", 20);
  AddItem("ASHIELD", 1);
  AddItem("XKEY", 1);
  EXPECT_EQ(HasItem("0SWORD"), 1);
  EXPECT_EQ(HasItem("0sword"), 0);
  EXPECT_EQ(CountItem("0SWORD"), 2);  // pieces, not durability
  EXPECT_EQ(CountItem("IPOTION"), 4);
  EXPECT_EQ(CountItem("ASHIELD"), 1);
  EXPECT_EQ(CountItem("NOTHING"), 0);
  EXPECT_EQ(FindNthWeaponEntry(1), 0);
  EXPECT_EQ(FindNthWeaponEntry(2), 2);
  EXPECT_EQ(FindNthWeaponEntry(3), -1);
  EXPECT_EQ(FindNthWeaponEntry(0), -1);
  EXPECT_EQ(FindNthOtherEntry(1), 1);
  EXPECT_EQ(FindNthOtherEntry(2), 3);
  EXPECT_EQ(FindNthOtherEntry(3), 4);
  EXPECT_EQ(FindNthOtherEntry(4), -1);
}

TEST_F(Inventory, AFullInventoryRefusesANewEntryButStillStacks) {
  // Weapons take a new entry per piece, so this fills all slots but the last, which the potion
  // then takes.
  for (int i = 0; i < kInventorySize - 1; ++i) ASSERT_TRUE(AddItem("0SWORD", i));
  ASSERT_TRUE(AddItem("IPOTION", 1));
  EXPECT_EQ(GameState.inventoryCount, kInventorySize);
  EXPECT_FALSE(AddItem("0SWORD", 5));
  EXPECT_FALSE(AddOneItem("ASHIELD"));
  EXPECT_FALSE(AddItem("XKEY", 1));
  EXPECT_TRUE(AddItem("IPOTION", 2));  // an existing stack needs no new entry
  EXPECT_EQ(GameState.inventoryCount, kInventorySize);
  EXPECT_EQ(GameState.inventory[kInventorySize - 1].value, 3);
  EXPECT_EQ(GameState.partyMoney, 0u);  // nothing written past the table
  // Removing the first entry closes the gap up to the last one.
  EXPECT_TRUE(RemoveItem("0SWORD", 0));
  EXPECT_EQ(GameState.inventoryCount, kInventorySize - 1);
  EXPECT_STREQ(GameState.inventory[kInventorySize - 2].id, "IPOTION");
  EXPECT_EQ(GameState.inventory[kInventorySize - 1].id[0], 0);
  // A count a damaged block left out of range is taken at its limit.
  GameState.inventoryCount = 9999;
  // The last slot is free since the removal, yet the add is refused because the count is read as
  // full.
  EXPECT_FALSE(AddItem("XKEY", 1));
  GameState.inventoryCount = -3;
  // The potion's bytes are still in the table, but a negative count is read as 0, so the next add
  // goes to the first slot.
  EXPECT_EQ(HasItem("IPOTION"), 0);
  EXPECT_TRUE(AddItem("XKEY", 1));
  EXPECT_EQ(GameState.inventoryCount, 1);
}

TEST_F(Inventory, CountEquippedLooksAtTheFourFightingSlots) {
  // The party slots name characters by id, so the records need their roster ids to be matched.
  for (int k = 0; k < kRosterSize; ++k) SetId(GameState.records[k].id, kRoster[k].id);
  SetId(GameState.records[1].equipment[0], "0SWORD");
  SetId(GameState.records[1].equipment[3], "0SWORD");
  SetId(GameState.records[8].equipment[0], "0SWORD");
  SetId(GameState.records[5].equipment[0], "0SWORD");  // not in a fighting slot
  SetId(MapState.partySlots[0], "00KANA");
  SetId(MapState.partySlots[2], "00SHARN");
  SetId(MapState.partySlots[4], "00CHRI");
  // Two pieces on records[1] and one on records[8]; slot 1, left empty, does not end the count.
  EXPECT_EQ(CountEquipped("0SWORD"), 3);
  EXPECT_EQ(CountEquipped("ASHIELD"), 0);
}

}  // namespace
