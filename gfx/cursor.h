// The game's mouse cursor: its shapes, shown flag and drawing.
#pragma once

// Loads the cursor shapes ("default._cu", "default._pa"); the cursor starts hidden.
void InitMouseCursor();
void FreeMouseCursor();
void ShowMouseCursor();
void HideMouseCursor();
bool MouseCursorShown();
