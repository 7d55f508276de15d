// The results: the victory's EXP, ELD, drops and level-ups with their log lines, what was learned, what a
// defeat and an escape keep, and the log's cut.
#include "battle/results.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rand.h"
#include "battle/enemygroup.h"
#include "battle/log.h"
#include "battle/state.h"
#include "battle/units.h"
#include "battle/view.h"
#include "data/inventory.h"
#include "data/master.h"
#include "gfx/drawqueue.h"
#include "tests/battle/fixture.h"

namespace {

using writers::EnemyGroupContent;

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < BattleLog.count; ++i) lines.push_back(BattleLog.lines[i]);
  return lines;
}

class BattleResultsTest : public vyktest::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    std::memset(usable_, 0, sizeof usable_);
    std::snprintf(usable_[0].id, sizeof usable_[0].id, "UPOTION");
    std::snprintf(usable_[0].name, sizeof usable_[0].name, "ポーション");
    std::snprintf(usable_[1].id, sizeof usable_[1].id, "UHIDDEN");
    std::snprintf(usable_[1].name, sizeof usable_[1].name, "(隠し)");
    UsableTable.rows = usable_;
    UsableTable.count = 2;
    std::memset(magic_, 0, sizeof magic_);
    std::snprintf(magic_[0].code, sizeof magic_[0].code, "MFIRE");
    std::snprintf(magic_[0].name, sizeof magic_[0].name, "ファイア");
    MagicTable.rows = magic_;
    MagicTable.count = 1;
  }
  void TearDown() override {
    UsableTable = {};
    MagicTable = {};
    BattleTest::TearDown();
  }
  // Three enemies of the group given (the third one standing at the end), the party of two.
  void Battle(const EnemyGroupContent& group) {
    AddCharacter("E1");
    LooseGroup("G", group);
    WriteData();
    Field(Open(15, 17), 1, 1, 7, 10);
    LoadUnits(0, "G");
    for (int i = 0; i < BattleParams.EnemyCount; ++i) Unit(4 + i).UnitState = kUnitKnockedOut;
  }

  ItemRecord usable_[2];
  MagicRecord magic_[1];
};

TEST_F(BattleResultsTest, AVictoryGivesTheKnockedOutEnemiesEXPAndELDAndLevelsUp) {
  EnemyGroupContent g;
  g.enemies = {{.id = "E1", .exp = 25, .eld = 30},
               {.id = "E1", .exp = 15, .eld = 30},
               {.id = "E1", .exp = 1000, .eld = 1000}};
  Battle(g);
  Unit(6).UnitState = kUnitActive;  // still standing: gives nothing
  PartyMoney = 5;
  Unit(0).Sheet.hp = 0;  // the leader is down: no EXP, no level line
  Unit(0).Sheet.gauge = 100;
  Unit(1).Sheet.gauge = 99;
  SettleVictory();
  EXPECT_EQ(BattleParams.BattleState, kBattleActing);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"40 EXP 獲得", "60 ELD 獲得", "[M1] レベルアップ - レベル2"}));
  EXPECT_EQ(PartyMoney, 65u);
  EXPECT_EQ(LevelUpLines[0], -1);
  EXPECT_EQ(LevelUpLines[1], 2);
  EXPECT_EQ(GameState.records[1].exp, 40);
  EXPECT_EQ(GameState.records[1].level, 2);
  EXPECT_EQ(GameState.records[0].exp, 0);

  ReturnFromVictory();
  EXPECT_EQ(BattleLog.count, 0);
  EXPECT_EQ(GameState.records[0].hp, 1);     // back on the field with 1 HP
  EXPECT_EQ(GameState.records[0].gauge, 0);  // 100 ends at 0
  EXPECT_EQ(GameState.records[0].level, 1);
  EXPECT_EQ(GameState.records[1].gauge, 99);
  EXPECT_EQ(GameState.records[1].level, 2);
  EXPECT_EQ(GameState.records[1].maxHp, 55);  // 50 + one level of growth 5, healed by the level
  EXPECT_EQ(GameState.records[1].hp, 55);
}

// Each member standing strikes the victory pose facing down, plays it once while the result screen is shown
// and holds its last frame.
TEST_F(BattleResultsTest, TheVictoryPosePlaysOnceAndHoldsItsLastFrame) {
  AddPose("勝利ポーズ", 2, {2, 3, 4});
  EnemyGroupContent g;
  g.enemies = {{.id = "E1"}};
  Battle(g);
  SettleVictory();
  for (int slot : {0, 1}) {
    EXPECT_EQ(std::string(Unit(slot).Animations[Unit(slot).CurrentAnimation].name), "勝利ポーズD") << slot;
  }
  std::vector<int> leader, second;
  for (int frame = 0; frame < 12; ++frame) {  // the units' step of the result screen's frames
    DrawAllUnits(1);
    ClearDrawQueue();
    leader.push_back(Unit(0).SpriteIndex);
    second.push_back(Unit(1).SpriteIndex);
  }
  const std::vector<int> held = {3, 3, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5};
  EXPECT_EQ(leader, held);
  EXPECT_EQ(second, held);
}

// The rolls (rand % 100) come in slot order, the first drop before the second, whether or not the item has a
// name: seed 89 gives 29, 55, 17, 52 and seed 28 gives 30.
TEST_F(BattleResultsTest, DropsRollTheirChanceInOrder) {
  EnemyGroupContent g;
  g.enemies = {{.id = "E1", .drop1 = "UPOTION", .drop2 = "UNONE", .drop1Chance = 30, .drop2Chance = 0},
               {.id = "E1", .drop1 = "UHIDDEN", .drop2 = "UPOTION", .drop1Chance = 0, .drop2Chance = 52}};
  Battle(g);
  GameSrand(89);
  SettleVictory();
  EXPECT_EQ(CountItem("UPOTION"), 1);  // 29 < 30; 52 < 52 fails
  EXPECT_EQ(CountItem("UHIDDEN"), 0);  // a name in brackets gives nothing
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"0 EXP 獲得", "0 ELD 獲得", "-ポーション- 獲得"}));
  EXPECT_EQ(GameRand() % 100, 48);  // the fifth value of seed 89: nothing else drew
}

TEST_F(BattleResultsTest, ADropAtItsChanceExactlyIsNotGivenAndChanceZeroAlwaysIs) {
  EnemyGroupContent g;
  g.enemies = {{.id = "E1", .drop1 = "UPOTION", .drop1Chance = 30}};
  Battle(g);
  GameSrand(28);
  SettleVictory();
  EXPECT_EQ(CountItem("UPOTION"), 0);
  for (uint32_t seed : {1u, 28u, 89u, 1000u}) {
    BattleParams.EnemyRecords[0].drop1Chance = 0;
    GameSrand(seed);
    SettleVictory();
  }
  EXPECT_EQ(CountItem("UPOTION"), 4);
}

TEST_F(BattleResultsTest, WhatWasLearnedDuringTheBattleIsAnnounced) {
  EnemyGroupContent g;
  g.enemies = {{.id = "E1"}};
  Battle(g);
  LearnedSnapshot before;
  std::snprintf(GameState.records[1].magic[0], kCodeSize, "%s", "MOLD");
  SnapshotLearnedIds(1, &before);
  std::snprintf(GameState.records[1].magic[5], kCodeSize, "%s", "MFIRE");
  std::snprintf(GameState.records[1].techniques[2], kCodeSize, "%s", "MOLD");  // known, in another list
  CreateBattleLog();
  AnnounceNewlyLearned(1, &Unit(1), &before);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"M1は、「ファイア」を習得した！"}));
  EXPECT_TRUE(WasLearnedBefore(&before, "MOLD"));
  EXPECT_FALSE(WasLearnedBefore(&before, "MFIRE"));
  EXPECT_FALSE(WasLearnedBefore(&before, "MOL"));
}

TEST_F(BattleResultsTest, ADefeatCopiesNothingBackAndAnEscapeBringsTheFallenBack) {
  EnemyGroupContent g;
  g.enemies = {{.id = "E1", .exp = 500}};
  Battle(g);
  for (int slot : {0, 1}) {
    Unit(slot).Sheet.hp = 0;
    Unit(slot).Sheet.exp = 999;
    Unit(slot).Sheet.gauge = 150;
  }
  BattleParams.BattleState = kBattleWipedOut;
  BattleDefeatOrEscape();  // the fixture's clicks dismiss the log
  EXPECT_EQ(GameState.records[0].hp, 50);
  EXPECT_EQ(GameState.records[0].exp, 0);
  EXPECT_EQ(GameState.records[1].gauge, 0);

  BattleParams.BattleState = kBattleEscaped;
  CreateBattleLog();
  SettleDefeatOrEscape();
  EXPECT_EQ(GameState.records[0].hp, 1);
  EXPECT_EQ(Unit(0).Sheet.hp, 1);
  EXPECT_EQ(GameState.records[1].exp, 999);
  EXPECT_EQ(GameState.records[1].gauge, 0);  // above 100 it ended at 0 with the result screen
}

TEST(BattleLogTest, ALineIsCutAt79BytesWithoutSplittingACharacter) {
  const std::string a77(77, 'a'), a78(78, 'a'), a79(79, 'a');
  struct Case {
    std::string text;
    std::string kept;
  } cases[] = {
      {std::string(100, 'a'), a79},
      {a79, a79},
      {a77 + "あ", a77 + "あ"},  // ends at byte 79
      {a78 + "あ", a78},         // would end at byte 80
      {a78 + "能", a78},         // its trail byte is a backslash: never left behind alone
      {a77 + "能b", a77 + "能"},
      {a78 + "ｱｲ", a78 + "ｱ"},  // half-width katakana are one byte
      {"", ""},
  };
  CreateBattleLog();
  for (const Case& c : cases) {
    const int32_t line = AppendBattleLog(c.text.c_str());
    EXPECT_EQ(std::string(BattleLog.lines[line]), c.kept) << c.text;
  }
  for (int i = BattleLog.count; i < kBattleLogLines; ++i) EXPECT_EQ(AppendBattleLog("x"), i);
  EXPECT_EQ(AppendBattleLog("one more"), -1);
  FreeBattleLog();
}

}  // namespace
