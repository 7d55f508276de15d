// Battle items and personal skills.
#pragma once
#include <cstdint>

struct BattleUnit;

// Turns a transformed unit back into its own graphics and sheet.
void EndTransformation(BattleUnit* unit);
// The poison's harm to the unit after its turn.
void ApplyPoisonTick(int32_t slot);
