// Saving and restoring the running game through the slot files (data/saveslot.h), and the camp menu's save
// and load screens.
#pragma once
#include <cstdint>

#include "data/saveslot.h"

class ZoomPanel;

// The owners of the blocks: SaveMapState, SaveGameState, SaveFieldState, WritePlaceSets, SavePlayerState,
// SaveEventState.
extern const SaveBlockWriter kGameSaveBlocks;

// Saves the running game into slot 1 to 10 (the field part stores the field unpaused); a failure tells the
// player and answers false.
bool WriteSaveSlot(int slot);

// The camp menu's load: VerifySaveSlot; refused, the notice and false. Passed: the saved zone becomes the
// destination, FieldScene.restoreSlot = slot (only now), the next field map name is emptied, the field unpaused,
// the map completion recomputed and the music stopped; true.
bool CheckSaveSlot(int slot);

// The restore, in two halves around the map load. OpenSlotRestore: open the bytes FieldScene.restoreSlot's check
// read (CheckedSlotImage; a slot armed without a check is checked first, and one that fails it is not restored),
// skip the header and read the map state (its names checked) and the game state; answers the open file.
// FinishSlotRestore: the field part, the place sets, the player and the event state, which must end exactly at
// the trailer; closes the file and forgets the image. Data that comes up short or does not line up shows the
// notice, sets FieldScene.restoreSlot = 0 and the next job to the title, and answers kNoHandle / false: the field
// must then leave for the title.
int32_t OpenSlotRestore();
bool FinishSlotRestore(int32_t file);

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
