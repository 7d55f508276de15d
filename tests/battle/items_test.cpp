// Battle items: each item's effect on its target, what it shows and consumes and when it ends; the revival
// item's range; the two-step items with one piece left.
#include "battle/items.h"

#include <cstring>
#include <string>
#include <vector>

#include "data/inventory.h"
#include "data/master.h"
#include "tests/battle/rules_fixture.h"

namespace vyktest {
namespace {

class ItemsTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    std::memset(usable_, 0, sizeof usable_);
    for (int i = 0; i < 17; ++i) std::snprintf(usable_[i].id, sizeof usable_[i].id, "UITEM%02d", i);
    UsableTable.rows = usable_;
    UsableTable.count = 17;
    BattleUnit& user = Place(0, 7, 8);
    user.PixelX = 100, user.PixelY = 200;
    user.TargetCellX = 8, user.TargetCellY = 8;
    BattleUnit& t = Place(1, 8, 8, 100);
    t.PixelX = 148, t.PixelY = 200;
    t.Sheet.mp = 50;
    t.Sheet.maxMp = 2000;
    t.Sheet.gauge = 40;
    t.PoisonTimer = t.StunTimer = 5;
    for (WeaponRecord& row : t.EquipRows) {
      for (int16_t& e : row.elements) e = -1;
    }
  }
  void TearDown() override {
    UsableTable = {};
    RulesTest::TearDown();
  }
  void Hold(const char* id, int32_t count) {
    InventoryEntry& e = GameState.inventory[GameState.inventoryCount++];
    std::snprintf(e.id, sizeof e.id, "%s", id);
    e.value = count;
  }
  // Runs the chosen item's script from frame 1; the frame at which the action ended (0: it did not).
  int32_t Run(int32_t item) {
    OpenList.currentItem = item;
    BattleParams.ActionPhase = 27;
    for (int32_t f = 1; f <= 400; ++f) {
      BattleParams.ActionFrame = f;
      RunItemScript(0);
      if (BattleParams.ActionPhase == 100) return f;
    }
    return 0;
  }
  ItemRecord usable_[17];
};

struct ItemCase {
  int32_t item;
  int32_t hp, mp, gauge;
  std::vector<std::string> shown;
  int32_t end;
  int32_t used;
};

// The target: HP 100 of 1000, MP 50 of 2000, gauge 40, poisoned and stunned, every element value -1.
const ItemCase kItems[] = {
    {0, 600, 50, 40, {"ShowNumber -500"}, 140, 1},
    {1, 1000, 50, 40, {"ShowNumber -2000"}, 140, 1},
    {2, 1000, 50, 40, {"ShowNumber -1000"}, 140, 1},
    {3, 100, 50, 40, {}, 140, 1},
    {4, 100, 50, 20, {}, 140, 1},
    {5, 100, 50, 90, {}, 140, 1},
    {6, 100, 50, 40, {}, 140, 1},
    {7, 100, 50, 40, {}, 140, 1},
    {9, 100, 150, 40, {"ShowItemNumber 100"}, 140, 1},
    {10, 100, 550, 40, {"ShowItemNumber 500"}, 140, 1},
    {11, 100, 1050, 40, {"ShowItemNumber 1000"}, 140, 1},
    {12, 1000, 2000, 40, {"ShowNumber -1000", "ShowItemNumber 2000"}, 190, 2},
    {13, 100, 2000, 0, {"ShowItemNumber 2000"}, 140, 1},
    {14, 100, 50, 40, {}, 1, 0},
    {15, 900, 50, 65, {"ShowNumber -800"}, 140, 1},
    {16, 800, 1450, 40, {"ShowNumber -700", "ShowItemNumber 1400"}, 190, 2},
};

TEST_F(ItemsTest, EachItemsEffect) {
  for (const ItemCase& c : kItems) {
    SCOPED_TRACE(c.item);
    SetUp();
    Hold(usable_[c.item].id, 3);
    EXPECT_EQ(Run(c.item), c.end);
    const BattleUnit& t = U(1);
    EXPECT_EQ(t.Sheet.hp, c.hp);
    EXPECT_EQ(t.Sheet.mp, c.mp);
    EXPECT_EQ(t.Sheet.gauge, c.gauge);
    EXPECT_EQ(t.PoisonTimer, c.item == 3 ? 0 : 5);
    EXPECT_EQ(t.StunTimer, c.item == 7 ? 0 : 5);
    EXPECT_EQ(t.EquipRows[1].elements[4], c.item == 6 ? 0 : -1);
    EXPECT_EQ(t.EquipRows[0].elements[0], c.item == 6 ? 0 : -1);
    EXPECT_EQ(Shown("Show"), c.shown);
    EXPECT_EQ(CountItem(usable_[c.item].id), 3 - c.used);
    TearDown();
  }
}

TEST_F(ItemsTest, TheOpeningEffectsAndTheLimits) {
  Hold(usable_[0].id, 1);
  Run(0);
  EXPECT_EQ(Shown("SpawnEffect"),
            (std::vector<std::string>{"SpawnEffect EFITEM 108 146", "SpawnEffect EITEM 148 184"}));
  struct Limit {
    int32_t item, gauge, after;
  };
  // Item 4 takes 20 from a gauge risen past 100 too; the raising items stop at 100.
  for (const Limit& l : {Limit{4, 15, 0}, Limit{4, 20, 0}, Limit{4, 21, 1}, Limit{4, 120, 100}, Limit{4, 250, 230},
                         Limit{5, 50, 100}, Limit{5, 60, 100}, Limit{15, 75, 100}, Limit{15, 80, 100}}) {
    U(1).Sheet.gauge = l.gauge;
    Run(l.item);
    EXPECT_EQ(U(1).Sheet.gauge, l.after) << l.item << " from " << l.gauge;
  }
  U(1).Sheet.hp = 999;
  Run(0);
  EXPECT_EQ(U(1).Sheet.hp, 1000);
}

TEST_F(ItemsTest, TheRevivalItem) {
  BattleUnit& t = Fallen(1, 8, 8);
  t.Guarding = 1;
  t.Sheet.waitBase = 77;
  Hold(usable_[kReviveItem].id, 2);
  ClearShown();
  EXPECT_EQ(Run(kReviveItem), 140);
  EXPECT_EQ(t.Sheet.hp, 1);
  EXPECT_EQ(t.UnitState, kUnitActive);
  EXPECT_EQ(t.Guarding, 0);
  EXPECT_EQ(t.Wait, 77);
  EXPECT_EQ(Shown("Show"), std::vector<std::string>{"ShowNumber -1"});
  EXPECT_EQ(CountItem(usable_[kReviveItem].id), 1);
}

// The revival item reaches a fallen member on a free cell within 3 steps.
TEST_F(ItemsTest, TheRevivalItemsRange) {
  OpenList.currentItem = kReviveItem;
  U(1) = BattleUnit{};
  Fallen(2, 10, 8);  // 3 steps
  EXPECT_TRUE(CanUseItem(0));
  EXPECT_EQ(MarkItemRange(0), 1);
  EXPECT_EQ(Marked(), std::vector<std::string>{"10,8"});
  EXPECT_EQ(BattleParams.OverlayKind, 4);

  U(2).CellX = 11;  // 4 steps
  EXPECT_FALSE(CanUseItem(0));
  EXPECT_EQ(MarkItemRange(0), 0);
  EXPECT_EQ(BattleParams.OverlayKind, 0);

  U(2).CellX = 10;
  Cell(10, 8) |= kCellOccupied;  // a living unit stands there now
  EXPECT_FALSE(CanUseItem(0));

  for (int32_t item : {0, 16}) {
    OpenList.currentItem = item;
    EXPECT_TRUE(CanUseItem(0));
    EXPECT_EQ(MarkItemRange(0), 1);  // the user itself
  }
  for (int32_t item : {14, 17, -1}) {
    OpenList.currentItem = item;
    EXPECT_FALSE(CanUseItem(0));
    EXPECT_EQ(MarkItemRange(0), 0);
  }
}

// With one piece left, the first step uses it up and the second finds none: the rest of the inventory stays.
TEST_F(ItemsTest, TwoStepItemsWithOnePieceLeft) {
  for (int32_t item : {12, 16}) {
    SCOPED_TRACE(item);
    SetUp();
    Hold(usable_[item].id, 1);
    Hold(usable_[0].id, 4);
    EXPECT_EQ(Run(item), 190);
    EXPECT_EQ(CountItem(usable_[item].id), 0);
    EXPECT_EQ(CountItem(usable_[0].id), 4);
    EXPECT_EQ(U(1).Sheet.mp, item == 12 ? 2000 : 1450);
    TearDown();
  }
}

}  // namespace
}  // namespace vyktest
