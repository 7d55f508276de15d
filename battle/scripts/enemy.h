// The enemies' action scripts: attacks, spells and techniques, each run once a frame in its phases of the
// enemy turn until it sets phase 100 (and moves the enemy's pattern on).
#pragma once
#include <cstdint>

// Phases 4 and 5: RunEnemyAttackScript and EnemyAttackWaits, with the attack timelines.
#include "battle/scripts/attacks.h"
// Phases 6 and 7.
void RunEnemyMagicScript(int32_t slot);
// Phases 8 and 9.
void RunEnemyTechnique(int32_t slot);
