// Target choice and area marking of the action scripts.
#pragma once
#include <cstdint>

// The straight lines from the unit (up, down, left, right, up to range cells each) that end at a living
// enemy: their number; unless countOnly, each such enemy's cell is marked and the enemy listed.
int32_t FindLineTargets(int32_t unit, int32_t range, int32_t countOnly);

// A random marked cell (target range) holding a living party unit as the unit's target cell: 1 when one was
// set, 0 (the target cell unchanged) when none qualifies.
int32_t PickRandomPartyTargetCell(int32_t unit);
// The enemy's technique in attack slot 0: its target cell chosen; 0 when it has no target now, else 9999 or
// the number of targets.
int32_t ChooseEnemyTechniqueTarget(int32_t unit);
