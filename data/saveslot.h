// Save slots: the slot files, their headers, their check, and the rows of the save and load screens.
#pragma once
#include <cstddef>
#include <cstdint>

class Window;

// Slots 1..10 are the player's; slot 11 keeps the previous content of the last slot overwritten.
inline constexpr int kSaveSlotCount = 11;
inline constexpr int kBackupSlot = 11;

// The slot to restore when the field is next entered (0: none). Set only once the slot passed its check.
extern int32_t RestoreSlot;

// "save\Vykran%02d.sav" of the slot.
void SaveSlotPath(char* out, size_t size, int slot);
// True when the slot file is whole: long enough and its trailer matches the sum of the bytes before it.
bool VerifySaveSlot(int slot);
// The header's zone name (NUL-terminated in 13 bytes); false when it cannot be read.
bool ReadSaveZone(int slot, char* zone, size_t size);
// One row of a save or load panel at y: the slot's button and labels, or "Empty".
void BuildSlotRow(Window* panel, int slot, int y, bool loadScreen);
