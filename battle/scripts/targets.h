// Target choice and area marking of the action scripts.
#pragma once
#include <cstdint>

// The straight lines from the unit (up, down, left, right, up to range cells each) that end at a living
// enemy: their number; unless countOnly, each such enemy's cell is marked and the enemy listed.
int32_t FindLineTargets(int32_t unit, int32_t range, int32_t countOnly);

// The chosen technique's targets (LoadedAttacks[0]): kNoTargetChoice (9999) when it takes no target choice,
// else the number of targets, their cells marked with the target-range bit.
int32_t MarkTechniqueTargets(int32_t unit);
// Whether the technique in LoadedAttacks[0] can be used from where the unit stands: 1 or 0.
int32_t IsTechniqueUsable(int32_t unit);
// The effect areas around the actor's target cell, shown while the player confirms the action.
void MarkMagicArea(int32_t unit);
void MarkTechniqueArea(int32_t unit);
void MarkSkillArea(int32_t unit);
