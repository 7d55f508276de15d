// Battle commands, their lists and the mouse zones.
#pragma once
#include <cstdint>
#include <string_view>

// The name of an item by its id's first character ('0' to '4' the weapon table, 'A' armour, 'E' other items,
// 'U' usable items); a view with a null data() for any other first character or an id not in its table.
std::string_view FindItemName(const char* id);

// The turn of a party member: its commands, target choices and action scripts, until the action has ended.
void RunPartyTurn(int32_t slot);
