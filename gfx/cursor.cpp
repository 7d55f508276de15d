/*
 * Keeps the mouse cursor's sprites, palette, shape and shown flag in the one MouseCursor and draws
 * the chosen shape at the input position. Loading replaces the records, and drawing takes the
 * frame lock when it is not yet held.
 */
#include "gfx/cursor.h"

#include <cstring>

#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/input.h"

MouseCursorState MouseCursor;

void ReadCursorSprites(const uint8_t* bytes, uint32_t length, const char* fileName) {
  FreeMouseCursor();
  int32_t count = 0;
  MouseCursor.records = ReadSpriteRecords(bytes, length, fileName, false, 1, &count);
  MouseCursor.count = count;
  // All records share the palette array inside MouseCursor, so a palette read later recolours them
  // without another pass; InitMouseCursor relies on this by loading the sprites first.
  for (int32_t i = 0; i < count; ++i) MouseCursor.records[i].palette = MouseCursor.palette;
}

void ReadCursorPalette(const uint8_t* bytes, uint32_t length) {
  // A short file converts what it has; the rest of the palette is black.
  uint8_t full[kPaletteFileSize] = {};
  if (bytes) std::memcpy(full, bytes, length < kPaletteFileSize ? length : kPaletteFileSize);
  ConvertPaletteColours(full, MouseCursor.palette);
}

void LoadCursorSprites(const char* name) {
  char file[kLowerCaseEntryNameSize];
  uint32_t length = 0;
  const uint8_t* bytes = LoadLowerCaseEntry(name, &length, file);
  ReadCursorSprites(bytes, length, file);
}

void LoadCursorPalette(const char* name) {
  uint32_t length = 0;
  const uint8_t* bytes = LoadLowerCaseEntry(name, &length, nullptr);
  ReadCursorPalette(bytes, length);
}

void InitMouseCursor() {
  FreeMouseCursor();
  MouseCursor.shown = 0;
  MouseCursor.shape = 0;
  LoadCursorSprites("default._cu");
  LoadCursorPalette("default._pa");
}

void FreeMouseCursor() {
  FreeSpriteRecords(MouseCursor.records, MouseCursor.count);
  // With the pointer and count cleared, a repeated free finds no records and DrawMouseCursor
  // rejects every shape.
  MouseCursor.records = nullptr;
  MouseCursor.count = 0;
}

void ShowMouseCursor() { MouseCursor.shown = 1; }
void HideMouseCursor() { MouseCursor.shown = 0; }

// Also shows a cursor that was hidden. The shape is stored unchecked; DrawMouseCursor draws
// nothing for one outside the loaded set.
void SetMouseCursorShape(int shape) {
  HideMouseCursor();
  MouseCursor.shape = shape;
  ShowMouseCursor();
}

void DrawMouseCursor() {
  if (!MouseCursor.shown || MouseCursor.shape < 0 || MouseCursor.shape >= MouseCursor.count) return;
  // A lock already held stays with its holder: unlocking here would end it before that drawing is
  // done.
  bool wasLocked = FrameLocked != 0;
  if (!wasLocked && !LockFrame()) return;
  DrawSpriteRecord(InputState.x, InputState.y, &MouseCursor.records[MouseCursor.shape]);
  if (!wasLocked) UnlockFrame();
}

bool MouseCursorShown() { return MouseCursor.shown != 0; }
