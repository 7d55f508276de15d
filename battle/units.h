// Battle unit animation and drawing.
#pragma once
#include <cstdint>

struct BattleUnit;

inline constexpr int32_t kAnimationOnce = 1;
inline constexpr int32_t kAnimationLoop = 2;

// Starts the unit's animation of that name and facing (the name followed by the facing's letter of "URDL").
void SetUnitAnimation(BattleUnit* unit, const char* name, int32_t facing);
// Mode 1 loops the animation; any other plays it once and holds its last frame.
void SetAnimationMode(BattleUnit* unit, int32_t mode);
// 1 when the unit has the animation of that name and facing.
int32_t HasUnitAnimation(const BattleUnit* unit, const char* name, int32_t facing);
// Queues every unit in use (their entries, fades and shadows advanced by a frame); icons: their status icons.
void DrawAllUnits(int32_t icons);
