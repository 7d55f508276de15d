// The battle grid: the path search as a table of drawn grids, the enemy placement marks of every direction,
// the grid and ground built from a written field map, and the party's placement.
#include "battle/grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/state.h"
#include "battle/view.h"
#include "data/mapstate.h"
#include "gfx/display.h"
#include "tests/battle/fixture.h"
#include "tools/writers/mapchip.h"

namespace {

// '.' free, '#' blocked, 'o' occupied, 'n' no-walk.
std::vector<uint16_t> Grid(const std::vector<std::string>& rows) {
  std::vector<uint16_t> cells;
  for (const std::string& r : rows) {
    for (char c : r)
      cells.push_back(c == '#' ? kCellBlocked : c == 'o' ? kCellOccupied : c == 'n' ? kCellNoWalk : 0);
  }
  return cells;
}

struct PathCase {
  const char* what;
  std::vector<std::string> rows;
  int fx, fy, tx, ty;
  int reachable;
  int units, blocked, special;             // PathStepCountUnits, PathStepCount, PathStepCountSpecial
  int facingUnits, facing, facingSpecial;  // PathFirstFacingUnits, PathFirstFacing, PathFirstFacingSpecial
};

const std::vector<std::string> kOpen = {".....", ".....", ".....", ".....", "....."};

const PathCase kPathCases[] = {
    {"start = goal", kOpen, 2, 2, 2, 2, 1, 0, 0, 0, 9999, 9999, 9999},
    {"adjacent right", kOpen, 2, 2, 3, 2, 1, 1, 1, 1, 1, 1, 1},
    {"adjacent up", kOpen, 2, 2, 2, 1, 1, 1, 1, 1, 0, 0, 0},
    {"adjacent left", kOpen, 2, 2, 1, 2, 1, 1, 1, 1, 3, 3, 3},
    {"adjacent down", kOpen, 2, 2, 2, 3, 1, 1, 1, 1, 2, 2, 2},
    {"corner to corner", kOpen, 0, 0, 4, 4, 1, 8, 8, 8, 1, 1, 1},
    // The goal straight right behind a wall: up and down have equal priorities, up was appended first.
    {"tie goes up", {".....", ".....", "..#..", ".....", "....."}, 1, 2, 3, 2, 1, 4, 4, 4, 0, 0, 0},
    // An occupied goal: a wall for the Units and Special variants, a cell like any other for the blocked mask.
    {"occupied goal", {".....", "..o..", "....."}, 2, 0, 2, 1, 1, 9999, 1, 9999, 9999, 2, 9999},
    {"around a unit", {".....", "..o..", "....."}, 2, 2, 2, 0, 1, 4, 2, 4, 1, 0, 1},
    // Toward a wall: only PathReachable finds it, from the free cell beside it.
    {"toward a wall", {".....", "..#..", "....."}, 0, 1, 2, 1, 1, 9999, 9999, 9999, 9999, 9999, 9999},
    {"toward outside", kOpen, 4, 2, 5, 2, 1, 9999, 9999, 9999, 9999, 9999, 9999},
    {"from a wall", {"#....", ".....", "....."}, 0, 0, 3, 1, 0, 9999, 9999, 9999, 9999, 9999, 9999},
    {"no-walk ring", {".....", ".nnn.", ".n.n.", "....."}, 0, 0, 2, 2, 1, 4, 4, 6, 1, 1, 2},
    {"cut off", {"..#..", "..#..", "..#.."}, 0, 0, 4, 0, 0, 9999, 9999, 9999, 9999, 9999, 9999},
    // Greedy: the search follows the straight line into a pocket and walks 13 steps where 9 would do.
    {"greedy detour",
     {".......", ".#.#..#", "..##...", "#...##.", "..#....", "...#..."},
     6,
     2,
     1,
     4,
     1,
     13,
     13,
     13,
     3,
     3,
     3},
    // The removal moves the last open entry into the taken one's place: a list that kept its order would
    // leave by the right (facing 1) on a path of the same length.
    {"swap removal", {"......", ".#....", "#..##.", "..#.#.", "......"}, 3, 4, 3, 1, 1, 7, 7, 7, 3, 3, 3},
};

TEST(BattlePathTest, EachGridGivesItsExactPathsAndFacings) {
  for (const PathCase& c : kPathCases) {
    std::vector<uint16_t> cells = Grid(c.rows);
    BindGridPathSearchTo(cells.data(), static_cast<int32_t>(c.rows[0].size()),
                         static_cast<int32_t>(c.rows.size()));
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PathReachable(c.fx, c.fy, c.tx, c.ty), c.reachable);
    EXPECT_EQ(PathStepCountUnits(c.fx, c.fy, c.tx, c.ty), c.units);
    EXPECT_EQ(PathStepCount(c.fx, c.fy, c.tx, c.ty), c.blocked);
    EXPECT_EQ(PathStepCountSpecial(c.fx, c.fy, c.tx, c.ty), c.special);
    EXPECT_EQ(PathFirstFacingUnits(c.fx, c.fy, c.tx, c.ty), c.facingUnits);
    EXPECT_EQ(PathFirstFacing(c.fx, c.fy, c.tx, c.ty), c.facing);
    EXPECT_EQ(PathFirstFacingSpecial(c.fx, c.fy, c.tx, c.ty), c.facingSpecial);
    FreeGridPathSearch();
  }
}

TEST(BattlePathTest, WallTestsAnswerTheirMasksAndTheWholeMaskOutside) {
  std::vector<uint16_t> cells = {static_cast<uint16_t>(kCellBlocked | kCellNoWalk | kCellMoveRange), kCellOccupied,
                                 kCellNoWalk, 0};
  BindGridPathSearchTo(cells.data(), 2, 2);
  EXPECT_EQ(CellBlockedForUnits(0, 0), 0x8000);
  EXPECT_EQ(CellBlocked(1, 0), 0);
  EXPECT_EQ(CellBlockedForUnits(1, 0), 0x4000);
  EXPECT_EQ(CellBlockedSpecial(0, 1), 0x0800);
  EXPECT_EQ(CellBlockedSpecial(0, 0), 0x8800);
  EXPECT_EQ(CellBlocked(1, 1), 0);
  EXPECT_EQ(CellBlockedForUnits(-1, 0), 0xC000);
  EXPECT_EQ(CellBlocked(2, 0), 0x8000);
  EXPECT_EQ(CellBlockedSpecial(0, 2), 0xC800);
  FreeGridPathSearch();
  // Unbound, every cell is a wall and no path exists.
  EXPECT_EQ(CellBlocked(0, 0), 0x8000);
  EXPECT_EQ(PathStepCount(0, 0, 1, 0), kNoPath);
}

// Every direction: 37 marks in rows 3..13 and columns 2..12, its front and rear cells counted, none of them on a
// formation cell of any of the direction's anchors.
TEST(BattlePlacementMapTest, EachDirectionHasItsTurnedMarks) {
  const int front[8] = {27, 28, 27, 28, 27, 28, 27, 28};
  const int rear[8] = {10, 9, 10, 9, 10, 9, 10, 9};
  for (int d = 0; d < 8; ++d) {
    SCOPED_TRACE(d);
    const uint8_t* marks = EnemyPlacementMap(d);
    int f = 0, r = 0;
    for (int c = 0; c < kGridCells; ++c) {
      if (marks[c] == 0) continue;
      const int x = c % kGridColumns, y = c / kGridColumns;
      EXPECT_TRUE(x >= 2 && x <= 12 && y >= 3 && y <= 13) << x << "," << y;
      f += marks[c] == 3;
      r += marks[c] == 4;
      for (int a = 0; PartyAnchorTable[d][a][0] != 0; ++a) {
        for (int p = 0; p < 5; ++p) {
          EXPECT_FALSE(PartyAnchorTable[d][a][0] + FormationOffsetTable[d][p][0] == x &&
                       PartyAnchorTable[d][a][1] + FormationOffsetTable[d][p][1] == y)
              << "anchor " << a << " position " << p;
        }
      }
    }
    EXPECT_EQ(f, front[d]);
    EXPECT_EQ(r, rear[d]);
  }
  // A quarter turn clockwise about (7, 8) takes direction 0's rear cell (7, 3) to (12, 8) of direction 2, and
  // on round to (7, 13) and (2, 8).
  EXPECT_EQ(EnemyPlacementMap(0)[3 * 15 + 7], 4);
  EXPECT_EQ(EnemyPlacementMap(2)[8 * 15 + 12], 4);
  EXPECT_EQ(EnemyPlacementMap(4)[13 * 15 + 7], 4);
  EXPECT_EQ(EnemyPlacementMap(6)[8 * 15 + 2], 4);
  EXPECT_EQ(EnemyPlacementMap(1)[10 * 15 + 11], 3);
  EXPECT_EQ(EnemyPlacementMap(3)[12 * 15 + 5], 3);
}

class BattleGridTest : public vyktest::BattleTest {};

// A 16 x 20 map seen from tile (2, 1): the screen shows map columns 2..14 and rows 1..15.
TEST_F(BattleGridTest, TheGridIsTheScreenOfTheFieldMap) {
  std::vector<std::string> rows(20, std::string(16, '.'));
  rows[5][6] = '#';    // screen (4, 4): cell (5, 5)
  rows[7][8] = 'n';    // screen (6, 6): cell (7, 7), no-walk
  rows[1][3] = '.';    // the top screen row: blocked whatever the terrain
  rows[15][14] = '#';  // screen (12, 14): cell (13, 15)
  WriteData();
  Field(rows, 2, 1, 9, 9);
  ASSERT_EQ(Prepare(0, "G"), 1);
  const uint16_t* cells = BattleParams.Cells;
  auto at = [&](int x, int y) { return cells[y * 15 + x]; };
  for (int x = 0; x < 15; ++x) {
    EXPECT_EQ(at(x, 1), kCellBlocked) << "top screen row " << x;
    EXPECT_EQ(at(x, 16), kCellBlocked) << "row 16";
  }
  for (int y = 0; y < 17; ++y) {
    EXPECT_EQ(at(0, y), kCellBlocked);
    EXPECT_EQ(at(14, y), kCellBlocked);
  }
  EXPECT_EQ(at(5, 5), kCellBlocked);
  EXPECT_EQ(at(7, 7), 0);  // no-walk counts in special battles only
  EXPECT_EQ(at(13, 15), kCellBlocked);
  EXPECT_EQ(at(1, 2), 0);
  EXPECT_EQ(at(13, 14), 0);
  EXPECT_EQ(BattleParams.ViewTop, 1);
  EXPECT_EQ(BattleParams.ViewColumns, 13);
  EXPECT_EQ(BattleParams.ViewRows, 12);
  // Tile numbers and layer words of cells (1..13, 1..16) come from the field; the rest stay 0 and 60000.
  EXPECT_EQ(BattleGround.width, 15);
  EXPECT_EQ(BattleGround.height, 17);
  EXPECT_EQ(BattleGround.ground[1 * 15 + 1], vyktest::FieldTileAt(2, 1));
  EXPECT_EQ(BattleGround.ground[16 * 15 + 13], vyktest::FieldTileAt(14, 16));
  EXPECT_EQ(BattleGround.overlay[(16 * 15 + 13) * 15], vyktest::FieldTileAt(14, 16));
  EXPECT_EQ(BattleGround.overlay[(16 * 15 + 13) * 15 + 1], kNoOverlayTile);
  EXPECT_EQ(BattleGround.ground[0], 0);
  EXPECT_EQ(BattleGround.overlay[0], kNoOverlayTile);
  EXPECT_EQ(BattleGround.scrollX, 48);
  EXPECT_EQ(BattleGround.scrollY, 32);

  // The ground: tile t of the picture is screen tile t - 1 (13 a row), and cell (x, y) shows tile
  // (y - 1) x 13 + x.
  CaptureBattleGround();
  EXPECT_EQ(CurrentMapChipSet, &BattleGround);
  EXPECT_EQ(BattleGround.ground[1 * 15 + 1], 1);
  EXPECT_EQ(BattleGround.ground[15 * 15 + 13], 195);
  EXPECT_EQ(BattleGround.ground[16 * 15 + 13], 0);
  EXPECT_EQ(ground_.scrollX, 96);
  const uint16_t* picture = BattleParams.BattlePicture;
  for (int t : {1, 13, 14, 100, 195}) {
    const int col = (t - 1) % 13, row = (t - 1) / 13;
    const int tile = vyktest::FieldTileAt(2 + col, 1 + row);
    uint16_t expected = writers::NumberedPixel(tile, 5, 7);
    Convert555To565(&expected, 1);  // the display is 5-6-5
    EXPECT_EQ(picture[t * kTilePixels + 7 * 48 + 5], expected) << t;
  }
}

TEST_F(BattleGridTest, NoWalkCellsAndTheMapsEdgeInASpecialBattle) {
  // A 10 x 8 map, smaller than the screen: what lies past its edge is blocked, with tile 0.
  std::vector<std::string> rows = Open(10, 8);
  rows[4][4] = 'n';
  WriteData();
  Field(rows, 0, 0, 2, 5);
  ASSERT_EQ(Prepare(0, "21BIG01", 0), 0);  // no anchor of direction 0 lies on so small a field
  EXPECT_EQ(BattleParams.SpecialBattle, 1);
  EXPECT_EQ(BattleParams.Cells[5 * 15 + 5], kCellNoWalk);
  EXPECT_EQ(BattleParams.Cells[2 * 15 + 10], kCellBlocked);  // the map's right wall
  EXPECT_EQ(BattleParams.Cells[5 * 15 + 12], kCellBlocked);  // past the map
  EXPECT_EQ(BattleParams.Cells[10 * 15 + 3], kCellBlocked);  // below the map
  EXPECT_EQ(BattleGround.ground[5 * 15 + 12], 0);
  EXPECT_EQ(BattleGround.overlay[(5 * 15 + 12) * 15], kNoOverlayTile);
}

TEST_F(BattleGridTest, PlacePartyPutsTheFormationOnTheFirstAnchorThatFits) {
  std::vector<std::string> rows = Open(15, 17);
  rows[12][7] = '#';  // the first anchor of direction 0, (7, 12), is a wall (seen from (1, 1) cells are tiles)
  // A pocket the leader cannot reach becomes a wall.
  rows[9][11] = rows[9][13] = rows[8][12] = rows[10][12] = '#';
  WriteData();
  Field(rows, 1, 1, 7, 9);
  ASSERT_EQ(Prepare(0, "G"), 1);
  EXPECT_EQ(BattleParams.Cells[9 * 15 + 12], kCellBlocked);  // the pocket
  // Anchor (8, 12) would put the second member (position 2, one to the left) on the wall; (6, 12) fits.
  EXPECT_EQ(FormationFits(7, 12), 0);
  EXPECT_EQ(FormationFits(8, 12), 0);
  EXPECT_EQ(FormationFits(6, 12), 1);
  EXPECT_EQ(BattleParams.PartyCount, 2);
  EXPECT_EQ(BattleParams.PartyDestX[0], 6 * 48 + 24);
  EXPECT_EQ(BattleParams.PartyDestY[0], 12 * 32 + 16);
  EXPECT_EQ(BattleParams.PartyDestX[1], 5 * 48 + 24);
  EXPECT_EQ(BattleParams.PartyDestY[1], 12 * 32 + 16);
}

TEST_F(BattleGridTest, NoBattleWhereThePartyOrTheFrontEnemiesHaveNoRoom) {
  // A leader on the screen's top row: every cell becomes a wall.
  {
    WriteData();
    Field(Open(15, 17), 1, 1, 7, 1);
    EXPECT_EQ(Prepare(0, "G"), 0);
    for (int c = 0; c < kGridCells; ++c) ASSERT_EQ(BattleParams.Cells[c], kCellBlocked) << c;
    FreeGridPathSearch();
    FreeBattleGrid();
    LeaveField();
  }
  // Walls over the front cells of direction 0 (grid rows 3..7, map rows 3..7) leave the rear ones free.
  {
    std::vector<std::string> rows = Open(15, 17);
    for (int c = 0; c < kGridCells; ++c) {
      if (EnemyPlacementMap(0)[c] == 3)
        rows[c / 15][c % 15] = '#';  // seen from (1, 1), cell (x, y) is tile (x, y)
    }
    Field(rows, 1, 1, 7, 9);
    EXPECT_EQ(Prepare(0, "G"), 0);
    int rearFree = 0;
    for (int c = 0; c < kGridCells; ++c)
      rearFree += EnemyPlacementMap(0)[c] == 4 && !(BattleParams.Cells[c] & kCellBlocked);
    EXPECT_EQ(rearFree, 10);
  }
}

TEST_F(BattleGridTest, OccupancyFollowsTheUnitsAndMarksClear) {
  writers::CharacterSheet sheet;
  sheet.maxHp = 10;
  AddCharacter("E1", sheet);
  writers::EnemyGroupContent g;
  g.enemies = {{.id = "E1"}, {.id = "E1"}};
  LooseGroup("G", g);
  WriteData();
  Field(Open(15, 17), 1, 1, 7, 10);
  LoadUnits(0, "G");
  BattleParams.Cells[3 * 15 + 3] |= kCellMarks;
  BattleParams.OverlayKind = 7;
  OverlayWaveCounter = 9;
  Unit(5).Sheet.hp = 0;                // knocked down: not standing
  Unit(1).UnitState = kUnitOutOfPlay;  // escaped
  Unit(1).CellX = 1;
  Unit(1).CellY = 2;
  RefreshOccupancy();
  int occupied = 0;
  for (int c = 0; c < kGridCells; ++c) occupied += (BattleParams.Cells[c] & kCellOccupied) != 0;
  EXPECT_EQ(occupied, 2);  // the leader and the first enemy
  EXPECT_TRUE(BattleParams.Cells[Unit(0).CellY * 15 + Unit(0).CellX] & kCellOccupied);
  EXPECT_TRUE(BattleParams.Cells[Unit(4).CellY * 15 + Unit(4).CellX] & kCellOccupied);
  ClearGridMarks();
  EXPECT_EQ(BattleParams.Cells[3 * 15 + 3] & kCellMarks, 0);
  EXPECT_EQ(BattleParams.OverlayKind, 0);
  EXPECT_EQ(OverlayWaveCounter, 0);
}

}  // namespace
