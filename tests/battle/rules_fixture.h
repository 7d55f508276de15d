// The rules' tests: units placed by hand on a drawn 15 x 17 grid (no battle set-up), the rules' random values
// scripted, and what the rules asked to show read from the trace.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rand.h"
#include "battle/battle.h"
#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/grid.h"
#include "platform/headless/control.h"
#include "tests/support/headless_fixture.h"

namespace vyktest {

// Values handed out in order; drawing past the end fails the test.
struct ScriptedRand {
  std::vector<int> values;
  size_t used = 0;
  RandSource Source() {
    return {[](void* c) {
              auto* s = static_cast<ScriptedRand*>(c);
              if (s->used >= s->values.size()) {
                ADD_FAILURE() << "a draw past the scripted " << s->values.size();
                return 0;
              }
              return s->values[s->used++];
            },
            this};
  }
};

class RulesTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    std::memset(&GameState, 0, sizeof GameState);
    BattleParams = BattleParamsBlock{};
    HitResult = {};
    MagicHitResult = {};
    CurrentMagic = MagicRecord{};
    LoadedAttacks = LoadedAttackSet{};
    AttackSlot = 0;
    Units(8);
    Grid(OpenGrid());
    plat::headless::ClearTrace();
  }
  void TearDown() override {
    BattleRand = GameRandSource();
    FreeGridPathSearch();
    BattleParams = BattleParamsBlock{};
    HeadlessTest::TearDown();
  }

  // n unit slots (4 party slots, then enemies) and the two spares, all free.
  void Units(int n) {
    units_.assign(static_cast<size_t>(n + kSpareUnits), BattleUnit{});
    for (BattleUnit& u : units_) u.RosterIndex = -1, u.CurrentAnimation = -1, u.SpriteSlot = -1;
    BattleParams.Units = units_.data();
    BattleParams.UnitCount = n;
    BattleParams.EnemyCount = n - kPartyUnits;
  }
  BattleUnit& U(int i) { return units_[static_cast<size_t>(i)]; }
  // A living, active unit at the cell: party slots get ids whose second character is '0', enemies "MON...".
  BattleUnit& Place(int i, int x, int y, int hp = 100) {
    BattleUnit& u = U(i);
    std::snprintf(u.Id, sizeof u.Id, i < kPartyUnits ? "%u0MEMB" : "MON%02u", static_cast<unsigned>(i) % 100u);
    u.UnitState = kUnitActive;
    u.Sheet.hp = hp;
    u.Sheet.maxHp = 1000;
    u.CellX = x;
    u.CellY = y;
    u.TargetCellX = u.TargetCellY = -1;
    return u;
  }
  BattleUnit& Fallen(int i, int x, int y) {
    BattleUnit& u = Place(i, x, y, 0);
    u.UnitState = kUnitKnockedOut;
    return u;
  }

  // The grid drawn as 17 rows of 15 characters: '#' blocked, anything else open.
  void Grid(const std::vector<std::string>& rows) {
    for (int y = 0; y < kGridRows; ++y) {
      for (int x = 0; x < kGridColumns; ++x) cells_[y * kGridColumns + x] = rows[y][x] == '#' ? kCellBlocked : 0;
    }
    BattleParams.Cells = cells_;
    BindGridPathSearchTo(cells_, kGridColumns, kGridRows);
  }
  // Columns 1..13 and rows 1..15 open, the rest blocked.
  static std::vector<std::string> OpenGrid() {
    std::vector<std::string> rows(kGridRows, "#" + std::string(13, '.') + "#");
    rows[0] = rows[kGridRows - 1] = std::string(kGridColumns, '#');
    return rows;
  }
  uint16_t& Cell(int x, int y) { return cells_[y * kGridColumns + x]; }
  // The cells with the target-range bit, as "x,y" in row order.
  std::vector<std::string> Marked() {
    std::vector<std::string> out;
    for (int y = 0; y < kGridRows; ++y) {
      for (int x = 0; x < kGridColumns; ++x) {
        if (Cell(x, y) & kCellTargetRange) out.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    }
    return out;
  }
  static std::vector<int> Targets() {
    return std::vector<int>(BattleParams.TargetList, BattleParams.TargetList + BattleParams.TargetCount);
  }

  // What the rules asked the effects and animations to show, in order ("ShowNumber -500", ...).
  static std::vector<std::string> Shown(const std::string& what) {
    std::vector<std::string> out;
    for (const std::string& l : Lines("seam " + what)) out.push_back(l.substr(5));
    return out;
  }

  std::vector<BattleUnit> units_;
  uint16_t cells_[kGridCells] = {};
};

}  // namespace vyktest
