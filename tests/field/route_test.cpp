// Routes over the tile grid: the search's exact steps on small maps, the steps handed out one tile at a time,
// the player's planning modes and the screen, and the saved form.
#include "field/route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "gfx/mapchip.h"
#include "tests/support/headless_fixture.h"

namespace {

// A map in rows of cells: '.' free, '#' blocked (bit 0), 'c' a character stands there (bit 7), 'W' the walker,
// 'X' the walker on a blocked cell, 'D' the destination, '*' the destination on a blocked cell.
struct AsciiMap {
  int32_t walkerX = -1, walkerY = -1, destinationX = -1, destinationY = -1;
};

class RouteTest : public HeadlessTest {
 protected:
  void TearDown() override {
    FreePathGrid();
    CurrentMapChipSet = nullptr;
    HeadlessTest::TearDown();
  }
  AsciiMap Load(const std::vector<std::string>& rows) {
    AsciiMap m;
    const int32_t w = static_cast<int32_t>(rows[0].size()), h = static_cast<int32_t>(rows.size());
    terrain_.assign(static_cast<size_t>(w) * h, 0);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const char c = rows[y][x];
        uint8_t& cell = terrain_[y * w + x];
        if (c == '#' || c == 'X' || c == '*') cell = 0x01;
        if (c == 'c') cell = 0x80;
        if (c == 'W' || c == 'X') m.walkerX = x, m.walkerY = y;
        if (c == 'D' || c == '*') m.destinationX = x, m.destinationY = y;
      }
    }
    AllocPathGrid(w, h, terrain_.data());
    return m;
  }
  // An open map of width x height with a few blocked cells.
  void Open(int32_t w, int32_t h) {
    terrain_.assign(static_cast<size_t>(w) * h, 0);
    AllocPathGrid(w, h, terrain_.data());
  }
  void Block(int32_t x, int32_t y) { terrain_[y * PathGrid.width + x] |= 0x01; }
  void Screen(int32_t scrollX, int32_t scrollY) {
    InitMapChipSet(&chips_);
    chips_.scrollX = scrollX;
    chips_.scrollY = scrollY;
    SetCurrentMapChipSet(&chips_);
  }

  std::vector<uint8_t> terrain_;
  MapChipSet chips_{};
};

template <int32_t kSteps>
std::string Steps(const FieldRoute<kSteps>& route) {
  std::string s;
  for (int32_t i = 0; i <= route.lastStep; ++i) {
    if (i) s += ' ';
    s += std::to_string(route.steps[i].x) + "," + std::to_string(route.steps[i].y);
  }
  return s;
}

std::string Corridor(int32_t cells) { return "W" + std::string(cells - 2, '.') + "D"; }

// The steps of a person's route on each map: the search expands the open cell nearest the walker (squared
// distance), the earliest on ties, replacing the taken entry with the list's last one; the walk back takes the
// lowest neighbour, first in the order up, right, down, left, up-left, up-right, down-right, down-left.
TEST_F(RouteTest, PlansTheExactStepsOnEachMap) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int32_t limit;
    int32_t answer;
    const char* steps;
  };
  const Case cases[] = {
      {"a corridor along the map's edge", {"W...D"}, 200, 1, "1,0 2,0 3,0 4,0"},
      // The target is met while the 4th cell is expanded: 3 expansions are not enough.
      {"the limit one expansion short", {"W...D"}, 3, 0, ""},
      {"the limit exactly reached", {"W...D"}, 4, 1, "1,0 2,0 3,0 4,0"},
      {"no expansions allowed", {"W...D"}, 0, 0, ""},
      // Right (2,1) and down-right (2,2) are both 2 from the destination: right comes first.
      {"a tie on the walk back", {".....", ".W...", ".....", "....D"}, 200, 1, "2,1 3,2 4,3"},
      // Keeping the list in order instead would pass above the bar: 1,2 2,1 3,0 4,1 5,2 6,3.
      {"ties reordered by the swap-remove",
       {".......", "...#...", "W..#...", "...#..D", "......."},
       200,
       1,
       "1,2 2,3 3,4 4,3 5,3 6,3"},
      {"a diagonal between two wall corners", {"W#", "#D"}, 200, 1, "1,1"},
      {"the walker on a blocked cell", {".X.", "...", "..D"}, 200, 1, "1,1 2,2"},
      {"the destination on a blocked cell", {"W..", "...", "..*"}, 200, 0, ""},
      {"a walled-off destination", {"W.#..", "..#..", "###.D"}, 200, 0, ""},
      {"out of a box open below",
       {"......", ".####.", ".#W.#.", ".#..#.", "......", "...D.."},
       200,
       1,
       "2,3 2,4 3,5"},
      {"a path of 30 steps", {Corridor(31)}, 200, 1, nullptr},
      {"a path of 31 steps keeps its first 30", {Corridor(32)}, 200, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AsciiMap m = Load(c.rows);
    PersonRoute route;
    InitRoute(&route, m.walkerX, m.walkerY);
    route.searchLimit = c.limit;
    EXPECT_EQ(PlanRoute(&route, m.walkerX, m.walkerY, m.destinationX, m.destinationY), c.answer);
    std::string expected = c.steps ? c.steps : "";
    if (!c.steps) {
      for (int32_t x = 1; x <= 30; ++x) expected += (x > 1 ? " " : "") + std::to_string(x) + ",0";
    }
    EXPECT_EQ(Steps(route), expected);
    EXPECT_EQ(route.lastStep,
              c.answer ? static_cast<int32_t>(std::count(expected.begin(), expected.end(), ' ')) : -1);
    EXPECT_EQ(route.destinationX, m.destinationX);
    EXPECT_EQ(route.nextStep, 0);
  }
}

// A destination on the walker's own cell plans no steps, even right after a search elsewhere: the walk back
// never reads the earlier search's grid.
TEST_F(RouteTest, TheWalkersOwnCellPlansNoSteps) {
  const AsciiMap m = Load({"W...D", "....."});
  PersonRoute route;
  ASSERT_EQ(PlanRoute(&route, m.walkerX, m.walkerY, m.destinationX, m.destinationY), 1);
  ASSERT_EQ(PlanRoute(&route, 2, 1, 2, 1), 1);
  EXPECT_EQ(route.lastStep, -1);
  int32_t x = -1, y = -1;
  EXPECT_EQ(NextRouteStep(&route, 2, 1, &x, &y), kRouteArrived);

  ASSERT_EQ(SearchPath(m.destinationX, m.destinationY, m.walkerX, m.walkerY, 200), 1);
  ASSERT_EQ(SearchPath(3, 1, 3, 1, 200), 1);
  EXPECT_EQ(PathStepBack(&x, &y), 1);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(PathStepBack(&x, &y), 0);

  PlayerRoute player;
  EXPECT_EQ(PlanPlayerRoute(&player, 1, 1, 1, 1, kPlayerRouteExact), 1);
  EXPECT_EQ(player.lastStep, -1);
}

// The steps handed out one at a time: a straight step advances, a diagonal is walked as the free straight move
// (horizontal first) and stays next, a taken cell answers 2, the end answers 1 on the destination and 3 short of
// it.
TEST_F(RouteTest, HandsOutStepsSplittingDiagonals) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int32_t answer;
    int32_t x, y;  // the cell to go to
    int32_t next;  // the next step afterwards
  };
  // Each route is the walker's single diagonal step to the destination, or a straight one.
  const Case cases[] = {
      {"a diagonal: the horizontal cell first", {"W.", ".D"}, kRouteGo, 1, 0, 0},
      {"a diagonal past a wall corner: the vertical cell", {"W#", ".D"}, kRouteGo, 0, 1, 0},
      {"a diagonal with a character beside it: the vertical cell", {"Wc", ".D"}, kRouteGo, 0, 1, 0},
      {"a diagonal between a wall and a character: wait", {"W#", "cD"}, kRouteTaken, -1, -1, 0},
      {"a diagonal between two walls: wait", {"W#", "#D"}, kRouteTaken, -1, -1, 0},
      {"a diagonal up and left", {"D.", ".W"}, kRouteGo, 0, 1, 0},
      {"a diagonal up and left past a wall", {"D#", "#W"}, kRouteTaken, -1, -1, 0},
      {"a straight step", {"WD"}, kRouteGo, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AsciiMap m = Load(c.rows);
    PersonRoute route;
    route.steps[0] = RouteStep{m.destinationX, m.destinationY};
    route.destinationX = m.destinationX;
    route.destinationY = m.destinationY;
    route.lastStep = 0;
    route.nextStep = 0;
    int32_t x = -1, y = -1;
    EXPECT_EQ(NextRouteStep(&route, m.walkerX, m.walkerY, &x, &y), c.answer);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(route.nextStep, c.next);
    EXPECT_EQ(route.currentX, m.walkerX);
  }

  // A character standing on the next straight cell: wait; once it has gone, step.
  Load({"WcD"});
  PersonRoute route;
  ASSERT_EQ(PlanRoute(&route, 0, 0, 2, 0), 1);
  int32_t x = -1, y = -1;
  EXPECT_EQ(NextRouteStep(&route, 0, 0, &x, &y), kRouteTaken);
  terrain_[1] = 0;
  EXPECT_EQ(NextRouteStep(&route, 0, 0, &x, &y), kRouteGo);
  EXPECT_EQ(x, 1);
}

// Walking a route to its end: 30 steps of a longer path, then "used up" until planned again, then "arrived".
TEST_F(RouteTest, ALongPathIsWalkedThirtyStepsAtATime) {
  Load({Corridor(40)});
  PersonRoute route;
  InitRoute(&route, 0, 0);
  int32_t walkerX = 0, walkerY = 0, x = 0, y = 0, steps = 0;
  ASSERT_EQ(PlanRoute(&route, walkerX, walkerY, 39, 0), 1);
  EXPECT_EQ(route.lastStep, 29);
  while (NextRouteStep(&route, walkerX, walkerY, &x, &y) == kRouteGo) walkerX = x, walkerY = y, ++steps;
  EXPECT_EQ(steps, 30);
  EXPECT_EQ(NextRouteStep(&route, walkerX, walkerY, &x, &y), kRouteUsedUp);
  ASSERT_EQ(PlanRoute(&route, walkerX, walkerY, 39, 0), 1);
  EXPECT_EQ(route.lastStep, 8);
  while (NextRouteStep(&route, walkerX, walkerY, &x, &y) == kRouteGo) walkerX = x, ++steps;
  EXPECT_EQ(walkerX, 39);
  EXPECT_EQ(steps, 39);
  EXPECT_EQ(NextRouteStep(&route, walkerX, walkerY, &x, &y), kRouteArrived);
}

// The player's modes on a 20 x 20 open map with the screen at the map's corner (columns 0..13, rows 0..15):
// mode 0 moves an unreachable or off-screen destination toward the walker (along the axis of the larger
// distance) until a route is found, mode 1 takes the destination or nothing, mode 2 ignores the screen.
TEST_F(RouteTest, PlansThePlayersRouteByMode) {
  struct Case {
    const char* what;
    int32_t scrollX, scrollY;
    int32_t destinationX, destinationY;
    int32_t mode;
    int32_t answer;
    int32_t lastStep;
    int32_t endX, endY;  // the last step and the route's destination
  };
  const Case cases[] = {
      {"the last column on the screen", 0, 0, 13, 1, kPlayerRouteExact, 1, 12, 13, 1},
      {"one column past the screen", 0, 0, 14, 1, kPlayerRouteExact, 0, -1, 0, 0},
      {"the last row on the screen", 0, 0, 1, 15, kPlayerRouteExact, 1, 13, 1, 15},
      {"one row past the screen", 0, 0, 1, 16, kPlayerRouteExact, 0, -1, 0, 0},
      // A scroll of 143 x 63 shows columns 2..15 and rows 1..16.
      {"a scrolled screen's last column", 143, 63, 15, 1, kPlayerRouteExact, 1, 12, 15, 1},
      {"the row above a scrolled screen", 143, 63, 2, 0, kPlayerRouteExact, 0, -1, 0, 0},
      {"mode 0 shrinks to the screen", 0, 0, 18, 1, kPlayerRouteNearest, 1, 12, 13, 1},
      {"mode 0 shrinks along y when |dx| <= |dy|", 0, 0, 5, 19, kPlayerRouteNearest, 1, 13, 5, 15},
      {"mode 2 ignores the screen", 0, 0, 18, 1, kPlayerRouteScripted, 1, 17, 18, 1},
      {"mode 2 on the walker's cell", 0, 0, 0, 1, kPlayerRouteScripted, 1, -1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(20, 20);
    Screen(c.scrollX, c.scrollY);
    const int32_t walkerX = c.scrollX / 48, walkerY = 1;
    PlayerRoute route;
    EXPECT_EQ(PlanPlayerRoute(&route, walkerX, walkerY, c.destinationX, c.destinationY, c.mode), c.answer);
    EXPECT_EQ(route.lastStep, c.lastStep);
    if (c.lastStep >= 0) {
      EXPECT_EQ(route.steps[route.lastStep].x, c.endX);
      EXPECT_EQ(route.steps[route.lastStep].y, c.endY);
      EXPECT_EQ(route.destinationX, c.endX);
      EXPECT_EQ(route.destinationY, c.endY);
    }
  }
}

// A blocked destination: a person's route fails, the player's mode 0 ends on the nearest cell toward the walker
// that has a route, and mode 1 fails.
TEST_F(RouteTest, ABlockedDestination) {
  Load({"W.....", "......", "..##*."});
  PersonRoute person;
  EXPECT_EQ(PlanRoute(&person, 0, 0, 4, 2), 0);
  EXPECT_EQ(person.lastStep, -1);
  PlayerRoute route;
  EXPECT_EQ(PlanPlayerRoute(&route, 0, 0, 4, 2, kPlayerRouteNearest), 1);
  // (4,2) and then (3,2) are blocked; (2,2) too; |dx| = 2 = |dy| moves along y to (2,1).
  EXPECT_EQ(Steps(route), "1,0 2,1");
  EXPECT_EQ(PlanPlayerRoute(&route, 0, 0, 4, 2, kPlayerRouteExact), 0);
}

// A plan that fails leaves no steps behind: the player's next step is never a step of the route before it.
TEST_F(RouteTest, AFailedPlayerPlanDropsTheOldRoute) {
  Load({"W...", "....", "...*"});
  for (int32_t mode : {kPlayerRouteExact, kPlayerRouteScripted}) {
    SCOPED_TRACE(mode);
    PlayerRoute route;
    ASSERT_EQ(PlanPlayerRoute(&route, 0, 0, 3, 0, mode), 1);
    ASSERT_EQ(route.lastStep, 2);
    EXPECT_EQ(PlanPlayerRoute(&route, 0, 0, 3, 2, mode), 0);
    EXPECT_EQ(route.lastStep, -1);
    int32_t x = -1, y = -1;
    EXPECT_EQ(NextPlayerRouteStep(&route, 0, 0, &x, &y), kRouteUsedUp);
  }
  // Off the screen in mode 1, too.
  Open(20, 3);
  Screen(0, 0);
  PlayerRoute route;
  ASSERT_EQ(PlanPlayerRoute(&route, 0, 1, 5, 1, kPlayerRouteExact), 1);
  EXPECT_EQ(PlanPlayerRoute(&route, 0, 1, 19, 1, kPlayerRouteExact), 0);
  EXPECT_EQ(route.lastStep, -1);
}

// The largest map (160 x 160): an event's walk with the 20,000 limit through a winding passage (thousands of
// expansions, every cell of the map in reach) finds its route and keeps its first 200 steps; a walker walled
// in all round is searched to the limit and not found.
TEST_F(RouteTest, SearchesTheLargestMap) {
  Open(160, 160);
  // Passages two rows high, joined at the right and the left end in turn.
  for (int32_t y = 2, k = 0; y < 160; y += 3, ++k) {
    for (int32_t x = 0; x < 160; ++x) {
      if (x != (k % 2 ? 0 : 159)) Block(x, y);
    }
  }
  PlayerRoute route;
  route.searchLimit = kEventRouteSearchLimit;
  ASSERT_EQ(PlanPlayerRoute(&route, 0, 159, 0, 0, kPlayerRouteScripted), 1);
  EXPECT_EQ(route.lastStep, 199);
  EXPECT_EQ(route.steps[0].x, 1);  // out of the bottom passage toward its right end
  EXPECT_EQ(route.steps[0].y, 159);

  Open(160, 160);
  for (int32_t i = 0; i < 3; ++i) Block(79 + i, 79), Block(79 + i, 81), Block(79, 79 + i), Block(81, 79 + i);
  EXPECT_EQ(SearchPath(0, 0, 80, 80, kEventRouteSearchLimit), 0);
  int32_t x = -1, y = -1;
  EXPECT_EQ(PathStepBack(&x, &y), 0);
}

// The search as first written, kept here as the rule the game's search must follow: the open list is scanned
// whole for the smallest key (the earliest entry on a tie) and the taken entry is replaced by the last one.
struct ReferenceSearch {
  int32_t answer = 0;
  std::vector<uint16_t> distance;
  std::vector<PathOpenEntry> open;  // what is left open when the search ends
};

ReferenceSearch SearchByTheRule(const std::vector<uint8_t>& terrain, int32_t w, int32_t h, int32_t sx, int32_t sy,
                                int32_t tx, int32_t ty, int32_t limit) {
  constexpr int32_t dx8[8] = {0, 1, 0, -1, -1, 1, 1, -1}, dy8[8] = {-1, 0, 1, 0, -1, -1, 1, 1};
  auto blocked = [&](int32_t x, int32_t y) {
    return x < 0 || y < 0 || x >= w || y >= h || (terrain[y * w + x] & 1);
  };
  auto key = [&](int32_t x, int32_t y) { return (x - tx) * (x - tx) + (y - ty) * (y - ty); };
  ReferenceSearch r;
  r.distance.assign(static_cast<size_t>(w) * h, kPathUnreached);
  if (blocked(sx, sy)) return r;
  if (sx == tx && sy == ty) {
    r.answer = 1;
    r.distance.clear();  // the grid is left as it was
    return r;
  }
  r.distance[sy * w + sx] = 0;
  r.open.push_back(PathOpenEntry{sx, sy, key(sx, sy)});
  if (limit < 1) return r;
  for (int32_t expanded = 0;;) {
    size_t best = 0;
    for (size_t i = 1; i < r.open.size(); ++i) {
      if (r.open[i].key < r.open[best].key) best = i;
    }
    const PathOpenEntry taken = r.open[best];
    r.open[best] = r.open.back();
    r.open.pop_back();
    const uint16_t next = static_cast<uint16_t>(r.distance[taken.y * w + taken.x] + 1);
    for (int n = 0; n < 8; ++n) {
      const int32_t x = taken.x + dx8[n], y = taken.y + dy8[n];
      if (!blocked(x, y) && r.distance[y * w + x] == kPathUnreached) {
        r.distance[y * w + x] = next;
        r.open.push_back(PathOpenEntry{x, y, key(x, y)});
      }
      if (x == tx && y == ty) {
        r.answer = 1;
        return r;
      }
    }
    if (r.open.empty() || ++expanded >= limit) return r;
  }
}

// The search gives what the rule gives (the answer, every cell's distance, the cells left open and their
// order, so the same path and the same ties) on thousands of generated maps: open, sparse, dense, mazes of
// walls, characters standing about, walkers walled in, targets off the map, every limit from 0 to an event's,
// from single cells to the largest map, and long thin maps.
TEST_F(RouteTest, TheSearchFollowsTheRuleOnGeneratedMaps) {
  std::mt19937 random(53);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  const int32_t limits[] = {0, 1, 2, 30, kRouteSearchLimit, 1000, kEventRouteSearchLimit};
  int32_t found = 0, notFound = 0;
  for (int32_t round = 0; round < 3000; ++round) {
    int32_t w = pick(1, 40), h = pick(1, 40);
    if (round % 50 == 0) w = 160, h = 160;
    if (round % 50 == 1) w = pick(600, 1200), h = pick(1, 25600 / w);  // keys past the buckets
    if (round % 50 == 2) w = 256, h = 100;
    const int32_t density = pick(0, 6) * 10;  // percent of blocked cells
    Open(w, h);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        if (pick(0, 99) < density) Block(x, y);
        if (pick(0, 99) < 5) terrain_[y * w + x] |= 0x80;
      }
    }
    if (round % 7 == 3 && w > 4 && h > 4) {  // long walls with one gap
      for (int32_t y = 2; y < h; y += 3) {
        const int32_t gap = pick(0, w - 1);
        for (int32_t x = 0; x < w; ++x) {
          if (x != gap) Block(x, y);
        }
      }
    }
    int32_t sx = pick(0, w - 1), sy = pick(0, h - 1), tx = pick(0, w - 1), ty = pick(0, h - 1);
    if (round % 9 == 4 && w > 2 && h > 2) {  // the walker walled in all round
      tx = pick(1, w - 2), ty = pick(1, h - 2);
      for (int32_t n = 0; n < 9; ++n) {
        if (n != 4) Block(tx - 1 + n % 3, ty - 1 + n / 3);
      }
    }
    if (round % 11 == 5) tx = pick(-5, w + 5), ty = pick(-5, h + 5);
    if (round % 13 == 6) sx = pick(-2, w + 1);
    const int32_t limit = limits[pick(0, 6)];
    SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(w) + " x " + std::to_string(h) +
                 " from " + std::to_string(sx) + "," + std::to_string(sy) + " to " + std::to_string(tx) + "," +
                 std::to_string(ty) + " limit " + std::to_string(limit));
    const ReferenceSearch want = SearchByTheRule(terrain_, w, h, sx, sy, tx, ty, limit);
    std::fill(PathGrid.distance, PathGrid.distance + w * h, uint16_t{0x1234});
    ASSERT_EQ(SearchPath(sx, sy, tx, ty, limit), want.answer);
    (want.answer ? found : notFound) += 1;
    if (want.distance.empty()) continue;  // found where it stands
    if (IsCellBlocked(sx, sy)) continue;  // nothing searched
    ASSERT_TRUE(std::equal(want.distance.begin(), want.distance.end(), PathGrid.distance));
    ASSERT_EQ(PathGrid.openCount, static_cast<int32_t>(want.open.size()));
    for (int32_t i = 0; i < PathGrid.openCount; ++i) {
      ASSERT_EQ(PathGrid.open[i].x, want.open[i].x) << i;
      ASSERT_EQ(PathGrid.open[i].y, want.open[i].y) << i;
      ASSERT_EQ(PathGrid.open[i].key, want.open[i].key) << i;
    }
  }
  // Both answers were tried many times.
  EXPECT_GT(found, 500);
  EXPECT_GT(notFound, 500);
}

// The grid is made for maps of up to 25,600 cells; a larger or empty size makes none, and every cell is then
// outside (blocked, and no search starts).
TEST_F(RouteTest, TheGridTakesMapsUpToTheGridBlock) {
  struct Case {
    int32_t w, h;
    bool made;
  };
  for (const Case c : {Case{160, 160, true}, Case{1, 25600, true}, Case{1, 25601, false}, Case{25601, 1, false},
                       Case{0, 5, false}, Case{-1, -1, false}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    std::vector<uint8_t> terrain(c.w > 0 && c.h > 0 ? static_cast<size_t>(c.w) * c.h : 1, 0);
    AllocPathGrid(c.w, c.h, terrain.data());
    EXPECT_EQ(!IsCellBlocked(0, 0), c.made);
    EXPECT_EQ(SearchPath(0, 0, 0, 0, 200), c.made ? 1 : 0);
  }
  FreePathGrid();
  EXPECT_TRUE(IsCellBlockedForWalk(0, 0));
}

// Bit 0 blocks the search and a step; bit 7 (a character) only a step.
TEST_F(RouteTest, CellTests) {
  Load({".#c", "..."});
  EXPECT_FALSE(IsCellBlocked(0, 0));
  EXPECT_TRUE(IsCellBlocked(1, 0));
  EXPECT_FALSE(IsCellBlocked(2, 0));
  EXPECT_TRUE(IsCellBlockedForWalk(1, 0));
  EXPECT_TRUE(IsCellBlockedForWalk(2, 0));
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
    EXPECT_TRUE(IsCellBlocked(x, y));
    EXPECT_TRUE(IsCellBlockedForWalk(x, y));
  }
}

// The saved form: destination, current cell, limit, every step, last and next step, scrambled (268 and 1,628
// bytes), read back whole; loaded indexes are taken into the step array.
TEST_F(RouteTest, SavesAndLoadsRoutes) {
  PersonRoute person;
  person.destinationX = 7, person.destinationY = -3, person.currentX = 1, person.currentY = 2;
  person.searchLimit = kEventRouteSearchLimit;
  for (int32_t i = 0; i < kRouteSteps; ++i) person.steps[i] = RouteStep{i, 100 + i};
  person.lastStep = 29;
  person.nextStep = 30;
  int32_t file = CreateForWrite("person.bin");
  ASSERT_TRUE(SaveRoute(&person, file));
  CloseFile(file);
  const std::string stored = vyktest::ReadFile(Path("person.bin"));
  ASSERT_EQ(stored.size(), 268u);
  auto at = [&](size_t offset) { return UnscrambleByte(static_cast<uint8_t>(stored[offset])); };
  EXPECT_EQ(at(0), 7);
  EXPECT_EQ(at(4), 0xFD);
  EXPECT_EQ(at(16), 0x20);  // 20,000 = 0x4E20
  EXPECT_EQ(at(17), 0x4E);
  EXPECT_EQ(at(20 + 8 * 29), 29);
  EXPECT_EQ(at(20 + 8 * 29 + 4), 129);
  EXPECT_EQ(at(260), 29);
  EXPECT_EQ(at(264), 30);
  PersonRoute loaded;
  file = OpenForRead("person.bin");
  ASSERT_TRUE(LoadRoute(&loaded, file));
  CloseFile(file);
  EXPECT_EQ(std::memcmp(&loaded, &person, sizeof person), 0);

  PlayerRoute player;
  for (int32_t i = 0; i < kPlayerRouteSteps; ++i) player.steps[i] = RouteStep{-i, i};
  player.lastStep = 199;
  player.nextStep = 7;
  file = CreateForWrite("player.bin");
  ASSERT_TRUE(SavePlayerRoute(&player, file));
  CloseFile(file);
  ASSERT_EQ(vyktest::ReadFile(Path("player.bin")).size(), 1628u);
  PlayerRoute back;
  file = OpenForRead("player.bin");
  ASSERT_TRUE(LoadPlayerRoute(&back, file));
  CloseFile(file);
  EXPECT_EQ(std::memcmp(&back, &player, sizeof player), 0);

  // A file cut short leaves the route as it was.
  vyktest::WriteFile(Path("short.bin"), stored.substr(0, 267));
  PersonRoute kept;
  InitRoute(&kept, 4, 5);
  file = OpenForRead("short.bin");
  EXPECT_FALSE(LoadRoute(&kept, file));
  CloseFile(file);
  EXPECT_EQ(kept.destinationX, 4);
  EXPECT_EQ(kept.lastStep, 0);
}

// A saved route whose last or next step lies outside its step array is loaded with them inside it, and walking
// it stays inside too.
TEST_F(RouteTest, LoadedStepIndexesAreKeptInTheArray) {
  struct Case {
    int32_t last, next;
    int32_t loadedLast, loadedNext;
  };
  const Case person[] = {{29, 30, 29, 30},
                         {30, 0, 29, 0},
                         {-1, 0, -1, 0},
                         {-2, 0, -1, 0},
                         {5, 31, 5, 30},
                         {5, -1, 5, 0},
                         {INT32_MAX, INT32_MIN, 29, 0}};
  for (const Case& c : person) {
    SCOPED_TRACE(std::to_string(c.last) + " / " + std::to_string(c.next));
    PersonRoute route;
    route.lastStep = c.last;
    route.nextStep = c.next;
    int32_t file = CreateForWrite("route.bin");
    ASSERT_TRUE(SaveRoute(&route, file));
    CloseFile(file);
    PersonRoute loaded;
    file = OpenForRead("route.bin");
    ASSERT_TRUE(LoadRoute(&loaded, file));
    CloseFile(file);
    EXPECT_EQ(loaded.lastStep, c.loadedLast);
    EXPECT_EQ(loaded.nextStep, c.loadedNext);
  }
  const Case player[] = {{199, 200, 199, 200}, {200, 201, 199, 200}, {-2, -1, -1, 0}};
  for (const Case& c : player) {
    SCOPED_TRACE(std::to_string(c.last) + " / " + std::to_string(c.next));
    PlayerRoute route;
    route.lastStep = c.last;
    route.nextStep = c.next;
    int32_t file = CreateForWrite("route.bin");
    ASSERT_TRUE(SavePlayerRoute(&route, file));
    CloseFile(file);
    PlayerRoute loaded;
    file = OpenForRead("route.bin");
    ASSERT_TRUE(LoadPlayerRoute(&loaded, file));
    CloseFile(file);
    EXPECT_EQ(loaded.lastStep, c.loadedLast);
    EXPECT_EQ(loaded.nextStep, c.loadedNext);
    int32_t x = 0, y = 0;
    EXPECT_EQ(NextPlayerRouteStep(&loaded, 1, 1, &x, &y), kRouteUsedUp);
  }
}

}  // namespace
