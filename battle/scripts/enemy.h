// The enemies' action scripts: attacks, spells and techniques, each run once a frame in its phases of the
// enemy turn until it sets phase 100 (and moves the enemy's pattern on).
#pragma once
#include <cstdint>

// Phases 4 and 5.
void RunEnemyAttackScript(int32_t slot);
// True when the enemy's current attack waits in phase 4 until it moves itself on to phase 5 (the generic
// timeline's hold); false for the timelines that run in phase 4 alone.
bool EnemyAttackWaits(int32_t slot);
// Phases 6 and 7.
void RunEnemyMagicScript(int32_t slot);
// Phases 8 and 9.
void RunEnemyTechnique(int32_t slot);
