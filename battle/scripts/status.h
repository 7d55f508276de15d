// The status routines of the assist, light and dark spells and the poison's harm after a turn.
//
// Every routine takes a unit index, first draws r = BattleRand % 100 and fails when r is above the current
// spell's hit percent (so a hit percent of 0 still succeeds on a draw of 0); the routines that may refuse an
// enemy (index 4 and up) do so in an event battle (FieldEncounter 0) after the draw. They answer 1 when the
// status took effect, 0 when nothing was written.
//
// The revive leaves a petrified unit alone (its cell was given up). ApplyPoisonTick runs after every turn and does
// not strike a unit that fell during it.
#pragma once
#include <cstdint>

inline constexpr int32_t kStatusFrames = 300;
inline constexpr int32_t kBarrierFrames = 200;
inline constexpr int32_t kPoisonFrames = 9999;

// Slow and haste cancel each other, as defence up and down do.
int32_t InflictSlow(int32_t unit);
int32_t GrantHaste(int32_t unit);
int32_t GrantDefenceUp(int32_t unit);
int32_t InflictDefenceDown(int32_t unit);
int32_t GrantBarrier(int32_t unit);
// Refused for an enemy in an event battle.
int32_t InflictSilence(int32_t unit);
int32_t InflictStun(int32_t unit);
int32_t InflictPoison(int32_t unit);
// Out of play (state 3) with its cell freed at once.
int32_t InflictStone(int32_t unit);
// The first equipment entry lost.
int32_t BreakWeapon(int32_t unit);
// Both entries lost and the stats recomputed (party units; the enemies' spell against the party).
int32_t BreakEquipment(int32_t unit);

// After each unit's whole turn: a poisoned unit loses a tenth of its maximum HP (truncated) with its number
// shown, and is knocked out when that leaves no HP. 1 while the unit still stands (also when it is not
// poisoned), 0 when the poison knocked it out or it had no HP left before.
int32_t ApplyPoisonTick(int32_t unit);
