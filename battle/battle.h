// Battles: set-up, the battle loop, the results and the way back to the field.
#pragma once
#include <cstdint>

// A whole battle against the encounter's enemy group, approached from the direction (0 up, then clockwise to 7
// up-left): 0 no battle took place (the set-up failed), 1 won or escaped, 2 the party was wiped out.
int32_t BattleFromField(int32_t direction, const char* encounterName);
