// The spells: every timeline of both sides as (frame -> steps) read through recorders, the projectile's path,
// the ends of spells that find nobody, and the enchants, heals, revive and drain on the units themselves.
#include "battle/scripts/magic.h"

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "battle/loop.h"
#include "battle/units.h"
#include "tests/battle/rules_fixture.h"
#include "tests/support/scoped_swap.h"

namespace vyktest {
namespace {

// The log shared by the recorders below. They append one line per call, in call order, so
// comparing it as a whole checks the order within a frame as well as the frames. Casting does not
// clear it: a test that casts twice gets both spells' lines unless it clears the log or calls
// Reset in between.
std::vector<std::string> g_log;

int32_t g_frame = 0;  // the frame being run (an end resets ActionFrame)
// The prefix keeps its trailing blank, so a line reads "45 roll 4". Filters further down depend on
// that: " place " needs a blank on both sides, and "41 " matches frame 41 alone at the start of a
// line.
std::string At() { return std::to_string(g_frame) + " "; }
// The index is the pointer's distance from the start of the unit array, so only a null pointer or
// a unit inside BattleParams.Units may be passed. Null gives -1, which no real unit has.
int Index(const BattleUnit* u) { return u ? static_cast<int>(u - BattleParams.Units) : -1; }
std::string N(int32_t v) { return std::to_string(v); }

// The lambdas are matched to the members of ScriptCallSet by position alone, so their order has to
// follow that struct. Empty ones swallow steps that these tests do not check; an effect is written
// down instead of being started.
const ScriptCallSet kSteps = {
    [](BattleUnit* u, const char* pose, int32_t mode) {
      g_log.push_back(At() + "pose " + N(Index(u)) + " " + pose + " " + N(mode));
      // Unlike the other recorders here, this one also changes the unit: the revive test reads the
      // pose back from it afterwards. The facing is passed on as it stands, so a pose step does
      // not turn the unit.
      SetUnitAnimation(u, pose, u->Facing);
      SetAnimationMode(u, mode);
    },
    [](int32_t) {},
    [](const char* name, int32_t x, int32_t y) {
      g_log.push_back(At() + "effect " + name + " " + N(x) + " " + N(y));
    },
    [](const char*) {},
    [](BattleUnit*, BattleUnit*, int32_t) {},
    [](BattleUnit*) {},
    [](EndStep, BattleUnit*, BattleUnit*) {},
    [](const char* name) { g_log.push_back(At() + "movie " + name); },
    [](int32_t, const ScriptStep&) {},  // spells have no call steps
};
// Each target's damage is 10 + its index; the ends are the battle's own after their line.
const MagicCallSet kRules = {
    [](BattleUnit*, int32_t t) {
      // The roll is replaced by a fixed result, so unit 4 takes 14 and unit 5 takes 15. With a
      // different value for each target, a result handed to the wrong unit shows up in the log.
      MagicHitResult = {0, 10 + t};
      g_log.push_back(At() + "roll " + N(t));
    },
    [](BattleUnit*, int32_t t) { g_log.push_back(At() + "face " + N(t)); },
    [](int32_t t) { g_log.push_back(At() + "react " + N(t)); },
    [](BattleUnit* u, int32_t v, int32_t d) {
      // Reads as frame, unit, value and the last argument as passed: "45 result 4 14 30" is unit 4
      // with 14 at frame 45, called with 30. For the drain's caster the value is the HP it pays.
      g_log.push_back(At() + "result " + N(Index(u)) + " " + N(v) + " " + N(d));
    },
    [](BattleUnit* u, int32_t v, int32_t d) {
      g_log.push_back(At() + "number " + N(Index(u)) + " " + N(v) + " " + N(d));
    },
    [](BattleUnit* u, int32_t d) { g_log.push_back(At() + "miss " + N(Index(u)) + " " + N(d)); },
    [](BattleUnit* c, int32_t t) {
      // The damage is read from MagicHitResult before ApplyDamage runs. An area spell rolls for
      // all its targets first and applies later, so "apply 4 14" after a roll for unit 5 proves
      // that the script puts each target's own result back before applying it. Enchants never roll
      // and show the 0 left by Reset.
      g_log.push_back(At() + "apply " + N(t) + " " + N(MagicHitResult.Damage));
      ApplyDamage(c, t);
    },
    [](BattleUnit* c) {
      g_log.push_back(At() + "end");
      // The battle's own end is still needed after the line is written: Cast stops when the action
      // phase is done, and without that a spell would run on to the frame limit.
      EndAction(c);
    },
    [](const char* name, int32_t x, int32_t y) {
      g_log.push_back(At() + "shoot " + name + " " + N(x) + " " + N(y));
      // An arbitrary number for the projectile. The later "place 7" lines show that the script
      // keeps the number it was given and moves that projectile with it.
      return 7;
    },
    [](int32_t i, int32_t x, int32_t y) { g_log.push_back(At() + "place " + N(i) + " " + N(x) + " " + N(y)); },
};

// The random source for BattleRand; its context pointer is not used.
int Zero(void*) { return 0; }

// Tests run in one of two ways. After Reset the battle's real magic rules are in place and a test
// reads the units and what was shown; after Record the rules are replaced by recorders and a test
// compares g_log. The script steps are recorded in both.
class MagicScriptTest : public RulesTest {
 protected:
  // The party caster 0 at cell (5,8) facing right, its friend 1 at (8,8), enemies 4 at (7,8) and 5 at (7,9);
  // the caster aims at cell (7,8). An area of radius 3 round (7,8) holds 0, 4, 1 and 5 in scan order.
  void SetUp() override {
    RulesTest::SetUp();
    Reset();
  }
  // The fixture afresh; the steps recorded, the rules real.
  void Reset() {
    // Tests with a table of cases call this before each one, because a spell leaves HP, MP,
    // facing, elements and phase changed. The order matters: units and grid are rebuilt first,
    // then the four units are put on them.
    ClearShown();
    Units(8);
    Grid(OpenGrid());
    CurrentMagic = MagicRecord{};
    MagicHitResult = {};
    g_log.clear();
    steps_.Set(kSteps);
    // This undoes an earlier Record, so a test that wants the rule calls logged has to call Record
    // again after every Reset.
    magic_.Set(kBattleMagicCalls);
    BattleRand = {Zero, nullptr};  // every status roll succeeds
    // Cells are 48 by 32 pixels. Column 5 gives 5 * 48 + 24 = 264 and row 8 gives 8 * 32 + 24 =
    // 280, which is 8 pixels below the cell's centre at 272. The expected effect positions tell
    // the two apart: 280 comes from the unit, 272 from the cell.
    Put(0, 5, 8, 264, 280);
    Put(1, 8, 8, 408, 280);
    Put(4, 7, 8, 360, 280);
    Put(5, 7, 9, 360, 312);
    BattleUnit& c = U(0);
    c.Facing = 1;
    c.TargetCellX = 7, c.TargetCellY = 8;
    // The heal of spell 35 comes from this value: 100 * 14 / 10 = 140.
    c.Sheet.intel = 100;
    c.Sheet.mp = 50;
    // Left stale on purpose: a script that fell back on Target instead of searching the aimed cell
    // would hit unit 5, and the test with an empty cell would catch it.
    c.Target = 5;  // an earlier action's
    CurrentMagic.areaRadius = 3;
    CurrentMagic.hitPercent = 100;
    // From 50 MP one cast leaves 43, the value checked after every party spell.
    CurrentMagic.mpCost = 7;
    CurrentMagic.recoveryDelay = 33;
    BattleParams.FieldEncounter = 1;
  }
  // The script steps and the magic calls, put back after each test.
  vyktest::ScopedSwap<ScriptCallSet> steps_{ScriptCalls};
  vyktest::ScopedSwap<MagicCallSet> magic_{MagicCalls};
  // Adds to Place what the scripts also need: the pixel position, from which effects and
  // projectiles are placed, and the occupied mark on the cell. The pixels are not worked out from
  // the cell, so the caller has to keep the two in step.
  BattleUnit& Put(int i, int x, int y, int px, int py) {
    BattleUnit& u = Place(i, x, y);
    u.PixelX = px, u.PixelY = py;
    Cell(x, y) |= kCellOccupied;
    return u;
  }
  // Call it after Reset, which installs the real rules again.
  void Record() { magic_.Set(kRules); }
  // The spell's frames from 1 until the action ends (each end logged as "frame -> 100"); the projectile's
  // moves are left out unless asked for.
  static void Cast(int32_t index, int32_t caster, bool enemy, bool moves = false, int32_t frames = 400) {
    // The index is stored in one byte, so values from 0 to 255 arrive unchanged; 255 is the
    // largest a test can try.
    CurrentMagic.index = static_cast<uint8_t>(index);
    BattleParams.ActionPhase = enemy ? 6 : kPhasePartyMagic;
    BattleParams.ActionFrame = 0;
    // The frame limit lets a test stop partway: 7 runs frames 1 to 7 and leaves the action open
    // just before frame 8. It also keeps a script that never ends from hanging the test.
    for (int32_t i = 0; i < frames && BattleParams.ActionPhase != kPhaseDone; ++i) {
      // The counter is raised before the script runs, so the first frame a script sees is 1. The
      // copy is taken before the call because the "-> 100" line still needs the number once the
      // action has ended.
      const int32_t frame = g_frame = ++BattleParams.ActionFrame;
      enemy ? RunEnemyMagicScript(caster) : RunPartyMagicScript(caster);
      if (BattleParams.ActionPhase == kPhaseDone) g_log.push_back(N(frame) + " -> 100");
    }
    if (moves) return;
    // The filter goes over the whole log, including lines from an earlier cast that was not
    // cleared.
    std::vector<std::string> kept;
    for (const std::string& line : g_log) {
      if (line.find(" place ") == std::string::npos) kept.push_back(line);
    }
    g_log = kept;
  }
};

// One spell's index and its full expected log. The lines have to match exactly and in order, with
// nothing extra.
struct SpellCase {
  int32_t index;
  std::vector<std::string> steps;
};

// clang-format off
const SpellCase kPartySpells[] = {
    {0, {"8 effect ECHAR_R 294 240", "40 effect EFIRE1_2 304 260", "45 effect EHIT_FIR 352 260", "45 roll 4",
         "45 face 4", "45 result 4 14 0", "90 apply 4 14", "90 -> 100"}},
    {1, {"8 effect ECHAR_R 294 240", "40 effect EFIRE2 368 280", "90 apply 4 0", "90 -> 100"}},
    {2, {"8 effect ECHAR_R 294 240", "40 shoot EFIRE3_2 314 260", "70 effect EEXPO3 360 266",
         "70 roll 0", "70 react 0", "70 result 0 10 35", "70 roll 4", "70 react 4", "70 result 4 14 35",
         "70 roll 1", "70 react 1", "70 result 1 11 35", "70 roll 5", "70 react 5", "70 result 5 15 35",
         "125 apply 0 10", "125 apply 4 14", "125 apply 1 11", "125 apply 5 15", "125 end", "125 -> 100"}},
    {3, {"8 effect ECHAR_R 294 240", "40 effect EFIRE4 360 280", "45 roll 4", "45 react 4", "70 result 4 14 0",
         "100 apply 4 14", "100 -> 100"}},
    {4, {"8 effect ECHAR_R 294 240", "40 effect EFIRE5 360 280", "40 effect EFIRE5 360 312", "45 roll 4",
         "45 react 4", "45 result 4 14 30", "45 roll 5", "45 react 5", "45 result 5 15 30", "100 apply 4 14",
         "100 apply 5 15", "100 end", "100 -> 100"}},
    // Aimed at its own cell, whose area of radius 3 reaches enemy 4 only.
    {5, {"8 effect ECHAR_R 294 240", "40 effect EFIRE6 360 280", "45 roll 4", "45 react 4", "45 result 4 14 30",
         "80 apply 4 14", "80 end", "80 -> 100"}},
    {6, {"8 effect ECHAR_R 294 240", "40 effect EFIRE7_2 336 260", "45 roll 4", "45 react 4", "45 result 4 14 50",
         "45 roll 5", "45 react 5", "45 result 5 15 50", "120 apply 4 14", "120 apply 5 15", "120 end",
         "120 -> 100"}},
    {7, {"8 effect ECHAR_R 294 240", "40 effect EFIRE8 360 240", "45 roll 4", "45 react 4", "45 result 4 14 80",
         "155 apply 4 14", "155 end", "155 -> 100"}},
    {8, {"8 effect ECHAR_R 294 240", "50 movie EFIRE9", "55 roll 4", "55 react 4", "55 result 4 14 140",
         "55 roll 5", "55 react 5", "55 result 5 15 140", "240 apply 4 14", "240 apply 5 15", "240 end",
         "240 -> 100"}},
    {9, {"8 effect ECHAR_R 294 240", "50 movie EFIRE10", "55 roll 4", "55 react 4", "55 result 4 14 80",
         "55 roll 5", "55 react 5", "55 result 5 15 80", "180 apply 4 14", "180 apply 5 15", "180 end",
         "180 -> 100"}},
    {10, {"8 effect ECHAR_B 294 240", "40 effect EICE1_2 304 260", "45 effect EHIT_ICE 360 260", "45 roll 4",
          "45 face 4", "45 result 4 14 0", "90 apply 4 14", "90 -> 100"}},
    {11, {"8 effect ECHAR_B 294 240", "40 effect EICE2 360 272", "90 apply 4 0", "90 -> 100"}},
    {12, {"8 effect ECHAR_B 294 240", "40 effect EICE3 360 266", "40 roll 0", "40 react 0", "40 result 0 10 35",
          "40 roll 4", "40 react 4", "40 result 4 14 35", "40 roll 1", "40 react 1", "40 result 1 11 35",
          "40 roll 5", "40 react 5", "40 result 5 15 35", "95 apply 0 10", "95 apply 4 14", "95 apply 1 11",
          "95 apply 5 15", "95 end", "95 -> 100"}},
    {13, {"8 effect ECHAR_B 294 240", "40 effect EICE4 360 280", "45 roll 4", "45 react 4", "120 result 4 14 0",
          "150 apply 4 14", "150 -> 100"}},
    {14, {"8 effect ECHAR_B 294 240", "40 effect EICE5 360 280", "40 effect EICE5 360 312", "45 roll 4",
          "45 react 4", "45 result 4 14 60", "45 roll 5", "45 react 5", "45 result 5 15 60", "130 apply 4 14",
          "130 apply 5 15", "130 end", "130 -> 100"}},
    {15, {"8 effect ECHAR_B 294 240", "40 effect EICE6 360 250", "45 roll 4", "45 react 4", "45 result 4 14 60",
          "145 apply 4 14", "145 end", "145 -> 100"}},
    {16, {"8 effect ECHAR_R 294 240", "40 effect EICE7_2 264 280", "45 roll 4", "45 react 4", "45 result 4 14 50",
          "45 roll 5", "45 react 5", "45 result 5 15 50", "120 apply 4 14", "120 apply 5 15", "120 end",
          "120 -> 100"}},
    {17, {"8 effect ECHAR_B 294 240", "40 effect EICE8_1 268 280", "50 effect EICE8_2 360 280", "55 roll 4",
          "55 react 4", "55 result 4 14 60", "125 apply 4 14", "125 end", "125 -> 100"}},
    {18, {"8 effect ECHAR_B 294 240", "50 movie EICE9", "55 roll 4", "55 react 4", "55 result 4 14 100",
          "55 roll 5", "55 react 5", "55 result 5 15 100", "200 apply 4 14", "200 apply 5 15", "200 end",
          "200 -> 100"}},
    {19, {"8 effect ECHAR_G 294 240", "40 effect ETHUN1_2 312 260", "45 roll 4", "45 face 4", "45 result 4 14 40",
          "60 effect EHIT_THU 362 280", "120 apply 4 14", "120 -> 100"}},
    {20, {"8 effect ECHAR_G 294 240", "40 effect ETHUN2 360 280", "90 apply 4 0", "90 -> 100"}},
    {21, {"8 effect ECHAR_G 294 240", "40 effect ETHUN3 360 266", "40 roll 0", "40 react 0", "40 result 0 10 65",
          "40 roll 4", "40 react 4", "40 result 4 14 65", "40 roll 1", "40 react 1", "40 result 1 11 65",
          "40 roll 5", "40 react 5", "40 result 5 15 65", "125 apply 0 10", "125 apply 4 14", "125 apply 1 11",
          "125 apply 5 15", "125 end", "125 -> 100"}},
    {22, {"8 effect ECHAR_G 294 240", "40 effect ETHUN4 360 280", "45 roll 4", "45 react 4", "60 result 4 14 0",
          "90 apply 4 14", "90 -> 100"}},
    {23, {"8 effect ECHAR_G 294 240", "40 effect ETHUN5 360 272", "45 roll 4", "45 react 4", "45 result 4 14 40",
          "45 roll 5", "45 react 5", "45 result 5 15 40", "110 apply 4 14", "110 apply 5 15", "110 end",
          "110 -> 100"}},
    {24, {"8 effect ECHAR_B 294 240", "50 movie ETHUN6", "55 roll 4", "55 react 4", "55 result 4 14 50",
          "155 apply 4 14", "155 end", "155 -> 100"}},
    {25, {"8 effect ECHAR_G 294 240", "40 shoot ETHUN7 294 260", "45 roll 4", "45 react 4", "45 result 4 14 50",
          "45 roll 5", "45 react 5", "45 result 5 15 50", "120 apply 4 14", "120 apply 5 15", "120 end",
          "120 -> 100"}},
    {26, {"8 effect ECHAR_G 294 240", "40 effect ETHUN8 268 280", "45 roll 4", "45 react 4", "45 result 4 14 30",
          "95 apply 4 14", "95 end", "95 -> 100"}},
    {27, {"8 effect ECHAR_G 294 240", "50 movie ETHUN9", "55 roll 4", "55 react 4", "55 result 4 14 90",
          "55 roll 5", "55 react 5", "55 result 5 15 90", "190 apply 4 14", "190 apply 5 15", "190 end",
          "190 -> 100"}},
    {28, {"8 effect ECHAR_BG 294 240", "40 effect EASSIST1 360 272", "110 end", "110 -> 100"}},
    {29, {"8 effect ECHAR_BG 294 240", "40 effect EASSIST2 264 280", "40 effect EASSIST2 360 280",
          "40 effect EASSIST2 408 280", "40 effect EASSIST2 360 312", "45 effect EASSIST2 264 280",
          "45 effect EASSIST2 360 280", "45 effect EASSIST2 408 280", "45 effect EASSIST2 360 312", "110 end",
          "110 -> 100"}},
    {30, {"8 effect ECHAR_BG 294 240", "40 effect EASSIST3 360 272", "150 end", "150 -> 100"}},
    {31, {"8 effect ECHAR_BG 294 240", "40 effect EASSIST4 360 272", "90 end", "90 -> 100"}},
    {32, {"8 effect ECHAR_BG 294 240", "40 effect EASSIST5 360 260", "120 end", "120 -> 100"}},
    {33, {"8 effect ECHAR_BG 294 240", "40 effect EASSIST6 360 260", "90 end", "90 -> 100"}},
    {34, {"8 effect ECHAR_BG 294 240", "40 effect EASSIST7 360 268", "90 end", "90 -> 100"}},
    {35, {"8 effect ECHAR_LG 294 240", "40 effect ELIGHT1 364 260", "90 number 4 -140 0", "130 end", "130 -> 100"}},
    {36, {"8 effect ECHAR_LG 294 240", "40 effect ELIGHT2 264 280", "40 effect ELIGHT2 408 280",
          "75 number 0 -120 0", "75 number 1 -120 0", "100 end", "100 -> 100"}},
    {37, {"8 effect ECHAR_LG 294 240", "40 effect ELIGHT3 360 152", "130 end", "130 -> 100"}},
    {38, {"8 effect ECHAR_LG 294 240", "40 effect ELIGHT4 360 240", "85 number 4 -900 0", "110 end", "110 -> 100"}},
    {39, {"8 effect ECHAR_LG 294 240", "50 movie ELIGHT5", "155 number 0 -200 0", "155 number 1 -200 0",
          "180 end", "180 -> 100"}},
    {40, {"8 effect ECHAR_LG 294 240", "40 effect ELIGHT6 360 260", "100 pose 4 防御待機 1",
          "100 number 4 -1000 0", "140 end", "140 -> 100"}},
    {41, {"8 effect ECHAR_LG 294 240", "50 movie ELIGHT7", "55 number 0 -2000 100", "55 number 1 -2000 100",
          "55 roll 4", "55 react 4", "55 result 4 14 100", "55 roll 5", "55 react 5", "55 result 5 15 100",
          "190 apply 4 14", "190 apply 5 15", "190 end", "190 -> 100"}},
    // The caster (HP 100) pays 50.
    {42, {"8 effect ECHAR_M 294 240", "40 effect EDARK1_1 264 260", "100 effect EDARK1_3 360 260", "110 roll 4",
          "110 face 4", "110 result 4 14 100", "110 result 0 50 100", "250 apply 4 14", "250 -> 100"}},
    {43, {"8 effect ECHAR_M 294 240", "40 effect EDARK2 360 280", "90 end", "90 -> 100"}},
    {44, {"8 effect ECHAR_M 294 240", "40 effect EDARK3 360 290", "40 effect EDARK3 360 322", "100 end",
          "100 -> 100"}},
    {45, {"8 effect ECHAR_M 294 240", "40 effect EDARK4 360 264", "90 roll 4", "90 face 4", "90 result 4 14 0",
          "130 apply 4 14", "130 -> 100"}},
    {46, {"8 effect ECHAR_M 294 240", "40 effect EDARK5 360 280", "150 end", "150 -> 100"}},
    {47, {"8 effect ECHAR_M 294 240", "40 effect EDARK6 364 270", "90 end", "90 -> 100"}},
    {48, {"8 effect ECHAR_M 294 240", "50 movie EDARK7", "60 roll 4", "60 react 4", "60 result 4 14 95",
          "60 roll 1", "60 react 1", "60 result 1 11 95", "60 roll 5", "60 react 5", "60 result 5 15 95",
          "180 apply 4 14", "180 apply 1 11", "180 apply 5 15", "180 end", "180 -> 100"}},
};
// clang-format on

TEST_F(MagicScriptTest, EachPartySpellCallsItsStepsAtTheirFrames) {
  Record();
  // The table must hold one row for each spell index, so adding a spell without its expected steps
  // fails here before any case runs.
  ASSERT_EQ(std::size(kPartySpells), static_cast<size_t>(kMagicIndices));
  for (const SpellCase& c : kPartySpells) {
    Reset();
    Record();
    Cast(c.index, 0, false);
    EXPECT_EQ(g_log, c.steps) << "spell " << c.index;
    // Holds for all spells, whether they hit, heal or enchant: 50 less the cost of 7.
    EXPECT_EQ(U(0).Sheet.mp, 43) << "spell " << c.index;
  }
}

// The enemy caster 4 at (7,8) aims at the caster's cell (5,8), which it faces along its path (left); the area
// of radius 3 round (5,8) holds the party's 0 only.
TEST_F(MagicScriptTest, TheEnemyTwinsDifferOnlyWhereTheyShould) {
  // Spell 45 shows a difference in timing: the party's version rolls at frame 90 and applies at
  // 130, the enemy's rolls at 40 and applies at 90. Spell 0 keeps its frames but puts its bolt and
  // spark at other offsets. The enemy's lists also open with the casting pose at frame 1.
  const SpellCase cases[] = {
      {0,
       {"1 pose 4 魔法 0", "8 effect ECHAR_R 356 240", "40 effect EFIRE1_4 320 260", "45 effect EHIT_FIR 260 266",
        "45 roll 0", "45 face 0", "45 result 0 10 0", "90 apply 0 10", "90 -> 100"}},
      {5,
       {"1 pose 4 魔法 0", "8 effect ECHAR_R 356 240", "40 effect EFIRE6 264 280", "45 roll 0", "45 react 0",
        "45 result 0 10 30", "80 apply 0 10", "80 end", "80 -> 100"}},
      {24,
       {"1 pose 4 魔法 0", "8 effect ECHAR_B 356 240", "50 movie ETHUN6", "55 roll 0", "55 react 0",
        "55 result 0 10 50", "155 apply 0 10", "155 end", "155 -> 100"}},
      // Its own side: itself, its magic 0 healing nothing.
      {36,
       {"1 pose 4 魔法 0", "8 effect ECHAR_LG 356 240", "40 effect ELIGHT2 360 280", "75 number 4 0 0", "100 end",
        "100 -> 100"}},
      {45,
       {"1 pose 4 魔法 0", "8 effect ECHAR_M 356 240", "40 effect EDARK4 264 264", "40 roll 0", "40 face 0",
        "40 result 0 10 0", "90 apply 0 10", "90 -> 100"}},
  };
  for (const SpellCase& c : cases) {
    Reset();
    Record();
    BattleUnit& e = U(4);
    // The pose line at frame 1 appears only for a unit that has this pose, so it must be given
    // after Reset has rebuilt the units.
    GivePoses(e, {"魔法", "防御待機"});
    // A facing other than the expected 3, so the check below proves that the script turned the
    // caster.
    e.Facing = 2;
    e.TargetCellX = 5, e.TargetCellY = 8;
    e.Sheet.mp = 50;
    // The last of three pattern steps: finishing the spell moves the position from 2 back round to
    // 0.
    e.PatternLength = 3, e.PatternPos = 2;
    Cast(c.index, 4, true);
    EXPECT_EQ(g_log, c.steps) << "spell " << c.index;
    EXPECT_EQ(e.Facing, 3) << "spell " << c.index;
    // An enemy casts for free, where a party caster would be down to 43.
    EXPECT_EQ(e.Sheet.mp, 50) << "spell " << c.index;
    EXPECT_EQ(e.PatternPos, 0) << "spell " << c.index;
    EXPECT_EQ(e.TargetCellX, 5) << "no own cell for an enemy";
  }
}

// The glow of frame 8 by the caster's facing, each side at its own offsets: the party caster 0 at (264, 280),
// the enemy 4 at (360, 280) with no target cell, so that it keeps the facing it has.
TEST_F(MagicScriptTest, TheGlowRisesAtItsSidesOffsetInEveryFacing) {
  // dx and dy are added to the caster's pixel position. The party facing 1 gives 264 + 30 = 294
  // and 280 - 40 = 240; the enemy facing 3 gives 360 - 4 = 356 and the same 240. Both pairs also
  // appear in the full timelines.
  struct Case {
    bool enemy;
    int32_t facing, dx, dy;
  } const cases[] = {{false, 0, 8, -50}, {false, 1, 30, -40}, {false, 2, 0, -20}, {false, 3, -30, -40},
                     {true, 0, 0, -50},  {true, 1, 4, -40},   {true, 2, 0, -20},  {true, 3, -4, -40}};
  for (const Case& c : cases) {
    Reset();
    Record();
    const int32_t caster = c.enemy ? 4 : 0;
    BattleUnit& u = U(caster);
    u.Facing = c.facing;
    if (c.enemy) u.TargetCellX = u.TargetCellY = -1;
    // Stops straight after frame 8, so the glow must be the only line. The enemy was given no
    // poses, so no pose line comes before it.
    Cast(0, caster, c.enemy, false, 8);
    const std::string glow = "8 effect ECHAR_R " + N(u.PixelX + c.dx) + " " + N(u.PixelY + c.dy);
    EXPECT_EQ(g_log, std::vector<std::string>{glow}) << (c.enemy ? "enemy" : "party") << " facing " << c.facing;
  }
}

TEST_F(MagicScriptTest, AnEnemyWithoutThePoseOrATargetCellKeepsPoseAndFacing) {
  Record();
  BattleUnit& e = U(4);
  e.Facing = 2;
  e.TargetCellX = e.TargetCellY = -1;
  // One frame is enough, since both the pose and the turn toward the target happen on frame 1.
  Cast(4, 4, true, false, 1);
  EXPECT_EQ(g_log, std::vector<std::string>{});
  EXPECT_EQ(e.Facing, 2);
}

TEST_F(MagicScriptTest, APartyCasterPaysAtFrameEightAndNeverBelowZero) {
  Record();
  U(0).Sheet.mp = 10;
  // Stops one frame short of the payment. Each later Cast starts again from frame 1, so the same
  // caster can be charged several times without a Reset: 10 - 7 = 3, and then 6 - 7 is held at 0.
  Cast(0, 0, false, false, 7);
  EXPECT_EQ(U(0).Sheet.mp, 10);
  Cast(0, 0, false, false, 8);
  EXPECT_EQ(U(0).Sheet.mp, 3);
  U(0).Sheet.mp = 6;
  Cast(0, 0, false, false, 8);
  EXPECT_EQ(U(0).Sheet.mp, 0);
}

TEST_F(MagicScriptTest, AnIndexPastTheTableEndsTheActionAtOnce) {
  Record();
  // Valid indices run from 0 to kMagicIndices - 1, so this is the first one past the end; 255
  // below is the far end of the byte.
  Cast(kMagicIndices, 0, false);
  EXPECT_EQ(g_log, (std::vector<std::string>{"1 end", "1 -> 100"}));
  g_log.clear();
  U(4).PatternLength = 2;
  Cast(255, 4, true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"1 end", "1 -> 100"}));
  // The enemy's pattern still moves on, from 0 to 1, so a bad index costs it one action and does
  // not leave it stuck on the same step.
  EXPECT_EQ(U(4).PatternPos, 1);
}

TEST_F(MagicScriptTest, ASpellThatFindsNobodyEndsAtItsEndFrameWithoutNumberOrStaleTarget) {
  // The aimed cell (10,3) is empty; the caster's Target still names unit 5 of an earlier action.
  const SpellCase cases[] = {
      {0, {"8 effect ECHAR_R 294 240", "40 effect EFIRE1_2 304 260", "90 end", "90 -> 100"}},
      {1, {"8 effect ECHAR_R 294 240", "90 end", "90 -> 100"}},
      {3, {"8 effect ECHAR_R 294 240", "100 end", "100 -> 100"}},
      {8, {"8 effect ECHAR_R 294 240", "50 movie EFIRE9", "240 end", "240 -> 100"}},
      {20, {"8 effect ECHAR_G 294 240", "90 end", "90 -> 100"}},
      // The drain's caster still pays half its HP.
      {42,
       {"8 effect ECHAR_M 294 240", "40 effect EDARK1_1 264 260", "110 result 0 50 100", "250 end", "250 -> 100"}},
  };
  for (const SpellCase& c : cases) {
    Reset();
    Record();
    U(0).TargetCellX = 10, U(0).TargetCellY = 3;
    // Spells 1 and 20 would write this element, so the value is kept from before the cast and
    // compared afterwards on the stale target.
    const int16_t fire = U(5).EquipRows[0].elements[0];
    Cast(c.index, 0, false);
    EXPECT_EQ(g_log, c.steps) << "spell " << c.index;
    EXPECT_EQ(U(5).Sheet.hp, 100) << "spell " << c.index;
    EXPECT_EQ(U(5).EquipRows[0].elements[0], fire) << "spell " << c.index;
    // The spell's delay of 33 is not charged to a caster whose spell found nobody.
    EXPECT_EQ(U(0).RecoveryDelay, 0) << "spell " << c.index;
    EXPECT_EQ(U(0).Sheet.hp, c.index == 42 ? 50 : 100);
  }
}

TEST_F(MagicScriptTest, TheFireProjectileReachesTheCellCentreAtFrame68AndTheExplosionIs6PixelsUp) {
  Record();
  // Worked from the start each time, not added up step by step: at frame 42 x is 314 + 46 * 2 / 28
  // = 317, where adding a truncated step of 1 twice would give 316. At frame 69 the projectile has
  // passed the centre, 46 * 29 / 28 = 47, and x is 361.
  Cast(2, 0, false, true, 70);
  // From (314, 260) to (360, 272): 46 and 12 pixels in 28 steps, each truncated.
  const std::vector<std::string> want = {"41 place 7 315 260", "42 place 7 317 260", "67 place 7 358 271",
                                         "68 place 7 360 272", "69 place 7 361 272", "70 effect EEXPO3 360 266"};
  std::vector<std::string> got;
  for (const std::string& line : g_log) {
    // The last prefix is longer because frame 70 also logs the rolls and results of the explosion,
    // which are not wanted here.
    for (const char* f : {"41 ", "42 ", "67 ", "68 ", "69 ", "70 effect"}) {
      // rfind with position 0 only tries the start of the line, so this asks whether the line
      // begins with f.
      if (line.rfind(f, 0) == 0) got.push_back(line);
    }
  }
  EXPECT_EQ(got, want);
  int moves = 0;
  for (const std::string& line : g_log) moves += line.find(" place ") != std::string::npos;
  EXPECT_EQ(moves, 29) << "frames 41 to 69";
}

TEST_F(MagicScriptTest, TheThunderBoltTruncatesTowardZeroAndStandsStillOnItsHitFrame) {
  Record();
  U(0).Facing = 3;  // left: from (234, 260) to (44, 260), 190 pixels back
  Cast(25, 0, false, true, 70);
  std::vector<std::string> got;
  for (const std::string& line : g_log) {
    if (line.find(" place ") != std::string::npos) got.push_back(line);
  }
  // An assertion that stops the test, because the fixed positions read below would run past the
  // end of a shorter list. Frame 45 rolls the hits and moves nothing, so entry 4 is already frame
  // 46.
  ASSERT_EQ(got.size(), 28u) << "frames 41 to 69 but 45";
  EXPECT_EQ(got[0], "41 place 7 228 260") << "-190/28 is -6, not -7";
  // Frame 44 is 4 steps on: -190 * 4 / 28 is -27, and 234 - 27 = 207. Rounding down would give
  // 206.
  EXPECT_EQ(got[3], "44 place 7 207 260");
  EXPECT_EQ(got[4], "46 place 7 194 260");
  EXPECT_EQ(got[26], "68 place 7 44 260");
  EXPECT_EQ(got[27], "69 place 7 38 260");
}

TEST_F(MagicScriptTest, EnchantsWriteTheElementValuesOfBothRows) {
  // The two sides differ in how much they overwrite. Spell 1 cast by the party sets all five
  // values and clears the last three to 0; cast by an enemy it leaves the last two at the 7 they
  // had.
  struct Case {
    int32_t index;
    bool enemy;
    std::array<int16_t, 5> values;
  } const cases[] = {
      {1, false, {-1, 2, 0, 0, 0}},  {11, false, {0, -1, 2, 0, 0}}, {20, false, {2, 0, -1, 0, 0}},
      {43, false, {0, 0, 0, 2, -1}}, {1, true, {-1, 2, 0, 7, 7}},   {43, true, {7, 7, 7, 2, -1}},
  };
  for (const Case& c : cases) {
    Reset();
    // The enemy 4 enchants its friend 5 at (7,9).
    const int target = c.enemy ? 5 : 4;
    if (c.enemy) U(4).TargetCellX = 7, U(4).TargetCellY = 9;
    for (WeaponRecord& row : U(target).EquipRows) {
      // A value that none of the spells writes, so an element left alone can be told from one set
      // to 0.
      for (int16_t& v : row.elements) v = 7;
    }
    Cast(c.index, c.enemy ? 4 : 0, c.enemy);
    for (const WeaponRecord& row : U(target).EquipRows) {
      EXPECT_EQ(std::vector<int16_t>(row.elements, row.elements + 5),
                std::vector<int16_t>(c.values.begin(), c.values.end()))
          << c.index << (c.enemy ? " enemy" : " party");
    }
    // An enchant goes through the damage step with 0: the target's HP stays the same and no number
    // is shown.
    EXPECT_EQ(U(target).Sheet.hp, 100);
    EXPECT_TRUE(Shown("ShowNumber").empty()) << c.index;
    EXPECT_EQ(BattleParams.ActionPhase, kPhaseDone);
  }
}

TEST_F(MagicScriptTest, HealsKeepHpWithinTheMaximumAndShowTheirAmounts) {
  // Healing is shown as a negative number. Spell 35 turns 500 into 640 and shows -140, and shows
  // the same -140 when 950 is cut at 1000. Spell 38 shows only what was gained: 50 from 950, and 0
  // for a unit already full.
  struct Case {
    int32_t index;
    int32_t hp, maxHp;
    int32_t after;
    std::string shown;
  } const cases[] = {
      {35, 500, 1000, 640, "ShowNumber -140"},
      {35, 950, 1000, 1000, "ShowNumber -140"},  // the formula's amount even when cut
      {38, 950, 1000, 1000, "ShowNumber -50"},   // the exact amount
      {38, 1000, 1000, 1000, "ShowNumber 0"},
      {40, 0, 800, 800, "ShowNumber -800"},
  };
  for (const Case& c : cases) {
    Reset();
    // The target is an enemy of the caster: these heals reach whoever stands on the aimed cell,
    // whatever its side.
    BattleUnit& t = U(4);
    t.Sheet.hp = c.hp, t.Sheet.maxHp = c.maxHp;
    Cast(c.index, 0, false);
    EXPECT_EQ(t.Sheet.hp, c.after) << c.index << " " << c.hp;
    EXPECT_EQ(Shown("ShowNumber"), std::vector<std::string>{c.shown}) << c.index << " " << c.hp;
  }
}

TEST_F(MagicScriptTest, TheReviveStandsAFallenUnitUpButNotAPetrifiedOne) {
  BattleUnit& t = Fallen(1, 9, 9);
  t.PixelX = 456, t.PixelY = 312;
  GivePoses(t, {"防御待機", "戦闘不能"});
  // Set so that the check below shows the revive clearing it.
  t.Guarding = 1;
  U(0).TargetCellX = 9, U(0).TargetCellY = 9;
  Cast(40, 0, false);
  EXPECT_EQ(t.UnitState, kUnitActive);
  EXPECT_EQ(t.Sheet.hp, 1000);
  EXPECT_EQ(t.Guarding, 0);
  EXPECT_EQ(PoseOf(t), "防御待機");
  // Stone gave its cell up; another unit may stand there now.
  t.UnitState = kUnitOutOfPlay;
  // A value between 0 and the maximum, so even a partial heal would show. The same unit is used
  // again without a Reset, which is why the shown numbers are cleared before the second cast.
  t.Sheet.hp = 300;
  ClearShown();
  Cast(40, 0, false);
  EXPECT_EQ(t.UnitState, kUnitOutOfPlay);
  EXPECT_EQ(t.Sheet.hp, 300);
  EXPECT_TRUE(Shown("ShowNumber").empty());
}

TEST_F(MagicScriptTest, TheDrainHalvesTheCasterEvenOnAMissAndLeavesOneHpAlone) {
  // The caster pays half its HP, rounded down: 101 pays 50 and keeps 51, while 1 pays 0 and stays
  // alive. A hit percentage of -1 makes even the fixed roll of 0 miss, and 80 still falls to 40.
  struct Case {
    int32_t hp, after;
    int16_t hitPercent;
    std::vector<std::string> shown;
  } const cases[] = {
      {101, 51, 100, {}},
      {1, 1, 100, {}},
      {80, 40, -1, {"ShowMissMark 100", "ShowMissMark 100"}},  // the enemy's mark and the caster's
  };
  for (const Case& c : cases) {
    Reset();
    U(0).Sheet.hp = c.hp;
    CurrentMagic.hitPercent = c.hitPercent;
    // Ends on frame 110, where the drain rolls and the caster pays, well before the damage is
    // applied at 250. The caster's HP is therefore read with nothing but the payment taken from
    // it.
    Cast(42, 0, false, false, 110);
    EXPECT_EQ(U(0).Sheet.hp, c.after) << c.hp;
    EXPECT_EQ(Shown("ShowMiss"), c.shown) << c.hp;
  }
}

}  // namespace
}  // namespace vyktest
