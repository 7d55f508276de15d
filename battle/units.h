// Battle unit animation and drawing: the named poses in four facings, the entry into the battle, and each
// unit's sprite, shadow, actor marker and status icon queued once per frame together with its timers.
//
// A pose's animation is the unit's row named pose + facing letter ("URDL"), followed by the frames of its
// continuation row pose + "2" + letter. A row of no frames is no animation; a row's frames per step below 1
// count as 1 and its frame count as at most 10.
#pragma once
#include <cstdint>

struct BattleUnit;

// AnimMode: the animation plays once and holds its last frame, or loops (0: stopped).
inline constexpr int32_t kAnimationOnce = 1;
inline constexpr int32_t kAnimationLoop = 2;
// SetAnimationMode's modes, which are not AnimMode's values: play once and hold, or loop.
inline constexpr int32_t kPlayOnce = 0;
inline constexpr int32_t kPlayLoop = 1;
inline constexpr int32_t kEntryJump = 1, kEntryFadeIn = 2;
inline constexpr int32_t kEntryTicks = 16;
inline constexpr int32_t kKnockOutFadeFrames = 40;
inline constexpr int32_t kActorMarkerSprite = 177;
inline constexpr int32_t kFirstStatusIcon = 187;

// The height offsets of the entry jump by tick.
extern const int32_t EntryArc[kEntryTicks];

// Selects the pose's animation in that facing (standing still until SetAnimationMode starts it); a running
// animation of the same row is left running. Without such a row the unit keeps its last sprite and no
// animation runs (AnimMode 0).
void SetUnitAnimation(BattleUnit* unit, const char* name, int32_t facing);
// Mode 1 loops the animation, any other plays it once and holds its last frame. Nothing without an animation
// selected, so that whoever waits for the play to end (AnimMode 0) never waits forever.
void SetAnimationMode(BattleUnit* unit, int32_t mode);
// 1 when the unit has a row for the pose in that facing.
int32_t HasUnitAnimation(const BattleUnit* unit, const char* name, int32_t facing);
// One step of the unit's animation or entry.
void StepUnitAnimation(BattleUnit* unit);
// Ends an entry or a walk: no animation, no offsets (a flying enemy floats again).
void EndEntry(BattleUnit* unit);

// The per-frame step of one unit: animation, knock-out, shadow, sprite, marker, timers and (icons) status icon.
void StepPartyUnit(int32_t slot, int32_t icons);
void StepEnemyUnit(int32_t slot, int32_t icons);
// Queues every unit in use, from the last slot to the first; icons: their status icons.
void DrawAllUnits(int32_t icons);
void DrawStatusIcons(const BattleUnit* unit);
// The pulsing white of the actor marker in this battle frame, as a DrawMode (also the lit menu buttons').
int32_t MarkerTintMode();
