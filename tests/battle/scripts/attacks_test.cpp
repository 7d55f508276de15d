// The attack scripts: every family's timelines as (phase.frame -> steps) read through a recorder, the ends,
// the hold and its fast-forward, and one real attack of each side end to end with the battle's own rules.
#include "battle/scripts/attacks.h"

#include <string>
#include <vector>

#include "base/program.h"
#include "base/rand.h"
#include "battle/loop.h"
#include "battle/units.h"
#include "gfx/cursor.h"
#include "tests/battle/rules_fixture.h"
#include "tests/support/scoped_swap.h"

namespace vyktest {
namespace {

// The log is shared by the recorder's entries and by Run, which adds the phase changes. The
// lambdas capture nothing, so it has to live outside the fixture, and SetUp and the table loops
// must clear it.
std::vector<std::string> g_log;
// Decides whether the recorder's end entry goes on to run the end step it was handed. With false
// the end is logged but the phase stays where it was, so a script can be watched past its end.
bool g_realEnd = true;

// Reads the phase and frame at the moment of the call, so whoever drives the script must set
// ActionFrame before running it. Frame 11 of phase 5 gives "5.11 ".
std::string Stamp() {
  return std::to_string(BattleParams.ActionPhase) + "." + std::to_string(BattleParams.ActionFrame) + " ";
}
// The entries are matched to the members of ScriptCallSet by position, so a member added or moved
// there must be followed here. The pose, blow and hp entries just log, which means a recorded
// timeline changes no pose and takes no hit points.
const ScriptCallSet kRecorder = {
    [](BattleUnit*, const char* pose, int32_t mode) {
      g_log.push_back(Stamp() + "pose " + pose + " " + std::to_string(mode));
    },
    [](int32_t) { g_log.push_back(Stamp() + "face"); },
    [](const char* name, int32_t x, int32_t y) {
      g_log.push_back(Stamp() + "effect " + name + " " + std::to_string(x) + " " + std::to_string(y));
    },
    [](const char* name) { g_log.push_back(Stamp() + "sound " + name); },
    [](BattleUnit*, BattleUnit*, int32_t power) { g_log.push_back(Stamp() + "blow " + std::to_string(power)); },
    [](BattleUnit*) { g_log.push_back(Stamp() + "hp"); },
    [](EndStep family, BattleUnit* a, BattleUnit* t) {
      // Logged before the end step runs, because that step may change the phase. The stamp
      // therefore still shows the old one: "5.41 end" comes first and Run adds "5.41 -> 100" after
      // it.
      g_log.push_back(Stamp() + "end");
      if (g_realEnd) family(a, t);
    },
    [](const char* name) { g_log.push_back(Stamp() + "movie " + name); },
    [](int32_t, const ScriptStep& s) { g_log.push_back(Stamp() + "call " + s.label); },
};

// Unit 0 is the party member and unit 4 the enemy throughout. Play calls set up an action and run
// it from its first frame, while Party and Enemy carry on with the one already running.
class AttackScriptTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    // Both globals outlive a test, so they are reset here; otherwise a test that turned g_realEnd
    // off would leave later ones without a real end.
    g_log.clear();
    g_realEnd = true;
    BattleUnit& member = Place(0, 5, 8);
    // The pixel positions are fixed by hand, 48 apart on one line, because the effect coordinates
    // expected in the tables are worked out from them.
    member.PixelX = 252, member.PixelY = 200;
    BattleUnit& enemy = Place(4, 6, 8);
    enemy.PixelX = 300, enemy.PixelY = 200;
  }
  // A test that does not call this keeps the calls that were in place, and then g_log receives
  // nothing but the phase changes from Run.
  void Record() { steps_.Set(kRecorder); }
  // The script steps, put back after each test.
  vyktest::ScopedSwap<ScriptCallSet> steps_{ScriptCalls};

  // The party turn's calls from phase 5 on, until the action ends or the frames run out; each phase change
  // a step made is logged as "phase.frame -> new phase".
  void PlayParty(int32_t kind, int32_t slot, int32_t facing, int32_t frames = 100) {
    BattleUnit& a = U(0);
    a.Kind = kind;
    a.Facing = facing;
    a.Target = 4;
    AttackSlot = slot;
    Start(kPhasePartyAttack);
    Party(frames);
  }
  // The enemy turn's calls from phase 4 on; held: the fast-forward's button is held all along (the turn
  // fast-forwards before it raises the frame).
  void PlayEnemy(int32_t kind, int32_t row, int32_t facing, bool held = false, int32_t frames = 200) {
    BattleUnit& a = U(4);
    a.Kind = kind;
    a.Facing = facing;
    a.Target = 0;
    AttackSlot = 0;
    // The row of a case reaches the script as the family of record 0, paired with AttackSlot 0
    // above. The field is cast to eight bits, so a row must lie within 0 to 255.
    LoadedAttacks.records[0].family = static_cast<uint8_t>(row);
    // Kept in the fixture so that a later Enemy call continues with the button in the same state.
    held_ = held;
    Start(kPhaseEnemyAttackHold);
    Enemy(frames);
  }
  static void Start(int32_t phase) {
    BattleParams.ActionPhase = phase;
    // Run raises the frame before it calls the script, so starting from 0 makes the first call see
    // frame 1.
    BattleParams.ActionFrame = 0;
  }
  // More frames of the running action.
  static void Party(int32_t frames) {
    // All progress lives in BattleParams, so calling this again resumes where the last run
    // stopped. PlayParty with 19 frames followed by Party(100) goes on at frame 20.
    Run(frames, false, [] { RunPartyAttackScript(0); });
  }
  void Enemy(int32_t frames) {
    Run(frames, held_, [] { RunEnemyAttackScript(4); });
  }
  template <class Call>
  static void Run(int32_t frames, bool held, Call call) {
    // The limit counts calls across phases, not frames of one phase: 29 calls of hold and 31 of
    // the strike need 60. It also stops a script that never reaches kPhaseDone.
    for (int32_t i = 0; i < frames && BattleParams.ActionPhase != kPhaseDone; ++i) {
      // This comes before the phase is remembered below, so a jump made by the fast-forward is not
      // logged as a change. A skipped hold shows itself by the log starting at 5.1 with no "4.29
      // -> 5".
      if (held) FastForwardEnemyAttack(4);
      // Both values are saved because the call can change them: leaving the hold at 4.29 restarts
      // the count, and the next call is stamped 5.1.
      const int32_t before = BattleParams.ActionPhase, frame = ++BattleParams.ActionFrame;
      call();
      if (BattleParams.ActionPhase != before) {
        g_log.push_back(std::to_string(before) + "." + std::to_string(frame) + " -> " +
                        std::to_string(BattleParams.ActionPhase));
      }
    }
  }
  bool held_ = false;
};

// One expected log for one choice of kind, slot and facing. Facing runs 0 up, 1 right, 2 down, 3
// left, and it can change both the effect's name and its place.
struct PartyCase {
  const char* name;
  int32_t kind, slot, facing;
  std::vector<std::string> steps;
};

// The member stands at (252, 200), its target at (300, 200).
const PartyCase kPartyTimelines[] = {
    {"plain", 1, 0, 1, {"5.1 pose 弱攻撃 0", "5.16 blow 100", "5.26 hp", "5.41 end", "5.41 -> 100"}},
    {"A1 right",
     4,
     1,
     1,
     {"5.1 pose 弱攻撃 0", "5.10 effect EMS7_2 270 181", "5.11 blow 100", "5.20 effect EMS8_2 269 167", "5.21 hp",
      "5.41 end", "5.41 -> 100"}},
    {"A3 left",
     8,
     3,
     3,
     {"5.1 pose 弾剣 0", "5.4 effect E1TAN_S4 235 187", "5.11 blow 100", "5.21 hp", "5.41 end", "5.41 -> 100"}},
    {"B1 gun",
     11,
     0,
     1,
     {"5.1 pose 弱攻撃 0", "5.10 effect EGUNFI12 296 163", "5.15 blow 100", "5.21 hp", "5.31 end", "5.31 -> 100"}},
    {"C2 after the blow",
     21,
     1,
     1,
     {"5.1 pose 弱攻撃 0", "5.10 effect EMS7_2 248 179", "5.15 blow 100", "5.15 effect E4MUL_S 300 200", "5.21 hp",
      "5.36 end", "5.36 -> 100"}},
    {"C3 down",
     21,
     2,
     2,
     {"5.1 pose ゼイゼイ 0", "5.10 effect E4JJ_S21 300 200", "5.20 effect E4JJ_S22 300 200", "5.25 blow 100",
      "5.30 effect E4JJ_S23 300 200", "5.35 hp", "5.46 end", "5.46 -> 100"}},
    {"C3 up",
     21,
     2,
     0,
     {"5.1 pose ゼイゼイ 0", "5.10 effect E4JJ_S11 300 200", "5.20 effect E4JJ_S12 300 200", "5.25 blow 100",
      "5.30 effect E4JJ_S13 300 200", "5.35 hp", "5.46 end", "5.46 -> 100"}},
    {"H1 up, the odd name",
     81,
     1,
     0,
     {"5.1 pose 反撃 0", "5.10 effect EMS8_1 266 159", "5.11 blow 100", "5.21 hp", "5.41 end", "5.41 -> 100"}},
    {"G3 at the target",
     71,
     2,
     1,
     {"5.1 pose 剣 0", "5.10 effect E6NAG_E2 300 200", "5.11 blow 100", "5.21 hp", "5.36 end", "5.36 -> 100"}},
    {"an unlisted slot", 11, 2, 1, {"5.1 end", "5.1 -> 100"}},
    {"an unlisted kind", 999, 0, 1, {"5.1 end", "5.1 -> 100"}},
    {"a slot out of range", 4, 4, 1, {"5.1 end", "5.1 -> 100"}},
};

TEST_F(AttackScriptTest, EachPartyTimelineCallsItsStepsAtTheirFrames) {
  Record();
  for (const PartyCase& c : kPartyTimelines) {
    // Each case needs an empty log, since the comparison is with the whole of it, including order
    // and the closing phase change.
    g_log.clear();
    PlayParty(c.kind, c.slot, c.facing);
    EXPECT_EQ(g_log, c.steps) << c.name;
  }
}

// Like PartyCase, but the timeline is picked by the kind together with the row. Kind 0 shows the
// difference: row 22 has its own strike, while the unlisted row 23 falls back to the generic one.
struct EnemyCase {
  const char* name;
  int32_t kind, row, facing;
  std::vector<std::string> steps;
};

// The enemy stands at (300, 200), facing left toward its target at (252, 200) unless said.
const EnemyCase kEnemyTimelines[] = {
    {"generic (an unknown enemy)",
     999,
     0,
     3,
     {"4.29 -> 5", "5.1 pose 弱攻撃 0", "5.1 face", "5.11 blow 100", "5.31 hp", "5.61 end", "5.61 -> 100"}},
    {"kind 0, its own with the hold",
     0,
     22,
     3,
     {"4.29 -> 5", "5.1 pose 強攻撃 0", "5.1 face", "5.10 effect EMUSKE14 233 161", "5.11 blow 100", "5.21 hp",
      "5.35 end", "5.35 -> 100"}},
    {"kind 0, generic plus",
     0,
     28,
     3,
     {"4.29 -> 5", "5.1 pose 弱攻撃 0", "5.1 face", "5.10 effect EMS4_4 264 176", "5.11 blow 100", "5.31 hp",
      "5.61 end", "5.61 -> 100"}},
    {"kind 0, an unlisted row",
     0,
     23,
     3,
     {"4.29 -> 5", "5.1 pose 弱攻撃 0", "5.1 face", "5.11 blow 100", "5.31 hp", "5.61 end", "5.61 -> 100"}},
    {"kind 8 with its sound",
     8,
     40,
     3,
     {"4.29 -> 5", "5.1 pose 弱攻撃 0", "5.1 face", "5.1 sound E_SWORD2", "5.11 blow 100", "5.31 hp", "5.61 end",
      "5.61 -> 100"}},
    {"kind 25, a counter without facing",
     25,
     64,
     3,
     {"4.29 -> 5", "5.1 pose 反撃 0", "5.14 effect EGUNFI24 264 163", "5.15 blow 100", "5.21 hp", "5.31 end",
      "5.31 -> 100"}},
    {"kind 40, the bark in both phases",
     40,
     30,
     3,
     {"4.20 sound DOG1", "4.29 -> 5", "5.1 pose 弱攻撃 0", "5.1 face", "5.11 blow 100", "5.20 sound DOG1",
      "5.31 hp", "5.61 end", "5.61 -> 100"}},
    {"kind 46, its sound in its own timeline too",
     46,
     57,
     3,
     {"4.29 -> 5", "5.1 pose 強攻撃 0", "5.1 face", "5.1 sound MONST11", "5.5 effect EK_FIR04 272 172",
      "5.21 blow 100", "5.51 hp", "5.65 end", "5.65 -> 100"}},
    {"kind 52, raised by its jump height, the left name",
     52,
     3,
     3,
     {"4.29 -> 5", "5.1 pose 弱攻撃 0", "5.1 face", "5.11 blow 100", "5.18 effect EES17_L 276 153", "5.31 hp",
      "5.61 end", "5.61 -> 100"}},
    {"kind 57, two blows",
     57,
     0,
     3,
     {"4.29 -> 5", "5.1 pose 強攻撃 0", "5.1 face", "5.5 effect EHIT_FIR 252 200", "5.6 blow 100", "5.7 hp",
      "5.31 effect EHIT_ICE 252 200", "5.32 blow 100", "5.33 hp", "5.65 end", "5.65 -> 100"}},
    {"kind 90, no hold",
     90,
     24,
     3,
     {"4.1 pose 弱攻撃 0", "4.10 effect ELS8_4 272 172", "4.11 blow 100", "4.20 effect ELS7_4 272 172", "4.21 hp",
      "4.41 end", "4.41 -> 100"}},
    {"kind 97, the effect before the pose",
     97,
     54,
     3,
     {"4.1 effect EES1_4 272 172", "4.3 pose 弱攻撃 0", "4.11 blow 100", "4.21 hp", "4.36 end", "4.36 -> 100"}},
    {"kind 109, the party's scene",
     109,
     14,
     3,
     {"4.1 pose ゼイゼイ 0", "4.10 effect E4JJ_S21 252 200", "4.20 effect E4JJ_S22 252 200", "4.25 blow 100",
      "4.30 effect E4JJ_S23 252 200", "4.35 hp", "4.46 end", "4.46 -> 100"}},
    {"kind 110, rows 8 and 9 alike",
     110,
     9,
     3,
     {"4.1 pose 弱攻撃 0", "4.6 effect EMS8_4 252 193", "4.11 blow 100", "4.21 hp", "4.36 end", "4.36 -> 100"}},
    {"kind 98 ends at once", 98, 0, 3, {"4.1 end", "4.1 -> 100"}},
};

TEST_F(AttackScriptTest, EachEnemyTimelineCallsItsStepsAtTheirFrames) {
  Record();
  for (const EnemyCase& c : kEnemyTimelines) {
    g_log.clear();
    // The height of the jump, negative being up. The y of 153 expected for kind 52 includes it, so
    // changing this value means changing that row of the table.
    U(4).OffsetY = -15;
    PlayEnemy(c.kind, c.row, c.facing);
    EXPECT_EQ(g_log, c.steps) << c.name;
  }
}

TEST_F(AttackScriptTest, APartyEndRepeatsEveryFrameWhileThePhaseStays) {
  Record();
  g_realEnd = false;
  // The run stops two frames after the end is due at 41. The pose, blow and hp steps fire on their
  // exact frame, but the end fires on 41, 42 and 43, so it is matched from its frame onward.
  PlayParty(1, 0, 1, 43);
  EXPECT_EQ(g_log, (std::vector<std::string>{"5.1 pose 弱攻撃 0", "5.16 blow 100", "5.26 hp", "5.41 end",
                                             "5.42 end", "5.43 end"}));
}

TEST_F(AttackScriptTest, TheFastForwardSkipsOnlyARealHold) {
  Record();
  // With the hold: the strike starts at once, and strikes once.
  PlayEnemy(999, 0, 3, true);
  // The button stays held during phase 5 too, yet the frames run on normally to 61. A fast-forward
  // that acted outside the hold would restart or repeat the strike.
  EXPECT_EQ(g_log, (std::vector<std::string>{"5.1 pose 弱攻撃 0", "5.1 face", "5.11 blow 100", "5.31 hp",
                                             "5.61 end", "5.61 -> 100"}));
  // Without one: the timeline runs on in phase 4 untouched, one blow and one number.
  g_log.clear();
  // Kind 91 with row 26 strikes within phase 4 itself, the phase that is a hold for other kinds.
  // The phase number alone therefore cannot tell the fast-forward whether there is something to
  // skip.
  PlayEnemy(91, 26, 3, true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"4.1 pose 強攻撃 0", "4.10 effect EMS8_4 282 167", "4.11 blow 100",
                                             "4.21 hp", "4.36 end", "4.36 -> 100"}));
}

// The enemy stands at (6, 8). A target at (5, 2) differs in both column and row, and the row
// decides: facing 0, up, and not 3, left. With the target on the same cell the expected facing is
// the 2 it started with.
TEST_F(AttackScriptTest, FaceTargetLetsADifferingRowWin) {
  struct Case {
    int x, y, facing;
  } const cases[] = {{8, 8, 1}, {4, 8, 3}, {7, 9, 2}, {5, 2, 0}, {6, 7, 0}, {6, 8, 2}};
  for (const Case& c : cases) {
    BattleUnit& a = U(4);
    a.Target = 0;
    // Set again for each case so that the direction found for the previous target does not carry
    // over.
    a.Facing = 2;
    U(0).CellX = c.x, U(0).CellY = c.y;
    FaceTarget(4);
    EXPECT_EQ(a.Facing, c.facing) << c.x << "," << c.y;
  }
}

TEST_F(AttackScriptTest, AMovieStepHidesTheCursorAndLeavesTheMoviePlayingOverTheBattle) {
  static const ScriptStep steps[] = {Sound(2, "BANAGURD"), Movie(2, "EFIRE9"), End(3)};
  Record();
  g_realEnd = false;
  Start(kPhasePartyAttack);
  for (int f = 1; f <= 3; ++f) {
    // RunSteps takes the frame as an argument, but the recorder's stamp reads ActionFrame, so the
    // two are kept equal here.
    BattleParams.ActionFrame = f;
    RunSteps(steps, 3, 0, f, EndPartyAttack);
  }
  // Two steps on the same frame both run, in the order of the array. Frame 1 matches none of them
  // and leaves no entry.
  EXPECT_EQ(g_log, (std::vector<std::string>{"5.2 sound BANAGURD", "5.2 movie EFIRE9", "5.3 end"}));
  // The battle's own call (silent, so that no movie file is asked for): the movie is left for the battle
  // frame to show and close.
  steps_.Set(kBattleScriptCalls);
  const uint8_t sound = SoundEnabled;
  SoundEnabled = 0;
  // The cursor is shown and the flag cleared first, so the checks below can pass only through what
  // the step does.
  ShowMouseCursor();
  BattleParams.MoviePlaying = 0;
  // Starting at the second entry with a count of 1 runs the movie step alone, without the sound
  // before it or the end after it.
  RunSteps(steps + 1, 1, 0, 2, EndPartyAttack);
  SoundEnabled = sound;
  EXPECT_FALSE(MouseCursorShown());
  EXPECT_EQ(BattleParams.MoviePlaying, 1);
}

// ---- the real rules ----

class RealAttackTest : public AttackScriptTest {
 protected:
  void SetUp() override {
    AttackScriptTest::SetUp();
    // A fixed seed makes the battle's random draws the same on each run.
    GameSrand(7);
    BattleRand = GameRandSource();
    std::vector<writers::ArchiveItem> items;
    for (const char* name : {"EMS7_2", "EMS8_2", "EFITEM", "EITEM"}) {
      items.emplace_back(std::string(name) + "._OB", writers::WriteFxDefinitionFile({{1, name, 0}}));
    }
    Archive(5, items);
    // The enemy gets no knocked-out pose: a beaten enemy is taken off its cell, while a beaten
    // member stays and changes pose.
    GivePoses(U(0), {"弱攻撃", "防御待機", "ダメージ", "戦闘不能"});
    GivePoses(U(4), {"弱攻撃", "防御待機", "ダメージ"});
    // Marks both cells as taken, so that the end step's clearing of the bit after a knock-out can
    // be seen.
    for (int i : {0, 4}) Cell(U(i).CellX, U(i).CellY) |= kCellOccupied;
    LoadedAttacks.records[0].recoveryDelay = 12;
  }
};

TEST_F(RealAttackTest, APartyAttackStrikesShowsTheLossAndEnds) {
  BattleUnit& member = U(0);
  member.Sheet.str = 100;
  member.Sheet.gauge = 40;
  BattleUnit& enemy = U(4);
  // Stops between the blow and the number: the target already shows its damage pose, but its hit
  // points are untouched and the second effect is not yet due.
  PlayParty(4, 0, 1, 19);
  EXPECT_EQ(PoseOf(member), "弱攻撃");
  EXPECT_EQ(Shown("SpawnEffect"), (std::vector<std::string>{"SpawnEffect EMS7_2 270 181"}));
  EXPECT_EQ(PoseOf(enemy), "ダメージ");
  EXPECT_EQ(enemy.Facing, 3) << "turned toward the blow";
  EXPECT_EQ(enemy.Sheet.hp, 100) << "nothing lost before the number";
  // The blow leaves its result in HitResult and the later hp step applies it, so the amount is
  // read here, before the run goes on.
  const int32_t lost = HitResult.Damage;
  // With a loss of 0 the checks below would hold even if nothing were subtracted, hence the stop.
  ASSERT_GT(lost, 0);
  Party(100);
  EXPECT_EQ(enemy.Sheet.hp, 100 - lost);
  EXPECT_EQ(Shown("Show"), (std::vector<std::string>{"ShowNumber " + std::to_string(lost)}));
  EXPECT_EQ(BattleParams.ActionPhase, kPhaseDone);
  EXPECT_EQ(member.RecoveryDelay, 12);
  EXPECT_EQ(PoseOf(member), "防御待機");
  EXPECT_EQ(PoseOf(enemy), "防御待機");
  EXPECT_EQ(g_log.back(), "5.41 -> 100");
}

TEST_F(RealAttackTest, AKnockOutIsResolvedByTheEndStepAndGivesGaugeBelowTheLimit) {
  // The blow itself raises the gauge by 1 (below 100); the knock-out by 5 more while still below 100.
  struct Case {
    int32_t gauge, after;
  } const cases[] = {{98, 104}, {99, 100}};
  // From 98 the blow gives 99, still below 100, so the knock-out adds 5 and the gauge ends at 104:
  // the limit is a condition, not a cap. From 99 the blow gives 100 and nothing more is added.
  for (const Case& c : cases) {
    BattleUnit& member = U(0);
    member.Sheet.str = 100;
    member.Sheet.gauge = c.gauge;
    BattleUnit& enemy = U(4);
    enemy.Sheet.hp = 5;
    // Frame 26 is the hp step of this timeline and the end comes at 41, so the run halts with the
    // enemy at 0 but not yet removed.
    PlayParty(1, 0, 1, 26);
    EXPECT_EQ(enemy.Sheet.hp, 0);
    EXPECT_NE(Cell(6, 8) & kCellOccupied, 0) << "still standing at the number";
    Party(100);
    EXPECT_EQ(Cell(6, 8) & kCellOccupied, 0) << "removed by the end step";
    EXPECT_EQ(member.Sheet.gauge, c.after) << c.gauge;
    // The end step cleared the bit, so it is put back for the next case.
    Cell(6, 8) |= kCellOccupied;
  }
}

TEST_F(RealAttackTest, ABlowOfNoDamageStillShowsItsNumber) {
  U(0).Sheet.str = 0;  // no strength, no power: no damage
  PlayParty(1, 0, 1);
  EXPECT_EQ(Shown("Show"), (std::vector<std::string>{"ShowNumber 0"}));
  EXPECT_EQ(U(4).Sheet.hp, 100);
}

TEST_F(RealAttackTest, AnEnemyAttackKnocksOutAtTheEndAndMovesItsPatternOn) {
  // The pattern wraps: of 3 entries, positions 0, 1, 2, 0; with none it stays 0.
  struct Case {
    int32_t length, pos, next;
  } const cases[] = {{3, 0, 1}, {3, 1, 2}, {3, 2, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    BattleUnit& enemy = U(4);
    enemy.Sheet.str = 100;
    enemy.PatternLength = c.length;
    enemy.PatternPos = c.pos;
    BattleUnit& member = U(0);
    member.Sheet.hp = 15;
    member.Sheet.gauge = 0;
    enemy.Sheet.gauge = 50;
    // 29 frames of hold and 31 of the strike end exactly on the hp step at 5.31, well before the
    // end at 5.61.
    PlayEnemy(999, 0, 3, false, 29 + 31);
    EXPECT_EQ(member.Sheet.hp, 0) << "the number took it all";
    EXPECT_EQ(PoseOf(member), "ダメージ") << "not knocked out before the end";
    Enemy(100);
    EXPECT_EQ(PoseOf(member), "戦闘不能");
    EXPECT_EQ(enemy.Sheet.gauge, 51) << "the blow's step only, nothing for the knock-out";
    EXPECT_EQ(enemy.PatternPos, c.next) << c.length << " " << c.pos;
    EXPECT_EQ(enemy.RecoveryDelay, 12);
    EXPECT_EQ(BattleParams.ActionPhase, kPhaseDone);
    ClearShown();
  }
}

TEST_F(RealAttackTest, TwoBlowsShowTwoNumbersAndKnockOutOnlyAtTheEnd) {
  std::vector<writers::ArchiveItem> items;
  for (const char* name : {"EHIT_FIR", "EHIT_ICE"}) {
    items.emplace_back(std::string(name) + "._OB", writers::WriteFxDefinitionFile({{1, name, 0}}));
  }
  // Kind 57 asks for these two effects, which the set built in SetUp does not contain.
  Archive(5, items);
  U(4).Sheet.str = 100;
  BattleUnit& member = U(0);
  member.Sheet.hp = 15;
  // 29 frames of hold and 64 of the strike stop one frame short of the end at 5.65, after both hp
  // steps at 5.7 and 5.33.
  PlayEnemy(57, 0, 3, false, 29 + 64);
  EXPECT_EQ(member.Sheet.hp, 0);
  EXPECT_EQ(Shown("Show").size(), 2u) << "two numbers";
  EXPECT_EQ(Shown("SpawnEffect"),
            (std::vector<std::string>{"SpawnEffect EHIT_FIR 252 200", "SpawnEffect EHIT_ICE 252 200"}));
  EXPECT_NE(PoseOf(member), "戦闘不能");
  Enemy(10);
  EXPECT_EQ(PoseOf(member), "戦闘不能");
}

}  // namespace
}  // namespace vyktest
