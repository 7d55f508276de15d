// The damage rules, the hit reactions, the knock-outs and the loss of equipment.
#include "battle/damage.h"

#include <cstring>

#include "battle/commands.h"
#include "battle/effects.h"
#include "battle/grid.h"
#include "battle/skills.h"
#include "battle/state.h"
#include "battle/units.h"
#include "data/roster.h"
#include "data/stats.h"
#include "sound/effects.h"

// Works out what a blow or a spell does to a unit, then applies and shows it. A blow runs from
// ComputePhysicalDamage through ComputePhysicalHit to ScaleBlowByDefence and ends in HitResult; a
// spell runs through ComputeMagicHit and ends in MagicHitResult. The functions that subtract HP,
// pose the units and show the numbers read these shared results, so the calculation has to come
// first. Amounts are held in thousandths until the last division, and negative damage heals.
// Worn-out equipment is cleared from the unit at once and its sheet recomputed through the roster
// record.
HitResultRecord HitResult;
MagicHitResultRecord MagicHitResult;
RandSource BattleRand = GameRandSource();

// Row: the attacker's facing; column: the target's. The value is how many sixths of the guard
// chance are lost: 4 when both face the same way (a blow from behind), 2 from the side, 0 face to
// face.
const uint8_t GuardChanceTable[4][4] = {
    {4, 2, 0, 2},
    {2, 4, 2, 0},
    {0, 2, 4, 2},
    {2, 0, 2, 4},
};

namespace {

constexpr int32_t kPoseOnce = 0;
constexpr int32_t kPoseLoop = 1;
constexpr int32_t kAgilityCap = 2550;
constexpr int32_t kRowCounterOffset = 160;  // the row's 16-bit copy of its use counter

// Takes the unit's present facing, so a turn has to be made before the pose.
void Pose(BattleUnit* u, const char* name, int32_t mode) {
  SetUnitAnimation(u, name, u->Facing);
  SetAnimationMode(u, mode);
}

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// trunc(v x 0.8) through a double, as the rules ask.
int32_t EightTenths(int32_t v) { return static_cast<int32_t>(static_cast<double>(v) * 0.8); }

BattleUnit* UnitAt(int32_t index) {
  if (!BattleParams.Units || index < 0 || index >= BattleParams.UnitCount) return nullptr;
  return &BattleParams.Units[index];
}

// Clears the occupied bit alone and leaves the cell's other marks. A unit that stands off the grid
// changes nothing.
void ClearCell(const BattleUnit& u) {
  if (!BattleParams.Cells || u.CellX < 0 || u.CellY < 0 || u.CellX >= kGridColumns || u.CellY >= kGridRows) return;
  BattleParams.Cells[u.CellY * kGridColumns + u.CellX] &= static_cast<uint16_t>(~kCellOccupied);
}

// Empties all places that describe the entry: the counter, the id on the sheet and the loaded
// weapon row. The stats still include the lost item until RecomputeUnitStats runs.
void DropEntry(BattleUnit* u, int k) {
  SetUseCounter(u, k, 0);
  std::memset(u->Sheet.equipment[k], 0, sizeof u->Sheet.equipment[k]);
  std::memset(&u->EquipRows[k], 0, sizeof u->EquipRows[k]);
}

// Has to hold before RosterIndex is used to index the roster records; enemies carry -1 there.
bool OnRoster(const BattleUnit& u) { return IsPartyUnit(u) && u.RosterIndex >= 0 && u.RosterIndex < kRosterSize; }

}  // namespace

// The doubling comes before the cap: a dex of 1500 gives 1500, and 2550 rather than 3000 with the
// speed-up.
int32_t BlowAgility(const BattleUnit& u) {
  int32_t a = u.Sheet.dex * (u.SpeedUpTimer ? 2 : 1);
  return a > kAgilityCap ? kAgilityCap : a;
}

// With both timers running the steps follow each other, each with its own limit: 90 goes to 100
// and then to 80. Without a timer the value passes unlimited, so callers have to deal with 100 and
// more.
int32_t StepDefence(const BattleUnit& u, int32_t d) {
  if (u.DefenceUpTimer) d = d + 20 > 100 ? 100 : d + 20;
  if (u.DefenceDownTimer) d = d - 20 < 0 ? 0 : d - 20;
  return d;
}

int32_t SpreadDamage(int32_t damage, RandSource rand) {
  // Amounts up to 20 stay exact and use no draw, which also keeps the divisor at 2 or more. For
  // 100, a draw of 0 to 9 is added and 5 taken off, giving 95 to 104.
  if (Abs(damage) > 20) damage = damage + rand.Next() % (Abs(damage) / 10) - damage / 20;
  return damage;
}

void RaiseGaugeByOne(BattleUnit* u) {
  if (u->Sheet.gauge < 100) ++u->Sheet.gauge;
}

int32_t UseCounter(const BattleUnit& unit, int k) { return static_cast<int32_t>(unit.Sheet.durability[k]); }

// Keeps the counter's two copies in step. UseCounter reads the full one on the sheet; the weapon
// row gets the low 16 bits, so 70000 is stored there as 4464.
void SetUseCounter(BattleUnit* unit, int k, int32_t value) {
  unit->Sheet.durability[k] = static_cast<uint32_t>(value);
  const uint16_t low = static_cast<uint16_t>(value);
  std::memcpy(reinterpret_cast<uint8_t*>(&unit->EquipRows[k]) + kRowCounterOffset, &low, sizeof low);
}

// Takes dmg before defence and fills in Damage. Without a guard, dmg 20000, E 1 and D 40 give 200
// x 60 + 500 = 12500, which is 12 points before the spread.
void ScaleBlowByDefence(BattleUnit* a, BattleUnit* t, int32_t dmg, const WeaponRecord& striking, bool markBreak,
                        RandSource rand, HitResultRecord* result) {
  const bool partyTarget = IsPartyUnit(*t);
  // The element of the blow: the last of the five the weapon strikes with (-1).
  int element = -1;
  for (int i = 0; i < 5; ++i) {
    if (striking.elements[i] == -1) element = i;
  }
  // A party member whose first weapon is used up has nothing to guard with. The flag is cleared in
  // the result too, so that the hit reaction shows no guard.
  if (partyTarget && UseCounter(*t, 0) == 0) result->Guard = 0;

  const int32_t D = StepDefence(*t, t->Sheet.ac);
  const int32_t E = element >= 0 ? t->Sheet.elements[element] : 1;
  int32_t scaled;
  if (!result->Guard) {
    // A defence of 100 or more stops the blow; above 100 it would turn the blow into healing.
    scaled = D >= 100 ? 0 : E * dmg / 100 * (100 - D) + 500;
  } else {
    const WeaponRecord& guard = t->EquipRows[0];
    const int32_t F = element >= 0 ? guard.elements[element] : 1;
    const int32_t cut = 100 - guard.guardCut < 0 ? 0 : 100 - guard.guardCut;
    // The guard in numbers: dmg 20000, F 2 and a guardCut of 30 give 400 x 70 = 28000; a
    // guardAbsorb of 5 leaves 23000, and dividing by F makes 11500. With E 1 and D 40 that ends as
    // 115 x 60 + 500 = 7400, so 7 points.
    int32_t v = F * dmg / 100 * cut;
    // A blow stopped here leaves Damage at 0 and Guard set, wears no weapon and raises no gauge.
    if (v <= 0) return;
    v -= guard.guardAbsorb * 1000;
    if (v <= 0) return;
    if (partyTarget) {
      // Only a guard that lets something through wears the weapon. D, E and F were read before
      // this, so losing the equipment here doesn't change the present blow.
      SetUseCounter(t, 0, UseCounter(*t, 0) - 1);
      if (UseCounter(*t, 0) <= 0) {
        DropBothEquipment(t);
        if (markBreak) ShowBreakMark(t, 30);
      }
    }
    // F can't be 0 here: it would have made v 0 and returned above.
    v /= F;
    scaled = D > 99 ? 0 : E * v / 100 * (100 - D) + 500;
  }
  // Less than one whole point counts as no damage, and neither gauge rises.
  if (Abs(scaled) < 1000) return;
  result->Damage = SpreadDamage(scaled / 1000, rand);
  RaiseGaugeByOne(a);
  RaiseGaugeByOne(t);
}

void ComputePhysicalHit(BattleUnit* a, BattleUnit* t, int32_t power, const AttackRecord& attack, RandSource rand,
                        HitResultRecord* result) {
  *result = {};
  const bool enemyAttacker = !IsPartyUnit(*a);
  const WeaponRecord& first = a->EquipRows[0];
  // Enemies count as armed without a look at their counter. A party member needs both uses left
  // and a weapon id.
  const bool armed = enemyAttacker || (UseCounter(*a, 0) != 0 && first.id[0] != 0);
  const int32_t A = a->Sheet.str;
  const int32_t P = attack.power;
  const int32_t W = first.attack;
  int32_t raw;
  if (!armed) {
    // The result stays cleared: no damage, no guard and no draw.
    if (a->Sheet.weaponKind == 2) return;
    raw = (A + P) * 2;
  } else {
    // The weapon's attack weighs 25 times as much as strength: A 50, W 10 and P 20 give 320 x 5 =
    // 1600, against 70 x 2 = 140 unarmed. At power 100, base is then 1280, and 640 for an enemy.
    raw = (A + 25 * W + P) * 5;
  }
  int32_t base = EightTenths(raw * power / 100);

  const bool gun = first.id[0] == '2';
  if (gun) {
    if (UseCounter(*a, 1) == 0 && !enemyAttacker) return;
    // Replaces the base worked out above, so power has no part in it. The second entry's attack
    // has to be read before the counter below, since the last use clears that row.
    base = (A / 10 + P) * a->EquipRows[1].attack;
    if (enemyAttacker) {
      base >>= 1;
    } else {
      SetUseCounter(a, 1, UseCounter(*a, 1) - 1);
      if (UseCounter(*a, 1) <= 0) {
        DropSecondEquipment(a);
        ShowBreakMark(a, 30);
      }
    }
  } else if (enemyAttacker) {
    base >>= 1;
  }

  const int32_t gauge = a->Sheet.gauge;
  // ApplyDamage adds 5 to any gauge below 100, so 99 can become 104; the bonus still stops at 50.
  const int32_t bonus = gauge <= 100 ? gauge / 2 : 50;
  int32_t dmg = base * (100 + bonus);

  // The guard roll. An accuracy of 0 gives no ratio to roll against: no guard, and no draw.
  int32_t evasion = (BlowAgility(*t) / 10 + t->EquipRows[0].guardBonus) * 1000;
  if (t->Guarding == 1) evasion *= 2;
  // An enemy's agility counts for a third of a party member's here, which makes enemy blows easier
  // to guard.
  const int32_t accuracy =
      (enemyAttacker ? BlowAgility(*a) / 15 : BlowAgility(*a) / 5) + attack.hitBonus + first.hitBonus;
  if (accuracy != 0) {
    const int32_t r = evasion / accuracy;
    const int32_t T = GuardChanceTable[a->Facing & 3][t->Facing & 3];
    // In thousandths. An evasion of 60000 against an accuracy of 100 gives r 600: face to face
    // 450, from behind (600 - 400) x 75 / 100 = 150.
    const int32_t chance = (r - r * T / 6) * 75 / 100;
    result->Guard = chance >= 1000 || rand.Next() % 1000 < chance ? 1 : 0;
  }

  // Rolled whether or not the blow is guarded, so a guarded blow can be doubled too.
  if (rand.Next() % 100 < first.critical) {
    result->Double = 1;
    dmg *= 2;
  }

  ScaleBlowByDefence(a, t, dmg, gun ? a->EquipRows[1] : first, true, rand, result);
}

// An AttackSlot outside the menu falls back to the first attack record.
void ComputePhysicalDamage(BattleUnit* attacker, BattleUnit* target, int32_t power) {
  const int32_t slot = AttackSlot >= 0 && AttackSlot < kAttackSlots ? AttackSlot : 0;
  ComputePhysicalHit(attacker, target, power, LoadedAttacks.records[slot], BattleRand, &HitResult);
}

void ComputeMagicHit(BattleUnit* c, BattleUnit* t, const MagicRecord& magic, RandSource rand,
                     MagicHitResultRecord* result) {
  *result = {};
  const int32_t gauge = c->Sheet.gauge < 100 ? c->Sheet.gauge : 100;
  // The division by 10 drops the remainder first, so an intel of 59 counts as 5. Gauge 50, intel
  // 200 and power 30 give 150 x 600 x 2 = 180000, and 144000 after the eight tenths.
  const int32_t base = EightTenths((gauge + 100) * (c->Sheet.intel / 10 * magic.power) * 2);
  if (rand.Next() % 100 > magic.hitPercent) {
    // A miss ends the calculation with no damage and no gauge gain.
    result->Miss = 1;
    return;
  }
  // The spell's element byte: 0 fire, 1 ice, 2 thunder, 3 none, 4 light, 5 dark.
  int element = -1;
  // The sheet has five elements and no place for "none", so the bytes behind it move down by one:
  // 4 uses entry 3, 5 uses entry 4.
  switch (magic.school) {
    case 0:
      element = 0;
      break;
    case 1:
      element = 1;
      break;
    case 2:
      element = 2;
      break;
    case 4:
      element = 3;
      break;
    case 5:
      element = 4;
      break;
    default:
      break;
  }
  const int32_t E = element >= 0 ? t->Sheet.elements[element] : 1;
  const int32_t D = StepDefence(*t, t->Sheet.mr);
  // A barrier or a defence above 99 gives 0 without setting Miss, so the reaction is that of a hit
  // and the number shown is not replaced by the miss mark.
  const int32_t scaled = t->BarrierTimer || D > 99 ? 0 : E * base / 100 * (100 - D) + 500;
  if (Abs(scaled) < 1000) return;
  result->Damage = SpreadDamage(scaled / 1000, rand);
  RaiseGaugeByOne(c);
  RaiseGaugeByOne(t);
}

void ComputeMagicDamage(BattleUnit* caster, int32_t target) {
  BattleUnit* t = UnitAt(target);
  if (!t) return;
  ComputeMagicHit(caster, t, CurrentMagic, BattleRand, &MagicHitResult);
}

// Negative damage heals up to maxHp, and HP never falls below 0. Reaching 0 doesn't knock the unit
// out here; that is left to the caller.
void SubtractDamage(BattleUnit* unit) {
  int32_t hp = unit->Sheet.hp - HitResult.Damage;
  if (hp > unit->Sheet.maxHp) hp = unit->Sheet.maxHp;
  unit->Sheet.hp = hp < 0 ? 0 : hp;
}

void PlayHitReaction(BattleUnit* attacker, BattleUnit* target) {
  // Turns the target towards the attacker, since facings two apart are opposite: 1 becomes 3.
  // Poses below use the new facing.
  target->Facing = (attacker->Facing ^ 2) & 3;
  if (HitResult.Double) ShowHitFlash(target);
  if (HitResult.Guard) {
    PlaySoundEffect("BANAGAR2");
    // A unit without a guard animation for this facing falls through to the pose chosen by the
    // damage.
    if (HasUnitAnimation(target, "防御", target->Facing)) {
      Pose(target, "防御", kPoseOnce);
      return;
    }
  }
  if (HitResult.Damage == 0) {
    Pose(target, "防御待機", kPoseLoop);
  } else {
    Pose(target, "ダメージ", kPoseOnce);
  }
}

void FaceAndReactToHit(BattleUnit* caster, int32_t target) {
  BattleUnit* t = UnitAt(target);
  if (!t) return;
  t->Facing = (caster->Facing ^ 2) & 3;
  ReactToHit(target);
}

// Leaves the target's facing alone; FaceAndReactToHit turns it first.
void ReactToHit(int32_t target) {
  BattleUnit* t = UnitAt(target);
  if (!t) return;
  if (MagicHitResult.Miss) {
    Pose(t, "防御待機", kPoseLoop);
  } else {
    Pose(t, "ダメージ", kPoseOnce);
  }
}

void ShowHitResult(BattleUnit* unit, int32_t value) {
  // Looks at the spell's result only, so a blow's HitResult has no influence. The number shown is
  // the caller's value.
  if (MagicHitResult.Miss) {
    ShowMissMark(unit, 0);
  } else {
    ShowNumber(unit, value);
  }
}

void ShowHitResultDelayed(BattleUnit* unit, int32_t value, int32_t delay) {
  if (MagicHitResult.Miss) {
    ShowMissMark(unit, delay);
  } else {
    ShowNumberDelayed(unit, value, delay);
  }
}

void ApplyDamage(BattleUnit* caster, int32_t target) {
  if (BattleUnit* t = UnitAt(target)) {
    int32_t hp = t->Sheet.hp - MagicHitResult.Damage;
    if (hp > t->Sheet.maxHp) hp = t->Sheet.maxHp;
    t->Sheet.hp = hp < 0 ? 0 : hp;
    // Tested after the target's HP is written, so a caster who brought himself to 0 doesn't go
    // back to his ready pose.
    if (caster->Sheet.hp != 0) Pose(caster, "防御待機", kPoseLoop);
    if (t->Sheet.hp != 0) {
      Pose(t, "防御待機", kPoseLoop);
    } else {
      if (caster->Sheet.gauge < 100) caster->Sheet.gauge += 5;
      // The slot decides the side: 0 to 3 are the party.
      if (target < kPartyUnits) {
        KnockOutPartyMember(target);
      } else {
        KnockOutEnemy(target);
      }
    }
  }
  // Done even when the target index is invalid, so that the action still comes to its end.
  BattleParams.ActionFrame = 0;
  BattleParams.ActionPhase = 100;
  // CurrentMagic has to hold the cast spell until here.
  caster->RecoveryDelay = CurrentMagic.recoveryDelay;
}

void EndAction(BattleUnit* unit) {
  if (unit->Sheet.hp != 0) Pose(unit, "防御待機", kPoseLoop);
  BattleParams.ActionFrame = 0;
  BattleParams.ActionPhase = 100;
}

void KnockOutEnemy(int32_t index) {
  RemoveDefeatedEnemy(index);
  // The targets of all active party members are reset, not just of those who aimed at this enemy.
  for (int32_t i = 0; UnitAt(index) && i < kPartyUnits; ++i) {
    const BattleUnit& u = BattleParams.Units[i];
    if (UnitInUse(u) && u.UnitState == kUnitActive) ClearUnitTarget(i);
  }
}

void RemoveDefeatedEnemy(int32_t index) {
  BattleUnit* u = UnitAt(index);
  if (!u) return;
  PlaySoundEffect("DIE32");
  u->Sheet.hp = 0;
  u->FadeCount = 0;
  // Frees the cell. A knocked-out party member keeps his, as KnockOutPartyUnit leaves the occupied
  // bit alone.
  ClearCell(*u);
}

void KnockOutPartyMember(int32_t index) {
  KnockOutPartyUnit(index);
  for (int32_t i = kPartyUnits; UnitAt(index) && i < BattleParams.UnitCount; ++i) {
    const BattleUnit& u = BattleParams.Units[i];
    if (UnitInUse(u) && u.UnitState == kUnitActive) ClearUnitTarget(i);
  }
}

void KnockOutPartyUnit(int32_t index) {
  BattleUnit* u = UnitAt(index);
  if (!u) return;
  // Comes first so that the HP of 0 and the pose set below are the final ones, whatever ending the
  // transformation changes.
  if (u->Transformed) EndTransformation(u);
  u->Sheet.hp = 0;
  u->FadeCount = 0;
  Pose(u, "戦闘不能", kPoseLoop);
}

void ClearUnitTarget(int32_t index) {
  if (BattleUnit* u = UnitAt(index)) u->Target = 0;
}

// Unlike the two functions below it neither checks the roster nor recomputes the stats.
void DropFirstEquipment(BattleUnit* unit) { DropEntry(unit, 0); }

void DropSecondEquipment(BattleUnit* unit) {
  // Enemies and units without a roster entry keep their equipment.
  if (!OnRoster(*unit)) return;
  DropEntry(unit, 1);
  RecomputeUnitStats(unit);
}

void DropBothEquipment(BattleUnit* unit) {
  if (!OnRoster(*unit)) return;
  DropEntry(unit, 0);
  // Both entries are cleared before the one recomputation, so the stats never reflect a
  // half-finished loss.
  DropEntry(unit, 1);
  RecomputeUnitStats(unit);
}

void RecomputeUnitStats(BattleUnit* unit) {
  if (!OnRoster(*unit)) return;
  uint8_t* record = reinterpret_cast<uint8_t*>(&GameState.records[unit->RosterIndex]);
  uint8_t* sheet = reinterpret_cast<uint8_t*>(&unit->Sheet);
  // Copies only the sheet part, leaving the id in front of it alone. The record thereby also takes
  // over the unit's current HP and counters, and the second copy brings the sheet back into the
  // unit after the recomputation.
  std::memcpy(record + kSheetOffset, sheet + kSheetOffset, kSheetSize);
  RecomputeCharacter(0);
  std::memcpy(sheet + kSheetOffset, record + kSheetOffset, kSheetSize);
}
