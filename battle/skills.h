// Battle items and personal skills.
#pragma once

struct BattleUnit;

// Turns a transformed unit back into its own graphics and sheet.
void EndTransformation(BattleUnit* unit);
