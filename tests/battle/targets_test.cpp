// Targeting on drawn grids: the markers' cells, counts and lists, the magic range table, the area, random and
// strip collectors, the single-cell pickers, and the list's 20 entries.
#include "battle/targets.h"

#include <string>
#include <vector>

#include "tests/battle/rules_fixture.h"

namespace vyktest {
namespace {

// The actor (party 0) at (7, 8) under a blocked cell; party 1 beside it; a fallen member below-left; living
// enemies up-left and two steps right, one out of reach behind the block, one fallen far away.
class TargetsTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    Cell(7, 7) = kCellBlocked;
    Place(0, 7, 8);
    Place(1, 8, 8);
    Fallen(2, 6, 9);
    Place(4, 6, 7);
    Place(5, 7, 6);  // 4 steps round the block
    Fallen(6, 3, 3);
    Place(7, 9, 8);
  }
};

struct RangeCase {
  const char* name;
  int32_t (*marker)(int32_t unit, int32_t range, int32_t countOnly);
  int32_t count;
  std::vector<std::string> marked;
  std::vector<int> listed;
};

int32_t Neighbours(int32_t unit, int32_t, int32_t countOnly) { return MarkNeighbourCells(unit, countOnly); }

const std::vector<std::string> kInReach = {"6,7", "8,7", "5,8", "6,8", "7,8", "8,8",
                                           "9,8", "6,9", "7,9", "8,9", "7,10"};

const RangeCase kRanges[] = {
    {"every cell within 2 steps", MarkCellsInRange, 11, kInReach, {}},
    {"the living units", MarkUnitsInRange, 4, {"6,7", "7,8", "8,8", "9,8"}, {4, 0, 1, 7}},
    {"the living enemies", MarkEnemiesInRange, 2, {"6,7", "9,8"}, {4, 7}},
    {"the cells without a living member",
     MarkNonPartyCellsInRange,
     9,
     {"6,7", "8,7", "5,8", "6,8", "9,8", "6,9", "7,9", "8,9", "7,10"},
     {}},
    {"the fallen members", MarkFallenPartyInRange, 1, {"6,9"}, {2}},
    {"the fallen members nearby", MarkFallenPartyNearby, 1, {"6,9"}, {2}},
    {"the straight lines, stopped by the block",
     MarkCrossCells,
     6,
     {"5,8", "6,8", "8,8", "9,8", "7,9", "7,10"},
     {}},
    {"the open neighbours", Neighbours, 3, {"6,8", "8,8", "7,9"}, {}},
};

TEST_F(TargetsTest, RangeMarkers) {
  for (const RangeCase& c : kRanges) {
    SCOPED_TRACE(c.name);
    BattleParams.TargetCount = 5;
    EXPECT_EQ(c.marker(0, 2, 1), c.count);
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(BattleParams.TargetCount, 0);  // cleared in both modes
    EXPECT_EQ(c.marker(0, 2, 0), c.count);
    EXPECT_EQ(Marked(), c.marked);
    EXPECT_EQ(Targets(), c.listed);
    ClearGridMarks();
  }
}

// A range holds exactly the cells whose path step count is within it, also where the search walks round a wall
// (far more steps than cells across and down) and, from 9999 on, the cells it cannot reach at all.
TEST_F(TargetsTest, ARangeIsItsCellsStepCounts) {
  for (int32_t y = 3; y <= 13; ++y) Cell(10, y) = kCellBlocked;  // a wall right of the actor, open at both ends
  for (int32_t y = 1; y <= 15; ++y) Cell(12, y) = kCellBlocked;  // and a closed one: column 13 out of reach
  for (int32_t range : {-1, 0, 1, 2, 3, 5, 8, 13, 21, 30, 9998, 9999, 32767}) {
    SCOPED_TRACE(range);
    std::vector<std::string> expected;
    for (int32_t y = 0; y < kGridRows; ++y) {
      for (int32_t x = 0; x < kGridColumns; ++x) {
        if (!(Cell(x, y) & kCellBlocked) && PathStepCount(7, 8, x, y) <= range) {
          expected.push_back(std::to_string(x) + "," + std::to_string(y));
        }
      }
    }
    EXPECT_EQ(MarkCellsInRange(0, range, 0), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(Marked(), expected);
    ClearGridMarks();
  }
  EXPECT_GT(PathStepCount(7, 8, 11, 8), 4 + 2);  // the way round the first wall
  EXPECT_EQ(PathStepCount(7, 8, 13, 8), kNoPath);
}

TEST_F(TargetsTest, WholeGridMarkers) {
  // 195 usable cells, one of them blocked.
  EXPECT_EQ(MarkAllOpenCells(kCellEffectArea), 194);
  EXPECT_NE(Cell(1, 1) & kCellEffectArea, 0);
  EXPECT_EQ(Cell(7, 7) & kCellEffectArea, 0);
  ClearGridMarks();
  EXPECT_EQ(MarkOpenCellsExceptUnit(0, kCellEffectArea), 193);
  EXPECT_EQ(Cell(7, 8) & kCellEffectArea, 0);
  ClearGridMarks();
  EXPECT_EQ(MarkCellsFreeOfParty(kCellMoveRange), 191);  // the fallen member's cell counts as taken
  EXPECT_EQ(Cell(6, 9) & kCellMoveRange, 0);
  ClearGridMarks();
  EXPECT_EQ(MarkCellsFreeOfEnemies(kCellMoveRange), 191);  // the fallen enemy's cell is free
  EXPECT_NE(Cell(3, 3) & kCellMoveRange, 0);
}

// A member fallen where a living enemy now stands counts for the revival spell, but its cell cannot be marked.
TEST_F(TargetsTest, AFallenMemberUnderAnEnemy) {
  CurrentMagic.index = 40;
  CurrentMagic.selectionRange = 2;
  Place(4, 6, 9);
  Cell(6, 9) |= kCellOccupied;
  EXPECT_TRUE(CanTargetMagic(0));
  EXPECT_EQ(MarkMagicRange(0), 0);
  EXPECT_TRUE(Marked().empty());
  EXPECT_EQ(BattleParams.OverlayKind, 0);
}

// Each magic index's marker, told apart by its count on this grid with a third enemy above party 1.
TEST_F(TargetsTest, MagicRangeTable) {
  Place(5, 8, 7);
  CurrentMagic.selectionRange = 2;
  struct Group {
    std::vector<int> indices;
    int32_t marked;  // MarkMagicRange's answer
    bool usable;
  };
  const Group groups[] = {
      {{0, 10, 19}, 0, false},  // the straight-line search finds nothing yet
      {{1, 11, 20, 30, 31, 32, 33, 34, 35, 37, 38, 43}, 5, true},
      {{2, 12, 21}, 6, true},
      {{3, 13, 22, 42, 45, 46, 47}, 3, true},
      {{4, 14, 23, 44}, 9, true},
      {{5, 7, 8, 9, 15, 17, 18, 24, 26, 27, 39, 41, 48}, kNoTargetChoice, true},
      {{6, 16, 25}, 3, true},
      {{28, 29, 36}, 11, true},
      {{40}, 1, true},
      {{49, 50, 255}, 0, false},
  };
  int seen = 0;
  for (const Group& g : groups) {
    for (int index : g.indices) {
      SCOPED_TRACE(index);
      CurrentMagic.index = static_cast<uint8_t>(index);
      EXPECT_EQ(CanTargetMagic(0), g.usable);
      EXPECT_EQ(MarkMagicRange(0), g.marked);
      EXPECT_EQ(BattleParams.OverlayKind, g.marked > 0 && g.marked != kNoTargetChoice ? 4 : 0);
      if (index <= 48) ++seen;
    }
  }
  EXPECT_EQ(seen, 49);
}

TEST_F(TargetsTest, SingleCellPickers) {
  BattleUnit& actor = U(0);
  actor.Target = 6;
  BattleParams.CurrentTarget = 6;
  actor.TargetCellX = 6, actor.TargetCellY = 7;
  TargetListPosition = 3;
  LockTargetOnCell(0);
  EXPECT_EQ(Targets(), std::vector<int>{4});
  EXPECT_EQ(TargetListPosition, 0);
  EXPECT_EQ(actor.Target, 4);
  EXPECT_EQ(BattleParams.CurrentTarget, 4);

  // An empty cell leaves no earlier target behind.
  actor.TargetCellX = 2, actor.TargetCellY = 2;
  TargetListPosition = 3;
  LockTargetOnCell(0);
  EXPECT_TRUE(Targets().empty());
  EXPECT_EQ(TargetListPosition, 0);
  EXPECT_EQ(actor.Target, 4);
  for (void (*pick)(int32_t) : {TargetUnitOnCell, TargetLivingUnitOnCell, TargetAnyUnitOnCell}) {
    BattleParams.TargetList[0] = 4;
    BattleParams.TargetCount = 1;
    pick(0);
    EXPECT_TRUE(Targets().empty());
  }

  // Active with no HP left (an enemy fading out), and fallen.
  Place(5, 2, 2, 0);
  TargetUnitOnCell(0);
  EXPECT_EQ(Targets(), std::vector<int>{5});
  TargetLivingUnitOnCell(0);
  EXPECT_TRUE(Targets().empty());
  actor.TargetCellX = 6, actor.TargetCellY = 9;
  TargetUnitOnCell(0);
  EXPECT_TRUE(Targets().empty());
  TargetAnyUnitOnCell(0);
  EXPECT_EQ(Targets(), std::vector<int>{2});
  EXPECT_EQ(actor.Target, 4);  // only the lock changes the actor's target
}

TEST_F(TargetsTest, AreaCollectors) {
  BattleUnit& actor = U(0);
  actor.TargetCellX = 8, actor.TargetCellY = 8;
  struct Case {
    void (*collect)(int32_t);
    int16_t radius;
    std::vector<int> listed;
  };
  const Case cases[] = {
      {CollectUnitsInArea, 1, {1}},        // distance 0 only
      {CollectUnitsInArea, 3, {0, 1, 7}},  // the two enemies 3 steps away are not below 3
      {CollectUnitsInArea, 4, {5, 4, 0, 1, 7}},
      {CollectOthersInArea, 4, {5, 4, 1, 7}},
      {CollectPartyInArea, 4, {0, 1}},
      {CollectEnemiesInArea, 4, {5, 4, 7}},
      {CollectEnemySideInArea, 4, {5, 4, 7}},
      {CollectEnemiesInArea, 0, {}},
  };
  for (const Case& c : cases) {
    CurrentMagic.areaRadius = c.radius;
    BattleParams.TargetCount = 9;
    c.collect(0);
    EXPECT_EQ(Targets(), c.listed) << c.radius;
  }
}

TEST_F(TargetsTest, RandomPicks) {
  // Five enemies in the area: scan order 4, 5, 7, 8, 9.
  Units(10);
  Place(0, 7, 8);
  for (int i = 4; i < 10; ++i) Place(i, i, 12);
  U(6).Id[0] = 0;
  U(0).TargetCellX = 7, U(0).TargetCellY = 12;
  CurrentMagic.areaRadius = 4;
  ScriptedRand rand{{1, 1, 8}};
  BattleRand = rand.Source();
  PickRandomEnemiesInArea(0, 2);
  EXPECT_EQ(Targets(), (std::vector<int>{5, 8}));  // 1, then 1 again (taken) and 8 % 5
  EXPECT_EQ(rand.used, 3u);

  ScriptedRand none{{}};
  BattleRand = none.Source();
  CurrentMagic.areaRadius = 2;  // 7 and 8 only
  PickRandomEnemiesInArea(0, 2);
  EXPECT_EQ(Targets(), (std::vector<int>{7, 8}));
  PickRandomPartyInArea(0, 3);
  EXPECT_TRUE(Targets().empty());
}

TEST_F(TargetsTest, Strips) {
  Units(12);
  Place(0, 12, 2);
  Place(4, 13, 1);
  Place(5, 13, 3);
  Place(6, 11, 2);  // behind
  Place(1, 13, 2);
  CollectEnemiesInStrip(0, 1);  // only column 13 is inside
  EXPECT_EQ(Targets(), (std::vector<int>{4, 5}));
  CollectPartyInStrip(0, 1);
  EXPECT_EQ(Targets(), std::vector<int>{1});

  Place(0, 2, 2);
  Place(4, 3, 1);
  Place(5, 1, 1);
  Place(7, 2, 1);
  CollectEnemiesInStrip(0, 0);  // only row 1 is inside, scanned left to right
  EXPECT_EQ(Targets(), (std::vector<int>{5, 7, 4}));

  Place(0, 7, 8);
  Place(4, 7, 14);  // 6 deep
  Place(5, 8, 15);  // 7 deep
  Place(7, 6, 9);
  Place(8, 5, 9);  // 2 across
  Cell(7, 10) = kCellBlocked;
  Place(9, 7, 10);
  CollectEnemiesInStrip(0, 2);
  EXPECT_EQ(Targets(), (std::vector<int>{7, 4}));
  Place(10, 1, 8);
  Place(11, 2, 7);
  CollectEnemiesInStrip(0, 3);  // columns 6 down to 1: the sixth is column 1
  EXPECT_EQ(Targets(), (std::vector<int>{7, 8, 11, 10}));
  CollectEnemiesInStrip(0, 4);
  EXPECT_TRUE(Targets().empty());
}

// The list holds 20 units: the 21st found is counted but not listed.
TEST_F(TargetsTest, TheListHoldsTwenty) {
  for (int found : {20, 21}) {
    SCOPED_TRACE(found);
    Units(kPartyUnits + found);
    Place(0, 7, 15);
    for (int k = 0; k < found; ++k) Place(kPartyUnits + k, 1 + k % 13, 1 + k / 13);
    std::vector<int> first20;
    for (int k = 0; k < 20; ++k) first20.push_back(kPartyUnits + k);
    EXPECT_EQ(MarkEnemiesInRange(0, 99, 0), found);
    EXPECT_EQ(Targets(), first20);
    EXPECT_EQ(static_cast<int>(Marked().size()), found);
    U(0).TargetCellX = 7, U(0).TargetCellY = 1;
    CurrentMagic.areaRadius = 99;
    CollectEnemiesInArea(0);
    EXPECT_EQ(Targets(), first20);
  }
}

// A random pick considers the first 27 candidates: with 28 in the area, a draw of 27 picks the first.
TEST_F(TargetsTest, ARandomPickConsiders27) {
  for (int found : {27, 28}) {
    SCOPED_TRACE(found);
    Units(kPartyUnits + found);
    Place(0, 7, 15);
    for (int k = 0; k < found; ++k) Place(kPartyUnits + k, 1 + k % 13, 1 + k / 13);
    U(0).TargetCellX = 7, U(0).TargetCellY = 1;
    CurrentMagic.areaRadius = 99;
    ScriptedRand rand{{26, 27}};
    BattleRand = rand.Source();
    PickRandomEnemiesInArea(0, 2);
    EXPECT_EQ(Targets(), (std::vector<int>{kPartyUnits + 26, kPartyUnits}));
  }
}

}  // namespace
}  // namespace vyktest
