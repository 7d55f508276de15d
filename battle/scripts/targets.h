// Target choice and area marking of the action scripts.
#pragma once
#include <cstdint>

// The straight lines from the unit (up, down, left, right, up to range cells each) that end at a living
// enemy: their number; unless countOnly, each such enemy's cell is marked and the enemy listed.
int32_t FindLineTargets(int32_t unit, int32_t range, int32_t countOnly);
