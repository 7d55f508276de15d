// The party's action scripts: each runs one frame of its action (BattleParams.ActionFrame) and ends it with
// phase 100.
#pragma once
#include <cstdint>

// The chosen attack of the attack menu (AttackSlot) against the unit's target.
void RunPartyAttackScript(int32_t unit);
// The spell in CurrentMagic.
void RunPartyMagicScript(int32_t unit);
// The technique in LoadedAttacks[0].
void RunPartyTechnique(int32_t unit);
