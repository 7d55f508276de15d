// The special techniques: each timeline as (frame -> steps) read through a recorder, the technique hit's
// cases, and the techniques played with the battle's own rules (the multi-hit number, the random blows, the
// support fire's draws and ammunition, the enemies' doubled blows and their pattern).
#include "battle/scripts/techniques.h"

#include <sstream>
#include <string>
#include <vector>

#include "base/rand.h"
#include "battle/loop.h"
#include "battle/targets.h"
#include "battle/units.h"
#include "tests/battle/rules_fixture.h"
#include "tests/support/scoped_swap.h"

namespace vyktest {
namespace {

// Play puts a member's action into the first of these phases and an enemy's into the second. The
// tests that stop short of the end compare the phase with the same constant to show that the
// technique is still running.
constexpr int32_t kPartyPhase = 15;
constexpr int32_t kEnemyPhase = 8;

// The recorder's lambdas capture nothing, so they share this log. SetUp empties it for each test,
// and a loop that compares the log after every play has to empty it again before the next one.
std::vector<std::string> g_log;

// The frame is read when the step is called, so a line carries the frame at which the step really
// ran, as in "45 blows(100,50)".
std::string F() { return std::to_string(BattleParams.ActionFrame) + " "; }
// The entries are matched to the members of ScriptCallSet by position, so their order here must
// follow the order of that struct. Most lines hold the arguments the step received; the unit
// pointers are left out.
const ScriptCallSet kRecorder = {
    [](BattleUnit*, const char* pose, int32_t mode) {
      g_log.push_back(F() + "pose " + pose + " " + std::to_string(mode));
    },
    [](int32_t) { g_log.push_back(F() + "face"); },
    [](const char* name, int32_t x, int32_t y) {
      // The position arrives already worked out, which is how the tables check the offsets from
      // the user's pixel position: "330 215" for a user at (300, 200) means 30 to the right and 15
      // down.
      g_log.push_back(F() + "effect " + name + " " + std::to_string(x) + " " + std::to_string(y));
    },
    [](const char* name) { g_log.push_back(F() + "sound " + name); },
    [](BattleUnit*, BattleUnit*, int32_t power) { g_log.push_back(F() + "blow " + std::to_string(power)); },
    [](BattleUnit*) { g_log.push_back(F() + "hp"); },
    [](EndStep family, BattleUnit* a, BattleUnit* t) {
      // The one entry that also carries its step out. It logs first and then runs the family it
      // was given, so the closing work of the action still happens while the other steps are
      // merely written down.
      g_log.push_back(F() + "end");
      family(a, t);
    },
    [](const char* name) { g_log.push_back(F() + "movie " + name); },
    [](int32_t, const ScriptStep& s) {
      // Steps without an entry of their own come through here under their label. Value and arg are
      // written even when they are 0, and the name follows after a space if there is one: "50
      // explosion(0,0) EEXPO3".
      std::string line = F() + s.label + "(" + std::to_string(s.value) + "," + std::to_string(s.arg) + ")";
      if (s.name) line += std::string(" ") + s.name;
      g_log.push_back(line);
    },
};

// Cuts a table string at "; " into the lines the recorder would write. An empty string gives no
// lines, and a separator at the very end adds no empty line, so kOpening can stand alone or in
// front of more steps.
std::vector<std::string> Split(const std::string& steps) {
  std::vector<std::string> out;
  std::string::size_type at = 0;
  while (at < steps.size()) {
    const auto end = steps.find("; ", at);
    out.push_back(steps.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return out;
}
// The lines of part that are missing from log in their order.
std::vector<std::string> MissingInOrder(const std::vector<std::string>& log,
                                        const std::vector<std::string>& part) {
  std::vector<std::string> missing;
  // The search goes on from the last match, so a line that stands earlier in the log than its
  // predecessor counts as missing. With the log a, b, c and the part b, a, c the answer is a.
  size_t at = 0;
  for (const std::string& line : part) {
    size_t k = at;
    while (k < log.size() && log[k] != line) ++k;
    // A missing line leaves the position where it was, so the lines after it are still looked for
    // and one gap does not make the rest fail as well.
    if (k == log.size()) {
      missing.push_back(line);
    } else {
      // Going past the match means that a line listed twice needs two entries in the log.
      at = k + 1;
    }
  }
  return missing;
}

// Sets a member at (5,8) beside an enemy at (6,8) and runs techniques frame by frame through Play
// and More. Tests choose their steps through steps_: the recorder to read a timeline, or the
// battle's own steps in the derived class.
class TechniqueTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    g_log.clear();
    Place(0, 5, 8);
    Place(4, 6, 8);
    // The ending hands this delay on to the user, so a RecoveryDelay of 40 after a play shows that
    // the action was really closed.
    LoadedAttacks.records[0].recoveryDelay = 40;
    LoadedAttacks.records[0].range = 3;
  }
  // The script steps, put back after each test.
  vyktest::ScopedSwap<ScriptCallSet> steps_{ScriptCalls};
  // The user at (300, 200) facing right (or as given) with its target at (348, 200); from phase start at
  // frame 0, the frames until the action ends (at most frames).
  void Play(int32_t actor, int32_t id, int32_t frames = 400, int32_t facing = 1) {
    // The opponent is fixed: unit 4 for a member, unit 0 for any enemy.
    const int32_t other = actor == 0 ? 4 : 0;
    BattleUnit& a = U(actor);
    a.PixelX = 300, a.PixelY = 200, a.Facing = facing, a.Target = other;
    U(other).PixelX = 348, U(other).PixelY = 200;
    LoadedAttacks.records[0].family = static_cast<uint8_t>(id);
    // The phase must be set before More runs, because More plays nothing while the phase is still
    // kPhaseDone from an earlier action.
    BattleParams.ActionPhase = actor == 0 ? kPartyPhase : kEnemyPhase;
    // More counts up before it runs a frame, so the technique first sees frame 1 and a call with
    // 27 frames leaves frame 27 just played. With 0 frames Play only prepares the action.
    BattleParams.ActionFrame = 0;
    More(actor, frames);
  }
  // Plays on from the current frame, so the count is relative: 28 more after frame 27 leads to
  // frame 55. It stops early once the action is done, which lets callers pass a generous limit.
  static void More(int32_t actor, int32_t frames) {
    for (int32_t i = 0; i < frames && BattleParams.ActionPhase != kPhaseDone; ++i) {
      ++BattleParams.ActionFrame;
      if (actor < kPartyUnits) {
        RunPartyTechnique(actor);
      } else {
        RunEnemyTechnique(actor);
      }
    }
  }
};

// The steps are written exactly as the recorder logs them, frame included, so a changed label,
// argument or frame shows up as a different line.
struct TimelineCase {
  int32_t actor, id;
  const char* steps;  // "; " between steps
};

// The standing pose is what a user without the pose 発動 gets. It ends in a separator so that
// further steps can be appended directly.
constexpr const char* kOpening = "1 sound BANAGURD; 1 pose 基本待機 0; ";

// Whole timelines, the opening included.
const TimelineCase kWholeTimelines[] = {
    {0, 0,
     "1 sound BANAGURD; 1 pose 基本待機 0; 1 LockTargetOnCell(0,0); 1 attack divided(8,0); 15 pose 真攻守ライン "
     "0; "
     "25 multi-hit blow(75,0); 27 number(0,0); 28 multi-hit blow(75,0); 29 number grown(5,0); "
     "30 effect E1JIN_S2 313 190; 31 multi-hit blow(75,0); 33 number grown(5,0); 34 multi-hit blow(75,0); "
     "36 number grown(5,0); 37 multi-hit blow(75,0); 39 number grown(5,0); 40 multi-hit blow(75,0); "
     "42 number grown(5,0); 43 multi-hit blow(75,0); 45 number grown(5,0); 46 multi-hit blow(75,0); "
     "48 number grown(5,0); 56 hp of the sum, attack restored(0,0); 71 FinishTechniqueHit(0,0); 71 end"},
    {0, 2,
     "1 sound BANAGURD; 1 pose 基本待機 0; 1 PickRandomEnemyTargets(4,0); 15 pose 疾風馬影斬 0; "
     "17 effect EMS7_2 318 181; 20 random blow(0,0) E1JIL_S; 23 effect EMS8_2 317 167; 26 random blow(1,0) "
     "E1JIL_S; "
     "29 effect EMS7_2 318 181; 32 random blow(2,0) E1JIL_S; 35 effect EMS8_2 317 167; 38 random blow(3,0) "
     "E1JIL_S; "
     "70 hp, FinishTechniqueHit(0,0); 70 end"},
    {0, 11,
     "1 sound BANAGURD; 1 pose 基本待機 0; 1 LockTargetOnCell(0,0); 15 pose 落日刀 0; 30 movie E3NAK_S; "
     "45 blows(100,50); 130 hp, FinishTechniqueHit(0,0); 130 end"},
    {0, 12,
     "1 sound BANAGURD; 1 pose 基本待機 0; 1 LockTargetOnCell(0,0); 15 pose 雷電爆裂剣 0; 30 movie E3NOI_S; "
     "45 doubled TechniqueHit(0,80); 160 hp, FinishTechniqueHit(0,0); 160 end"},
    {0, 13,
     "1 sound BANAGURD; 1 pose 基本待機 0; 1 CollectEnemiesInRange(0,0); 15 facing 2(0,0); "
     "15 pose or 弱攻撃(0,0) 塵霧天地; 30 movie E3JIN_S; 45 blows(100,120); 200 hp, FinishTechniqueHit(0,0); 200 "
     "end"},
    {0, 17,
     "1 sound BANAGURD; 1 pose 基本待機 0; 1 CollectEnemiesInRange(0,0); 15 pose facing 2(1,0) 円円殺法; "
     "16 effect E6WON_S 330 215; 20 blows(100,50); 75 pose stopped(0,0); 100 hp, FinishTechniqueHit(0,0); 100 "
     "end"},
    {0, 24,
     "1 sound BANAGURD; 1 pose 基本待機 0; 1 CollectEnemiesInRange(0,0); 1 ammunition and power(0,0); "
     "15 pose 支援射撃 0; 20 effect E7BOMB_S 300 200; 50 explosion(0,0) EEXPO3; 55 blows(100,105); "
     "60 explosion(0,0) EEXPO1; 70 explosion(0,0) EEXPO3; 75 explosion(0,0) EEXPO1; 90 explosion(0,0) EEXPO3; "
     "91 explosion(0,0) EEXPO1; 105 explosion(0,0) EEXPO1; 110 explosion(0,0) EEXPO3; 120 explosion(0,0) EEXPO1; "
     "130 explosion(0,0) EEXPO3; 200 hp, FinishTechniqueHit(0,0); 200 power restored(0,0); 200 end"},
    {4, 11,
     "1 sound BANAGURD; 1 pose 基本待機 0; 1 LockOnTargetUnit(0,0); 15 pose 落日刀 0; 30 movie E3NAK_S; "
     "45 doubled TechniqueHit(0,50); 130 hp, FinishEnemyTechniqueHit(0,0); 130 end"},
    {4, 26,
     "1 sound BANAGURD; 1 pose 基本待機 0; 1 LockOnTargetUnit(0,0); 15 pose 風月斬 0; 22 effect E8PUN_S2 315 182; "
     "45 doubled TechniqueHit(0,30); 100 hp, FinishEnemyTechniqueHit(0,0); 100 end"},
    {4, 29,
     "1 sound BANAGURD; 1 pose 基本待機 0; 1 CollectPartyInRange(0,0); 15 facing 2(0,0); 15 pose 落花無魂剣 0; "
     "50 movie E9NAK_S; 55 blows(100,60); 160 hp, FinishEnemyTechniqueHit(0,0); 160 end"},
    {4, 37,
     "1 sound BANAGURD; 1 pose 基本待機 0; 1 LockOnTargetUnit(0,0); 1 attack divided(3,0); 15 pose 強攻撃 0; "
     "21 effect EGUNFI22 362 160; 25 multi-hit blow(100,0); 27 number(0,0); 29 effect EGUNFI22 362 160; "
     "33 multi-hit blow(100,0); 35 number grown(5,0); 37 effect EGUNFI22 362 160; 41 multi-hit blow(100,0); "
     "43 number grown(5,0); 56 hp of the sum, attack restored(0,0); 71 FinishEnemyTechniqueHit(0,0); 71 end"},
    {4, 50,
     "1 sound BANAGURD; 1 pose 基本待機 0; 1 CollectPartyInRange(0,0); 15 movie EBSPC59; 20 blows(100,30); "
     "90 hp, FinishEnemyTechniqueHit(0,0); 90 end"},
};

// The whole log is compared, so an extra step fails as surely as a missing or a shifted one. The
// 400 frames Play allows are enough, as the longest timeline in the table ends at 200.
TEST_F(TechniqueTest, EachTimelineCallsItsStepsAtTheirFrames) {
  steps_.Set(kRecorder);
  for (const TimelineCase& c : kWholeTimelines) {
    g_log.clear();
    Play(c.actor, c.id);
    EXPECT_EQ(g_log, Split(c.steps)) << (c.actor ? "enemy " : "party ") << c.id;
  }
}

// The other members: the steps that tell them apart, in their order (the opening comes first in each).
const TimelineCase kMemberSteps[] = {
    {0, 5,
     "1 attack divided(6,0); 15 pose 真攻守ライン 0; 25 multi-hit blow(75,0); 27 number(0,0); 29 multi-hit "
     "blow(75,0); "
     "30 effect E1JIN_S2 313 190; 31 number grown(4,0); 33 multi-hit blow(75,0); 35 number grown(4,0); "
     "37 multi-hit blow(75,0); 39 number grown(4,0); 41 multi-hit blow(75,0); 43 number grown(4,0); "
     "45 multi-hit blow(75,0); 47 number grown(4,0); 56 hp of the sum, attack restored(0,0); 71 end"},
    {0, 7,
     "17 effect EMS7_2 324 164; 20 random blow(0,0) E1JIL_S; 23 effect EMS8_2 309 180; 38 random blow(3,0) "
     "E1JIL_S; 70 end"},
    {0, 10,
     "1 CollectEnemiesInRange(0,0); 15 pose 雷撃斬 0; 19 effect E3JUN_S 330 190; 20 blows(100,50); 100 end"},
    {0, 14,
     "1 attack divided(10,0); 15 pose 旋風熱斬 0; 16 effect E4SUN_S2 311 176; 19 multi-hit blow(75,0); "
     "21 number(0,0); 22 multi-hit blow(75,0); 24 number grown(5,0); 29 number grown(5,0); "
     "30 number grown(5,0); 46 multi-hit blow(75,0); 48 number grown(5,0); 71 end"},
    {0, 15,
     "1 LockTargetOnCell(0,0); 15 pose 月影印 0; 19 effect EMS8_2 320 168; 25 effect E4WOL_S 348 200; "
     "25 blows(100,20); 75 hp, FinishTechniqueHit(0,0); 75 end"},
    {0, 18,
     "1 attack divided(5,0); 15 pose 天人影極 0; 16 effect E6ZZI_S2 278 198; 19 multi-hit blow(75,0); "
     "21 effect E6ZZI_S2 278 198; 23 number(0,0); 36 effect E6ZZI_S2 278 198; 45 multi-hit blow(75,0); "
     "47 number grown(5,0); 71 end"},
    {0, 20,
     "15 pose facing 2(1,0) 円円殺法; 16 effect E6WON_S 330 215; 20 blows(100,50); 75 pose stopped(0,0); 100 end"},
    {0, 21, "16 effect E6ZZI_S2 288 160; 19 multi-hit blow(75,0); 36 effect E6ZZI_S2 288 160; 71 end"},
    {0, 32, "15 pose facing 2(0,0) アシュラ; 30 movie E0ASU_S; 45 blows(100,60); 120 end"},
    {0, 33, "15 pose facing 2(0,0) 真アシュラ; 30 movie E0JIN_S; 45 blows(100,120); 200 end"},
    {0, 34, "15 pose facing 2(0,0) 弱攻撃; 30 movie E0CHU_S; 45 blows(100,60); 140 end"},
    {0, 35, "15 pose facing 2(0,0) 弱攻撃; 30 movie E0MET_S; 45 blows(100,120); 200 end"},
    {0, 36, "15 pose facing 2(0,0) 弱攻撃; 30 movie E0STA_S; 45 blows(100,80); 160 end"},
    {4, 10,
     "1 CollectPartyInRange(0,0); 15 pose 雷電斬 0; 19 effect E3JUN_S 330 190; 20 blows(100,50); "
     "100 hp, FinishEnemyTechniqueHit(0,0); 100 end"},
    {4, 12,
     "1 LockOnTargetUnit(0,0); 45 doubled TechniqueHit(0,80); 160 hp, FinishEnemyTechniqueHit(0,0); 160 end"},
    {4, 13,
     "1 CollectPartyInRange(0,0); 15 pose or 弱攻撃(0,0) 塵霧天地; 30 movie E3JIN_S; 45 blows(100,120); 200 end"},
    {4, 14,
     "1 LockOnTargetUnit(0,0); 1 attack divided(10,0); 19 multi-hit blow(100,0); 46 multi-hit blow(100,0); "
     "71 FinishEnemyTechniqueHit(0,0); 71 end"},
    {4, 15, "1 LockOnTargetUnit(0,0); 25 effect E4WOL_S 348 200; 25 blows(100,20); 75 end"},
    {4, 20, "1 CollectPartyInRange(0,0); 15 pose facing 2(1,0) 円円殺法; 75 pose stopped(0,0); 100 end"},
    {4, 21,
     "1 LockOnTargetUnit(0,0); 16 effect E6ZZI_S2 278 198; 19 multi-hit blow(100,0); 45 multi-hit blow(100,0); 71 "
     "end"},
    {4, 27, "15 pose 千波万人撃 0; 30 effect E8CHU_S2 300 157; 45 doubled TechniqueHit(0,30); 100 end"},
    {4, 28, "15 pose 風児熱攻斬 0; 22 effect E9PUN_S2 300 181; 45 doubled TechniqueHit(0,30); 100 end"},
};

// Here the log may hold steps that the table does not name; just the order and presence of the
// named ones are checked. Comparing with an empty list makes a failure print the missing lines
// themselves.
TEST_F(TechniqueTest, EachOtherMemberHasItsOwnSteps) {
  steps_.Set(kRecorder);
  for (const TimelineCase& c : kMemberSteps) {
    g_log.clear();
    Play(c.actor, c.id);
    EXPECT_EQ(MissingInOrder(g_log, Split(std::string(kOpening) + c.steps)), std::vector<std::string>{})
        << (c.actor ? "enemy " : "party ") << c.id;
  }
}

// Both the effect's name and its offset depend on the facing: the last digit is the facing plus
// one, and the offsets from the user run (15,-16), (11,-24), (0,-12) and (-74,-17).
TEST_F(TechniqueTest, Technique14PlacesItsEffectByFacing) {
  struct Case {
    int32_t facing;
    const char* effect;  // at frame 16, the user at (300, 200)
  } const cases[] = {{0, "16 effect E4SUN_S1 315 184"},
                     {1, "16 effect E4SUN_S2 311 176"},
                     {2, "16 effect E4SUN_S3 300 188"},
                     {3, "16 effect E4SUN_S4 226 183"}};
  steps_.Set(kRecorder);
  for (const Case& c : cases) {
    g_log.clear();
    Play(0, 14, 400, c.facing);
    // Other steps are filtered out, so the comparison below also proves that the technique shows
    // one effect and no second one.
    std::vector<std::string> effects;
    for (const std::string& line : g_log) {
      if (line.find(" effect ") != std::string::npos) effects.push_back(line);
    }
    EXPECT_EQ(effects, std::vector<std::string>{c.effect}) << "facing " << c.facing;
  }
}

// The enemies' movie template: no pose, the movie at 15, the blows at 20, the numbers delayed d, the end d + 60.
TEST_F(TechniqueTest, TheMovieTemplateServesFifteenIdsEndingAtTheirDelayPlusSixty) {
  struct Row {
    int32_t first, last;
    const char* movie;
    int32_t delay;
  } const rows[] = {{41, 43, "EBSPC50", 160}, {44, 46, "EBSPC53", 130}, {47, 48, "EBSPC56", 110},
                    {49, 49, "EBSPC58", 100}, {50, 52, "EBSPC59", 30},  {53, 53, "EBSPC62", 140},
                    {54, 54, "EBSPC63", 140}, {55, 55, "EBSPC64", 140}};
  steps_.Set(kRecorder);
  for (const Row& r : rows) {
    for (int32_t id = r.first; id <= r.last; ++id) {
      g_log.clear();
      Play(4, id);
      // For id 41 the delay of 160 gives an end at 220, for id 50 the delay of 30 gives 90, which
      // agrees with the whole timeline listed for id 50 above.
      const std::string end = std::to_string(r.delay + 60);
      EXPECT_EQ(g_log, Split(std::string(kOpening) + "1 CollectPartyInRange(0,0); 15 movie " + r.movie +
                             "; 20 blows(100," + std::to_string(r.delay) + "); " + end +
                             " hp, FinishEnemyTechniqueHit(0,0); " + end + " end"))
          << id;
    }
  }
}

// An id that neither lookup knows must still close the action on its first frame, or the battle
// would wait for an ending that never comes. The value 255 is the largest the family byte can
// hold.
TEST_F(TechniqueTest, AnIdWithoutATimelineEndsAtOnce) {
  steps_.Set(kRecorder);
  for (int32_t actor : {0, 4}) {
    for (int32_t id : {1, 3, 25, 40, 56, 255}) {
      // The list of ids serves both sides, so one that the party does have is passed over for the
      // member.
      if (actor == 0 && FindPartyTechnique(id)) continue;
      g_log.clear();
      // Put back to 0 so that the 40 below must come from this play and not from the id before it.
      U(actor).RecoveryDelay = 0;
      Play(actor, id, 1);
      EXPECT_EQ(BattleParams.ActionPhase, kPhaseDone) << actor << " " << id;
      EXPECT_EQ(U(actor).RecoveryDelay, 40);
      EXPECT_EQ(g_log, std::vector<std::string>{}) << "nothing plays";
    }
  }
  EXPECT_EQ(FindEnemyTechnique(0), nullptr) << "the party's own have no enemy twin";
  EXPECT_EQ(FindPartyTechnique(26), nullptr);
}

TEST_F(TechniqueTest, EveryTechniqueFlashesWhiteOverItsFirstFrames) {
  steps_.Set(kRecorder);
  for (int32_t id : {0, 11}) {
    std::vector<int32_t> levels;
    BattleParams.FlashLevel = 7;
    // No frame is run here; the loop sets the frames itself because it also needs frame 0, which
    // Play skips.
    Play(0, id, 0);
    for (int f = 0; f <= 6; ++f) {
      BattleParams.ActionFrame = f;
      RunPartyTechnique(0);
      levels.push_back(BattleParams.FlashLevel);
      // The 7 is a marker that no flash step writes. At frame 6 it is still there, which shows
      // that the flash has let go of the level after the 0 at frame 5; the peak of 31 is at frame
      // 2.
      BattleParams.FlashLevel = 7;
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{0, 16, 31, 21, 11, 0, 7})) << id;
  }
}

// A single frame is enough, since sound, pose and target lock all fall on frame 1, in this order.
TEST_F(TechniqueTest, TheOpeningPoseIsTheActivationPoseWhenTheUserHasIt) {
  steps_.Set(kRecorder);
  GivePoses(U(0), {"発動"});
  Play(0, 11, 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"1 sound BANAGURD", "1 pose 発動 0", "1 LockTargetOnCell(0,0)"}));
}

// ---- the technique hit ----

struct HitCase {
  const char* name;
  // Changes the prepared pair before the hit is computed, so a case states just what differs from
  // the plain one.
  std::function<void(BattleUnit& a, BattleUnit& t, AttackRecord& r, HitResultRecord& h)> set;
  // The list must be used up exactly: an empty one claims that the hit is decided without any
  // draw, and the 999 of most cases is a guard roll that fails.
  std::vector<int> draws;
  int32_t damage, guard;
  int32_t gauges;  // attacker's and target's gauge after (both start at 0)
};

// The attacker: strength 100, a weapon of attack 4 in use, agility 0, the record's power 5 and hit bonus 10;
// the target: agility 0, defence 0. B = 10 + 5, base 60, 100 x 60 = 6000, scaled 6500: 6 damage.
const HitCase kHitCases[] = {
    {"plain", [](BattleUnit&, BattleUnit&, AttackRecord&, HitResultRecord&) {}, {999}, 6, 0, 1},
    {"no weapon in use",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, HitResultRecord&) { SetUseCounter(&a, 0, 0); },
     {},
     0,
     0,
     0},
    {"weapon of attack 0: base B",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, HitResultRecord&) { a.EquipRows[0].attack = 0; },
     {999},
     2,
     0,
     1},
    {"gun without shots",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, HitResultRecord&) { a.EquipRows[0].id[0] = '2'; },
     {},
     0,
     0,
     0},
    {"gun: the second row's power",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, HitResultRecord&) {
       // A first character of 2 makes the weapon a gun. The hit then needs shots in the second
       // counter and takes its power from the second row: 15 x 8 = 120, 12000, scaled 12500, so 12
       // damage.
       a.EquipRows[0].id[0] = '2';
       SetUseCounter(&a, 1, 5);
       a.EquipRows[1].attack = 8;
     },
     {999},
     12,
     0,
     1},
    {"the gauge bonus (capped at 100)",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, HitResultRecord&) { a.Sheet.gauge = 150; },
     {999},
     12,
     0,
     -1},
    {"the double flag is kept and doubles",
     [](BattleUnit&, BattleUnit&, AttackRecord&, HitResultRecord& h) { h.Double = 1; },
     {999},
     12,
     0,
     1},
    {"ratio 1000 guards without a draw",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, HitResultRecord&) { t.EquipRows[0].guardBonus = 10; },
     {},
     6,
     1,
     1},
    {"ratio 989 rolls: 988 guards",
     [](BattleUnit&, BattleUnit& t, AttackRecord& r, HitResultRecord&) {
       t.Sheet.dex = 989;  // evasion 98 x 1000, accuracy 99: ratio 989
       r.hitBonus = 99;
     },
     {988},
     6,
     1,
     1},
    {"ratio 989 rolls: 989 does not guard",
     [](BattleUnit&, BattleUnit& t, AttackRecord& r, HitResultRecord&) {
       // The same ratio as in the case before, one draw higher. The draw has to lie below the
       // ratio, so 988 guards and 989 does not.
       t.Sheet.dex = 989;
       r.hitBonus = 99;
     },
     {989},
     6,
     0,
     1},
    {"a guarding target doubles the evasion",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, HitResultRecord&) {
       // Doubled, the bonus of 5 becomes 10 against an accuracy of 10, a ratio of 1000, which
       // guards without a roll. Undoubled it would be 500 and would need a draw.
       t.EquipRows[0].guardBonus = 5;
       t.Guarding = 1;
     },
     {},
     6,
     1,
     1},
    {"accuracy 0: no guard and no draw",
     [](BattleUnit&, BattleUnit& t, AttackRecord& r, HitResultRecord&) {
       // The ratio divides by the accuracy, so an accuracy of 0 has to be caught first. Even a
       // guard bonus of 50 then gives no guard.
       r.hitBonus = 0;
       t.EquipRows[0].guardBonus = 50;
     },
     {},
     6,
     0,
     1},
    {"a guard that cuts everything",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, HitResultRecord&) {
       // The guard stays recorded though nothing gets through, and a hit without damage raises
       // neither gauge.
       t.EquipRows[0].guardBonus = 10;
       t.EquipRows[0].guardCut = 100;
     },
     {},
     0,
     1,
     0},
    {"a guard that absorbs everything",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, HitResultRecord&) {
       t.EquipRows[0].guardBonus = 10;
       t.EquipRows[0].guardAbsorb = 60;  // 6000 / 100 x 100 = 6000 - 60000
     },
     {},
     0,
     1,
     0},
    {"a guard that cuts half",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, HitResultRecord&) {
       t.EquipRows[0].guardBonus = 10;
       t.EquipRows[0].guardCut = 50;  // 60 x 50 = 3000, scaled 30 x 100 + 500 = 3500
     },
     {},
     3,
     1,
     1},
    {"a party target without its weapon cannot guard",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, HitResultRecord&) {
       // This id marks a party unit, and its use counter was never set, so it has no weapon in
       // use. With the same bonus and cut the target MON01 guards and takes nothing.
       std::snprintf(t.Id, sizeof t.Id, "20MEMB");
       t.EquipRows[0].guardBonus = 10;
       t.EquipRows[0].guardCut = 100;
     },
     {},
     6,
     0,
     1},
    {"below 1000 scaled: no damage, no gauge",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, HitResultRecord&) { t.Sheet.ac = 95; },
     {999},
     0,
     0,
     0},
    {"a defence of 100: nothing",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, HitResultRecord&) { t.Sheet.ac = 100; },
     {999},
     0,
     0,
     0},
    {"defence up 80 + 20 = 100: nothing",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, HitResultRecord&) {
       // By the arithmetic above, a defence of 80 alone would leave 60 x 20 = 1200, scaled 1700,
       // and so 1 damage; the running timer closes that gap.
       t.Sheet.ac = 80;
       t.DefenceUpTimer = 3;
     },
     {999},
     0,
     0,
     0},
    {"the element: the last of the weapon's, by the target's factor",
     [](BattleUnit& a, BattleUnit& t, AttackRecord&, HitResultRecord&) {
       // Two elements are set with different factors so that the choice shows: the first one's 9
       // would give 54, the last one's 3 gives 18. That is not above 20, so no spread is drawn.
       a.EquipRows[0].elements[0] = -1;
       a.EquipRows[0].elements[2] = -1;
       t.Sheet.elements[0] = 9;
       t.Sheet.elements[2] = 3;  // 3 x 6000 / 100 x 100 + 500 = 18500
     },
     {999},
     18,
     0,
     1},
    {"spread above 20: + 4 % 6 - 3",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, HitResultRecord&) {
       // The second draw is the spread: 4 % 6 - 3 = 1, and 60 + 1 = 61.
       a.EquipRows[0].attack = 40;  // 60000 -> 60500: 60
     },
     {999, 4},
     61,
     0,
     1},
    {"exactly 20: no spread",
     [](BattleUnit& a, BattleUnit&, AttackRecord& r, HitResultRecord&) {
       // Strength 0 adds nothing to the power, so the damage lands on the limit itself. With the
       // limit included, the hit would ask for a second draw that the case does not provide.
       a.EquipRows[0].attack = 1;
       a.Sheet.str = 0;
       r.power = 200;  // B 200: 20000 -> 20500: 20
     },
     {999},
     20,
     0,
     1},
};

TEST_F(TechniqueTest, TheTechniqueHitCases) {
  for (const HitCase& c : kHitCases) {
    BattleUnit a{}, t{};
    std::snprintf(a.Id, sizeof a.Id, "10MEMB");
    std::snprintf(t.Id, sizeof t.Id, "MON01");
    a.Sheet.str = 100;
    // A zeroed unit would carry roster index 0, which the ammunition tests below use for a member
    // with an entry. These two stand outside the battle, so they get none.
    a.RosterIndex = t.RosterIndex = -1;
    a.EquipRows[0].attack = 4;
    // Without a weapon in use the hit stops before any draw with 0 damage, so every case starts
    // with one use and the second case takes it away.
    SetUseCounter(&a, 0, 1);
    AttackRecord r{};
    r.power = 5;
    r.hitBonus = 10;
    HitResultRecord h{};
    // Leftovers from an earlier hit. Damage and guard must be overwritten even where the hit ends
    // early, whereas the double flag is an input that the hit keeps.
    h.Damage = 77;
    h.Guard = 1;
    c.set(a, t, r, h);
    // Read after the case's own changes, because one of them starts the attacker at a gauge of
    // 150.
    const int32_t gaugeBefore = a.Sheet.gauge;
    ScriptedRand rand{c.draws};
    ComputeTechniqueHit(&a, &t, r, rand.Source(), &h);
    EXPECT_EQ(h.Damage, c.damage) << c.name;
    EXPECT_EQ(h.Guard, c.guard) << c.name;
    EXPECT_EQ(rand.used, c.draws.size()) << c.name << ": every scripted draw, no more";
    // A negative entry asks for the opposite: the attacker's gauge must not move. The target's
    // gauge is not looked at then.
    if (c.gauges >= 0) {
      EXPECT_EQ(a.Sheet.gauge - gaugeBefore, c.gauges) << c.name;
      EXPECT_EQ(t.Sheet.gauge, c.gauges) << c.name;
    } else {
      EXPECT_EQ(a.Sheet.gauge, gaugeBefore) << c.name << ": above 100 it does not rise";
    }
  }
}

TEST_F(TechniqueTest, AGunUserSpendsAShotAndItsLastDropsTheAmmunition) {
  BattleUnit& a = U(0);
  BattleUnit& t = U(4);
  // The index points the unit at a roster entry, unlike the loose units of the cases above.
  a.RosterIndex = 0;
  a.Sheet.str = 100;
  a.EquipRows[0].id[0] = '2';
  std::snprintf(a.EquipRows[1].id, sizeof a.EquipRows[1].id, "3AMMO");
  a.EquipRows[1].attack = 8;
  SetUseCounter(&a, 0, 1);
  SetUseCounter(&a, 1, 2);
  ScriptedRand rand{{999, 999}};
  AttackRecord r{};
  // An accuracy above 0 makes each hit roll for a guard, which is what the two draws of 999 are
  // for.
  r.hitBonus = 10;
  ComputeTechniqueHit(&a, &t, r, rand.Source(), &HitResult);
  // One shot goes per hit, 2 to 1 to 0, and the second row keeps its id until the counter reaches
  // 0.
  EXPECT_EQ(UseCounter(a, 1), 1);
  EXPECT_EQ(a.EquipRows[1].id[0], '3');
  ComputeTechniqueHit(&a, &t, r, rand.Source(), &HitResult);
  EXPECT_EQ(UseCounter(a, 1), 0);
  EXPECT_EQ(a.EquipRows[1].id[0], 0) << "the spent ammunition is dropped";
  EXPECT_EQ(Shown("ShowBreakMark"), std::vector<std::string>{}) << "without a break mark";
}

// ---- the techniques with the battle's rules ----

class RealTechniqueTest : public TechniqueTest {
 protected:
  // Turns the recorded fixture into one that plays by the rules: both units get a strength, a
  // weapon in use and poses, so that hits do damage and reactions can be seen.
  void SetUp() override {
    TechniqueTest::SetUp();
    std::vector<writers::ArchiveItem> items;
    for (const char* name :
         {"E1JIN_S2", "E1JIL_S", "EMS7_2", "EMS8_2", "EEXPO1", "EEXPO3", "E7BOMB_S", "E8PUN_S2"}) {
      items.emplace_back(std::string(name) + "._OB", writers::WriteFxDefinitionFile({{1, name, 0}}));
    }
    Archive(5, items);
    for (int i : {0, 4}) {
      GivePoses(U(i), {"防御待機", "ダメージ", "戦闘不能", "真攻守ライン"});
      U(i).Sheet.str = 100;
      U(i).EquipRows[0].attack = 4;
      SetUseCounter(&U(i), 0, 1);
      // Both sides first aim at their own cell. A test that needs a target moves the aim, and the
      // member's is moved to the enemy just below.
      U(i).TargetCellX = U(i).CellX;
      U(i).TargetCellY = U(i).CellY;
    }
    U(0).TargetCellX = 6;                   // the member aims at the enemy's cell
    LoadedAttacks.records[0].hitBonus = 0;  // accuracy 0: no guard roll
    // The cells are marked as taken so that a test can see a knock-out free one again.
    for (int i : {0, 4}) Cell(U(i).CellX, U(i).CellY) |= kCellOccupied;
    // Movies, effects and sounds recorded; the rest as the battle does it.
    steps_.Set(kBattleScriptCalls);
    // These must follow Set, which replaces the whole set of steps and would wipe out the
    // recorders.
    steps_->effect = kRecorder.effect;
    steps_->sound = kRecorder.sound;
    steps_->movie = kRecorder.movie;
  }
};

TEST_F(RealTechniqueTest, AMultiHitShowsOneGrowingNumberAndTakesTheSumAtFrame56) {
  BattleUnit& member = U(0);
  BattleUnit& enemy = U(4);
  Play(0, 0, 27);
  // The user's strength itself is lowered for the duration, 100 / 8 = 12.5 cut to 12, so anything
  // that reads it between frames 1 and 56 sees the small value.
  EXPECT_EQ(member.Sheet.str, 12) << "100 / 8 while it runs";
  EXPECT_EQ(Shown("ShowNumber"), std::vector<std::string>{"ShowNumber " + std::to_string(HitResult.Damage)});
  const int32_t first = HitResult.Damage;
  ASSERT_GT(first, 0);
  More(0, 28);  // to frame 55
  EXPECT_EQ(enemy.Sheet.hp, 100) << "no HP lost before frame 56";
  // The blows fall at frames 25, 28 and so on up to 46, eight in all, and their damage is gathered
  // here until frame 56 takes it from the HP at once.
  EXPECT_EQ(TechniqueScratch[0], 8 * first) << "eight equal blows (no spread below 21)";
  EXPECT_EQ(Shown("ShowNumber"), std::vector<std::string>{"ShowNumber " + std::to_string(8 * first)})
      << "one number, grown to the sum";
  More(0, 1);
  EXPECT_EQ(enemy.Sheet.hp, 100 - 8 * first);
  EXPECT_EQ(member.Sheet.str, 100) << "restored at 56";
  More(0, 14);  // to 70
  EXPECT_EQ(BattleParams.ActionPhase, kPartyPhase);
  More(0, 1);
  // The ending also sets the frame back to 0, ready for the next phase, so frame 71 itself cannot
  // be read afterwards.
  EXPECT_EQ(BattleParams.ActionFrame, 0);
  EXPECT_EQ(BattleParams.ActionPhase, kPhaseDone) << "ends at 71";
  EXPECT_EQ(member.RecoveryDelay, 40);
  EXPECT_EQ(member.Sheet.gauge, 8) << "one per blow; the technique costs none";
}

TEST_F(RealTechniqueTest, AKnockOutOfAMultiHitIsResolvedFromFrame71) {
  BattleUnit& enemy = U(4);
  enemy.Sheet.hp = 1;
  Play(0, 0, 56);
  // The sum is larger than the 1 HP left, and HP stops at 0 instead of going negative.
  EXPECT_EQ(enemy.Sheet.hp, 0);
  EXPECT_EQ(PoseOf(enemy), "ダメージ") << "still standing";
  EXPECT_EQ(enemy.UnitState, kUnitActive);
  More(0, 15);
  // Eight for the blows and 5 for the knock-out, which is granted by the finishing step and not by
  // the blow that emptied the HP.
  EXPECT_EQ(U(0).Sheet.gauge, 8 + 5);
  EXPECT_EQ(enemy.FadeCount, 0);
  EXPECT_EQ(Cell(6, 8) & kCellOccupied, 0) << "its cell freed";
}

TEST_F(RealTechniqueTest, RandomBlowsMayStrikeOneEnemyFourTimesAndRemoveItFourTimes) {
  BattleUnit& enemy = U(4);
  enemy.Sheet.hp = 1;
  Place(5, 9, 12);  // out of range
  // The picks, then per blow the critical roll (accuracy 0: no guard roll; no spread below 21).
  ScriptedRand rand{{0, 0, 0, 0, 99, 99, 99, 99}};
  BattleRand = rand.Source();
  U(0).TargetCellX = 5;  // its own cell: the enemy is 1 step away, range 3
  Play(0, 2);
  EXPECT_EQ(rand.used, 8u);
  EXPECT_EQ(Shown("ShowNumberDelayed").size(), 4u);
  EXPECT_EQ(enemy.Sheet.hp, 0);
  // The later blows still count although the first one already took the last HP: 4 for the blows
  // and 4 x 5 for the finishing steps make 24.
  EXPECT_EQ(U(0).Sheet.gauge, 4 + 4 * 5) << "each finishing step of the fallen enemy gives 5 again";
  EXPECT_EQ(U(5).Sheet.hp, 100);
}

TEST_F(RealTechniqueTest, RandomBlowsWithNobodyInRangeStrikeNobodyAndEndAt70) {
  U(0).TargetCellX = 1, U(0).TargetCellY = 1;
  // No draws are provided, so the pick must notice the empty list before it draws; a remainder by
  // 0 candidates would be undefined.
  ScriptedRand rand{{}};
  BattleRand = rand.Source();
  Play(0, 2, 69);
  EXPECT_EQ(BattleParams.TargetCount, 0);
  More(0, 1);
  EXPECT_EQ(BattleParams.ActionPhase, kPhaseDone);
  EXPECT_EQ(Shown("Show"), std::vector<std::string>{});
  EXPECT_EQ(U(4).Sheet.hp, 100);
}

TEST_F(RealTechniqueTest, SupportFireDrawsEachExplosionsUnitThenItsRiseThenItsSide) {
  Place(5, 7, 8).PixelX = 400;
  U(5).PixelY = 210;
  U(0).TargetCellX = 5;  // enemies 4 and 5 in range
  SetUseCounter(&U(0), 1, 9);
  U(0).EquipRows[1].attack = 9;
  // Frame 50: unit 1 of 2, dy 70 % 120 - 60 = 10, dx 150 % 200 - 100 = 50; frame 55: two critical rolls;
  // frame 60: unit 0, dy 0 - 60, dx 399 % 200 - 100 = 99.
  ScriptedRand rand{{1, 70, 150, 99, 99, 2, 0, 399}};
  BattleRand = rand.Source();
  Play(0, 24, 60);
  EXPECT_EQ(rand.used, 8u);
  // The second enemy stands at (400, 210), so (50, 10) leads to (450, 220). At frame 60 the draw 2
  // % 2 picks the first at (348, 200), and (99, -60) leads to (447, 140).
  EXPECT_EQ(g_log, (std::vector<std::string>{"1 sound BANAGURD", "20 effect E7BOMB_S 300 200",
                                             "50 effect EEXPO3 450 220", "60 effect EEXPO1 447 140"}));
  // The start takes three shots and adds one per target, to make up for the shot a gun user spends
  // on each hit. This user has no gun and spends none, so 9 + 2 - 3 = 8 stay.
  EXPECT_EQ(UseCounter(U(0), 1), 9 + 2 - 3);
  // The half is rounded down, 9 / 2 = 4, so doubling it later would give 8. The full 9 is kept in
  // SavedSecondPower for the ending at frame 200.
  EXPECT_EQ(U(0).EquipRows[1].attack, 4) << "halved while it runs";
  EXPECT_EQ(SavedSecondPower, 9);
}

TEST_F(RealTechniqueTest, SupportFireWithNobodyInRangeShowsNoExplosionsAndEndsAt200) {
  U(0).TargetCellX = 1, U(0).TargetCellY = 1;
  SetUseCounter(&U(0), 1, 5);
  U(0).EquipRows[1].attack = 9;
  ScriptedRand rand{{}};  // a draw would fail
  BattleRand = rand.Source();
  Play(0, 24, 199);
  EXPECT_EQ(g_log, (std::vector<std::string>{"1 sound BANAGURD", "20 effect E7BOMB_S 300 200"}));
  More(0, 1);
  EXPECT_EQ(BattleParams.ActionPhase, kPhaseDone);
  // With no targets nothing is added back, so 5 - 3 = 2.
  EXPECT_EQ(UseCounter(U(0), 1), 2) << "three lower, though no shot was fired";
  EXPECT_EQ(U(0).EquipRows[1].attack, 9) << "the power restored";
}

TEST_F(RealTechniqueTest, SupportFireOfAGunUserEndsThreeShotsLowerAndTheLastDropsTheAmmunition) {
  BattleUnit& a = U(0);
  a.RosterIndex = 0;
  a.EquipRows[0].id[0] = '2';
  std::snprintf(a.EquipRows[1].id, sizeof a.EquipRows[1].id, "3AMMO");
  a.EquipRows[1].attack = 9;
  U(0).TargetCellX = 5;
  // With one enemy in range, 7 + 1 - 3 = 5 and the hit spends one, leaving 4. From 3 it goes to 1
  // and then 0, and reaching 0 in that hit is what drops the ammunition.
  for (int32_t left : {7, 3}) {
    SetUseCounter(&a, 1, left);
    a.EquipRows[1].id[0] = '3';
    BattleParams.ActionPhase = kPartyPhase;
    Play(0, 24, 200);
    EXPECT_EQ(UseCounter(a, 1), left - 3) << left;
    EXPECT_EQ(a.EquipRows[1].id[0], left == 3 ? 0 : '3') << left;
  }
}

TEST_F(RealTechniqueTest, TheReactionTurnsTheTargetAndGuardsWithTheGuardPose) {
  BattleUnit& member = U(0);
  BattleUnit& enemy = U(4);
  // Starts facing up, so that the turn to the left can be told from a facing left as it was.
  enemy.Facing = 0;
  HitResult = {0, 1, 0, 5};
  PlayTechniqueHitReaction(&member, &enemy);
  EXPECT_EQ(enemy.Facing, 3) << "toward the user on its left";
  EXPECT_EQ(PoseOf(enemy), "ダメージ") << "no guard pose: by the damage";
  GivePoses(enemy, {"防御待機", "ダメージ", "戦闘不能", "真攻守ライン", "防御"});
  // The same hit is played again with the guard pose now available; the difference in pose comes
  // from that alone.
  PlayTechniqueHitReaction(&member, &enemy);
  EXPECT_EQ(PoseOf(enemy), "防御");
  HitResult = {0, 0, 0, 0};
  PlayTechniqueHitReaction(&member, &enemy);
  EXPECT_EQ(PoseOf(enemy), "防御待機");
  EXPECT_EQ(enemy.AnimMode, kAnimationLoop);
  // Three reactions but two sounds. The frame is 0 because the reactions are called directly,
  // without a running action.
  EXPECT_EQ(g_log, (std::vector<std::string>{"0 sound BANAGAR2", "0 sound BANAGAR2"}));
}

TEST_F(RealTechniqueTest, TheCircleTechniquesLoopTheirPoseFacingDownAndStopItAt75) {
  BattleUnit& member = U(0);
  GivePoses(member, {"防御待機", "円円殺法"});
  member.TargetCellX = 5;
  for (int32_t id : {17, 20}) {
    Play(0, id, 74);
    // The D at the end is the animation drawn for facing down. It is chosen without turning the
    // unit, whose own facing stays 1, to the right.
    EXPECT_EQ(member.Animations[member.CurrentAnimation].name, std::string("円円殺法D")) << id;
    EXPECT_EQ(member.Facing, 1) << "the user's facing is kept";
    EXPECT_EQ(member.AnimMode, kAnimationLoop);
    More(0, 1);
    EXPECT_EQ(member.AnimMode, 0) << "stopped before the end";
    EXPECT_EQ(BattleParams.ActionPhase, kPartyPhase);
  }
}

// ---- the enemies ----

TEST_F(RealTechniqueTest, TheEnemysTechnique11AndItsOwn26To28StrikeDoubled) {
  BattleUnit& member = U(0);
  U(4).TargetCellX = 5;  // the enemy aims at the member's cell
  for (int32_t id : {11, 26, 27, 28}) {
    member.Sheet.hp = 100;
    // The trial hit works on copies because computing a hit raises the gauges of both units, and
    // the gauge in turn raises the damage. It is repeated per id, as the gauges have grown since
    // the one before.
    BattleUnit enemy = U(4), target = member;
    HitResultRecord single{};
    ComputeTechniqueHit(&enemy, &target, LoadedAttacks.records[0], GameRandSource(), &single);
    ASSERT_GT(single.Damage, 0);
    Play(4, id, 200);
    EXPECT_EQ(BattleParams.ActionPhase, kPhaseDone);
    // The trial starts with the double flag at 0, so twice its damage is what one doubled blow
    // must take.
    EXPECT_EQ(100 - member.Sheet.hp, 2 * single.Damage) << id;
  }
}

TEST_F(RealTechniqueTest, AnEnemyTechniqueEndsWithTheNextPatternEntryWrapping) {
  BattleUnit& e = U(4);
  e.TargetCellX = 5;
  e.PatternLength = 2;
  for (int32_t pos : {0, 1}) {
    e.PatternPos = pos;
    // Technique 26 ends at frame 100, so 99 frames stop just before the end. With two entries the
    // position goes from 0 to 1 and from 1 back to 0.
    Play(4, 26, 99);
    EXPECT_EQ(e.PatternPos, pos) << "not before the end";
    More(4, 1);
    EXPECT_EQ(BattleParams.ActionPhase, kPhaseDone);
    EXPECT_EQ(e.PatternPos, pos == 0 ? 1 : 0);
  }
}

TEST_F(RealTechniqueTest, LockOnTargetUnitFindingNobodyLeavesNoStaleListToStrike) {
  BattleUnit& e = U(4);
  // A list left over from an earlier action that names unit 0. The blows go through this list, so
  // a lock that finds nobody has to empty it or they would strike the old target.
  BattleParams.TargetList[0] = 0;
  BattleParams.TargetCount = 1;
  e.TargetCellX = 10, e.TargetCellY = 10;
  Play(4, 26, 200);
  EXPECT_EQ(BattleParams.TargetCount, 0);
  EXPECT_EQ(U(0).Sheet.hp, 100) << "the last target is not struck";
  EXPECT_EQ(Shown("Show"), std::vector<std::string>{});
}

TEST_F(RealTechniqueTest, LockOnTargetUnitTakesAFallenUnitInPlayButNoneOutOfIt) {
  BattleUnit& e = U(4);
  e.TargetCellX = 5, e.TargetCellY = 8;
  // The unit has no HP but is still in the active state. The lock goes by the state alone, unlike
  // the collectors below, which leave out units without HP.
  U(0).Sheet.hp = 0;
  LockOnTargetUnit(4);
  EXPECT_EQ(Targets(), std::vector<int>{0}) << "HP is not looked at";
  EXPECT_EQ(e.Target, 0);
  EXPECT_EQ(BattleParams.CurrentTarget, 0);
  EXPECT_EQ(e.Facing, 3);
  U(0).UnitState = kUnitKnockedOut;
  LockOnTargetUnit(4);
  EXPECT_EQ(Targets(), std::vector<int>{});
}

TEST_F(TechniqueTest, FaceTargetCellPrefersTheVertical) {
  struct Case {
    int32_t dx, dy, facing;
  } const cases[] = {{1, 0, 1}, {-1, 0, 3}, {0, 1, 2}, {0, -1, 0}, {1, 1, 2}, {-1, -1, 0}, {3, -1, 0}, {0, 0, 7}};
  for (const Case& c : cases) {
    BattleUnit& u = U(4);
    // 7 is none of the four directions, 0 up, 1 right, 2 down and 3 left, so it shows when the
    // facing was not touched, as for a target on the own cell.
    u.Facing = 7;
    u.TargetCellX = u.CellX + c.dx, u.TargetCellY = u.CellY + c.dy;
    FaceTargetCell(4);
    // Any difference in rows decides, however small: 3 columns right and 1 row up still gives up.
    EXPECT_EQ(u.Facing, c.facing) << c.dx << "," << c.dy;
  }
}

TEST_F(TechniqueTest, TheCollectorsTakeTheLivingOfTheirSideBelowTheRangeInRowOrder) {
  // The target cell (5,8); range 3: path steps 0 to 2.
  U(0).TargetCellX = 5, U(0).TargetCellY = 8;
  U(4).CellX = 7;     // 2 steps
  Place(5, 5, 6);     // 2 steps, an earlier row
  Place(6, 8, 8);     // 3 steps: out
  Place(7, 5, 9, 0);  // no HP
  Place(1, 4, 8);     // a party member
  CollectEnemiesInRange(0);
  // The order follows the grid and not the unit numbers: unit 5 in row 6 comes before unit 4 in
  // row 8. The random picks index into such a list, so its order matters.
  EXPECT_EQ(Targets(), (std::vector<int>{5, 4}));
  U(4).TargetCellX = 5, U(4).TargetCellY = 8;
  CollectPartyInRange(4);
  // Within a row the smaller column comes first, so unit 1 at (4,8) precedes unit 0 at (5,8). A
  // unit on the target cell itself is 0 steps away and counts.
  EXPECT_EQ(Targets(), (std::vector<int>{1, 0}));
}

TEST_F(TechniqueTest, TheRandomPickHasRoomForTwentySevenCandidates) {
  Units(40);
  Place(0, 1, 1);
  LoadedAttacks.records[0].range = 99;
  U(0).TargetCellX = 1, U(0).TargetCellY = 1;
  // Twelve to a row from (2,3) on, so row order equals unit order and candidate n is unit 4 + n.
  // The last of the 28 is unit 31.
  for (int i = 0; i < 28; ++i) Place(4 + i, 2 + i % 12, 3 + i / 12);
  ScriptedRand rand{{26, 27, 53, 0}};  // 27 candidates: 26, 0, 26, 0
  BattleRand = rand.Source();
  PickRandomEnemyTargets(0, 4);
  // With 27 kept, the draw 27 % 27 = 0 picks unit 4 and 53 % 27 = 26 picks unit 30. With room for
  // 28, the draw 27 would have picked unit 31.
  EXPECT_EQ(Targets(), (std::vector<int>{30, 4, 30, 4})) << "the 28th enemy is never drawn";
}

}  // namespace
}  // namespace vyktest
