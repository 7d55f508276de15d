// The spells of both sides as timelines of the step interpreter. The spell steps are hooks built from
// templates, so that each step's values (an effect, a delay, a status routine) live in the table itself.
#include "battle/scripts/magic.h"

#include <array>

#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/effects.h"
#include "battle/grid.h"
#include "battle/loop.h"
#include "battle/scripts/status.h"
#include "battle/state.h"
#include "battle/units.h"
#include "gfx/mapchip.h"

// Plays the current spell one frame at a time for a party or an enemy caster. The two public
// dispatchers prepare the caster and pass its side to RunMagic, which picks a timeline by the
// spell's index and lets RunSteps fire the steps due on that frame. The steps take just the
// caster's index and share everything else through globals: a targeting step fills the target
// list, a hit step stores its rolls in MagicDamageList, and an end step pays them out and closes
// the action. A timeline therefore has to list its targets before it hits and hit before it ends.
int32_t MagicDamageList[kTargetListSize];
// Slot 0 belongs to a party caster and slot 1 to an enemy caster; Projectile() makes the choice. A
// record has to survive from the launch frame until the flight is over, because the later frames
// compute the position from it.
ProjectileRecord ProjectileState[2];

// Pixel offsets {x, y} from the caster, indexed by facing in the same order as ByFacing: up,
// right, down, left. A caster facing right at (100, 200) gets its glow at (130, 160).
const int16_t PartyGlowOffsets[4][2] = {{8, -50}, {30, -40}, {0, -20}, {-30, -40}};
const int16_t EnemyGlowOffsets[4][2] = {{0, -50}, {4, -40}, {0, -20}, {-4, -40}};

namespace {

// A zero delay takes the immediate call instead of a delayed one of 0 frames, so steps can pass
// their delay through without testing it. Number follows the same rule.
void Result(BattleUnit* unit, int32_t value, int32_t delay) {
  if (delay == 0) {
    ShowHitResult(unit, value);
  } else {
    ShowHitResultDelayed(unit, value, delay);
  }
}
void Number(BattleUnit* unit, int32_t value, int32_t delay) {
  if (delay == 0) {
    ShowNumber(unit, value);
  } else {
    ShowNumberDelayed(unit, value, delay);
  }
}
void Miss(BattleUnit* unit, int32_t delay) { ShowMissMark(unit, delay); }
void Place(int32_t instance, int32_t x, int32_t y) {
  // An instance outside the table is ignored, so a projectile whose stored instance is out of
  // range is simply not moved and nothing is written past FxInstances.
  if (instance < 0 || instance >= kFxInstances) return;
  FxInstances[instance].x = x;
  FxInstances[instance].y = y;
}

}  // namespace

// The entries are matched to the fields of MagicCallSet by position, so a field added or moved
// there needs the same change here.
const MagicCallSet kBattleMagicCalls = {
    ComputeMagicDamage, FaceAndReactToHit, ReactToHit,     Result, Number, Miss,
    ApplyDamage,        EndAction,         SpawnEffectNow, Place};
// The steps call through this writable copy, so single calls can be exchanged while
// kBattleMagicCalls keeps the defaults to restore.
MagicCallSet MagicCalls = kBattleMagicCalls;

namespace {

constexpr int16_t kNoMiss = -1;

// The side the running spell is cast for (set by the dispatchers before the steps run).
bool g_enemyCaster = false;

// Null for an index outside the battle's units or while there are no units. The steps lean on
// this: a caster that is not found makes a step do nothing.
BattleUnit* UnitAt(int32_t i) {
  if (!BattleParams.Units || i < 0 || i >= BattleParams.UnitCount) return nullptr;
  return &BattleParams.Units[i];
}
// Clamps the count to 0 .. kTargetListSize. Loops over the list also index MagicDamageList, which
// has exactly that many entries, so this bound keeps both in range.
int32_t Listed() {
  const int32_t n = BattleParams.TargetCount;
  return n < 0 ? 0 : n > kTargetListSize ? kTargetListSize : n;
}
int32_t Entry(int32_t i) { return BattleParams.TargetList[i]; }
// The mask keeps the index within the four-entry tables whatever the stored facing holds: 5 gives
// 1, and -1 gives 3.
int32_t Facing(const BattleUnit& u) { return u.Facing & 3; }

// ---- the targets ----

enum class Aim : uint8_t {
  kLock,     // LockTargetOnCell (both sides)
  kUnit,     // TargetUnitOnCell; an enemy's TargetLivingUnitOnCell
  kAny,      // TargetAnyUnitOnCell; an enemy's TargetLivingUnitOnCell
  kAll,      // CollectUnitsInArea (both sides)
  kFoes,     // CollectEnemiesInArea; an enemy's CollectPartyInArea
  kFriends,  // CollectPartyInArea; an enemy's CollectEnemySideInArea
  kPick4,    // PickRandomEnemiesInArea (4); an enemy's PickRandomPartyInArea
  kStrip,    // CollectEnemiesInStrip (facing); an enemy's CollectPartyInStrip
  kOthers,   // CollectOthersInArea (both sides)
};

// ownCell: a party caster aims at its own cell first (an enemy's target cell is its AI's).
template <Aim K, bool OwnCell>
void TargetHook(int32_t a) {
  BattleUnit* c = UnitAt(a);
  if (!c) return;
  const bool e = g_enemyCaster;
  // This has to come before the collecting call, so that the area is taken around the new cell. It
  // overwrites the caster's stored target cell, so later steps that place something at the cell
  // see its own one too.
  if (OwnCell && !e) c->TargetCellX = c->CellX, c->TargetCellY = c->CellY;
  switch (K) {
    case Aim::kLock:
      LockTargetOnCell(a);
      break;
    case Aim::kUnit:
      e ? TargetLivingUnitOnCell(a) : TargetUnitOnCell(a);
      break;
    case Aim::kAny:
      e ? TargetLivingUnitOnCell(a) : TargetAnyUnitOnCell(a);
      break;
    case Aim::kAll:
      CollectUnitsInArea(a);
      break;
    case Aim::kFoes:
      e ? CollectPartyInArea(a) : CollectEnemiesInArea(a);
      break;
    case Aim::kFriends:
      e ? CollectEnemySideInArea(a) : CollectPartyInArea(a);
      break;
    case Aim::kPick4:
      e ? PickRandomPartyInArea(a, 4) : PickRandomEnemiesInArea(a, 4);
      break;
    case Aim::kStrip:
      e ? CollectPartyInStrip(a, c->Facing) : CollectEnemiesInStrip(a, c->Facing);
      break;
    case Aim::kOthers:
      CollectOthersInArea(a);
      break;
  }
}
template <Aim K, bool OwnCell = false>
constexpr ScriptStep Targets(int16_t frame = 1) {
  return Hook(frame, &TargetHook<K, OwnCell>);
}

// ---- the glow ----

enum class School : uint8_t { kFire, kIce, kThunder, kAssist, kLight, kDark };
// Indexed by the value of School, so both lists must keep the same order.
constexpr const char* kGlows[] = {"ECHAR_R", "ECHAR_B", "ECHAR_G", "ECHAR_BG", "ECHAR_LG", "ECHAR_M"};

// The glow over the caster; a party caster pays the spell's magic points (never below 0).
template <School S>
void GlowHook(int32_t a) {
  BattleUnit* c = UnitAt(a);
  if (!c) return;
  const int16_t(*offsets)[2] = g_enemyCaster ? EnemyGlowOffsets : PartyGlowOffsets;
  const int32_t f = Facing(*c);
  ScriptCalls.effect(kGlows[static_cast<int>(S)], c->PixelX + offsets[f][0], c->PixelY + offsets[f][1]);
  if (g_enemyCaster) return;
  const int32_t mp = c->Sheet.mp - CurrentMagic.mpCost;
  c->Sheet.mp = mp < 0 ? 0 : mp;
}
template <School S>
constexpr ScriptStep Glow() {
  return Hook(8, &GlowHook<S>);
}

// ---- effects ----

// Where an effect is placed: at the caster plus its facing's offset, at the first listed unit, at each listed
// unit, or at the caster's target cell (its centre column, dy pixels below its top).
enum class At : uint8_t { kCaster, kFirst, kEach, kCell };

// The steps take these as template reference arguments, which need objects with static storage.
// That is why each effect is a named constant at namespace scope and not written inline in its
// timeline.
struct SpellFx {
  const char* names[4];  // by the caster's facing
  int16_t dx[4], dy[4];
  At at;
};
// The offsets are std::array parameters so that a row can pass braced lists; an empty {} gives
// four zeros, which puts the effect exactly on the caster.
constexpr SpellFx ByFacing(const char* up, const char* right, const char* down, const char* left,
                           std::array<int16_t, 4> dx, std::array<int16_t, 4> dy) {
  return {{up, right, down, left}, {dx[0], dx[1], dx[2], dx[3]}, {dy[0], dy[1], dy[2], dy[3]}, At::kCaster};
}
// Repeats one name and offset for all four facings, so Spawn can index by facing without a special
// case for effects that do not turn.
constexpr SpellFx AtPlace(At at, const char* name, int16_t dx = 0, int16_t dy = 0) {
  return {{name, name, name, name}, {dx, dx, dx, dx}, {dy, dy, dy, dy}, at};
}
constexpr SpellFx AtCaster(const char* name, int16_t dx, int16_t dy) { return AtPlace(At::kCaster, name, dx, dy); }
constexpr SpellFx AtFirst(const char* name, int16_t dx = 0, int16_t dy = 0) {
  return AtPlace(At::kFirst, name, dx, dy);
}
constexpr SpellFx AtEach(const char* name, int16_t dx = 0, int16_t dy = 0) {
  return AtPlace(At::kEach, name, dx, dy);
}
constexpr SpellFx AtCell(const char* name, int16_t c) { return AtPlace(At::kCell, name, 0, c); }

// The height counts from the top edge of the tile, not from its middle, so dy 16 lies 16 pixels
// below that edge.
void CellCentre(const BattleUnit& c, int32_t dy, int32_t* x, int32_t* y) {
  *x = TileCentreX(c.TargetCellX);
  *y = TileTop(c.TargetCellY) + dy;
}

// The effect for the caster, at the unit given for the places at a unit.
void Spawn(const SpellFx& fx, const BattleUnit& c, int32_t unit) {
  const int32_t f = Facing(c);
  int32_t x = c.PixelX + fx.dx[f], y = c.PixelY + fx.dy[f];
  if (fx.at == At::kCell) {
    CellCentre(c, fx.dy[f], &x, &y);
  } else if (fx.at != At::kCaster) {
    const BattleUnit* u = UnitAt(unit);
    if (!u) return;
    x = u->PixelX + fx.dx[f], y = u->PixelY + fx.dy[f];
  }
  ScriptCalls.effect(fx.names[f], x, y);
}

// An effect at a listed unit shows only when the list holds one.
template <const SpellFx& F>
void FxHook(int32_t a) {
  const BattleUnit* c = UnitAt(a);
  if (!c) return;
  switch (F.at) {
    case At::kEach:
      for (int32_t i = 0; i < Listed(); ++i) Spawn(F, *c, Entry(i));
      break;
    case At::kFirst:
      if (Listed() > 0) Spawn(F, *c, Entry(0));
      break;
    case At::kCaster:
    case At::kCell:
      Spawn(F, *c, -1);
      break;
  }
}
template <const SpellFx& F>
constexpr ScriptStep Fx(int16_t frame) {
  return Hook(frame, &FxHook<F>);
}

// ---- hits ----
// A single-target hit strikes the first listed unit: a cell found empty leaves nothing to strike.

int32_t Roll(BattleUnit* c, int32_t target, int32_t position) {
  MagicCalls.compute(c, target);
  MagicDamageList[position] = MagicHitResult.Damage;
  return MagicHitResult.Damage;
}

// Single-immediate: the spark (for the caster's side; null none), the roll, the turn and the result at once.
template <const SpellFx* PartySpark, const SpellFx* EnemySpark>
void SingleNowHook(int32_t a) {
  BattleUnit* c = UnitAt(a);
  if (!c || Listed() == 0) return;
  const int32_t t = Entry(0);
  if (const SpellFx* spark = g_enemyCaster ? EnemySpark : PartySpark) Spawn(*spark, *c, t);
  const int32_t damage = Roll(c, t, 0);
  MagicCalls.faceReact(c, t);
  MagicCalls.result(UnitAt(t), damage, 0);
}
// The enemy spark defaults to the party's, so a row names a second one just where they differ, as
// kM0 does with another offset. With neither given, no spark is shown.
template <const SpellFx* PartySpark = nullptr, const SpellFx* EnemySpark = PartySpark>
constexpr ScriptStep SingleNow(int16_t frame) {
  return Hook(frame, &SingleNowHook<PartySpark, EnemySpark>);
}

// Single-late: the roll and the reaction (the target does not turn); the result at a later step.
void SingleLateHook(int32_t a) {
  BattleUnit* c = UnitAt(a);
  if (!c || Listed() == 0) return;
  Roll(c, Entry(0), 0);
  MagicCalls.react(Entry(0));
}
void LateResultHook(int32_t) {
  if (Listed() > 0) MagicCalls.result(UnitAt(Entry(0)), MagicDamageList[0], 0);
}
constexpr ScriptStep SingleLate(int16_t frame) { return Hook(frame, &SingleLateHook); }
constexpr ScriptStep LateResult(int16_t frame) { return Hook(frame, &LateResultHook); }

template <int16_t D>
void SingleDelayedHook(int32_t a) {
  BattleUnit* c = UnitAt(a);
  if (!c || Listed() == 0) return;
  const int32_t t = Entry(0);
  const int32_t damage = Roll(c, t, 0);
  MagicCalls.faceReact(c, t);
  MagicCalls.result(UnitAt(t), damage, D);
}
template <int16_t D>
constexpr ScriptStep SingleDelayed(int16_t frame) {
  return Hook(frame, &SingleDelayedHook<D>);
}

// Multi: each listed unit in list order, its number d frames later.
template <int16_t D>
void MultiHook(int32_t a) {
  BattleUnit* c = UnitAt(a);
  if (!c) return;
  for (int32_t i = 0; i < Listed(); ++i) {
    const int32_t t = Entry(i);
    const int32_t damage = Roll(c, t, i);
    MagicCalls.react(t);
    MagicCalls.result(UnitAt(t), damage, D);
  }
}
template <int16_t D>
constexpr ScriptStep Multi(int16_t frame) {
  return Hook(frame, &MultiHook<D>);
}

// ---- ends ----

// The first listed unit's stored damage applied (the action over with the spell's recovery delay); with an
// empty list the action ends without one.
void SingleEndHook(int32_t a) {
  BattleUnit* c = UnitAt(a);
  if (!c) return;
  // With nobody to apply damage to, the action has to be ended here, or the timeline would run out
  // with the action still open.
  if (Listed() == 0) {
    MagicCalls.endAction(c);
    return;
  }
  // Puts the stored roll back into the shared result before the apply call, so what is applied is
  // the amount that was rolled and shown frames earlier.
  MagicHitResult.Damage = MagicDamageList[0];
  MagicCalls.apply(c, Entry(0));
}
// Each listed unit's stored damage applied, then the action ended (also with an empty list).
void MultiEndHook(int32_t a) {
  BattleUnit* c = UnitAt(a);
  if (!c) return;
  for (int32_t i = 0; i < Listed(); ++i) {
    MagicHitResult.Damage = MagicDamageList[i];
    MagicCalls.apply(c, Entry(i));
  }
  MagicCalls.endAction(c);
}
// The spell's result as it stands (no damage: cleared at frame 1) applied to the first listed unit.
void ApplyFirstHook(int32_t a) {
  BattleUnit* c = UnitAt(a);
  if (!c) return;
  if (Listed() == 0) {
    MagicCalls.endAction(c);
    return;
  }
  MagicCalls.apply(c, Entry(0));
}
void EndSpellHook(int32_t a) {
  if (BattleUnit* c = UnitAt(a)) MagicCalls.endAction(c);
}
constexpr ScriptStep SingleEnd(int16_t frame) { return Hook(frame, &SingleEndHook); }
constexpr ScriptStep MultiEnd(int16_t frame) { return Hook(frame, &MultiEndHook); }
constexpr ScriptStep ApplyFirst(int16_t frame) { return Hook(frame, &ApplyFirstHook); }
constexpr ScriptStep EndSpell(int16_t frame) { return Hook(frame, &EndSpellHook); }

// ---- the enchants ----

struct Enchantment {
  // The order of the elements is also the bit order of enemyWrites, and EnchantHook uses one index
  // for both.
  int16_t values[5];    // fire, ice, thunder, light, dark
  uint8_t enemyWrites;  // the elements an enemy caster writes, bit 0 fire .. bit 4 dark
};
// 0x07 sets bits 0 to 2 (fire, ice, thunder) and 0x18 sets bits 3 and 4 (light, dark); together
// they cover the five elements without overlap.
constexpr uint8_t kFireIceThunder = 0x07, kLightDark = 0x18;
constexpr Enchantment kFireEnchant = {{-1, 2, 0, 0, 0}, kFireIceThunder};
constexpr Enchantment kIceEnchant = {{0, -1, 2, 0, 0}, kFireIceThunder};
constexpr Enchantment kThunderEnchant = {{2, 0, -1, 0, 0}, kFireIceThunder};
constexpr Enchantment kDarkEnchant = {{0, 0, 0, 2, -1}, kLightDark};

// Both equipment rows of the first listed unit.
template <const Enchantment& E>
void EnchantHook(int32_t) {
  if (Listed() == 0) return;
  BattleUnit* u = UnitAt(Entry(0));
  if (!u) return;
  for (WeaponRecord& row : u->EquipRows) {
    for (int e = 0; e < 5; ++e) {
      // A party caster replaces all five elements, which also wipes an earlier enchant of the
      // other group. An enemy caster writes the masked ones: for kFireEnchant 0x07 >> 3 & 1 is 0,
      // so light keeps its old value, while 0x07 >> 2 & 1 is 1 and thunder is set to 0.
      if (!g_enemyCaster || (E.enemyWrites >> e & 1)) row.elements[e] = E.values[e];
    }
  }
}
template <const Enchantment& E>
constexpr ScriptStep Enchant(int16_t frame) {
  return Hook(frame, &EnchantHook<E>);
}

// ---- the projectiles ----

struct ProjectileFx {
  const char* names[4];
  int16_t startX[4], startY[4];
  int16_t endX[4], endY[4];  // from the caster, or
  bool endAtCell;            // the target cell's centre, 16 pixels below its top
};
constexpr int32_t kProjectileCellY = 16;

ProjectileRecord& Projectile() { return ProjectileState[g_enemyCaster ? 1 : 0]; }

template <const ProjectileFx& P>
void ShootHook(int32_t a) {
  const BattleUnit* c = UnitAt(a);
  if (!c) return;
  const int32_t f = Facing(*c);
  ProjectileRecord& p = Projectile();
  p.startX = c->PixelX + P.startX[f];
  p.startY = c->PixelY + P.startY[f];
  if (P.endAtCell) {
    CellCentre(*c, kProjectileCellY, &p.endX, &p.endY);
  } else {
    p.endX = c->PixelX + P.endX[f];
    p.endY = c->PixelY + P.endY[f];
  }
  // The direct spawn call is used because it returns the effect's instance, which the later frames
  // need to move it.
  p.instance = MagicCalls.spawnNow(P.names[f], p.startX, p.startY);
}
template <const ProjectileFx& P>
constexpr ScriptStep Shoot() {
  return Hook(kProjectileFirstFrame, &ShootHook<P>);
}

// The effect at start + trunc((end - start) x (frame - 40) / 28), each coordinate on its own.
void MoveProjectile(int32_t frame) {
  const ProjectileRecord& p = Projectile();
  const int32_t n = frame - kProjectileFirstFrame;
  MagicCalls.place(p.instance, p.startX + (p.endX - p.startX) * n / kProjectileSteps,
                   p.startY + (p.endY - p.startY) * n / kProjectileSteps);
}

// ---- status steps ----

using StatusRoutine = int32_t (*)(int32_t);

// A routine reports a refusal by returning 0. The mark is then shown unless the row passed
// kNoMiss, which is negative so that 0 remains usable as a delay.
void Status(StatusRoutine routine, int16_t miss, int32_t unit) {
  if (!routine(unit) && miss != kNoMiss) {
    if (BattleUnit* u = UnitAt(unit)) MagicCalls.miss(u, miss);
  }
}
// The routine for each listed unit; a refusal shows the miss mark after the delay (kNoMiss: nothing).
template <StatusRoutine R, int16_t MissDelay>
void StatusHook(int32_t) {
  for (int32_t i = 0; i < Listed(); ++i) Status(R, MissDelay, Entry(i));
}
// For each listed unit: the effect at it, then the routine.
template <const SpellFx& F, StatusRoutine R, int16_t MissDelay>
void FxStatusHook(int32_t a) {
  const BattleUnit* c = UnitAt(a);
  if (!c) return;
  for (int32_t i = 0; i < Listed(); ++i) {
    Spawn(F, *c, Entry(i));
    Status(R, MissDelay, Entry(i));
  }
}
template <StatusRoutine R, int16_t MissDelay = kNoMiss>
constexpr ScriptStep StatusStep(int16_t frame) {
  return Hook(frame, &StatusHook<R, MissDelay>);
}
template <const SpellFx& F, StatusRoutine R, int16_t MissDelay = kNoMiss>
constexpr ScriptStep FxStatus(int16_t frame) {
  return Hook(frame, &FxStatusHook<F, R, MissDelay>);
}

// ---- heals, the cure, the revive and the drain ----

// HP plus the amount, kept in 0 .. maximum HP.
void Gain(BattleUnit* u, int32_t amount) {
  const int64_t hp = static_cast<int64_t>(u->Sheet.hp) + amount;
  u->Sheet.hp = hp < 0 ? 0 : hp > u->Sheet.maxHp ? u->Sheet.maxHp : static_cast<int32_t>(hp);
}

// trunc(caster magic x tenths / 10) to each listed unit, its number the whole amount.
template <int16_t Tenths>
void HealHook(int32_t a) {
  const BattleUnit* c = UnitAt(a);
  if (!c) return;
  const int32_t heal = c->Sheet.intel * Tenths / 10;
  for (int32_t i = 0; i < Listed(); ++i) {
    BattleUnit* u = UnitAt(Entry(i));
    if (!u) continue;
    Gain(u, heal);
    MagicCalls.number(u, -heal, 0);
  }
}
template <int16_t Tenths>
constexpr ScriptStep Heal(int16_t frame) {
  return Hook(frame, &HealHook<Tenths>);
}

// Clears the three timers directly, without a status routine, so nothing can refuse it and no miss
// mark appears. Other effects on the unit are left alone.
void CureHook(int32_t) {
  for (int32_t i = 0; i < Listed(); ++i) {
    if (BattleUnit* u = UnitAt(Entry(i))) u->StunTimer = u->SilenceTimer = u->PoisonTimer = 0;
  }
}
// Full HP, the number the exact amount restored.
void FullHealHook(int32_t) {
  for (int32_t i = 0; i < Listed(); ++i) {
    BattleUnit* u = UnitAt(Entry(i));
    if (!u) continue;
    // The number has to be taken before HP is overwritten, or the difference would be 0. At 30 of
    // 100 HP it is 30 - 100 = -70, negative because it is restored HP.
    MagicCalls.number(u, u->Sheet.hp - u->Sheet.maxHp, 0);
    u->Sheet.hp = u->Sheet.maxHp;
  }
}
// Full HP and standing again. A petrified unit is left as it is: its cell was given up and may hold another.
void ReviveHook(int32_t) {
  for (int32_t i = 0; i < Listed(); ++i) {
    BattleUnit* u = UnitAt(Entry(i));
    if (!u || u->UnitState == kUnitOutOfPlay) continue;
    u->Sheet.hp = u->Sheet.maxHp;
    u->UnitState = kUnitActive;
    u->Guarding = 0;
    ScriptCalls.pose(u, "防御待機", 1);
    MagicCalls.number(u, -u->Sheet.hp, 0);
  }
}
// The caster's friends each 2000 HP, shown 100 frames later.
constexpr int32_t kGrandHeal = 2000, kGrandHealDelay = 100;
// HP rises at once and just the number waits. In kM41 the step runs at frame 55 and the number is
// due at 155, the same frame as the results of the hit on the foes.
void GrandHealHook(int32_t) {
  for (int32_t i = 0; i < Listed(); ++i) {
    BattleUnit* u = UnitAt(Entry(i));
    if (!u) continue;
    Gain(u, kGrandHeal);
    MagicCalls.number(u, -kGrandHeal, kGrandHealDelay);
  }
}
// The first listed unit struck (its result 100 frames later), and the caster pays the smaller half of its HP
// even on a miss or with nobody listed; its pop-up follows the miss flag.
constexpr int32_t kDrainDelay = 100;
void DrainHook(int32_t a) {
  BattleUnit* c = UnitAt(a);
  if (!c) return;
  if (Listed() > 0) {
    const int32_t t = Entry(0);
    const int32_t damage = Roll(c, t, 0);
    MagicCalls.faceReact(c, t);
    MagicCalls.result(UnitAt(t), damage, kDrainDelay);
  }
  // Integer halving rounds down, so the cost cannot bring the caster to 0: from 7 HP it pays 3 and
  // keeps 4, from 1 HP it pays 0. The cost is taken here, while the target's damage waits in slot
  // 0 for SingleEnd.
  const int32_t h = c->Sheet.hp > 0 ? c->Sheet.hp / 2 : 0;
  c->Sheet.hp -= h;
  MagicCalls.result(c, h, kDrainDelay);
}
constexpr ScriptStep Cure(int16_t frame) { return Hook(frame, &CureHook); }
constexpr ScriptStep FullHeal(int16_t frame) { return Hook(frame, &FullHealHook); }
constexpr ScriptStep Revive(int16_t frame) { return Hook(frame, &ReviveHook); }
constexpr ScriptStep GrandHeal(int16_t frame) { return Hook(frame, &GrandHealHook); }
constexpr ScriptStep Drain(int16_t frame) { return Hook(frame, &DrainHook); }

// ---- the effects of the table ----

constexpr std::array<int16_t, 4> kBoltX = {8, 40, 8, -40}, kBoltY = {-60, -20, -20, -20};
constexpr SpellFx kEfire1 = ByFacing("EFIRE1_1", "EFIRE1_2", "EFIRE1_3", "EFIRE1_4", kBoltX, kBoltY);
constexpr SpellFx kSparkFire = AtFirst("EHIT_FIR", -8, -20);
constexpr SpellFx kSparkFireEnemy = AtFirst("EHIT_FIR", -4, -14);
constexpr SpellFx kEfire2 = AtFirst("EFIRE2", 8, 0);
// The end offsets stay empty because endAtCell is set: the flight ends at the target cell, where
// kEexpo3 then bursts.
constexpr ProjectileFx kEfire3 = {
    {"EFIRE3_1", "EFIRE3_2", "EFIRE3_3", "EFIRE3_4"}, {8, 50, 0, -50}, {-80, -20, 20, -20}, {}, {}, true};
constexpr SpellFx kEexpo3 = AtCell("EEXPO3", 10);
constexpr SpellFx kEfire4 = AtFirst("EFIRE4");
constexpr SpellFx kEfire5 = AtEach("EFIRE5");
constexpr SpellFx kEfire6 = AtEach("EFIRE6");
constexpr SpellFx kEfire7 =
    ByFacing("EFIRE7_1", "EFIRE7_2", "EFIRE7_3", "EFIRE7_4", {4, 72, 4, -72}, {-192, -20, 156, -20});
constexpr SpellFx kEfire8 = AtEach("EFIRE8", 0, -40);

constexpr SpellFx kEice1 = ByFacing("EICE1_1", "EICE1_2", "EICE1_3", "EICE1_4", kBoltX, kBoltY);
constexpr SpellFx kSparkIce = AtFirst("EHIT_ICE", 0, -20);
constexpr SpellFx kEice2 = AtFirst("EICE2", 0, -8);
constexpr SpellFx kEice3 = AtCell("EICE3", 10);
constexpr SpellFx kEice4 = AtFirst("EICE4");
constexpr SpellFx kEice5 = AtEach("EICE5");
constexpr SpellFx kEice6 = AtEach("EICE6", 0, -30);
constexpr SpellFx kEice7 = ByFacing("EICE7_1", "EICE7_2", "EICE7_3", "EICE7_4", {}, {});
constexpr SpellFx kEice8a = AtCaster("EICE8_1", 4, 0);
constexpr SpellFx kEice8b = AtEach("EICE8_2");

constexpr SpellFx kEthun1 =
    ByFacing("ETHUN1_1", "ETHUN1_2", "ETHUN1_3", "ETHUN1_4", {8, 48, 0, -48}, {-180, -20, 110, -20});
constexpr SpellFx kSparkThunder = AtFirst("EHIT_THU", 2, 0);
constexpr SpellFx kEthun2 = AtFirst("ETHUN2");
constexpr SpellFx kEthun3 = AtCell("ETHUN3", 10);
constexpr SpellFx kEthun4 = AtFirst("ETHUN4");
constexpr SpellFx kEthun5 = AtCell("ETHUN5", 16);
constexpr ProjectileFx kEthun7 = {{"ETHUN7", "ETHUN7", "ETHUN7", "ETHUN7"},
                                  {0, 30, 0, -30},
                                  {-64, -20, 16, -20},
                                  {0, 220, 0, -220},
                                  {-174, -20, 160, -20},
                                  false};
constexpr SpellFx kEthun8 = AtCaster("ETHUN8", 4, 0);

constexpr SpellFx kEassist1 = AtCell("EASSIST1", 16);
constexpr SpellFx kEassist2 = AtEach("EASSIST2");
constexpr SpellFx kEassist3 = AtEach("EASSIST3", 0, -8);
constexpr SpellFx kEassist4 = AtEach("EASSIST4", 0, -8);
constexpr SpellFx kEassist5 = AtEach("EASSIST5", 0, -20);
constexpr SpellFx kEassist6 = AtEach("EASSIST6", 0, -20);
constexpr SpellFx kEassist7 = AtEach("EASSIST7", 0, -12);

constexpr SpellFx kElight1 = AtEach("ELIGHT1", 4, -20);
constexpr SpellFx kElight2 = AtEach("ELIGHT2");
constexpr SpellFx kElight3 = AtEach("ELIGHT3", 0, -128);
constexpr SpellFx kElight4 = AtEach("ELIGHT4", 0, -40);
constexpr SpellFx kElight6 = AtEach("ELIGHT6", 0, -20);

constexpr SpellFx kEdark1a = AtCaster("EDARK1_1", 0, -20);
constexpr SpellFx kEdark1b = AtFirst("EDARK1_3", 0, -20);
constexpr SpellFx kEdark2 = AtFirst("EDARK2");
constexpr SpellFx kEdark3 = AtEach("EDARK3", 0, 10);
constexpr SpellFx kEdark4 = AtFirst("EDARK4", 0, -16);
constexpr SpellFx kEdark5 = AtFirst("EDARK5");
constexpr SpellFx kEdark6 = AtEach("EDARK6", 4, -10);

// ---- the timelines ----

using S = School;
// These are complete steps at frame 8, not effect names, so putting one in a timeline brings both
// the glow and the party's payment.
constexpr auto kFire = Glow<S::kFire>(), kIce = Glow<S::kIce>(), kThunder = Glow<S::kThunder>();
constexpr auto kAssist = Glow<S::kAssist>(), kLight = Glow<S::kLight>(), kDark = Glow<S::kDark>();

// clang-format off
constexpr ScriptStep kM0[] = {Targets<Aim::kLock>(), kFire, Fx<kEfire1>(40),
                              SingleNow<&kSparkFire, &kSparkFireEnemy>(45), SingleEnd(90)};
// The enchant and the end share frame 90, so the row relies on steps of one frame running in table
// order: the equipment is written before the action closes.
constexpr ScriptStep kM1[] = {Targets<Aim::kUnit>(), kFire, Fx<kEfire2>(40), Enchant<kFireEnchant>(90),
                              ApplyFirst(90)};
// The flight and the hit are timed together: launch at 40, movement up to 69, burst and rolls at
// 70. The numbers follow at 70 + 35 = 105, before the damage is applied at 125.
constexpr ScriptStep kM2[] = {Targets<Aim::kAll>(), kFire, Shoot<kEfire3>(), Fx<kEexpo3>(70), Multi<35>(70),
                              MultiEnd(125)};
constexpr ScriptStep kM3[] = {Targets<Aim::kLock>(), kFire, Fx<kEfire4>(40), SingleLate(45), LateResult(70),
                              SingleEnd(100)};
constexpr ScriptStep kM4[] = {Targets<Aim::kFoes>(), kFire, Fx<kEfire5>(40), Multi<30>(45), MultiEnd(100)};
// The second argument centres the search on a party caster's own cell, so this spell ignores the
// cell that was aimed at; an enemy's target cell is kept.
constexpr ScriptStep kM5[] = {Targets<Aim::kPick4, true>(), kFire, Fx<kEfire6>(40), Multi<30>(45), MultiEnd(80)};
constexpr ScriptStep kM6[] = {Targets<Aim::kStrip>(), kFire, Fx<kEfire7>(40), Multi<50>(45), MultiEnd(120)};
constexpr ScriptStep kM7[] = {Targets<Aim::kFoes, true>(), kFire, Fx<kEfire8>(40), Multi<80>(45), MultiEnd(155)};
constexpr ScriptStep kM8[] = {Targets<Aim::kFoes>(), kFire, Movie(50, "EFIRE9"), Multi<140>(55), MultiEnd(240)};
constexpr ScriptStep kM9[] = {Targets<Aim::kFoes>(), kFire, Movie(50, "EFIRE10"), Multi<80>(55), MultiEnd(180)};

constexpr ScriptStep kM10[] = {Targets<Aim::kLock>(), kIce, Fx<kEice1>(40), SingleNow<&kSparkIce>(45),
                               SingleEnd(90)};
constexpr ScriptStep kM11[] = {Targets<Aim::kUnit>(), kIce, Fx<kEice2>(40), Enchant<kIceEnchant>(90),
                               ApplyFirst(90)};
constexpr ScriptStep kM12[] = {Targets<Aim::kAll>(), kIce, Fx<kEice3>(40), Multi<35>(40), MultiEnd(95)};
constexpr ScriptStep kM13[] = {Targets<Aim::kLock>(), kIce, Fx<kEice4>(40), SingleLate(45), LateResult(120),
                               SingleEnd(150)};
constexpr ScriptStep kM14[] = {Targets<Aim::kFoes>(), kIce, Fx<kEice5>(40), Multi<60>(45), MultiEnd(130)};
constexpr ScriptStep kM15[] = {Targets<Aim::kPick4, true>(), kIce, Fx<kEice6>(40), Multi<60>(45), MultiEnd(145)};
constexpr ScriptStep kM16[] = {Targets<Aim::kStrip>(), kFire, Fx<kEice7>(40), Multi<50>(45), MultiEnd(120)};
constexpr ScriptStep kM17[] = {Targets<Aim::kFoes, true>(), kIce, Fx<kEice8a>(40), Fx<kEice8b>(50), Multi<60>(55),
                               MultiEnd(125)};
constexpr ScriptStep kM18[] = {Targets<Aim::kFoes>(), kIce, Movie(50, "EICE9"), Multi<100>(55), MultiEnd(200)};

constexpr ScriptStep kM19[] = {Targets<Aim::kLock>(), kThunder, Fx<kEthun1>(40), SingleDelayed<40>(45),
                               Fx<kSparkThunder>(60), SingleEnd(120)};
constexpr ScriptStep kM20[] = {Targets<Aim::kUnit>(), kThunder, Fx<kEthun2>(40), Enchant<kThunderEnchant>(90),
                               ApplyFirst(90)};
constexpr ScriptStep kM21[] = {Targets<Aim::kAll>(), kThunder, Fx<kEthun3>(40), Multi<65>(40), MultiEnd(125)};
constexpr ScriptStep kM22[] = {Targets<Aim::kLock>(), kThunder, Fx<kEthun4>(40), SingleLate(45), LateResult(60),
                               SingleEnd(90)};
constexpr ScriptStep kM23[] = {Targets<Aim::kFoes>(), kThunder, Fx<kEthun5>(40), Multi<40>(45), MultiEnd(110)};
constexpr ScriptStep kM24[] = {Targets<Aim::kPick4, true>(), kIce, Movie(50, "ETHUN6"), Multi<50>(55),
                               MultiEnd(155)};
// The hit at frame 45 falls inside the flight. On that frame the projectile stays where it was,
// since frames with a step are not used for moving, and it catches up at 46 because its position
// depends on the frame number alone.
constexpr ScriptStep kM25[] = {Targets<Aim::kStrip>(), kThunder, Shoot<kEthun7>(), Multi<50>(45), MultiEnd(120)};
constexpr ScriptStep kM26[] = {Targets<Aim::kFoes, true>(), kThunder, Fx<kEthun8>(40), Multi<30>(45),
                               MultiEnd(95)};
constexpr ScriptStep kM27[] = {Targets<Aim::kFoes>(), kThunder, Movie(50, "ETHUN9"), Multi<90>(55), MultiEnd(190)};

constexpr ScriptStep kM28[] = {Targets<Aim::kAll>(), kAssist, Fx<kEassist1>(40), StatusStep<InflictSlow, 40>(45),
                               EndSpell(110)};
constexpr ScriptStep kM29[] = {Targets<Aim::kAll>(), kAssist, FxStatus<kEassist2, GrantHaste>(40),
                               FxStatus<kEassist2, GrantHaste>(45), EndSpell(110)};
// The miss delay counts from the step: a refusal at frame 40 shows its mark at 40 + 80 = 120,
// which leaves 30 frames before the action ends at 150.
constexpr ScriptStep kM30[] = {Targets<Aim::kUnit>(), kAssist, FxStatus<kEassist3, InflictSilence, 80>(40),
                               EndSpell(150)};
constexpr ScriptStep kM31[] = {Targets<Aim::kUnit>(), kAssist, FxStatus<kEassist4, GrantDefenceUp>(40),
                               EndSpell(90)};
constexpr ScriptStep kM32[] = {Targets<Aim::kUnit>(), kAssist, FxStatus<kEassist5, InflictDefenceDown, 55>(40),
                               EndSpell(120)};
constexpr ScriptStep kM33[] = {Targets<Aim::kUnit>(), kAssist, FxStatus<kEassist6, InflictStun, 30>(40),
                               EndSpell(90)};
constexpr ScriptStep kM34[] = {Targets<Aim::kUnit>(), kAssist, FxStatus<kEassist7, GrantBarrier>(40),
                               EndSpell(90)};

constexpr ScriptStep kM35[] = {Targets<Aim::kUnit>(), kLight, Fx<kElight1>(40), Heal<14>(90), EndSpell(130)};
constexpr ScriptStep kM36[] = {Targets<Aim::kFriends>(), kLight, Fx<kElight2>(40), Heal<12>(75), EndSpell(100)};
constexpr ScriptStep kM37[] = {Targets<Aim::kUnit>(), kLight, Fx<kElight3>(40), Cure(100), EndSpell(130)};
constexpr ScriptStep kM38[] = {Targets<Aim::kUnit>(), kLight, Fx<kElight4>(40), FullHeal(85), EndSpell(110)};
constexpr ScriptStep kM39[] = {Targets<Aim::kFriends>(), kLight, Movie(50, "ELIGHT5"), Heal<20>(155),
                               EndSpell(180)};
constexpr ScriptStep kM40[] = {Targets<Aim::kAny>(), kLight, Fx<kElight6>(40), Revive(100), EndSpell(140)};
// Four steps share frame 55 and their order matters. The friends are listed and healed first, then
// the same list is refilled with the foes for the hit. Swapping the pairs would leave the friends
// in the list when MultiEnd applies the stored damage at 190.
constexpr ScriptStep kM41[] = {kLight, Movie(50, "ELIGHT7"), Targets<Aim::kFriends>(55), GrandHeal(55),
                               Targets<Aim::kFoes>(55), Multi<100>(55), MultiEnd(190)};

// The whole area is collected, but Drain and SingleEnd use just the first unit found. Its result
// is due at 110 + 100 = 210, before the damage is applied at 250.
constexpr ScriptStep kM42[] = {Targets<Aim::kFoes>(), kDark, Fx<kEdark1a>(40), Fx<kEdark1b>(100), Drain(110),
                               SingleEnd(250)};
constexpr ScriptStep kM43[] = {Targets<Aim::kUnit>(), kDark, Fx<kEdark2>(40), Enchant<kDarkEnchant>(90),
                               EndSpell(90)};
constexpr ScriptStep kM44[] = {Targets<Aim::kFoes>(), kDark, FxStatus<kEdark3, InflictPoison, 30>(40),
                               EndSpell(100)};
constexpr ScriptStep kM45[] = {Targets<Aim::kLock>(), kDark, Fx<kEdark4>(40), SingleNow(90), SingleEnd(130)};
// Same steps as the party's row but quicker: the hit lands together with the effect at 40 instead
// of 90, and the action ends at 90 instead of 130.
constexpr ScriptStep kM45Enemy[] = {Targets<Aim::kLock>(), kDark, Fx<kEdark4>(40), SingleNow(40), SingleEnd(90)};
constexpr ScriptStep kM46[] = {Targets<Aim::kUnit>(), kDark, Fx<kEdark5>(40), StatusStep<InflictStone, 20>(100),
                               EndSpell(150)};
constexpr ScriptStep kM47[] = {Targets<Aim::kUnit>(), kDark, FxStatus<kEdark6, BreakWeapon, 30>(40), EndSpell(90)};
// Differs from the party's row in the routine alone: BreakEquipment in place of BreakWeapon.
constexpr ScriptStep kM47Enemy[] = {Targets<Aim::kUnit>(), kDark, FxStatus<kEdark6, BreakEquipment, 30>(40),
                                    EndSpell(90)};
constexpr ScriptStep kM48[] = {Targets<Aim::kOthers>(), kDark, Movie(50, "EDARK7"), Multi<95>(60), MultiEnd(180)};
// clang-format on

constexpr Timeline kTl45Enemy = MakeTimeline(kM45Enemy), kTl47Enemy = MakeTimeline(kM47Enemy);

// One row for each spell index, so the order of kMagicScripts is the spell numbering and a new row
// must go in at its index. A spell needs its own enemy timeline just where the steps differ; the
// side-aware hooks cover the rest.
struct MagicScript {
  Timeline party;
  const Timeline* enemy;  // the enemy caster's own, null: the party's
  bool projectile;        // moved on the frames 41 to 69 that have no step
};
constexpr MagicScript Row(const Timeline& party, const Timeline* enemy = nullptr) { return {party, enemy, false}; }
constexpr MagicScript Shooting(const Timeline& party) { return {party, nullptr, true}; }

// clang-format off
constexpr MagicScript kMagicScripts[kMagicIndices] = {
    Row(MakeTimeline(kM0)), Row(MakeTimeline(kM1)), Shooting(MakeTimeline(kM2)), Row(MakeTimeline(kM3)),
    Row(MakeTimeline(kM4)), Row(MakeTimeline(kM5)), Row(MakeTimeline(kM6)), Row(MakeTimeline(kM7)),
    Row(MakeTimeline(kM8)), Row(MakeTimeline(kM9)),
    Row(MakeTimeline(kM10)), Row(MakeTimeline(kM11)), Row(MakeTimeline(kM12)), Row(MakeTimeline(kM13)),
    Row(MakeTimeline(kM14)), Row(MakeTimeline(kM15)), Row(MakeTimeline(kM16)), Row(MakeTimeline(kM17)),
    Row(MakeTimeline(kM18)),
    Row(MakeTimeline(kM19)), Row(MakeTimeline(kM20)), Row(MakeTimeline(kM21)), Row(MakeTimeline(kM22)),
    Row(MakeTimeline(kM23)), Row(MakeTimeline(kM24)), Shooting(MakeTimeline(kM25)), Row(MakeTimeline(kM26)),
    Row(MakeTimeline(kM27)),
    Row(MakeTimeline(kM28)), Row(MakeTimeline(kM29)), Row(MakeTimeline(kM30)), Row(MakeTimeline(kM31)),
    Row(MakeTimeline(kM32)), Row(MakeTimeline(kM33)), Row(MakeTimeline(kM34)),
    Row(MakeTimeline(kM35)), Row(MakeTimeline(kM36)), Row(MakeTimeline(kM37)), Row(MakeTimeline(kM38)),
    Row(MakeTimeline(kM39)), Row(MakeTimeline(kM40)), Row(MakeTimeline(kM41)),
    Row(MakeTimeline(kM42)), Row(MakeTimeline(kM43)), Row(MakeTimeline(kM44)),
    Row(MakeTimeline(kM45), &kTl45Enemy), Row(MakeTimeline(kM46)), Row(MakeTimeline(kM47), &kTl47Enemy),
    Row(MakeTimeline(kM48)),
};
// clang-format on

bool HasStepAt(const Timeline& t, int32_t frame) {
  for (int32_t i = 0; i < t.count; ++i) {
    if (t.steps[i].frame == frame) return true;
  }
  return false;
}

// One frame of the spell for the caster's side; an index past the table ends the action at once.
void RunMagic(int32_t unit, bool enemyCaster) {
  BattleUnit* c = UnitAt(unit);
  if (!c) return;
  // Has to be set before the steps run, since the hooks read the side from here to choose targets,
  // offsets, payment and projectile record.
  g_enemyCaster = enemyCaster;
  const int32_t index = CurrentMagic.index;
  if (index >= kMagicIndices) {
    MagicCalls.endAction(c);
    return;
  }
  const MagicScript& row = kMagicScripts[index];
  const Timeline& t = enemyCaster && row.enemy ? *row.enemy : row.party;
  // Both are copied before RunSteps because a step may end the action and change them. The
  // comparison with the saved phase below then keeps the projectile from being moved after the
  // action is over.
  const int32_t phase = BattleParams.ActionPhase, frame = BattleParams.ActionFrame;
  RunSteps(t.steps, t.count, unit, frame, nullptr);
  if (row.projectile && BattleParams.ActionPhase == phase && frame > kProjectileFirstFrame &&
      frame <= kProjectileLastFrame && !HasStepAt(t, frame)) {
    MoveProjectile(frame);
  }
}

// The answer of PathFirstFacing that gives no direction; the caster then keeps the facing it has.
constexpr int32_t kNoFacing = 9999;

}  // namespace

// Makes the same choice between the two sides as RunMagic but runs nothing. The pointer leads into
// the constant tables, so it stays valid and the caller must not free it; an index outside the
// table gives null.
const Timeline* FindMagicTimeline(int32_t index, bool enemyCaster) {
  if (index < 0 || index >= kMagicIndices) return nullptr;
  const MagicScript& row = kMagicScripts[index];
  return enemyCaster && row.enemy ? row.enemy : &row.party;
}

void RunPartyMagicScript(int32_t unit) {
  if (!UnitAt(unit)) return;
  // Clears what the previous action left before any step of this one runs. Spells that make no
  // roll depend on it, because ApplyFirst passes the result on as it finds it.
  if (BattleParams.ActionFrame == 1) MagicHitResult = {};
  RunMagic(unit, false);
}

void RunEnemyMagicScript(int32_t unit) {
  BattleUnit* c = UnitAt(unit);
  if (!c) return;
  if (BattleParams.ActionFrame == 1) {
    MagicHitResult = {};
    // A target column of -1 means there is no cell to turn to. The turn has to come before the
    // pose and RunMagic, because the animation, the glow, the directional effects and the strip
    // targeting all go by the facing.
    if (c->TargetCellX != -1) {
      const int32_t f = PathFirstFacing(c->CellX, c->CellY, c->TargetCellX, c->TargetCellY);
      if (f != kNoFacing) c->Facing = f;
    }
    // The casting pose is set just when the unit has that animation for its new facing; otherwise
    // it keeps the pose it is in while the spell runs as usual.
    if (HasUnitAnimation(c, "魔法", c->Facing)) ScriptCalls.pose(c, "魔法", 0);
  }
  RunMagic(unit, true);
  // The pattern moves on the frame in which the spell ends, whichever step ended it. With a length
  // of 3 the position runs 0, 1, 2 and back to 0. The test looks at the phase itself, so another
  // call with the phase still at kPhaseDone would advance the pattern a second time.
  if (BattleParams.ActionPhase == kPhaseDone && ++c->PatternPos >= c->PatternLength) c->PatternPos = 0;
}
