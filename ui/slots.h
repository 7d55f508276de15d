// Sprite slots shared by several widgets.
//
// A widget that owns a slot frees it when it is destroyed. Several widgets may be handed one slot (the panels
// of a picker share the panel pictures, its faces the face pictures): each holds it while it lives, and the
// slot is freed when its last holder goes, so a slot that was freed and handed to someone else in between
// is never freed from under its new owner.
#pragma once
#include <cstdint>

// One more holder of the slot.
void HoldSpriteSlot(int32_t slot);
// One holder less; the last one frees the slot (so does a release of a slot nobody holds).
void ReleaseSpriteSlot(int32_t slot);
// One holder less, never freeing: the holder gives the slot back to its owner.
void DropSpriteSlotHold(int32_t slot);
// How many widgets hold the slot (for tests).
int32_t SpriteSlotHolders(int32_t slot);
