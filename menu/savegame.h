// The camp menu's load check, and its save and load screens (the running game is saved and restored by
// field/fieldsave.h).
#pragma once
#include <cstdint>

#include "data/saveslot.h"
#include "field/fieldsave.h"

class ZoomPanel;

// The camp menu's load: VerifySaveSlot; refused, the notice and false. Passed: the saved zone becomes the
// destination, FieldScene.restoreSlot = slot (only now), the next field map name is emptied, the field unpaused,
// the map completion recomputed and the music stopped; true.
bool CheckSaveSlot(int slot);

// ---- the save and load screens ----

inline constexpr int32_t kSavePanelId = 2000;  // its buttons 2000 + slot
inline constexpr int32_t kLoadPanelId = 3000;  // its buttons 3000 + slot
inline constexpr int32_t kSlotPanelX = 104, kSlotPanelY = 100;
// The camp menu's system window, closed when a save or load window opens.
inline constexpr int32_t kSystemWindowId = 500;

// One row of a save or load panel at y (SlotRowY): a slot with a file is a button (id panel id + slot, the
// panel's sprites: hover 1, pressed 2) carrying the slot number, leader name, level, play time, date, time and
// AM/PM; an empty slot is a button captioned "Empty" on the save screen and only a label "Empty" on the load
// screen (it cannot be chosen). The load screen of the title builds its rows here too.
void BuildSlotRow(ZoomPanel* panel, int slot, int y, bool loadScreen);
// The camp menu's save window (slots 1 to 10) and load window (1 to 11) on the window root, opened in front.
void OpenSaveScreen();
// OpenSaveScreen shown fully open at once (right after a save, so the updated rows appear without the zoom).
void OpenSaveScreenModal();
void OpenLoadScreen();
// The camp menu's load window is hidden (or was never built): a saved game it chose may now be entered.
bool LoadWindowHidden();
