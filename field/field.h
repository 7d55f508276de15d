// The field loop: its words that other parts of the game set, and the field part of a saved game.
#pragma once
#include <cstdint>

// 1 while a camp window is open: the field runs no events, camera or actors.
extern int32_t FieldPaused;
// 1 to 11: the slot whose saved game the next field entry restores (0 none).
extern int32_t RestoreSlot;

// The field part of a saved game (people, walkers, objects, the terrain grid, the scene words and the ambient
// sound name), through the scrambling writer and reader; false unless every byte was transferred.
bool SaveFieldState(int32_t file);
bool LoadFieldState(int32_t file);
