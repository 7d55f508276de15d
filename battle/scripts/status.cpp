// The status routines and the poison tick.
#include "battle/scripts/status.h"

#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/effects.h"
#include "battle/grid.h"
#include "battle/state.h"

namespace {

// Gives null for a missing unit array or an index outside it, so the routines below answer without
// touching memory. It does not ask whether the unit is in use.
BattleUnit* UnitAt(int32_t index) {
  if (!BattleParams.Units || index < 0 || index >= BattleParams.UnitCount) return nullptr;
  return &BattleParams.Units[index];
}

enum class Refusal { kNone, kEnemyInEventBattle };

// The hit roll, then the refusal, then the write.
template <class Write>
int32_t Take(int32_t index, Refusal refusal, Write write) {
  BattleUnit* u = UnitAt(index);
  if (!u) return 0;
  // Drawn before the refusal is tested, so a refused enemy uses up one random number just as an
  // accepted one does. With a hit percent of 70, draws 0 to 70 succeed and 71 to 99 fail.
  const int32_t r = BattleRand.Next() % 100;
  if (r > CurrentMagic.hitPercent) return 0;
  if (refusal == Refusal::kEnemyInEventBattle && index >= kPartyUnits && BattleParams.FieldEncounter == 0)
    return 0;
  write(*u);
  return 1;
}

}  // namespace

int32_t InflictSlow(int32_t unit) {
  // The timer restarts at 300 rather than adding up, and the opposite timer is cleared in the same
  // write, so a miss changes neither.
  return Take(unit, Refusal::kNone, [](BattleUnit& u) { u.SlowTimer = kStatusFrames, u.HasteTimer = 0; });
}
int32_t GrantHaste(int32_t unit) {
  return Take(unit, Refusal::kNone, [](BattleUnit& u) { u.HasteTimer = kStatusFrames, u.SlowTimer = 0; });
}
int32_t GrantDefenceUp(int32_t unit) {
  return Take(unit, Refusal::kNone,
              [](BattleUnit& u) { u.DefenceUpTimer = kStatusFrames, u.DefenceDownTimer = 0; });
}
int32_t InflictDefenceDown(int32_t unit) {
  return Take(unit, Refusal::kNone,
              [](BattleUnit& u) { u.DefenceDownTimer = kStatusFrames, u.DefenceUpTimer = 0; });
}
int32_t GrantBarrier(int32_t unit) {
  return Take(unit, Refusal::kNone, [](BattleUnit& u) { u.BarrierTimer = kBarrierFrames; });
}
int32_t InflictSilence(int32_t unit) {
  return Take(unit, Refusal::kEnemyInEventBattle, [](BattleUnit& u) { u.SilenceTimer = kStatusFrames; });
}
int32_t InflictStun(int32_t unit) {
  return Take(unit, Refusal::kEnemyInEventBattle, [](BattleUnit& u) { u.StunTimer = kStatusFrames; });
}
int32_t InflictPoison(int32_t unit) {
  // ApplyPoisonTick only asks whether this timer is nonzero and does not lower it.
  return Take(unit, Refusal::kEnemyInEventBattle, [](BattleUnit& u) { u.PoisonTimer = kPoisonFrames; });
}
int32_t InflictStone(int32_t unit) {
  return Take(unit, Refusal::kEnemyInEventBattle, [](BattleUnit& u) {
    u.UnitState = kUnitOutOfPlay;
    if (BattleParams.Cells && u.CellX >= 0 && u.CellY >= 0 && u.CellX < kGridColumns && u.CellY < kGridRows) {
      // Clears one bit and keeps the cell's others. The bounds test above stops a unit placed off
      // the grid from writing outside the array.
      BattleParams.Cells[u.CellY * kGridColumns + u.CellX] &= static_cast<uint16_t>(~kCellOccupied);
    }
  });
}
int32_t BreakWeapon(int32_t unit) {
  return Take(unit, Refusal::kEnemyInEventBattle, [](BattleUnit& u) { DropFirstEquipment(&u); });
}
int32_t BreakEquipment(int32_t unit) {
  return Take(unit, Refusal::kNone, [](BattleUnit& u) { DropBothEquipment(&u); });
}

int32_t ApplyPoisonTick(int32_t unit) {
  BattleUnit* u = UnitAt(unit);
  if (!u || u->PoisonTimer == 0) return 1;
  // A unit that fell during its own turn is not knocked out a second time.
  if (u->Sheet.hp <= 0) return 0;
  // With maxHp 95 the loss is 9: a unit on 12 HP stays up with 3, while one on 5 goes to -4 and is
  // knocked out.
  const int32_t loss = u->Sheet.maxHp / 10;
  u->Sheet.hp -= loss;
  ShowNumber(u, loss);
  if (u->Sheet.hp > 0) return 1;
  // A negative remainder is raised to exactly 0 before the knock-out routine sees the unit.
  u->Sheet.hp = 0;
  if (unit >= kPartyUnits) {
    KnockOutEnemy(unit);
  } else {
    KnockOutPartyMember(unit);
  }
  return 0;
}
