// The damage rules: a physical blow and a spell's hit computed from the two units, shown and applied; the
// knock-outs; the loss of worn-out or spent equipment; the end of an action.
//
// All arithmetic is 32-bit signed and wraps (-fwrapv); divisions truncate toward zero, and the halvings of an
// enemy's blow are arithmetic shifts. The compute functions come in two forms: the pure one over the unit
// records, the attack or spell record and a random source, and the game's, which reads the current attack
// slot or spell and the battle's random source.
//
// The order of the draws is the rule's: the guard roll (only below a chance of 1000), the critical roll, the
// spread; the tests give each blow a scripted sequence (RandSource, base/rand.h) and count the draws. An accuracy
// of 0 gives no guard and no guard draw; a defence of 100 or more stops an unguarded blow as it stops a guarded
// one and a spell (it never heals: only an element factor below 0 turns damage into healing). Every use counter
// goes through SetUseCounter, which keeps the equipment row's 16-bit copy (what the lists show) in step with the
// sheet. Equipment lost by a party member is recomputed through its roster record (RosterIndex).
#pragma once
#include <cstdint>

#include "base/rand.h"
#include "data/master.h"

struct BattleUnit;

// The outcome of one physical blow.
struct HitResultRecord {
  int32_t Double;  // a critical hit (a technique may set it before its blow)
  int32_t Guard;
  int32_t Spare;
  int32_t Damage;
};
extern HitResultRecord HitResult;

// The outcome of one spell on one target.
struct MagicHitResultRecord {
  int32_t Miss;
  int32_t Damage;
};
extern MagicHitResultRecord MagicHitResult;

// Sixths of the guard ratio taken away, by attacker facing and target facing: 4 from behind, 0 face to face.
extern const uint8_t GuardChanceTable[4][4];

// Where the battle's rules draw their random values: the game's generator unless a test scripts them.
extern RandSource BattleRand;

// The blow of the attacker on the target at power percent (scripts pass 100, multi-hit techniques 75), with
// the attack record of the running action. May drop spent equipment (the attacker's last shot, the target's
// worn-out guarding weapon).
void ComputePhysicalHit(BattleUnit* attacker, BattleUnit* target, int32_t power, const AttackRecord& attack,
                        RandSource rand, HitResultRecord* result);
void ComputePhysicalDamage(BattleUnit* attacker, BattleUnit* target, int32_t power);
// The spell's hit on the target.
void ComputeMagicHit(BattleUnit* caster, BattleUnit* target, const MagicRecord& magic, RandSource rand,
                     MagicHitResultRecord* result);
void ComputeMagicDamage(BattleUnit* caster, int32_t target);

// The terms the blows share. The agility of a unit: doubled while its speed-up timer runs, at most 2550.
int32_t BlowAgility(const BattleUnit& unit);
// A defence d with the unit's defence-up (+20, at most 100) and defence-down (-20, at least 0) steps.
int32_t StepDefence(const BattleUnit& unit, int32_t d);
// The spread of about 5 % on a damage above 20: damage + rand % (|damage| / 10) - damage / 20.
int32_t SpreadDamage(int32_t damage, RandSource rand);
// The gauge one up while below 100.
void RaiseGaugeByOne(BattleUnit* unit);
// The blow's damage dmg (thousandths) through the target's defence and element, or through its guard when the
// guard roll succeeded (the guard's cut and absorption, a party guard's use counter, its equipment dropped when
// used up, with the break mark when markBreak), spread, and both gauges raised; no damage below one.
void ScaleBlowByDefence(BattleUnit* attacker, BattleUnit* target, int32_t dmg, const WeaponRecord& striking,
                        bool markBreak, RandSource rand, HitResultRecord* result);

// HP minus the blow's damage, kept in 0 .. maximum HP.
void SubtractDamage(BattleUnit* unit);
// The target turns to the attacker and shows the blow: the critical flash, the guard (sound and pose), or
// its damage pose.
void PlayHitReaction(BattleUnit* attacker, BattleUnit* target);
// The spell's target turns to the caster (FaceAndReactToHit) and shows the hit or the miss.
void FaceAndReactToHit(BattleUnit* caster, int32_t target);
void ReactToHit(int32_t target);
// The miss mark when the spell missed, else the number.
void ShowHitResult(BattleUnit* unit, int32_t value);
void ShowHitResultDelayed(BattleUnit* unit, int32_t value, int32_t delay);
// Applies the spell's result to the target and ends the spell (the caster's recovery delay from the spell).
void ApplyDamage(BattleUnit* caster, int32_t target);
// Ends an action that deals no damage.
void EndAction(BattleUnit* unit);

// Knock-outs by unit index. The enemy's: its cell is freed and the party's targets are cleared. The party
// member's: a transformation ends first, the cell stays occupied until the next RefreshOccupancy, and the
// enemies' targets are cleared. RemoveDefeatedEnemy and KnockOutPartyUnit clear no targets.
void KnockOutEnemy(int32_t index);
void RemoveDefeatedEnemy(int32_t index);
void KnockOutPartyMember(int32_t index);
void KnockOutPartyUnit(int32_t index);
void ClearUnitTarget(int32_t index);

// Equipment loss. The first entry's loss touches the unit alone; the second's and both run for party units
// only and recompute the stats through the roster.
void DropFirstEquipment(BattleUnit* unit);
void DropSecondEquipment(BattleUnit* unit);
void DropBothEquipment(BattleUnit* unit);
// The unit's sheet into its roster record, the records recomputed, and the sheet back (party units only).
void RecomputeUnitStats(BattleUnit* unit);
// The use counter of equipment entry k (0 or 1), and its setter, which keeps the row's 16-bit copy in step.
int32_t UseCounter(const BattleUnit& unit, int k);
void SetUseCounter(BattleUnit* unit, int k, int32_t value);
