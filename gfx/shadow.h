// Shadow and reflection banks, built from sprite slots when they load.
#pragma once
#include <cstdint>

#include "gfx/sprite.h"

// Bank n is built from sprite slot n and has its number of records; each record owns its run data and shares
// the slot's palette.
struct ShadowBankTable {
  int32_t count[kSpriteSlots];
  SpriteRecord* records[kSpriteSlots];
};
extern ShadowBankTable ShadowBank;

void ClearShadowBanks();
void FreeShadowBank(int bank);
void FreeAllShadowBanks();
void BuildShadowBank(int slot, int style, int length);
