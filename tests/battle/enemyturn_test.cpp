// Enemy turns on drawn grids: the kinds, the pattern count, the move plan and the attack's target with
// scripted random values, the choice of the action (silence, targets, special battles), the spells' aims, and
// whole turns with stub scripts (the walk, the attack, the fast-forward).
#include "battle/enemyturn.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/enemygroup.h"
#include "battle/loop.h"
#include "gfx/input.h"
#include "platform/headless/control.h"
#include "tests/battle/rules_fixture.h"
#include "tests/support/scoped_swap.h"

namespace vyktest {
namespace {

constexpr int kSpells = 49;

class EnemyTurnTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    records_.assign(4, EnemyRecord{});
    BattleParams.EnemyRecords = records_.data();
    attacks_[0] = Attack("ATT_MN01", 1);
    attacks_[1] = Attack("ATT_LONG", 2);
    AttackTable = {2, attacks_};
    // Spell row k is magic index k ("M00" .. "M48"), each with a selection range of 2.
    for (int k = 0; k < kSpells; ++k) {
      std::snprintf(spells_[k].code, sizeof spells_[k].code, "M%02d", k);
      spells_[k].selectionRange = 2;
    }
    MagicTable = {kSpells, spells_};
  }
  void TearDown() override {
    AttackTable = {};
    MagicTable = {};
    BattleParams.EnemyRecords = nullptr;
    RulesTest::TearDown();
  }
  static AttackRecord Attack(const char* code, int16_t range) {
    AttackRecord r{};
    std::snprintf(r.code, sizeof r.code, "%s", code);
    r.range = range;
    return r;
  }
  // The enemy in the slot with its pattern entries (up to 8, each 12 bytes, copied without their NUL).
  void Patterns(int slot, std::vector<std::string> codes) {
    EnemyRecord& r = records_[static_cast<size_t>(slot - kPartyUnits)];
    std::memset(r.patterns, 0, sizeof r.patterns);
    for (size_t i = 0; i < codes.size(); ++i) std::memcpy(r.patterns[i], codes[i].data(), codes[i].size());
    CountActionPatterns();
  }
  // Occupancy from the units, then the turn's start (time stopped, the move range marked).
  void StartTurn(int slot, int sp) {
    U(slot).Sheet.sp = sp;
    RefreshOccupancy();
    StartEnemyTurn(slot);
  }
  std::string TargetCell(int slot) {
    return std::to_string(U(slot).TargetCellX) + "," + std::to_string(U(slot).TargetCellY);
  }
  void Script(std::vector<int> values) {
    rand_ = ScriptedRand{std::move(values)};
    BattleRand = rand_.Source();
  }

  std::vector<EnemyRecord> records_;
  AttackRecord attacks_[2];
  MagicRecord spells_[kSpells];
  // The enemies' scripts, put back after each test.
  vyktest::ScopedSwap<EnemyScriptSet> scripts_{EnemyScripts};
  ScriptedRand rand_;
};

TEST_F(EnemyTurnTest, KindsAndFlyingOffsets) {
  struct Case {
    const char* id;
    int32_t kind, offsetY;
  } cases[] = {
      {"02EG01", 0, 0},   {"04E_RHI", 111, 0}, {"03BAT01", 65, -15}, {"03CTP2", 75, -15},
      {"03CTP01", 55, 0}, {"03TEL01", 68, 0},  {"02EG0", 999, 0},    {"END", 999, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    BattleUnit u{};
    std::snprintf(u.Id, sizeof u.Id, "%s", c.id);
    plat::headless::ClearTrace();
    LookUpEnemyId(&u);
    EXPECT_EQ(u.Kind, c.kind);
    EXPECT_EQ(u.OffsetY, c.offsetY);
    bool notice = false;
    for (const std::string& line : plat::headless::TraceLines()) {
      notice = notice || line == std::string("msgbox Enemy ID not Found | ") + c.id + " -> ok (default)";
    }
    EXPECT_EQ(notice, c.kind == 999);
  }
}

TEST_F(EnemyTurnTest, PatternCountEndsAtTheFirstEmptyEntryAndAtEight) {
  Place(4, 2, 2);
  Place(5, 3, 2);
  Place(6, 4, 2);
  Patterns(4, {"A1", "M2", "S3"});
  std::memcpy(records_[1].patterns, std::string(96, 'A').data(), 96);  // eight entries without a NUL
  U(4).PatternPos = U(5).PatternPos = 5;
  CountActionPatterns();
  EXPECT_EQ(U(4).PatternLength, 3);
  EXPECT_EQ(U(5).PatternLength, 8);
  EXPECT_EQ(U(6).PatternLength, 0);
  EXPECT_EQ(U(5).PatternPos, 0);
}

// The move plan: who the enemy goes for and which of the best cells it takes, with the scripted draw.
TEST_F(EnemyTurnTest, MovePlan) {
  struct Case {
    const char* name;
    int sp;
    std::vector<std::pair<int, std::pair<int, int>>> units;  // slot, cell; the mover is the last
    std::vector<std::string> walls;                          // "x,y" blocked cells
    int draw;
    int target;
    std::string cell;
  } cases[] = {
      {"the nearer member", 2, {{0, {7, 14}}, {1, {11, 8}}, {4, {7, 8}}}, {}, 0, 1, "9,8"},
      {"equal distance: the lower slot", 2, {{0, {11, 8}}, {1, {3, 8}}, {4, {7, 8}}}, {}, 0, 0, "9,8"},
      {"nobody reachable: slot 4, which is the mover itself, so it stays",
       2,
       {{0, {1, 1}}, {4, {7, 8}}},
       {"2,1", "1,2", "2,2"},
       0,
       4,
       "7,8"},
      {"nobody reachable: toward slot 4",
       2,
       {{0, {1, 1}}, {4, {7, 13}}, {5, {7, 8}}},
       {"2,1", "1,2", "2,2"},
       0,
       4,
       "7,10"},
      // Toward (1, 1) from (12, 12) with 4 points: five cells of the range are 18 steps away; the scan stops
      // at the fourth, so a draw of 4 takes the first, never the fifth (8, 12).
      {"four candidates at most, in row order", 4, {{0, {1, 1}}, {4, {12, 12}}}, {}, 4, 0, "12,8"},
      {"the fourth candidate", 4, {{0, {1, 1}}, {4, {12, 12}}}, {}, 3, 0, "9,11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Units(8);
    Grid(OpenGrid());
    for (const std::string& w : c.walls) Cell(std::stoi(w), std::stoi(w.substr(w.find(',') + 1))) = kCellBlocked;
    for (const auto& [slot, cell] : c.units) Place(slot, cell.first, cell.second);
    const int mover = c.units.back().first;
    StartTurn(mover, c.sp);
    Script({c.draw});
    EXPECT_EQ(PlanEnemyMove(mover), 1);
    EXPECT_EQ(U(mover).Target, c.target);
    EXPECT_EQ(TargetCell(mover), c.cell);
    EXPECT_EQ(rand_.used, 1u);
  }
}

// The attack check along the four lines: the range, what stops a line, and the draw among the members found.
TEST_F(EnemyTurnTest, AttackTarget) {
  struct Case {
    const char* name;
    std::vector<std::string> patterns;
    std::vector<std::pair<int, std::pair<int, int>>> units;  // besides the enemy, slot 4 at (7, 8)
    const char* wall;
    std::vector<int> draws;
    int answer;
    int target;
    int facing;
  } cases[] = {
      {"no pattern: the default attack reaches 1 cell", {}, {{0, {7, 9}}}, nullptr, {0}, 1, 0, 2},
      {"the default attack does not reach 2 cells", {}, {{0, {7, 10}}}, nullptr, {}, 0, -1, 0},
      {"range 2 over an empty cell", {"ATT_LONG"}, {{0, {9, 8}}}, nullptr, {0}, 1, 0, 1},
      {"range 2, an enemy between", {"ATT_LONG"}, {{0, {9, 8}}, {5, {8, 8}}}, nullptr, {}, 0, -1, 0},
      {"range 2, a block between", {"ATT_LONG"}, {{0, {9, 8}}}, "8,8", {}, 0, -1, 0},
      {"range 2, a fallen member between is passed",
       {"ATT_LONG"},
       {{0, {7, 6}}, {-2, {7, 7}}},
       nullptr,
       {0},
       1,
       0,
       0},
      {"two lines: the draw picks the second", {"ATT_LONG"}, {{0, {5, 8}}, {1, {7, 10}}}, nullptr, {7}, 1, 1, 2},
      {"a spell entry never attacks", {"M00"}, {{0, {7, 9}}}, nullptr, {}, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Units(8);
    Grid(OpenGrid());
    if (c.wall) Cell(c.wall[0] - '0', c.wall[2] - '0') = kCellBlocked;
    Place(4, 7, 8).Facing = 0;
    U(4).Target = -1;
    for (const auto& [slot, cell] : c.units) {
      if (slot == -2) {
        Fallen(3, cell.first, cell.second);
      } else {
        Place(slot, cell.first, cell.second);
      }
    }
    Patterns(4, c.patterns);
    RefreshOccupancy();
    Script(c.draws);
    EXPECT_EQ(CheckEnemyAttack(4), c.answer);
    EXPECT_EQ(U(4).Target, c.target);
    EXPECT_EQ(U(4).Facing, c.facing);
    EXPECT_EQ(rand_.used, c.draws.size());
    if (c.answer == 1) {
      const BattleUnit& t = U(c.target);
      EXPECT_EQ(TargetCell(4), std::to_string(t.CellX) + "," + std::to_string(t.CellY));
      EXPECT_EQ(Marked(), std::vector<std::string>{TargetCell(4)});  // only the target's cell stays marked
    }
  }
}

// The action at the turn's start: a spell with a target acts at once; a silenced spell, a spell without a
// target (ordinary battle) and an attack move first; a special battle passes over the spells without a target,
// and one whole round of them ends in a move rather than for ever.
TEST_F(EnemyTurnTest, ActionChoice) {
  struct Case {
    const char* name;
    std::vector<std::string> patterns;
    int special, silence;
    int answer, type, pos;
    bool moveRange;
  } cases[] = {
      {"a spell with a party member in its lines", {"M00"}, 0, 0, 1, 1, 0, false},
      {"an attack moves first", {"ATT_MN01", "M00"}, 0, 0, 0, 0, 0, true},
      {"silenced: the spell is passed over", {"M00", "ATT_MN01"}, 0, 5, 0, 0, 1, true},
      {"ordinary battle: a spell without a target stays current", {"M40", "M00"}, 0, 0, 0, 1, 0, true},
      {"special battle: the next entry is tried", {"M40", "M00"}, 1, 0, 1, 1, 1, false},
      {"special battle: a round of spells without a target", {"M40", "M40", "M40"}, 1, 0, 0, 1, 0, true},
      {"special battle: a skill moves", {"K01", "M00"}, 1, 0, 0, 3, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Units(8);
    Grid(OpenGrid());
    Place(4, 7, 8);
    Place(0, 7, 10);
    Patterns(4, c.patterns);
    U(4).SilenceTimer = c.silence;
    BattleParams.SpecialBattle = c.special;
    StartTurn(4, 2);
    EXPECT_EQ(ChooseEnemyAction(4), c.answer);
    EXPECT_EQ(EnemyActionType, c.type);
    EXPECT_EQ(U(4).PatternPos, c.pos);
    EXPECT_EQ((Cell(7, 9) & kCellMoveRange) != 0, c.moveRange);
    if (c.answer == 1) {
      EXPECT_EQ(TargetCell(4), "7,10");
    }
  }
}

// The spells' aims by magic index: the marker, and the side the target is picked on (the party, the caster's
// own side, the caster's own cell, or never).
TEST_F(EnemyTurnTest, SpellAims) {
  struct Case {
    std::vector<int> indices;
    int answer;
    const char* cell;
  };
  // The caster (4) at (7, 8); member 0 two cells down, member 1 a knight's move away (3 steps); enemy 5 beside
  // the caster.
  const Case cases[] = {
      {{0, 10, 19}, 1, "7,10"},                         // the lines: member 1 is off them
      {{2, 12, 21}, 1, "7,10"},                         // the cross cells: marks the empty line cells too
      {{3, 13, 22, 42, 45, 46, 47}, 1, "7,10"},         // party in range 2: only member 0
      {{4, 14, 23, 44}, 1, "7,10"},                     // the cells without an enemy
      {{6, 16, 25}, 0, "-1,-1"},                        // the neighbours: no member beside
      {{28}, 1, "7,10"},                                // every cell in range, the pick on the party
      {{30, 32, 33}, 1, "7,10"},                        // the units in range, the pick on the party
      {{1, 11, 20, 31, 34, 35, 37, 38, 43}, 1, "8,8"},  // units in range, on the caster's side
      {{29, 36}, 1, "8,8"},
      {{5, 7, 8, 9, 15, 17, 18, 24, 26, 27, 39, 41, 48}, 9999, "7,8"},
      {{40}, 0, "-1,-1"},
  };
  for (const Case& c : cases) {
    for (int index : c.indices) {
      SCOPED_TRACE(index);
      Units(8);
      Grid(OpenGrid());
      Place(4, 7, 8);
      Place(5, 8, 8);
      Place(0, 7, 10);
      Place(1, 9, 9);
      RefreshOccupancy();
      CurrentMagic = spells_[index];
      CurrentMagic.index = static_cast<uint8_t>(index);
      const int32_t answer = FindEnemyMagicTarget(4);
      if (c.answer == 1) {
        EXPECT_GT(answer, 0);
        EXPECT_NE(answer, 9999);
      } else {
        EXPECT_EQ(answer, c.answer);
      }
      EXPECT_EQ(TargetCell(4), c.cell);
    }
  }
  // The cells markers count the cells in range, the unit markers the units, the party markers the members.
  const struct { int index, count; } counts[] = {{0, 1}, {2, 8}, {3, 1}, {4, 11}, {28, 13}, {30, 3}};
  for (const auto& k : counts) {
    SCOPED_TRACE(k.index);
    CurrentMagic = spells_[k.index];
    CurrentMagic.index = static_cast<uint8_t>(k.index);
    EXPECT_EQ(FindEnemyMagicTarget(4), k.count);
  }
}

// A spell aimed at the caster's side: the last enemy standing aims at itself; with others alive but none in
// range it is not cast; with two in range the draw picks.
TEST_F(EnemyTurnTest, SpellsOnTheCastersSide) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::pair<int, int>>> enemies;
    std::vector<int> draws;
    int answer;
    const char* cell;
  } cases[] = {
      {"the last enemy", {}, {}, 1, "7,8"},
      {"another, out of range", {{5, {12, 14}}}, {}, 0, "-1,-1"},
      {"two in range", {{5, {8, 8}}, {6, {6, 8}}}, {1}, 1, "8,8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Units(8);
    Grid(OpenGrid());
    Place(4, 7, 8);
    Place(0, 7, 10);
    for (const auto& [slot, cell] : c.enemies) Place(slot, cell.first, cell.second);
    RefreshOccupancy();
    CurrentMagic = spells_[1];
    CurrentMagic.index = 1;
    Script(c.draws);
    EXPECT_EQ(FindEnemyMagicTarget(4) > 0, c.answer == 1);
    EXPECT_EQ(TargetCell(4), c.cell);
  }
}

// ---- whole turns ----

int g_blows = 0;
int g_calls = 0;
std::vector<int> g_phases;

// An attack that strikes at frame 1 of whichever phase it is in and ends at frame 10 of phase 4 or 5; it
// gives up after 300 frames (a turn that would never end).
void TimelineInPhase4(int32_t slot) {
  g_phases.push_back(BattleParams.ActionPhase);
  if (BattleParams.ActionFrame == 1) ++g_blows;
  if (BattleParams.ActionFrame == 10 || ++g_calls > 300) {
    BattleParams.ActionPhase = kPhaseDone;
    BattleParams.ActionFrame = 0;
    BattleUnit& u = BattleParams.Units[slot];
    if (++u.PatternPos >= u.PatternLength) u.PatternPos = 0;
  }
}
// The generic shape: a wait in phase 4 until frame 29, the blow at frame 1 of phase 5 and the end at 10.
void WaitThenStrike(int32_t slot) {
  if (BattleParams.ActionPhase == 4) {
    g_phases.push_back(4);
    if (BattleParams.ActionFrame >= 29) BattleParams.ActionPhase = 5, BattleParams.ActionFrame = 0;
    return;
  }
  TimelineInPhase4(slot);
}
void NoScript(int32_t) { ADD_FAILURE() << "no spell or technique expected"; }

class EnemyWholeTurnTest : public EnemyTurnTest {
 protected:
  void SetUp() override {
    EnemyTurnTest::SetUp();
    g_blows = g_calls = 0;
    g_phases.clear();
    GivePoses(Stand(4, 7, 4), {"ダッシュ", "防御待機"});
    Stand(0, 7, 9);
    U(4).Sheet.sp = 4;
    U(4).Sheet.waitBase = 75;
    RefreshOccupancy();
    Script(std::vector<int>(8, 0));
  }
  void TearDown() override {
    std::string error;
    plat::headless::Apply("button left up", &error);
    EnemyTurnTest::TearDown();
  }
  // Placed with its pixel position too (the frames' unit steps take the cell from it).
  BattleUnit& Stand(int slot, int x, int y) {
    BattleUnit& u = Place(slot, x, y);
    u.PixelX = x * 48 + 24;
    u.PixelY = y * 32 + 16;
    return u;
  }
  // The left button goes down now: the turn's first poll sees it pressed, the later ones held.
  void Hold() {
    std::string error;
    ASSERT_TRUE(plat::headless::Apply("button left up", &error)) << error;
    PollInput();
    PollInput();
    ASSERT_TRUE(plat::headless::Apply("button left down", &error)) << error;
  }
};

// An enemy without patterns walks 4 cells toward the member (8 frames a cell after the 28-frame pause),
// strikes once with the default attack and refills its wait.
TEST_F(EnemyWholeTurnTest, WalksThenAttacks) {
  scripts_.Set(EnemyScriptSet{WaitThenStrike, NoScript, NoScript, [](int32_t) { return true; }});
  BattleParams.BattleFrame = 0;
  RunEnemyTurn(4);
  EXPECT_EQ(TargetCell(4), "7,9");
  EXPECT_EQ(U(4).CellY, 8);
  EXPECT_EQ(U(4).PixelY, 8 * 32 + 16);
  EXPECT_EQ(U(4).Facing, 2);
  EXPECT_EQ(g_blows, 1);
  EXPECT_EQ(std::count(g_phases.begin(), g_phases.end(), 4), 29);
  // 28 pause frames, 32 sliding frames (the first in the frame that plans), the check, 29 waiting, 10 striking.
  EXPECT_EQ(BattleParams.BattleFrame, 28 + 32 + 1 + 29 + 10);
  EXPECT_EQ(BattleParams.BattleState, kBattleTimeRuns);
  EXPECT_GT(U(4).Wait, 0);
}

// Holding a button: the pause and the attack's wait are cut short; an attack whose timeline runs in phase 4
// keeps its phase and strikes once.
TEST_F(EnemyWholeTurnTest, FastForwardCutsOnlyRealWaits) {
  struct Case {
    const char* name;
    void (*attack)(int32_t);
    bool waits;
    int phase4Frames;
  } cases[] = {
      {"a waiting attack", WaitThenStrike, true, 0},
      {"a timeline in phase 4", TimelineInPhase4, false, 10},  // its end at frame 10 of phase 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_blows = g_calls = 0;
    g_phases.clear();
    Stand(4, 7, 4);
    RefreshOccupancy();
    scripts_.Set(EnemyScriptSet{c.attack, NoScript, NoScript,
                                c.waits ? +[](int32_t) { return true; } : +[](int32_t) { return false; }});
    Hold();
    BattleParams.ActionPhase = BattleParams.ActionFrame = BattleParams.BattleFrame = 0;
    RunEnemyTurn(4);
    EXPECT_EQ(U(4).CellY, 8);
    EXPECT_EQ(g_blows, 1);
    EXPECT_EQ(std::count(g_phases.begin(), g_phases.end(), 4), c.phase4Frames);
    // The pause ends in the first frame that sees the button held (the second); the waiting attack strikes in
    // the frame after the check.
    EXPECT_EQ(BattleParams.BattleFrame, 1 + 32 + 1 + c.phase4Frames + (c.waits ? 10 : 0));
  }
}

// A move frame by frame: the phase and the frame the turn's handler saw, and how far down the enemy went in it.
struct Move {
  int phase, frame, dy;
  bool operator==(const Move&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Move& m) {
  return o << "{phase " << m.phase << " frame " << m.frame << " dy " << m.dy << "}";
}
std::vector<Move> g_moves;
std::string g_poseOnArrival;
void RecordMoves(int32_t slot) {
  const BattleUnit& u = BattleParams.Units[slot];
  const int phase = BattleParams.ActionPhase, frame = BattleParams.ActionFrame, x = u.PixelX, y = u.PixelY;
  EnemyTurnFrame(slot);
  EXPECT_EQ(u.PixelX, x) << "the way is straight down";
  if (u.PixelY == y) return;
  g_moves.push_back({phase, frame, u.PixelY - y});
  g_poseOnArrival = PoseOf(u);
}

// How an enemy goes two cells down, by its kind: the hoppers move 4 pixels a frame only during frames 5 to 12
// (kind 55: 3 to 10) of each hop and land when their dash pose has played; the teleporter waits for its dash
// pose (at most 20 frames) and is set down on its destination at once, in the pose "ダッシュ_" and its facing
// kept; every other kind walks, 8 frames a cell from the frame that plans the move. The dash pose plays for 30
// frames here, so the hoppers' landing and the teleporter's wait are the pose's and the limit's.
TEST_F(EnemyWholeTurnTest, HoppersAndTheTeleporterByKind) {
  BattleUnit& u = U(4);
  GivePoses(u, {"ダッシュ", "防御待機", "ダッシュ_"});
  for (int row = 0; row < 12; ++row) {
    if (row < 4 || row >= 8) u.Animations[row].framesPerStep = 10, u.Animations[row].stepCount = 3;
  }
  const auto hops = [](int first, int last) {
    std::vector<Move> moves;
    for (int hop = 0; hop < 2; ++hop) {
      for (int f = first; f <= last; ++f) moves.push_back({2, f, 4});
    }
    return moves;
  };
  std::vector<Move> walk = {{0, 29, 4}};
  for (int f = 1; f <= 15; ++f) walk.push_back({f == 8 ? 1 : 2, f, 4});
  const std::vector<Move> teleport = {{1, 21, 64}};
  const struct {
    int kind;
    std::vector<Move> moves;
  } cases[] = {
      {42, walk},        {43, hops(5, 12)}, {44, hops(5, 12)}, {45, hops(5, 12)}, {46, walk}, {54, walk},
      {55, hops(3, 10)}, {56, walk},        {67, walk},        {68, teleport},    {69, walk}, {999, walk},
  };
  scripts_.Set(EnemyScriptSet{NoScript, NoScript, NoScript, [](int32_t) { return true; }});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    g_moves.clear();
    Stand(4, 7, 4).Kind = c.kind;
    u.Facing = 1;
    u.Sheet.sp = 2;
    u.CurrentAnimation = -1;
    u.AnimMode = 0;
    RefreshOccupancy();
    Script({0});
    StartEnemyTurn(4);
    BattleParams.ActionPhase = BattleParams.ActionFrame = 0;
    RunEnemyTurnFrames(4, RecordMoves);
    EXPECT_EQ(g_moves, c.moves);
    EXPECT_EQ(u.CellY, 6);
    EXPECT_EQ(u.PixelY, 6 * 32 + 16);
    EXPECT_EQ(u.Facing, c.kind == 68 ? 1 : 2);
    if (c.kind == 68) {
      EXPECT_EQ(g_poseOnArrival, "ダッシュ_");
    }
    EXPECT_EQ(PoseOf(u), "防御待機");
  }
}

}  // namespace
}  // namespace vyktest
