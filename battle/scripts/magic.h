// The spells of both sides: 49 timelines by magic index (byte 13 of CurrentMagic), each one table row that
// serves the party's caster and the enemy's, run by the step interpreter (battle/scripts/steps.h).
//
// The shared shape: the targets at frame 1, the school's glow at frame 8 (a party caster pays its magic points
// there), the spell's effect or movie from frame 40 on, the hits (each target's damage rolled, its reaction
// and its number or miss mark shown), and at the end frame the damage applied and the action over. What
// differs for an enemy caster is decided by the side the dispatcher runs for: the glow's offsets, no cost,
// the enemy-side target routines, and a few rows with a timeline of their own.
//
// The steps are hooks instantiated from templates (Targets<Aim>, Glow<School>, Fx<effect>, SingleNow, Multi<d>,
// Shoot<projectile>, Enchant<values>, FxStatus<effect, routine, miss delay>, the heals and ends), so each step's
// values stay in the table and the step interpreter needed no new kind. The dispatchers set the caster's side
// before the steps run; the side also picks the enchant's elements, the magic point cost is never below 0, and
// rows 45 and 47 carry an enemy timeline of their own. The steps call the damage rules through MagicCalls and the
// effects, poses and movie through ScriptCalls, where the tests put recorders. A single-target step acts on the
// first listed unit only, so a cell found empty shows and applies nothing and the spell ends at its end frame with
// EndAction (the enchants and the drain's end too); an index past the table ends the action at once. The
// projectile of rows 2 and 25 moves on each frame 41 to 69 that has no step of its own, by truncated division.
#pragma once
#include <cstdint>

#include "battle/scripts/steps.h"
#include "battle/targets.h"

struct BattleUnit;

inline constexpr int32_t kMagicIndices = 49;
// The party turn's phase in which the spell runs.
inline constexpr int32_t kPhasePartyMagic = 9;

// Each target's damage by its TargetList position, from its hit step to the end step.
extern int32_t MagicDamageList[kTargetListSize];

// The moving effect of the two projectile spells, one record per caster side (0 party, 1 enemy): written at
// frame 40, moved on each frame 41 to 69 without another step.
struct ProjectileRecord {
  int32_t startX, startY, endX, endY;
  int32_t instance;  // SpawnEffectNow's answer
};
extern ProjectileRecord ProjectileState[2];
inline constexpr int32_t kProjectileFirstFrame = 40;
inline constexpr int32_t kProjectileLastFrame = 69;
inline constexpr int32_t kProjectileSteps = 28;

// The glow's offset from the caster by its facing (up, right, down, left): dx, dy.
extern const int16_t PartyGlowOffsets[4][2];
extern const int16_t EnemyGlowOffsets[4][2];

// Once a frame in the party turn's phase 9: at frame 1 the spell's result is cleared; an index past the
// table ends the action at once.
void RunPartyMagicScript(int32_t unit);
// Once a frame in the enemy turn's phases 6 and 7: at frame 1 the result is cleared, the caster turned along
// its path toward its target cell (unless that is -1) and given its pose "魔法" when it has one; after the
// script, an action that ended moves the caster's pattern on.
void RunEnemyMagicScript(int32_t unit);

// The spell's timeline for the caster's side; null past the table.
const Timeline* FindMagicTimeline(int32_t index, bool enemyCaster);

// What the spell steps call besides the steps' own ScriptCalls (effects, poses, movies); tests put recorders
// here. The defaults are the battle's rules.
struct MagicCallSet {
  void (*compute)(BattleUnit* caster, int32_t target);    // ComputeMagicDamage
  void (*faceReact)(BattleUnit* caster, int32_t target);  // FaceAndReactToHit
  void (*react)(int32_t target);                          // ReactToHit
  // ShowHitResult at delay 0, else ShowHitResultDelayed.
  void (*result)(BattleUnit* unit, int32_t value, int32_t delay);
  // ShowNumber at delay 0, else ShowNumberDelayed.
  void (*number)(BattleUnit* unit, int32_t value, int32_t delay);
  void (*miss)(BattleUnit* unit, int32_t delay);      // ShowMissMark
  void (*apply)(BattleUnit* caster, int32_t target);  // ApplyDamage
  void (*endAction)(BattleUnit* caster);              // EndAction
  int32_t (*spawnNow)(const char* name, int32_t x, int32_t y);
  void (*place)(int32_t instance, int32_t x, int32_t y);  // an effect instance moved
};
extern MagicCallSet MagicCalls;
extern const MagicCallSet kBattleMagicCalls;

// The party's spell in CurrentMagic, one frame of its action (BattleParams.ActionFrame), ended with phase 100.
void RunPartyMagicScript(int32_t unit);
// The enemy's spell: phases 6 and 7 of its turn, until it sets phase 100 (and moves its pattern on).
void RunEnemyMagicScript(int32_t slot);
