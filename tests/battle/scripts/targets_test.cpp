// Target choice and area marking: the line search and its stops, the facing band's turn, the areas of
// spells and techniques, the technique gate, and the enemies' technique targets.
#include "battle/scripts/targets.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/targets.h"
#include "tests/battle/rules_fixture.h"

namespace vyktest {
namespace {

class AreaTest : public RulesTest {
 protected:
  // The cells with the effect-area bit, as "x,y" in row order.
  std::vector<std::string> Area() {
    std::vector<std::string> out;
    for (int y = 0; y < kGridRows; ++y) {
      for (int x = 0; x < kGridColumns; ++x) {
        if (Cell(x, y) & kCellEffectArea) out.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    }
    return out;
  }
  static void Technique(int id, int range = 5) {
    LoadedAttacks.records[0].family = static_cast<uint8_t>(id);
    LoadedAttacks.records[0].range = static_cast<int16_t>(range);
  }
};

TEST_F(AreaTest, LinesStopAtAnAllyAtTheFirstEnemyAndAtTheGridsEdge) {
  Place(0, 7, 8);
  Place(1, 7, 6);  // an ally up: the enemy behind it is not found
  Place(4, 7, 5);
  Place(5, 7, 10);  // down: found; the one behind it is not
  Place(6, 7, 11);
  Place(7, 3, 8);  // left, 4 cells away
  EXPECT_EQ(FindLineTargets(0, 20, 0), 2);
  EXPECT_EQ(Marked(), (std::vector<std::string>{"3,8", "7,10"}));
  EXPECT_EQ(Targets(), (std::vector<int>{5, 7}));
  // The range is exact: 3 cells do not reach the enemy 4 cells to the left.
  ClearGridMarks();
  EXPECT_EQ(FindLineTargets(0, 3, 0), 1);
  // Count only: the same count, nothing marked, TargetCount zeroed.
  ClearGridMarks();
  BattleParams.TargetCount = 3;
  EXPECT_EQ(FindLineTargets(0, 20, 1), 2);
  EXPECT_TRUE(Marked().empty());
  EXPECT_EQ(BattleParams.TargetCount, 0);
  // A blocked cell stops a line; the outer ring is never reached whatever the range, open or not.
  Grid(std::vector<std::string>(kGridRows, std::string(kGridColumns, '.')));
  Cell(7, 9) |= kCellBlocked;
  U(1).CellX = 9, U(1).CellY = 9;
  U(4).CellX = 7, U(4).CellY = 0;
  U(7).CellX = 0;
  U(6).CellX = 14, U(6).CellY = 8;
  EXPECT_EQ(FindLineTargets(0, 99, 0), 0);
  U(7).CellX = 1;
  EXPECT_EQ(FindLineTargets(0, 99, 0), 1);
  EXPECT_EQ(Marked(), (std::vector<std::string>{"1,8"}));
}

TEST_F(AreaTest, TheFacingBandTurnsTowardTheTargetCell) {
  struct Case {
    const char* name;
    int tx, ty, facing;
    std::vector<std::string> first;  // the band's cells nearest the unit, in row order
  } const cases[] = {
      {"own cell: the facing", 7, 8, 0, {"6,7", "7,7", "8,7"}},
      {"above", 7, 5, 2, {"6,7", "7,7", "8,7"}},
      {"right beats above", 9, 5, 0, {"8,7", "8,8", "8,9"}},
      {"below beats right", 9, 11, 0, {"6,9", "7,9", "8,9"}},
      {"left beats below", 4, 11, 0, {"6,7", "6,8", "6,9"}},
  };
  for (const Case& c : cases) {
    Grid(OpenGrid());
    BattleUnit& u = Place(0, 7, 8);
    u.TargetCellX = c.tx, u.TargetCellY = c.ty;
    MarkFacingBand(0, c.facing);
    const std::vector<std::string> area = Area();
    ASSERT_EQ(area.size(), 18u) << c.name;
    for (const std::string& cell : c.first) {
      EXPECT_NE(std::find(area.begin(), area.end(), cell), area.end()) << c.name << " " << cell;
    }
  }
  // At the edge the band is cut to the usable cells, and blocked cells stay out.
  Grid(OpenGrid());
  BattleUnit& u = Place(0, 2, 8);
  u.TargetCellX = 1, u.TargetCellY = 8;
  Cell(1, 7) |= kCellBlocked;
  MarkFacingBand(0, 0);
  EXPECT_EQ(Area(), (std::vector<std::string>{"1,8", "1,9"}));
}

TEST_F(AreaTest, SpellAreasMarkTheTargetCellUntestedAndRadiiSkipBlockedCells) {
  BattleUnit& u = Place(0, 7, 8);
  u.TargetCellX = 9, u.TargetCellY = 8;
  Cell(9, 8) |= kCellBlocked;
  CurrentMagic.index = 0;  // a single target
  MarkMagicArea(0);
  EXPECT_EQ(Area(), (std::vector<std::string>{"9,8"}));
  EXPECT_EQ(BattleParams.OverlayKind, 2);
  ClearGridMarks();
  CurrentMagic.index = 2;  // radius 1 around the target cell: a blocked target cell stays out
  MarkMagicArea(0);
  const std::vector<std::string> around = Area();
  EXPECT_EQ(std::count(around.begin(), around.end(), "9,8"), 0);
  ClearGridMarks();
  Cell(9, 8) &= static_cast<uint16_t>(~kCellBlocked);
  Cell(10, 8) |= kCellBlocked;
  MarkMagicArea(0);
  EXPECT_EQ(Area(), (std::vector<std::string>{"9,7", "8,8", "9,8", "9,9"}));
  ClearGridMarks();
  CurrentMagic.index = 5;  // the caster's own cell, radius 2
  MarkMagicArea(0);
  EXPECT_EQ(u.TargetCellX, 7);
  EXPECT_EQ(Area().size(), 13u);  // radius 2 around the caster
  ClearGridMarks();
  CurrentMagic.index = 49;
  MarkMagicArea(0);
  EXPECT_TRUE(Area().empty());
}

TEST_F(AreaTest, TechniqueAreasAndTheirTargetChoice) {
  BattleUnit& u = Place(0, 7, 8);
  Place(4, 7, 5);
  u.TargetCellX = 7, u.TargetCellY = 5;
  // 2 and 7: no target choice, the area below the range.
  Technique(2, 2);
  EXPECT_EQ(MarkTechniqueTargets(0), kNoTargetChoice);
  EXPECT_TRUE(Marked().empty());
  MarkTechniqueArea(0);
  EXPECT_EQ(Area(), (std::vector<std::string>{"7,4", "6,5", "7,5", "8,5", "7,6"}));
  // A line technique: the enemies on the lines are the choice.
  Technique(0, 3);
  EXPECT_EQ(MarkTechniqueTargets(0), 1);
  EXPECT_EQ(Marked(), (std::vector<std::string>{"7,5"}));
  EXPECT_EQ(BattleParams.OverlayKind, 4);
  ClearGridMarks();
  MarkTechniqueArea(0);
  EXPECT_EQ(Area(), (std::vector<std::string>{"7,5"}));
  // 10: the own cell and its neighbours.
  ClearGridMarks();
  Technique(10);
  MarkTechniqueArea(0);
  EXPECT_EQ(Area(), (std::vector<std::string>{"7,7", "6,8", "7,8", "8,8", "7,9"}));
}

TEST_F(AreaTest, WhichTechniquesAreOffered) {
  Place(0, 7, 8);
  Place(4, 10, 8);  // 3 cells to the right
  struct Case {
    int id, range, shots;
    bool offered;
  } const cases[] = {
      {0, 3, 0, true},   {0, 2, 0, false}, {21, 3, 0, true},  {2, 1, 0, true},
      {7, 1, 0, true},   {13, 1, 0, true}, {36, 1, 0, true},  {24, 1, 3, true},
      {24, 1, 2, false}, {1, 9, 9, false}, {25, 9, 9, false}, {52, 9, 9, false},
  };
  for (const Case& c : cases) {
    Technique(c.id, c.range);
    SetUseCounter(&U(0), 1, c.shots);
    EXPECT_EQ(IsTechniqueUsable(0), c.offered) << c.id << " range " << c.range << " shots " << c.shots;
    EXPECT_TRUE(Marked().empty());
  }
}

TEST_F(AreaTest, ARandomPartyCellIsDrawnOnlyAmongSeveral) {
  BattleUnit& e = Place(4, 7, 8);
  Place(0, 7, 5);
  Place(1, 9, 8);
  e.TargetCellX = e.TargetCellY = -1;
  ScriptedRand none;
  BattleRand = none.Source();
  EXPECT_EQ(PickRandomPartyTargetCell(4), 0) << "no marked party cell";
  EXPECT_EQ(e.TargetCellX, -1);
  Cell(7, 5) |= kCellTargetRange;
  Cell(8, 8) |= kCellTargetRange;  // marked, but nobody stands there
  EXPECT_EQ(PickRandomPartyTargetCell(4), 1);
  EXPECT_EQ(e.TargetCellX, 7);
  EXPECT_EQ(e.TargetCellY, 5);
  EXPECT_EQ(none.used, 0u) << "one candidate draws nothing";
  Cell(9, 8) |= kCellTargetRange;
  ScriptedRand one{{5}};
  BattleRand = one.Source();
  EXPECT_EQ(PickRandomPartyTargetCell(4), 1);
  EXPECT_EQ(e.TargetCellX, 9) << "5 % 2 picks the second in row order";
  EXPECT_EQ(PartyTargetCells.count, 2);
}

TEST_F(AreaTest, EnemyTechniqueTargets) {
  BattleUnit& e = Place(4, 7, 8);
  Place(0, 12, 2);  // on no line of the enemy
  struct Case {
    int id;
    int32_t answer;
    bool ownCell;
  } const cases[] = {
      {10, 0, true},
      {20, 0, true},
      {11, 0, false},
      {37, 0, false},
      {13, kNoTargetChoice, true},
      {29, kNoTargetChoice, true},
      {41, kNoTargetChoice, true},
      {55, kNoTargetChoice, true},
      {56, 0, false},
      {0, 0, false},
  };
  for (const Case& c : cases) {
    e.TargetCellX = e.TargetCellY = -1;
    Technique(c.id);
    EXPECT_EQ(ChooseEnemyTechniqueTarget(4), c.answer) << c.id;
    EXPECT_EQ(e.TargetCellX == 7 && e.TargetCellY == 8, c.ownCell) << c.id;
  }
}

}  // namespace
}  // namespace vyktest
