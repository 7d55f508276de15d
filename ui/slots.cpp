/*
 * Keeps one holder count per sprite slot, raised by a hold and lowered by a release or drop;
 * FreeSpriteSlot runs when a release finds at most one holder, and invalid slots are ignored.
 */
#include "ui/slots.h"

#include "gfx/sprite.h"

namespace {
int32_t g_holders[kSpriteSlots];
bool Valid(int32_t slot) { return slot >= 0 && slot < kSpriteSlots; }
}  // namespace

void HoldSpriteSlot(int32_t slot) {
  if (Valid(slot)) ++g_holders[slot];
}

void ReleaseSpriteSlot(int32_t slot) {
  if (!Valid(slot)) return;
  if (g_holders[slot] > 1) {
    --g_holders[slot];
    return;
  }
  g_holders[slot] = 0;
  FreeSpriteSlot(slot);
}

void DropSpriteSlotHold(int32_t slot) {
  if (Valid(slot) && g_holders[slot] > 0) --g_holders[slot];
}

int32_t SpriteSlotHolders(int32_t slot) { return Valid(slot) ? g_holders[slot] : 0; }
