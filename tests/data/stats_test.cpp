/*
 * Exercises RecomputeCharacter from end to end: a test writes base values, growth, experience and
 * equipment ids into GameState.records, calls it, and reads the derived fields back from the same
 * records. Stats gives the roster a flat level 1 start, and Learning adds a small set of weapons,
 * armour, attacks and spells. One call recomputes several records, so a test can prepare different
 * characters and check them together. The records and master tables are shared global state, so a
 * test frees the tables before installing a replacement set and zeroes equipment that an earlier
 * case could leave counting.
 */
#include "data/stats.h"

#include <gtest/gtest.h>

#include <string>

#include "base/rand.h"
#include "tests/data/fixture.h"

using vyktest::InstallTables;
using vyktest::SetId;
using namespace writers;

namespace {

// A plain level 1 baseline. STR, DEX and INT are stored in tenths: the 100 here is 10 in the units
// that equipment amounts and the tables' needs use.
struct Stats : vyktest::DataTest {
  void SetUp() override {
    DataTest::SetUp();
    for (int k = 0; k < kRosterSize; ++k) {
      CharacterRecord& r = GameState.records[k];
      SetId(r.id, kRoster[k].id);
      r.level = 1;
      r.baseMaxHp = 100;
      r.baseMaxMp = 20;
      r.baseStr = 100;
      r.baseDex = 100;
      r.baseInt = 100;
      r.hp = 100;
      r.mp = 20;
    }
  }
  // Returns the live record, so writing through it sets the input of the next recompute and
  // reading it shows the result.
  static CharacterRecord& R(int c) { return GameState.records[c]; }
};

// Experience is a running total compared with thresholds: 35 stays at level 1, 36 reaches 2, 50
// reaches 3 and 66 reaches 4. HP growth is both input and output, because the recompute raises it
// in the record itself, so a case has to write all three fields again.
TEST_F(Stats, LevelsRiseFromTheExpTable) {
  struct Case {
    int32_t level, exp, hpGrowth;
    int32_t wantLevel, wantHpGrowth;
  } cases[] = {
      {1, 0, 10, 1, 10},           {1, 35, 10, 1, 10},         {1, 36, 10, 2, 10},
      {1, 50, 10, 3, 10},                                // several levels in one call
      {1, 66, 10, 4, 10},          {7, 145, 10, 8, 11},  // level 8: growth + a tenth
      {1, 630, 10, 17, 12},                              // and again at 17: 11 + trunc(1.1)
      {1, 2000000000, 100, 99, 0},                       // the growth is worked out below
      {98, 16000000, 10, 99, 10},  {99, 99999999, 10, 99, 10}, {0, 0, 10, 1, 10},  // a level below 1 is taken as 1
      {150, 0, 10, 99, 10},                                                        // and above 99 as 99
      {1, 0, -10, 1, -10},
  };
  // Taken by value because the expected growth of one case is filled in inside the loop.
  for (Case c : cases) {
    if (c.exp == 2000000000) {
      // Every level from 1 to 99: the growth rose at 8, 17, ..., 98 (11 times).
      int32_t g = c.hpGrowth;
      // Integer division truncates at each step, so the steps can't be merged: 100 becomes 110,
      // 121, 133, 146 and so on up to 281, while multiplying by 1.1 eleven times without
      // truncating would give 285.
      for (int l = 8; l <= 98; l += 9) g += g / 10;
      c.wantHpGrowth = g;
    }
    R(0).level = c.level;
    R(0).exp = c.exp;
    R(0).hpGrowth = c.hpGrowth;
    RecomputeCharacter(1);
    EXPECT_EQ(R(0).level, c.wantLevel) << c.level << " " << c.exp;
    EXPECT_EQ(R(0).hpGrowth, c.wantHpGrowth) << c.level << " " << c.exp;
  }
}

// Growth counts once for each level above the first. At level 10 the HP would be 9000 + 9 * 200 =
// 10800, cut to 9999. DEX takes one and a half times its growth: 3 * 3 * 1.5 = 13.5 at level 4.
// STR takes twice its growth: 4 * 2 * 2 = 16 at level 5.
TEST_F(Stats, StatsFollowLevelGrowthAndBases) {
  struct Case {
    const char* what;
    int32_t level, baseMaxHp, hpGrowth, dexGrowth, strGrowth, intGrowth;
    int32_t maxHp, dex, str, intel;
  } cases[] = {
      {"level 1 is the base", 1, 500, 50, 3, 2, 1, 500, 100, 100, 100},
      {"HP is capped at 9999", 10, 9000, 200, 0, 0, 0, 9999, 100, 100, 100},
      {"DEX adds trunc(13.5)", 4, 100, 0, 3, 0, 0, 100, 113, 100, 100},
      {"negative DEX growth truncates toward zero", 4, 100, 0, -3, 0, 0, 100, 87, 100, 100},
      {"STR and INT add twice the growth", 5, 100, 0, 0, 2, 3, 100, 100, 116, 124},
  };
  for (const Case& c : cases) {
    CharacterRecord& r = R(0);
    r.level = c.level;
    // With no experience the level stays as the case gives it, so the growth formula is tested by
    // itself.
    r.exp = 0;
    r.baseMaxHp = c.baseMaxHp;
    r.hpGrowth = c.hpGrowth;
    r.dexGrowth = c.dexGrowth;
    r.strGrowth = c.strGrowth;
    r.intGrowth = c.intGrowth;
    r.baseSp = 7;
    r.baseAc = 8;
    r.baseMr = 9;
    r.hp = 99999;
    // A leftover factor. With no element equipment worn, the recompute has to bring it back to 1.
    r.elements[2] = 2;
    RecomputeCharacter(1);
    EXPECT_EQ(r.maxHp, c.maxHp) << c.what;
    EXPECT_EQ(r.dex, c.dex) << c.what;
    EXPECT_EQ(r.str, c.str) << c.what;
    EXPECT_EQ(r.intel, c.intel) << c.what;
    EXPECT_EQ(r.hp, c.maxHp) << c.what;  // never above the maximum
    EXPECT_EQ(r.sp, 7);
    EXPECT_EQ(r.ac, 8);
    EXPECT_EQ(r.mr, 9);
    EXPECT_EQ(r.elements[2], 1);
  }
  // A level-up fills HP and MP; without one they only fall to the new maxima.
  R(1).hp = 5;
  // HP and MP start low so that the refill shows; 36 experience is just enough for level 2.
  R(1).mp = 1;
  R(1).exp = 36;
  RecomputeCharacter(1);
  EXPECT_EQ(R(1).level, 2);
  EXPECT_EQ(R(1).hp, R(1).maxHp);
  EXPECT_EQ(R(1).mp, R(1).maxMp);
  // The experience is still 36 and the level is already 2, so this call brings no level-up and the
  // 5 has to survive.
  R(1).hp = 5;
  RecomputeCharacter(1);
  EXPECT_EQ(R(1).hp, 5);
}

// Bonuses are added after the base values and the HP cap. STR, DEX and INT amounts count tenfold
// (STR+ 5 gives 100 + 50), the others as they are, and MR, SP and AC may go below zero. The id
// must match exactly: without its sign or in lower case it changes nothing.
TEST_F(Stats, EquipmentAttributesApplyTheirBonuses) {
  struct Case {
    const char* id;
    int32_t amount;
    int32_t CharacterRecord::*field;
    int32_t expected;
  } cases[] = {
      {"MHP+", 10000, &CharacterRecord::maxHp, 10100},  // bonuses may pass 9999
      {"MHP-", 30, &CharacterRecord::maxHp, 70},
      {"MMP+", 5, &CharacterRecord::maxMp, 25},
      {"MMP-", 5, &CharacterRecord::maxMp, 15},
      {"MR+", 3, &CharacterRecord::mr, 3},
      {"MR-", 3, &CharacterRecord::mr, -3},
      {"SP+", 4, &CharacterRecord::sp, 4},
      {"SP-", 4, &CharacterRecord::sp, -4},
      {"AC+", 6, &CharacterRecord::ac, 6},
      {"AC-", 6, &CharacterRecord::ac, -6},
      {"INT+", 2, &CharacterRecord::intel, 120},
      {"INT-", 2, &CharacterRecord::intel, 80},
      {"STR+", 5, &CharacterRecord::str, 150},
      {"STR-", 5, &CharacterRecord::str, 50},
      {"DEX+", 1, &CharacterRecord::dex, 110},
      {"DEX-", 1, &CharacterRecord::dex, 90},
      {"STR", 5, &CharacterRecord::str, 100},
      {"str+", 5, &CharacterRecord::str, 100},
  };
  for (const Case& c : cases) {
    for (bool armour : {false, true}) {
      FreeMasterTables();
      // The weapon carries the attribute in its first place and the armour in its last, so both
      // ends of the attribute list are read.
      WeaponRow w{.id = "0W", .attributes = {c.id, "", ""}, .amounts = {c.amount, 0, 0}};
      ItemRow a{.id = "AA", .attributes = {"", "", c.id}, .amounts = {0, 0, c.amount}};
      InstallTables({.weapons = {w}, .armour = {a}});
      CharacterRecord& r = R(0);
      // Both rows are installed in both passes, so a weapon left over from the first pass would
      // add its bonus to the armour's: STR+ 5 would give 200 instead of 150.
      std::memset(r.equipment, 0, sizeof r.equipment);
      SetId(r.equipment[armour ? 1 : 0], armour ? "AA" : "0W");  // slot 1 counts for bonuses
      RecomputeCharacter(1);
      EXPECT_EQ(r.*c.field, c.expected) << c.id << (armour ? " on armour" : " on the weapon");
    }
  }
  // Element attributes set a factor and have no amount: plus gives 2, minus gives -1, and the
  // elements not named stay at 1.
  struct Element {
    const char* id;
    int index, factor;
  } elements[] = {{"FIRE+", 0, 2},  {"FIRE-", 0, -1}, {"ICE+", 1, 2},    {"ICE-", 1, -1}, {"THUN+", 2, 2},
                  {"THUN-", 2, -1}, {"LIGHT+", 3, 2}, {"LIGHT-", 3, -1}, {"DARK+", 4, 2}, {"DARK-", 4, -1}};
  for (const Element& e : elements) {
    FreeMasterTables();
    InstallTables({.armour = {ItemRow{.id = "AA", .attributes = {e.id, "", ""}}}});
    CharacterRecord& r = R(0);
    std::memset(r.equipment, 0, sizeof r.equipment);
    SetId(r.equipment[3], "AA");
    RecomputeCharacter(1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.elements[i], i == e.index ? e.factor : 1) << e.id;
  }
  // Unknown equipment ids do nothing.
  std::memset(R(0).equipment, 0, sizeof R(0).equipment);
  SetId(R(0).equipment[0], "0NONE");
  RecomputeCharacter(1);
  EXPECT_EQ(R(0).str, 100);
}

// Tables in which most rows are there to pass or fail one condition. X1 has the same family as S1
// but no leading 'S', and MA_NONE has a school that no test opens, so neither may turn up in a
// result.
struct Learning : Stats {
  void SetUp() override {
    Stats::SetUp();
    InstallTables(
        {.weapons = {WeaponRow{.id = "0STAFF", .attributes = {"MF", "SPC5", "A_WEAP"}},
                     WeaponRow{.id = "0ASURA", .attributes = {"SPC5", "", ""}}},
         .armour = {ItemRow{.id = "ARING", .attributes = {"ML", "K_RING", "MI"}}, ItemRow{.id = "ACHAOS"}}},
        {.attacks = {AttackRow{.code = "S1", .family = 1, .strNeed = 5},
                     AttackRow{.code = "S2", .family = 1, .strNeed = 50}, AttackRow{.code = "S3", .family = 2},
                     AttackRow{.code = "X1", .family = 1}, AttackRow{.code = "S4", .family = 1, .intNeed = 11},
                     AttackRow{.code = "S5", .family = 1, .dexNeed = 10},
                     AttackRow{.code = "SPC5", .family = 9, .strNeed = 10},
                     AttackRow{.code = "SPC33", .family = 9}, AttackRow{.code = "SPC9", .family = 9}},
         .magic = {MagicRow{.code = "MF_BLAS", .school = 0},
                   MagicRow{.code = "MF_HOT", .school = 0, .intNeed = 11},
                   MagicRow{.code = "ML_HEAL", .school = 4},
                   MagicRow{.code = "ML_RING", .requiredEquipment = "ARING", .school = 4},
                   MagicRow{.code = "MA_NONE", .school = 9}, MagicRow{.code = "MI_ICE", .school = 1}}});
  }
  // Joins the filled slots in slot order. Empty slots are skipped, so a comparison checks the
  // order of the codes but not the gaps between them. Reading stops at the terminating zero, which
  // keeps a skill's flag byte out of the text.
  static std::string Codes(const char (*slots)[kCodeSize], int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      if (!slots[i][0]) continue;
      if (!s.empty()) s += ' ';
      s += slots[i];
    }
    return s;
  }
};

// A school's value is made of two bits: 1 for learned by event, which is kept, and 2 for opened by
// equipment, which is worked out again on each call. So the 2 in school 5 falls to 0, and school 0
// gets its 2 from the staff's "MF".
TEST_F(Learning, SchoolsMagicTechniquesAndSkillsFollowTheEquipment) {
  CharacterRecord& r = R(0);
  SetId(r.equipment[0], "0STAFF");
  SetId(r.equipment[1], "ARING");  // slot 1 opens nothing and grants nothing
  r.schools[1] = 1;                // learned by event
  r.schools[4] = 1;                // learned by event: ML_RING still needs its ring worn in slot 0, 2 or 3
  r.schools[5] = 2;                // opened by equipment taken off since
  SetId(r.techniques[5], "S9");    // an old 'S' code goes
  SetId(r.techniques[6], "T1");    // others stay
  SetId(r.skills[3], "A_EVENT");
  r.skills[3][kSkillFlagByte] = 1;  // learned by event: stays
  SetId(r.skills[4], "A_OLD");      // from equipment taken off: goes
  RecomputeCharacter(1);
  EXPECT_EQ(r.schools[0], 2u);
  EXPECT_EQ(r.schools[1], 1u);
  EXPECT_EQ(r.schools[4], 1u);
  EXPECT_EQ(r.schools[5], 0u);
  // S2 needs STR 50 and S4 needs INT 11, but both stats are 10 here. SPC5 has another family and
  // comes from the staff.
  EXPECT_EQ(Codes(r.techniques, kTechniqueSlots), "S1 S5 SPC5 T1");
  EXPECT_EQ(Codes(r.magic, kMagicSlots), "MF_BLAS ML_HEAL MI_ICE");
  EXPECT_EQ(Codes(r.skills, kSkillSlots), "A_WEAP A_EVENT");

  // The same ring in slot 2 opens its school, meets the spell's equipment and grants its skill.
  std::memset(r.equipment[1], 0, 12);
  SetId(r.equipment[2], "ARING");
  // INT 110 is 11 in shown units, exactly what MF_HOT and S4 need.
  r.baseInt = 110;
  r.baseDex = 100;
  RecomputeCharacter(1);
  // Both bits together: 1 from the event and 2 from the ring.
  EXPECT_EQ(r.schools[4], 3u);
  EXPECT_EQ(r.schools[1], 3u);
  // Spells come in the order of the magic table, not by school: MI_ICE of school 1 follows the
  // spells of school 4.
  EXPECT_EQ(Codes(r.magic, kMagicSlots), "MF_BLAS MF_HOT ML_HEAL ML_RING MI_ICE");
  EXPECT_EQ(Codes(r.skills, kSkillSlots), "A_WEAP K_RING A_EVENT");
  EXPECT_EQ(Codes(r.techniques, kTechniqueSlots), "S1 S4 S5 SPC5 T1");
  // A skill granted by equipment carries no event flag, so it can go again once the equipment is
  // off.
  EXPECT_EQ(r.skills[0][kSkillFlagByte], 0);
}

// Ids that fill their fields: a weapon id of 10 characters and armour attributes of 16 still count (a skill
// code is cut to what its slot holds).
TEST_F(Learning, EquipmentWhoseIdsFillTheirFieldsStillCounts) {
  FreeMasterTables();
  InstallTables(
      {.weapons = {WeaponRow{.id = "0123456789", .attributes = {"STR+", "", ""}, .amounts = {5, 0, 0}}},
       .armour = {ItemRow{.id = "ABCDEFGHIJK",
                          .attributes = {"MI" + std::string(14, 'i'), "K_" + std::string(14, 'k'), ""}}}},
      {.magic = {MagicRow{.code = "MI_ICE", .school = 1}}});
  CharacterRecord& r = R(0);
  std::memset(r.equipment, 0, sizeof r.equipment);
  SetId(r.equipment[0], "0123456789");
  SetId(r.equipment[2], "ABCDEFGHIJK");
  RecomputeCharacter(1);
  EXPECT_EQ(r.str, 150);
  // The 16-character attribute opens school 1 by its first two letters.
  EXPECT_EQ(r.schools[1], 2u);
  EXPECT_EQ(Codes(r.magic, kMagicSlots), "MI_ICE");
  EXPECT_EQ(Codes(r.skills, kSkillSlots), "K_kkkkkk");
}

TEST_F(Learning, TechniquesNeedTheirStatsAndTheRecordsFamily) {
  // Record 8 learns family 2; records 3 and 9 to 11 learn none this way and keep their codes.
  R(8).baseStr = 0;
  SetId(R(3).techniques[0], "S1");
  RecomputeCharacter(1);
  EXPECT_EQ(Codes(R(8).techniques, kTechniqueSlots), "S3");
  EXPECT_EQ(Codes(R(3).techniques, kTechniqueSlots), "S1");
  EXPECT_EQ(Codes(R(0).techniques, kTechniqueSlots), "S1 S5");
  EXPECT_EQ(Codes(R(1).techniques, kTechniqueSlots), "");
  // STR 490 is 49 in shown units: S2 needs 50.
  R(0).baseStr = 490;
  RecomputeCharacter(1);
  EXPECT_EQ(Codes(R(0).techniques, kTechniqueSlots), "S1 S5");
  // 500 is exactly 50: a need is met when the stat equals it.
  R(0).baseStr = 500;
  RecomputeCharacter(1);
  EXPECT_EQ(Codes(R(0).techniques, kTechniqueSlots), "S1 S2 S5");
}

TEST_F(Learning, WeaponTechniques) {
  // "0ASURA" gives SPC33 and SPC34 (this table has no SPC34, which is skipped), not its own attributes.
  SetId(R(3).equipment[0], "0ASURA");
  RecomputeCharacter(1);
  EXPECT_EQ(Codes(R(3).techniques, kTechniqueSlots), "SPC33");
  // A weapon's SPC attribute is granted when its needs are met; one missing from the table is skipped.
  FreeMasterTables();
  InstallTables({.weapons = {WeaponRow{.id = "0W", .attributes = {"SPC5", "SPC77", "SPC9"}}}},
                {.attacks = {AttackRow{.code = "SPC5", .strNeed = 11}, AttackRow{.code = "SPC9"}}});
  // Record 3 keeps the codes it has, so SPC33 from the first part would still be listed.
  std::memset(R(3).techniques, 0, sizeof R(3).techniques);
  SetId(R(3).equipment[0], "0W");
  RecomputeCharacter(1);
  EXPECT_EQ(Codes(R(3).techniques, kTechniqueSlots), "SPC9");
  R(3).baseStr = 110;
  RecomputeCharacter(1);
  // STR 110 now meets the need of 11. SPC9 kept its slot and was not added twice, so SPC5 comes
  // after it although the weapon names it first.
  EXPECT_EQ(Codes(R(3).techniques, kTechniqueSlots), "SPC9 SPC5");
}

TEST_F(Learning, TheChaosAccessoryGrantsOneRandomSpellInMode0) {
  FreeMasterTables();
  InstallTables({.armour = {ItemRow{.id = "ACHAOS"}}});
  for (uint32_t seed : {1u, 2u, 77u, 12345u}) {
    GameSrand(seed);
    // Looks ahead at the first number of the seed. Seeding again lets the recompute draw the same
    // number, so this holds only while nothing else draws before the accessory does.
    int32_t pick = GameRand() % 5;
    GameSrand(seed);
    SetId(R(6).equipment[3], "ACHAOS");
    RecomputeCharacter(0);
    EXPECT_EQ(Codes(R(6).magic, kMagicSlots), ChaosMagicTable[pick]) << seed;
    EXPECT_EQ(Codes(R(0).magic, kMagicSlots), "");
  }
  // Mode 1 draws nothing.
  GameSrand(5);
  RecomputeCharacter(1);
  EXPECT_EQ(Codes(R(6).magic, kMagicSlots), "");
  // The first number after the call is still the seed's first, which shows that the generator was
  // not advanced.
  int32_t drawn = GameRand();
  GameSrand(5);
  EXPECT_EQ(drawn, GameRand());

  // With all five known from their schools, none is added and all 32 draws are made.
  FreeMasterTables();
  InstallTables({.armour = {ItemRow{.id = "ACHAOS"}}},
                {.magic = {MagicRow{.code = "MF_DRAG", .school = 0}, MagicRow{.code = "MI_UNI", .school = 1},
                           MagicRow{.code = "MT_MARE", .school = 2}, MagicRow{.code = "ML_ABID", .school = 4},
                           MagicRow{.code = "MD_ARMA", .school = 5}}});
  // Learned by event, so the schools stay open without any equipment for them.
  for (uint32_t& s : R(6).schools) s = 1;
  GameSrand(9);
  RecomputeCharacter(0);
  EXPECT_EQ(Codes(R(6).magic, kMagicSlots), "MF_DRAG MI_UNI MT_MARE ML_ABID MD_ARMA");
  int32_t next = GameRand();
  GameSrand(9);
  // A spell already known is drawn again, up to 32 times, so the next number has to be the 33rd of
  // the seed.
  for (int i = 0; i < 32; ++i) GameRand();
  EXPECT_EQ(next, GameRand());
}

}  // namespace
