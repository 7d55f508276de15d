// Items used in battle: their range, whether they can be used, and their scripts. Items are rows of the
// usable-item table (BattleParams' chosen item, OpenList.currentItem): 0 to 13, 15 and 16 have a use in battle.
//
// Items and personal skills (battle/skills.h) are frame-keyed scripts over BattleParams.ActionFrame; an item or
// skill with no script ends its action at once instead of holding the turn.
#pragma once
#include <cstdint>

inline constexpr int32_t kItemRange = 3;
inline constexpr int32_t kReviveItem = 8;

// Marks the units within 3 steps (for the revival item, the fallen members on free cells within 3 steps
// but the user's own); the count.
int32_t MarkItemRange(int32_t unit);
bool CanUseItem(int32_t unit);
// Removes one of the chosen item from the inventory.
void ConsumeBattleItem();
// One frame of the chosen item's script (BattleParams.ActionFrame).
void RunItemScript(int32_t unit);
