// Personal skills: which can be used, the gauge-up, the party heal's eight outcomes, the agility-up, and the
// transformation with its two ends.
#include "battle/skills.h"

#include <cstring>
#include <string>
#include <vector>

#include "battle/damage.h"
#include "data/master.h"
#include "gfx/sprite.h"
#include "tests/battle/fixture.h"
#include "tests/battle/rules_fixture.h"

namespace vyktest {
namespace {

// Runs the chosen skill's script (or the end of a transformation) from frame 1 to its end; the frame it
// ended at (0: it did not).
int32_t RunSkill(int32_t unit, void (*script)(int32_t) = RunPersonalSkill, std::vector<int32_t>* flash = nullptr) {
  BattleParams.ActionPhase = 22;
  for (int32_t f = 1; f <= 200; ++f) {
    BattleParams.ActionFrame = f;
    script(unit);
    if (flash) flash->push_back(BattleParams.FlashLevel);
    if (BattleParams.ActionPhase == 100) return f;
  }
  return 0;
}

class SkillsTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    Place(0, 7, 8, 100);
    Place(1, 8, 8, 900);
    Fallen(2, 9, 8);
    Place(4, 3, 3, 50);
  }
};

TEST_F(SkillsTest, WhichSkillsCanBeUsed) {
  struct Case {
    int32_t skill, gauge, transformed;
    bool usable;
    int32_t range;
  };
  const Case cases[] = {
      {0, 0, 0, true, 9999}, {1, 100, 0, true, 9999}, {1, 99, 0, false, 9999}, {1, 150, 1, false, 9999},
      {2, 0, 0, true, 9999}, {3, 0, 0, false, 9999},  {4, 0, 0, false, 9999},  {5, 0, 0, false, 0},
      {6, 0, 0, true, 9999}, {7, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    OpenList.currentSkill = c.skill;
    U(0).Sheet.gauge = c.gauge;
    U(0).Transformed = c.transformed;
    EXPECT_EQ(CanUseSkill(0), c.usable) << c.skill << " " << c.gauge;
    EXPECT_EQ(MarkSkillRange(0), c.range) << c.skill;
  }
  for (int32_t skill : {3, 4, 5, 7}) {
    OpenList.currentSkill = skill;
    EXPECT_EQ(RunSkill(0), 1) << skill;  // no script: it ends at once
  }
}

TEST_F(SkillsTest, GaugeUp) {
  OpenList.currentSkill = 0;
  for (auto [before, after] : {std::pair{50, 65}, {85, 100}, {90, 100}, {100, 100}, {120, 120}}) {
    U(0).Sheet.gauge = before;
    EXPECT_EQ(RunSkill(0), 100);
    EXPECT_EQ(U(0).Sheet.gauge, after) << before;
  }
}

TEST_F(SkillsTest, AgilityUp) {
  OpenList.currentSkill = 6;
  EXPECT_EQ(RunSkill(0), 50);
  EXPECT_EQ(U(0).SpeedUpTimer, kAgilityUpFrames);
  EXPECT_EQ(U(0).SpeedUpTimer, 300);
}

// rand & 7 picks nothing (5 in 8), +500 HP (2 in 8) or full HP (1 in 8) for the living members in play.
TEST_F(SkillsTest, PartyHealOutcomes) {
  OpenList.currentSkill = 2;
  const int kOutcome[8] = {0, 1, 0, 2, 0, 1, 0, 0};
  for (int r = 0; r < 8; ++r) {
    SCOPED_TRACE(r);
    SetUp();
    ScriptedRand rand{{8 + r}};
    BattleRand = rand.Source();
    EXPECT_EQ(RunSkill(0), 100);
    EXPECT_EQ(rand.used, 1u);
    const std::vector<int32_t> hp = {U(0).Sheet.hp, U(1).Sheet.hp, U(2).Sheet.hp, U(4).Sheet.hp};
    const std::vector<std::vector<int32_t>> expected = {
        {100, 900, 0, 50}, {600, 1000, 0, 50}, {1000, 1000, 0, 50}};
    EXPECT_EQ(hp, expected[kOutcome[r]]);
    const std::vector<std::vector<std::string>> shown = {
        {}, {"ShowNumber -500", "ShowNumber -500"}, {"ShowNumber -900", "ShowNumber -100"}};
    EXPECT_EQ(Shown("ShowNumber"), shown[kOutcome[r]]);
    TearDown();
  }
}

class TransformTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    std::memset(weapons_, 0, sizeof weapons_);
    std::snprintf(weapons_[0].id, sizeof weapons_[0].id, "0SWORD");
    weapons_[0].attack = 10;
    std::snprintf(weapons_[1].id, sizeof weapons_[1].id, "0ASURA");
    weapons_[1].attack = 99;
    WeaponTable.rows = weapons_;
    WeaponTable.count = 2;
    std::snprintf(GameState.records[0].equipment[0], 12, "0SWORD");
    GameState.records[0].durability[0] = 30;
    AddCharacter("E1");
    AddCharacter("00cyra6b");
    writers::EnemyGroupContent g;
    g.enemies = {{.id = "E1"}};
    LooseGroup("G", g);
    WriteRuleEffects([this](const std::vector<writers::ArchiveItem>& items) { Archive(5, items); });
    InitEffects();
    WriteData();
    Field(Open(15, 17), 1, 1, 7, 10);
    LoadUnits(0, "G");
    CopyUnitEquipmentRows();
    OpenList.currentSkill = 1;
  }
  void TearDown() override {
    ShutdownEffects();
    WeaponTable = {};
    BattleTest::TearDown();
  }
  BattleUnit& Spare() { return BattleParams.Units[BattleParams.UnitCount]; }
  static int TakenSlots() {
    int n = 0;
    for (uint8_t t : SpriteSlot.taken) n += t ? 1 : 0;
    return n;
  }
  void ExpectOwnForm(const BattleUnit& u, int32_t ownSlot) {
    EXPECT_EQ(u.Transformed, 0);
    EXPECT_EQ(u.SpriteSlot, ownSlot);
    EXPECT_STREQ(u.Sheet.equipment[0], "0SWORD");
    EXPECT_EQ(u.EquipRows[0].attack, 10);
    EXPECT_EQ(UseCounter(u, 0), 30);
    EXPECT_STREQ(GameState.records[0].equipment[0], "0SWORD");
  }
  WeaponRecord weapons_[2];
};

TEST_F(TransformTest, TransformEndAndTransformAgain) {
  BattleUnit& u = Unit(0);
  const int32_t own = u.SpriteSlot;
  u.Sheet.gauge = 100;
  // The fallen pose only in the member's own form.
  for (int32_t f = 0; f < 4; ++f) {
    CharAnimation& a = u.Animations[252 + f];
    std::snprintf(a.name, sizeof a.name, "戦闘不能%c", "URDL"[f]);
    a.framesPerStep = a.stepCount = 1;
  }
  std::vector<int32_t> flash;
  EXPECT_EQ(RunSkill(0, RunPersonalSkill, &flash), 50);
  EXPECT_EQ(std::vector<int32_t>(flash.begin() + 10, flash.begin() + 25),
            (std::vector<int32_t>{7, 15, 23, 31, 31, 31, 31, 28, 24, 20, 16, 12, 8, 4, 0}));
  EXPECT_EQ(u.Transformed, 1);
  EXPECT_EQ(BattleParams.SpareLoaded, 1);
  const int32_t changed = u.SpriteSlot;
  EXPECT_NE(changed, own);
  EXPECT_STREQ(u.Sheet.equipment[0], "0ASURA");
  EXPECT_EQ(u.EquipRows[0].attack, 99);
  EXPECT_EQ(UseCounter(u, 0), 100);
  EXPECT_STREQ(GameState.records[0].equipment[0], "0ASURA");  // the stats come from the transformed weapon
  EXPECT_EQ(Spare().SpriteSlot, own);
  EXPECT_FALSE(CanUseSkill(0));
  EXPECT_EQ(ShownEffects("SpawnEffect"),
            std::vector<std::string>{"SpawnEffect EASURAA " + std::to_string(u.PixelX) + " " +
                                     std::to_string(u.PixelY - 208)});

  flash.clear();
  EXPECT_EQ(RunSkill(0, EndTransformationTurn, &flash), 50);
  EXPECT_EQ(flash[13], 31);
  EXPECT_EQ(flash[24], 0);
  ExpectOwnForm(u, own);
  EXPECT_EQ(Spare().SpriteSlot, changed);

  // The second time exchanges the parts only: no graphics are loaded again.
  const int taken = TakenSlots();
  u.Sheet.gauge = 100;
  EXPECT_EQ(RunSkill(0), 50);
  EXPECT_EQ(u.SpriteSlot, changed);
  EXPECT_STREQ(u.Sheet.equipment[0], "0ASURA");
  EXPECT_EQ(TakenSlots(), taken);

  // Knocked out: its own form first, then the fallen pose.
  KnockOutPartyMember(0);
  ExpectOwnForm(u, own);
  EXPECT_EQ(u.Sheet.hp, 0);
  EXPECT_EQ(PoseOf(u), "戦闘不能");

  // The teardown gives the transformed graphics back once; the leader's own belong to the field.
  FreeBattleUnits();
  EXPECT_EQ(SpriteSlot.taken[changed], 0);
  EXPECT_NE(SpriteSlot.taken[own], 0);
}

// A victory finds the member transformed: the roster keeps its own weapon.
TEST_F(TransformTest, TheEndOfABattleEndsTheTransformation) {
  BattleUnit& u = Unit(0);
  const int32_t own = u.SpriteSlot;
  u.Sheet.gauge = 100;
  RunSkill(0);
  ASSERT_EQ(u.Transformed, 1);
  SettleVictory();
  ExpectOwnForm(u, own);
}

}  // namespace
}  // namespace vyktest
