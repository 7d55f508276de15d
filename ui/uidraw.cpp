/*
 * Sets up the widgets' drawing table with the game's routines and looks up a sprite's record, from
 * which UiSpriteSize takes width and height.
 */
#include "ui/uidraw.h"

#include "gfx/draw.h"
#include "gfx/text.h"

namespace {
// The entries are positional: they must follow the member order of UiDrawOps, since members of the
// same signature could be swapped without a compile error.
constexpr UiDrawOps kGame = {DrawSprite,       DrawMaskedSprite555,   DrawMaskedSprite565,
                             DrawOutlinedText, DrawOutlinedTextRight, DrawOutlinedChar,
                             DrawSmallNumber,  DrawWideNumber};
}  // namespace

// Both constant-initialised: set before any other start-up code runs.
const UiDrawOps kGameUiDraw = kGame;
UiDrawOps UiDraw = kGame;

const SpriteRecord* UiSpriteRecord(int32_t slot, int32_t index) {
  if (slot < 0 || slot >= kSpriteSlots || index < 0 || index >= SpriteSlot.count[slot]) return nullptr;
  return SpriteSlot.records[slot] ? &SpriteSlot.records[slot][index] : nullptr;
}

void UiSpriteSize(int32_t slot, int32_t index, int32_t* width, int32_t* height) {
  const SpriteRecord* r = UiSpriteRecord(slot, index);
  *width = r ? r->width : 0;
  *height = r ? r->height : 0;
}
