// The special techniques in a battle over the demo data: the demo town and its enemy group E0001, the battle's
// own set-up, loop, rules and drawing. The turns here stand in for the party's commands and the enemies'
// choice: the first enemy to act uses the purple slime's technique on the leader, the next a movie technique
// (its movie a fixture of the movie tests), then the leader uses its own technique and the party leaves. The
// frames of the flash, the effects, the movie and the numbers are compared with the pictures beside this test.
#include <gtest/gtest.h>

#include <string>

#include "base/program.h"
#include "base/rand.h"
#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/loop.h"
#include "battle/scripts/techniques.h"
#include "battle/setup.h"
#include "battle/state.h"
#include "data/master.h"
#include "field/map.h"
#include "platform/drives.h"
#include "platform/headless/control.h"
#include "sound/movie.h"
#include "tests/battle_play/demo_battle_fixture.h"
#include "tests/support/golden.h"
#include "tools/demo/techniques.h"

namespace vyktest {
namespace {

const std::string kGolden = std::string(VYK_SOURCE_DIR) + "/tests/battle_play/golden/";
constexpr int32_t kPartyTechniquePhase = 15;
constexpr int32_t kEnemyTechniquePhase = 8;

struct Shots {
  plat::Picture partyFlash, partyEffect, partyNumber, enemyEffect, enemyNumber, enemyMovie;
  int32_t partyEnd = 0, enemyEnd = 0, movieEnd = 0;
  int32_t enemyTurns = 0;
  int32_t leaderHp = -1, leaderHpAfter = -1;
  int32_t enemiesHurt = 0;
  bool moviePlayed = false;
};
Shots g_shots;

void Snap(plat::Picture* picture) { ASSERT_TRUE(plat::headless::CaptureScreen(picture)); }

void PartyTurn(int32_t slot) {
  RunPartyTurnFrames(slot, [](int32_t actor) {
    BattleUnit& a = BattleParams.Units[actor];
    const int32_t f = BattleParams.ActionFrame;
    if (BattleParams.ActionPhase == 0) {
      if (StartTurnOrLeave(actor, g_shots.partyEnd != 0)) return;  // after its technique, the party leaves
      LoadTechniqueRecord(0, kDemoLeaderTechnique);
      LoadedAttacks.count = 1;
      AttackSlot = 0;
      a.TargetCellX = a.CellX;  // the enemies around the leader
      a.TargetCellY = a.CellY;
      BattleParams.ActionPhase = kPartyTechniquePhase;
      BattleParams.ActionFrame = 0;
      return;
    }
    if (f == 5) Snap(&g_shots.partyFlash);    // frame 4: the flash fading (level 11 of 31)
    if (f == 24) Snap(&g_shots.partyEffect);  // the bolt from 19

    if (f == 76) Snap(&g_shots.partyNumber);  // the numbers, 50 after the blows at 20
    RunPartyTechnique(actor);
    if (BattleParams.ActionPhase != kPhaseDone) return;
    g_shots.partyEnd = f;
    g_shots.enemiesHurt = BattleParams.TargetCount;
    for (int32_t i = 0; i < BattleParams.TargetCount; ++i) {
      const BattleUnit& e = BattleParams.Units[BattleParams.TargetList[i]];
      if (e.Sheet.hp >= e.Sheet.maxHp) --g_shots.enemiesHurt;
    }
  });
}

void EnemyTurn(int32_t slot) {
  RunEnemyTurnFrames(slot, [](int32_t actor) {
    BattleUnit& a = BattleParams.Units[actor];
    BattleUnit& leader = BattleParams.Units[0];
    const int32_t f = BattleParams.ActionFrame;
    if (BattleParams.ActionPhase == 0) {
      StartEnemyTurn(actor);
      const int32_t turn = ++g_shots.enemyTurns;
      if (turn > 2) {
        BattleParams.ActionPhase = kPhaseDone;
        return;
      }
      a.TargetCellX = leader.CellX;
      a.TargetCellY = leader.CellY;
      if (turn == 1) {
        LoadTechniqueRecord(0, kDemoSlimeTechnique);
        g_shots.leaderHp = leader.Sheet.hp;
      } else {
        LoadedAttacks.records[0] = AttackRecord{};
        LoadedAttacks.records[0].family = 50;  // the movie template, its movie "Objs\EBSPC59.avi"
        LoadedAttacks.records[0].range = 30;
        LoadedAttacks.records[0].recoveryDelay = 30;
      }
      LoadedAttacks.count = 1;
      AttackSlot = 0;
      BattleParams.ActionPhase = kEnemyTechniquePhase;
      BattleParams.ActionFrame = 0;
      return;
    }
    if (g_shots.enemyTurns == 1) {
      if (f == 25) Snap(&g_shots.enemyEffect);  // the cut from 22
      if (f == 80) Snap(&g_shots.enemyNumber);  // the number, 30 after the blow at 45
    } else if (f == 24) {
      g_shots.moviePlayed = BattleParams.MoviePlaying == 1;
      Snap(&g_shots.enemyMovie);
    }
    RunEnemyTechnique(actor);
    if (BattleParams.ActionPhase != kPhaseDone) return;
    if (g_shots.enemyTurns == 1) {
      g_shots.enemyEnd = f;
      g_shots.leaderHpAfter = leader.Sheet.hp;
    } else {
      g_shots.movieEnd = f;
    }
  });
}

class DemoTechniqueTest : public DemoBattleTest {
 protected:
  void SetUp() override {
    DemoBattleTest::SetUp();
    EnterDemoTown(
        {.folder = "demo-techniques", .turns = {PartyTurn, EnemyTurn}, .tables = true, .movie = "EBSPC59.avi"});
    g_shots = Shots{};
  }
};

TEST_F(DemoTechniqueTest, TheLeadersAndTheEnemiesTechniquesPlayInTheDemoBattle) {
  GameSrand(3);
  ASSERT_EQ(RunBattleWith(FieldBattleCaller(fieldPlayer_), 2, "E0001", 1), 1);
  EXPECT_EQ(g_shots.enemyEnd, 100) << "the slime's technique ends at 100";
  EXPECT_LT(g_shots.leaderHpAfter, g_shots.leaderHp) << "its doubled blow hurts the leader";
  EXPECT_TRUE(g_shots.moviePlayed) << "the movie plays over the battle";
  EXPECT_EQ(g_shots.movieEnd, 90) << "the movie technique of delay 30 ends at 90";
  EXPECT_EQ(g_shots.partyEnd, 100) << "the leader's ends at 100";
  EXPECT_GT(g_shots.enemiesHurt, 0) << "the enemies in range of the leader are struck";
  EXPECT_TRUE(MatchesGolden(kGolden + "technique_flash.png", g_shots.partyFlash));
  EXPECT_TRUE(MatchesGolden(kGolden + "technique_effect.png", g_shots.partyEffect));
  EXPECT_TRUE(MatchesGolden(kGolden + "technique_number.png", g_shots.partyNumber));
  EXPECT_TRUE(MatchesGolden(kGolden + "enemy_technique_effect.png", g_shots.enemyEffect));
  EXPECT_TRUE(MatchesGolden(kGolden + "enemy_technique_number.png", g_shots.enemyNumber));
  EXPECT_TRUE(MatchesGolden(kGolden + "enemy_technique_movie.png", g_shots.enemyMovie));
}

}  // namespace
}  // namespace vyktest
