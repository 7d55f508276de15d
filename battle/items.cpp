// Items used in battle: their range, their use test, and their scripts.
#include "battle/items.h"

#include <cstring>

#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/effects.h"
#include "battle/grid.h"
#include "battle/loop.h"
#include "battle/state.h"
#include "battle/targets.h"
#include "battle/units.h"
#include "data/inventory.h"
#include "data/master.h"

namespace {

// Plays the chosen item as a script over BattleParams.ActionFrame: the target is taken on frame 1,
// effects show on frames 20 and 50, FirstStep applies the item on frame 90 or 110, and a two-step
// item gets SecondStep on frame 140 before the action ends. Each step takes one item from the
// inventory. The whole script reads OpenList.currentItem, so that must stay the same until the
// action is over. MarkItemRange and CanUseItem answer for the same item while it is still being
// chosen.
constexpr int32_t kPoseLoop = 1;

bool HasBattleUse(int32_t item) { return item >= 0 && item <= 16 && item != 14; }
// The two-step items restore HP at the first step and MP at the second, removing one item at each.
bool TwoSteps(int32_t item) { return item == 12 || item == 16; }

int32_t EffectFrame(int32_t item) { return item == kReviveItem ? 110 : 90; }
int32_t EndFrame(int32_t item) { return TwoSteps(item) ? 190 : 140; }

void AddHp(BattleUnit* t, int32_t n) {
  // Just the upper end is capped: 900 + 500 with a maximum of 1000 gives 1000.
  const int32_t hp = t->Sheet.hp + n;
  t->Sheet.hp = hp > t->Sheet.maxHp ? t->Sheet.maxHp : hp;
}
void AddMp(BattleUnit* t, int32_t n) {
  const int32_t mp = t->Sheet.mp + n;
  t->Sheet.mp = mp > t->Sheet.maxMp ? t->Sheet.maxMp : mp;
}
// The gauge raised, capped at 100.
void RaiseGauge(BattleUnit* t, int32_t n) {
  // A gauge already past 100 comes back to 100 as well: 250 + 25 gives 100.
  const int32_t g = t->Sheet.gauge + n;
  t->Sheet.gauge = g > 100 ? 100 : g;
}
// The gauge lowered, not below 0; a gauge risen past 100 (a full one left unused) keeps the rest.
void LowerGauge(BattleUnit* t, int32_t n) {
  const int32_t g = t->Sheet.gauge - n;
  t->Sheet.gauge = g < 0 ? 0 : g;
}

// HP recovered: the amount shown in the recovery digits.
void HealHp(BattleUnit* t, int32_t n) {
  AddHp(t, n);
  // The digits show the full amount even where the maximum cut it: 900 of 1000 HP healed by 500
  // shows 500. Recovery goes to ShowNumber as a negative number.
  ShowNumber(t, -n);
}
void HealMp(BattleUnit* t, int32_t n) {
  AddMp(t, n);
  ShowItemNumber(t, n);
}

void FirstStep(int32_t item, BattleUnit* t) {
  switch (item) {
    case 0:
      HealHp(t, 500);
      break;
    case 1:
      HealHp(t, 2000);
      break;
    case 2:
    case 12:
      t->Sheet.hp = t->Sheet.maxHp;
      ShowNumber(t, -t->Sheet.maxHp);
      break;
    case 3:
      t->PoisonTimer = 0;
      break;
    case 4:
      LowerGauge(t, 20);
      break;
    case 5:
      RaiseGauge(t, 50);
      break;
    case 6:
      for (WeaponRecord& row : t->EquipRows) std::memset(row.elements, 0, sizeof row.elements);
      break;
    case 7:
      t->StunTimer = 0;
      break;
    case kReviveItem:
      t->Sheet.hp = 1;
      t->UnitState = kUnitActive;
      t->Guarding = 0;
      SetUnitAnimation(t, "防御待機", t->Facing);
      SetAnimationMode(t, kPoseLoop);
      // PickNextActor takes an active unit whose wait is 0, so the revived member gets a full wait
      // before its next turn.
      t->Wait = RefillWait(t);
      ShowNumber(t, -1);
      break;
    case 9:
      HealMp(t, 100);
      break;
    case 10:
      HealMp(t, 500);
      break;
    case 11:
      HealMp(t, 1000);
      break;
    case 13:
      t->Sheet.mp = t->Sheet.maxMp;
      ShowItemNumber(t, t->Sheet.maxMp);
      t->Sheet.gauge = 0;
      break;
    case 15:
      HealHp(t, 800);
      RaiseGauge(t, 25);
      break;
    case 16:
      // The product comes before the division, since 70 / 100 alone is 0 in integers: a maximum of
      // 999 gives 69930 / 100 = 699.
      HealHp(t, t->Sheet.maxHp * 70 / 100);
      break;
    default:
      break;
  }
}

void SecondStep(int32_t item, BattleUnit* t) {
  if (item == 12) {
    t->Sheet.mp = t->Sheet.maxMp;
    ShowItemNumber(t, t->Sheet.maxMp);
  } else if (item == 16) {
    HealMp(t, t->Sheet.maxMp * 70 / 100);
  }
}

}  // namespace

int32_t MarkItemRange(int32_t unit) {
  ClearGridMarks();
  int32_t n = 0;
  if (OpenList.currentItem == kReviveItem) {
    n = MarkFallenPartyNearby(unit, kItemRange, 0);
  } else if (HasBattleUse(OpenList.currentItem)) {
    n = MarkUnitsInRange(unit, kItemRange, 0);
  }
  // With no unit in range the overlay kind stays as it was.
  if (n > 0) BattleParams.OverlayKind = kOverlayTargetRange;
  return n;
}

bool CanUseItem(int32_t unit) {
  // The revival item needs a fallen member in range; for the others the item number alone decides,
  // whoever stands near.
  if (OpenList.currentItem == kReviveItem) return MarkFallenPartyNearby(unit, kItemRange, 1) > 0;
  return HasBattleUse(OpenList.currentItem);
}

void ConsumeBattleItem() {
  if (OpenList.currentItem < 0 || OpenList.currentItem >= UsableTable.count) return;
  const ItemRecord& row = UsableTable.rows[OpenList.currentItem];
  // An id may fill its field without a NUL, so the copy has one zeroed byte more to end it.
  char id[sizeof row.id + 1] = {};
  std::memcpy(id, row.id, FieldLength(row.id, sizeof row.id));
  RemoveItem(id, 1);
}

void RunItemScript(int32_t unit) {
  if (!BattleParams.Units || unit < 0 || unit >= BattleParams.UnitCount) return;
  BattleUnit* user = &BattleParams.Units[unit];
  const int32_t item = OpenList.currentItem;
  // An item of no use in battle is never offered; should one be chosen, its action ends at once.
  if (!HasBattleUse(item)) {
    EndAction(user);
    return;
  }
  const int32_t f = BattleParams.ActionFrame;
  if (f == 1) {
    if (item == kReviveItem) {
      TargetAnyUnitOnCell(unit);
    } else {
      TargetUnitOnCell(unit);
    }
  }
  // Looked up again each frame from the list filled on frame 1. Without a target the script still
  // plays to its end and uses up the item.
  BattleUnit* target = BattleParams.TargetCount > 0 ? &BattleParams.Units[BattleParams.TargetList[0]] : nullptr;
  if (f == 20) SpawnEffect("EFITEM", user->PixelX + 8, user->PixelY - 54);
  if (f == 50 && target) SpawnEffect("EITEM", target->PixelX, target->PixelY - 16);
  if (f == EffectFrame(item)) {
    if (target) FirstStep(item, target);
    ConsumeBattleItem();
  }
  if (TwoSteps(item) && f == 140) {
    if (target) SecondStep(item, target);
    ConsumeBattleItem();
  }
  if (f == EndFrame(item)) EndAction(user);
}
