// The battle loop: the turn order by waits and rand's draws, the turn frame loops' phase protocol, the
// per-frame timers, the camera and the ends of a battle.
#include "battle/loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/grid.h"
#include "battle/units.h"
#include "tests/battle/units_fixture.h"
#include "tests/support/scoped_swap.h"

namespace {

using vyktest::BattleUnitsTest;

struct Turn {
  int slot, frame, wait;
  bool operator==(const Turn&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Turn& t) {
  return o << "{slot " << t.slot << " frame " << t.frame << " wait " << t.wait << "}";
}

// The battle loop with recording turns: each turn refills its actor's wait as a finished action does, and
// `then` may end the battle.
class BattleLoopTest : public BattleUnitsTest {
 protected:
  void SetUp() override {
    BattleUnitsTest::SetUp();
    current_ = this;
  }
  void TearDown() override {
    current_ = nullptr;
    BattleUnitsTest::TearDown();
  }
  static void Record(int32_t slot) {
    BattleUnit& u = BattleParams.Units[slot];
    u.Wait = RefillWait(&u);
    current_->turns_.push_back({slot, BattleParams.BattleFrame, u.Wait});
    if (current_->then_) current_->then_(slot);
  }

  std::vector<Turn> turns_;
  std::function<void(int32_t)> then_;
  // Each turn records itself (a test may put its own party turn here).
  vyktest::ScopedSwap<TurnRoutineSet> routines_{TurnRoutines, TurnRoutineSet{Record, Record}};
  static BattleLoopTest* current_;
};
BattleLoopTest* BattleLoopTest::current_ = nullptr;

// rand from seed 1 (the classic generator: 41, 18467, 6334, ...). Waits start at half a refill: the party's
// 90 gives 45, the enemy's (50 + 41 % 50) x 75 / 75 / 2 = 45; the fading enemy's first refill takes the second
// value. Three waits run out in frame 45: slot 0 acts then, slot 1 and the enemy in the next two frames. The
// enemy fading from the start draws rand in each of its 40 frames, so the standing enemy's refills take the
// 43rd and 44th values (72 and 83; without the fade's draws they would be others).
TEST_F(BattleLoopTest, TurnsGoByWaitsLowestSlotFirstWithRandsDrawsInOrder) {
  Party(0, 90);
  Party(1, 90);
  Enemy(4, 75);
  Enemy(5, 60, 0);  // knocked out before the first frame: it fades
  then_ = [this](int32_t) {
    if (turns_.size() == 6) BattleParams.BattleState = kBattleEscaped;
  };
  RunBattleLoop();
  EXPECT_EQ(turns_,
            (std::vector<Turn>{{0, 45, 90}, {1, 46, 90}, {4, 47, 72}, {4, 119, 83}, {0, 135, 90}, {1, 136, 90}}));
  EXPECT_EQ(BattleParams.BattleState, kBattleEscaped);
  EXPECT_EQ(units_[5].UnitState, kUnitKnockedOut);
  EXPECT_EQ(units_[5].FadeCount, kKnockOutFadeFrames);
}

// The first waits and the refills: a party member's base as it is, an enemy's between 50/75 and 99/75 of its
// base by rand % 50 (0 and 49 pinned by seeds whose first value gives them).
TEST_F(BattleLoopTest, RefillsByWaitBase) {
  struct Case {
    bool party;
    int32_t base;
    uint32_t seed;  // first rand value % 50: seed 1 -> 41, 19 -> 0, 34 -> 49
    int32_t refill;
  } cases[] = {
      {true, 90, 1, 90},  {true, 0, 1, 0},      {false, 75, 19, 50},   {false, 75, 34, 99},
      {false, 75, 1, 91}, {false, 100, 19, 66}, {false, 100, 34, 132},
  };
  for (const Case& c : cases) {
    GameSrand(c.seed);
    BattleUnit& u = c.party ? Party(0, c.base) : Enemy(4, c.base);
    EXPECT_EQ(RefillWait(&u), c.refill) << c.base << " seed " << c.seed;
    std::memset(&u, 0, sizeof u);
  }
  Party(0, 90);
  Enemy(4, 75);
  GameSrand(19);
  ResetUnitsForBattle();
  EXPECT_EQ(units_[0].Wait, 45);
  EXPECT_EQ(units_[4].Wait, 25);
  EXPECT_EQ(BattleParams.ChosenCommand, -1);
}

// A recording script: what each call saw, and the phase it sets at given (phase, frame) pairs.
struct Seen {
  int phase, frame, battleFrame, state;
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << "{phase " << s.phase << " frame " << s.frame << " battle frame " << s.battleFrame << " state "
           << s.state << "}";
}
std::vector<Seen> g_seen;
struct Step {
  int phase, frame, next;
};
std::vector<Step> g_steps;
void RecordingScript(int32_t slot) {
  g_seen.push_back(
      {BattleParams.ActionPhase, BattleParams.ActionFrame, BattleParams.BattleFrame, BattleParams.BattleState});
  if (BattleParams.ActionPhase == 0 && BattleParams.BattleState != kBattleActing) {
    if (IsPartyUnit(BattleParams.Units[slot])) {
      StartPartyTurn(slot);
    } else {
      StartEnemyTurn(slot);
    }
  }
  for (const Step& s : g_steps) {
    if (s.phase == BattleParams.ActionPhase && s.frame == BattleParams.ActionFrame) {
      BattleParams.ActionPhase = s.next;
      BattleParams.ActionFrame = 0;
      return;
    }
  }
}

// The party's turn adds 1 to ActionFrame at the end of a frame, the enemy's at its start: a script sees 1 on
// its first call after a phase change either way. Phase 100 ends the turn at the end of its frame with the
// wait refilled and time running again; a unit transformed at its start goes to phase 35 first.
TEST_F(BattleLoopTest, TurnFramesFollowThePhaseProtocol) {
  struct Case {
    const char* what;
    bool party, transformed;
    std::vector<Step> steps;
    std::vector<Seen> seen;
  } cases[] = {
      {"party", true, false, {{0, 0, 5}, {5, 2, 100}}, {{0, 0, 7, 0}, {5, 1, 8, 1}, {5, 2, 9, 1}}},
      {"party, transformed", true, true, {{0, 0, 100}, {35, 1, 100}}, {{0, 0, 7, 0}, {35, 1, 8, 1}}},
      {"enemy", false, false, {{0, 1, 4}, {4, 2, 100}}, {{0, 1, 7, 0}, {4, 1, 8, 1}, {4, 2, 9, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BattleParams.BattleState = kBattleTimeRuns;
    BattleParams.BattleFrame = 7;
    BattleParams.ActionPhase = BattleParams.ActionFrame = 0;
    BattleUnit& u = c.party ? Party(0, 90) : Enemy(4, 75);
    Enemy(5, 75);
    u.Transformed = c.transformed;
    u.Wait = 0;
    BattleParams.CurrentActor = c.party ? 0 : 4;
    g_seen.clear();
    g_steps = c.steps;
    GameSrand(19);  // an enemy's refill: (50 + 0) x 75 / 75
    if (c.party) {
      RunPartyTurnFrames(0, RecordingScript);
    } else {
      RunEnemyTurnFrames(4, RecordingScript);
    }
    EXPECT_EQ(g_seen, c.seen);
    EXPECT_EQ(BattleParams.BattleFrame, 7 + static_cast<int>(c.seen.size()));
    EXPECT_EQ(BattleParams.BattleState, kBattleTimeRuns);
    EXPECT_EQ(BattleParams.ActionPhase, kPhaseDone);
    EXPECT_EQ(u.Wait, c.party ? 90 : 50);
    EXPECT_EQ(BattleParams.CurrentActor, -1);
    std::memset(&u, 0, sizeof u);
  }
}

// The party's last blow: the turn ends without a wait refill and with time still stopped, so nobody's timers
// run while the last enemy fades its 40 frames; then the battle is won.
TEST_F(BattleLoopTest, TheLastEnemyKnockedOutFadesThenTheBattleIsWon) {
  Party(0, 0);  // acts in frame 0
  Party(1, 200);
  Enemy(4, 75);
  routines_->party = [](int32_t slot) {
    g_steps = {};
    RunPartyTurnFrames(slot, [](int32_t actor) {
      StartPartyTurn(actor);
      BattleParams.Units[4].Sheet.hp = 0;
      BattleParams.ActionPhase = kPhaseDone;
      BattleParams.ActionFrame = 0;
    });
  };
  RunBattleLoop();
  EXPECT_EQ(BattleParams.BattleState, kBattleWon);
  EXPECT_EQ(BattleParams.BattleFrame, 39);  // 40 fade frames: 2 in frame 0 (the turn's and the loop's), 38 more
  EXPECT_EQ(units_[4].FadeCount, kKnockOutFadeFrames);
  EXPECT_EQ(units_[0].Wait, 0);    // no refill
  EXPECT_EQ(units_[1].Wait, 100);  // frozen from the turn on
}

// An escape returns before the units are looked at; a party all out of play without one is wiped out.
TEST_F(BattleLoopTest, EscapeAndWipeOut) {
  struct Case {
    bool escape;
    int32_t result;
  } cases[] = {{true, kBattleEscaped}, {false, kBattleWipedOut}};
  for (const Case& c : cases) {
    Party(0, 0);
    Party(1, 90);
    Enemy(4, 75);
    then_ = [&c](int32_t) {
      BattleParams.Units[0].UnitState = BattleParams.Units[1].UnitState = kUnitOutOfPlay;
      if (c.escape) BattleParams.BattleState = kBattleEscaped;
    };
    turns_.clear();
    BattleParams.BattleState = kBattleTimeRuns;
    RunBattleLoop();
    EXPECT_EQ(BattleParams.BattleState, c.result);
    EXPECT_EQ(BattleParams.BattleFrame, 0);
  }
}

// The timers of one running frame, as a table over a unit record: the stun stops everything else; a recovery
// delay stops the wait; haste takes an extra step and slow skips one on every third BattleFrame.
TEST_F(BattleLoopTest, PartyTimersByFrame) {
  struct Timers {
    int32_t stun, gauge, haste, slow, silence, speedUp, recovery, wait;
    bool operator==(const Timers&) const = default;
  };
  struct Case {
    const char* what;
    int32_t frame;
    Timers before, after;
  } cases[] = {
      {"plain", 0, {0, 0, 0, 0, 0, 0, 0, 9}, {0, 0, 0, 0, 0, 0, 0, 8}},
      {"haste, third frame", 0, {0, 0, 5, 0, 0, 0, 0, 9}, {0, 0, 4, 0, 0, 0, 0, 7}},
      {"haste, other frame", 1, {0, 0, 5, 0, 0, 0, 0, 9}, {0, 0, 4, 0, 0, 0, 0, 8}},
      {"haste to wait 0", 3, {0, 0, 5, 0, 0, 0, 0, 1}, {0, 0, 4, 0, 0, 0, 0, 0}},
      {"slow, third frame", 3, {0, 0, 0, 5, 0, 0, 0, 9}, {0, 0, 0, 4, 0, 0, 0, 9}},
      {"slow, other frame", 4, {0, 0, 0, 5, 0, 0, 0, 9}, {0, 0, 0, 4, 0, 0, 0, 8}},
      {"haste and slow, third", 6, {0, 0, 5, 5, 0, 0, 0, 9}, {0, 0, 4, 4, 0, 0, 0, 8}},
      {"haste and slow, other", 7, {0, 0, 5, 5, 0, 0, 0, 9}, {0, 0, 4, 4, 0, 0, 0, 8}},
      {"haste running out", 0, {0, 0, 1, 0, 0, 0, 0, 9}, {0, 0, 0, 0, 0, 0, 0, 8}},
      {"stun", 0, {2, 150, 5, 5, 5, 5, 3, 9}, {1, 150, 5, 5, 5, 5, 3, 9}},
      {"recovery", 0, {0, 150, 5, 5, 5, 5, 3, 9}, {0, 151, 4, 4, 4, 4, 2, 9}},
      {"gauge below full", 0, {0, 99, 0, 0, 0, 0, 0, 0}, {0, 99, 0, 0, 0, 0, 0, 0}},
      {"gauge at 400", 0, {0, 400, 0, 0, 0, 0, 0, 0}, {0, 401, 0, 0, 0, 0, 0, 0}},
      {"gauge past 400", 0, {0, 401, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    BattleUnit& u = Party(0);
    BattleParams.BattleFrame = c.frame;
    u.StunTimer = c.before.stun;
    u.Sheet.gauge = c.before.gauge;
    u.HasteTimer = c.before.haste;
    u.SlowTimer = c.before.slow;
    u.SilenceTimer = c.before.silence;
    u.SpeedUpTimer = c.before.speedUp;
    u.RecoveryDelay = c.before.recovery;
    u.Wait = c.before.wait;
    u.BarrierTimer = u.PoisonTimer = u.DefenceUpTimer = 4;
    RunPartyTimers(&u);
    EXPECT_EQ((Timers{u.StunTimer, u.Sheet.gauge, u.HasteTimer, u.SlowTimer, u.SilenceTimer, u.SpeedUpTimer,
                      u.RecoveryDelay, u.Wait}),
              c.after)
        << c.what;
    EXPECT_EQ(u.BarrierTimer + u.PoisonTimer + u.DefenceUpTimer, 12) << c.what;
  }
  // A full gauge left unused: 301 running frames from 100 to 401, 0 in the next.
  BattleUnit& u = Party(1);
  u.Sheet.gauge = 100;
  for (int k = 0; k < 301; ++k) RunPartyTimers(&u);
  EXPECT_EQ(u.Sheet.gauge, 401);
  RunPartyTimers(&u);
  EXPECT_EQ(u.Sheet.gauge, 0);
}

// An enemy takes exactly one step a frame, the first that applies, and never reads haste or slow.
TEST_F(BattleLoopTest, EnemyTimersTakeOneStep) {
  struct Case {
    int32_t stun, recovery, wait, haste, slow;
    int32_t stunAfter, recoveryAfter, waitAfter;
  } cases[] = {
      {1, 1, 5, 0, 0, 0, 1, 5}, {0, 1, 5, 0, 0, 0, 0, 5}, {0, 0, 5, 0, 0, 0, 0, 4},
      {0, 0, 5, 9, 0, 0, 0, 4}, {0, 0, 5, 0, 9, 0, 0, 4}, {0, 0, 0, 0, 0, 0, 0, 0},
  };
  BattleParams.BattleFrame = 0;
  for (const Case& c : cases) {
    BattleUnit& u = Enemy(4);
    u.StunTimer = c.stun;
    u.RecoveryDelay = c.recovery;
    u.Wait = c.wait;
    u.HasteTimer = c.haste;
    u.SlowTimer = c.slow;
    RunEnemyTimers(&u);
    EXPECT_EQ(u.StunTimer, c.stunAfter);
    EXPECT_EQ(u.RecoveryDelay, c.recoveryAfter);
    EXPECT_EQ(u.Wait, c.waitAfter);
    EXPECT_EQ(u.HasteTimer, c.haste);
    EXPECT_EQ(u.SlowTimer, c.slow);
  }
}

// The opening pan moves the ground 8 pixels a frame over frames 8 to 15 (row 3 at 15); the edge scroll moves
// it a row a frame between rows 1 and 4; an enemy's turn shows its rows.
TEST_F(BattleLoopTest, TheCamera) {
  struct Pan {
    int32_t waitBase;  // half of it: the frame of the first turn
    int32_t scroll, viewTop;
  } pans[] = {{14, 32, 1}, {16, 40, 1}, {24, 72, 1}, {28, 88, 1}, {30, 96, 3}, {38, 96, 3}};
  for (const Pan& p : pans) {
    Party(0, p.waitBase);
    Enemy(4, 750);
    BattleGround.scrollY = 32;
    BattleParams.ViewTop = 1;
    BattleParams.BattleState = kBattleTimeRuns;
    int32_t scroll = -1, top = -1;
    routines_->party = [](int32_t) { BattleParams.BattleState = kBattleEscaped; };
    RunBattleLoop();
    scroll = BattleGround.scrollY;
    top = BattleParams.ViewTop;
    EXPECT_EQ(BattleParams.BattleFrame, p.waitBase / 2);
    EXPECT_EQ(scroll, p.scroll) << p.waitBase;
    EXPECT_EQ(top, p.viewTop) << p.waitBase;
  }
  struct Edge {
    int32_t scroll, cursorY, after;
  } edges[] = {{32, 0, 32},   {64, 7, 32},    {64, 8, 64},    {128, 7, 96},
               {96, 471, 96}, {96, 472, 128}, {128, 479, 128}};
  for (const Edge& e : edges) {
    BattleGround.scrollY = e.scroll;
    InputState.y = e.cursorY;
    ScrollBattleView();
    EXPECT_EQ(BattleGround.scrollY, e.after) << e.scroll << " " << e.cursorY;
    EXPECT_EQ(BattleParams.ViewTop, e.after / 32);
  }
  struct Jump {
    int32_t cellY, scroll;
  } jumps[] = {{3, 32}, {4, 64}, {12, 64}, {13, 128}};
  for (const Jump& j : jumps) {
    Enemy(4).CellY = j.cellY;
    BattleParams.BattleState = kBattleTimeRuns;
    g_steps = {{0, 1, 100}};
    RunEnemyTurnFrames(4, RecordingScript);
    EXPECT_EQ(BattleGround.scrollY, j.scroll) << j.cellY;
    EXPECT_EQ(BattleParams.ViewTop, j.scroll / 32);
  }
}

}  // namespace
