// The camp menu: its window tree under the field's window root, built on every field map entry, the field's
// window callback that the field root and the menu's widgets report to, and the status window's info texts.
#pragma once
#include <cstdint>

// Loads the menu pictures and builds the whole camp menu, hidden, under the window root.
void BuildCampMenu();
// The field's window callback: reports of the field root (id 0) and of the camp menu's controls.
void FieldMenuHandler(int32_t id, int32_t code, int32_t value, int32_t extra);
// Draws the status window's info area each field frame while that window is shown (the frame locked).
void DrawCampInfoText();
