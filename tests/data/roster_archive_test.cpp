/*
 * Writes a different character sheet for each roster entry into archive 1, starts a new game, and
 * checks that each record holds the values of its own sheet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/data/fixture.h"
#include "tools/writers/archive.h"
#include "tools/writers/character_sheet.h"

using vyktest::InstallTables;
using namespace writers;

namespace {

using RosterArchive = vyktest::DataTest;

// A new game reads the twelve character files of archive 1 (lower-case entry names) and builds each record.
TEST_F(RosterArchive, ANewGameReadsTheTwelveCharacterFilesOfArchive1) {
  // Has to come before NewGameRoster, since the durability of 45 comes from the weapon table and
  // not from the sheet.
  InstallTables({.weapons = {WeaponRow{.id = "0SWORD", .durability = 45}}, .armour = {ItemRow{.id = "ASHIELD"}}});
  std::vector<ArchiveItem> items;
  for (int k = 0; k < kRosterSize; ++k) {
    CharacterSheet sheet{.shortName = "name" + std::to_string(k),
                         .level = k + 1,
                         .maxHp = 100 + k,
                         .maxMp = k,
                         .str = 10 + k,
                         .equipment = {"0SWORD", "ASHIELD", "", ""}};
    std::string name = kRoster[k].sheet;
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    items.emplace_back(name + "._ch", CharacterFile(sheet));
  }
  ASSERT_TRUE(WriteArchive(folder, 1, items));
  NewGameRoster();
  for (int k = 0; k < kRosterSize; ++k) {
    const CharacterRecord& r = GameState.records[k];
    EXPECT_STREQ(r.id, kRoster[k].id);
    EXPECT_EQ(std::string(r.shortName), "name" + std::to_string(k));
    EXPECT_EQ(r.level, k + 1);
    EXPECT_EQ(r.hp, 100 + k);
    EXPECT_EQ(r.baseMaxMp, k);
    // Records keep strength in tenths: sheet 2 has 12, so its record has 120.
    EXPECT_EQ(r.str, (10 + k) * 10);
    EXPECT_EQ(r.durability[0], 45u);
    EXPECT_EQ(r.durability[1], 0u);
  }
}

}  // namespace
