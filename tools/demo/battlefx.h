// What the battle itself asks of data archive 5 for the demo's commands, beside the spells' and the
// techniques' effects: the item scripts' two effects, "EFITEM" (the item raised over the user's head) and
// "EITEM" (its sparkle on the unit it is used on), and the effect of the personal skill of the demo's skill
// table ("EBERSER", the gauge's rise).
#pragma once
#include <vector>

#include "tools/writers/archive.h"

// Appends the effect definitions and their object sprites (a battle counts a part's pictures from 0).
void AddDemoBattleItemEffects(std::vector<writers::ArchiveItem>* archive5);
