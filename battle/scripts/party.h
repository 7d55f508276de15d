// The party's action scripts: each runs one frame of its action (BattleParams.ActionFrame) and ends it with
// phase 100.
#pragma once
#include <cstdint>

#include "battle/scripts/attacks.h"  // RunPartyAttackScript, the chosen attack of the menu

// The spell in CurrentMagic.
void RunPartyMagicScript(int32_t unit);
// The technique in LoadedAttacks[0].
void RunPartyTechnique(int32_t unit);
