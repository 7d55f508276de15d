// The game's mouse cursor: a small sprite set of its own with its own palette, its shown flag and shape,
// and its drawing (last in each frame).
#pragma once
#include <cstdint>

#include "gfx/sprite.h"

struct MouseCursorState {
  SpriteRecord* records;
  int32_t count;
  uint16_t palette[256];
  uint8_t shown;
  int32_t shape;
};
extern MouseCursorState MouseCursor;

// The shapes of the cursor set that the battle's mouse zones show (shape 0 is the plain cursor): over the cells a
// party member may walk to, and over the target cells of a spell or an item, of a technique or a personal skill.
enum CursorShape : int32_t {
  kCursorMoveRange = 2,
  kCursorMagicTarget = 3,
  kCursorTechniqueTarget = 4,
};

// Loads the cursor shapes ("default._cu", "default._pa"); the cursor starts hidden, shape 0.
void InitMouseCursor();
void FreeMouseCursor();
void LoadCursorSprites(const char* name);
void LoadCursorPalette(const char* name);
void ReadCursorSprites(const uint8_t* bytes, uint32_t length, const char* fileName);
void ReadCursorPalette(const uint8_t* bytes, uint32_t length);
void ShowMouseCursor();
bool MouseCursorShown();
void HideMouseCursor();
void SetMouseCursorShape(int shape);
void DrawMouseCursor();
