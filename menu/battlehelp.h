// The battle's help and status panels, and the marks of the big-enemy battles.
#pragma once
#include <cstdint>

// The row (0..8) of the big-enemy battle list that the encounter name is, -1 for any other name.
int32_t FindBigEnemyBattle(const char* encounterName);
// The big-enemy battle that runs: the row found for the battle, -1 in other battles.
extern int32_t BigEnemyBattle;
// Drops the sprite the hover plate last showed, so that a new battle starts without one.
void ForgetHoverCursor();
// The help panel of the open choice list: page 0 magic, 1 technique, 2 personal skill, 3 item.
void ShowBattleHelp(int32_t page);
void HideBattleHelp();
