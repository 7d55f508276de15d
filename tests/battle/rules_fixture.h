// The rules' tests: units placed by hand on a drawn 15 x 17 grid (no battle set-up), the rules' random values
// scripted, the effects the items and skills start written into data archive 5, and what the rules showed read
// from the effect instances.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/rand.h"
#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/effects.h"
#include "battle/grid.h"
#include "battle/state.h"
#include "tests/field/fixture.h"
#include "tools/writers/effects.h"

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

// The effects the items, skills and the first fire spells start: each a definition of one sound row named after
// it.
inline void WriteRuleEffects(const std::function<void(const std::vector<writers::ArchiveItem>&)>& archive) {
  std::vector<writers::ArchiveItem> items;
  for (const char* name : {"EFITEM", "EITEM", "EBERSER", "EGIDO", "EJIBJUNG", "EASURAA"}) {
    items.emplace_back(std::string(name) + "._OB", writers::WriteFxDefinitionFile({{1, name, 0}}));
  }
  // And those of the fire spells 0 to 5, which the party turn's tests cast.
  for (const char* name :
       {"ECHAR_R", "EFIRE1_1", "EFIRE1_2", "EFIRE1_3", "EFIRE1_4", "EHIT_FIR", "EFIRE2", "EFIRE3_1", "EFIRE3_2",
        "EFIRE3_3", "EFIRE3_4", "EEXPO3", "EFIRE4", "EFIRE5", "EFIRE6"}) {
    items.emplace_back(std::string(name) + "._OB", writers::WriteFxDefinitionFile({{1, name, 0}}));
  }
  archive(items);
}

// What the effects show now, in instance order ("ShowNumber -500", "SpawnEffect EITEM 148 184", ...), those
// that begin with the prefix.
inline std::vector<std::string> ShownEffects(const std::string& prefix) {
  std::vector<std::string> out;
  for (const FxInstance& f : FxInstances) {
    std::string line;
    switch (f.kind) {
      case kFxTimeline: {
        const FxDefinition& d = FxDefinitions[f.value];
        std::string name = d.rowCount > 0 ? std::string(d.rows[0].name, strnlen(d.rows[0].name, 10)) : "?";
        line = "SpawnEffect " + name + " " + std::to_string(f.x) + " " + std::to_string(f.y);
        break;
      }
      case kFxNumber:
        line = f.layer ? "ShowNumberDelayed " + std::to_string(f.value) + " " + std::to_string(f.layer)
                       : "ShowNumber " + std::to_string(f.value);
        break;
      case kFxItemNumber:
        line = "ShowItemNumber " + std::to_string(f.value);
        break;
      case kFxHitFlash:
        line = "ShowHitFlash";
        break;
      case kFxMiss:
        line = "ShowMissMark " + std::to_string(f.layer);
        break;
      case kFxBreak:
        line = "ShowBreakMark " + std::to_string(f.layer);
        break;
      default:
        continue;
    }
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  }
  return out;
}

// The unit's rows for the poses of the rules, in the four facings.
inline void GivePoses(BattleUnit& u, std::initializer_list<const char*> poses) {
  int row = 0;
  for (const char* pose : poses) {
    for (char letter : {'U', 'R', 'D', 'L'}) {
      CharAnimation& a = u.Animations[row++];
      std::snprintf(a.name, sizeof a.name, "%s%c", pose, letter);
      a.framesPerStep = a.stepCount = 1;
    }
  }
}
// The pose the unit shows (its row's name without the facing letter), "" for none.
inline std::string PoseOf(const BattleUnit& u) {
  if (u.CurrentAnimation < 0) return "";
  const std::string name = u.Animations[u.CurrentAnimation].name;
  return name.substr(0, name.size() - 1);
}

class RulesTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    WriteRuleEffects([this](const std::vector<writers::ArchiveItem>& items) { Archive(5, items); });
    InitEffects();
    std::memset(&GameState, 0, sizeof GameState);
    BattleParams = BattleParamsBlock{};
    HitResult = {};
    MagicHitResult = {};
    CurrentMagic = MagicRecord{};
    LoadedAttacks = LoadedAttackSet{};
    AttackSlot = 0;
    Units(8);
    Grid(OpenGrid());
  }
  void TearDown() override {
    ShutdownEffects();
    BattleRand = GameRandSource();
    FreeGridPathSearch();
    BattleParams = BattleParamsBlock{};
    FieldTest::TearDown();
  }
  // Forgets what was shown so far.
  static void ClearShown() {
    ShutdownEffects();
    InitEffects();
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

  static std::vector<std::string> Shown(const std::string& what) { return ShownEffects(what); }

  std::vector<BattleUnit> units_;
  uint16_t cells_[kGridCells] = {};
};

}  // namespace vyktest
