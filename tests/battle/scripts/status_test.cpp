// The status routines with scripted draws (the roll, the refusal of an enemy in an event battle, the timers and
// what each cancels), the miss marks the spells show for them, and the poison's harm after a turn.
#include "battle/scripts/status.h"

#include <string>
#include <vector>

#include "battle/loop.h"
#include "battle/scripts/magic.h"
#include "tests/battle/rules_fixture.h"
#include "tests/support/scoped_swap.h"

namespace vyktest {
namespace {

class StatusTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    Place(0, 5, 8);
    Place(4, 7, 8);
    for (int i : {0, 4}) Cell(U(i).CellX, U(i).CellY) |= kCellOccupied;
    BattleParams.FieldEncounter = 1;
  }
  // The script steps, put back after each test.
  vyktest::ScopedSwap<ScriptCallSet> steps_{ScriptCalls};
  // The draws handed out in order.
  void Draws(std::vector<int> values) {
    rand_ = ScriptedRand{std::move(values)};
    BattleRand = rand_.Source();
  }
  static std::vector<int32_t> Timers(const BattleUnit& u) {
    return {u.SlowTimer,      u.HasteTimer,       u.SilenceTimer, u.BarrierTimer,
            u.DefenceUpTimer, u.DefenceDownTimer, u.StunTimer,    u.PoisonTimer};
  }
  ScriptedRand rand_;
};

using Routine = int32_t (*)(int32_t);
// Timers in the order slow, haste, silence, barrier, defence up, defence down, stun, poison; every unit starts
// with 5 in each.
struct RoutineCase {
  const char* name;
  Routine routine;
  int32_t unit;
  int16_t hitPercent;
  int draw;
  int32_t fieldEncounter;
  int32_t answer;
  std::vector<int32_t> timers;
};
const std::vector<int32_t> kUntouched = {5, 5, 5, 5, 5, 5, 5, 5};

// clang-format off
const RoutineCase kRoutines[] = {
    {"slow cancels haste", InflictSlow, 4, 100, 99, 1, 1, {300, 0, 5, 5, 5, 5, 5, 5}},
    {"haste cancels slow", GrantHaste, 0, 100, 0, 1, 1, {0, 300, 5, 5, 5, 5, 5, 5}},
    {"silence", InflictSilence, 4, 50, 50, 1, 1, {5, 5, 300, 5, 5, 5, 5, 5}},
    {"a draw above the hit percent", InflictSilence, 4, 50, 51, 1, 0, kUntouched},
    {"barrier cancels nothing", GrantBarrier, 0, 100, 3, 0, 1, {5, 5, 5, 200, 5, 5, 5, 5}},
    {"defence up cancels down", GrantDefenceUp, 0, 100, 3, 1, 1, {5, 5, 5, 5, 300, 0, 5, 5}},
    {"defence down cancels up", InflictDefenceDown, 4, 100, 3, 1, 1, {5, 5, 5, 5, 0, 300, 5, 5}},
    {"stun", InflictStun, 4, 100, 3, 1, 1, {5, 5, 5, 5, 5, 5, 300, 5}},
    {"poison", InflictPoison, 4, 100, 3, 1, 1, {5, 5, 5, 5, 5, 5, 5, 9999}},
    {"hit percent 0 still takes a draw of 0", InflictPoison, 4, 0, 0, 1, 1, {5, 5, 5, 5, 5, 5, 5, 9999}},
    {"hit percent 0 fails on 1", InflictPoison, 4, 0, 1, 1, 0, kUntouched},
    // An event battle refuses these for an enemy after the draw, never for the party.
    {"silence, an enemy in an event battle", InflictSilence, 4, 100, 0, 0, 0, kUntouched},
    {"stun, an enemy in an event battle", InflictStun, 4, 100, 0, 0, 0, kUntouched},
    {"poison, an enemy in an event battle", InflictPoison, 4, 100, 0, 0, 0, kUntouched},
    {"poison, the party in an event battle", InflictPoison, 0, 100, 0, 0, 1, {5, 5, 5, 5, 5, 5, 5, 9999}},
    {"slow, an enemy in an event battle", InflictSlow, 4, 100, 0, 0, 1, {300, 0, 5, 5, 5, 5, 5, 5}},
    {"defence down, an enemy in an event battle", InflictDefenceDown, 4, 100, 0, 0, 1, {5, 5, 5, 5, 0, 300, 5, 5}},
};
// clang-format on

TEST_F(StatusTest, EachRoutineRollsThenWritesItsTimers) {
  for (const RoutineCase& c : kRoutines) {
    for (int i : {0, 4}) {
      BattleUnit& u = U(i);
      u.SlowTimer = u.HasteTimer = u.SilenceTimer = u.BarrierTimer = 5;
      u.DefenceUpTimer = u.DefenceDownTimer = u.StunTimer = u.PoisonTimer = 5;
    }
    CurrentMagic.hitPercent = c.hitPercent;
    BattleParams.FieldEncounter = c.fieldEncounter;
    Draws({c.draw});
    EXPECT_EQ(c.routine(c.unit), c.answer) << c.name;
    EXPECT_EQ(Timers(U(c.unit)), c.timers) << c.name;
    EXPECT_EQ(rand_.used, 1u) << c.name << ": one draw, refused or not";
  }
}

TEST_F(StatusTest, StoneTakesTheUnitOutOfPlayAndFreesItsCellAtOnce) {
  CurrentMagic.hitPercent = 100;
  Draws({0, 0});
  EXPECT_EQ(InflictStone(4), 1);
  EXPECT_EQ(U(4).UnitState, kUnitOutOfPlay);
  EXPECT_EQ(Cell(7, 8) & kCellOccupied, 0);
  RefreshOccupancy();
  EXPECT_EQ(Cell(7, 8) & kCellOccupied, 0) << "still free after the turn's refresh";
  BattleParams.FieldEncounter = 0;
  EXPECT_EQ(InflictStone(0), 1) << "the party is never refused";
  EXPECT_EQ(Cell(5, 8) & kCellOccupied, 0);
}

TEST_F(StatusTest, WeaponBreakDropsTheFirstEntryOnlyAndIsRefusedInAnEventBattle) {
  BattleUnit& e = U(4);
  std::snprintf(e.Sheet.equipment[0], sizeof e.Sheet.equipment[0], "0SWORD");
  std::snprintf(e.Sheet.equipment[1], sizeof e.Sheet.equipment[1], "4SHIELD");
  std::snprintf(e.EquipRows[0].id, sizeof e.EquipRows[0].id, "0SWORD");
  CurrentMagic.hitPercent = 100;
  BattleParams.FieldEncounter = 0;
  Draws({0, 0});
  EXPECT_EQ(BreakWeapon(4), 0);
  EXPECT_STREQ(e.EquipRows[0].id, "0SWORD");
  BattleParams.FieldEncounter = 1;
  EXPECT_EQ(BreakWeapon(4), 1);
  EXPECT_STREQ(e.EquipRows[0].id, "");
  EXPECT_STREQ(e.Sheet.equipment[0], "");
  EXPECT_STREQ(e.Sheet.equipment[1], "4SHIELD");
}

// The scripts show the miss mark where they name a delay; the spells that grant show nothing on a failure.
TEST_F(StatusTest, AFailedStatusStepShowsItsMissMarkAfterItsDelay) {
  struct Case {
    int32_t index;
    int32_t fieldEncounter;
    std::vector<std::string> shown;
  } const cases[] = {
      {30, 0, {"ShowMissMark 80"}},  // silence refused for the enemy in an event battle
      {32, 1, {"ShowMissMark 55"}},  // defence down failed its roll
      {33, 0, {"ShowMissMark 30"}},
      {46, 0, {"ShowMissMark 20"}},
      {47, 0, {"ShowMissMark 30"}},
      {31, 1, {}},  // defence up: no mark
      {34, 1, {}},  // barrier: no mark
  };
  steps_->effect = [](const char*, int32_t, int32_t) {};
  for (const Case& c : cases) {
    ClearShown();
    U(0).TargetCellX = 7, U(0).TargetCellY = 8;
    U(4).UnitState = kUnitActive;
    CurrentMagic.index = static_cast<uint8_t>(c.index);
    CurrentMagic.hitPercent = c.fieldEncounter ? 10 : 100;
    BattleParams.FieldEncounter = c.fieldEncounter;
    Draws({50});
    BattleParams.ActionPhase = kPhasePartyMagic;
    for (int32_t f = 1; f <= 200 && BattleParams.ActionPhase != kPhaseDone; ++f) {
      BattleParams.ActionFrame = f;
      RunPartyMagicScript(0);
    }
    EXPECT_EQ(Shown("ShowMissMark"), c.shown) << c.index;
    EXPECT_EQ(rand_.used, 1u) << c.index;
    EXPECT_EQ(U(4).UnitState, kUnitActive) << c.index;
  }
}

TEST_F(StatusTest, TheHasteSpellRollsTwicePerUnit) {
  steps_->effect = [](const char*, int32_t, int32_t) {};
  U(0).TargetCellX = 6, U(0).TargetCellY = 8;
  CurrentMagic.index = 29;
  CurrentMagic.areaRadius = 2;
  CurrentMagic.hitPercent = 40;
  Draws({41, 41, 41, 40});  // unit 0 and 4 fail at 40; at 45 unit 0 fails again, unit 4 takes it
  BattleParams.ActionPhase = kPhasePartyMagic;
  for (int32_t f = 1; f <= 110; ++f) {
    BattleParams.ActionFrame = f;
    RunPartyMagicScript(0);
  }
  EXPECT_EQ(rand_.used, 4u);
  EXPECT_EQ(U(0).HasteTimer, 0);
  EXPECT_EQ(U(4).HasteTimer, 300);
  EXPECT_TRUE(Shown("ShowMissMark").empty());
  EXPECT_EQ(BattleParams.ActionPhase, kPhaseDone);
}

TEST_F(StatusTest, PoisonTakesATenthOfTheMaximumAfterEachTurn) {
  struct Case {
    int32_t unit, poison, hp, maxHp;
    int32_t answer, after;
    std::vector<std::string> shown;
  } const cases[] = {
      {4, 9999, 500, 1000, 1, 400, {"ShowNumber 100"}},
      {4, 1, 500, 1009, 1, 400, {"ShowNumber 100"}},  // truncated; any running timer
      {0, 9999, 5, 9, 1, 5, {"ShowNumber 0"}},        // a maximum below 10 loses nothing
      {4, 0, 500, 1000, 1, 500, {}},                  // not poisoned
      {4, 9999, 100, 1000, 0, 0, {"ShowNumber 100"}},
      {0, 9999, 60, 1000, 0, 0, {"ShowNumber 100"}},
  };
  GivePoses(U(0), {"戦闘不能"});
  for (const Case& c : cases) {
    ClearShown();
    for (int i : {0, 4}) Cell(U(i).CellX, U(i).CellY) |= kCellOccupied;
    BattleUnit& u = U(c.unit);
    u.PoisonTimer = c.poison;
    u.Sheet.hp = c.hp;
    u.Sheet.maxHp = c.maxHp;
    EXPECT_EQ(ApplyPoisonTick(c.unit), c.answer) << c.unit << " " << c.hp;
    EXPECT_EQ(u.Sheet.hp, c.after) << c.unit << " " << c.hp;
    EXPECT_EQ(Shown("ShowNumber"), c.shown) << c.unit << " " << c.hp;
    if (c.answer == 0 && c.unit == 4) {
      EXPECT_EQ(Cell(7, 8) & kCellOccupied, 0) << "the enemy knocked out";
    }
    if (c.answer == 0 && c.unit == 0) {
      EXPECT_EQ(PoseOf(u), "戦闘不能");
    }
  }
  // A unit that fell in its own turn is not struck again.
  ClearShown();
  U(4).Sheet.hp = 0;
  U(4).PoisonTimer = 9999;
  EXPECT_EQ(ApplyPoisonTick(4), 0);
  EXPECT_TRUE(Shown("ShowNumber").empty());
}

}  // namespace
}  // namespace vyktest
