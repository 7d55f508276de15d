// Enemy actions: the enemy id table, the action patterns, and an enemy's whole turn (its move, by walking,
// hopping or teleporting, and the action its current pattern entry names).
//
// The turn's phases (ActionPhase): 0 the pause that shows the move range, 1 and 2 the move, 3 the attack
// check, 4 and 5 the attack's script, 6 and 7 a spell's, 8 and 9 a technique's, 100 done.
//
// The turn is one handler under the turn loop's phase protocol. It reaches the action scripts through
// EnemyScripts, so the tests run whole turns with stub scripts and no script family is needed to test the AI.
// Every random choice (the move's candidate cell, the attack's target, the target among the caster's allies) draws
// from BattleRand. After the bounded pass round the pattern the enemy moves as in an ordinary battle. The held
// button's fast-forward cuts the move's pause for every enemy, but an attack's opening only where the attack waits
// in its first phase for its own move to the blow (EnemyAttackWaits); an attack whose timeline runs in that phase
// is left alone, so it never strikes twice or waits for a phase that never comes. The demo's and the tests'
// battles use ids of the table.
#pragma once
#include <cstdint>

struct BattleUnit;

// The enemy id table: rows 0..118 (empty strings where no kind is given), then "END".
inline constexpr int32_t kEnemyIdRows = 119;
inline constexpr int32_t kEnemyKindUnknown = 999;
extern const char EnemyIdTable[kEnemyIdRows + 1][10];

// Sets the unit's Kind from the enemy id table and its flying offset. An id not in the table shows the notice
// "Enemy ID not Found" with the id and gives kind 999; the battle goes on.
void LookUpEnemyId(BattleUnit* unit);
// A flying kind floats 15 pixels up; any other kind is left alone.
void SetFlyingOffset(BattleUnit* unit);
// Every enemy in use: its pattern count (entries before the first empty one, at most 8) and position 0.
void CountActionPatterns();

// The type of the pattern entry last loaded: 0 attack, 1 spell, 2 technique, 3 personal skill.
extern int32_t EnemyActionType;

// The turn of an enemy: its move and its action, chosen by its patterns.
void RunEnemyTurn(int32_t slot);
// One frame of the turn, after ActionFrame was raised: the fast-forward, then the phase's handler.
void EnemyTurnFrame(int32_t slot);

// 1 when the current entry acts at once from where the enemy stands (a spell or technique with a target set;
// ActionPhase is then the action's), else 0 (the enemy moves first). In a special battle a spell or technique
// without a target passes to the next entry, at most once round the pattern.
int32_t ChooseEnemyAction(int32_t slot);
// 0 no target, 9999 the spell needs none (the enemy's own cell is set), or the number of cells marked (a target
// cell is set). Indices 40 and above 48 are never cast.
int32_t FindEnemyMagicTarget(int32_t slot);
// The four straight lines up to n cells (up, down, left, right), each ended by the grid's usable edge, a blocked
// cell, a living enemy, or a living party unit, which is marked (target range) and listed: the number found.
int32_t MarkPartyInLines(int32_t slot, int32_t n);
// The living party units within n path steps, marked and listed: their number.
int32_t MarkPartyInRange(int32_t slot, int32_t n);
// The cells within n path steps that hold no living enemy, marked: their number.
int32_t MarkNonEnemyCellsInRange(int32_t slot, int32_t n);
// A marked cell holding another living enemy as the target cell (the caster's own cell when it is the last
// enemy standing): 1 when one was set.
int32_t PickRandomAllyTargetCell(int32_t slot);
// Target: the nearest living party member (the lower slot on ties), slot 4 when none is within 100 steps;
// destination: one of at most four move-range cells nearest to it. Answers 1.
int32_t PlanEnemyMove(int32_t slot);
// Phases 0 to 2: the move, by the enemy's kind.
void MoveEnemy(int32_t slot);
// Phase 3: 1 when the current entry is an attack and a party member stands on one of its lines (Target, the
// target cell and the facing then set), else 0.
int32_t CheckEnemyAttack(int32_t slot);
int32_t MarkPartyInAttackLines(int32_t slot);
void PickAttackTarget(int32_t slot);
// Either button held: the move's pause is cut short, and so is an attack's wait before its blow (only for an
// attack that has that wait).
void FastForwardEnemyTurn(int32_t slot);

// The scripts the turn runs (tests put stubs here).
struct EnemyScriptSet {
  void (*attack)(int32_t slot);
  void (*magic)(int32_t slot);
  void (*technique)(int32_t slot);
  // True when the enemy's current attack opens with the wait in phase 4 that ends by itself in phase 5.
  bool (*attackWaits)(int32_t slot);
};
extern EnemyScriptSet EnemyScripts;
