// A battle over the demo data set: a fresh demo data set made by the demo program, its install folder as the
// program folder and its disc in drive Q, the town loaded with the player at (3, 6) and its graphics, the
// demo's party its leader (its first turn after the enemies' first), and the test's own party and enemy turns.
#pragma once
#include <string>

#include "base/program.h"
#include "base/rand.h"
#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/loop.h"
#include "battle/scripts/attacks.h"
#include "battle/state.h"
#include "data/master.h"
#include "field/map.h"
#include "platform/drives.h"
#include "sound/movie.h"
#include "tests/battle_play/fixture.h"
#include "tests/support/scoped_swap.h"

namespace vyktest {

// A party turn's first frame: the turn starts, or with leave the party leaves the battle instead; whether it
// left.
inline bool StartTurnOrLeave(int32_t actor, bool leave) {
  StartPartyTurn(actor);
  if (!leave) return false;
  BattleParams.BattleState = kBattleEscaped;
  BattleParams.ActionPhase = kPhaseDone;
  BattleParams.ActionFrame = 0;
  return true;
}

// The first enemy standing, or -1.
inline int32_t FirstEnemyStanding() {
  for (int32_t i = kPartyUnits; i < BattleParams.UnitCount; ++i) {
    const BattleUnit& e = BattleParams.Units[i];
    if (UnitInUse(e) && e.UnitState == kUnitActive && e.Sheet.hp > 0) return i;
  }
  return -1;
}

// The one attack a stand-in turn uses: the power given, a recovery delay of 30 frames.
inline void LoadAttack(int16_t power) {
  LoadedAttacks = LoadedAttackSet{};
  LoadedAttacks.records[0].power = power;
  LoadedAttacks.records[0].recoveryDelay = 30;
  LoadedAttacks.count = 1;
  AttackSlot = 0;
}

// A stand-in party turn's frame: in its first the turn starts and aims one attack of the power at the first
// enemy standing (or with leave the party leaves the battle); in the others the attack's script plays.
inline void AttackFirstEnemyOrLeave(int32_t actor, int16_t power, bool leave) {
  if (BattleParams.ActionPhase == 0) {
    if (StartTurnOrLeave(actor, leave)) return;
    if (const int32_t e = FirstEnemyStanding(); e >= 0) BattleParams.Units[actor].Target = e;
    LoadAttack(power);
    BattleParams.ActionPhase = kPhasePartyAttack;
    BattleParams.ActionFrame = 0;
    return;
  }
  if (BattleParams.ActionFrame == 1) FaceTarget(actor);
  RunPartyAttackScript(actor);
}

class DemoBattleTest : public FieldBattleTest {
 protected:
  struct Setting {
    const char* folder;           // the temporary folder's name
    TurnRoutineSet turns;         // the party's and the enemies' turns
    bool tables = false;          // the master tables loaded (and freed after the test)
    const char* movie = nullptr;  // an "Objs" file name that gets the project's movie fixture
  };
  void EnterDemoTown(const Setting& s) {
    const std::string dir = MakeTempDir(s.folder);
    ToolResult demo = CopyDemoDataSet(dir);
    ASSERT_EQ(demo.exitCode, 0) << demo.err;
    folder_ = dir + "/install";
    if (s.movie) {
      WriteFile(folder_ + "/Objs/" + s.movie,
                ReadFile(std::string(VYK_SOURCE_DIR) + "/tests/sound/movies/cinepak.avi"));
    }
    ProgramFolder = folder_;
    plat::SetCurrentDirectory(folder_);
    plat::ClearDrives();
    plat::SetDrive('q', dir + "/disc", plat::kDriveCdrom);
    InitDriveTable(&Drives);
    tables_ = s.tables;
    if (tables_) LoadMasterTables();
    MapState.partySlots[1][0] = 0;
    GameState.records[0].waitBase = 120;
    LoadMap("FL00_S01._AC", 1, &FieldMap, &ground_, &backdrop_, root_);
    SetCurrentMapChipSet(&ground_);
    PlaceFieldPlayer(3, 6);
    turns_.Set(s.turns);
  }
  void TearDown() override {
    BattleRand = GameRandSource();
    if (MovieOpen) CloseMovie();
    if (tables_) FreeMasterTables();
    FieldBattleTest::TearDown();
  }

 private:
  vyktest::ScopedSwap<TurnRoutineSet> turns_{TurnRoutines};
  bool tables_ = false;
};

}  // namespace vyktest
