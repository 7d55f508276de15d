// Roaming field enemies over a written map: their start cells (the bounded draw included), the roam inside the
// area and its marks, contact with the player and the battle, the return after a defeat, the maps where they
// never move, and the saved block.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "tests/field/actors_fixture.h"
#include "tests/support/scoped_swap.h"
#include "tests/support/sprite_images.h"
#include "tools/writers/scrambled.h"

namespace {

using vyktest::ActorsTest;

std::vector<std::string> OpenField() {
  std::vector<std::string> rows(8, "#..........#");
  rows[0] = rows[7] = "############";
  return rows;
}

writers::MapEnemyArea Area(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t walkers, int32_t respawn = 0) {
  return {.group = "E0001",
          .startX = 0,
          .startY = 0,
          .x1 = x1,
          .y1 = y1,
          .x2 = x2,
          .y2 = y2,
          .walkers = walkers,
          .respawn = respawn};
}

FieldEnemy& W(int i) { return FieldEnemies.walkers[i]; }

std::vector<std::pair<int32_t, int32_t>> EnemyMarks(int32_t width) {
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (int32_t i = 0; i < width * 16; ++i) {
    if (FieldMap.terrain[i] & 0x40) cells.emplace_back(i % width, i / width);
  }
  return cells;
}

// The battles a contact started, and the answer they give (1 won).
std::vector<std::string> Battles;
int32_t WinBattle(int32_t, const char* encounter) {
  Battles.push_back(encounter);
  return 1;
}

class EnemyTest : public ActorsTest {
 protected:
  void SetUp() override {
    ActorsTest::SetUp();
    Battles.clear();
  }
  vyktest::ScopedSwap<FieldBattleFn> battle_{FieldBattle, WinBattle};
};

// Each area's walkers: a random free cell of its rectangle, its start cell without a rectangle, none with start
// x 9999; standing on the cell's centre, facing down, idle for a frame.
TEST_F(EnemyTest, WalkersStartOnAFreeCellOfTheirAreaOrItsStartCell) {
  std::vector<std::string> rows = OpenField();
  rows[2] = "#.##.......#";  // walls and a character inside the first area
  writers::MapEnemyArea noRect = Area(9999, 9999, 9999, 9999, 1, 1);
  noRect.startX = 7, noRect.startY = 6;
  writers::MapEnemyArea nowhere = Area(1, 1, 3, 3, 2);
  nowhere.startX = 9999;
  writers::MapEnemyArea reversed = Area(3, 3, 1, 1, 6);
  GameSrand(77);
  Enter({.rows = rows, .areas = {reversed, noRect, nowhere}});
  ASSERT_EQ(FieldEnemies.count, 9);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(W(i).rect.x1, 1);
    EXPECT_EQ(W(i).rect.x2, 3);
    EXPECT_GE(W(i).tileX, 1);
    EXPECT_LE(W(i).tileX, 3);
    EXPECT_GE(W(i).tileY, 1);
    EXPECT_LE(W(i).tileY, 3);
    EXPECT_EQ(At(W(i).tileX, W(i).tileY) & 0x01, 0) << "never on a wall";
    EXPECT_EQ(W(i).pixelX, W(i).tileX * 48 + 24);
    EXPECT_EQ(W(i).pixelY, W(i).tileY * 32 + 16);
    EXPECT_EQ(W(i).facing, 2);
    EXPECT_EQ(W(i).countdown, 1);
    EXPECT_STREQ(W(i).group, "E0001");
  }
  EXPECT_EQ(W(6).tileX, 7);
  EXPECT_EQ(W(6).tileY, 6);
  EXPECT_EQ(W(6).respawn, 1);
  EXPECT_EQ(W(7).tileX, kNotPlaced);
  EXPECT_EQ(W(8).tileX, kNotPlaced);
}

// The start cell is drawn at most 1,000 times: a walker whose first free draw is the 1,000th stands there, one
// whose first is the 1,001st is left unplaced, and a rectangle with no free cell costs exactly 2,000 numbers.
TEST_F(EnemyTest, TheRandomStartCellIsDrawnAtMostAThousandTimes) {
  // A 32 x 32 rectangle of walls with one free cell in a 34 x 34 map.
  std::vector<std::string> rows(34, std::string(34, '#'));
  rows[17][20] = '.';
  // The draw that first hits (20, 17) for a seed, as the walker draws: x then y, 1 + rand mod 32.
  auto firstHit = [](uint32_t seed) {
    GameSrand(seed);
    for (int n = 1; n <= 1001; ++n) {
      const int x = 1 + GameRand() % 32, y = 1 + GameRand() % 32;
      if (x == 20 && y == 17) return n;
    }
    return 0;
  };
  uint32_t at1000 = 0, at1001 = 0;
  for (uint32_t seed = 1; seed < 200000 && (!at1000 || !at1001); ++seed) {
    const int n = firstHit(seed);
    if (n == 1000 && !at1000) at1000 = seed;
    if (n == 1001 && !at1001) at1001 = seed;
  }
  ASSERT_NE(at1000, 0u);
  ASSERT_NE(at1001, 0u);
  struct Case {
    uint32_t seed;
    int32_t tileX;
  } cases[] = {{at1000, 20}, {at1001, kNotPlaced}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    GameSrand(c.seed);
    Enter({.rows = rows, .areas = {Area(1, 1, 32, 32, 1)}});
    EXPECT_EQ(W(0).tileX, c.tileX);
  }
  // No free cell at all: unplaced, after exactly 2,000 numbers.
  rows[17][20] = '#';
  GameSrand(4);
  Enter({.rows = rows, .areas = {Area(1, 1, 32, 32, 1)}});
  EXPECT_EQ(W(0).tileX, kNotPlaced);
  const int next = GameRand();
  GameSrand(4);
  for (int i = 0; i < 2000; ++i) GameRand();
  EXPECT_EQ(GameRand(), next);
}

TEST_F(EnemyTest, WalkersRoamInsideTheirAreaAndMarkOnlyTheirCell) {
  GameSrand(2024);
  Enter({.rows = OpenField(), .areas = {Area(3, 2, 8, 5, 3)}});
  std::set<std::pair<int32_t, int32_t>> visited, unmarked;
  for (int i = 0; i < 3000; ++i) {
    Frame();
    std::set<std::pair<int32_t, int32_t>> cells;
    for (int k = 0; k < 3; ++k) {
      ASSERT_GE(W(k).tileX, 3);
      ASSERT_LE(W(k).tileX, 8);
      ASSERT_GE(W(k).tileY, 2);
      ASSERT_LE(W(k).tileY, 5);
      cells.insert({W(k).tileX, W(k).tileY});
      visited.insert({W(k).tileX, W(k).tileY});
    }
    // Every mark is a walker's cell. A walker leaving a cell it shared takes the mark with it; the one that
    // stays marks it again in the next frame.
    const auto marks = EnemyMarks(width_);
    const std::set<std::pair<int32_t, int32_t>> marked(marks.begin(), marks.end());
    for (const auto& cell : marked) ASSERT_TRUE(cells.count(cell)) << cell.first << "," << cell.second;
    for (const auto& cell : unmarked)
      ASSERT_TRUE(marked.count(cell) || !cells.count(cell)) << "two frames unmarked";
    unmarked.clear();
    for (const auto& cell : cells) {
      if (!marked.count(cell)) unmarked.insert(cell);
    }
    for (auto [x, y] : marks) ASSERT_EQ(At(x, y) & 0x81, 0) << "no mark of a character or wall";
  }
  EXPECT_GE(visited.size(), 18u) << "the walkers get about the 24 cells";
}

// Bit 6 is no obstacle: a walker sent down a corridor walks through another walker's cell.
TEST_F(EnemyTest, AWalkersCellIsNoObstacle) {
  std::vector<std::string> rows = {"############", "#..........#", "############"};
  writers::MapEnemyArea still = Area(9999, 9999, 9999, 9999, 1);
  still.startX = 5, still.startY = 1;
  Enter({.rows = rows, .areas = {still, Area(1, 1, 1, 1, 1)}});
  Frame();
  ASSERT_NE(At(5, 1) & 0x40, 0);
  FieldEnemy& walker = W(1);
  ASSERT_EQ(walker.tileX, 1);
  walker.rect = {1, 1, 10, 1};
  ASSERT_EQ(PlanRoute(&walker.route, 1, 1, 9, 1), 1);
  WalkerNextStep(&walker);
  bool passed = false;
  for (int i = 0; i < 400 && !(walker.tileX == 9 && walker.state == kWalkerIdle); ++i) {
    Frame();
    passed = passed || walker.tileX == 5;
  }
  EXPECT_TRUE(passed);
  EXPECT_EQ(walker.tileX, 9);
  EXPECT_EQ(W(0).tileX, 5);
}

// The player passing next to a walker meets it (one chance in nine at each tile centre); the battle is fought
// against the walker's group, and a won battle takes the walker off the field. With its area's respawn flag it
// is back on its cell after exactly 2,000 frames of its steps (the battle's own frame the first); without it
// stays away.
TEST_F(EnemyTest, AContactStartsTheBattleAndABeatenWalkerComesBackAfter2000Frames) {
  for (int32_t respawn : {1, 0}) {
    SCOPED_TRACE(respawn);
    Battles.clear();
    // A rectangle of its one cell: the walker steps, but never leaves (6, 2).
    Enter({.rows = OpenField(), .areas = {Area(6, 2, 6, 2, 1, respawn)}, .playerX = 1, .playerY = 3});
    ASSERT_EQ(W(0).tileX, 6);
    GameSrand(11);
    // Back and forth along row 3, right under the walker.
    for (int i = 0; i < 40 && Battles.empty(); ++i) {
      Player->command = kPlayerWalkToTile;
      Player->targetX = i % 2 ? 1 : 10;
      Player->targetY = 3;
      Player->replan = 1;
      Player->walkState = kPlayerMoving;
      for (int f = 0; f < 300 && Battles.empty(); ++f) {
        Frame();
        if (Player->walkState == kPlayerStanding) break;
      }
    }
    ASSERT_EQ(Battles.size(), 1u);
    EXPECT_EQ(Battles[0], "E0001");
    EXPECT_EQ(W(0).state, kWalkerDefeated);
    EXPECT_EQ(At(6, 2) & 0x40, 0) << "gone from the field";
    Frames(1998);
    EXPECT_EQ(W(0).state, kWalkerDefeated);
    EXPECT_EQ(At(6, 2) & 0x40, 0);
    Frame();
    if (respawn) {
      EXPECT_EQ(W(0).state, kWalkerIdle);
      EXPECT_NE(At(6, 2) & 0x40, 0) << "back on its cell";
      EXPECT_EQ(W(0).pixelX, 6 * 48 + 24);
    } else {
      Frames(1000);
      EXPECT_EQ(W(0).state, kWalkerDefeated);
      EXPECT_EQ(At(6, 2) & 0x40, 0);
    }
  }
}

// On a map with a treasure box every walker keeps its start cell (while it still plans and takes route steps).
TEST_F(EnemyTest, OnAMapWithATreasureBoxWalkersNeverMove) {
  // The box's own sprites, so that it can stand on the map.
  std::vector<writers::SpriteImage> boxes;
  for (int i = 1; i <= 4; ++i) boxes.push_back(vyktest::Box(48, 32, static_cast<uint16_t>(i), -24, -16));
  Archive(0, {{"trbox._sp", writers::WriteSpriteFile(boxes, 1)}, {"trbox._pa", std::vector<uint8_t>(768, 0)}});
  GameSrand(8);
  Enter({.rows = OpenField(),
         .areas = {Area(2, 2, 9, 5, 4)},
         .objects = {{.name = "T001", .tileX = 1, .tileY = 1}}});
  std::vector<std::pair<int32_t, int32_t>> start;
  for (int k = 0; k < 4; ++k) start.emplace_back(W(k).tileX, W(k).tileY);
  bool planned = false;
  for (int i = 0; i < 600; ++i) {
    Frame();
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(std::make_pair(W(k).tileX, W(k).tileY), start[k]);
      ASSERT_EQ(W(k).pixelX, start[k].first * 48 + 24);
      ASSERT_NE(At(W(k).tileX, W(k).tileY) & 0x40, 0);
      planned = planned || W(k).state == kWalkerWalking;
    }
  }
  EXPECT_TRUE(planned);
}

// ---- the saved block ----

class WalkerSaveTest : public EnemyTest {
 protected:
  std::vector<uint8_t> Saved(int32_t i) {
    return SavedPlain("walker.sav", [i](int32_t file) { return SaveWalker(i, file); });
  }
  bool Load(int32_t i, const std::vector<uint8_t>& plain) {
    return LoadPlain("walker.sav", plain, [i](int32_t file) { return LoadWalker(i, file); });
  }
  // Tile x, y, the rectangle, pixel x, y (32 bytes), the route (268), then five words.
  static constexpr size_t kWords = 32 + 268;
};

TEST_F(WalkerSaveTest, TheBlockIs320BytesAndComesBackWhole) {
  GameSrand(21);
  Enter({.rows = OpenField(), .areas = {Area(2, 2, 9, 5, 1, 1)}});
  ASSERT_GT(Until([] { return W(0).state == kWalkerWalking && W(0).pixelX % 48 != 24; }), 0);
  const std::vector<uint8_t> plain = Saved(0);
  ASSERT_EQ(plain.size(), 320u);
  EXPECT_EQ(Get(plain, 0), W(0).tileX);
  EXPECT_EQ(Get(plain, 8), 2);
  EXPECT_EQ(Get(plain, 20), 5);
  EXPECT_EQ(Get(plain, 24), W(0).pixelX);
  EXPECT_EQ(Get(plain, 32), W(0).route.destinationX);
  EXPECT_EQ(Get(plain, kWords + 4), kWalkerWalking);
  const FieldEnemy was = W(0);
  GameSrand(21);
  Enter({.rows = OpenField(), .areas = {Area(2, 2, 9, 5, 1, 1)}});
  ASSERT_TRUE(Load(0, plain));
  EXPECT_EQ(W(0).pixelX, was.pixelX);
  EXPECT_EQ(W(0).pixelY, was.pixelY);
  EXPECT_EQ(W(0).facing, was.facing);
  EXPECT_EQ(W(0).state, kWalkerWalking);
  EXPECT_EQ(W(0).route.lastStep, was.route.lastStep);
  EXPECT_EQ(Saved(0), plain);
  EXPECT_FALSE(SaveWalker(1, -1)) << "no such walker";
}

TEST_F(WalkerSaveTest, EachLoadedIndexIsCheckedAndABadBlockChangesNothing) {
  writers::MapEnemyArea a = Area(9999, 9999, 9999, 9999, 1);
  a.startX = 3, a.startY = 3;
  Enter({.rows = OpenField(), .areas = {a}});
  const std::vector<uint8_t> good = Saved(0);
  struct Case {
    const char* what;
    size_t offset;
    int32_t value;
    bool loads;
  } cases[] = {
      {"tile x 14", 0, 14, false},
      {"tile x -1", 0, -1, false},
      {"tile x 9999 (not placed)", 0, 9999, true},
      {"tile y 4 (the pixel on row 3)", 4, 4, false},
      {"tile y 16", 4, 16, false},
      {"pixel x on the next tile", 24, 4 * 48, false},
      {"pixel y at the tile's bottom", 28, 4 * 32 - 1, true},
      {"rectangle x1 past x2", 8, 10000, false},
      {"facing 7", kWords + 0, 7, true},
      {"facing 8", kWords + 0, 8, false},
      {"state 3", kWords + 4, 3, true},
      {"state 4", kWords + 4, 4, false},
      {"state -1", kWords + 4, -1, false},
      {"retries 3", kWords + 12, 3, true},
      {"retries 4", kWords + 12, 4, false},
      {"respawn 2000", kWords + 16, 2000, true},
      {"respawn 2001", kWords + 16, 2001, false},
      {"respawn -1", kWords + 16, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    W(0).tileX = 3;
    W(0).state = kWalkerIdle;
    std::vector<uint8_t> bad = good;
    Put(bad, c.offset, c.value);
    EXPECT_EQ(Load(0, bad), c.loads);
    if (!c.loads) {
      EXPECT_EQ(W(0).tileX, 3);
      EXPECT_EQ(W(0).state, kWalkerIdle);
    }
  }
  std::vector<uint8_t> shortBlock(good.begin(), good.end() - 1);
  EXPECT_FALSE(Load(0, shortBlock));
}

}  // namespace
