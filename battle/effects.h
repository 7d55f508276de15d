// Battle effect objects and number pop-ups.
#pragma once
#include <cstdint>

struct BattleUnit;

void InitEffects();
void ShutdownEffects();
void UpdateEffects();
// The level-up mark over a party slot.
void ShowLevelUpMark(int32_t slot);

// An effect timeline started at (x, y) in battle ground pixels: its definition slot, 100 when all are busy.
int32_t SpawnEffect(const char* name, int32_t x, int32_t y);
// The pop-ups over a unit, each answering its instance. A negative number shows in the recovery digits.
int32_t ShowNumber(const BattleUnit* unit, int32_t value);
int32_t ShowNumberDelayed(const BattleUnit* unit, int32_t value, int32_t delay);
int32_t ShowItemNumber(const BattleUnit* unit, int32_t value);
int32_t ShowHitFlash(const BattleUnit* unit);
int32_t ShowMissMark(const BattleUnit* unit, int32_t delay);
int32_t ShowBreakMark(const BattleUnit* unit, int32_t delay);
