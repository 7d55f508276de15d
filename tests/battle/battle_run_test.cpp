// A whole battle headless, from the field's contact through the set-up, the turns and the results back to the
// field (the player escapes by the mouse in the party's first turn; the enemies walk toward the party, and a
// click now and then dismisses the result's log line).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/effects.h"
#include "battle/setup.h"
#include "battle/state.h"
#include "tests/battle/fixture.h"

namespace {

class BattleRunTest : public vyktest::BattleTest {};

TEST_F(BattleRunTest, TheTurnsRunByWaitsUntilTheBattleEnds) {
  writers::CharacterSheet quick;
  quick.maxHp = 30;
  quick.waitBase = 40;  // first waits of 13 to 26 frames, then 26 to 52
  quick.sp = 3;
  AddCharacter("E1", quick);
  writers::EnemyGroupContent g;
  g.enemies = {{.id = "E1"}, {.id = "E1"}, {.id = "E1"}};
  LooseGroup("G", g);
  Member(1, "10KANA1F", 1);  // a party id: '0' as its second character
  AddCharacter("10KANA1B");
  WriteData();
  Field(Open(15, 17), 1, 1, 7, 10);
  GameState.records[0].waitBase = 120;  // the leader's first turn in frame 60
  GameState.records[1].waitBase = 150;
  plat::headless::ClearTrace();
  EscapeByMouse();
  EXPECT_EQ(RunBattleWith(Caller(), 0, "G", 1), 1);
  std::vector<std::string> turns;
  for (const std::string& line : plat::headless::TraceLines()) {
    if (line.rfind("turn RunPartyTurn", 0) == 0) turns.push_back(line.substr(5));
    if (line.rfind("enemy-turn", 0) == 0) turns.push_back("RunEnemyTurn" + line.substr(10));
  }
  // The enemies by their waits (drawn in the placement's wake of rand, each move plan drawing one value between
  // them): 4 and 5 twice, 6 once, then the leader in frame 60.
  EXPECT_EQ(turns, (std::vector<std::string>{"RunEnemyTurn 4", "RunEnemyTurn 5", "RunEnemyTurn 6",
                                             "RunEnemyTurn 4", "RunEnemyTurn 5", "RunPartyTurn 0"}));
  EXPECT_EQ(BattleParams.Units, nullptr) << "torn down";
  for (const FxInstance& f : FxInstances) EXPECT_EQ(f.kind, kFxFree);
}

}  // namespace
