/*
 * Exercises the global GameState block and the functions that fill, change, save and load it. A
 * character sheet is first copied into a record and then prepared for a new game, which needs the
 * weapon table installed beforehand. Tests that depend on the clock start the headless backend and
 * reset it, then move its clock by hand. Most tests write straight into GameState to set the scene
 * and read it back afterwards, and the last one runs the whole game in a sandbox.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/files.h"
#include "data/mapstate.h"
#include "platform/headless/control.h"
#include "platform/system.h"
#include "tests/data/fixture.h"
#include "tests/support/support.h"
#include "tools/writers/archive.h"
#include "tools/writers/character_sheet.h"

using vyktest::DataTest;
using vyktest::InstallTables;
using vyktest::SetId;
using namespace writers;

namespace {

using Roster = DataTest;

// A character file's sheet lands at record offset = file offset - 8, and a new game turns it into a record.
TEST_F(Roster, ASheetBecomesANewGameRecord) {
  InstallTables({.weapons = {WeaponRow{.id = "0SWORD", .durability = 45}}, .armour = {ItemRow{.id = "ASHIELD"}}});
  // Durability 7 in all four slots is a value that must not survive: the new record has 45, 0, 0,
  // 45. The extra bytes mark both ends of an unnamed stretch, where offset 391 is unread312[79]
  // because 312 + 79 = 391.
  CharacterSheet sheet{.shortName = "シルバ",
                       .fullName = "シルバー",
                       .weaponKind = 2,
                       .level = 3,
                       .exp = 40,
                       .maxHp = 120,
                       .maxMp = 30,
                       .gauge = 5,
                       .str = 12,
                       .dex = 9,
                       .intel = 7,
                       .sp = 11,
                       .ac = 4,
                       .mr = 6,
                       .waitBase = 50,
                       .hpGrowth = 10,
                       .mpGrowth = 3,
                       .strGrowth = 1,
                       .dexGrowth = 2,
                       .intGrowth = 3,
                       .equipment = {"0SWORD", "ASHIELD", "", "0SWORD"},
                       .durability = {7, 7, 7, 7},
                       .extra = {{312, {0xAA}}, {391, {0xBB}}}};
  std::vector<uint8_t> file = CharacterFile(sheet);
  EXPECT_EQ(file.size(), 17956u);
  CharacterRecord& r = GameState.records[2];
  // Clearing the record and then setting its id makes it visible if the copy touches bytes outside
  // the sheet, at either end.
  std::memset(&r, 0, sizeof r);
  SetId(r.id, "00SILV");
  ASSERT_TRUE(CopyCharacterSheet(file.data(), file.size(), &r));
  EXPECT_STREQ(r.id, "00SILV");  // bytes 0 to 7 are not the sheet's
  EXPECT_STREQ(r.shortName, "シルバ");
  EXPECT_STREQ(r.fullName, "シルバー");
  EXPECT_EQ(r.weaponKind, 2);
  EXPECT_EQ(r.level, 3);
  EXPECT_EQ(r.exp, 40);
  EXPECT_EQ(r.waitBase, 50);
  EXPECT_EQ(r.intGrowth, 3);
  EXPECT_STREQ(r.equipment[1], "ASHIELD");
  EXPECT_EQ(r.unread312[0], 0xAA);
  EXPECT_EQ(r.unread312[79], 0xBB);
  EXPECT_EQ(r.techniques[0][0], 0);  // byte 392 on is not the sheet's

  PrepareNewCharacter(&r);
  // The current points start at the sheet's maximum, and the base values are filled from the same
  // numbers.
  EXPECT_EQ(r.hp, 120);
  EXPECT_EQ(r.baseMaxHp, 120);
  EXPECT_EQ(r.mp, 30);
  EXPECT_EQ(r.baseMaxMp, 30);
  // Strength, dexterity and intelligence are multiplied by ten (12 becomes 120, 9 becomes 90, 7
  // becomes 70), while sp, ac and mr are taken over unchanged.
  EXPECT_EQ(r.str, 120);
  EXPECT_EQ(r.baseStr, 120);
  EXPECT_EQ(r.dex, 90);
  EXPECT_EQ(r.baseInt, 70);
  EXPECT_EQ(r.baseSp, 11);
  EXPECT_EQ(r.baseAc, 4);
  EXPECT_EQ(r.baseMr, 6);
  EXPECT_EQ(r.level, 3);  // no recomputation
  // A weapon in any slot gets its full durability; armour and empty slots 0.
  EXPECT_EQ(r.durability[0], 45u);
  EXPECT_EQ(r.durability[1], 0u);
  EXPECT_EQ(r.durability[2], 0u);
  EXPECT_EQ(r.durability[3], 45u);

  // The last sheet byte, record offset 391, lies at file offset 399, so 400 bytes are needed and
  // 399 are one too few.
  EXPECT_FALSE(CopyCharacterSheet(file.data(), 399, &r));
  // A level out of range in a character file is taken at its nearest limit.
  for (auto [given, taken] : {std::pair{0, 1}, {-7, 1}, {100, 99}, {99, 99}}) {
    r.level = given;
    PrepareNewCharacter(&r);
    EXPECT_EQ(r.level, taken) << given;
  }
}

TEST_F(Roster, ANewGameBuildsTheBlock) {
  plat::StartupWith(plat::BackendKind::Headless);
  plat::headless::Reset();
  // Moves the clock away from its reset value, so the time stamps checked below cannot match by
  // accident.
  plat::headless::AdvanceClock(5000);
  std::vector<ArchiveItem> sheets;
  for (const RosterEntry& e : kRoster) {
    std::string name = e.sheet;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Default sheets are enough, since this test looks at the block around the records and not at
    // the characters' values.
    sheets.emplace_back(name + "._ch", CharacterFile(writers::CharacterSheet{}));
  }
  ASSERT_TRUE(WriteArchive(folder, 1, sheets));
  // Leftovers of an earlier game: the money, the inventory count and both flag banks must be gone
  // after the new game starts.
  GameState.partyMoney = 77;
  GameState.inventoryCount = 3;
  std::memset(MapState.flagBankA, 1, sizeof MapState.flagBankA);
  std::memset(MapState.flagBankC, 1, sizeof MapState.flagBankC);
  NewGameRoster();
  for (int k = 0; k < kRosterSize; ++k) EXPECT_STREQ(GameState.records[k].id, kRoster[k].id);
  EXPECT_STREQ(GameState.records[8].id, "00SHAR");
  EXPECT_EQ(GameState.partyMoney, 0u);
  EXPECT_EQ(GameState.inventoryCount, 0);
  EXPECT_EQ(GameState.formationSlots[0], 0);
  EXPECT_EQ(GameState.formationSlots[1], 2);
  EXPECT_EQ(GameState.formationSlots[2], 3);
  EXPECT_EQ(GameState.formationSlots[3], 4);
  // Comparing addresses shows that FormationSlots and PartyMoney are names for parts of the block.
  // If they were copies, a save of the block would miss changes made through them.
  EXPECT_EQ(&FormationSlots[0], &GameState.formationSlots[0]);
  EXPECT_EQ(&PartyMoney, &GameState.partyMoney);
  // Both stamps take the clock at the start of the game: the 5000 added above on top of the 1000
  // it shows after a reset.
  EXPECT_EQ(GameState.playTime.mark, 6000u);
  EXPECT_EQ(GameState.playTime.base, 6000u);
  EXPECT_EQ(GameState.playTime.ms, 0u);
  EXPECT_EQ(MapState.flagBankA[255], 0);
  EXPECT_EQ(MapState.flagBankC[0], 0);
  // Twelve character files of archive 1, asked for by lower-case names.
  std::vector<std::string> trace = plat::headless::TraceLines();
  EXPECT_GE(vyktest::FindLine(trace, "archive-load 1 00cyrano._ch"), 0);
  EXPECT_GE(vyktest::FindLine(trace, "archive-load 1 00claus._ch"), 0);
}

TEST_F(Roster, FindsACharacterByTheFirstSixCharacters) {
  for (int k = 0; k < kRosterSize; ++k) SetId(GameState.records[k].id, kRoster[k].id);
  // The seventh character is ignored, so 00SHARN finds the record 00SHAR.
  EXPECT_EQ(FindRosterIndex("00SHARN"), 8);
  EXPECT_EQ(FindRosterIndex("00SHAR"), 8);
  EXPECT_EQ(FindRosterIndex("00CLAU"), 11);
  EXPECT_EQ(FindRosterIndex("00KANA"), 1);
  // A miss answers 0, which is also the index of the first character, so the caller cannot tell
  // the two apart. The comparison minds upper and lower case.
  EXPECT_EQ(FindRosterIndex("00shar"), 0);
  EXPECT_EQ(FindRosterIndex("NOBODY"), 0);
  EXPECT_EQ(FindRosterIndex(""), 0);
}

TEST_F(Roster, MoneyIsCappedAndSpendingNeverGoesBelowZero) {
  // The row with 99999000 + 4294967000 guards against wrapping: in 32 bits the sum is 99998704,
  // which lies below the cap and would pass a check made after the addition. The true sum is far
  // above it, so the money must end at 99999999.
  struct Case {
    uint32_t money;
    bool add;
    uint32_t n;
    // Compared in the spending rows alone; the adding rows carry true without it being looked at.
    bool answer;
    uint32_t after;
  } cases[] = {
      {99999998, true, 1, true, 99999999},
      {99999999, true, 5, true, 99999999},
      {0, true, 4294967295u, true, 99999999},
      {99999000, true, 4294967000u, true, 99999999},
      {10, true, 0, true, 10},
      {99, false, 100, false, 99},
      {100, false, 100, true, 0},
      {500, false, 1, true, 499},
  };
  for (const Case& c : cases) {
    GameState.partyMoney = c.money;
    if (c.add) {
      AddMoney(c.n);
    } else {
      // Spending more than there is answers false and takes nothing: 99 - 100 leaves 99. Spending
      // the exact amount is allowed and leaves 0.
      EXPECT_EQ(SpendMoney(c.n), c.answer) << c.money << " - " << c.n;
    }
    EXPECT_EQ(GameState.partyMoney, c.after) << c.money << (c.add ? " + " : " - ") << c.n;
  }
  EXPECT_EQ(AddExpCapped(15999990, 100), 16000000);
  EXPECT_EQ(AddExpCapped(10, 5), 15);
  // The two numbers add up to 4294966000, more than a signed 32-bit integer holds, so the cap must
  // be applied without overflowing.
  EXPECT_EQ(AddExpCapped(2147483000, 2147483000), 16000000);
}

TEST_F(Roster, PlayTimeRunsOnTheMillisecondClockAcrossItsWrap) {
  plat::StartupWith(plat::BackendKind::Headless);
  plat::headless::Reset();
  GameState.playTime.base = plat::Millis();
  // 3725000 ms is 3600000 + 120000 + 5000, that is 1 hour, 2 minutes and 5 seconds.
  plat::headless::AdvanceClock(3725000);
  UpdatePlayTime();
  EXPECT_EQ(GameState.playTime.ms, 3725000u);
  EXPECT_EQ(GameState.playTime.hours, 1u);
  EXPECT_EQ(GameState.playTime.minutes, 2u);
  EXPECT_EQ(GameState.playTime.seconds, 5u);
  // The last update came 1 s before the millisecond clock wrapped: the next one still adds the true difference.
  GameState.playTime.base = 0xFFFFFFFFu - 999;
  uint32_t before = GameState.playTime.ms;
  uint32_t now = plat::Millis();
  UpdatePlayTime();
  // The difference is taken in unsigned 32-bit arithmetic. With the base 1000 ms before the wrap,
  // now - base comes out as now + 1000, the time that really passed.
  EXPECT_EQ(GameState.playTime.ms, before + (now - (0xFFFFFFFFu - 999)));
  EXPECT_EQ(GameState.playTime.ms - before, now + 1000);
}

TEST_F(Roster, LearnedCodesAreAddedOnceAndCutToTheirSlots) {
  CharacterRecord& r = GameState.records[4];
  GrantTechnique(4, "SPC1");
  GrantTechnique(4, "SPC1");
  EXPECT_STREQ(r.techniques[0], "SPC1");
  EXPECT_EQ(r.techniques[1][0], 0);
  // SPC1 is already there, so these nine codes fill the rest of the ten slots.
  for (int i = 2; i <= 10; ++i) GrantTechnique(4, ("SPC" + std::to_string(i)).c_str());
  GrantTechnique(4, "SPC11");  // full: nothing changes
  EXPECT_STREQ(r.techniques[9], "SPC10");
  char before[sizeof r.techniques];
  std::memcpy(before, r.techniques, sizeof before);
  GrantTechnique(4, "SPC99");
  EXPECT_EQ(std::memcmp(before, r.techniques, sizeof before), 0);

  // A code longer than a slot holds is cut (9 characters), and the cut form is what is compared.
  EXPECT_TRUE(GrantMagic(4, "MF_ABCDEFGHIJ"));
  // The code has 13 characters and is stored as 9. Comparing the full code with the stored one
  // would never match, and each grant would take another slot.
  EXPECT_FALSE(GrantMagic(4, "MF_ABCDEFGHIJ"));
  EXPECT_STREQ(r.magic[0], "MF_ABCDEF");
  EXPECT_EQ(r.magic[1][0], 0);
  EXPECT_TRUE(GrantMagic(4, "MI_UNI"));
  EXPECT_FALSE(GrantMagic(4, "MI_UNI"));
  // Starts at 2 because two spells were granted above; after the loop the slots are full and the
  // next code is refused.
  for (int i = 2; i < kMagicSlots; ++i) EXPECT_TRUE(GrantMagic(4, ("M" + std::to_string(i)).c_str()));
  EXPECT_FALSE(GrantMagic(4, "MLAST"));
  EXPECT_FALSE(GrantMagic(4, ""));

  // Skills keep their flag in byte 9; their codes end by byte 8.
  GrantSkill(4, "A_LUCK", 3);
  // Granting a known skill again must not replace its flag, so the 3 stays.
  GrantSkill(4, "A_LUCK", 0);
  GrantSkill(4, "K_LONGCODE1", 0);
  EXPECT_STREQ(r.skills[0], "A_LUCK");
  EXPECT_EQ(r.skills[0][kSkillFlagByte], 3);
  EXPECT_STREQ(r.skills[1], "K_LONGCO");
  EXPECT_EQ(r.skills[1][kSkillFlagByte], 0);
  EXPECT_EQ(r.skills[2][0], 0);
  // Record numbers outside the roster change nothing.
  GrantTechnique(12, "SPC1");
  GrantSkill(-1, "A_LUCK", 1);
  EXPECT_FALSE(GrantMagic(12, "MF_BLAS"));
}

TEST_F(Roster, TheBlockAndTheTreasureTableRoundTripThroughASave) {
  plat::StartupWith(plat::BackendKind::Headless);
  plat::headless::Reset();
  InstallTables({.boxes = {TreasureRow{.state = 0, .count = 1, .itemId = "IPOT"}, TreasureRow{.state = 100}}});
  for (int k = 0; k < kRosterSize; ++k) {
    SetId(GameState.records[k].id, kRoster[k].id);
    GameState.records[k].level = k + 1;
  }
  SetId(GameState.inventory[0].id, "IPOT");
  GameState.inventory[0].value = 3;
  GameState.inventoryCount = 1;
  GameState.partyMoney = 1234;
  GameState.playTime.ms = 3725000;
  GameState.formationSlots[1] = 4;
  // Changed in the live table after installing, because the state of the boxes is part of a save.
  TreasureTable.rows[0].state = 2;
  // Taken after the last change above, as this copy is what the loaded block is compared with.
  GameStateBlock saved = GameState;

  vyktest::MakeDirs(folder + "/save");
  int32_t out = CreateForWrite("save\\state.bin");
  EXPECT_TRUE(SaveGameState(out));
  CloseFile(out);
  std::string stored = vyktest::ReadFile(folder + "/save/state.bin");
  // The block comes first, 18964 bytes, followed by the two 16-byte treasure rows.
  ASSERT_EQ(stored.size(), 18964u + 2 * 16);
  EXPECT_EQ(static_cast<uint8_t>(stored[18816]), ScrambleByte(1234 & 0xFF));  // money, scrambled in place

  // Wipes the block and the box state, so the values checked below can come from nowhere but the
  // file.
  std::memset(&GameState, 0, sizeof GameState);
  TreasureTable.rows[0].state = 0;
  plat::headless::AdvanceClock(777);
  int32_t in = OpenForRead("save\\state.bin");
  EXPECT_TRUE(LoadGameState(in));
  CloseFile(in);
  EXPECT_EQ(TreasureTable.rows[0].state, 2);
  EXPECT_EQ(TreasureTable.rows[1].state, 100);
  EXPECT_EQ(GameState.playTime.mark, plat::Millis());
  EXPECT_EQ(GameState.playTime.base, plat::Millis());
  // The load restarts both stamps at the present clock, so they rightly differ from the saved
  // ones. They are set equal here to let the rest be compared byte for byte.
  saved.playTime.mark = saved.playTime.base = plat::Millis();
  EXPECT_EQ(std::memcmp(&saved, &GameState, sizeof saved), 0);

  // A save cut short leaves the game as it was.
  vyktest::WriteFile(folder + "/save/short.bin", stored.substr(0, 18964 + 10));
  GameState.partyMoney = 42;
  in = OpenForRead("save\\short.bin");
  EXPECT_FALSE(LoadGameState(in));
  CloseFile(in);
  EXPECT_EQ(GameState.partyMoney, 42u);
}

// Values other tables are indexed with are brought into range when a block is loaded.
TEST_F(Roster, ALoadedBlockIsBroughtIntoRange) {
  struct Case {
    int32_t count, expected;
  } counts[] = {{-5, 0}, {0, 0}, {3, 3}, {384, 384}, {385, 384}, {100000, 384}};
  for (const Case& c : counts) {
    GameStateBlock b{};
    // Fills every slot, so that clearing the ones from the count onwards can be seen: with a count
    // of 385 taken as 384 nothing is cleared, with -5 taken as 0 everything is.
    for (int i = 0; i < kInventorySize; ++i) SetId(b.inventory[i].id, "IPOT");
    b.inventoryCount = c.count;
    b.records[0].level = 0;
    b.records[1].level = 150;
    b.records[2].level = 42;
    b.formationSlots[0] = -1;
    b.formationSlots[1] = 5;
    b.formationSlots[2] = 1;
    b.formationSlots[3] = 4;
    SanitiseGameState(&b);
    EXPECT_EQ(b.inventoryCount, c.expected);
    for (int i = 0; i < kInventorySize; ++i)
      EXPECT_EQ(b.inventory[i].id[0] != 0, i < c.expected) << c.count << " " << i;
    EXPECT_EQ(b.records[0].level, 1);
    EXPECT_EQ(b.records[1].level, 99);
    EXPECT_EQ(b.records[2].level, 42);
    // An out-of-range slot takes the number a new game puts there: -1 in slot 0 becomes 0, and 5
    // in slot 1 becomes 2. The 1 and the 4 are in range and stay.
    EXPECT_EQ(b.formationSlots[0], 0);
    EXPECT_EQ(b.formationSlots[1], 2);
    EXPECT_EQ(b.formationSlots[2], 1);
    EXPECT_EQ(b.formationSlots[3], 4);
  }
}

// The game loads its tables and builds the roster at start.
TEST(RosterGame, TheGameLoadsItsTablesThenBuildsTheRoster) {
  vyktest::Sandbox box("roster-start");
  ASSERT_TRUE(
      WriteMasterTables(box.install, {.weapons = {WeaponRow{.id = "0AXE"}}, .boxes = {TreasureRow{}}}, {}));
  vyktest::WriteFile(box.disc + "/vyk_win.cd1", "");
  vyktest::RunResult run = vyktest::RunGame(box, "");
  int tables = vyktest::FindLine(run.trace, "tables weapons 1 armour 0 usable 0 other 0 boxes 1 attacks 0");
  EXPECT_GE(tables, 0) << run.stderrText;
  // Searching from the tables line onwards checks the order too: the roster needs the weapon table
  // for its durabilities.
  EXPECT_GE(vyktest::FindLine(run.trace, "roster new game", tables), 0);
}

}  // namespace
