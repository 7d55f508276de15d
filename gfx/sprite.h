// Sprite slots and palette slots, the sprite-library and palette files, and the game's mouse cursor.
#pragma once
#include <cstdint>

// Loads a palette library and its palette into a new slot; returns the slot. The third argument is unused.
int LoadSpriteLibrary(const char* spriteName, const char* paletteName, int unused = 0);
