// Battle effect objects and number pop-ups.
#pragma once
#include <cstdint>

void InitEffects();
void ShutdownEffects();
void UpdateEffects();
// The level-up mark over a party slot.
void ShowLevelUpMark(int32_t slot);
