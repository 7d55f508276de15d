// Enemy actions: the enemy id table and the action patterns.
#pragma once
#include <cstdint>

struct BattleUnit;

// Sets the unit's Kind from the enemy id table (999 when absent) and its flying offset.
void LookUpEnemyId(BattleUnit* unit);
// Every enemy in use: its pattern count (entries before the first empty one, at most 8) and position 0.
void CountActionPatterns();
// The turn of an enemy: its move and its action, chosen by its patterns.
void RunEnemyTurn(int32_t slot);
// The first living party unit on each straight line from the unit within n cells: its cell gets the
// target-range bit and it joins TargetList; the number of lines that found one.
int32_t MarkPartyInLines(int32_t slot, int32_t n);
// A flying kind floats 15 pixels up.
void SetFlyingOffset(BattleUnit* unit);
