// The special techniques of both sides, as timelines on the step interpreter (battle/scripts/steps.h).
//
// A technique is chosen by its id (byte 13 of the record in attack slot 0) and runs once a frame until its end
// step sets phase 100: the party's in the party turn's technique phase, the enemies' in the enemy turn's
// phases 8 and 9. Every technique opens the same way (StartTechnique: a sound, the activation pose and a short
// white flash), then plays its timeline. The enemies' timelines are the party's, turned to the enemy side by
// one replacement of the side's routines (the target collectors, the scratch words and the finishing step)
// and a short list of differences per technique.
//
// An id without a timeline ends the action at once. StartTechnique's white flash covers frames 1 to 5. What the
// vocabulary cannot say is a kCall step: a routine given the step itself (its value, second value, name and
// effect) and named by a label, which the recorders print; the collectors, the blows on every listed unit with
// their kept damage and delayed numbers, the multi-hit blows summed into one number whose FxInstance is given back
// its age and the sum, the HP and finishing steps, the support fire's ammunition and explosions are such calls.
// The party's tables are built from a few constexpr shapes (the multi-hit, the random blows, the single and area
// blows, with or without a movie); the enemies' are derived from them at compile time by the side twins
// (kSideTwins): each call whose label names a side routine (the lock-on, the collector, the scratch words, the
// finishing step) is replaced by the enemy side's, and the short list of differences (a pose name, the doubled
// TechniqueHit for a blow, the multi-hit power, an effect set) is applied first; the enemies' own techniques and
// the movie template are written in the party's shapes and twinned the same way. The enemy's pattern moves on when
// its technique ends. Where the rules leave room: the support fire with nobody listed shows no explosions and
// draws nothing; an enemy lock-on that finds nobody empties the list, so no earlier target is struck; a technique
// hit with an accuracy of 0 has no guard roll, as the damage rules do.
#pragma once
#include <cstdint>

#include "base/rand.h"
#include "battle/damage.h"
#include "battle/scripts/steps.h"
#include "data/master.h"

struct BattleUnit;

inline constexpr int32_t kTechniqueScratchWords = 21;
// The running technique's words: the damage of TargetList entry i in word i; a multi-hit technique's running
// sum in word 0, its number pop-up (an FxInstance index) in word 1 and the user's saved attack in word 2.
extern int32_t TechniqueScratch[kTechniqueScratchWords];
extern int32_t EnemyTechniqueScratch[kTechniqueScratchWords];
// The second equipment row's attack power while the support fire (technique 24) runs with it halved.
extern int32_t SavedSecondPower;
// FlashLevel at frames 0 to 5 of every technique.
extern const int32_t TechniqueFlashLevels[6];
// Room for the candidates of the party's random pick; further enemies in range are not considered.
inline constexpr int32_t kTechniqueCandidates = 27;

// One frame of the party member's technique; an id without a timeline ends the action at once.
void RunPartyTechnique(int32_t unit);
// One frame of the enemy's technique (as the party's); the enemy's action pattern moves on (wrapping at its
// length) on the frame the action ends.
void RunEnemyTechnique(int32_t unit);
// The party's and the enemies' timeline of a technique id, null for an id without one.
const Timeline* FindPartyTechnique(int32_t id);
const Timeline* FindEnemyTechnique(int32_t id);

// Every frame, first: at frame 1 the sound "BANAGURD" and the pose "発動" (or "基本待機" for a unit without
// it) once; FlashLevel from TechniqueFlashLevels while ActionFrame is below 6.
void StartTechnique(int32_t unit);

// The physical hit of a technique: the record's power and hit bonus, the gauge bonus, a guard roll of the two
// agilities without the facing table, the double flag as the script left it (it is not cleared). A party
// attacker without a weapon in use, or a gun without shots, does not hit. An accuracy of 0 gives no guard.
void ComputeTechniqueHit(BattleUnit* attacker, BattleUnit* target, const AttackRecord& technique, RandSource rand,
                         HitResultRecord* result);
// With the record in attack slot 0, the battle's random source and HitResult.
void TechniqueHit(BattleUnit* attacker, BattleUnit* target);

// The target turns to the user; a guarded blow plays "BANAGAR2" and the guard pose when the target has one,
// else the target shows "防御待機" (looping) for no damage or "ダメージ" once.
void PlayTechniqueHitReaction(BattleUnit* user, BattleUnit* target);
// The target of TargetList entry (by unit index) back to waiting, or at 0 HP removed (the user's gauge +5
// while below 100): the party's finishing step removes an enemy, the enemies' knocks out a party member.
void FinishTechniqueHit(BattleUnit* user, int32_t target);
void FinishEnemyTechniqueHit(BattleUnit* user, int32_t target);
// The user back to waiting (while it has HP), the action over (phase 100), the record's recovery delay. A
// technique costs no gauge.
void EndTechnique(BattleUnit* user);
void EndEnemyTechnique(BattleUnit* user);

// TargetList: the living enemies (party units) on the unblocked cells below the technique's range in path
// steps from the unit's target cell, in row order.
void CollectEnemiesInRange(int32_t unit);
void CollectPartyInRange(int32_t unit);
// n entries drawn independently among the enemies CollectEnemiesInRange would list (repeats allowed); none in
// range: an empty list.
void PickRandomEnemyTargets(int32_t unit, int32_t n);
// The first unit in play (any HP) on the enemy's target cell becomes its target and the list's one entry, and
// the enemy faces it; nobody there: an empty list.
void LockOnTargetUnit(int32_t unit);
// The unit faces its target cell: a differing row wins over a differing column; its own cell changes nothing.
void FaceTargetCell(int32_t unit);

// The party's technique in LoadedAttacks[0], one frame of its action (BattleParams.ActionFrame), ended with
// phase 100.
void RunPartyTechnique(int32_t unit);
// The enemy's technique: phases 8 and 9 of its turn, until it sets phase 100 (and moves its pattern on).
void RunEnemyTechnique(int32_t slot);
