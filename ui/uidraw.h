// The drawing calls of the toolkit's widgets, gathered in one table. It holds the game's own routines; a test
// or the inspector may point an entry elsewhere to see what a widget draws (and put it back after).
//
// The widgets draw through this table (UiDraw), which holds the game's own sprite, masked-face and text routines;
// the tests swap in a recorder (tests/ui/draw_recorder.h) to see what a widget decides to draw, and the skin's
// DrawWindow pointer is swapped the same way.
#pragma once
#include <cstdint>

#include "gfx/sprite.h"

struct UiDrawOps {
  void (*sprite)(int x, int y, int slot, int index);                 // DrawSprite
  void (*maskedSprite555)(int x, int y, int slot, int index);        // DrawMaskedSprite555
  void (*maskedSprite565)(int x, int y, int slot, int index);        // DrawMaskedSprite565
  const char* (*outlinedText)(int x, int y, const char* text);       // DrawOutlinedText
  const char* (*outlinedTextRight)(int x, int y, const char* text);  // DrawOutlinedTextRight
  void (*outlinedChar)(int x, int y, const char* character);         // DrawOutlinedChar
  void (*smallNumber)(int x, int y, const char* text);               // DrawSmallNumber
  void (*wideNumber)(int x, int y, const char* text);                // DrawWideNumber
};
extern UiDrawOps UiDraw;
// The game's routines (what UiDraw holds at start).
extern const UiDrawOps kGameUiDraw;

// The record of sprite index of a slot, or null when the slot has no such sprite.
const SpriteRecord* UiSpriteRecord(int32_t slot, int32_t index);
// Its width and height; 0, 0 when there is no such sprite.
void UiSpriteSize(int32_t slot, int32_t index, int32_t* width, int32_t* height);
