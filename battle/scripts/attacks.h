// The attack scripts of both sides: the party's timelines by (kind number, attack slot), the enemies' by
// (kind, the attack's row index, byte 13 of the current attack record), their end steps, and the enemy's
// hold before its blow.
//
// The enemies' table is a member table whose first matching row wins, the generic timeline otherwise; an action
// with no timeline (an unlisted kind or slot, kind 98) ends at once, and FastForwardEnemyAttack skips only a real
// hold, so a timeline without one never strikes twice. The enemies' effect offsets, which the game leaves to its
// art, are authored once in the table: a party attack's offsets where it shows the same effect, a point in front
// of the enemy elsewhere.
#pragma once
#include <cstdint>

#include "battle/scripts/steps.h"

struct BattleUnit;

// The enemy turn's attack phases: the hold (and the timelines without one), then the strike.
inline constexpr int32_t kPhaseEnemyAttackHold = 4;
inline constexpr int32_t kPhaseEnemyAttack = 5;
// The phase in which the party turn runs the attack script.
inline constexpr int32_t kPhasePartyAttack = 5;
// The last frame of the hold.
inline constexpr int32_t kEnemyHoldFrames = 29;
// The gauge a party attacker gains for a knock-out, while below kGaugeForKnockOutLimit.
inline constexpr int32_t kGaugeForKnockOut = 5;
inline constexpr int32_t kGaugeForKnockOutLimit = 100;

// One frame of the party attacker's timeline (phase 5); a (kind, slot) without one ends the action at once.
void RunPartyAttackScript(int32_t unit);
// The attacker and the target back to their waiting pose, a target at 0 HP removed (and the attacker's gauge
// up by 5 while below 100), the action over (phase 100), the recovery delay of the current attack.
void EndPartyAttack(BattleUnit* attacker, BattleUnit* target);
// The party timeline of the (kind number, slot), null when it has none.
const Timeline* FindPartyAttackTimeline(int32_t kind, int32_t slot);

// One frame of the enemy's attack (phases 4 and 5), by its kind and the attack's row index.
void RunEnemyAttackScript(int32_t unit);
// The generic timeline with a sound at the pose's frame, or none (null).
void RunGenericEnemyAttack(int32_t unit, const char* sound);
// In phase 4: true, and at frame 29 the strike's phase 5 from frame 0. In any other phase false.
bool WaitBeforeEnemyAttack(int32_t unit);
// Turns the unit toward its target's cell: a differing row wins over a differing column.
void FaceTarget(int32_t unit);
// Both units back to their waiting pose (a party target at 0 HP knocked out instead), the action over, the
// pattern position one on (wrapping at the pattern length), the recovery delay of the current attack.
void EndEnemyAttack(BattleUnit* attacker, BattleUnit* target);
// The timeline of the enemy kind for the attack row (the generic one for rows and kinds without their own).
const Timeline& FindEnemyAttackTimeline(int32_t kind, int32_t row);
// True when the enemy's current attack has the phase-4 hold that ends by itself at frame 29 (the generic
// timeline's); false for the timelines that run in phase 4 alone.
bool EnemyAttackWaits(int32_t unit);
// The fast-forward of a held button in phase 4 (the enemy turn calls it there rather than moving the phase
// itself): skips the rest of the hold of a timeline that has one (phase 5 from frame 0); a timeline without a
// hold runs on untouched, so it never strikes twice.
void FastForwardEnemyAttack(int32_t unit);
