// Battle unit animation and drawing.
#pragma once
#include <cstdint>

struct BattleUnit;

inline constexpr int32_t kAnimationOnce = 1;
inline constexpr int32_t kAnimationLoop = 2;

// Starts the unit's animation of that name and facing (the name followed by the facing's letter of "URDL").
void SetUnitAnimation(BattleUnit* unit, const char* name, int32_t facing);
void SetAnimationMode(BattleUnit* unit, int32_t mode);
// Queues every unit in use (their entries, fades and shadows advanced by a frame); icons: their status icons.
void DrawAllUnits(int32_t icons);
