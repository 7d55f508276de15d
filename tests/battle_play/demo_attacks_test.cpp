// The attack scripts in a battle over the demo data: the demo town and its enemy group E0001, the battle's own
// set-up, loop, rules and drawing. The turns here stand in for the party's commands and the enemies' choice,
// which only aim: the leader strikes the first enemy standing, an enemy strikes the leader, each with one
// attack; the frames at the blow and at the number are compared with the pictures beside this test.
#include <gtest/gtest.h>

#include <string>

#include "base/rand.h"
#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/loop.h"
#include "battle/scripts/attacks.h"
#include "battle/setup.h"
#include "battle/state.h"
#include "field/map.h"
#include "platform/drives.h"
#include "platform/headless/control.h"
#include "tests/battle_play/demo_battle_fixture.h"
#include "tests/support/golden.h"

namespace vyktest {
namespace {

const std::string kGolden = std::string(VYK_SOURCE_DIR) + "/tests/battle_play/golden/";

struct Shots {
  plat::Picture partyBlow, partyNumber, enemyBlow, enemyNumber;
  int32_t partyEnd = 0, enemyEnd = 0;
  int32_t partyDamage = -1, enemyDamage = -1;
};
Shots g_shots;

// The screen as last presented: the frame drawn after the previous call of the turn's handler.
void Snap(plat::Picture* picture) { ASSERT_TRUE(plat::headless::CaptureScreen(picture)); }

void PartyTurn(int32_t slot) {
  RunPartyTurnFrames(slot, [](int32_t actor) {
    const int32_t f = BattleParams.ActionFrame;
    const bool first = BattleParams.ActionPhase == 0;
    if (f == 17 && !first) Snap(&g_shots.partyBlow);  // the plain attack strikes at 16
    if (f == 27 && !first) {
      Snap(&g_shots.partyNumber);  // its number at 26
      g_shots.partyDamage = HitResult.Damage;
    }
    // After its one attack, the party leaves.
    AttackFirstEnemyOrLeave(actor, 30, g_shots.partyEnd != 0);
    if (!first && BattleParams.ActionPhase == kPhaseDone) g_shots.partyEnd = f;
  });
}

void EnemyTurn(int32_t slot) {
  RunEnemyTurnFrames(slot, [](int32_t actor) {
    BattleUnit& a = BattleParams.Units[actor];
    if (BattleParams.ActionPhase == 0) {
      StartEnemyTurn(actor);
      if (g_shots.enemyEnd) {  // one attack only
        BattleParams.ActionPhase = kPhaseDone;
        return;
      }
      a.Target = 0;
      LoadAttack(0);
      BattleParams.ActionPhase = kPhaseEnemyAttackHold;
      BattleParams.ActionFrame = 0;
      return;
    }
    const int32_t f = BattleParams.ActionFrame;
    if (BattleParams.ActionPhase == kPhaseEnemyAttack && f == 12) Snap(&g_shots.enemyBlow);  // the blow at 11
    if (BattleParams.ActionPhase == kPhaseEnemyAttack && f == 32) {
      Snap(&g_shots.enemyNumber);  // its number at 31
      g_shots.enemyDamage = HitResult.Damage;
    }
    RunEnemyAttackScript(actor);
    if (BattleParams.ActionPhase == kPhaseDone) g_shots.enemyEnd = f;
  });
}

class DemoAttackTest : public DemoBattleTest {
 protected:
  void SetUp() override {
    DemoBattleTest::SetUp();
    EnterDemoTown({.folder = "demo-attacks", .turns = {PartyTurn, EnemyTurn}});
    g_shots = Shots{};
  }
};

TEST_F(DemoAttackTest, TheLeadersAndAnEnemysAttacksPlayInTheDemoBattle) {
  GameSrand(3);
  ASSERT_EQ(RunBattleWith(FieldBattleCaller(fieldPlayer_), 2, "E0001", 1), 1);
  EXPECT_EQ(g_shots.partyEnd, 41) << "the plain attack ends at 41";
  EXPECT_EQ(g_shots.enemyEnd, 61) << "the generic one at 61 of its strike";
  EXPECT_GT(g_shots.partyDamage, 0);
  EXPECT_GT(g_shots.enemyDamage, 0);
  EXPECT_TRUE(MatchesGolden(kGolden + "party_blow.png", g_shots.partyBlow));
  EXPECT_TRUE(MatchesGolden(kGolden + "party_number.png", g_shots.partyNumber));
  EXPECT_TRUE(MatchesGolden(kGolden + "enemy_blow.png", g_shots.enemyBlow));
  EXPECT_TRUE(MatchesGolden(kGolden + "enemy_number.png", g_shots.enemyNumber));
}

}  // namespace
}  // namespace vyktest
