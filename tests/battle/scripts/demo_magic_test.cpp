// The spells in a battle over the demo data: the demo town's group E0001, the battle's own set-up, loop, rules,
// effects and drawing. The turns stand in for the party's commands and the enemies' choice: the leader casts
// its spell of each school in turn (at the first enemy standing, the light at itself) and then the fire movie
// spell, with the project's fixture movie in its place; the enemies pass. A frame of each spell is compared
// with the pictures beside this test.
#include <gtest/gtest.h>

#include <string>

#include "base/program.h"
#include "base/rand.h"
#include "data/master.h"
#include "battle/battle.h"
#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/loop.h"
#include "battle/scripts/attacks.h"
#include "battle/scripts/magic.h"
#include "field/map.h"
#include "platform/drives.h"
#include "platform/headless/control.h"
#include "tests/battle/demo_battle_fixture.h"
#include "tests/support/golden.h"

namespace vyktest {
namespace {

const std::string kGolden = std::string(VYK_SOURCE_DIR) + "/tests/battle/scripts/golden/";

struct Spell {
  const char* code;
  const char* picture;
  int32_t snapFrame;  // the screen as drawn after the frame before
  bool atSelf;
};
// The leader's spells (fire, ice, thunder, assist, light, dark), then the movie of "EFIRE9".
const Spell kSpells[] = {
    {"EFIRE1", "magic_fire.png", 47, false},      // its bolt at 40, the spark and the number at 45
    {"EICE1", "magic_ice.png", 47, false},        //
    {"ETHUN1", "magic_thunder.png", 47, false},   // its number only at 85
    {"EASSIST5", "magic_assist.png", 44, false},  // the defence down at 40
    {"ELIGHT1", "magic_light.png", 92, true},     // the heal's number at 90
    {"EDARK4", "magic_dark.png", 92, false},      // the hit at 90
    {"EFIRE9", "magic_movie.png", 60, false},     // the movie from 50, blended over the battle
};
constexpr int kSpellCount = static_cast<int>(std::size(kSpells));

struct Cast {
  plat::Picture picture;
  int32_t end = 0;
  int32_t leaderHp = 0, leaderMp = 0, enemyHp = -1;
  int32_t moviePlaying = 0;
};
Cast g_casts[kSpellCount];
int g_next = 0;
int32_t g_aim = -1;

void PartyTurn(int32_t slot) {
  RunPartyTurnFrames(slot, [](int32_t actor) {
    BattleUnit& a = BattleParams.Units[actor];
    const int32_t f = BattleParams.ActionFrame;
    if (BattleParams.ActionPhase == 0) {
      StartPartyTurn(actor);
      if (g_next >= kSpellCount) {  // every spell cast: the party leaves
        BattleParams.BattleState = kBattleEscaped;
        BattleParams.ActionPhase = kPhaseDone;
        BattleParams.ActionFrame = 0;
        return;
      }
      const Spell& s = kSpells[g_next];
      LoadMagicRecord(s.code);
      g_aim = actor;
      for (int32_t i = kPartyUnits; !s.atSelf && i < BattleParams.UnitCount; ++i) {
        const BattleUnit& e = BattleParams.Units[i];
        if (UnitInUse(e) && e.UnitState == kUnitActive && e.Sheet.hp > 0) {
          g_aim = i;
          break;
        }
      }
      a.Target = g_aim;
      a.TargetCellX = BattleParams.Units[g_aim].CellX;
      a.TargetCellY = BattleParams.Units[g_aim].CellY;
      FaceTarget(actor);
      BattleParams.ActionPhase = kPhasePartyMagic;
      BattleParams.ActionFrame = 0;
      return;
    }
    Cast& c = g_casts[g_next];
    if (f == kSpells[g_next].snapFrame) {
      ASSERT_TRUE(plat::headless::CaptureScreen(&c.picture));
      c.moviePlaying = BattleParams.MoviePlaying;
    }
    RunPartyMagicScript(actor);
    if (BattleParams.ActionPhase == kPhaseDone) {
      c.end = f;
      c.leaderHp = a.Sheet.hp;
      c.leaderMp = a.Sheet.mp;
      if (g_aim != actor) c.enemyHp = BattleParams.Units[g_aim].Sheet.hp;
      ++g_next;
    }
  });
}

void EnemyTurn(int32_t slot) {
  RunEnemyTurnFrames(slot, [](int32_t actor) {
    if (BattleParams.ActionPhase == 0) StartEnemyTurn(actor);
    BattleParams.ActionPhase = kPhaseDone;
  });
}

class DemoMagicTest : public DemoBattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    // The fire movie spell's movie is the project's fixture (21 frames of four flat quadrants).
    EnterDemoTown({.folder = "demo-magic", .turns = {PartyTurn, EnemyTurn}, .tables = true, .movie = "EFIRE9.avi"});
    CharacterRecord& leader = GameState.records[0];
    leader.baseInt = leader.intel = 60;
    leader.hp = 30;
    leader.baseMaxMp = leader.maxMp = leader.mp = 40;
    for (Cast& c : g_casts) c = Cast{};
    g_next = 0;
  }
};

TEST_F(DemoMagicTest, TheLeaderCastsASpellOfEachSchoolAndAMovieSpell) {
  GameSrand(3);
  ASSERT_EQ(RunBattleWith(player_, 2, "E0001", 1), 1);
  ASSERT_EQ(g_next, kSpellCount);
  const int32_t ends[] = {90, 90, 120, 120, 130, 130, 240};
  for (int k = 0; k < kSpellCount; ++k) {
    EXPECT_EQ(g_casts[k].end, ends[k]) << kSpells[k].code;
    EXPECT_EQ(g_casts[k].leaderMp, 40 - 4 * (k + 1)) << kSpells[k].code;
    EXPECT_TRUE(MatchesGolden(kGolden + kSpells[k].picture, g_casts[k].picture)) << kSpells[k].code;
  }
  EXPECT_EQ(g_casts[4].leaderHp, 30 + 60 * 14 / 10 > 50 ? 50 : 30 + 60 * 14 / 10) << "healed up to the maximum";
  EXPECT_EQ(g_casts[6].moviePlaying, 1) << "the movie still running at its picture";
}

}  // namespace
}  // namespace vyktest
